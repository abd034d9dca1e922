// The help system's logic: folder scan and titles, merging, snippets, highlighting and
// escaping, the page reader, the content cache with its counts, and what a link does.

#include "help/help_content.h"
#include "help/help_log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using help::DocEntry;
using help::NavigationDecision;
using help::SearchResult;

namespace {

// Parent folders are made first because QFile::open() creates no folders. A failed QVERIFY2
// returns from this helper alone: the test is marked failed, but the caller goes on. The file is
// closed when f goes out of scope, so callers can read the bytes back at once.
void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// "chapter=[title|title]" per chapter, in order.
QStringList describe(const help::DocStructure& s) {
    QStringList out;
    for (const help::Chapter& c : s) {
        // A chapter without pages leaves this list empty, and the join then gives "name=[]", so
        // empty chapters stay visible in the expected values.
        QStringList titles;
        for (const DocEntry& e : c.entries) {
            titles << e.title;
        }
        out << c.name + QStringLiteral("=[") + titles.join(QLatin1Char('|')) + QLatin1Char(']');
    }
    return out;
}

// Returns the whole log, including records of earlier tests in this run, so a check should look
// for text that its own test alone produces. An unreadable log gives an empty string, which fails
// a contains() check.
QString log_text() {
    QFile f(QStringLiteral("Log/help_system.log"));
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The slots run in the order declared here, after initTestCase(), and a slot named with "_data"
// supplies the rows for the slot of the same name. The tests share one process, one working folder
// and one log file, so they use different file names to keep apart.
class TestHelpContent : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scan_data();
    void scan();
    void scan_paths_are_joined_with_slash();
    void scan_missing_folder_logs();
    void title_rule_data();
    void title_rule();
    void doc_paths_keep_first_place();
    void merge();
    void snippet_data();
    void snippet();
    void highlight_data();
    void highlight();
    void pages_escape_every_value();
    void display_error_page_is_escaped_and_cut();
    void fill_template_is_one_pass();
    void reader_data();
    void reader();
    void cache_evicts_oldest();
    void search_counts_hits_and_misses();
    void search_text_rules_data();
    void search_text_rules();
    void navigation_data();
    void navigation();
    void anchor_goes_in_as_literal();
    void shipped_manual_holds_the_linked_pages();

private:
    // The working folder during the run, deleted with its contents when the test object is
    // destroyed. Relative paths in these tests lie under it.
    QTemporaryDir dir_;
};

// The folder is changed before logging is set up because log_text() looks for the log relative to
// the current folder.
void TestHelpContent::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(QDir::setCurrent(dir_.path()));
    help::setup_logging();
}

