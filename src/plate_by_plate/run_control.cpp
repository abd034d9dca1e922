/*
 * Locks the buttons, checks the form, runs the calculation and puts the outcome on the board, then
 * makes the report and chart from the stored result. The calculation ends within on_cal_start,
 * while report and chart report back through callbacks, so their button lock can outlast the
 * method that set it. calsloution links the steps: on_cal_start fills or clears it, and
 * on_savedocx and on_plot stop with a message without it. For the chart, control goes from on_plot
 * to the StairChartWriter thread and returns through on_chart_written.
 */
#include "plate_by_plate/run_control.h"

#include "common/board.h"
#include "common/desktop.h"
#include "common/scope_guard.h"
#include "plate_by_plate/input_record.h"
#include "plate_by_plate/stair_chart.h"

#include <exception>

namespace plate_by_plate {

namespace {
// Decodes as UTF-8 because messages such as those thrown in stair_chart.cpp hold Chinese text.
QString error_text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}
} // namespace

// The lock is a state, not a count: one call with 0 enables the buttons however often they were
// disabled.
void caltnMainWindow::set_btn_is_disable(int mode) {
    const bool disabled = mode != 0;
    ui->pushButton_cal->setDisabled(disabled);
    ui->pushButton_savedocx->setDisabled(disabled);
    ui->pushButton_savecurve->setDisabled(disabled);
    ui->pushButton_exit->setDisabled(disabled);
}

void caltnMainWindow::append(const QString& text) {
    ui->plainTextEdit_display->appendPlainText(text);
}

// This window is never shown, so dialogs take as parent the top-level window that holds the form's
// page.
QWidget* caltnMainWindow::dialog_parent() const {
    return ui->centralwidget->window();
}

bool caltnMainWindow::check_data() {
    return check_data(read_plate_form(ui));
}

bool caltnMainWindow::check_data(const PlateInputs& in) {
    const qv::CheckReport report = check_inputs(in);
    if (report.passed()) {
        return true;
    }
    // Replaces the whole board, while the verdict after it is appended below the report.
    ui->plainTextEdit_display->setPlainText(qv::time_stamp() + QStringLiteral("\n") +
                                            check_report_text(report));
    append(qv::time_stamp() + QLatin1Char('\n') +
           qv::framed(qv::kFailed, QStringLiteral("数据检查不通过，无法计算")));
    return false;
}

void caltnMainWindow::on_cal_start() {
    set_btn_is_disable(2);
    // Unlocks on every way out, including the early returns and an exception.
    const auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
    try {
        // The form is read once, so the check and the calculation work on the same texts.
        const PlateInputs in = read_plate_form(ui);
        // A failed check leaves calsloution alone, so an earlier result can still be charted or
        // reported; a stepping that stops early clears it.
        if (!check_data(in)) {
            return;
        }
        std::unique_ptr<CalSolution> solution = solution_of(in);
        // Taken before cal(), so the board shows when the calculation began.
        const QString stamp = qv::time_stamp();
        const int total = solution->cal();
        if (!solution->complete()) {
            // A stepping that stopped early is no result: nothing of it may be charted or
            // reported as if it were complete.
            calsloution.reset();
            ui->plainTextEdit_display->setPlainText(stamp + QLatin1Char('\n') +
                                                    qv::framed(qv::kFailed, solution->stop_reason));
            return;
        }
        // After the move solution is null, so the lines below must read the result through
        // calsloution.
        calsloution = std::move(solution);
        ui->plainTextEdit_display->setPlainText(
            stamp + QLatin1Char('\n') + qv::framed(qv::kDone, QStringLiteral("计算完成！")) +
            QLatin1Char('\n') + summary_line(*calsloution, total));
        append(QStringLiteral("\n计算过程如下：\n"));
        append(calsloution->cal_text);
    } catch (const std::exception& e) {
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("计算时出错: ") + error_text(e)));
    }
}

void caltnMainWindow::choose_jieti_save_path() {
    jieti_path = qv::desktop::ask_save_path(dialog_parent(), kSaveTitle, kChartName, kChartFilter);
    append(QLatin1Char('\n') + qv::framed(qv::kInfo, jieti_path->isEmpty()
                                                         ? QStringLiteral("取消选择保存位置")
                                                         : QStringLiteral("选择完成")));
}

void caltnMainWindow::choose_docx_save_path() {
    docx_path = qv::desktop::ask_save_path(dialog_parent(), kSaveTitle, kDocxName, kDocxFilter);
    append(QLatin1Char('\n') + qv::framed(qv::kInfo, docx_path->isEmpty()
                                                         ? QStringLiteral("取消选择保存位置")
                                                         : QStringLiteral("选择完成")));
}

