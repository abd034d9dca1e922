#pragma once

#include "condition_diagram/input_check.h"
#include "condition_diagram/ui_condition_diagram_form.h"

// The rules that keep the condition-diagram form's dependent entries consistent while the
// engineer edits it (the values come from condition_diagram/rules.h and tables.h), and the
// check button's report: plain functions on the form object, reached through the connections
// of bind_control.
namespace condition_diagram {

// Coupling of the column geometry.
void update_ft(Ui_MainWindow* ui);
void update_dr(Ui_MainWindow* ui);
void update_rk_num_fbu(Ui_MainWindow* ui);
QString cal_total_h(Ui_MainWindow* ui);
void update_total_h(Ui_MainWindow* ui);

// Nozzle pipe sizes from the nominal diameters.
void update_tuben_size(Ui_MainWindow* ui, int nozzle); // nozzle 1..5
void update_tuben1_size(Ui_MainWindow* ui);
void update_tuben2_size(Ui_MainWindow* ui);
void update_tuben3_size(Ui_MainWindow* ui);
void update_tuben4_size(Ui_MainWindow* ui);
void update_tuben5_size(Ui_MainWindow* ui);

// Davit group.
void update_david(Ui_MainWindow* ui);
void update_dz_s(Ui_MainWindow* ui);

// Handlers.
void checkbox_sta_ft_on_clicked(Ui_MainWindow* ui, bool checked);
void combobox_d_on_textchanged(Ui_MainWindow* ui);
void checkbox_rksk_numfbu_on_clicked(Ui_MainWindow* ui, bool checked);
void checkbox_if_nodz_on_clicked(Ui_MainWindow* ui, bool checked);
void checkbox_if_autodz_on_toggled(Ui_MainWindow* ui, bool checked);
void combobox_dz_w_on_textchanged(Ui_MainWindow* ui);
void spinbox_np_on_value_changed(Ui_MainWindow* ui);
void spinbox_nf_on_value_changed(Ui_MainWindow* ui);
void combobox_hf_on_value_changed(Ui_MainWindow* ui);
void lineedit_ht_on_text_changed(Ui_MainWindow* ui);
void lineedit_hd_on_text_changed(Ui_MainWindow* ui);
void lineedit_hb_on_text_changed(Ui_MainWindow* ui);
void lineedit_h2_on_text_changed(Ui_MainWindow* ui);
void lineedit_H1_on_text_changed(Ui_MainWindow* ui);
void lineedit_h1_on_text_changed(Ui_MainWindow* ui);
void spinbox_nr_on_value_changed(Ui_MainWindow* ui);
void combobox_hr_on_value_changed(Ui_MainWindow* ui);
void combobox_tuben1_dn_on_value_changed(Ui_MainWindow* ui);
void combobox_tuben2_dn_on_value_changed(Ui_MainWindow* ui);
void combobox_tuben3_dn_on_value_changed(Ui_MainWindow* ui);
void combobox_tuben4_dn_on_value_changed(Ui_MainWindow* ui);
void combobox_tuben5_dn_on_value_changed(Ui_MainWindow* ui);

// Runs the input check on the form's texts (read from the form when none are given): the
// board gets the report as its whole text, and the tab's check flag the outcome.
void check_data(Ui_MainWindow* ui);
void check_data(Ui_MainWindow* ui, const CheckInput& in);
void pushbutton_check_on_clicked(Ui_MainWindow* ui);

} // namespace condition_diagram
