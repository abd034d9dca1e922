#include "app/main_window.h"

#include "common/desktop.h"
#include "common/logging.h"
#include "condition_diagram/cd_main_window.h"
#include "graphical/fig_main_window.h"
#include "help/help_log.h"
#include "help/help_window.h"
#include "plate_by_plate/caltn_main_window.h"
#include "shortcut/integrated_main_window.h"
#include "tray_layout/tb_main_window.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace app {

const QString MainWindow::tab_style_sheet =
    QStringLiteral("QTabBar::tab { font-size: 12px; font-weight: bold;  min-height: 35px;}"
                   "QTabBar::tab:selected { font-size: 14px; font-weight: bold; }");

namespace {
const char* kHelpButtonStyle = R"(
QPushButton {
    background-color: #f0f0f0;
    border: 1px solid #c0c0c0;
    border-radius: 3px;
    padding: 2px 5px;
    font-size: 12px;
    font-weight: bold;
    margin: 0px;
}
QPushButton:hover {
    background-color: #e0e0e0;
    border: 1px solid #a0a0a0;
}
QPushButton:pressed {
    background-color: #d0d0d0;
}
)";
} // namespace

namespace {

// A tab window the shell owns, whose page is its form's central widget.
template <class Window, class... Args> MainWindow::BuiltTab owned_tab(Args&&... args) {
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    QWidget* page = window->ui->centralwidget;
    QObject* held = window.get();
    return {page, held, std::move(window)};
}

} // namespace

// The five tool tabs, in their order in the tab row: the title, the window size and minimum
// size while the tab is shown, whether the window keeps that size, the title of the tab's
// help page (the two drawing tabs open their chapter's overview) and how the tab's window is
// built. The tray window gets this window to open help from; the shortcut window is a Qt
// child of it; the others are owned here.
const QList<MainWindow::TabPage>& MainWindow::tab_pages() {
    static const QList<TabPage> pages = {
        {QStringLiteral("板式塔工艺条件图"), QSize(766, 720), QSize(750, 700), false,
         QStringLiteral("3.1 工艺条件图概述"),
         [](MainWindow& shell) {
             // A plain window that is never shown carries the form; the form object is the
             // shell's own.
             auto host = std::make_unique<QMainWindow>(nullptr);
             shell.ui_ = new condition_diagram::Ui_MainWindow;
             shell.ui_->setupUi(host.get());
             condition_diagram::init_main_ui(shell.ui_);
             condition_diagram::bind_control(shell.ui_);
             QWidget* page = host->centralWidget();
             QObject* window = host.get();
             return BuiltTab{page, window, std::move(host)};
         }},
        {QStringLiteral("板式塔塔板布置图"), QSize(730, 684), QSize(720, 660), false,
         QStringLiteral("4.1 塔板布置图概述"),
         [](MainWindow& shell) { return owned_tab<tray_layout::tbMainWindow>(&shell); }},
        {QStringLiteral("逐板计算理论板"), QSize(631, 400), QSize(631, 400), false,
         QStringLiteral("5逐板计算理论板"),
         [](MainWindow&) { return owned_tab<plate_by_plate::caltnMainWindow>(); }},
        {QStringLiteral("图解求理论板"), QSize(631, 542), QSize(610, 520), false,
         QStringLiteral("6图解求理论板"),
         [](MainWindow&) { return owned_tab<graphical::FigMainWindow>(); }},
        {QStringLiteral("简洁计算理论板"), QSize(1050, 500), QSize(1050, 500), true,
         QStringLiteral("7简洁计算理论板"),
         [](MainWindow& shell) {
             auto* window = new shortcut::IntegratedMainWindow(&shell);
             return BuiltTab{window->central_widget, window, nullptr};
         }},
    };
    return pages;
}

