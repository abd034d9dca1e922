#include "graphical/fig_main_window.h"

#include "graphical/fig_color_manager.h"
#include "graphical/vle_windows.h"

#include "cad/cad.h"
#include "common/board.h"
#include "common/desktop.h"
#include "common/draw_road.h"
#include "common/logging.h"
#include "common/numbers.h"
#include "common/scope_guard.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTableWidget>

#include <exception>

namespace graphical {

namespace {

const QString kSaveTitle = QStringLiteral("选择文件保存位置");

QString error_text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

qv::log::Logger& logger() {
    return qv::log::get(QStringLiteral("moudule_fig"));
}

} // namespace

void setup_fig_logging() {
    qv::log::setup_logging();
}

FigMainWindow::FigMainWindow() : QMainWindow(nullptr), ui(new Ui_MainWindow) {
    // Start-up has normally configured the program log already; a window built on its own
    // (without start-up) configures it here, so its records still reach Log/qvmain.log.
    setup_fig_logging();
    logger();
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

void FigMainWindow::set_btn_is_disable(int mode) {
    const bool disabled = mode != 0;
    ui->fig_pushButton_fig_solve->setDisabled(disabled);
    ui->fig_checkBox_output_pdf->setDisabled(disabled);
    ui->fig_pushButton_savefig_data->setDisabled(disabled);
    ui->fig_pushButton_exit->setDisabled(disabled);
    ui->fig_pushButton_upld_vle_by_xlsx->setDisabled(disabled);
    ui->fig_pushButton_choose_crt_vle->setDisabled(disabled);
}

TextTable FigMainWindow::get_table_raw_data() const {
    return graphical::get_table_raw_data(*ui->tableWidget);
}

bool FigMainWindow::is_number(const QString& s) {
    return qv::is_number(s);
}

void FigMainWindow::append(const QString& text) {
    ui->fig_plainTextEdit_display->appendPlainText(text);
}

QWidget* FigMainWindow::dialog_parent() const {
    return ui->centralwidget->window();
}

bool FigMainWindow::check_data() {
    CheckInput in;
    in.xd = ui->fig_lineEdit_XD_LK->text();
    in.xw = ui->fig_lineEdit_XW_LK->text();
    in.distill_k = ui->fig_lineEdit_distill_k->text();
    in.distill_b = ui->fig_lineEdit_distill_b->text();
    in.strip_k = ui->fig_lineEdit_stripping_k->text();
    in.strip_b = ui->fig_lineEdit_stripping_b->text();
    in.table = get_table_raw_data();
    CheckOutcome out = check_inputs(in);
    if (out.equalibru_data) {
        equalibru_data = std::move(out.equalibru_data);
    }
    if (out.passed()) {
        return true;
    }
    ui->fig_plainTextEdit_display->setPlainText(qv::time_stamp() +
                                                check_report_body(out.failures()));
    append(qv::time_stamp() + QLatin1Char('\n') +
           qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，无法计算")));
    return false;
}

void FigMainWindow::on_cal_start() {
    set_btn_is_disable(2);
    // Every way out unlocks the tab, except the start of the worker, whose end handlers do.
    auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
    try {
        if (!check_data()) {
            return;
        }
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kDone, QStringLiteral("数据检查通过")));
        choose_fig_save_path();
        if (fig_path->isEmpty()) {
            append(QLatin1Char('\n') + qv::framed(qv::kInfo, QStringLiteral("取消绘制")));
            return;
        }
        const auto value = [](const QLineEdit* edit) {
            return qv::to_finite(edit->text()).value();
        };
        FigPar par;
        par.xd = value(ui->fig_lineEdit_XD_LK);
        par.xw = value(ui->fig_lineEdit_XW_LK);
        par.equil_data = equalibru_data.value();
        par.distill_k = value(ui->fig_lineEdit_distill_k);
        par.distill_b = value(ui->fig_lineEdit_distill_b);
        par.strip_k = value(ui->fig_lineEdit_stripping_k);
        par.strip_b = value(ui->fig_lineEdit_stripping_b);
        calsloution = std::make_shared<FigCalSolution>(par);
        calsloution->fig_cal();
        if (!calsloution->complete()) {
            // An unfinished stepping is no result: nothing is drawn or reported from it.
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kFailed, calsloution->stop_reason));
            return;
        }
        start_figcadthread(*fig_path, ui->fig_checkBox_output_pdf->isChecked());
        unlock.dismiss();
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("图解计算时出错: ") + error_text(e));
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("图解计算时出错: ") + error_text(e)));
    }
}

