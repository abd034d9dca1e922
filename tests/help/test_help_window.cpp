// The help window driven as a user drives it, with Qt WebEngine under the offscreen platform:
// the first page, the tree, links inside pages, the search with its result page and script
// bridge, back and forward, scrolling, and the error pages.

#include "../fake_opener.h"
#include "common/desktop.h"
#include "help/help_log.h"
#include "help/help_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

// The text is stored as UTF-8, the encoding the help system's reader accepts. Missing parent
// folders are created first.
void write_file(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text.toUtf8());
}

// Relative to the current folder, so it is usable once initTestCase() has changed that folder. The
// window writes the same root with a double slash, which matters where paths are compared as
// strings.
const QString kRoot = QStringLiteral("Quenvard HELP/HELPContent/");

// Runs a script in the shown page and waits for its value.
QVariant js(help::HelpWindow& w, const QString& script) {
    // runJavaScript() returns at once and delivers the value later through the callback, so this
    // helper waits for "done". After 10 seconds without an answer it returns an invalid QVariant,
    // which converts to "", 0 or false and lets a QTRY check simply ask again.
    QVariant result;
    bool done = false;
    w.content_browser()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000) {
        // The answer comes from another process and is delivered by the event loop, so a wait that
        // did not process events would not see it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return result;
}

// The body can still be missing while a page is loading. The script then gives an empty text
// instead of raising an error.
QString body_text(help::HelpWindow& w) {
    return js(w, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

// The data-page mark of the help page shown ("" for the window's own pages).
QString page_shown(help::HelpWindow& w) {
    return js(w, QStringLiteral("document.body ? (document.body.dataset.page || '') : ''"))
        .toString();
}

// Both numbers are positions from 0 in the sorted tree. Chapter 0 of the test manual has no pages,
// so the first usable chapter is 1.
QTreeWidgetItem* page_item(QTreeWidget* tree, int chapter, int page) {
    return tree->topLevelItem(chapter)->child(page);
}

// The item is scrolled into view before its rectangle is taken, because the rectangle is in
// viewport coordinates and changes with scrolling. The click goes to the viewport, the widget that
// receives a tree's mouse events.
void click_item(QTreeWidget* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

} // namespace

// init() and cleanup() run around each test and give it a window of its own. The manual in the
// temporary folder, the log file and the installed address opener are shared by the whole run, so
// a test that changes the opener has to put it back.
class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opens_first_page_of_first_chapter_with_pages();
    void same_titles_open_their_own_pages();
    void chapter_without_pages_shows_chapter_page();
    void link_in_page_opens_help_page();
    void link_within_page_scrolls_there();
    void web_link_goes_to_browser_only_when_clicked();
    void web_link_the_desktop_cannot_open_data();
    void web_link_the_desktop_cannot_open();
    void search_shows_escaped_results_that_open_pages();
    void unknown_result_number_goes_nowhere();
    void back_and_forward();
    void scroll_to_anchor_and_bottom();
    void missing_page_shows_load_error();
    void oversized_page_shows_display_error();
    void missing_folder_shows_system_error();
    void ended_render_process_is_logged();
    void each_window_opens_the_help_log_anew();
    void search_row_tool_bars_and_panes();

private:
    QTemporaryDir dir_;
    // Owns the window of the current test. cleanup() destroys it before the next one is made.
    std::unique_ptr<help::HelpWindow> w_;
    // Addresses handed over by the recording opener from initTestCase(), emptied by init() before
    // each test.
    QList<QUrl> opened_;
};

void TestHelpWindow::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(dir_.path()));
    write_file(kRoot + "styles.css", "body { color: #222; }");
    // A folder without pages whose name sorts first, so the window has to skip a chapter to find
    // its first page.
    QDir().mkpath(kRoot + "0图片");
    // The ids are what the scripts in the tests click on. The two tall blocks put the heading and
    // the end of the page far outside the view, so a scroll to either one can be told from no
    // scroll and from the other.
    write_file(kRoot + "1入门/1.1欢迎.html",
               "<html><body data-page=\"welcome\"><p id=\"m\">PAGE_WELCOME 塔板 tray</p>"
               "<a id=\"l2\" href=\"1.2链接.html\">next</a> "
               "<a id=\"ext\" href=\"https://example.com/x\">web</a> "
               "<a id=\"bad\" href=\"https://-h/\">bad</a> "
               "<a id=\"jump\" href=\"#deep\">jump</a>"
               "<div style=\"height:3000px\"></div><h2 id=\"deep\">deep</h2>"
               "<div style=\"height:3000px\"></div><p>END</p></body></html>");
    write_file(kRoot + "1入门/1.2链接.html",
               "<html><body data-page=\"link\"><p>PAGE_LINK tray</p></body></html>");
    // This page and the next have the same file name and so the same title. Their data-page marks
    // are what tells them apart.
    write_file(kRoot + "2甲/2.1同名.html",
               "<html><body data-page=\"jia\"><p>PAGE_JIA</p></body></html>");
    write_file(kRoot + "3乙/2.1同名.html",
               "<html><body data-page=\"yi\"><p>PAGE_YI</p></body></html>");
    // Records the address and reports success, so a clicked web link starts no browser during the
    // tests.
    qv::desktop::set_url_opener([this](const QUrl& url) {
        opened_.append(url);
        return true;
    });
}

