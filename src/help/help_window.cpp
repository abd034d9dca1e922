/*
 * Builds the help window and drives it. init_help_content scans the folder once and fills the
 * tree, doc_paths_ and pages_, which clicks, selection and searches then use. Files are shown
 * through load_html_file and built pages through display_html_content; both end in set_html, which
 * hands the text to the view. The history holds files that were shown, not built pages. The panels
 * must exist before content is loaded, since loading touches the tree, the view and both
 * navigation actions.
 */
#include "help/help_window.h"

#include "common/fonts.h"
#include "help/custom_web_engine_page.h"
#include "help/help_log.h"
#include "help/javascript_bridge.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace help {

namespace {

// The most a page may hold: the view takes a page as a data address, which it refuses above
// 2 MB.
constexpr qsizetype kMaxDataUrlBytes = 2 * 1024 * 1024;

// Item data slot for a page's file path. Chapter items get none, so reading it from them gives an
// empty text.
constexpr int kPathRole = Qt::UserRole;

void print_stdout(const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// The cleaned absolute form of a path, so that two spellings of one file compare equal.
QString canonical_text(const QString& path) {
    // A relative path is taken from the working folder and then tidied as text alone: with /w as
    // that folder, "H//C/../a.html" becomes "/w/H/a.html". Symbolic links are not followed, so a
    // link and its target stay different.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

HelpWindow::HelpWindow() : QMainWindow(nullptr) {
    // A log that cannot be opened must not keep the window from appearing, so the failure is
    // recorded and the building goes on. A throw from setup_logging also skips the font.
    try {
        setup_logging();
        logger().info(QStringLiteral("帮助系统子窗口启动中..."));
        set_font(*this);
        logger().info(QStringLiteral("帮助系统子窗口字体设置应用成功"));
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("帮助系统子窗口设置应用失败: ") +
                       QString::fromUtf8(e.what()));
    }
    setWindowTitle(WINDOW_TITLE);
    setGeometry(WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT);
    setStyleSheet(_get_fusion_style());

    auto* central_widget = new QWidget(this);
    central_widget->setObjectName(QStringLiteral("central_widget"));
    setCentralWidget(central_widget);
    auto* main_layout = new QVBoxLayout(central_widget);
    create_top_tabs(main_layout);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitter"));
    main_layout->addWidget(splitter);
    create_left_panel(splitter);
    create_right_panel(splitter);
    // The sizes add up to 1200, more than the 1000-pixel window, so the splitter shares out the
    // real width in their ratio of 1 to 3.
    splitter->setSizes({SPLITTER_LEFT, SPLITTER_RIGHT});
    init_help_content();
}

// Members are destroyed after this body and child widgets after the members, so left to itself the
// view would outlive web_channel_ and js_bridge_. Deleting it here takes custom_page_, its child,
// along.
HelpWindow::~HelpWindow() {
    // The page uses the channel: it goes first.
    delete content_browser_;
    content_browser_ = nullptr;
}

QString HelpWindow::_get_fusion_style() {
    // Kept exactly as laid out: one rule per block, eight blanks before each selector.
    return QStringLiteral(R"(
        QMainWindow {
            background-color: #f0f0f0;
        }
        
        QTabWidget::pane {
            border: 1px solid #c0c0c0;
            background-color: #f0f0f0;
        }
        
        QTabWidget::tab-bar {
            alignment: left;
        }
        
        QTabBar::tab {
            background-color: #e0e0e0;
            border: 1px solid #c0c0c0;
            border-bottom: none;
            border-top-left-radius: 4px;
            border-top-right-radius: 4px;
            padding: 8px 12px;
            margin-right: 2px;
        }
        
        QTabBar::tab:selected {
            background-color: #f0f0f0;
            border-bottom: 1px solid #f0f0f0;
        }
        
        QTabBar::tab:hover {
            background-color: #d0d0d0;
        }
        
        QPushButton {
            background-color: #f0f0f0;
            border: 1px solid #c0c0c0;
            border-radius: 4px;
            padding: 6px 12px;
            font-weight: bold;
        }
        
        QPushButton:hover {
            background-color: #e0e0e0;
            border: 1px solid #a0a0a0;
        }
        
        QPushButton:pressed {
            background-color: #d0d0d0;
        }
        
        QPushButton:disabled {
            background-color: #f5f5f5;
            color: #a0a0a0;
        }
        
        QLineEdit {
            border: 1px solid #c0c0c0;
            border-radius: 4px;
            padding: 4px 8px;
            background-color: white;
        }
        
        QLineEdit:focus {
            border: 2px solid #0078d4;
        }
        
        QTreeWidget {
            background-color: white;
            border: 1px solid #c0c0c0;
            border-radius: 4px;
        }
        
        QTreeWidget::item {
            padding: 4px;
        }
        
        QTreeWidget::item:selected {
            background-color: #d0d0d0;
            color: black;
        }
        
        QTreeWidget::item:hover {
            background-color: #e0e0e0;
        }
        
        QToolBar {
            background-color: #f0f0f0;
            border: 1px solid #c0c0c0;
            spacing: 2px;
        }
        
        QToolBar::separator {
            width: 1px;
            background-color: #c0c0c0;
            margin: 2px;
        }
        
        QFrame {
            background-color: #f0f0f0;
        }
        
        QSplitter::handle {
            background-color: #c0c0c0;
        }
        
        QSplitter::handle:horizontal {
            width: 2px;
        }
        
        QSplitter::handle:vertical {
            height: 2px;
        }
        )");
}

void HelpWindow::create_top_tabs(QVBoxLayout* layout) {
    auto* search_layout = new QHBoxLayout;
    search_layout->setContentsMargins(10, 5, 10, 5);
    search_layout->setSpacing(5);
    auto* search_label = new QLabel(QStringLiteral("搜索:"));
    search_label->setFixedWidth(SEARCH_LABEL_WIDTH);
    search_box_ = new QLineEdit;
    search_box_->setObjectName(QStringLiteral("search_box"));
    search_box_->setPlaceholderText(QStringLiteral("输入搜索关键词..."));
    search_box_->setMaximumWidth(SEARCH_BOX_MAX_WIDTH);
    connect(search_box_, &QLineEdit::returnPressed, this, &HelpWindow::on_search_button_clicked);

    search_button_ = new QAction(QStringLiteral("搜索"), this);
    search_button_->setObjectName(QStringLiteral("search_button"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-find"));
    search_button_->setIcon(icon);
    // fromTheme gives a null icon where no icon theme has this entry; the magnifier character then
    // stands in for the picture.
    if (icon.isNull()) {
        search_button_->setText(QStringLiteral("🔍"));
    }
    connect(search_button_, &QAction::triggered, this, [this]() { on_search_button_clicked(); });
    auto* search_toolbar = new QToolBar;
    search_toolbar->setObjectName(QStringLiteral("search_toolbar"));
    search_toolbar->setFixedHeight(TOOLBAR_HEIGHT);
    search_toolbar->addAction(search_button_);

    search_layout->addWidget(search_label);
    search_layout->addWidget(search_box_);
    search_layout->addWidget(search_toolbar);
    search_layout->addStretch();
    layout->addLayout(search_layout);
}

void HelpWindow::create_left_panel(QSplitter* splitter) {
    auto* left_frame = new QFrame;
    left_frame->setFrameStyle(QFrame::StyledPanel);
    auto* left_layout = new QVBoxLayout(left_frame);
    left_layout->setContentsMargins(5, 5, 5, 5);
    tree_widget_ = new QTreeWidget;
    tree_widget_->setObjectName(QStringLiteral("tree_widget"));
    tree_widget_->setHeaderLabels({QStringLiteral("目录")});
    const QString family = qv::load_fonts(QStringLiteral("r"));
    tree_widget_->setFont(family.isEmpty() ? QFont(qv::kFallbackFamily, 12) : QFont(family, 10));
    connect(tree_widget_, &QTreeWidget::itemClicked, this, &HelpWindow::on_tree_item_clicked);
    // A click on a chapter already opens or closes it in on_tree_item_clicked; Qt's own toggle on
    // a double click would get in its way.
    tree_widget_->setExpandsOnDoubleClick(false);
    left_layout->addWidget(tree_widget_);
    splitter->addWidget(left_frame);
}

void HelpWindow::create_right_panel(QSplitter* splitter) {
    auto* right_frame = new QFrame;
    right_frame->setFrameStyle(QFrame::StyledPanel);
    auto* right_layout = new QVBoxLayout(right_frame);
    right_layout->setContentsMargins(5, 5, 5, 5);
    right_layout->setSpacing(2);
    auto* toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("navigation_toolbar"));
    toolbar->setFixedHeight(TOOLBAR_HEIGHT);
    right_layout->addWidget(toolbar);

    back_action_ = new QAction(QStringLiteral("后退"), this);
    back_action_->setObjectName(QStringLiteral("back_action"));
    forward_action_ = new QAction(QStringLiteral("前进"), this);
    forward_action_->setObjectName(QStringLiteral("forward_action"));
    connect(back_action_, &QAction::triggered, this, [this]() { go_back(); });
    connect(forward_action_, &QAction::triggered, this, [this]() { go_forward(); });
    back_action_->setEnabled(false);
    forward_action_->setEnabled(false);
    toolbar->addAction(back_action_);
    toolbar->addAction(forward_action_);

    content_browser_ = new QWebEngineView;
    content_browser_->setObjectName(QStringLiteral("content_browser"));
    content_browser_->setMinimumHeight(CONTENT_MIN_HEIGHT);
    // Suppresses the web view's own menu, whose back entry would follow the engine's history and
    // not navigation_history_.
    content_browser_->setContextMenuPolicy(Qt::NoContextMenu);
    // The view is the page's parent and deletes it. The channel has no parent and lives in
    // web_channel_, which must outlast the page.
    custom_page_ = new CustomWebEnginePage(content_browser_);
    custom_page_->setHelpWindow(this);
    content_browser_->setPage(custom_page_);
    web_channel_ = std::make_unique<QWebChannel>();
    js_bridge_ = std::make_unique<JavaScriptBridge>(this);
    // Scripts in a page find the object under this exact name, so a new name here needs the same
    // change in them.
    web_channel_->registerObject(QStringLiteral("bridge"), js_bridge_.get());
    custom_page_->setWebChannel(web_channel_.get());
    right_layout->addWidget(content_browser_);
    splitter->addWidget(right_frame);
}

// ---------------------------------------------------------------- tree

void HelpWindow::init_help_content() {
    const DocStructure structure = scan_help_directory();
    if (structure.isEmpty()) {
        show_error_content(QStringLiteral("未找到帮助文档"));
        return;
    }
    QTreeWidgetItem* first_page = nullptr;
    for (const Chapter& chapter : structure) {
        auto* chapter_item = new QTreeWidgetItem(tree_widget_, {chapter.name});
        chapter_item->setExpanded(true);
        for (const DocEntry& entry : chapter.entries) {
            auto* page_item = new QTreeWidgetItem(chapter_item, {entry.title});
            page_item->setData(0, kPathRole, entry.path);
            // A title met twice keeps just its latest path here, while pages_ takes both entries,
            // so the full-text search still reads both files.
            doc_paths_.insert(entry.title, entry.path);
            pages_.append(entry);
            if (!first_page) {
                first_page = page_item;
            }
        }
    }
    // The first page of the first chapter that has one.
    if (first_page) {
        // setCurrentItem does not emit itemClicked, so the click handler is called by hand to load
        // the page.
        tree_widget_->setCurrentItem(first_page);
        on_tree_item_clicked(first_page, 0);
    }
}

void HelpWindow::on_tree_item_clicked(QTreeWidgetItem* item, int /*column*/) {
    if (!item) {
        return;
    }
    try {
        const QString text = item->text(0);
        if (item->childCount() > 0) {
            item->setExpanded(!item->isExpanded());
            return;
        }
        // The item's own path comes before the title lookup, since pages in two chapters can share
        // a title and doc_paths_ knows one path for it. A leaf with neither is a chapter without
        // pages.
        const QString path = item->data(0, kPathRole).toString();
        if (!path.isEmpty()) {
            load_html_file(path);
        } else if (doc_paths_.contains(text)) {
            load_html_file(doc_paths_.value(text));
        } else {
            show_category_info(text);
        }
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("打开目录项时出错: ") + QString::fromUtf8(e.what()));
    }
}

void HelpWindow::show_category_info(const QString& category_name) {
    display_html_content(category_info_page(category_name));
}

void HelpWindow::show_error_content(const QString& message) {
    display_html_content(system_error_page(message));
}

// Lists the pages below the chapters, without the chapters themselves. The order is that of the
// tree, so a search that stops at the first match gives the topmost page.
QList<QTreeWidgetItem*> HelpWindow::page_items() const {
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < tree_widget_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* chapter = tree_widget_->topLevelItem(i);
        for (int j = 0; j < chapter->childCount(); ++j) {
            items.append(chapter->child(j));
        }
    }
    return items;
}

// ---------------------------------------------------------------- page loading

void HelpWindow::set_html(const QString& html, const QUrl& base_url) {
    // The view takes the text as a base64 data address.
    const qsizetype encoded = (html.toUtf8().size() + 2) / 3 * 4 + 64;
    // Base64 turns each started group of 3 bytes into 4 characters, and 64 more are added: 10
    // bytes give 12 / 3 * 4 + 64 = 80. The largest page that passes has 1,572,816 UTF-8 bytes, or
    // 524,272 characters of 3 bytes each.
    if (encoded > kMaxDataUrlBytes) {
        throw std::runtime_error(
            QStringLiteral("页面内容过大（%1 个字符），超出页面视图 2 MB 的上限")
                .arg(html.size())
                .toStdString());
    }
    // Recorded after the size check, so a refused page leaves both fields describing the page set
    // before it.
    shown_html_ = html;
    shown_base_url_ = base_url;
    content_browser_->setHtml(html, base_url);
}

void HelpWindow::display_html_content(const QString& html_content) {
    try {
        set_html(html_content, QUrl());
    } catch (const std::exception& e) {
        // The replacement repeats only an excerpt of the content, so it fits where the full text
        // did not. A throw from this second set_html goes to the caller.
        set_html(display_error_page(QString::fromUtf8(e.what()), html_content), QUrl());
    }
}

// Shows the file, then records it, then selects its item. A file that cannot be read or is too
// large ends at an error page and leaves history entries and selection alone.
void HelpWindow::load_html_file(const QString& file_path, bool add_to_history) {
    const std::optional<QString> content = read_file_content(file_path);
    if (!content) {
        display_html_content(load_error_page(file_path, QStringLiteral("文件读取失败")));
        return;
    }
    try {
        const QString folder = QFileInfo(canonical_text(file_path)).path();
        // Relative links need an absolute folder with a closing slash. From /h/A/ a link to p.png
        // becomes /h/A/p.png; from /h/A the last part would count as a file name and give
        // /h/p.png. A root folder already ends in a slash.
        const QUrl base_url = QUrl::fromLocalFile(
            folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
        set_html(*content, base_url);
        if (add_to_history) {
            // The parameter hides the method of the same name, hence this->. The call follows
            // set_html, which throws for a page too large, so such a page gets no entry.
            this->add_to_history(file_path);
        }
        select_tree_item_by_file_path(file_path);
    } catch (const std::exception& e) {
        display_html_content(load_error_page(file_path, QString::fromUtf8(e.what())));
    }
}

void HelpWindow::load_html_file_and_select_tree(const QString& file_path, const QString& title,
                                                bool add_to_history) {
    load_html_file(file_path, add_to_history);
    if (title.isEmpty()) {
        return;
    }
    // The item already chosen by its path wins over the first item of that title.
    const QTreeWidgetItem* current = tree_widget_->currentItem();
    // Without this check, a title shared by two pages would move the selection from the loaded
    // page to the first of that name. A path spelled differently from the stored one still goes on
    // to the title search.
    if (current && current->text(0) == title &&
        current->data(0, kPathRole).toString() == file_path) {
        return;
    }
    select_tree_item_by_title(title);
}

bool HelpWindow::select_tree_item_by_title(const QString& title) {
    try {
        const QList<QTreeWidgetItem*> items = page_items();
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItem* item : items) {
            if (item->text(0) == title) {
                found = item;
                break;
            }
        }
        if (!found) {
            const QString lower = title.toLower();
            for (QTreeWidgetItem* item : items) {
                const QString text = item->text(0).toLower();
                // Either text may contain the other, case ignored: "setup" finds "2.1 Setup
                // Guide", and "Setup Guide (old)" finds "Setup Guide". This runs only after no
                // title matched exactly, so a loose match higher up cannot win. An empty title
                // would pick the first page.
                if (text.contains(lower) || lower.contains(text)) {
                    found = item;
                    break;
                }
            }
        }
        if (!found) {
            return false;
        }
        tree_widget_->setCurrentItem(found);
        if (found->parent()) {
            found->parent()->setExpanded(true);
        }
        tree_widget_->scrollToItem(found);
        return true;
    } catch (const std::exception& e) {
        print_stdout(QStringLiteral("选中树节点时出错: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool HelpWindow::select_tree_item_by_file_path(const QString& file_path) {
    if (file_path.isEmpty()) {
        return false;
    }
    // Each page item keeps its own path: the exact text first, then the same file written
    // otherwise (a link's absolute path).
    const QList<QTreeWidgetItem*> items = page_items();
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItem* item : items) {
        if (item->data(0, kPathRole).toString() == file_path) {
            found = item;
            break;
        }
    }
    if (!found) {
        // Both sides are made absolute from the current working folder: with /w, a stored
        // "H/A/p.html" equals "/w/H/A/p.html". If the working folder changed during the run,
        // relative stored paths would no longer match.
        const QString wanted = canonical_text(file_path);
        for (QTreeWidgetItem* item : items) {
            if (canonical_text(item->data(0, kPathRole).toString()) == wanted) {
                found = item;
                break;
            }
        }
    }
    if (!found) {
        return false;
    }
    tree_widget_->setCurrentItem(found);
    if (found->parent()) {
        found->parent()->setExpanded(true);
    }
    tree_widget_->scrollToItem(found);
    return true;
}

// Compares the path as stored, without canonical_text: another spelling of the same file gives the
// empty text, even where select_tree_item_by_file_path would find its item.
QString HelpWindow::get_title_by_file_path(const QString& file_path) const {
    return doc_paths_.title_of(file_path);
}

// ---------------------------------------------------------------- history

void HelpWindow::add_to_history(const QString& file_path) {
    // Opening a page after going back drops the entries ahead. With [a, b, c] and index 0, adding
    // d keeps mid(0, 1) = [a] and ends as [a, d] with index 1.
    if (current_history_index_ < navigation_history_.size() - 1) {
        navigation_history_ = navigation_history_.mid(0, current_history_index_ + 1);
    }
    navigation_history_.append(file_path);
    current_history_index_ = static_cast<int>(navigation_history_.size()) - 1;
    update_navigation_buttons();
}

// With three entries, index 0 allows forward alone, 1 both and 2 back alone. The size is signed,
// so an empty list gives -1 here and no forward step.
void HelpWindow::update_navigation_buttons() {
    back_action_->setEnabled(current_history_index_ > 0);
    forward_action_->setEnabled(current_history_index_ < navigation_history_.size() - 1);
}

void HelpWindow::go_back() {
    if (current_history_index_ <= 0) {
        return;
    }
    --current_history_index_;
    // Passing false keeps the step out of the history. Recording it would cut off the entries
    // ahead and replace the list while the argument still refers to one of its elements.
    load_html_file(navigation_history_.at(current_history_index_), false);
    // load_html_file sets the buttons only when it adds an entry. The index has moved even if the
    // file could not be read.
    update_navigation_buttons();
}

void HelpWindow::go_forward() {
    // Stops at the last entry and on an empty history, which keeps the index valid for at() below.
    if (current_history_index_ >= navigation_history_.size() - 1) {
        return;
    }
    ++current_history_index_;
    load_html_file(navigation_history_.at(current_history_index_), false);
    update_navigation_buttons();
}

// ---------------------------------------------------------------- scrolling

void HelpWindow::scroll_to_anchor(const QString& anchor_id) {
    try {
        // The script runs asynchronously and no callback is given, so the catch covers building
        // and sending it, not errors inside the page.
        content_browser_->page()->runJavaScript(scroll_to_anchor_script(anchor_id));
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("滚动到锚点 ") + anchor_id + QStringLiteral(" 时出错: ") +
                       QString::fromUtf8(e.what()));
    }
}

void HelpWindow::scroll_to_bottom() {
    try {
        content_browser_->page()->runJavaScript(scroll_to_bottom_script());
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("滚动到底部时出错: ") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- search

void HelpWindow::on_search_button_clicked() {
    try {
        const QString text = search_box_->text().trimmed();
        if (text.isEmpty()) {
            display_html_content(QStringLiteral("请输入搜索关键词。"));
            return;
        }
        search_content(text);
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("搜索时出错: ") + QString::fromUtf8(e.what()));
    }
}

void HelpWindow::search_content(const QString& search_text) {
    // Guards callers other than the search box. Trimming serves this test alone; the search uses
    // the text as passed, blanks included.
    if (search_text.trimmed().isEmpty()) {
        return;
    }
    const QList<SearchResult> tree_results = _search_tree_nodes(search_text);
    const QList<SearchResult> content_results = search_pages(pages_, search_text, content_cache_);
    // With title hits A and content hits A and B, the list is A with its title note, then B,
    // numbered 0 and 1.
    const QList<SearchResult> merged = merge_search_results(tree_results, content_results);
    if (!merged.isEmpty()) {
        show_search_results(search_text, merged);
    } else {
        show_search_result(search_text);
    }
}

QList<SearchResult> HelpWindow::_search_tree_nodes(const QString& search_text) const {
    QList<SearchResult> results;
    const QString lower = search_text.toLower();
    for (const QTreeWidgetItem* item : page_items()) {
        const QString title = item->text(0);
        if (title.toLower().contains(lower)) {
            // The path comes from the item and not from doc_paths_, so two pages of one title give
            // two separate hits.
            results.append(SearchResult{title, item->data(0, kPathRole).toString(),
                                        title_match_context(search_text), true});
        }
    }
    return results;
}

void HelpWindow::show_search_results(const QString& search_text,
                                     const QList<SearchResult>& results) {
    // Numbers start at 0 for each result list. Without the clearing, a longer earlier list would
    // leave numbers that the new page does not have.
    search_result_paths_.clear();
    for (qsizetype i = 0; i < results.size(); ++i) {
        search_result_paths_.insert(search_result_key(static_cast<int>(i)), results[i].path);
    }
    display_html_content(search_results_page(search_text, results));
}

void HelpWindow::show_search_result(const QString& search_text) {
    display_html_content(no_result_page(search_text));
}

// Gives false for a number without a stored path, and true once the load was tried, even when that
// ended in an error page.
bool HelpWindow::open_search_result(int index) {
    const auto it = search_result_paths_.constFind(search_result_key(index));
    if (it == search_result_paths_.constEnd()) {
        return false;
    }
    // The path is a reference into search_result_paths_, so nothing during the load may clear or
    // refill that hash. The empty title leaves the selection to the path.
    load_html_file_and_select_tree(it.value(), QString(), true);
    return true;
}

} // namespace help
