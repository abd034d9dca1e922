// The help navigation of the main window, driven as a user drives it: the corner help button
// on each tab and the section links of the drawing tabs, against the help pages the program
// ships.

#include "app/main_window.h"
#include "common/desktop.h"
#include "common/logging.h"
#include "common/shell.h"
#include "help/help_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

namespace {

// Turns the page's asynchronous answer into a return value by delivering events until the callback
// has run. After 10 seconds it gives up and returns an invalid QVariant, which toBool() reads as
// false and toString() as an empty text.
QVariant js(help::HelpWindow& w, const QString& script) {
    QVariant result;
    bool done = false;
    w.content_browser()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000) {
        // The 20 ms bound keeps each pass short, so that done and the clock are tested again soon.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return result;
}

// The element is at the top of the view, or as high as the page can bring it.
bool anchor_in_place(help::HelpWindow& w, const QString& id) {
    // An element near the end cannot reach the top. With a page 2000 high and a view of 600,
    // scrolling stops at 1400, so an element at 1700 rests at top = 300; it passes because the
    // page is at its end and 300 lies inside the view. Requiring scrollY > 0 rules out a page that
    // has not scrolled.
    return js(w, QStringLiteral("(function() { const e = document.getElementById('%1');"
                                " if (!e) return false; const top = e.getBoundingClientRect().top;"
                                " const end = window.scrollY + window.innerHeight >="
                                " document.body.scrollHeight - 2;"
                                " return window.scrollY > 0 && (Math.abs(top) < 2 ||"
                                " (end && top >= 0 && top < window.innerHeight)); })()")
                     .arg(id))
        .toBool();
}

// A page that fits the view entirely does not count as at its bottom, since some scrolling is
// required.
bool at_bottom(help::HelpWindow& w) {
    return js(w, QStringLiteral("window.scrollY > 0 && window.scrollY + window.innerHeight >= "
                                "document.body.scrollHeight - 2"))
        .toBool();
}

QString current_title(help::HelpWindow& w) {
    QTreeWidgetItem* item = w.tree_widget()->currentItem();
    return item ? item->text(0) : QString();
}

} // namespace

// Each test, and each data row, gets a fresh main window from init(), while the temporary working
// folder serves the whole run. Message texts collect in messages_, and cleanup() demands that the
// list be empty, so a test that expects a message has to clear it itself.
class TestHelpNavigation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test pairs a slot with its rows by the _data suffix, so both names must change together.
    void help_button_opens_the_tab_page_data();
    void help_button_opens_the_tab_page();
    void section_link_scrolls_to_anchor_data();
    void section_link_scrolls_to_anchor();
    void unknown_section_keeps_the_page();
    void open_window_is_reused_closed_one_rebuilt();
    void links_between_pages_work();
    void unwritable_help_log_opens_no_window();

private:
    QTemporaryDir dir_;
    std::unique_ptr<app::MainWindow> main_;
    QStringList messages_;
};

void TestHelpNavigation::initTestCase() {
    QVERIFY(dir_.isValid());
    // The run folder's data, without its logs and agreement marker.
    const QDir run(QStringLiteral(QV_RUN_DIR));
    // Checked first, because without the help pages the later tests would fail for less obvious
    // reasons. The failure text names the folder searched.
    QVERIFY2(run.exists(QStringLiteral("Quenvard HELP")), QV_RUN_DIR);
    for (const QString& name : run.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // A linked Log folder would send the log files into the real run folder, where the log
        // test below would also delete one.
        if (name == QLatin1String("Log")) {
            continue;
        }
        QVERIFY(QFile::link(run.absoluteFilePath(name), dir_.filePath(name)));
    }
    // Relative paths such as Log/help_system.log resolve in the temporary folder from here on,
    // before init() makes the first main window.
    QVERIFY(QDir::setCurrent(dir_.path()));
    // Records each message as "title|text" instead of showing it. The lambda captures this, so the
    // test object must outlive the last message.
    qv::desktop::set_message_shower(
        [this](QWidget*, qv::desktop::MessageKind, const QString& title, const QString& text) {
            messages_ << title + QLatin1Char('|') + text;
        });
    // Claims success without opening anything, which keeps the tests from launching a browser.
    qv::desktop::set_url_opener([](const QUrl&) { return true; });
}