void FigMainWindow::start_figcadthread(const QString& path, bool if_print) {
    FigColorManager& colors = fig_color_manager();
    FigColors c;
    c.strip_line = colors.get_color(QStringLiteral("strip_line"));
    c.distill_line = colors.get_color(QStringLiteral("distill_line"));
    c.step_lines = colors.get_color(QStringLiteral("step_lines"));
    if (fig_cad_thread_) {
        // The previous run has reported its end; its thread may still be returning.
        fig_cad_thread_->wait();
    }
    fig_cad_thread_ = std::make_unique<FigCADThread>(calsloution, path, if_print, c);
    FigCADThread* w = fig_cad_thread_.get();
    connect(w, &FigCADThread::fig_start, this, [this]() { on_fig_start(); });
    connect(w, &FigCADThread::pdf_start, this, [this]() { on_pdf_start(); });
    connect(w, &FigCADThread::pdf_timeout, this, [this]() { on_pdf_timeout(); });
    connect(w, &FigCADThread::fig_successed, this, [this]() { on_figcad_success(); });
    connect(w, &FigCADThread::fig_failed, this, [this]() { on_figcad_failed(); });
    w->start();
}

void FigMainWindow::choose_fig_save_path() {
    fig_path =
        qv::desktop::ask_save_path(dialog_parent(), kSaveTitle, QStringLiteral("图解理论板数.dxf"),
                                   QStringLiteral("图形文件(*.dxf)"));
    if (cad::in_template_folder(*fig_path)) {
        // As on the other drawing tabs: the template folder is never written, the choice
        // counts as a cancel.
        fig_path = QString();
        append(QLatin1Char('\n') +
               qv::framed(qv::kInfo, QStringLiteral("不能覆盖模板，请选择kevra文件夹以外的位置")));
        return;
    }
    append(QLatin1Char('\n') + qv::framed(qv::kInfo, fig_path->isEmpty()
                                                         ? QStringLiteral("取消选择保存位置")
                                                         : QStringLiteral("选择完成")));
}

void FigMainWindow::on_fig_start() {
    append(qv::time_stamp() + QLatin1Char('\n') +
           qv::framed(qv::kInfo, QStringLiteral("开始图解，请勿进行其他操作")));
}

void FigMainWindow::on_pdf_start() {
    append(QLatin1Char('\n') +
           qv::framed(qv::kInfo, QStringLiteral("开始输出PDF，请勿进行其他操作")));
}

void FigMainWindow::on_pdf_timeout() {
    append(QLatin1Char('\n') +
           qv::framed(qv::kInfo, QStringLiteral("PDF输出超时，可能未成功生成，请稍后再试")));
}

void FigMainWindow::on_figcad_failed() {
    append(qv::framed(qv::kFailed, QStringLiteral("图解失败：可能有其他操作，请稍后重试")));
    // The worker is kept until the next run, so its cause is still there.
    if (fig_cad_thread_) {
        qv::draw_road::failure_cause(ui->fig_plainTextEdit_display,
                                     fig_cad_thread_->failure_cause());
    }
    set_btn_is_disable(0);
}

void FigMainWindow::on_figcad_success() {
    const auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
    try {
        if (!calsloution) {
            return;
        }
        FigCalSolution& sol = *calsloution;
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kDone, QStringLiteral("图解完成！")) + QLatin1Char('\n') +
               sol.summary_line());
        append(QStringLiteral("\n塔板分布如下：\n"));
        sol.distribution = sol.build_distribution();
        append(sol.distribution);
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("显示图解结果时出错: ") + error_text(e));
        append(qv::framed(qv::kFailed, QStringLiteral("显示图解结果时出错: ") + error_text(e)));
    }
}

void FigMainWindow::choose_docx_save_path() {
    docx_path =
        qv::desktop::ask_save_path(dialog_parent(), kSaveTitle, QStringLiteral("塔板组成分布.docx"),
                                   QStringLiteral("WORD文档 (*.docx)"));
    append(QLatin1Char('\n') + qv::framed(qv::kInfo, docx_path->isEmpty()
                                                         ? QStringLiteral("取消选择保存位置")
                                                         : QStringLiteral("选择完成")));
}

