#pragma once

#include "shortcut/input_check.h"
#include "shortcut/jll_solution.h"

#include <QMainWindow>
#include <QString>

class QHBoxLayout;
class QTimer;
class QVBoxLayout;

namespace shortcut {

class JililanPlotWidget;
class Ui_MainWindow;

// The shortcut-method tab window. It is never shown itself: central_widget, the form on the
// left and the Gilliland chart on the right, is the page of tab 4. Half a second after the
// last edit of the six inputs it recomputes the Gilliland point and moves the chart's marker;
// its buttons check the inputs, calculate, save the report and end the program. This file's
// .cpp builds the page and makes the connections; the form is read in input_record.cpp, the
// live update, the marker, the manual-Y box and the check are defined in input_logic.cpp, and
// the calculation, the lock function and the report in run_control.cpp.
class IntegratedMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit IntegratedMainWindow(QWidget* parent = nullptr);
    ~IntegratedMainWindow() override;

    // The shared number test.
    static bool is_number(const QString& text);

    // Applies the input rules to the form's texts (read from the form when none are given);
    // mode 1 also judges the Gilliland fields and the minimum reflux and writes the numbered
    // report to the board, mode 0 is silent.
    bool check_data(int mode = 1);
    bool check_data(const ShortcutCheckInput& in, int mode = 1);

    // The handlers, connected explicitly (none by name).
    void on_input_changed();
    void update_jll_cood();
    void on_jll_coordinates_changed();
    void update_plot_marker();
    void on_checkBox_clicked();
    void on_idc_pushButton_check_clicked();
    void on_idc_pushButton_cal_clicked();
    void set_btn_is_disable(int mode);
    void choose_docx_save_path();
    void on_savedocx();

    QString docx_path;
    JllSololution jllsol;
    Ui_MainWindow* ui = nullptr;
    QWidget* central_widget = nullptr;
    QHBoxLayout* main_layout = nullptr;
    QWidget* left_widget = nullptr;
    QVBoxLayout* left_layout = nullptr;
    JililanPlotWidget* jililan_widget = nullptr;
    QTimer* debounce_timer = nullptr;

private:
    void init_window();
    void setup_layout();
    void jllcal_n_initui();
    void bind_signal();
    // Runs a live update that is still waiting for its timer, so that an action judges the
    // values computed from the inputs as they stand.
    void flush_live_update();
    QString summary_line() const;
    // Runs a handler; anything it throws ends up as a framed failure line on the board.
    template <typename F> void guarded(F f);
};

} // namespace shortcut