// Building the window already loads the first page, so a test begins with one history entry.
// Waiting until the window is exposed lets simulated mouse clicks reach it.
void TestHelpWindow::init() {
    opened_.clear();
    w_ = std::make_unique<help::HelpWindow>();
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
}

void TestHelpWindow::cleanup() {
    w_.reset();
}

void TestHelpWindow::opens_first_page_of_first_chapter_with_pages() {
    QTreeWidget* tree = w_->findChild<QTreeWidget*>("tree_widget");
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 4);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("0图片"));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    // The first chapter is empty, so the current item is the first page of the second chapter.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("1.1 欢迎"));
    QCOMPARE(w_->navigation_history(),
             QStringList{"Quenvard HELP//HELPContent/1入门/1.1欢迎.html"});
    QVERIFY(!w_->back_action()->isEnabled());
    QVERIFY(!w_->forward_action()->isEnabled());
    // The history and the tree are up to date when the constructor returns, but the view loads the
    // page in the background, so its content has to be waited for.
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    // The page's folder is its base: the shared style sheet one level up is reachable.
    QCOMPARE(w_->shown_base_url(),
             QUrl::fromLocalFile(QDir::current().absoluteFilePath(kRoot + "1入门") + "/"));
    QCOMPARE(w_->windowTitle(), QStringLiteral("Quenvard HELP"));
    QCOMPARE(w_->size(), QSize(1000, 600));
    // The style sheet is the fixed text, laid out rule by rule.
    const QString sheet = help::HelpWindow::_get_fusion_style();
    QCOMPARE(w_->styleSheet(), sheet);
    // Fixes the exact length of the style sheet, so a change to that text needs a new number here.
    QCOMPARE(sheet.size(), 2645);
    QVERIFY(sheet.startsWith("\n        QMainWindow {\n            background-color: #f0f0f0;\n"));
    QVERIFY(sheet.endsWith("height: 2px;\n        }\n        "));
    // No font files here: the tree names the family itself, and the log says so once a window.
    QCOMPARE(tree->font().family(), QStringLiteral("Source Han Sans SC"));
    QCOMPARE(tree->font().pointSize(), 12);
    QFile log(QStringLiteral("Log/help_system.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains("INFO - 帮助系统子窗口启动中..."));
    QVERIFY(text.contains("WARNING - 无法加载本地字体，使用系统默认字体"));
    // The log may hold records of several windows. Comparing the two counts checks one font record
    // for each window start, however many windows there were.
    QCOMPARE(text.count("帮助系统子窗口字体设置应用成功"), text.count("帮助系统子窗口启动中..."));
    QVERIFY(text.contains("INFO - 扫描完成，耗时: "));
}

// The two pages have one title, and a lookup by title could give just one path for both. The click
// therefore has to open the page that belongs to the tree item itself.
void TestHelpWindow::same_titles_open_their_own_pages() {
    QTreeWidget* tree = w_->findChild<QTreeWidget*>("tree_widget");
    QTreeWidgetItem* jia = page_item(tree, 2, 0);
    QTreeWidgetItem* yi = page_item(tree, 3, 0);
    QCOMPARE(jia->text(0), yi->text(0));
    click_item(tree, jia);
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("jia"), 10000);
    QCOMPARE(tree->currentItem(), jia);
    click_item(tree, yi);
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("yi"), 10000);
    QCOMPARE(tree->currentItem(), yi);
    // The page opened at the start, then jia, then yi: three entries.
    QCOMPARE(w_->navigation_history().size(), 3);
}