// In each row, "files" are written with a one-line page text, "folders" are created empty, and
// "expected" is the chapter list in the form describe() gives.
void TestHelpContent::scan_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("expected");

    // Files directly in the root belong to no chapter, so even a page there is left out.
    QTest::newRow("only files at the root")
        << QStringList{"a.html", "styles.css"} << QStringList{} << QStringList{};
    // A nested folder becomes a chapter of its own, placed after its parent. A holds no page
    // itself and so stays empty, while b is listed under B and not under A.
    QTest::newRow("nested folders stand side by side")
        << QStringList{"A/B/b.html", "C/c.html"} << QStringList{}
        << QStringList{"A=[]", "B=[b]", "C=[c]"};
    QTest::newRow("folder without pages is a chapter")
        << QStringList{"images/p.png"} << QStringList{} << QStringList{"images=[]"};
    // The name is compared with its case: "equations" is an ordinary chapter. The page e directly
    // in "Equations" is dropped, but the scan still goes down into X. This row needs a file system
    // that tells the two spellings apart.
    QTest::newRow("Equations is no chapter, its sub-folder is")
        << QStringList{"Equations/e.html", "Equations/X/x.html", "equations/y.html"}
        << QStringList{} << QStringList{"X=[x]", "equations=[y]"};
    // The first "images" fixes the chapter's place, right after "1". The page of the second one is
    // appended there, so folder "2" comes out empty and last.
    QTest::newRow("folders of one name share a chapter")
        << QStringList{"1/images/a.html", "2/images/b.html"} << QStringList{}
        << QStringList{"1=[]", "images=[a|b]", "2=[]"};
    // When the one page of a folder has the folder's name, the title stays exactly as written,
    // without the space the title rule would put after "3.2".
    QTest::newRow("single page named like its folder")
        << QStringList{"3.2管理孔分布/3.2管理孔分布.html"} << QStringList{}
        << QStringList{"3.2管理孔分布=[3.2管理孔分布]"};
    // The same page with a second one beside it no longer counts as the single page, so both
    // titles get the space after their number.
    QTest::newRow("two pages take the title rule")
        << QStringList{"3.2管理孔分布/3.2管理孔分布.html", "3.2管理孔分布/3.3人孔.html"}
        << QStringList{} << QStringList{"3.2管理孔分布=[3.2 管理孔分布|3.3 人孔]"};
    QTest::newRow("name differs in case")
        << QStringList{"Intro/intro.html"} << QStringList{} << QStringList{"Intro=[intro]"};
    // The ending is compared with its case and must come last, so of the four files ok.html alone
    // is a page. A folder called x.html is still a folder and becomes a chapter.
    QTest::newRow("only .html files are pages")
        << QStringList{"K/A.HTML", "K/a.htm", "K/a.html.bak", "K/ok.html"}
        << QStringList{"K/x.html"} << QStringList{"K=[ok]", "x.html=[]"};
    // The scan does not remove equal titles. Code that looks a page up by title has to allow for
    // that, since DocPaths holds one path for a title.
    QTest::newRow("same title twice stays twice")
        << QStringList{"A/1.1同名.html", "B/1.1同名.html"} << QStringList{}
        << QStringList{"A=[1.1 同名]", "B=[1.1 同名]"};
    // The files are created out of order on purpose: 1.2b comes before 1.1a here and after it in
    // the result.
    QTest::newRow("name order") << QStringList{"1章/1.2b.html", "1章/1.1a.html", "2章/2.1c.html"}
                                << QStringList{} << QStringList{"1章=[1.1 a|1.2 b]", "2章=[2.1 c]"};
}

void TestHelpContent::scan() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, expected);
    // A new root for each row keeps folders of one row out of the next row's scan.
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/content");
    const QString content = root.path() + "/content";
    for (const QString& f : files) {
        write_file(content + "/" + f, "<p>x</p>");
    }
    for (const QString& d : folders) {
        QDir().mkpath(content + "/" + d);
    }
    QCOMPARE(describe(help::scan_help_directory(content)), expected);
}

// Without an argument the scan uses its default root, relative to the current folder. The double
// slash in the expected path is part of the contract: other code compares these paths as plain
// strings, although the file system treats both spellings alike.
void TestHelpContent::scan_paths_are_joined_with_slash() {
    write_file("Quenvard HELP/HELPContent/第3章/3.1概述.html", "<p>x</p>");
    const help::DocStructure s = help::scan_help_directory();
    QCOMPARE(s.size(), 1);
    QCOMPARE(s[0].entries[0].path, QStringLiteral("Quenvard HELP//HELPContent/第3章/3.1概述.html"));
    QVERIFY(QFile::exists(s[0].entries[0].path));
    QVERIFY(log_text().contains(QStringLiteral("扫描完成，耗时: ")));
    // Takes the page out of the shared working folder again, so the default root is gone for the
    // tests that follow.
    QDir(QStringLiteral("Quenvard HELP")).removeRecursively();
}

// A missing root is reported by an empty result together with an error record. The record repeats
// the path exactly as it was passed in, double slash included.
void TestHelpContent::scan_missing_folder_logs() {
    QVERIFY(help::scan_help_directory(QStringLiteral("nowhere//here")).isEmpty());
    QVERIFY(log_text().contains(QStringLiteral("ERROR - 错误: 帮助文档目录 nowhere//here 不存在")));
}

