#pragma once

#include "tray_layout/drawing/tray_records.h"

#include <QString>
#include <QThread>

#include <atomic>

namespace tray_layout {

// The outcome of one tray drawing: whether it was saved, and how many holes were drawn (on a
// failure the holes drawn before it came, 0 when it came before the holes).
struct DrawResult {
    bool ok = false;
    int holes = 0;
    QString cause; // why a failed run failed, in words
};

// Draws one tray layout on the CAD engine: opens the template "kevra/c-tb.dxf" of the working
// folder, draws the tray outline at full size, shrinks it to the sheet of sheetsize ("A1" to
// "A4"), inserts and fills the title frame, draws every valid hole of the chosen arrangement
// and saves the drawing under output_path (made absolute against the working folder). Runs
// on the calling thread and never throws; a failure's cause is logged under "module_tb" and
// nothing is saved. The template is never written.
DrawResult draw_taban(const Taban& taban, const Holes& holes, const QString& output_path,
                      const QString& sheetsize = QStringLiteral("A1"), const Center& center = {});

// The tray drawing worker. It gets both records, the output path the tab's save dialog
// stored, the sheet size and the tray centre at construction, has no parent object and
// reports by argument-less signals emitted on the worker thread (connect them queued):
// every run emits start_signal first and then exactly one of draw_successed_signal and
// draw_failed_signal; holes_total() holds the run's hole count before either is emitted.
// Keep the object alive until its thread has finished.
class tbCADThread : public QThread {
    Q_OBJECT
public:
    tbCADThread(Taban taban, Holes holes, QString output_path,
                QString sheetsize = QStringLiteral("A1"), Center center = {});

    const Taban& taban() const { return taban_; }
    const Holes& holes() const { return holes_; }
    const QString& output_path() const { return output_path_; }
    const QString& sheetsize() const { return sheetsize_; }
    const Center& center() const { return center_; }
    // Number of holes the run drew; 0 from construction until the run ends.
    int holes_total() const { return holes_total_.load(); }
    // Why the run failed, in words (set before draw_failed_signal is emitted).
    const QString& failure_cause() const { return failure_cause_; }

signals:
    void start_signal();
    void draw_successed_signal();
    void draw_failed_signal();

protected:
    void run() override;

private:
    const Taban taban_;
    const Holes holes_;
    const QString output_path_;
    const QString sheetsize_;
    const Center center_;
    std::atomic<int> holes_total_{0};
    QString failure_cause_;
};

} // namespace tray_layout
