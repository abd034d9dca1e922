#pragma once

#include "plate_by_plate/cal_solution.h"
#include "plate_by_plate/input_check.h"

#include <QMainWindow>
#include <memory>
#include <optional>

#include "plate_by_plate/ui_plate_by_plate_form.h"

namespace plate_by_plate {

class StairChartWriter;

// The plate-by-plate tab window; its form's centralwidget is the page of tab 2, the window
// itself is never shown. This file's .cpp builds the form and wires the buttons; the form is
// read in input_record.cpp, and the run (lock, check, calculation, save dialogs, chart and
// report) is defined in run_control.cpp.
class caltnMainWindow : public QMainWindow {
    Q_OBJECT
public:
    caltnMainWindow();
    ~caltnMainWindow() override;

    // The tab's initialisation hook: the form's built state stands as it is.
    void ui_init() {}
    void bind_signal();
    // Any non-zero mode disables the four buttons, 0 enables them.
    void set_btn_is_disable(int mode);
    // Runs the input check on the form's texts (read from the form when none are given); on
    // failure writes the numbered report to the board.
    bool check_data();
    bool check_data(const PlateInputs& in);
    void on_cal_start();
    void choose_jieti_save_path();
    void choose_docx_save_path();
    void on_savedocx();
    void on_plot();
    static bool is_number(const QString& s);

    // The latest complete calculation whose input check passed, or none.
    std::unique_ptr<CalSolution> calsloution;
    // The paths asked for by the last report and chart requests (empty text after a cancel).
    std::optional<QString> docx_path;
    std::optional<QString> jieti_path;
    Ui_MainWindow* ui;

private:
    // End handler of a chart writer for the chosen path: reports on the board whether the
    // picture was saved and hands it to the image viewer.
    void on_chart_written(StairChartWriter* writer, const QString& path);
    void append(const QString& text);
    QWidget* dialog_parent() const;
};

} // namespace plate_by_plate