// A stem that starts with a digit and holds a full stop somewhere gets one space after its leading
// run of digits and full stops. The rows pin down where that run ends and when the stem is left
// alone.
void TestHelpContent::title_rule_data() {
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("title");
    QTest::newRow("section") << "3.2管理孔分布"
                             << "3.2 管理孔分布";
    QTest::newRow("trailing dot") << "1.1.概述"
                                  << "1.1. 概述";
    QTest::newRow("dot later") << "3.2.1塔板.设计"
                               << "3.2.1 塔板.设计";
    // The run is just "10" and has no full stop in it. The one later in the stem is enough for the
    // space to be added.
    QTest::newRow("hyphen ends run") << "10-1.概述"
                                     << "10 -1.概述";
    QTest::newRow("unit") << "12.5mm"
                          << "12.5 mm";
    // The space is added without looking at what follows, so a stem that already has one ends up
    // with two.
    QTest::newRow("space kept") << "1.1 概述"
                                << "1.1  概述";
    // Full-width digits count as digits here, together with an ordinary full stop. A full-width
    // stop does not count, as the row "full-width stop" shows.
    QTest::newRow("full-width digits") << "１.２节"
                                       << "１.２ 节";
    QTest::newRow("no full stop") << "5逐板计算理论板"
                                  << "5逐板计算理论板";
    QTest::newRow("full-width stop") << "3．2节"
                                     << "3．2节";
    QTest::newRow("no leading digit") << "概述1.2"
                                      << "概述1.2";
    QTest::newRow("leading dot") << ".5节"
                                 << ".5节";
    // Nothing follows the run, so no trailing space is added.
    QTest::newRow("whole run") << "2.3"
                               << "2.3";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHelpContent::title_rule() {
    QFETCH(QString, stem);
    QFETCH(QString, title);
    QCOMPARE(help::format_document_title(stem), title);
}

// Inserting a title again replaces its path but not its position: a stays first and now leads to
// p3. The reverse lookup follows the new path, so the replaced p1 has no title any more and gives
// an empty string.
void TestHelpContent::doc_paths_keep_first_place() {
    help::DocPaths paths;
    paths.insert("a", "p1");
    paths.insert("b", "p2");
    paths.insert("a", "p3");
    QCOMPARE(paths.titles(), (QStringList{"a", "b"}));
    QCOMPARE(paths.value("a"), QStringLiteral("p3"));
    QCOMPARE(paths.title_of("p2"), QStringLiteral("b"));
    QCOMPARE(paths.title_of("p1"), QString());
}

// Tree hits come first, then content hits, and a path seen before is skipped. Here p1 occurs three
// times and survives once, with the tree's context "note". p0 and p2 follow in their own order.
void TestHelpContent::merge() {
    const QList<SearchResult> tree = {{"T1", "p1", "note", true}, {"T1", "p1", "note", true}};
    const QList<SearchResult> content = {
        {"C0", "p0", "c0", false}, {"T1", "p1", "snippet", false}, {"C2", "p2", "c2", false}};
    const QList<SearchResult> merged = help::merge_search_results(tree, content);
    QStringList got;
    for (const SearchResult& r : merged) {
        // The context is part of the compared text because the path alone would not show which of
        // the p1 entries was kept.
        got << r.path + ":" + r.context;
    }
    QCOMPARE(got, (QStringList{"p1:note", "p0:c0", "p2:c2"}));
    QVERIFY(help::merge_search_results({}, {}).isEmpty());
}

// The window reaches length / 2 characters to either side of the hit, and a cut end is marked with
// "...". For a term that is absent, the first "length" characters are taken instead.
void TestHelpContent::snippet_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    const QString x1000 = QString(200, 'a') + "WORD" + QString(796, 'b');
    // The text has 200 + 4 + 796 = 1000 characters. The hit at 200 gives a start of 200 - 75 = 125
    // and an end of 204 + 75 = 279, thus 154 characters with a mark at both ends.
    QTest::newRow("cut both sides")
        << x1000 << "word" << 150 << "..." + x1000.mid(125, 154) + "...";
    const QString at75 = QString(75, 'a') + "hit" + QString(75, 'b');
    // The start is 75 - 75 = 0 and the end 78 + 75 = 153, which is the whole text, so neither end
    // is marked. One more character on each side, as in the next row, brings both marks.
    QTest::newRow("hit at 75 has no lead mark") << at75 << "hit" << 150 << at75;
    const QString at76 = QString(76, 'a') + "hit" + QString(76, 'b');
    QTest::newRow("hit at 76 cuts one") << at76 << "hit" << 150 << "..." + at76.mid(1, 153) + "...";
    QTest::newRow("absent, exactly 150") << QString(150, 'z') << "q" << 150 << QString(150, 'z');
    QTest::newRow("absent, 151") << QString(151, 'z') << "q" << 150 << QString(150, 'z') + "...";
    // An empty term counts as found at position 0 with no width, so just the 75 characters after
    // it are kept, not the 150 used for an absent term.
    QTest::newRow("empty term") << QString(100, 'z') << "" << 150 << QString(75, 'z') + "...";
    QTest::newRow("empty text") << ""
                                << "abc" << 150 << "";
    // The half is an integer division: 151 / 2 = 75, so an odd length gives the same window as
    // 150.
    QTest::newRow("odd length") << QString(100, 'a') + "x" + QString(100, 'b') << "x" << 151
                                << "..." + QString(75, 'a') + "x" + QString(75, 'b') + "...";
    // The half is 2 here: the hit at 4 gives the range from 2 to 7 + 2 = 9, which is "e THE T".
    // The search ignores case, but the excerpt keeps the letters of the text.
    QTest::newRow("case kept") << "see THE Tray here"
                               << "the" << 4 << "...e THE T...";
}

