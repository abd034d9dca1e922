/*
 * Takes a run from the button press to the result on the board. on_cal_start locks the buttons,
 * checks the form, asks for a path and counts the stages on the calling thread, then hands the
 * solution to a worker for drawing. From there the worker's signals drive the handlers, and the
 * success or failure handler unlocks the buttons. The solution object is shared with the worker
 * and kept afterwards, and on_savedocx writes its report from it. Paths are empty after a cancel.
 */
#include "graphical/fig_main_window.h"

#include "graphical/fig_color_manager.h"
#include "graphical/input_record.h"

#include "cad/cad.h"
#include "common/board.h"
#include "common/desktop.h"
#include "common/draw_road.h"
#include "common/logging.h"
#include "common/numbers.h"
#include "common/scope_guard.h"

#include <exception>

// The graphical tab's run: the lock, the input check on the form's record, the save dialogs,
// the stage count, the stage-diagram worker and its handlers, and the report save.
namespace graphical {

namespace {

const QString kSaveTitle = QStringLiteral("选择文件保存位置");

// Exception texts are read as UTF-8, so non-ASCII messages stay legible on the board and in the
// log.
QString error_text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

qv::log::Logger& logger() {
    return qv::log::get(QStringLiteral("moudule_fig"));
}

} // namespace

void FigMainWindow::set_btn_is_disable(int mode) {
    const bool disabled = mode != 0;
    ui->fig_pushButton_fig_solve->setDisabled(disabled);
    ui->fig_checkBox_output_pdf->setDisabled(disabled);
    ui->fig_pushButton_savefig_data->setDisabled(disabled);
    ui->fig_pushButton_exit->setDisabled(disabled);
    ui->fig_pushButton_upld_vle_by_xlsx->setDisabled(disabled);
    ui->fig_pushButton_choose_crt_vle->setDisabled(disabled);
}

bool FigMainWindow::is_number(const QString& s) {
    return qv::is_number(s);
}

bool FigMainWindow::check_data(const FigForm& form) {
    CheckOutcome out = check_inputs(form.texts);
    // Points are kept even when the pinch test itself failed. An earlier failure leaves
    // equalibru_data as the previous run set it, so its presence alone does not mean that the
    // latest check passed.
    if (out.equalibru_data) {
        equalibru_data = std::move(out.equalibru_data);
    }
    if (out.passed()) {
        return true;
    }
    // setPlainText clears the board before the report; the closing status line is then appended
    // below it.
    ui->fig_plainTextEdit_display->setPlainText(qv::time_stamp() +
                                                check_report_body(out.failures()));
    append(qv::time_stamp() + QLatin1Char('\n') +
           qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，无法计算")));
    return false;
}

// The steps run in a fixed order: the path is asked for only after the check passes, and the old
// solution is replaced only once a path is chosen. A failed check or a cancelled dialog therefore
// leaves the previous result in place for on_savedocx.
void FigMainWindow::on_cal_start() {
    set_btn_is_disable(2);
    // Every way out unlocks the tab, except the start of the worker, whose end handlers do.
    auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
    try {
        // The form is read once: the check, the stage count and the worker use this record.
        const FigForm form = read_fig_form(ui);
        if (!check_data(form)) {
            return;
        }
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kDone, QStringLiteral("数据检查通过")));
        choose_fig_save_path();
        if (fig_path->isEmpty()) {
            append(QLatin1Char('\n') + qv::framed(qv::kInfo, QStringLiteral("取消绘制")));
            return;
        }
        // Each run gets a new object instead of refilling the old one, which the previous worker
        // may still share.
        calsloution = std::make_shared<FigCalSolution>(fig_par_of(form, equalibru_data.value()));
        calsloution->fig_cal();
        if (!calsloution->complete()) {
            // An unfinished stepping is no result: nothing is drawn or reported from it.
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kFailed, calsloution->stop_reason));
            return;
        }
        start_figcadthread(*fig_path, form.output_pdf);
        // Dismissed only after the worker has started. If anything before this throws, the guard
        // still unlocks the tab once the catch block has reported the error.
        unlock.dismiss();
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("图解计算时出错: ") + error_text(e));
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("图解计算时出错: ") + error_text(e)));
    }
}

void FigMainWindow::start_figcadthread(const QString& path, bool if_print) {
    // The colours are fetched here, before the thread exists, so the worker needs no access to the
    // shared colour manager. The order of the three calls matters: an element the scheme does not
    // name takes the next colour in the rotation, so swapping calls could swap line colours.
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
    // All signals are connected before start(), so that even the earliest one reaches its handler.
    connect(w, &FigCADThread::fig_start, this, [this]() { on_fig_start(); });
    connect(w, &FigCADThread::pdf_start, this, [this]() { on_pdf_start(); });
    connect(w, &FigCADThread::pdf_timeout, this, [this]() { on_pdf_timeout(); });
    connect(w, &FigCADThread::fig_successed, this, [this]() { on_figcad_success(); });
    connect(w, &FigCADThread::fig_failed, this, [this]() { on_figcad_failed(); });
    w->start();
}

// On return fig_path always holds a value, which lets on_cal_start dereference it; empty text
// stands for a cancel.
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

// Reports only. The tab stays locked here until the success or failure handler runs.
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

// The guard unlocks the tab on every way out, including a missing solution or an error while the
// result is being shown.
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
        // The text is stored in the solution as well as shown, because on_savedocx refuses to save
        // while distribution is empty.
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

// The path is asked for first, so the user may choose a file and then learn that there is no
// result to save. Cancelling the dialog ends the call before that test.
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
        // The path moves to a local copy and the member is emptied, so no finished save leaves an
        // old path behind.
        const QString path = *docx_path;
        docx_path = QString();
        // The buttons stay locked until the report's outcome is on the board, so that no other
        // run comes between that line and the result the report holds.
        set_btn_is_disable(2);
        // Unlocking passes from the guard to the callback. If fig_write_to_docx throws, the guard
        // unlocks during unwinding; if it returns, the guard is dismissed and the callback unlocks
        // after showing the outcome. Any new exit between these lines must keep one of the two in
        // charge, or the buttons stay disabled.
        auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
        calsloution->fig_write_to_docx(path, this, [this](const QString& result) {
            append(QLatin1Char('\n') + qv::framed(qv::kInfo, result));
            set_btn_is_disable(0);
        });
        unlock.dismiss();
    } catch (const std::exception& e) {
        docx_path = QString();
        logger().error(QStringLiteral("保存docx文件时出错: ") + error_text(e));
        append(QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("保存docx文件时出错: ") + error_text(e)));
    }
}

} // namespace graphical
