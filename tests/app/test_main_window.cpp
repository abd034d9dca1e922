// The main window: tabs, per-tab sizes, the help button in the corner.
#include "app/main_window.h"

#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("tab 1") << 1 << QSize(730, 684) << QSize(720, 660) << false;
        QTest::newRow("tab 2") << 2 << QSize(631, 400) << QSize(631, 400) << false;
        QTest::newRow("tab 3") << 3 << QSize(631, 542) << QSize(610, 520) << false;
        QTest::newRow("tab 4") << 4 << QSize(1050, 500) << QSize(1050, 500) << true;
        QTest::newRow("tab 0") << 0 << QSize(766, 720) << QSize(750, 700) << false;
    }
    void sizes_follow_tabs() {
        QFETCH(int, tab);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(bool, fixed);
        app::MainWindow w;
        w.show();
        // Start from the fixed tab so that every switch must lift or set the limits.
        w.tabs()->setCurrentIndex(4);
        w.resize(2000, 2000);
        w.tabs()->setCurrentIndex(tab == 4 ? 2 : tab);
        w.tabs()->setCurrentIndex(tab);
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