void TestHelpContent::snippet() {
    QFETCH(QString, text);
    QFETCH(QString, term);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QCOMPARE(help::extract_context(text, term, length), expected);
}

// The search text is matched literally and without regard to case. Hits are wrapped in the marking
// span, and the text inside and outside the spans is escaped for HTML.
void TestHelpContent::highlight_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("expected");
    const QString o = "<span style=\"background-color: #ffff00; font-weight: bold;\">";
    const QString c = "</span>";
    // Taken as a pattern, the point would stand for any character and "102" would be marked as
    // well.
    QTest::newRow("literal point") << "1.2"
                                   << "1.2 and 102" << o + "1.2" + c + " and 102";
    QTest::newRow("literal brackets") << "(a)"
                                      << "x(a)y"
                                      << "x" + o + "(a)" + c + "y";
    QTest::newRow("case kept") << "abc"
                               << "ABC Abc" << o + "ABC" + c + " " + o + "Abc" + c;
    // The search goes on behind the end of a hit, so the last a is left over, while "aaaa" in the
    // next row gives two hits side by side.
    QTest::newRow("no overlap") << "aa"
                                << "aaa" << o + "aa" + c + "a";
    QTest::newRow("twice") << "aa"
                           << "aaaa" << o + "aa" + c + o + "aa" + c;
    QTest::newRow("markup escaped around") << "b"
                                           << "<b>&"
                                           << "&lt;" + o + "b" + c + "&gt;&amp;";
    // The term has to be found in the raw context and escaped afterwards. Its angle brackets then
    // appear as text inside the span.
    QTest::newRow("markup in the search text") << "<img src=x>"
                                               << "a<img src=x>b"
                                               << "a" + o + "&lt;img src=x&gt;" + c + "b";
    // The note's fixed wording happens to contain this term, so it is marked there as well as in
    // the quoted term. The quotes come out as character references.
    QTest::newRow("title note") << "文档" << help::title_match_context("文档")
                                << "在" + o + "文档" + c + "标题中找到关键词 &#39;" + o + "文档" +
                                       c + "&#39;";
    // The marks that extract_context() adds are plain text at this stage, so a search for a full
    // stop highlights them too.
    QTest::newRow("dots of a cut mark") << "."
                                        << "..." << o + "." + c + o + "." + c + o + "." + c;
    QTest::newRow("nothing found") << "zz"
                                   << "a \"q\""
                                   << "a &quot;q&quot;";
}

void TestHelpContent::highlight() {
    QFETCH(QString, search);
    QFETCH(QString, context);
    QFETCH(QString, expected);
    QCOMPARE(help::highlight_search_text(search, context), expected);
}

