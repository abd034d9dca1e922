#include "graphical/fig_main_window.h"

#include "graphical/vle_windows.h"

#include "common/board.h"
#include "common/logging.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTableWidget>

// The graphical tab's window: it builds the form, sets up the VLE table and connects the
// buttons, the table and its shortcuts to the handlers of input_logic.cpp (table editing) and
// run_control.cpp (the run), and it opens the two VLE data windows on that table.
namespace graphical {

void setup_fig_logging() {
    qv::log::setup_logging();
}

FigMainWindow::FigMainWindow() : QMainWindow(nullptr), ui(new Ui_MainWindow) {
    // Start-up has normally configured the program log already; a window built on its own
    // (without start-up) configures it here, so its records still reach Log/qvmain.log.
    setup_fig_logging();
    qv::log::get(QStringLiteral("moudule_fig"));
    ui->setupUi(this);
    ui_init();
    bind_signal();
    ui->tableWidget->installEventFilter(this);
    setup_shortcuts();
}

FigMainWindow::~FigMainWindow() {
    // A worker thread is never destroyed while it runs.
    if (fig_cad_thread_) {
        fig_cad_thread_->wait();
    }
    fig_cad_thread_.reset();
    delete ui;
}

void FigMainWindow::ui_init() {
    QTableWidget* t = ui->tableWidget;
    for (int c = 0; c < 14; ++c) {
        t->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(t, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { show_context_menu(pos); });
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setShowGrid(true);
    t->setGridStyle(Qt::SolidLine);
    t->setStyleSheet(QStringLiteral("QTableWidget {\n"
                                    "    gridline-color: #d0d0d0;\n"
                                    "    border: 1px solid #c0c0c0;\n"
                                    "    background-color: white;\n"
                                    "}\n"
                                    "QTableWidget::item {\n"
                                    "    border: 1px solid #d0d0d0;\n"
                                    "    padding: 2px;\n"
                                    "}\n"
                                    "QTableWidget::item:selected {\n"
                                    "    background-color: #e6f3ff;\n"
                                    "    color: black;\n"
                                    "}\n"
                                    "QHeaderView::section {\n"
                                    "    border: 1px solid #c0c0c0;\n"
                                    "    background-color: #f0f0f0;\n"
                                    "    padding: 4px;\n"
                                    "}\n"));
    auto* corner = new QLabel(QStringLiteral("VLE"), t);
    corner->setObjectName(QStringLiteral("vle_corner_label"));
    corner->setAlignment(Qt::AlignCenter);
    corner->setStyleSheet(
        QStringLiteral("background-color: #f0f0f0; border: 1px solid #c0c0c0; font-weight: bold"));
    QFont f = corner->font();
    f.setPointSize(9);
    corner->setFont(f);
    corner->setGeometry(0, 0, t->verticalHeader()->width(), t->horizontalHeader()->height());
    corner->raise();
    connect(t, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { check_and_add_column(item); });
}

void FigMainWindow::bind_signal() {
    connect(ui->fig_pushButton_fig_solve, &QPushButton::clicked, this,
            [this]() { on_cal_start(); });
    connect(ui->fig_pushButton_savefig_data, &QPushButton::clicked, this,
            [this]() { on_savedocx(); });
    connect(ui->fig_pushButton_upld_vle_by_xlsx, &QPushButton::clicked, this,
            [this]() { on_upload_vle_by_xlsx(); });
    connect(ui->fig_pushButton_choose_crt_vle, &QPushButton::clicked, this,
            [this]() { on_choose_crt_vle(); });
    connect(ui->fig_pushButton_exit, &QPushButton::clicked, this,
            []() { QCoreApplication::exit(0); });
}

void FigMainWindow::on_upload_vle_by_xlsx() {
    if (!vle_import_window) {
        vle_import_window = new VLEImportWindow(
            ui->tableWidget, [this](const QStringList& lines) { report_import(lines); }, this);
    }
    vle_import_window->show();
}

void FigMainWindow::on_choose_crt_vle() {
    if (!vle_system_select_window) {
        vle_system_select_window = new VLESystemSelectWindow(ui->tableWidget, this);
    }
    vle_system_select_window->show();
}

void FigMainWindow::report_import(const QStringList& lines) {
    QString text = qv::time_stamp();
    for (int i = 0; i < lines.size(); ++i) {
        text += QLatin1Char('\n') + qv::framed(i == 0 ? qv::kInfo : qv::kNotice, lines[i]);
    }
    append(text);
}

void FigMainWindow::append(const QString& text) {
    ui->fig_plainTextEdit_display->appendPlainText(text);
}

QWidget* FigMainWindow::dialog_parent() const {
    return ui->centralwidget->window();
}

void FigMainWindow::setup_shortcuts() {
    QTableWidget* t = ui->tableWidget;
    const auto bind = [this, t](const QString& keys, void (FigMainWindow::*op)()) {
        auto* sc = new QShortcut(QKeySequence(keys), t);
        // Only while the table (or its cell editor) has the focus: with the default window
        // context, Delete or Ctrl+V pressed in the board or on a button of this tab would
        // clear or overwrite the table's selected cells, and Ctrl+C could not copy the board.
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, [this, op]() { (this->*op)(); });
    };
    bind(QStringLiteral("Ctrl+V"), &FigMainWindow::paste_from_clipboard);
    bind(QStringLiteral("Ctrl+C"), &FigMainWindow::copy_selected_cells);
    bind(QStringLiteral("Delete"), &FigMainWindow::clear_selected_cells);
    bind(QStringLiteral("Backspace"), &FigMainWindow::handle_backspace);
}

bool FigMainWindow::eventFilter(QObject* obj, QEvent* event) {
    if (obj == ui->tableWidget && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_V && mods == Qt::ControlModifier) {
            paste_from_clipboard();
            return true;
        }
        if (key->key() == Qt::Key_C && mods == Qt::ControlModifier) {
            copy_selected_cells();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            clear_selected_cells();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            handle_backspace();
            return true;
        }
    }
    return QMainWindow::eventFilter(obj, event);
}

} // namespace graphical
