/*
 * Turns edits of the form into a computed Gilliland point, a chart marker and a report on the
 * board. An edit restarts one timer; when it fires, update_jll_cood takes a single reading of the
 * form, has it checked silently, solves it into jllsol and writes the result to the coordinate
 * fields. The marker is placed from the text of those fields, so typed and computed values take
 * the same path.
 */
#include "shortcut/input_logic.h"

#include "common/board.h"
#include "common/numbers.h"
#include "shortcut/input_record.h"
#include "shortcut/jililan_plot_widget.h"
#include "shortcut/ui_shortcut_form.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <optional>

namespace shortcut {

bool IntegratedMainWindow::check_data(int mode) {
    return check_data(read_shortcut_form(ui), mode);
}

bool IntegratedMainWindow::check_data(const ShortcutCheckInput& in, int mode) {
    // Any mode but 1 counts as silent and leaves the board alone.
    const bool full = mode == 1;
    const qv::CheckReport report =
        check_shortcut_input(in, full ? CheckMode::Full : CheckMode::Silent);

    if (full) {
        QPlainTextEdit* board = ui->idc_plainTextEdit_display;
        board->setPlainText(qv::time_stamp() + QLatin1Char('\n') + check_report_text(report));
        if (!report.passed()) {
            board->appendPlainText(
                qv::time_stamp() + QLatin1Char('\n') +
                qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，无法计算")));
        }
    }
    return report.passed();
}

void IntegratedMainWindow::on_input_changed() {
    debounce_timer->stop();
    debounce_timer->start(kDebounceMs);
}

void IntegratedMainWindow::flush_live_update() {
    if (debounce_timer->isActive()) {
        // Stopped first, or the same update would run again when the timer fires.
        debounce_timer->stop();
        update_jll_cood();
    }
}

void IntegratedMainWindow::update_jll_cood() {
    // Writing the two coordinate fields marks the chart each time, and the update marks once
    // more at its end: the chart is redrawn once, when the update is done.
    const JililanPlotWidget::RedrawBatch batch(*jililan_widget);
    const ShortcutCheckInput in = read_shortcut_form(ui);
    if (!check_data(in, 0)) {
        jililan_widget->clear_marked_point();
        return;
    }
    if (!init_solution(jllsol, in) || !jllsol.cal_jll()) {
        // The fields and the marker keep the last point that could be computed.
        return;
    }
    ui->idc_lineEdit_jllx->setText(qv::num_text(jllsol.jll_X));
    if (!in.manual_y) {
        ui->idc_lineEdit_jlly->setText(qv::num_text(jllsol.jll_Y));
    }
    // setText signals only when the text changes. After bad input has cleared the marker, going
    // back to the old values gives the same texts and no signal, so the marker has to be set here.
    update_plot_marker();
}

void IntegratedMainWindow::on_jll_coordinates_changed() {
    update_plot_marker();
}

void IntegratedMainWindow::update_plot_marker() {
    const std::optional<double> x = qv::to_finite(ui->idc_lineEdit_jllx->text());
    const std::optional<double> y = qv::to_finite(ui->idc_lineEdit_jlly->text());
    if (x && y) {
        jililan_widget->mark_point(*x, *y);
    } else {
        jililan_widget->clear_marked_point();
    }
}

void IntegratedMainWindow::on_checkBox_clicked() {
    if (ui->checkBox->isChecked()) {
        ui->idc_lineEdit_jlly->setEnabled(true);
    } else {
        ui->idc_lineEdit_jlly->setEnabled(false);
        // With the tick gone the reading has manual_y false, so the computed ordinate replaces the
        // typed one.
        update_jll_cood();
    }
}

void IntegratedMainWindow::on_idc_pushButton_check_clicked() {
    flush_live_update();
    check_data(1);
}

} // namespace shortcut