// The value carries markup, an ampersand and something that looks like a template placeholder. The
// markup must come out escaped, and "{content}" must stay as it is and not be filled in on the way
// into the page.
void TestHelpContent::pages_escape_every_value() {
    const QString evil = "<script>alert(1)</script>&{content}";
    const QString escaped = "&lt;script&gt;alert(1)&lt;/script&gt;&amp;{content}";
    for (const QString& page : {help::category_info_page(evil), help::system_error_page(evil),
                                help::load_error_page(evil, evil), help::no_result_page(evil),
                                help::search_results_page(evil, {{evil, evil, evil, false}})}) {
        QVERIFY2(!page.contains("<script>alert"), qPrintable(page));
        QVERIFY2(page.contains(escaped), qPrintable(page));
        QVERIFY(page.contains("font-family: \"Source Han Sans SC\", \"Microsoft YaHei\", "
                              "sans-serif;"));
    }
    // The number in loadSearchResult() is the position in the result list counted from 0, so three
    // hits use 0 to 2.
    const QString results = help::search_results_page(
        "x", {{"A", "pa", "xa", false}, {"B", "pb", "bx", false}, {"C", "pc", "x", false}});
    QVERIFY(results.contains("返回了 3 个结果。"));
    QVERIFY(results.contains("onclick=\"loadSearchResult(0)\""));
    QVERIFY(results.contains("onclick=\"loadSearchResult(2)\""));
    QVERIFY(!results.contains("loadSearchResult(3)"));
    QVERIFY(results.contains("qt.webChannelTransport"));
    QVERIFY(help::no_result_page("q").contains("未找到包含 <strong>\"q\"</strong> 的文档。"));
}

// The stated length is that of the unescaped, uncut content: 3 + 5000 = 5003 characters.
void TestHelpContent::display_error_page_is_escaped_and_cut() {
    const QString content = "<b>" + QString(5000, 'x');
    const QString page = help::display_error_page("too big <e>", content);
    QVERIFY(page.contains("too big &lt;e&gt;"));
    QVERIFY(page.contains("<pre>&lt;b&gt;xxx"));
    // The excerpt starts with the three characters of "<b>", so even a full-length one has fewer
    // x's in a row than the limit. A run as long as the limit would mean that the cut was missed.
    QVERIFY(!page.contains(QString(help::DISPLAY_ERROR_EXCERPT, 'x')));
    QVERIFY(page.contains("共 5003 个字符"));
    QVERIFY(page.size() < 4000);
}

// Doubled braces give literal ones, so "{{a}}" becomes "{a}". The value put in for {a} is "{b}"
// and is not filled again, and the unknown {c} stays untouched.
void TestHelpContent::fill_template_is_one_pass() {
    QCOMPARE(help::fill_template("{{a}} {a} {b} {c}", {{"a", "{b}"}, {"b", "B"}}),
             QStringLiteral("{a} {b} B {c}"));
}

// An empty file is a successful read with empty text, which differs from a failed read. A byte
// order mark stays as the first character, and both CRLF and a lone CR become a line feed.
void TestHelpContent::reader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");
    QTest::newRow("empty") << QByteArray() << true << ""
                           << "";
    QTest::newRow("bom kept") << QByteArray("\xEF\xBB\xBF<p>") << true
                              << QString(QChar(0xFEFF)) + "<p>"
                              << "";
    QTest::newRow("line ends") << QByteArray("a\r\nb\rc\n") << true << "a\nb\nc\n"
                               << "";
    // 0xB0 can't begin a UTF-8 sequence, so the whole read fails. The valid text before it is not
    // returned either.
    QTest::newRow("not utf-8") << QByteArray("ok ok \xB0\xE5") << false << ""
                               << "ERROR - 文件编码错误: ";
}

void TestHelpContent::reader() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, log);
    // The row's name goes into the file name, so the log check finds this row's own record.
    const QString path = QString("reader_%1.html").arg(QTest::currentDataTag());
    write_file(path, bytes);
    const std::optional<QString> got = help::read_file_content(path);
    QCOMPARE(got.has_value(), ok);
    if (ok) {
        QCOMPARE(*got, text);
    } else {
        QVERIFY(log_text().contains(log + path));
    }
    QVERIFY(!help::read_file_content("missing.html"));
    QVERIFY(log_text().contains("WARNING - 文件不存在: missing.html"));
}