void TestHelpWindow::chapter_without_pages_shows_chapter_page() {
    QTreeWidget* tree = w_->findChild<QTreeWidget*>("tree_widget");
    click_item(tree, tree->topLevelItem(0));
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("这是 0图片 分类下的文档列表。"), 10000);
    // The chapter page is made by the window and is no help document, so it gets no history entry.
    QCOMPARE(w_->navigation_history().size(), 1);
    // A chapter with pages only folds.
    QTreeWidgetItem* chapter = tree->topLevelItem(1);
    // Chapters start unfolded, so the single click below must fold this one.
    QVERIFY(chapter->isExpanded());
    click_item(tree, chapter);
    QVERIFY(!chapter->isExpanded());
}

void TestHelpWindow::link_in_page_opens_help_page() {
    // The link exists once the page has loaded. Running the click earlier would find no element
    // and do nothing.
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    js(*w_, "document.getElementById('l2').click()");
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("link"), 10000);
    // A link followed inside the view is recorded like a page opened from the tree, and the tree
    // selection moves with it.
    QCOMPARE(w_->navigation_history().size(), 2);
    QCOMPARE(w_->findChild<QTreeWidget*>("tree_widget")->currentItem()->text(0),
             QStringLiteral("1.2 链接"));
    QVERIFY(w_->back_action()->isEnabled());
}

void TestHelpWindow::link_within_page_scrolls_there() {
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    js(*w_, "document.getElementById('jump').click()");
    // A top edge within 2 pixels of zero means the heading reached the top of the view. The
    // tolerance takes up fractions of a pixel.
    QTRY_VERIFY_WITH_TIMEOUT(
        js(*w_, "Math.abs(document.getElementById('deep').getBoundingClientRect().top) < 2")
            .toBool(),
        10000);
    QCOMPARE(page_shown(*w_), QStringLiteral("welcome"));
    // A jump inside the page is no new page: neither the content nor the history may change.
    QCOMPARE(w_->navigation_history().size(), 1);
}

void TestHelpWindow::web_link_goes_to_browser_only_when_clicked() {
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    js(*w_, "document.getElementById('ext').click()");
    QTRY_COMPARE_WITH_TIMEOUT(opened_, QList<QUrl>{QUrl("https://example.com/x")}, 10000);
    QVERIFY(body_text(*w_).contains("PAGE_WELCOME"));
    QCOMPARE(w_->navigation_history().size(), 1);
    // A page whose own script sends it to the web opens nothing.
    write_file("other/auto.html", "<html><body><p>AUTO</p><script>"
                                  "window.location.href = 'https://example.org/';"
                                  "</script></body></html>");
    // The page sends itself to a web address as soon as it loads, without a click, and that
    // navigation must be refused.
    w_->load_html_file("other/auto.html", false);
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("AUTO"), 10000);
    // Something that must not happen can't be waited for, so the test gives it 300 ms and then
    // checks that the list still holds just the earlier clicked address.
    QTest::qWait(300);
    QCOMPARE(opened_, QList<QUrl>{QUrl("https://example.com/x")});
}

