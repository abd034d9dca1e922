#pragma once

#include "graphical/fig_cad_thread.h"
#include "graphical/fig_cal_solution.h"
#include "graphical/input_record.h"
#include "graphical/vle_table.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <optional>

#include "graphical/ui_graphical_form.h"

class QTableWidgetItem;

namespace graphical {

class VLEImportWindow;
class VLESystemSelectWindow;

// The program log's set-up, as start-up makes it (folder Log, Log/qvmain.log and the console
// at INFO); once the program log is configured it adds nothing.
void setup_fig_logging();

// The graphical-method tab window; its form's centralwidget is the page of tab 3, the window
// itself is never shown. A run checks the VLE table and the operating lines, asks for the
// drawing's path, counts the stages and has the stage-diagram worker draw them.
class FigMainWindow : public QMainWindow {
    Q_OBJECT
public:
    FigMainWindow();
    ~FigMainWindow() override;

    // The window's own part (fig_main_window.cpp): building the form, the connections and
    // the two VLE data windows, which write into the form's table.
    void ui_init();
    void bind_signal();
    void on_upload_vle_by_xlsx();
    void on_choose_crt_vle();
    // After a workbook import: what was read, and what was left unread, on the board.
    void report_import(const QStringList& lines);

    // The VLE table as texts (see vle_table.h; input_record.cpp).
    TextTable get_table_raw_data() const;

    // The run (run_control.cpp). Any non-zero mode disables the six action widgets, 0
    // enables them.
    void set_btn_is_disable(int mode);
    // The input check on the run's record: true when every rule holds; otherwise the
    // numbered report replaces the board and the result is false. Sets equalibru_data when
    // it reaches the pinch test.
    bool check_data(const FigForm& form);
    static bool is_number(const QString& s);
    // Lock, read the form, check, drawing path, stage count, worker start.
    void on_cal_start();
    void choose_fig_save_path();
    void on_fig_start();
    void on_pdf_start();
    void on_pdf_timeout();
    void on_figcad_failed();
    void on_figcad_success();
    void choose_docx_save_path();
    void on_savedocx();

    // Table editing (input_logic.cpp); the shortcuts and the key filter that reach it are
    // the window's.
    void check_and_add_column(QTableWidgetItem* item);
    void copy_selected_cells();
    void paste_from_clipboard();
    void clear_selected_cells();
    void handle_backspace();
    void show_context_menu(const QPoint& pos);
    void setup_shortcuts();
    bool eventFilter(QObject* obj, QEvent* event) override;

    // The worker of the current or latest run (kept until the next run replaces it).
    FigCADThread* figCADthread() const { return fig_cad_thread_.get(); }

    // Run state.
    std::shared_ptr<FigCalSolution> calsloution;
    std::optional<QString> docx_path;
    std::optional<QString> fig_path;
    std::optional<PointList> equalibru_data;
    VLEImportWindow* vle_import_window = nullptr;
    VLESystemSelectWindow* vle_system_select_window = nullptr;
    Ui_MainWindow* ui;

private:
    void append(const QString& text);
    QWidget* dialog_parent() const;
    void start_figcadthread(const QString& path, bool if_print);

    std::unique_ptr<FigCADThread> fig_cad_thread_;
};

} // namespace graphical