MainWindow::MainWindow() : QMainWindow(nullptr) {
    central_widget_ = new QWidget;
    setCentralWidget(central_widget_);
    main_layout_ = new QVBoxLayout(central_widget_);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(0);
    tabs_ = new QTabWidget;
    create_help_button();
    main_layout_->addWidget(tabs_);

    for (const TabPage& page : tab_pages()) {
        BuiltTab built = page.build(*this);
        tab_windows_.append(built.window);
        if (built.owned) {
            owned_windows_.push_back(std::move(built.owned));
        }
        tabs_->addTab(built.page, page.title);
    }

    tabs_->setCurrentIndex(0);
    update_tab_font(0);
    resize(tab_pages()[0].size.expandedTo(QSize(tab_row_width(), 0)));
    setMinimumSize(tab_pages()[0].min_size.expandedTo(QSize(tab_row_width(), 0)));
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::on_tab_changed);
}

int MainWindow::tab_row_width() const {
    QTabBar* bar = tabs_->tabBar();
    bar->ensurePolished();
    const QWidget* corner = tabs_->cornerWidget(Qt::TopRightCorner);
    return bar->sizeHint().width() + (corner ? corner->sizeHint().width() : 0);
}

MainWindow::~MainWindow() {
    // The tab pages belong to the tab widget now; the tab windows that are not Qt children
    // of this window go with it, and the condition-diagram form after its window.
    owned_windows_.clear();
    delete ui_;
}

void MainWindow::create_help_button() {
    help_button_ = new QPushButton(QStringLiteral("❓ 帮助"), this);
    help_button_->setToolTip(QStringLiteral("打开帮助系统"));
    help_button_->setFixedSize(70, 25);
    connect(help_button_, &QPushButton::clicked, this, [this]() { show_help_window(); });
    help_button_->setStyleSheet(QString::fromUtf8(kHelpButtonStyle));
    tabs_->tabBar()->setExpanding(false);
    auto* help_container = new QWidget;
    auto* help_layout = new QHBoxLayout(help_container);
    help_layout->setContentsMargins(0, 0, 5, 0);
    help_layout->addStretch();
    help_layout->addWidget(help_button_);
    tabs_->setCornerWidget(help_container, Qt::TopRightCorner);
}

void MainWindow::on_tab_changed(int idx) {
    if (idx < 0 || idx >= tab_pages().size()) {
        return;
    }
    const TabPage& page = tab_pages()[idx];
    update_tab_font(idx);
    // Each tab's size, widened where the tab row would not show every title whole beside
    // the help button (the selected title is drawn larger, so the row's width follows it).
    const QSize row(tab_row_width(), 0);
    const QSize size = page.size.expandedTo(row);
    const QSize min_size = page.min_size.expandedTo(row);
    setMinimumSize(min_size);
    if (page.fixed_size) {
        setFixedSize(size);
    } else {
        setMaximumSize(16777215, 16777215);
        resize(size);
    }
}

void MainWindow::update_tab_font(int) {
    tabs_->tabBar()->setStyleSheet(tab_style_sheet);
}

const QList<QSize>& MainWindow::page_sizes() {
    static const QList<QSize> sizes = [] {
        QList<QSize> list;
        for (const TabPage& page : tab_pages()) {
            list.append(page.size);
        }
        return list;
    }();
    return sizes;
}

const QList<QSize>& MainWindow::page_min_sizes() {
    static const QList<QSize> sizes = [] {
        QList<QSize> list;
        for (const TabPage& page : tab_pages()) {
            list.append(page.min_size);
        }
        return list;
    }();
    return sizes;
}

const QHash<int, QString>& MainWindow::tab_to_help_mapping() {
    static const QHash<int, QString> mapping = [] {
        QHash<int, QString> hash;
        for (int i = 0; i < tab_pages().size(); ++i) {
            hash.insert(i, tab_pages()[i].help_title);
        }
        return hash;
    }();
    return mapping;
}

help::HelpWindow* MainWindow::help_window() const {
    return qobject_cast<help::HelpWindow*>(help_window_);
}

