/*
 * Connects the form's buttons to the shortcut calculation and reports each outcome on the board.
 * The calculate handler reads and checks the form, loads jllsol, runs it and prints the summary
 * and the text; the save handler later writes the text kept in that same jllsol to a chosen file.
 * Both lock the buttons through set_btn_is_disable, the first only while the input is read and
 * checked, the second until the report's result arrives.
 */
#include "shortcut/run_control.h"

#include "common/board.h"
#include "common/desktop.h"
#include "common/numbers.h"
#include "common/scope_guard.h"
#include "shortcut/input_record.h"
#include "shortcut/ui_shortcut_form.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace shortcut {

namespace {

QString n(double v) {
    return qv::num_text(v);
}

} // namespace

// Reads jllsol as it stands, so it describes one consistent result only after a successful
// cal_jll.
QString IntegratedMainWindow::summary_line() const {
    return QStringLiteral("理论板数NT(不包括再沸器)：") + qv::int_text(jllsol.NT_round) +
           QStringLiteral("块，进料板位置NF：第") + qv::int_text(jllsol.NF_round) +
           QStringLiteral("块，最小回流比Rmin：") + n(jllsol.rmin) + QStringLiteral(";回流比R：") +
           n(jllsol.R) + QStringLiteral("，最小理论板数Nmin：") + n(jllsol.Nmin) +
           QStringLiteral("，吉利兰图X值：") + n(jllsol.jll_X) + QStringLiteral("，吉利兰图Y值：") +
           n(jllsol.jll_Y) + QStringLiteral("。");
}

void IntegratedMainWindow::on_idc_pushButton_cal_clicked() {
    ShortcutCheckInput in;
    bool passed = false;
    {
        set_btn_is_disable(2);
        // Unlocks at the end of this block, also when a call in it throws; the calculation itself
        // runs with the buttons enabled.
        const auto unlock = qv::on_scope_exit([this] { set_btn_is_disable(0); });
        // A live update still waiting runs first and writes the Gilliland fields; the form is
        // read after it.
        flush_live_update();
        in = read_shortcut_form(ui);
        passed = check_data(in, 1);
    }
    if (!passed) {
        return;
    }
    QPlainTextEdit* board = ui->idc_plainTextEdit_display;
    if (!init_solution(jllsol, in)) {
        return;
    }
    // A failed run may have overwritten some fields already, so it returns before the summary and
    // the text could be built from a mixture of old and new values.
    if (!jllsol.cal_jll()) {
        board->appendPlainText(
            qv::time_stamp() + QLatin1Char('\n') +
            qv::framed(qv::kFailed, QStringLiteral("计算失败：") + jllsol.error_text));
        return;
    }
    jllsol.create_cal_text();
    qv::board_start(board, qv::framed(qv::kDone, QStringLiteral("计算完成！")) + QLatin1Char('\n') +
                               summary_line());
    board->appendPlainText(QStringLiteral("\n计算过程如下：\n"));
    board->appendPlainText(jllsol.cal_text);
}

// Mode 2 locks and any other value unlocks. Locks are not counted: a single unlock frees all four
// buttons, however often they were locked.
void IntegratedMainWindow::set_btn_is_disable(int mode) {
    const bool disabled = mode == 2;
    for (QPushButton* b : {ui->idc_pushButton_check, ui->idc_pushButton_savedocx,
                           ui->idc_pushButton_cal, ui->idc_pushButton_exit}) {
        b->setDisabled(disabled);
    }
}

void IntegratedMainWindow::choose_docx_save_path() {
    // A cancelled dialog leaves docx_path empty, which on_savedocx takes as the sign to stop.
    docx_path = qv::desktop::ask_save_path(this, kSaveTitle, kDocxName, kDocxFilter);
    ui->idc_plainTextEdit_display->appendPlainText(
        QLatin1Char('\n') + qv::framed(qv::kInfo, docx_path.isEmpty()
                                                      ? QStringLiteral("取消选择保存位置")
                                                      : QStringLiteral("选择完成")));
}

void IntegratedMainWindow::on_savedocx() {
    choose_docx_save_path();
    if (docx_path.isEmpty()) {
        return;
    }
    QPlainTextEdit* board = ui->idc_plainTextEdit_display;
    if (!jllsol.cal_text.isEmpty()) {
        // The path moves into a local, so the member is already empty again while the report is
        // being written.
        const QString path = docx_path;
        docx_path.clear();
        // The buttons stay locked until the report's outcome is on the board, so that no other
        // calculation comes between that line and the result the report holds.
        set_btn_is_disable(2);
        // Covers only the start of the writing: if write_to_docx throws, the buttons are freed on
        // the way out.
        auto unlock = qv::on_scope_exit([this] { set_btn_is_disable(0); });
        jllsol.write_to_docx(path, this, [this, board](const QString& mes) {
            board->appendPlainText(qv::time_stamp() + QLatin1Char('\n') +
                                   qv::framed(qv::kInfo, mes));
            set_btn_is_disable(0);
        });
        // From here the callback is responsible for unlocking; without the dismissal the guard
        // would free the buttons as soon as this function returned, possibly before the outcome is
        // known.
        unlock.dismiss();
    } else {
        board->appendPlainText(qv::time_stamp() + QLatin1Char('\n') +
                               qv::framed(qv::kInfo, QStringLiteral("无计算结果可以保存")));
    }
}

} // namespace shortcut
