#pragma once

// The help system's logic that needs no widget: the settings, the folder scan and page titles,
// the ordered title index, the page reader, the content cache, the full-text search with its
// snippets, the merge of search hits, the highlighting, the page templates and the decision
// what a navigation inside a help page does. The help window calls these; tests call them
// directly.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace help {

// Settings of the help window (sizes in pixels).
inline const QString HELP_DIR = QStringLiteral("Quenvard HELP//HELPContent");
inline const QString WINDOW_TITLE = QStringLiteral("Quenvard HELP");
constexpr int WINDOW_X = 100;
constexpr int WINDOW_Y = 100;
constexpr int WINDOW_WIDTH = 1000;
constexpr int WINDOW_HEIGHT = 600;
constexpr int SPLITTER_LEFT = 300;
constexpr int SPLITTER_RIGHT = 900;
constexpr int SEARCH_LABEL_WIDTH = 40;
constexpr int SEARCH_BOX_MAX_WIDTH = 300;
constexpr int TOOLBAR_HEIGHT = 30;
constexpr int CONTENT_MIN_HEIGHT = 400;
constexpr int CONTEXT_LENGTH = 150;
// The most pages the content cache keeps.
constexpr int CACHE_SIZE_LIMIT = 100;
// The most characters of a page that failed to display which the display-error page repeats.
constexpr int DISPLAY_ERROR_EXCERPT = 2000;

// One page of the help folder: its display title and its file path.
struct DocEntry {
    QString title;
    QString path;
    bool operator==(const DocEntry& o) const { return title == o.title && path == o.path; }
};

// A chapter (one folder name below the content folder) with its pages in folder order.
struct Chapter {
    QString name;
    QList<DocEntry> entries;
};

// The chapters in the order the folder walk met them.
using DocStructure = QList<Chapter>;

// Page title to page path in the order of first insertion: a title inserted again gets the
// later path and keeps its first place.
class DocPaths {
public:
    void insert(const QString& title, const QString& path);
    bool contains(const QString& title) const { return index_.contains(title); }
    QString value(const QString& title) const;
    bool isEmpty() const { return titles_.isEmpty(); }
    int size() const { return static_cast<int>(titles_.size()); }
    // The entries in order.
    QList<DocEntry> entries() const;
    const QStringList& titles() const { return titles_; }
    // The title of the first entry whose path is exactly this text, or the empty text.
    QString title_of(const QString& path) const;

private:
    QStringList titles_;
    QHash<QString, QString> index_;
};

// Walks the content folder: every folder below it is a chapter named by its own name (folders
// of one name share a chapter), except "Equations"; pages are the files ending in ".html" of
// each folder. Sub-folders and files are taken in name order. Page paths are the folder text
// as passed, joined with "/" to each folder name and the file name. Logs an error line when
// nothing is at help_dir, else the timing line.
DocStructure scan_help_directory(const QString& help_dir = HELP_DIR);

// A page's display title from its file name less ".html": a leading run of digits and full
// stops is followed by one space when the name starts with a digit and holds a full stop.
QString format_document_title(const QString& stem);

// One search hit.
struct SearchResult {
    QString title;
    QString path;
    QString context;
    bool title_match = false;
};

// The note a title hit carries as its context.
QString title_match_context(const QString& search_text);

// Title hits first, then content hits, each path at most once (the first record wins).
QList<SearchResult> merge_search_results(const QList<SearchResult>& tree_results,
                                         const QList<SearchResult>& content_results);

// The piece of text around the first occurrence of search_term (case ignored): at most half of
// context_length characters on either side, with "..." where text was cut off.
QString extract_context(const QString& text, const QString& search_term,
                        int context_length = CONTEXT_LENGTH);

// The text with every run "<...>" removed (character references stay as written).
QString strip_tags(const QString& html);

// Escapes text for HTML element content and attribute values.
QString html_escape(const QString& text);

// The context escaped for HTML, with every occurrence of search_text (taken literally, case
// ignored, leftmost first, no overlap) wrapped in the highlight span.
QString highlight_search_text(const QString& search_text, const QString& context);