// The cache holds 100 texts and drops the one stored first. get() gives an empty optional for an
// unknown path, so a stored empty text can still be told from a missing entry.
void TestHelpContent::cache_evicts_oldest() {
    help::ContentCache cache;
    QVERIFY(!cache.get("p0"));
    for (int i = 0; i < 100; ++i) {
        cache.put(QString("p%1").arg(i), QString());
    }
    QCOMPARE(cache.size(), 100);
    // Besides checking the empty text, this read comes right before p0 is dropped: reading an
    // entry does not make it count as newer.
    QCOMPARE(*cache.get("p0"), QString());
    cache.put("p100", "new");
    QCOMPARE(cache.size(), 100);
    QVERIFY(!cache.get("p0"));
    QCOMPARE(*cache.get("p100"), QStringLiteral("new"));
    // Storing a present key while full still makes room first.
    cache.put("p50", "again");
    // Storing p50 again first drops an entry, because the cache is full, and then replaces p50's
    // text without adding a key: 100 - 1 = 99.
    QCOMPARE(cache.size(), 99);
    QCOMPARE(*cache.get("p50"), QStringLiteral("again"));
}

void TestHelpContent::search_counts_hits_and_misses() {
    QList<DocEntry> pages;
    for (int i = 0; i < 3; ++i) {
        const QString path = QString("cache/p%1.html").arg(i);
        // The middle page is empty. It finds nothing but is still cached and counted, which is why
        // three misses go with two results.
        write_file(path, i == 1 ? QByteArray() : QByteArray("<p>tray</p>"));
        pages.append(DocEntry{QString("P%1").arg(i), path});
    }
    // A page that can't be read counts neither as a hit nor as a miss and is not cached, so a
    // later search tries to read it again.
    pages.append(DocEntry{"gone", "cache/missing.html"});
    help::ContentCache cache;
    help::SearchStats stats;
    QCOMPARE(help::search_pages(pages, "TRAY", cache, &stats).size(), 2);
    QCOMPARE(stats.cache_misses, 3);
    QCOMPARE(stats.cache_hits, 0);
    QVERIFY(!cache.contains("cache/missing.html"));
    // A page edited after it was cached is searched in its cached text.
    write_file("cache/p0.html", "<p>nothing</p>");
    QCOMPARE(help::search_pages(pages, "tray", cache, &stats).size(), 2);
    // The counts belong to the latest search and are not added up: the three misses of the first
    // search are gone.
    QCOMPARE(stats.cache_hits, 3);
    QCOMPARE(stats.cache_misses, 0);
    QVERIFY(log_text().contains(
        "搜索完成，关键词: 'tray'，找到 2 个结果，缓存命中: 3，缓存未命中: 0，耗时: "));

    // More pages than the cache holds: every search reads every page again.
    QList<DocEntry> many;
    // One page more than the cache can hold. Storing page 100 drops page 0. The second search then
    // misses page 0, drops page 1 to store it, misses page 1, and so on, so each page is gone just
    // before its turn.
    for (int i = 0; i < 101; ++i) {
        const QString path = QString("many/p%1.html").arg(i);
        write_file(path, "x");
        many.append(DocEntry{QString::number(i), path});
    }
    help::ContentCache small;
    help::search_pages(many, "x", small, &stats);
    help::search_pages(many, "x", small, &stats);
    QCOMPARE(stats.cache_hits, 0);
    QCOMPARE(stats.cache_misses, 101);
}

// Tags are removed with nothing put in their place, so text on both sides of a tag joins up. Style
// text stays and character references are not decoded. An empty context stands for a page that
// must not be found.
void TestHelpContent::search_text_rules_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("context");
    QTest::newRow("inside a tag only") << "<a href=\"tray.html\">x</a>"
                                       << "tray"
                                       << "";
    QTest::newRow("across a tag") << "<b>降液</b>管"
                                  << "降液管"
                                  << "降液管";
    QTest::newRow("style text counts") << "<style>.tray{}</style>"
                                       << "tray"
                                       << ".tray{}";
    QTest::newRow("reference as written") << "a&nbsp;b"
                                          << "nbsp"
                                          << "a&nbsp;b";
    QTest::newRow("lone less-than stays") << "x < y"
                                          << "< y"
                                          << "x < y";
}

