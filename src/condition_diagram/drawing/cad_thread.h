#pragma once

#include "condition_diagram/drawing/condition_diagram_input.h"

#include <QString>
#include <QThread>

namespace condition_diagram {

struct RunQuantities;

// Draws one process-condition diagram on the CAD engine: opens the template
// "kevra/c - COPY.dxf" of the working folder, draws the column at full size, shrinks it to
// the sheet, fills the title block and saves the drawing under output_path (made absolute
// against the working folder). Runs on the calling thread and never throws: true when the
// drawing was saved and the engine released, false after any failure, whose cause is logged
// under the logger "module" and, when `cause` is given, stored there in words. When
// `overrun` is given it receives, for a saved drawing, sheet_overrun_text of the run's own
// scale (empty where the column fits its sheet). Nothing is written into the template folder.
bool draw_conditiondiagram(const ConditionDiagramInput& input, const QString& output_path,
                           QString* cause = nullptr, QString* overrun = nullptr);

// What the board says instead of "绘制完成" when the drawing does not fit its sheet's frame
// even at the smallest scale (the drawing is still saved): from the run's settled scale `q`;
// empty when the column fits.
QString sheet_overrun_text(const ConditionDiagramInput& input, const RunQuantities& q);

// The condition-diagram drawing worker. It gets the whole input and the output path (the
// path the tab's save dialog stored) at construction, has no parent object and reports by
// argument-less signals, emitted on the worker thread (connect them queued to the tab):
// every run emits start_signal first and then exactly one of draw_successed_signal and
// draw_failed_signal. Keep the object alive until its thread has finished.
class CADThread : public QThread {
    Q_OBJECT
public:
    CADThread(ConditionDiagramInput input, QString output_path);

    const ConditionDiagramInput& input() const { return input_; }
    const QString& output_path() const { return output_path_; }
    // Why the run failed, in words (set before draw_failed_signal is emitted).
    const QString& failure_cause() const { return failure_cause_; }
    // The warning of a drawing saved though it overruns its sheet's frame at every scale
    // (sheet_overrun_text; set before draw_successed_signal is emitted, empty where the
    // column fits).
    const QString& sheet_overrun() const { return sheet_overrun_; }

signals:
    void start_signal();
    void draw_successed_signal();
    void draw_failed_signal();

protected:
    void run() override;

private:
    const ConditionDiagramInput input_;
    const QString output_path_;
    QString failure_cause_;
    QString sheet_overrun_;
};

} // namespace condition_diagram