void TestHelpNavigation::init() {
    // Also needed after a failed test: texts left in the list would make the next one fail as
    // well.
    messages_.clear();
    main_ = std::make_unique<app::MainWindow>();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void TestHelpNavigation::cleanup() {
    // The help window has no parent: it outlives the main window unless closed.
    delete main_->help_window();
    main_.reset();
    // Compared last, because a failing QCOMPARE returns at once and would leave the windows alive.
    QCOMPARE(messages_, QStringList{});
}

void TestHelpNavigation::help_button_opens_the_tab_page_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::newRow("condition diagram") << 0 << "3.1 工艺条件图概述";
    QTest::newRow("tray layout") << 1 << "4.1 塔板布置图概述";
    // Titles must match the help tree to the character: this one has no space after its number,
    // unlike "4.1 塔板布置图概述".
    QTest::newRow("plate by plate") << 2 << "5逐板计算理论板";
    QTest::newRow("graphical") << 3 << "6图解求理论板";
    QTest::newRow("shortcut") << 4 << "7简洁计算理论板";
}

void TestHelpNavigation::help_button_opens_the_tab_page() {
    QFETCH(int, tab);
    QFETCH(QString, title);
    main_->tabs()->setCurrentIndex(tab);
    const QFont app_font = QApplication::font();
    QTest::mouseClick(main_->help_button(), Qt::LeftButton);
    help::HelpWindow* w = main_->help_window();
    QVERIFY(w);
    // The help font is the window's own: the program's font stays.
    QCOMPARE(QApplication::font(), app_font);
    QCOMPARE(w->font().pointSize(), 12);
    QCOMPARE(w->tree_widget()->font().pointSize(), 10);
    QVERIFY(w->isVisible());
    // pos() includes the window frame and geometry() leaves it out, so the two calls are not
    // interchangeable here.
    QCOMPARE(w->pos().x(), main_->geometry().x() + 10);
    QCOMPARE(w->pos().y(), main_->geometry().y());
    // The page exists under exactly this title: the lookup needs no fallback.
    QVERIFY(w->doc_paths().contains(title));
    QCOMPARE(current_title(*w), title);
    // The start page shown when the window is built is the first entry, and the tab's page is the
    // second. That earlier entry is what enables the back action.
    QCOMPARE(w->navigation_history().size(), 2);
    QCOMPARE(w->navigation_history().last(), w->doc_paths().value(title));
    QVERIFY(w->back_action()->isEnabled());
    // Tree and history have changed by the time the click returns, but the page loads
    // asynchronously, so its title is polled.
    QTRY_COMPARE_WITH_TIMEOUT(js(*w, "document.title").toString(), title, 10000);
}

void TestHelpNavigation::section_link_scrolls_to_anchor_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("title");
    QTest::newRow("openings of the condition diagram") << "3.2"
                                                       << "_4"
                                                       << "3.2 输入参数";
    QTest::newRow("downcomer zone of the tray") << "4.2"
                                                << "_6"
                                                << "4.2 塔板参数";
    // Same page as the row above with another anchor, so only the scroll position tells the two
    // apart.
    QTest::newRow("other settings of the tray") << "4.2"
                                                << "_7"
                                                << "4.2 塔板参数";
    QTest::newRow("no anchor: the end of the page") << "4.2"
                                                    << ""
                                                    << "4.2 塔板参数";
}

void TestHelpNavigation::section_link_scrolls_to_anchor() {
    QFETCH(QString, section);
    QFETCH(QString, anchor);
    QFETCH(QString, title);
    // The way the tabs call it: through the window that hosts their page.
    qv::HelpNavigator* navigator = qv::help_navigator_of(main_->tabs()->widget(0));
    QVERIFY(navigator);
    // The navigator found from tab 0 serves every row, including those for the tray page: the
    // section picks the help page, not the tab asking.
    navigator->show_help_window(section, anchor);
    help::HelpWindow* w = main_->help_window();
    QVERIFY(w && w->isVisible());
    QCOMPARE(current_title(*w), title);
    QCOMPARE(w->navigation_history().last(), w->doc_paths().value(title));
    // Both checks are retried, since scrolling can happen only once the page has loaded; an
    // immediate check could still see scrollY at 0.
    if (anchor.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(at_bottom(*w), 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(anchor_in_place(*w, anchor), 10000);
    }
}

// A section without a page is not an error for the user: the window opens on its start page with a
// single history entry, and cleanup() confirms that no message appeared.
void TestHelpNavigation::unknown_section_keeps_the_page() {
    main_->show_help_window(QStringLiteral("99.9"), QStringLiteral("_1"));
    help::HelpWindow* w = main_->help_window();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->navigation_history().size(), 1);
    QCOMPARE(current_title(*w), QStringLiteral("1.1 软件简介"));
}