void TestHelpContent::search_text_rules() {
    QFETCH(QString, page);
    QFETCH(QString, search);
    QFETCH(QString, context);
    const QString path = QString("rules/%1.html").arg(QTest::currentDataTag());
    write_file(path, page.toUtf8());
    help::ContentCache cache;
    const QList<SearchResult> hits = help::search_pages({{"t", path}}, search, cache);
    if (context.isEmpty()) {
        QVERIFY(hits.isEmpty());
    } else {
        QCOMPARE(hits.size(), 1);
        // These pages are too short to be cut, so the context is the whole text left after the
        // tags are removed.
        QCOMPARE(hits[0].context, context);
        QCOMPARE(hits[0].path, path);
    }
}

// The paths are made absolute here from the current folder. navigation() writes the files
// themselves, because the decision depends on which of them exist.
void TestHelpContent::navigation_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<bool>("main_frame");
    QTest::addColumn<bool>("has_window");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("path");
    using A = NavigationDecision::Action;
    const QString page = QDir::current().absoluteFilePath("nav/page.html");
    const QString odd = QDir::current().absoluteFilePath("nav/search_result_abc.html");
    const QString upper = QDir::current().absoluteFilePath("nav/PAGE.HTML");
    const QString folder = QDir::current().absoluteFilePath("nav");
    // The path stays empty for actions that load no page. The action is stored as an int and
    // compared as one in navigation().
    auto row = [](const char* name, const QString& url, bool clicked, bool main, bool window,
                  A action, const QString& path = QString()) {
        QTest::newRow(name) << url << clicked << main << window << int(action) << path;
    };
    // A web address leaves the window only after a click in the main frame. The same kind of
    // address from a script or inside a frame is refused, as the rows below show.
    row("web link clicked", "https://example.com/x", true, true, true, A::OpenExternal);
    row("web link in capitals", "HTTP://example.com/", true, true, true, A::OpenExternal);
    row("web address from a script", "http://example.com/", false, true, true, A::Refuse);
    row("web address in a frame", "https://example.com/", true, false, true, A::Refuse);
    // The result name stands where an address has its host. It is looked up in the result table
    // that navigation() passes in, where number 2 leads to "hit2".
    row("result fallback", "file://search_result_2", false, true, true, A::LoadPage, "hit2");
    row("result fallback with slash", "file://search_result_2/", false, true, true, A::LoadPage,
        "hit2");
    // The number is read as a value, so "02" finds the same entry as "2" although the table has no
    // key "search_result_02".
    row("result with leading zero", "file://search_result_02", false, true, true, A::LoadPage,
        "hit2");
    row("unknown result refused", "file://search_result_7", false, true, true, A::Refuse);
    // The result name counts as the host, not as a folder inside a path, so this address is
    // treated like other local links.
    row("result-like folder is a plain link", "file:///x/search_result_1/page.html", true, true,
        true, A::Accept);
    row("page named search_result_", QUrl::fromLocalFile(odd).toString(), true, true, true,
        A::LoadPage, odd);
    // The fragment is not part of the returned path, since it names a place in the page and no
    // file.
    row("help page link", QUrl::fromLocalFile(page).toString() + "#_4", true, true, true,
        A::LoadPage, page);
    // Without a window there is nobody to load the page, so the view is left to follow the address
    // itself. The same goes for a result address.
    row("help page without window", QUrl::fromLocalFile(page).toString(), true, true, false,
        A::Accept);
    row("result without window", "file://search_result_2", false, true, false, A::Accept);
    row("missing page", QUrl::fromLocalFile(folder + "/none.html").toString(), true, true, true,
        A::Accept);
    row("capital ending", QUrl::fromLocalFile(upper).toString(), true, true, true, A::Accept);
    row("folder", QUrl::fromLocalFile(folder).toString(), true, true, true, A::Accept);
    row("data page", "data:text/html;charset=UTF-8,%3Cp%3E", false, true, true, A::Accept);
    row("mail link", "mailto:a@b.c", true, true, true, A::Accept);
}

