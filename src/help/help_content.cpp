/*
 * Turns a folder of HTML pages into chapters, searches those pages, and builds the generated pages
 * and scripts of the help view. A search reads each page through the cache, strips its tags and
 * cuts a snippet around the first match; the hits are then numbered by position in the results
 * page. decide_navigation turns such a number back into a path through search_result_key, so the
 * caller's path map must follow the order of the list that was rendered. Page builders escape
 * plain text first and then insert it with fill_template, which does not scan inserted values
 * again.
 */
#include "help/help_content.h"

#include "common/fonts.h"
#include "help/help_log.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>
#include <exception>

namespace help {

// ---------------------------------------------------------------- title index

void DocPaths::insert(const QString& title, const QString& path) {
    // A title inserted again keeps its first place in the order and only gets the new path: A to
    // x, B to y, A to z leaves the order A, B with A at z.
    if (!index_.contains(title)) {
        titles_.append(title);
    }
    index_.insert(title, path);
}

// An unknown title gives an empty string, the same as a title stored with an empty path.
QString DocPaths::value(const QString& title) const {
    return index_.value(title);
}

QList<DocEntry> DocPaths::entries() const {
    QList<DocEntry> out;
    out.reserve(titles_.size());
    // The hash has no useful order, so the list of titles drives the walk and entries come out as
    // first inserted.
    for (const QString& t : titles_) {
        out.append(DocEntry{t, index_.value(t)});
    }
    return out;
}

// Linear search with an exact string comparison. If several titles share the path, the one
// inserted first wins; an unknown path gives an empty string.
QString DocPaths::title_of(const QString& path) const {
    for (const QString& t : titles_) {
        if (index_.value(t) == path) {
            return t;
        }
    }
    return QString();
}

// ---------------------------------------------------------------- folder scan

namespace {

// Compared case-sensitively wherever it is used, so "page.HTML" does not count as a help page.
const QString kHtmlSuffix = QStringLiteral(".html");

QString join_path(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

// The file name less its final ".html"; a name whose part before that dot is only dots is its
// own stem.
QString stem_of(const QString& file_name) {
    // Cuts five characters without looking, so the name must already end in the suffix. "1.2.html"
    // gives "1.2"; ".html" leaves an empty base, the loop finds nothing, and the whole name is
    // returned.
    const QString base = file_name.chopped(kHtmlSuffix.size());
    for (const QChar c : base) {
        if (c != QLatin1Char('.')) {
            return base;
        }
    }
    return file_name;
}

// Finds the chapter by name or appends an empty one, so folders of the same name in different
// places share one chapter, at the position of the first. The reference points into the structure
// and must not be used after a later append; walk is done with it before it goes into sub-folders.
Chapter& chapter_named(DocStructure& structure, const QString& name) {
    for (Chapter& c : structure) {
        if (c.name == name) {
            return c;
        }
    }
    structure.append(Chapter{name, {}});
    return structure.last();
}

// Visits one folder and then its sub-folders, depth first, each list in name order (the order
// Windows lists them in, and a stable one everywhere else).
void walk(const QString& folder_path, const QString& folder_name, bool is_root,
          DocStructure& structure) {
    const QDir dir(folder_path);
    // The root and folders named "Equations" add no chapter and their own pages are not listed,
    // but their sub-folders are still visited below. Any other folder gets a chapter even when it
    // holds no page.
    if (!is_root && folder_name != QLatin1String("Equations")) {
        Chapter& chapter = chapter_named(structure, folder_name);
        QStringList pages;
        const QFileInfoList files =
            dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& f : files) {
            if (!f.isDir() && f.fileName().endsWith(kHtmlSuffix)) {
                pages.append(f.fileName());
            }
        }
        // A lone page named like its folder takes the folder name unchanged as its title. A folder
        // "1.2Intro" holding only "1.2Intro.html" shows "1.2Intro"; with a second page beside it,
        // the same file would be titled "1.2 Intro".
        if (pages.size() == 1 && stem_of(pages.first()) == folder_name) {
            chapter.entries.append(DocEntry{folder_name, join_path(folder_path, pages.first())});
        } else {
            for (const QString& page : pages) {
                chapter.entries.append(
                    DocEntry{format_document_title(stem_of(page)), join_path(folder_path, page)});
            }
        }
    }
    const QFileInfoList subdirs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& d : subdirs) {
        // A link to a folder higher up would make the recursion endless, so linked folders are not
        // followed.
        if (d.isSymLink()) {
            continue;
        }
        walk(join_path(folder_path, d.fileName()), d.fileName(), false, structure);
    }
}

} // namespace