void TestHelpNavigation::open_window_is_reused_closed_one_rebuilt() {
    main_->show_help_window();
    // A QPointer turns null when the window is deleted, which the last check of this test waits
    // for.
    QPointer<help::HelpWindow> first = main_->help_window();
    QVERIFY(first);
    // The shift makes repositioning visible: if the next request placed the window anew, its
    // position would no longer equal moved.
    first->move(first->pos() + QPoint(40, 30));
    const QPoint moved = first->pos();
    main_->tabs()->setCurrentIndex(2);
    QTest::mouseClick(main_->help_button(), Qt::LeftButton);
    QCOMPARE(main_->help_window(), first.data());
    QCOMPARE(first->pos(), moved);
    QCOMPARE(current_title(*first), QStringLiteral("5逐板计算理论板"));
    // Start page, the page from the first request, and the page of tab 2: reuse adds to the
    // history instead of restarting it.
    QCOMPARE(first->navigation_history().size(), 3);

    first->close();
    QVERIFY(!first->isVisible());
    main_->show_help_window();
    help::HelpWindow* second = main_->help_window();
    // The closed window may still await deletion here, so the main window must already have let go
    // of it and built another.
    QVERIFY(second && second != first.data());
    QCOMPARE(second->pos().x(), main_->geometry().x() + 10);
    // The history starts over with the start page and the tab's page; carrying on from the old
    // window would give more than 3.
    QCOMPARE(second->navigation_history().size(), 2);
    // The closed window is gone once events have run.
    QTRY_VERIFY(first.isNull());
}

void TestHelpNavigation::links_between_pages_work() {
    main_->show_help_window(QStringLiteral("3.1"));
    help::HelpWindow* w = main_->help_window();
    QVERIFY(w);
    QCOMPARE(current_title(*w), QStringLiteral("3.1 工艺条件图概述"));
    // Waits for the link itself, because calling click() on a null query result would only raise a
    // script error and navigate nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(
        js(*w, "document.querySelector('a[href=\"3.3输入检查规则.html\"]') !== null").toBool(),
        10000);
    // Counting from here keeps the check independent of how many entries opening the page has
    // made.
    const int before = static_cast<int>(w->navigation_history().size());
    js(*w, "document.querySelector('a[href=\"3.3输入检查规则.html\"]').click()");
    // The click happens inside the page, so this shows that the tree selection follows the browser
    // and not just the other way round. The link's file name lacks the space that the tree title
    // has.
    QTRY_COMPARE_WITH_TIMEOUT(current_title(*w), QStringLiteral("3.3 输入检查规则"), 10000);
    QCOMPARE(w->navigation_history().size(), before + 1);
    QTRY_COMPARE_WITH_TIMEOUT(js(*w, "document.title").toString(),
                              QStringLiteral("3.3 输入检查规则"), 10000);
    // The shared style sheet one folder up reaches the page.
    QTRY_COMPARE_WITH_TIMEOUT(js(*w, "document.querySelector('h1') ? "
                                     "getComputedStyle(document.querySelector('h1')).color : ''")
                                  .toString(),
                              QStringLiteral("rgb(0, 62, 146)"), 10000);
}

void TestHelpNavigation::unwritable_help_log_opens_no_window() {
    // A folder where the help log file belongs: the file cannot be opened.
    qv::log::reset();
    // A log file left by an earlier test would block the folder of the same name. The result is
    // ignored because there may be no such file.
    QFile::remove(QStringLiteral("Log/help_system.log"));
    QVERIFY(QDir().mkpath(QStringLiteral("Log/help_system.log")));
    main_->show_help_window(QStringLiteral("3.2"), QStringLiteral("_4"));
    // The failed attempt must leave no window behind, so that the retry below starts from nothing.
    QCOMPARE(main_->help_window(), nullptr);
    QCOMPARE(messages_.size(), 1);
    // Only the title and the fixed start of the text are compared, as the reason that follows can
    // vary.
    QVERIFY2(messages_.first().startsWith(QStringLiteral("错误|无法打开帮助系统：")),
             qPrintable(messages_.first()));
    // The message was expected; left in the list, it would fail cleanup().
    messages_.clear();
    // Once the log can be written, the next request opens help at the section.
    QVERIFY(QDir().rmdir(QStringLiteral("Log/help_system.log")));
    // Repeats the request on the same main window, showing that the earlier failure does not
    // stick.
    main_->show_help_window(QStringLiteral("3.2"), QStringLiteral("_4"));
    help::HelpWindow* w = main_->help_window();
    QVERIFY(w && w->isVisible());
    QCOMPARE(current_title(*w), QStringLiteral("3.2 输入参数"));
}

int main(int argc, char** argv) {
    // Set before any web view exists, since Qt WebEngine reads it when it starts up.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has to be set before the
    // application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Declared after app and therefore destroyed before it, so widgets still held by the test do
    // not outlive the application object.
    TestHelpNavigation t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_help_navigation.moc"
