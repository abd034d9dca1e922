#pragma once

#include "tray_layout/input_check.h"
#include "tray_layout/ui_tray_layout_form.h"

// The rules that keep the tray tab's dependent inputs consistent while the engineer edits the
// form (the values come from tray_layout/rules.h), and the check button's report. Each
// handler takes the form object; the field rules write widgets only (no board, no log).
namespace tray_layout {

// The diameter box's value in mm.
int diameter_of(Ui_MainWindow* ui);

// Update functions.
void update_tb_fenkuaishu(Ui_MainWindow* ui);
void update_tb_lineEdit_lw_BI_D(Ui_MainWindow* ui);
void update_wd(Ui_MainWindow* ui);
void update_lw(Ui_MainWindow* ui);
void update_real_kong_area(Ui_MainWindow* ui);

// Handlers.
void on_taban_cat_changed(Ui_MainWindow* ui);
void on_hole_layout_changed(Ui_MainWindow* ui);
void on_D_changed(Ui_MainWindow* ui);
void on_if_auto_tbfk_clicked(Ui_MainWindow* ui);
void on_if_auto_ws_same_clicked(Ui_MainWindow* ui);
void on_yly_frt_Ws_changed(Ui_MainWindow* ui);
void on_lw_chanded(Ui_MainWindow* ui);
void on_wd_chanded(Ui_MainWindow* ui);
void on_base_lw_clicked(Ui_MainWindow* ui);
void on_base_wd_clicked(Ui_MainWindow* ui);
void tb_lineEdit_real_holes_on_changed(Ui_MainWindow* ui);

// Runs the check on the form's texts (read from the form when none are given): the board gets
// the time stamp and the report as its whole text, and the tab's check flag the outcome.
void tb_check_data(Ui_MainWindow* ui);
void tb_check_data(Ui_MainWindow* ui, const TrayCheckInput& texts);

} // namespace tray_layout
