#include "main_window.h"

#include "caltn_main_window.h"
#include "common/logging.h"
#include "fig_main_window.h"
#include "input_logic.h"
#include "integrated_main_window.h"
#include "tb_main_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app {

const QList<QSize> MainWindow::page_sizes = {QSize(766, 720), QSize(730, 684), QSize(631, 400),
                                             QSize(631, 542), QSize(1050, 500)};
const QList<QSize> MainWindow::page_min_sizes = {QSize(750, 700), QSize(720, 660), QSize(631, 400),
                                                 QSize(610, 520), QSize(1050, 500)};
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

MainWindow::MainWindow() : QMainWindow(nullptr) {
    central_widget_ = new QWidget;
    setCentralWidget(central_widget_);
    main_layout_ = new QVBoxLayout(central_widget_);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(0);
    tabs_ = new QTabWidget;
    create_help_button();
    main_layout_->addWidget(tabs_);

    main_draw_window_ = new QMainWindow(nullptr);
    ui_ = new condition_diagram::Ui_MainWindow;
    ui_->setupUi(main_draw_window_);
    condition_diagram::init_main_ui(ui_);
    condition_diagram::bind_control(ui_);
    tabs_->addTab(main_draw_window_->centralWidget(), QStringLiteral("板式塔工艺条件图"));

    tb_window_ = new tray_layout::tbMainWindow(this);
    tabs_->addTab(tb_window_->ui->centralwidget, QStringLiteral("板式塔塔板布置图"));

    caltn_window_ = new plate_by_plate::caltnMainWindow;
    tabs_->addTab(caltn_window_->ui->centralwidget, QStringLiteral("逐板计算理论板"));

    fig_window_ = new graphical::FigMainWindow;
    tabs_->addTab(fig_window_->ui->centralwidget, QStringLiteral("图解求理论板"));

    jjl_window_ = new shortcut::IntegratedMainWindow(this);
    tabs_->addTab(jjl_window_->central_widget, QStringLiteral("简洁计算理论板"));

    tabs_->setCurrentIndex(0);
    resize(page_sizes[0]);
    setMinimumSize(page_min_sizes[0]);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::on_tab_changed);
    update_tab_font(0);
}

MainWindow::~MainWindow() {
    // The tab pages belong to the tab widget now; the tab windows that are not Qt children
    // of this window go with it.
    delete tb_window_;
    delete caltn_window_;
    delete fig_window_;
    delete main_draw_window_;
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
    if (idx < 0 || idx >= page_sizes.size()) {
        return;
    }
    const QSize size = page_sizes[idx];
    const QSize min_size = page_min_sizes[idx];
    setMinimumSize(min_size);
    if (idx == 4) {
        setFixedSize(1050, 500);
    } else {
        setMaximumSize(16777215, 16777215);
        resize(size);
    }
    update_tab_font(idx);
}

void MainWindow::update_tab_font(int) {
    tabs_->tabBar()->setStyleSheet(tab_style_sheet);
}

help::HelpWindow* MainWindow::help_window() const {
    return nullptr;
}

void MainWindow::show_help_window(const QString&, const QString&) {
    // The help window is not part of this build yet.
}

void MainWindow::_navigate_to_help_page(int) {}
void MainWindow::_find_and_load_help_page(const QString&) {}
void MainWindow::_navigate_to_specific_section(const QString&, const QString&) {}

} // namespace app