void FigMainWindow::on_savedocx() {
    try {
        choose_docx_save_path();
        if (docx_path->isEmpty()) {
            return;
        }
        if (!calsloution || calsloution->distribution.isEmpty()) {
            append(QLatin1Char('\n') + qv::framed(qv::kInfo, QStringLiteral("无计算结果可以保存")));
            return;
        }
        const QString path = *docx_path;
        docx_path = QString();
        append(QLatin1Char('\n') + qv::framed(qv::kInfo, calsloution->fig_write_to_docx(path)));
    } catch (const std::exception& e) {
        docx_path = QString();
        logger().error(QStringLiteral("保存docx文件时出错: ") + error_text(e));
        append(QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("保存docx文件时出错: ") + error_text(e)));
    }
}

// ---------------------------------------------------------------------------------------------
// Table editing

void FigMainWindow::check_and_add_column(QTableWidgetItem* item) {
    if (!item) {
        return;
    }
    QTableWidget* t = ui->tableWidget;
    const int n = t->columnCount();
    if (item->column() == n - 1 && !item->text().trimmed().isEmpty()) {
        t->insertColumn(n);
        t->setHorizontalHeaderItem(n, new QTableWidgetItem(QString::number(n + 1)));
        t->horizontalHeader()->setSectionResizeMode(n, QHeaderView::ResizeToContents);
    }
}

void FigMainWindow::copy_selected_cells() {
    QTableWidget* t = ui->tableWidget;
    const QList<QTableWidgetSelectionRange> ranges = t->selectedRanges();
    if (ranges.isEmpty()) {
        return;
    }
    QString text;
    for (const QTableWidgetSelectionRange& r : ranges) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            QStringList cells;
            for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
                const QTableWidgetItem* item = t->item(row, col);
                cells.append(item ? item->text() : QString());
            }
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    while (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    QApplication::clipboard()->setText(text);
}

void FigMainWindow::paste_from_clipboard() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        return;
    }
    QTableWidget* t = ui->tableWidget;
    const int r0 = t->currentRow();
    const int c0 = t->currentColumn();
    if (r0 < 0 || c0 < 0) {
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            continue;
        }
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size(); ++j) {
            const int row = r0 + i;
            const int col = c0 + j;
            if (row >= t->rowCount()) {
                continue;
            }
            if (col >= t->columnCount()) {
                t->insertColumn(col);
            }
            t->setItem(row, col, new QTableWidgetItem(cells[j]));
        }
    }
}

void FigMainWindow::clear_selected_cells() {
    QTableWidget* t = ui->tableWidget;
    for (const QTableWidgetSelectionRange& r : t->selectedRanges()) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
                if (QTableWidgetItem* item = t->item(row, col)) {
                    item->setText(QString());
                } else {
                    t->setItem(row, col, new QTableWidgetItem(QString()));
                }
            }
        }
    }
}

void FigMainWindow::handle_backspace() {
    QTableWidget* t = ui->tableWidget;
    const int row = t->currentRow();
    const int col = t->currentColumn();
    if (row < 0 || col < 0) {
        return;
    }
    QTableWidgetItem* item = t->currentItem();
    if (item) {
        item->setText(QString());
    } else {
        item = new QTableWidgetItem(QString());
        t->setItem(row, col, item);
    }
    t->editItem(item);
}

void FigMainWindow::show_context_menu(const QPoint& /*pos*/) {
    QMenu menu;
    QFont f = menu.font();
    f.setPointSize(9);
    menu.setFont(f);
    QAction* copy = menu.addAction(QStringLiteral("复制"));
    QAction* paste = menu.addAction(QStringLiteral("粘贴"));
    QAction* clear = menu.addAction(QStringLiteral("清除"));
    connect(copy, &QAction::triggered, this, [this]() { copy_selected_cells(); });
    connect(paste, &QAction::triggered, this, [this]() { paste_from_clipboard(); });
    connect(clear, &QAction::triggered, this, [this]() { clear_selected_cells(); });
    menu.exec(QCursor::pos());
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