// Reads a whole file as strict UTF-8 with line ends made LF; nothing after one log line naming
// the failure ("文件不存在: ", "没有权限读取文件: ", "文件编码错误: ", "读取文件时发生未知错误 ").
std::optional<QString> read_file_content(const QString& file_path);

// Page texts of the full-text search by page path, first in first out, at most
// CACHE_SIZE_LIMIT entries.
class ContentCache {
public:
    explicit ContentCache(int limit = CACHE_SIZE_LIMIT) : limit_(limit) {}
    std::optional<QString> get(const QString& path) const;
    void put(const QString& path, const QString& content);
    int size() const { return static_cast<int>(order_.size()); }
    int limit() const { return limit_; }
    bool contains(const QString& path) const { return texts_.contains(path); }

private:
    int limit_;
    QStringList order_;
    QHash<QString, QString> texts_;
};

struct SearchStats {
    int cache_hits = 0;
    int cache_misses = 0;
};

// Searches the tag-free text of every page (in the order given) for search_text, case ignored;
// one content hit per matching page. Reads each page through the cache and logs the summary.
QList<SearchResult> search_pages(const QList<DocEntry>& pages, const QString& search_text,
                                 ContentCache& cache, SearchStats* stats = nullptr);

// Fills every {name} of the template in one pass; doubled braces become single ones; values go
// in unchanged and are never filled again.
QString fill_template(const QString& tmpl, const QHash<QString, QString>& values);

// The page templates.
extern const QString ERROR_TEMPLATE;
extern const QString SYSTEM_ERROR_TEMPLATE;
extern const QString SEARCH_NO_RESULT_TEMPLATE;
extern const QString CATEGORY_INFO_TEMPLATE;
extern const QString SEARCH_RESULTS_HEADER;
extern const QString SEARCH_RESULT_ITEM;
extern const QString SEARCH_RESULTS_JS;
extern const QString DISPLAY_ERROR_TEMPLATE;

// The "font-family: ...;" declaration with the regular help family first.
QString font_declaration();
// The skeleton of every page the help window builds, with {extra_head} and {content} open.
QString get_html_base_template();
QString get_search_results_css();
QString get_display_error_css();

// The whole pages the help window builds; every value is HTML-escaped.
QString base_page(const QString& extra_head, const QString& content);
QString category_info_page(const QString& category_name);
QString system_error_page(const QString& message);
QString load_error_page(const QString& file_path, const QString& error);
QString no_result_page(const QString& search_text);
QString search_results_body(const QString& search_text, const QList<SearchResult>& results);
QString search_results_page(const QString& search_text, const QList<SearchResult>& results);
QString display_error_page(const QString& error, const QString& content);

// The key under which search_result_paths keeps the path of hit number index.
QString search_result_key(int index);

// The scripts that scroll the shown page; the anchor goes in as a quoted string literal.
QString scroll_to_bottom_script();
QString scroll_to_anchor_script(const QString& anchor_id);

// What a navigation request in the help view does.
struct NavigationDecision {
    enum class Action {
        Accept,       // the view goes there itself
        Refuse,       // nothing happens
        OpenExternal, // the system browser opens the address; the view stays
        LoadPage,     // the help window loads `path` with a history entry; the view stays
    };
    Action action = Action::Accept;
    QString path;
    bool accepted() const { return action == Action::Accept; }
};

// Decides a navigation: web addresses open in the system browser only when the user clicked
// them in the main frame (else they are refused); "file://search_result_N" (optionally with a
// trailing "/") opens hit N of the last search, or is refused when N is no hit; a file link to
// an existing ".html" file loads it through the help window; other files, "data" and other
// schemes are accepted. Without a help window nothing is loaded through it.
NavigationDecision decide_navigation(const QUrl& url, bool link_clicked, bool main_frame,
                                     bool has_help_window,
                                     const QHash<QString, QString>& search_result_paths);

} // namespace help
