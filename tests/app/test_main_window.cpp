// The main window: tabs, per-tab sizes, the help button in the corner.
#include "app/main_window.h"
#include "common/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Every title of the tab row shows whole: no scroll buttons, every tab left of the help
// button's corner.
bool tab_row_shows_every_title(app::MainWindow& w) {
    QApplication::processEvents();
    QTabBar* bar = w.tabs()->tabBar();
    for (const QToolButton* b : bar->findChildren<QToolButton*>()) {
        if (b->isVisible())
            return false;
    }
    const QWidget* corner = w.tabs()->cornerWidget(Qt::TopRightCorner);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        if (tab.left() < 0 || bar->mapTo(&w, tab.topRight()).x() >= corner->mapTo(&w, QPoint()).x())
            return false;
    }
    return true;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The program's own application font (the bold family at 9 points), as it starts with
        // it: the titles' widths depend on it. Registered by its full path, since the font
        // file is read when it is first drawn.
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(QV_RUN_DIR "/") + qv::kBoldFontFile);
        QVERIFY(id >= 0);
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
        font.setPointSize(9);
        QApplication::setFont(font);
    }

    void tray_results_show_whole_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("open area") << "tb_lineEdit_real_kong_area"
                                   << "0.1334";
        QTest::newRow("open area of the largest tray") << "tb_lineEdit_real_kong_area"
                                                       << "12.5664";
        QTest::newRow("hole count") << "tb_lineEdit_real_holes"
                                    << "1000000";
    }
    void tray_results_show_whole() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        app::MainWindow w;
        w.show();
        w.tabs()->setCurrentIndex(1);
        auto* e = w.tabs()->widget(1)->findChild<QLineEdit*>(field);
        QVERIFY(e);
        e->setText(text);
        QApplication::processEvents();
        // The text area inside the frame (QLineEdit keeps 2 px beside the text) holds it all.
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
        const QRect area = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        QVERIFY2(area.width() - 4 >= e->fontMetrics().horizontalAdvance(text),
                 qPrintable(QStringLiteral("%1 px for %2 px")
                                .arg(area.width() - 4)
                                .arg(e->fontMetrics().horizontalAdvance(text))));
    }

    void tabs_in_order() {
        app::MainWindow w;
        const QStringList expected = {
            QStringLiteral("板式塔工艺条件图"), QStringLiteral("板式塔塔板布置图"),
            QStringLiteral("逐板计算理论板"), QStringLiteral("图解求理论板"),
            QStringLiteral("简洁计算理论板")};
        QCOMPARE(w.tabs()->count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(w.tabs()->tabText(i), expected[i]);
        }
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QCOMPARE(w.size(), QSize(766, 720));
        QCOMPARE(w.minimumSize(), QSize(750, 700));
        QCOMPARE(w.tabs()->tabBar()->styleSheet(), app::MainWindow::tab_style_sheet);
        QVERIFY(!w.tabs()->tabBar()->expanding());
    }

    void sizes_follow_tabs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("widened"); // the tab row needs more than the given width
        QTest::newRow("tab 1") << 1 << QSize(730, 684) << QSize(720, 660) << false << false;
        QTest::newRow("tab 2") << 2 << QSize(631, 400) << QSize(631, 400) << false << true;
        QTest::newRow("tab 3") << 3 << QSize(631, 542) << QSize(610, 520) << false << true;
        QTest::newRow("tab 4") << 4 << QSize(1050, 500) << QSize(1050, 500) << true << false;
        QTest::newRow("tab 0") << 0 << QSize(766, 720) << QSize(750, 700) << false << false;
    }
    void sizes_follow_tabs() {
        QFETCH(int, tab);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(bool, fixed);
        QFETCH(bool, widened);
        app::MainWindow w;
        w.show();
        // Start from the fixed tab so that every switch must lift or set the limits.
        w.tabs()->setCurrentIndex(4);
        w.resize(2000, 2000);
        w.tabs()->setCurrentIndex(tab == 4 ? 2 : tab);
        w.tabs()->setCurrentIndex(tab);
        QVERIFY(tab_row_shows_every_title(w));
        if (widened) {
            // Just as wide as the titles and the help button need; the height as given.
            QVERIFY(w.width() > size.width());
            const int row = w.tabs()->tabBar()->sizeHint().width() +
                            w.tabs()->cornerWidget(Qt::TopRightCorner)->sizeHint().width();
            size.setWidth(row);
            minimum.setWidth(row);
        }
        QCOMPARE(w.size(), size);
        QCOMPARE(w.minimumSize(), minimum);
        if (fixed) {
            QCOMPARE(w.maximumSize(), size);
        } else {
            QCOMPARE(w.maximumSize(), QSize(16777215, 16777215));
        }
    }

    void dragged_size_not_remembered() {
        app::MainWindow w;
        w.show();
        w.tabs()->setCurrentIndex(1);
        w.resize(900, 900);
        w.tabs()->setCurrentIndex(2);
        w.tabs()->setCurrentIndex(1);
        QCOMPARE(w.size(), QSize(730, 684));
    }

    void help_button_in_corner() {
        app::MainWindow w;
        QPushButton* b = w.help_button();
        QCOMPARE(b->text(), QStringLiteral("❓ 帮助"));
        QCOMPARE(b->toolTip(), QStringLiteral("打开帮助系统"));
        QCOMPARE(b->size(), QSize(70, 25));
        QVERIFY(b->styleSheet().contains("background-color: #f0f0f0;"));
        QWidget* corner = w.tabs()->cornerWidget(Qt::TopRightCorner);
        QVERIFY(corner && corner->isAncestorOf(b));
        QCOMPARE(corner->layout()->contentsMargins(), QMargins(0, 0, 5, 0));
    }

    void pages_find_the_main_window() {
        app::MainWindow w;
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(qv::help_navigator_of(w.tabs()->widget(i)),
                     static_cast<qv::HelpNavigator*>(&w));
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