void MainWindow::show_help_window(const QString& target_section, const QString& anchor_id) {
    try {
        help::HelpWindow* window = help_window();
        if (!window || !window->isVisible()) {
            // The help log is set up when help is first asked for (each window sets it up
            // again); while that fails, no help window is made and the next request tries again.
            help::setup_on_first_use();
            auto fresh = std::make_unique<help::HelpWindow>();
            // The closed window goes; its replacement starts afresh.
            if (help_window_) {
                help_window_->deleteLater();
            }
            window = fresh.release();
            help_window_ = window;
            connect(window, &QObject::destroyed, this, [this, window]() {
                if (help_window_ == window) {
                    help_window_ = nullptr;
                }
            });
            window->setWindowModality(Qt::NonModal);
            const QRect g = geometry();
            window->move(g.x() + 10, g.y());
        }
        if (!target_section.isEmpty()) {
            _navigate_to_specific_section(target_section, anchor_id);
        } else {
            _navigate_to_help_page(tabs_->currentIndex());
        }
        window->show();
        window->raise();
        window->activateWindow();
    } catch (const std::exception& e) {
        qv::desktop::show_message(this, qv::desktop::MessageKind::Critical, QStringLiteral("错误"),
                                  QStringLiteral("无法打开帮助系统：") +
                                      QString::fromUtf8(e.what()));
    } catch (...) {
        qv::desktop::show_message(this, qv::desktop::MessageKind::Critical, QStringLiteral("错误"),
                                  QStringLiteral("无法打开帮助系统：未知错误"));
    }
}

void MainWindow::_navigate_to_help_page(int tab_index) {
    try {
        help::HelpWindow* window = help_window();
        const auto it = tab_to_help_mapping().constFind(tab_index);
        if (!window || it == tab_to_help_mapping().constEnd()) {
            return;
        }
        const QString& help_page_title = it.value();
        if (window->doc_paths().contains(help_page_title)) {
            window->load_html_file_and_select_tree(window->doc_paths().value(help_page_title),
                                                   help_page_title);
        } else {
            _find_and_load_help_page(help_page_title);
        }
    } catch (const std::exception& e) {
        qv::log::get(QStringLiteral("module"))
            .error(QStringLiteral("跳转到帮助页面时出错: ") + QString::fromUtf8(e.what()));
    }
}

void MainWindow::_find_and_load_help_page(const QString& target_title) {
    try {
        help::HelpWindow* window = help_window();
        if (!window) {
            return;
        }
        const QList<help::DocEntry> entries = window->doc_paths().entries();
        const QString target = target_title.toLower();
        for (const help::DocEntry& entry : entries) {
            const QString title = entry.title.toLower();
            if (title.contains(target) || target.contains(title)) {
                window->load_html_file_and_select_tree(entry.path, entry.title);
                return;
            }
        }
        if (!entries.isEmpty()) {
            window->load_html_file_and_select_tree(entries.first().path, entries.first().title);
        }
    } catch (const std::exception& e) {
        qv::log::get(QStringLiteral("module"))
            .error(QStringLiteral("模糊匹配帮助页面时出错: ") + QString::fromUtf8(e.what()));
    }
}

void MainWindow::_navigate_to_specific_section(const QString& section_name,
                                               const QString& anchor_id) {
    try {
        help::HelpWindow* window = help_window();
        if (!window) {
            return;
        }
        for (const help::DocEntry& entry : window->doc_paths().entries()) {
            if (!entry.title.contains(section_name)) {
                continue;
            }
            window->load_html_file_and_select_tree(entry.path, entry.title);
            // The view shows the page asynchronously: scroll once it has had time to load, in
            // whichever help window is current then.
            QPointer<MainWindow> self(this);
            QTimer::singleShot(500, this, [self, anchor_id]() {
                if (!self) {
                    return;
                }
                help::HelpWindow* current = self->help_window();
                if (!current) {
                    return;
                }
                if (!anchor_id.isEmpty()) {
                    current->scroll_to_anchor(anchor_id);
                } else {
                    current->scroll_to_bottom();
                }
            });
            return;
        }
        qv::log::get(QStringLiteral("module"))
            .warning(QStringLiteral("未找到章节: ") + section_name);
    } catch (const std::exception& e) {
        qv::log::get(QStringLiteral("module"))
            .error(QStringLiteral("导航到特定章节时出错: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace app