// The columns are the id of the link to click, the exit code FakeOpener is given, the expected
// message as "title|text", and the addresses that must have reached the opener.
void TestHelpWindow::web_link_the_desktop_cannot_open_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("handed");
    QTest::newRow("no program for the address")
        << "ext" << 3
        << QStringLiteral("错误|无法打开 https://example.com/x：没有为这类地址设置打开程序"
                          "（xdg-open退出码3）")
        << QStringList{QStringLiteral("https://example.com/x")};
    // An address that cannot be read whole reaches no opener, and the message names it.
    QTest::newRow("address that cannot be held")
        << "bad" << 0
        << QStringLiteral("错误|无法打开 https://-h/：这个地址无效，无法完整交给浏览器")
        << QStringList();
}

void TestHelpWindow::web_link_the_desktop_cannot_open() {
    QFETCH(QString, link);
    QFETCH(int, exit_code);
    QFETCH(QString, message);
    QFETCH(QStringList, handed);
    FakeOpener opener(exit_code);
    QStringList messages;
    // Takes out the recording opener, which reports success for any address and would hide the
    // failure under test.
    qv::desktop::set_url_opener({});
    // Collects the warning as text and checks that it belongs to the help window.
    qv::desktop::set_message_shower([this, &messages](QWidget* parent,
                                                      qv::desktop::MessageKind kind,
                                                      const QString& title, const QString& text) {
        QCOMPARE(kind, qv::desktop::MessageKind::Warning);
        QCOMPARE(parent, w_.get());
        messages << title + QLatin1Char('|') + text;
    });
    // Runs on a failed check's early return as well. It is declared after the message list, so it
    // is destroyed first and the function holding a reference to that list is replaced while the
    // list still exists.
    auto restore = qScopeGuard([this] {
        qv::desktop::set_message_shower({});
        qv::desktop::set_url_opener([this](const QUrl& url) {
            opened_.append(url);
            return true;
        });
    });
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    js(*w_, QStringLiteral("document.getElementById('%1').click()").arg(link));
    QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{message}, 20000);
    // The message alone would not show whether an opener was reached. For the invalid address this
    // list must be empty.
    QCOMPARE(opener.handed(), handed);
    QCOMPARE(page_shown(*w_), QStringLiteral("welcome"));
}

void TestHelpWindow::search_shows_escaped_results_that_open_pages() {
    QLineEdit* box = w_->findChild<QLineEdit*>("search_box");
    QVERIFY(box);
    // Markup typed into the search box stays text.
    box->setText("  <i>tray\u3000");
    // The blanks at both ends are removed before the search, the ideographic space U+3000 among
    // them, so the page quotes "<i>tray".
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("未找到包含 \"<i>tray\" 的文档。"), 10000);
    // The quoted text shows "<i>" literally. An actual i element would mean that the search text
    // had been put in as markup.
    QCOMPARE(js(*w_, "document.querySelectorAll('i').length").toInt(), 0);

    // Capitals find the lower-case word, which stands in the two pages of chapter 1. The
    // highlighted word is then shown as the page has it, in lower case.
    box->setText("TRAY");
    w_->search_button()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("返回了 2 个结果。"), 10000);
    QCOMPARE(w_->search_result_paths().size(), 2);
    QCOMPARE(js(*w_, "document.querySelectorAll('.search-result span').length").toInt(), 2);
    QCOMPARE(js(*w_, "document.querySelector('.search-result span').textContent").toString(),
             QStringLiteral("tray"));
    // The script reaches the window over the web channel.
    QTRY_VERIFY_WITH_TIMEOUT(js(*w_, "typeof window.bridge === 'object'").toBool(), 10000);
    // Index 1 is the second hit, page 1.2. The bridge has to be present before this click, or the
    // script would take its fallback route and the channel would go untested.
    js(*w_, "document.querySelectorAll('.search-result a')[1].click()");
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("link"), 10000);
    // The start page and the opened hit. The result page between them is not recorded.
    QCOMPARE(w_->navigation_history().size(), 2);
    QCOMPARE(w_->findChild<QTreeWidget*>("tree_widget")->currentItem()->text(0),
             QStringLiteral("1.2 链接"));

    // Without the bridge the result page navigates to its fallback address.
    w_->search_content("tray");
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("返回了 2 个结果。"), 10000);
    // With the bridge gone, the script goes to an address that names the result number, and the
    // window turns that back into the page of hit 0.
    js(*w_, "window.bridge = undefined; loadSearchResult(0)");
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    QCOMPARE(w_->navigation_history().size(), 3);

    // An empty search asks for a keyword and keeps the last hits.
    box->setText(" \t");
    // A blank and a tab leave nothing after trimming. The window then asks for a keyword and does
    // not replace the two stored results.
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("请输入搜索关键词。"), 10000);
    QCOMPARE(w_->search_result_paths().size(), 2);
}