void TestHelpContent::navigation() {
    QFETCH(QString, url);
    QFETCH(bool, clicked);
    QFETCH(bool, main_frame);
    QFETCH(bool, has_window);
    QFETCH(int, action);
    QFETCH(QString, path);
    write_file("nav/page.html", "<p>p</p>");
    write_file("nav/search_result_abc.html", "<p>p</p>");
    write_file("nav/PAGE.HTML", "<p>p</p>");
    const QHash<QString, QString> results = {
        {"search_result_0", "hit0"}, {"search_result_1", "hit1"}, {"search_result_2", "hit2"}};
    const NavigationDecision d =
        help::decide_navigation(QUrl(url), clicked, main_frame, has_window, results);
    QCOMPARE(int(d.action), action);
    QCOMPARE(d.path, path);
}

// The id becomes a double-quoted script literal. The single quote can stay as it is, while the
// double quote and the line break are escaped, so the text can't end the literal early.
void TestHelpContent::anchor_goes_in_as_literal() {
    const QString script = help::scroll_to_anchor_script("a');alert(1);//\"\n");
    QVERIFY(script.contains("document.getElementById(\"a');alert(1);//\\\"\\n\");"));
    QVERIFY(help::scroll_to_anchor_script("_4").contains("getElementById(\"_4\")"));
    QVERIFY(help::scroll_to_bottom_script().contains("top: document.body.scrollHeight"));
}

void TestHelpContent::shipped_manual_holds_the_linked_pages() {
    const QString root = QStringLiteral(QV_SOURCE_DIR "/data/Quenvard HELP/HELPContent");
    QVERIFY(QFile::exists(root + "/styles.css"));
    const help::DocStructure manual = help::scan_help_directory(root);
    help::DocPaths paths;
    for (const help::Chapter& c : manual) {
        // Empty chapters are allowed by the scan, but the shipped manual must not have one.
        QVERIFY2(!c.entries.isEmpty(), qPrintable(c.name));
        for (const DocEntry& e : c.entries) {
            paths.insert(e.title, e.path);
        }
    }
    // The pages the tabs open and the ids their links scroll to.
    for (const char* title : {"3.1 工艺条件图概述", "4.1 塔板布置图概述", "5逐板计算理论板",
                              "6图解求理论板", "7简洁计算理论板"}) {
        QVERIFY2(paths.contains(title), qPrintable(title));
    }
    // The titles come in the order of insertion, which is the scan order, so this takes the first
    // matching page. If no title matches, the empty text makes the id check that follows fail.
    auto first_with = [&](const QString& section) {
        for (const QString& t : paths.titles()) {
            if (t.contains(section)) {
                return *help::read_file_content(paths.value(t));
            }
        }
        return QString();
    };
    QVERIFY(first_with("3.2").contains("id=\"_4\""));
    QVERIFY(first_with("4.2").contains("id=\"_6\""));
    QVERIFY(first_with("4.2").contains("id=\"_7\""));
    // Every link between pages finds its page.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)[^\"]*\""));
    for (const DocEntry& e : paths.entries()) {
        const std::optional<QString> text = help::read_file_content(e.path);
        QVERIFY2(text, qPrintable(e.path));
        // The shared style sheet is expected one level up, so a page has to lie in a folder
        // directly below the root.
        QVERIFY2(text->contains("href=\"../styles.css\""), qPrintable(e.path));
        // The captured part ends before a "#", so "../a/b.html#_4" is checked as "../a/b.html". A
        // link that is just a fragment does not match, because at least one character must come
        // before the "#".
        for (const QRegularExpressionMatch& m : href.globalMatch(*text)) {
            const QString target = m.captured(1);
            if (target.startsWith("http")) {
                continue;
            }
            // Links are resolved from the folder of the page that holds them, as a browser does
            // it. The style sheet link passes through the same check.
            const QString file = QFileInfo(e.path).dir().filePath(target);
            QVERIFY2(QFile::exists(file), qPrintable(e.path + " -> " + target));
        }
    }
}

QTEST_MAIN(TestHelpContent)
#include "test_help_content.moc"