// A missing folder is logged as an error and gives an empty structure. A path that exists but is a
// file also gives an empty structure, without that error.
DocStructure scan_help_directory(const QString& help_dir) {
    if (help_dir.isEmpty() || !QFileInfo::exists(help_dir)) {
        logger().error(QStringLiteral("错误: 帮助文档目录 ") + help_dir +
                       QStringLiteral(" 不存在"));
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    DocStructure structure;
    if (QFileInfo(help_dir).isDir()) {
        walk(help_dir, QString(), true, structure);
    }
    logger().info(QStringLiteral("扫描完成，耗时: ") +
                  QString::number(static_cast<double>(timer.nsecsElapsed()) / 1e9, 'f', 2) +
                  QStringLiteral("秒"));
    return structure;
}

// Separates a leading section number from the text after it: "3.2.1Title" becomes "3.2.1 Title".
// The stem must start with a digit and contain a dot somewhere, not necessarily inside the number;
// otherwise it is returned unchanged.
QString format_document_title(const QString& stem) {
    if (stem.isEmpty() || !stem.contains(QLatin1Char('.')) || stem.at(0).digitValue() < 0) {
        return stem;
    }
    // Counts the leading digits and dots. digitValue also accepts digits outside ASCII, such as
    // full-width ones.
    qsizetype run = 0;
    while (run < stem.size() &&
           (stem.at(run) == QLatin1Char('.') || stem.at(run).digitValue() >= 0)) {
        ++run;
    }
    // The stem is nothing but number, as in "3.2", so there is no text to set apart.
    if (run >= stem.size()) {
        return stem;
    }
    return stem.left(run) + QLatin1Char(' ') + stem.mid(run);
}

// ---------------------------------------------------------------- search hits

QString title_match_context(const QString& search_text) {
    // The term goes in unescaped, because highlight_search_text escapes the whole context when the
    // hit is rendered.
    return QStringLiteral("在文档标题中找到关键词 '") + search_text + QLatin1Char('\'');
}

// Joins both lists with one hit for each path. The tree hits are walked first, so for a page found
// both ways the tree hit and its context are kept, and the content hit is dropped.
QList<SearchResult> merge_search_results(const QList<SearchResult>& tree_results,
                                         const QList<SearchResult>& content_results) {
    QList<SearchResult> merged;
    QSet<QString> seen;
    for (const QList<SearchResult>* list : {&tree_results, &content_results}) {
        for (const SearchResult& r : *list) {
            if (!seen.contains(r.path)) {
                seen.insert(r.path);
                merged.append(r);
            }
        }
    }
    return merged;
}

namespace {
// True when a cut just before index i would separate a surrogate pair. The start and the end of
// the string are not such places, and both give false.
bool is_low_surrogate_at(const QString& s, qsizetype i) {
    return i > 0 && i < s.size() && s.at(i).isLowSurrogate();
}
} // namespace

QString extract_context(const QString& text, const QString& search_term, int context_length) {
    // A negative length counts as zero, which leaves just the term itself when it is found.
    const qsizetype length = context_length < 0 ? 0 : context_length;
    qsizetype p = text.indexOf(search_term, 0, Qt::CaseInsensitive);
    if (p < 0) {
        // A term whose lower-case form differs in length from its folded form.
        p = text.toLower().indexOf(search_term.toLower());
        // Lower-casing can lengthen a text ("İ" becomes two units), so an index found in the
        // lowered copy may lie past the end of the original.
        if (p > text.size()) {
            p = text.size();
        }
    }
    if (p < 0) {
        // No match: the head of the text stands in for a snippet, with an ellipsis only if
        // something was cut off. The cut moves back one unit rather than split a pair.
        if (text.size() > length) {
            qsizetype cut = length;
            if (is_low_surrogate_at(text, cut)) {
                --cut;
            }
            return text.left(cut) + QStringLiteral("...");
        }
        return text;
    }
    // Half the length goes on each side of the term, which is not counted in it. With a length of
    // 100, a match at 200 and a term of 4 units, the snippet runs from 150 up to 254, and both
    // ends are clamped to the text.
    const qsizetype half = length / 2;
    qsizetype start = std::max<qsizetype>(0, p - half);
    qsizetype end = std::min<qsizetype>(text.size(), p + search_term.size() + half);
    // Never split a character made of two UTF-16 units.
    if (is_low_surrogate_at(text, start)) {
        --start;
    }
    // Both ends move outwards, so the snippet may be up to two units longer but loses no part of
    // the term.
    if (is_low_surrogate_at(text, end)) {
        ++end;
    }
    QString snippet = text.mid(start, end - start);
    if (start > 0) {
        snippet.prepend(QStringLiteral("..."));
    }
    if (end < text.size()) {
        snippet.append(QStringLiteral("..."));
    }
    return snippet;
}

QString strip_tags(const QString& html) {
    // Tags are removed with nothing put in their place, so "ab<b>cd</b>" can be found as "abcd".
    // The class also matches line breaks, which covers a tag spread over several lines. Entities
    // stay undecoded, and the text between script or style tags stays in.
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString out = html;
    out.remove(tag);
    return out;
}

QString html_escape(const QString& text) {
    QString out = text.toHtmlEscaped();
    // Must come after toHtmlEscaped, which would otherwise turn the ampersand of "&#39;" into
    // "&amp;".
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

QString highlight_search_text(const QString& search_text, const QString& context) {
    const qsizetype n = search_text.size();
    // An empty term would match at every position without moving i forward, and the loop below
    // would not end.
    if (n == 0) {
        return html_escape(context);
    }
    static const QString open =
        QStringLiteral("<span style=\"background-color: #ffff00; font-weight: bold;\">");
    QString out;
    // Start of the text not yet written out; everything before it is already in the output.
    qsizetype plain_from = 0;
    qsizetype i = 0;
    const QStringView view(context);
    while (i + n <= context.size()) {
        // Matching runs on the raw text and each piece is escaped afterwards, so a search for
        // "amp" does not hit inside an escaped ampersand. Windows of exactly n units are compared.
        if (view.mid(i, n).compare(search_text, Qt::CaseInsensitive) == 0) {
            out += html_escape(context.mid(plain_from, i - plain_from));
            out += open + html_escape(context.mid(i, n)) + QStringLiteral("</span>");
            // Jumping past the match keeps highlights from overlapping: "aa" in "aaa" marks the
            // first two letters.
            i += n;
            plain_from = i;
        } else {
            ++i;
        }
    }
    out += html_escape(context.mid(plain_from));
    return out;
}

// ---------------------------------------------------------------- reader and cache

std::optional<QString> read_file_content(const QString& file_path) {
    // Every failure is logged here and returned as nullopt, so callers need not log it again. An
    // empty file is a success and gives an empty string.
    const QFileInfo info(file_path);
    if (file_path.isEmpty() || !info.exists()) {
        logger().warning(QStringLiteral("文件不存在: ") + file_path);
        return std::nullopt;
    }
    if (info.isDir()) {
        logger().error(QStringLiteral("读取文件时发生未知错误 ") + file_path +
                       QStringLiteral(": 这是一个文件夹"));
        return std::nullopt;
    }
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError || !info.isReadable()) {
            logger().error(QStringLiteral("没有权限读取文件: ") + file_path);
        } else {
            logger().error(QStringLiteral("读取文件时发生未知错误 ") + file_path +
                           QStringLiteral(": ") + file.errorString());
        }
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got and does not signal a failure, so the error state has to be
    // asked for. It is taken before close(), which can reset it.
    const bool read_failed = file.error() != QFileDevice::NoError;
    const QString read_error = file.errorString();
    file.close();
    if (read_failed) {
        logger().error(QStringLiteral("读取文件时发生未知错误 ") + file_path +
                       QStringLiteral(": ") + read_error);
        return std::nullopt;
    }
    // Stateless makes a multi-byte sequence cut off at the end of the file an error instead of
    // input held back for a next call. ConvertInitialBom leaves a leading byte order mark in the
    // text as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    // decode() converts lazily. Assigning to a QString runs the conversion, and only after that
    // does hasError() say anything about these bytes.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        logger().error(QStringLiteral("文件编码错误: ") + file_path);
        return std::nullopt;
    }
    // Pairs go first; replacing single carriage returns first would turn each CRLF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// nullopt means not cached, which is distinct from a cached empty page. A lookup does not touch
// the order, so entries leave by age of insertion and not by last use.
std::optional<QString> ContentCache::get(const QString& path) const {
    const auto it = texts_.constFind(path);
    if (it == texts_.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

void ContentCache::put(const QString& path, const QString& content) {
    // A limit of zero or less turns the cache off. It also keeps takeFirst below from running on
    // an empty list.
    if (limit_ <= 0) {
        return;
    }
    // Room is made before the new entry goes in: with a limit of 2, storing a, b and then c drops
    // a. The path leaves both the order and the hash, which must hold the same paths.
    if (order_.size() >= limit_) {
        const QString oldest = order_.takeFirst();
        texts_.remove(oldest);
        logger().debug(QStringLiteral("缓存已满，清除条目: ") + oldest);
    }
    // A path may stand in the order only once, or a later eviction would remove a text whose path
    // is still listed.
    if (!texts_.contains(path)) {
        order_.append(path);
    }
    texts_.insert(path, content);
    logger().debug(QStringLiteral("缓存文件内容: ") + path);
}

QList<SearchResult> search_pages(const QList<DocEntry>& pages, const QString& search_text,
                                 ContentCache& cache, SearchStats* stats) {
    QElapsedTimer timer;
    timer.start();
    // Lowered once for all pages; each page's text is lowered to match before the comparison.
    const QString search_lower = search_text.toLower();
    SearchStats counts;
    QList<SearchResult> results;
    for (const DocEntry& page : pages) {
        try {
            std::optional<QString> text = cache.get(page.path);
            if (!text) {
                text = read_file_content(page.path);
                // The reader has already logged the reason. The page is skipped and counts neither
                // as a hit nor as a miss.
                if (!text) {
                    continue;
                }
                // The cache holds the page with its tags, so they are stripped again in every
                // search.
                cache.put(page.path, *text);
                ++counts.cache_misses;
            } else {
                ++counts.cache_hits;
            }
            const QString text_content = strip_tags(*text);
            // Only the stripped text is searched, so tag names and attributes give no hits. An
            // empty term is contained in every text and so returns every readable page.
            if (text_content.toLower().contains(search_lower)) {
                // The snippet is cut from the text in its original case, not from the lowered
                // copy.
                results.append(SearchResult{page.title, page.path,
                                            extract_context(text_content, search_lower), false});
            }
        } catch (const std::exception& e) {
            // The try block sits inside the loop, so an exception costs one page and the search
            // goes on with the next.
            logger().error(QStringLiteral("搜索文件 ") + page.path + QStringLiteral(" 时出错: ") +
                           QString::fromUtf8(e.what()));
        }
    }
    logger().info(QStringLiteral("搜索完成，关键词: '") + search_text + QStringLiteral("'，找到 ") +
                  QString::number(results.size()) + QStringLiteral(" 个结果，缓存命中: ") +
                  QString::number(counts.cache_hits) + QStringLiteral("，缓存未命中: ") +
                  QString::number(counts.cache_misses) + QStringLiteral("，耗时: ") +
                  QString::number(static_cast<double>(timer.nsecsElapsed()) / 1e9, 'f', 2) +
                  QStringLiteral("秒"));
    // Callers that do not need the counts may pass null.
    if (stats) {
        *stats = counts;
    }
    return results;
}

// ---------------------------------------------------------------- templates

QString fill_template(const QString& tmpl, const QHash<QString, QString>& values) {
    // One pass from left to right, with values appended to the output and not read again, so
    // braces or placeholder names inside a value stay as they are. With t set to 7, "a {{x}} {t}"
    // becomes "a {x} 7".
    QString out;
    out.reserve(tmpl.size());
    qsizetype i = 0;
    while (i < tmpl.size()) {
        const QChar c = tmpl.at(i);
        // Doubled braces are tested before placeholders; otherwise the first brace of "{{" would
        // be taken as the start of a name.
        if (c == QLatin1Char('{') && i + 1 < tmpl.size() && tmpl.at(i + 1) == QLatin1Char('{')) {
            out += QLatin1Char('{');
            i += 2;
            continue;
        }
        if (c == QLatin1Char('}') && i + 1 < tmpl.size() && tmpl.at(i + 1) == QLatin1Char('}')) {
            out += QLatin1Char('}');
            i += 2;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const qsizetype close = tmpl.indexOf(QLatin1Char('}'), i + 1);
            if (close > i) {
                const QString name = tmpl.mid(i + 1, close - i - 1);
                const auto it = values.constFind(name);
                // An unknown name is not an error. Only its opening brace is copied and scanning
                // goes on right behind it, so a known placeholder further in is still filled: "{a
                // {t}" gives "{a 7".
                if (it != values.constEnd()) {
                    out += it.value();
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Placeholder names here and in the templates below must match the keys their builders pass; a
// name without a key appears in the page with its braces.
const QString ERROR_TEMPLATE = QStringLiteral(R"HTML(
<h1>加载文档失败</h1>
<p>无法加载文档: {file_path}</p>
<h2>错误信息:</h2>
<pre>{error}</pre>
<p>请检查文件是否存在且格式正确。</p>
)HTML");

const QString SYSTEM_ERROR_TEMPLATE = QStringLiteral(R"HTML(
<h1>系统错误</h1>
<p>{message}</p>
<h2>可能的原因</h2>
<ol>
    <li>Quenvard HELP//HELPContent 文件夹不存在</li>
    <li>Quenvard HELP//HELPContent 文件夹中没有 HTML 文档</li>
    <li>文件权限问题</li>
</ol>
<h2>解决方案</h2>
<ol>
    <li>确保 Quenvard HELP//HELPContent 文件夹存在于程序目录中</li>
    <li>检查文件夹中是否包含 .html 文件</li>
    <li>确保程序有读取文件的权限</li>
</ol>
<hr>
<p><em>如需帮助，请联系技术支持。</em></p>
)HTML");

// The term is inserted in two places, both as element text, from one escaped value.
const QString SEARCH_NO_RESULT_TEMPLATE = QStringLiteral(R"HTML(
<h1>搜索结果</h1>
<p>未找到包含 <strong>"{search_text}"</strong> 的文档。</p>
<h2>建议</h2>
<ol>
    <li>检查拼写是否正确</li>
    <li>尝试使用更简单的关键词</li>
    <li>浏览左侧目录查找相关内容</li>
</ol>
<hr>
<p><em>搜索关键词: {search_text}</em></p>
)HTML");

const QString CATEGORY_INFO_TEMPLATE = QStringLiteral(R"HTML(
<h1>{category_name}</h1>
<p>这是 <strong>{category_name}</strong> 分类下的文档列表。</p>
<p>请在左侧导航树中选择具体的文档进行查看。</p>
<hr>
<p><em>提示: 您可以使用搜索功能快速查找特定内容。</em></p>
)HTML");

const QString SEARCH_RESULTS_HEADER = QStringLiteral(R"HTML(
<h1>搜索结果</h1>
<p>您的搜索 <strong>"{search_text}"</strong> 返回了 {result_count} 个结果。</p>
<hr>
)HTML");

// The index is the hit's position in the list. The href does nothing by itself, so the click
// handler alone decides where to go.
const QString SEARCH_RESULT_ITEM = QStringLiteral(R"HTML(
<div class="search-result">
    <h3><a href="javascript:void(0)" onclick="loadSearchResult({index})" style="color: #0066cc; text-decoration: underline;">{title}</a></h3>
    <p>{highlighted_context}</p>
</div>
)HTML");

const QString SEARCH_RESULTS_JS = QStringLiteral(R"HTML(
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<script>
    // 等待Qt WebChannel加载
    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function(channel) {
            window.bridge = channel.objects.bridge;
            console.log('WebChannel已加载，bridge对象:', window.bridge);
        });
    } else {
        console.log('Qt WebChannel不可用');
    }
    
    function loadSearchResult(index) {
        console.log('点击搜索结果:', index);
        if (window.bridge) {
            // 通过WebChannel调用帮助窗口一侧的方法
            console.log('调用帮助窗口方法 loadSearchResult');
            window.bridge.loadSearchResult(index);
        } else {
            // 备用方法：使用URL导航
            console.log('使用备用方法，导航到:', 'file://search_result_' + index);
            window.location.href = 'file://search_result_' + index;
        }
    }
</script>
)HTML");

// {content} is filled by display_error_page before the page frame is, so it does not clash with
// the placeholder of the same name in the frame.
const QString DISPLAY_ERROR_TEMPLATE = QStringLiteral(R"HTML(
<h2>内容显示错误</h2>
<div class="error">
    <strong>错误信息:</strong> {error}
</div>
<h3>原始内容:</h3>
<pre>{content}</pre>
)HTML");

QString font_declaration() {
    QString family = qv::load_fonts(QStringLiteral("r"));
    // If no family comes back, the fallback name is used, so the declaration does not start with
    // an empty name.
    if (family.isEmpty()) {
        family = qv::kFallbackFamily;
    }
    return QStringLiteral("font-family: \"") + family +
           QStringLiteral("\", \"Microsoft YaHei\", sans-serif;");
}

QString get_html_base_template() {
    // This text is itself run through fill_template, which is why the CSS braces are doubled;
    // extra_head and content are the two names base_page fills. The stylesheet link is relative
    // and resolves against the base URL the page is shown with.
    return QStringLiteral("\n<html>\n<head>\n"
                          "    <link rel=\"stylesheet\" href=\"../styles.css\">\n"
                          "    <script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>\n"
                          "    <style>\n"
                          "        body {{\n"
                          "            ") +
           font_declaration() +
           QStringLiteral("\n"
                          "            font-size: 12pt;\n"
                          "        }}\n"
                          "    </style>\n"
                          "    {extra_head}\n"
                          "</head>\n<body>\n"
                          "    {content}\n"
                          "</body>\n</html>\n");
}

QString get_search_results_css() {
    const QString font = font_declaration();
    // Single braces here, unlike in the base template: this block is inserted as a value and its
    // braces are not processed.
    return QStringLiteral("\n<style>\n"
                          "    .search-result {\n"
                          "        margin: 20px 0;\n"
                          "        padding: 15px;\n"
                          "        border: 1px solid #ddd;\n"
                          "        border-radius: 5px;\n"
                          "        background-color: #f9f9f9;\n"
                          "        ") +
           font +
           QStringLiteral("\n"
                          "        font-size: 12pt;\n"
                          "    }\n"
                          "    .search-result h3 {\n"
                          "        margin: 0 0 10px 0;\n"
                          "        color: #0066cc;\n"
                          "        text-decoration: underline;\n"
                          "        cursor: pointer;\n"
                          "        ") +
           font +
           QStringLiteral("\n"
                          "        font-size: 14pt;\n"
                          "    }\n"
                          "    .search-result h3:hover {\n"
                          "        color: #003366;\n"
                          "    }\n"
                          "    .search-result p {\n"
                          "        margin: 0;\n"
                          "        color: #333;\n"
                          "        line-height: 1.5;\n"
                          "    }\n"
                          "    .search-highlight {\n"
                          "        background-color: #ffff00;\n"
                          "        font-weight: bold;\n"
                          "    }\n"
                          "</style>\n");
}

QString get_display_error_css() {
    // Also inserted as a value, so its braces must stay single.
    return QStringLiteral("\n<style>\n"
                          "    body {\n"
                          "        ") +
           font_declaration() +
           QStringLiteral("\n"
                          "        font-size: 12pt;\n"
                          "        padding: 20px;\n"
                          "    }\n"
                          "    .error {\n"
                          "        color: red;\n"
                          "        background-color: #ffe6e6;\n"
                          "        padding: 10px;\n"
                          "        border-radius: 5px;\n"
                          "    }\n"
                          "</style>\n");
}

// Puts a finished body and optional head markup into the page frame. Both go in unchanged, so
// plain text must be escaped by the caller beforehand.
QString base_page(const QString& extra_head, const QString& content) {
    return fill_template(get_html_base_template(), {{QStringLiteral("extra_head"), extra_head},
                                                    {QStringLiteral("content"), content}});
}

QString category_info_page(const QString& category_name) {
    // The inner template is filled first and its result is inserted into the frame as a value, so
    // braces in a category name survive both passes. The other page builders work the same way.
    return base_page(
        QString(), fill_template(CATEGORY_INFO_TEMPLATE,
                                 {{QStringLiteral("category_name"), html_escape(category_name)}}));
}

QString system_error_page(const QString& message) {
    return base_page(QString(), fill_template(SYSTEM_ERROR_TEMPLATE,
                                              {{QStringLiteral("message"), html_escape(message)}}));
}

QString load_error_page(const QString& file_path, const QString& error) {
    return base_page(
        QString(),
        fill_template(ERROR_TEMPLATE, {{QStringLiteral("file_path"), html_escape(file_path)},
                                       {QStringLiteral("error"), html_escape(error)}}));
}

QString no_result_page(const QString& search_text) {
    return base_page(QString(),
                     fill_template(SEARCH_NO_RESULT_TEMPLATE,
                                   {{QStringLiteral("search_text"), html_escape(search_text)}}));
}

QString search_result_key(int index) {
    // The key for index 3 is "search_result_3". decide_navigation builds the same key from a
    // clicked address, so the format must stay the same on both sides.
    return QStringLiteral("search_result_") + QString::number(index);
}

QString search_results_body(const QString& search_text, const QList<SearchResult>& results) {
    QString body = fill_template(
        SEARCH_RESULTS_HEADER, {{QStringLiteral("search_text"), html_escape(search_text)},
                                {QStringLiteral("result_count"), QString::number(results.size())}});
    // The index counts from 0 in the order of the list; reordering the hits after rendering would
    // make the links point to other pages.
    for (qsizetype i = 0; i < results.size(); ++i) {
        // The title is plain text and is escaped here. The highlighted context comes back as
        // escaped HTML with its own spans and must not be escaped a second time.
        body += fill_template(SEARCH_RESULT_ITEM,
                              {{QStringLiteral("index"), QString::number(i)},
                               {QStringLiteral("title"), html_escape(results[i].title)},
                               {QStringLiteral("highlighted_context"),
                                highlight_search_text(search_text, results[i].context)}});
    }
    return body;
}

QString search_results_page(const QString& search_text, const QList<SearchResult>& results) {
    // Style and script both go into the head, ahead of the links that call the script.
    return base_page(get_search_results_css() + SEARCH_RESULTS_JS,
                     search_results_body(search_text, results));
}

QString display_error_page(const QString& error, const QString& content) {
    QString excerpt = content.left(DISPLAY_ERROR_EXCERPT);
    // If the first unit left out is a low surrogate, the excerpt ends in its other half, which is
    // dropped. For content shorter than the limit the index lies at the end and nothing is cut.
    if (is_low_surrogate_at(content, excerpt.size())) {
        excerpt.chop(1);
    }
    // Escaped after cutting, so an entity such as "&lt;" is not cut in two.
    QString shown = html_escape(excerpt);
    if (content.size() > excerpt.size()) {
        // The total given is the size of the raw content in UTF-16 units, not of the escaped
        // excerpt.
        shown += QStringLiteral("\n……（内容已截断，共 ") + QString::number(content.size()) +
                 QStringLiteral(" 个字符）");
    }
    return base_page(
        get_display_error_css(),
        fill_template(DISPLAY_ERROR_TEMPLATE, {{QStringLiteral("error"), html_escape(error)},
                                               {QStringLiteral("content"), shown}}));
}

// ---------------------------------------------------------------- scrolling

QString scroll_to_bottom_script() {
    // The height is read when the script runs, so it reflects the page as laid out at that moment.
    return QStringLiteral("\n"
                          "            window.scrollTo({\n"
                          "                top: document.body.scrollHeight,\n"
                          "                behavior: 'smooth'\n"
                          "            });\n"
                          "            ");
}

QString scroll_to_anchor_script(const QString& anchor_id) {
    // JSON quoting escapes quotes, backslashes and control characters, so an id such as a"b
    // becomes "a\"b" and cannot end the literal early.
    const QByteArray array = QJsonDocument(QJsonArray{anchor_id}).toJson(QJsonDocument::Compact);
    // "[...]" less its brackets: the id as a JSON string, which is a valid script literal.
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // The block keeps the constant local, so the page can be scrolled more than once.
    return QStringLiteral("\n"
                          "            {\n"
                          "            const element = document.getElementById(") +
           literal +
           QStringLiteral(");\n"
                          "            if (element) {\n"
                          "                element.scrollIntoView({\n"
                          "                    behavior: 'smooth',\n"
                          "                    block: 'start'\n"
                          "                });\n"
                          "            } else {\n"
                          "                // 如果找不到元素，滚动到底部\n"
                          "                window.scrollTo({\n"
                          "                    top: document.body.scrollHeight,\n"
                          "                    behavior: 'smooth'\n"
                          "                });\n"
                          "            }\n"
                          "            }\n"
                          "            ");
}

// ---------------------------------------------------------------- navigation

NavigationDecision decide_navigation(const QUrl& url, bool link_clicked, bool main_frame,
                                     bool has_help_window,
                                     const QHash<QString, QString>& search_result_paths) {
    using Action = NavigationDecision::Action;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // Only an address the user clicked in the page itself goes to the browser; a script
        // or a frame cannot open one.
        return {link_clicked && main_frame ? Action::OpenExternal : Action::Refuse, QString()};
    }
    if (scheme == QLatin1String("file")) {
        // Without a help window there is nobody to load a page, so file addresses fall through to
        // Accept.
        if (has_help_window) {
            // Matches the address the results script falls back to, with or without a closing
            // slash. Nine digits at most keep the number within an int (999999999 is below
            // 2147483647).
            static const QRegularExpression fallback(
                QStringLiteral("^file://search_result_([0-9]{1,9})/?$"));
            const QRegularExpressionMatch m = fallback.match(url.toString());
            if (m.hasMatch()) {
                // Going through a number drops leading zeros: "search_result_007" looks up
                // "search_result_7".
                const QString key = search_result_key(m.captured(1).toInt());
                const auto it = search_result_paths.constFind(key);
                if (it != search_result_paths.constEnd()) {
                    return {Action::LoadPage, it.value()};
                }
                // A number without an entry is refused here and is not tried as a file path.
                return {Action::Refuse, QString()};
            }
            const QString local = url.toLocalFile();
            const QFileInfo info(local);
            // Neither the click flag nor the frame flag counts here: any request for an existing
            // .html file goes through the help window. The local path carries no fragment, so
            // "page.html#part" passes the suffix test too.
            if (!local.isEmpty() && info.isFile() && local.endsWith(kHtmlSuffix)) {
                return {Action::LoadPage, local};
            }
        }
        // Other file addresses, such as images or missing files, are left to the engine.
        return {Action::Accept, QString()};
    }
    // Schemes other than http, https and file are accepted without further checks.
    return {Action::Accept, QString()};
}

} // namespace help