// The search has one hit, so 0 is the one valid number. Number 5 has to be turned down both by the
// direct call, which returns false, and by way of the fallback address, where the result page
// stays on view.
void TestHelpWindow::unknown_result_number_goes_nowhere() {
    w_->search_content("PAGE_JIA");
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("返回了 1 个结果。"), 10000);
    QVERIFY(!w_->open_search_result(5));
    js(*w_, "window.bridge = undefined; loadSearchResult(5)");
    QTest::qWait(300);
    QVERIFY(body_text(*w_).contains("返回了 1 个结果。"));
    QCOMPARE(w_->navigation_history().size(), 1);
}

void TestHelpWindow::back_and_forward() {
    const help::DocPaths& paths = w_->doc_paths();
    const QString a = paths.value("1.1 欢迎");
    const QString b = paths.value("1.2 链接");
    w_->load_html_file(b);
    w_->load_html_file(a);
    // The start page a was already recorded, so loading b and then a gives three entries. Equal
    // paths are kept as separate steps, and the position is 2.
    QCOMPARE(w_->navigation_history(), (QStringList{a, b, a}));
    w_->back_action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("link"), 10000);
    QCOMPARE(w_->current_history_index(), 1);
    QVERIFY(w_->forward_action()->isEnabled());
    // The second step back reaches index 0, the oldest entry, where the action is switched off.
    w_->back_action()->trigger();
    QCOMPARE(w_->current_history_index(), 0);
    QVERIFY(!w_->back_action()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    w_->forward_action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("link"), 10000);
    // A new page drops the forward entries.
    w_->load_html_file(paths.value("2.1 同名"));
    // The position was 1 in a, b, a. Opening the new page removes the entry behind it and appends
    // its own, so the size is 3 again, now with nothing to go forward to.
    QCOMPARE(w_->navigation_history().size(), 3);
    QVERIFY(!w_->forward_action()->isEnabled());
    // Back and forward record nothing.
    w_->go_back();
    QCOMPARE(w_->navigation_history().size(), 3);
}