void caltnMainWindow::on_savedocx() {
    try {
        // The path is asked for first, so the message about a missing result appears only after a
        // path was chosen.
        choose_docx_save_path();
        if (docx_path->isEmpty()) {
            return;
        }
        if (!calsloution || calsloution->cal_text.isEmpty()) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kInfo, QStringLiteral("无计算结果可以保存")));
            return;
        }
        // The request is used up here: the local copy serves this run and the member is cleared.
        const QString path = *docx_path;
        docx_path.reset();
        // The board gets the result once the desktop's program has the report, or has not; until
        // then the buttons stay locked, so that no other calculation comes between the report's
        // result and the calculation it holds.
        set_btn_is_disable(2);
        // Covers a throw before the callback has taken over the unlocking. Unwinding then enables
        // the buttons before the catch block below writes its message.
        auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
        calsloution->write_to_docx(path, this, [this](const QString& result) {
            append(qv::time_stamp() + QLatin1Char('\n') + qv::framed(qv::kInfo, result));
            set_btn_is_disable(0);
        });
        // From here the callback alone unlocks; without the dismissal the buttons would be enabled
        // as soon as this method returns.
        unlock.dismiss();
    } catch (const std::exception& e) {
        // Needed when the throw came before the reset above, so that no used path stays behind.
        docx_path.reset();
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("保存docx文件时出错: ") + error_text(e)));
    }
}

void caltnMainWindow::on_plot() {
    try {
        choose_jieti_save_path();
        if (jieti_path->isEmpty()) {
            return;
        }
        if (!calsloution || calsloution->cal_text.isEmpty()) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kInfo, QStringLiteral("无法绘制：无计算结果")));
            return;
        }
        const QString path = *jieti_path;
        jieti_path.reset();
        // The chart is drawn here; encoding and writing the picture run on a worker, so the
        // window answers at once and the board reports when the picture is saved. The buttons
        // stay locked until the image viewer's outcome is on the board, which then stands under
        // the calculation the chart shows.
        set_btn_is_disable(2);
        auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
        StairChartWriter* writer = nullptr;
        // A separate try lets the message name the chosen path; the return then unlocks through
        // the guard.
        try {
            writer = calsloution->plot_curve(path, this);
        } catch (const std::exception& e) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kFailed, QStringLiteral("阶梯图无法绘制或保存（") + path +
                                               QStringLiteral("）: ") + error_text(e)));
            return;
        }
        // Connected before start(), since a writer that finished first would leave its end
        // unhandled and the buttons locked. With this as context the handler runs on the window's
        // thread, where it may touch the widgets.
        connect(writer, &QThread::finished, this,
                [this, writer, path]() { on_chart_written(writer, path); });
        writer->start();
        // The writer's end handler unlocks.
        unlock.dismiss();
    } catch (const std::exception& e) {
        jieti_path.reset();
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("绘制阶梯图时出错: ") + error_text(e)));
    }
}

void caltnMainWindow::on_chart_written(StairChartWriter* writer, const QString& path) {
    // finished is emitted from the ending thread just before it is completely done; waiting makes
    // sure that deleting the writer does not destroy a running QThread.
    writer->wait();
    // Releases the writer on every path. Deletion waits for the event loop, so the writer stays
    // valid for the rest of this method.
    const auto release = qv::on_scope_exit([writer]() { writer->deleteLater(); });
    auto unlock = qv::on_scope_exit([this]() { set_btn_is_disable(0); });
    try {
        if (!writer->error().isEmpty()) {
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kFailed, QStringLiteral("阶梯图无法绘制或保存（") + path +
                                               QStringLiteral("）: ") + writer->error()));
            return;
        }
        // Both lines follow once the image viewer has the picture, or has not.
        CalSolution::show_chart(*writer, this, [this](const QString& result) {
            // This can run after on_chart_written has returned and the writer is gone, so it uses
            // only the window and the result text.
            append(qv::time_stamp() + QLatin1Char('\n') +
                   qv::framed(qv::kDone, QStringLiteral("绘制完成")));
            append(QLatin1Char('\n') + qv::framed(qv::kInfo, result));
            set_btn_is_disable(0);
        });
        // Reached only when show_chart did not throw; otherwise the guard still unlocks.
        unlock.dismiss();
    } catch (const std::exception& e) {
        append(qv::time_stamp() + QLatin1Char('\n') +
               qv::framed(qv::kFailed, QStringLiteral("绘制阶梯图时出错: ") + error_text(e)));
    }
}

} // namespace plate_by_plate
