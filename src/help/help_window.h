#pragma once

#include "help/help_content.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QLineEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWebChannel;
class QWebEngineView;

namespace help {

class CustomWebEnginePage;
class JavaScriptBridge;

// The help window: a search row above a splitter with the chapter tree on the left and the
// page view on the right. It scans the help folder when it is built, opens the first page and
// then shows pages from the tree, from links inside pages, from the search and from the main
// window's help navigation (doc_paths, load_html_file_and_select_tree, scroll_to_anchor,
// scroll_to_bottom). Closing it only hides it.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    HelpWindow();
    ~HelpWindow() override;

    // Help navigation interface.
    const DocPaths& doc_paths() const { return doc_paths_; }
    void load_html_file_and_select_tree(const QString& file_path, const QString& title = QString(),
                                        bool add_to_history = true);
    void scroll_to_anchor(const QString& anchor_id);
    void scroll_to_bottom();

    // Page loading and tree selection.
    void load_html_file(const QString& file_path, bool add_to_history = true);
    bool select_tree_item_by_title(const QString& title);
    bool select_tree_item_by_file_path(const QString& file_path);
    QString get_title_by_file_path(const QString& file_path) const;

    // Pages the window builds itself go through here: never recorded in the history.
    void display_html_content(const QString& html_content);

    // History.
    const QStringList& navigation_history() const { return navigation_history_; }
    int current_history_index() const { return current_history_index_; }
    void go_back();
    void go_forward();

    // Search.
    void on_search_button_clicked();
    void search_content(const QString& search_text);
    const QHash<QString, QString>& search_result_paths() const { return search_result_paths_; }
    // Opens hit number index of the last search that found something; false when the index is
    // no hit.
    bool open_search_result(int index);
    const ContentCache& content_cache() const { return content_cache_; }

    // Every page in tree order, one entry per tree item.
    const QList<DocEntry>& pages() const { return pages_; }

    QLineEdit* search_box() const { return search_box_; }
    QAction* search_button() const { return search_button_; }
    QTreeWidget* tree_widget() const { return tree_widget_; }
    QAction* back_action() const { return back_action_; }
    QAction* forward_action() const { return forward_action_; }
    QWebEngineView* content_browser() const { return content_browser_; }
    // The text last handed to the view and its base address (empty for the window's own pages).
    const QString& shown_html() const { return shown_html_; }
    const QUrl& shown_base_url() const { return shown_base_url_; }

    static QString _get_fusion_style();

private:
    void create_top_tabs(QVBoxLayout* layout);
    void create_left_panel(QSplitter* splitter);
    void create_right_panel(QSplitter* splitter);
    void init_help_content();
    void on_tree_item_clicked(QTreeWidgetItem* item, int column);
    void show_category_info(const QString& category_name);
    void show_error_content(const QString& message);
    void add_to_history(const QString& file_path);
    void update_navigation_buttons();
    QList<SearchResult> _search_tree_nodes(const QString& search_text) const;
    void show_search_results(const QString& search_text, const QList<SearchResult>& results);
    void show_search_result(const QString& search_text);
    // Hands a text to the view; throws std::runtime_error when the view cannot take it.
    void set_html(const QString& html, const QUrl& base_url);
    QList<QTreeWidgetItem*> page_items() const;

    DocPaths doc_paths_;
    QList<DocEntry> pages_;
    QStringList navigation_history_;
    int current_history_index_ = -1;
    QHash<QString, QString> search_result_paths_;
    ContentCache content_cache_{CACHE_SIZE_LIMIT};

    QLineEdit* search_box_ = nullptr;
    QAction* search_button_ = nullptr;
    QTreeWidget* tree_widget_ = nullptr;
    QAction* back_action_ = nullptr;
    QAction* forward_action_ = nullptr;
    QWebEngineView* content_browser_ = nullptr;
    CustomWebEnginePage* custom_page_ = nullptr;
    std::unique_ptr<QWebChannel> web_channel_;
    std::unique_ptr<JavaScriptBridge> js_bridge_;
    QString shown_html_;
    QUrl shown_base_url_;
};

} // namespace help