void TestHelpWindow::scroll_to_anchor_and_bottom() {
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    w_->scroll_to_anchor("deep");
    QTRY_VERIFY_WITH_TIMEOUT(
        js(*w_, "Math.abs(document.getElementById('deep').getBoundingClientRect().top) < 2")
            .toBool(),
        10000);
    // An id that is no element, quotes and all, scrolls to the end and runs nothing else.
    js(*w_, "window.scrollTo(0, 0)");
    // Pasted into the script unescaped, this id would close the string and replace the page's
    // content. As a proper literal it is just an id that no element has, and the script scrolls to
    // the bottom.
    w_->scroll_to_anchor("x');document.body.innerHTML='pwned';//");
    QTRY_VERIFY_WITH_TIMEOUT(
        js(*w_, "window.scrollY + window.innerHeight >= document.body.scrollHeight - 2").toBool(),
        10000);
    QVERIFY(body_text(*w_).contains("PAGE_WELCOME"));
    // Back to the top, so that the next check sees the effect of scroll_to_bottom() and not of the
    // scroll before it.
    js(*w_, "window.scrollTo(0, 0)");
    w_->scroll_to_bottom();
    QTRY_VERIFY_WITH_TIMEOUT(
        js(*w_, "window.scrollY + window.innerHeight >= document.body.scrollHeight - 2").toBool(),
        10000);
}

// The path contains markup to show that the error page escapes it: the visible text has "<b>" in
// it. A failed load leaves the history as it was, so the back action stays off.
void TestHelpWindow::missing_page_shows_load_error() {
    w_->load_html_file("nope/<b>x.html");
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("无法加载文档: nope/<b>x.html"), 10000);
    QVERIFY(body_text(*w_).contains("文件读取失败"));
    QCOMPARE(w_->navigation_history().size(), 1);
    QVERIFY(!w_->back_action()->isEnabled());
    // With a title, the tree still marks that page.
    w_->load_html_file_and_select_tree("nope/gone.html", "1.2 链接");
    // The selection follows the given title even though the file could not be read.
    QCOMPARE(w_->tree_widget()->currentItem()->text(0), QStringLiteral("1.2 链接"));
    QCOMPARE(w_->navigation_history().size(), 1);
}

void TestHelpWindow::oversized_page_shows_display_error() {
    // 3 * 1024 * 1024 characters are more than the roughly 2 MB that Qt WebEngine accepts through
    // setHtml(), so the window must put its error page in place of the content.
    w_->display_html_content("<p>" + QString(3 * 1024 * 1024, 'x') + "</p>");
    QTRY_VERIFY_WITH_TIMEOUT(body_text(*w_).contains("内容显示错误"), 10000);
    QVERIFY(body_text(*w_).contains("<p>xxxx"));
    // The replacement quotes a short excerpt. With the full content in it, the error page would
    // run into the same size limit.
    QVERIFY(w_->shown_html().size() < 10000);
}

void TestHelpWindow::missing_folder_shows_system_error() {
    QTemporaryDir empty;
    // The window looks for its manual relative to the current folder while it is being built, so
    // the empty folder is current just for the constructor. It is changed back before the checks,
    // so a failing check does not leave later tests in a folder that is about to be deleted.
    QVERIFY(QDir::setCurrent(empty.path()));
    help::HelpWindow w;
    QVERIFY(QDir::setCurrent(dir_.path()));
    QCOMPARE(w.tree_widget()->topLevelItemCount(), 0);
    QVERIFY(w.doc_paths().isEmpty());
    QVERIFY(w.navigation_history().isEmpty());
    QVERIFY(w.shown_html().contains("<p>未找到帮助文档</p>"));
    QVERIFY(w.shown_html().contains("<li>Quenvard HELP//HELPContent 文件夹不存在</li>"));
    // With no history, both steps must do nothing: the index stays at -1, which stands for no
    // entry.
    w.go_back();
    w.go_forward();
    QCOMPARE(w.current_history_index(), -1);
}

