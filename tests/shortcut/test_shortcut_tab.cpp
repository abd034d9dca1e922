#include "app/main_window.h"
#include "common/fonts.h"
#include "shortcut/integrated_main_window.h"
#include "shortcut/jililan_plot_widget.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

// The shortcut tab inside the program's main window, driven by keyboard and mouse.
class ShortcutTabTest : public QObject {
    Q_OBJECT
private slots:
    void worked_example_in_tab_4();
};

void ShortcutTabTest::worked_example_in_tab_4() {
    // The run folder holds the fonts the program registers at start.
    QVERIFY(qv::set_font(*qApp));
    app::MainWindow mw;
    // The tabs are built without drawing the chart; it is drawn when its tab is first shown.
    const shortcut::JililanPlotWidget* chart =
        mw.tab_window<shortcut::IntegratedMainWindow>()->jililan_widget;
    QCOMPARE(chart->redraws(), 0);
    mw.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mw));
    QCOMPARE(chart->redraws(), 0);
    mw.tabs()->setCurrentIndex(4);
    QTRY_VERIFY(chart->redraws() >= 1);
    QCOMPARE(mw.tabs()->tabText(4), QStringLiteral("简洁计算理论板"));
    QWidget* page = mw.tabs()->widget(4);
    QCOMPARE(page, mw.tab_window<shortcut::IntegratedMainWindow>()->central_widget);
    QCOMPARE(mw.size(), QSize(1050, 500));
    QVERIFY(!mw.tab_window<shortcut::IntegratedMainWindow>()->isVisible());

    const QList<QPair<const char*, const char*>> inputs{
        {"idc_lineEdit_XF_LK", "0.5"},   {"idc_lineEdit_XD_LK", "0.95"},
        {"idc_lineEdit_XW_LK", "0.05"},  {"idc_lineEdit_q", "1"},
        {"idc_lineEdit_rvsrmin", "1.5"}, {"idc_lineEdit_alpha", "2.5"}};
    for (const auto& [name, text] : inputs) {
        auto* e = page->findChild<QLineEdit*>(name);
        QVERIFY2(e, name);
        QTest::keyClicks(e, text);
    }
    const int drawn = chart->redraws();
    auto* x = page->findChild<QLineEdit*>("idc_lineEdit_jllx");
    QTRY_COMPARE(x->text(), QStringLiteral("0.208"));
    // One live update, one redraw.
    QCOMPARE(chart->redraws(), drawn + 1);
    QTest::mouseClick(page->findChild<QPushButton*>("idc_pushButton_cal"), Qt::LeftButton);
    const QStringList lines =
        page->findChild<QPlainTextEdit*>("idc_plainTextEdit_display")->toPlainText().split('\n');
    QCOMPARE(lines.value(1), QStringLiteral("......✅计算完成！......"));
    QCOMPARE(lines.value(2),
             QStringLiteral("理论板数NT(不包括再沸器)：11块，进料板位置NF：第4块，最小回流比Rmin："
                            "1.103;回流比R：1.655，最小理论板数Nmin：5.427，吉利兰图X值：0.208，"
                            "吉利兰图Y值：0.451。"));
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines.last(),
             QStringLiteral("  进料板位置按比例分配：NF = NT·(Nmin,1/Nmin) = 11×(2.213/5.427) = "
                            "4.486 ≈ 4"));
    QVERIFY(!mw.grab().isNull());

    // The exit button ends the event loop at once with status 0, other windows open or not.
    QWidget other;
    other.show();
    auto* exit = page->findChild<QPushButton*>("idc_pushButton_exit");
    QEventLoop loop;
    QTimer::singleShot(0, exit, [exit] { QTest::mouseClick(exit, Qt::LeftButton); });
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(7); });
    QCOMPARE(loop.exec(), 0);
}

QTEST_MAIN(ShortcutTabTest)
#include "test_shortcut_tab.moc"