// The page's render process dies (as when Chromium cannot start it, or it crashes): the view
// stays blank, and the help log says why in one clear line.
void TestHelpWindow::ended_render_process_is_logged() {
    // The render process has to be up before its number can be read, and a shown page proves that
    // it is.
    QTRY_COMPARE_WITH_TIMEOUT(page_shown(*w_), QStringLiteral("welcome"), 10000);
    QWebEnginePage* page = w_->content_browser()->page();
    const qint64 pid = page->renderProcessPid();
    QVERIFY(pid > 0);
    // The spy is connected before the process is ended, so the signal can't be missed.
    QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);
    // SIGKILL can't be caught or ignored, so the process ends without a chance to shut down in
    // order.
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QVERIFY(ended.wait(10000));
    QFile log(QStringLiteral("Log/help_system.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
    const QStringList said = lines.filter(QStringLiteral("ERROR - 帮助页面的渲染进程意外结束（"));
    // No other test ends a render process, so the shared log must hold exactly one such record.
    QCOMPARE(said.size(), 1);
    // The text is split at the line feed, so a log written with CRLF line ends leaves a carriage
    // return at the end of the line. Both forms are accepted.
    QVERIFY2(said.first().endsWith(QStringLiteral("），帮助内容无法显示")) ||
                 said.first().endsWith(QStringLiteral("），帮助内容无法显示\r")),
             qPrintable(said.first()));
}

// Help opened, closed, the log (the file, then the whole folder) deleted, help opened again:
// each new window makes the log anew and writes its records there once.
void TestHelpWindow::each_window_opens_the_help_log_anew() {
    const QString path = QStringLiteral("Log/help_system.log");
    // A log that is missing gives an empty list, so the counts below fail with 0 instead of
    // stopping at the open.
    const auto lines = [&path]() {
        QFile log(path);
        return log.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList{};
    };
    for (const bool whole_folder : {false, true}) {
        w_->close();
        if (whole_folder) {
            QVERIFY(QDir(QStringLiteral("Log")).removeRecursively());
        } else {
            QVERIFY(QFile::remove(path));
        }
        // Makes sure that the records found below were written by the new window and are not left
        // over.
        QVERIFY(!QFile::exists(path));
        // The new window is built before the assignment destroys the old one, so for a moment both
        // exist. The log must work although the closed window is still there, and must go on
        // working after its destruction.
        w_ = std::make_unique<help::HelpWindow>();
        const QStringList now = lines();
        QCOMPARE(
            now.filter(QStringLiteral(" - help_system - INFO - 帮助系统子窗口启动中...")).size(),
            1);
        QCOMPARE(now.filter(QStringLiteral("帮助系统子窗口字体设置应用成功")).size(), 1);
        QCOMPARE(now.filter(QStringLiteral("INFO - 扫描完成，耗时: ")).size(), 1);
        help::logger().info(QStringLiteral("after the new window"));
        // A record written twice would mean that the logger kept the output of an earlier set-up
        // next to the new one.
        QCOMPARE(lines().filter(QStringLiteral("after the new window")).size(), 1);
    }
}

// The frame as built: the search row, the splitter's two panes and both tool bars.
void TestHelpWindow::search_row_tool_bars_and_panes() {
    // The layout is walked by position. qobject_cast gives null for an item of another type, and
    // the QVERIFY after a cast ends the test before that pointer is used.
    auto* main_layout = qobject_cast<QVBoxLayout*>(w_->centralWidget()->layout());
    QVERIFY(main_layout);
    QCOMPARE(main_layout->count(), 2);
    auto* search_layout = qobject_cast<QHBoxLayout*>(main_layout->itemAt(0)->layout());
    QVERIFY(search_layout);
    QCOMPARE(search_layout->contentsMargins(), QMargins(10, 5, 10, 5));
    QCOMPARE(search_layout->spacing(), 5);
    QCOMPARE(search_layout->count(), 4);
    auto* label = qobject_cast<QLabel*>(search_layout->itemAt(0)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("搜索:"));
    QCOMPARE(label->minimumWidth(), 40);
    // Equal minimum and maximum widths make the size fixed. The heights of the two tool bars are
    // checked in the same way.
    QCOMPARE(label->maximumWidth(), 40);
    QCOMPARE(search_layout->itemAt(1)->widget(), w_->search_box());
    QCOMPARE(w_->search_box()->placeholderText(), QStringLiteral("输入搜索关键词..."));
    QCOMPARE(w_->search_box()->maximumWidth(), 300);
    auto* search_bar = qobject_cast<QToolBar*>(search_layout->itemAt(2)->widget());
    QVERIFY(search_bar);
    QCOMPARE(search_bar->minimumHeight(), 30);
    QCOMPARE(search_bar->maximumHeight(), 30);
    QCOMPARE(search_bar->actions(), QList<QAction*>{w_->search_button()});
    // The expected text depends on whether an icon could be loaded: without one, the magnifier
    // sign takes its place so that the button is not left blank.
    QCOMPARE(w_->search_button()->text(),
             w_->search_button()->icon().isNull() ? QStringLiteral("🔍") : QStringLiteral("搜索"));
    QVERIFY(search_layout->itemAt(3)->spacerItem());
    // The stretch at the end takes up spare width, which keeps the label, the box and the button
    // together on the left.
    QVERIFY(search_layout->itemAt(3)->expandingDirections() & Qt::Horizontal);

    auto* splitter = qobject_cast<QSplitter*>(main_layout->itemAt(1)->widget());
    QVERIFY(splitter);
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->count(), 2);
    auto* left = qobject_cast<QFrame*>(splitter->widget(0));
    auto* right = qobject_cast<QFrame*>(splitter->widget(1));
    QVERIFY(left && right);
    QCOMPARE(left->frameShape(), QFrame::StyledPanel);
    QCOMPARE(right->frameShape(), QFrame::StyledPanel);
    QCOMPARE(left->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(left->layout()->count(), 1);
    QCOMPARE(left->layout()->itemAt(0)->widget(), w_->tree_widget());
    QCOMPARE(w_->tree_widget()->headerItem()->text(0), QStringLiteral("目录"));
    QCOMPARE(w_->tree_widget()->columnCount(), 1);
    // A single click already folds or unfolds a chapter. Expanding on a double click as well would
    // toggle it once more.
    QVERIFY(!w_->tree_widget()->expandsOnDoubleClick());
    QCOMPARE(right->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(right->layout()->spacing(), 2);
    QCOMPARE(right->layout()->count(), 2);
    auto* navigation = qobject_cast<QToolBar*>(right->layout()->itemAt(0)->widget());
    QVERIFY(navigation);
    QCOMPARE(navigation->minimumHeight(), 30);
    QCOMPARE(navigation->maximumHeight(), 30);
    QCOMPARE(navigation->actions(), (QList<QAction*>{w_->back_action(), w_->forward_action()}));
    QCOMPARE(w_->back_action()->text(), QStringLiteral("后退"));
    QCOMPARE(w_->forward_action()->text(), QStringLiteral("前进"));
    QVERIFY(w_->back_action()->icon().isNull() && w_->forward_action()->icon().isNull());
    QCOMPARE(right->layout()->itemAt(1)->widget(), w_->content_browser());
    QCOMPARE(w_->content_browser()->minimumHeight(), 400);
    QCOMPARE(w_->content_browser()->contextMenuPolicy(), Qt::NoContextMenu);
    // Tool bars inside the layouts, no menu bar and no status bar.
    QCOMPARE(w_->findChildren<QToolBar*>().size(), 2);
    // The bar sits in a layout as an ordinary widget. It was not added to the main window's own
    // tool bar areas, where a user could drag it elsewhere.
    QCOMPARE(w_->toolBarArea(search_bar), Qt::NoToolBarArea);
    // menuWidget() is used because menuBar() would create a menu bar when there is none. For the
    // same reason the status bar is looked up among the children and not through statusBar().
    QCOMPARE(w_->menuWidget(), nullptr);
    QCOMPARE(w_->findChild<QStatusBar*>(), nullptr);
}

// A main() of its own, because the variable has to be set before Chromium starts and the context
// sharing attribute before the QApplication is built. The test object is declared after the
// application, so it is destroyed first, while widgets can still be taken down.
int main(int argc, char** argv) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestHelpWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_help_window.moc"
