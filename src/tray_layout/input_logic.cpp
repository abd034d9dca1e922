/*
 * Keeps the tray form's dependent fields in step with the ones the user edits, and runs the input
 * check. Handlers react to one widget and call the update functions, which read the current texts,
 * compute through helpers and write the result back. Chord length lw and downcomer width Wd
 * determine each other through the diameter; the checked radio button names the source, and each
 * update returns at once unless its own button is checked. The check stores its verdict in the tab
 * state for later use.
 */
#include "tray_layout/input_logic.h"

#include "common/board.h"
#include "common/numbers.h"
#include "tray_layout/drawing/tray_records.h"
#include "tray_layout/input_record.h"
#include "tray_layout/rules.h"
#include "tray_layout/tab_state.h"

namespace tray_layout {

// Text that is not a whole number, including an empty box, gives 0.
int diameter_of(Ui_MainWindow* ui) {
    // The box offers whole numbers from 300 to 4000 only.
    return ui->tb_comboBox_D->currentText().toInt();
}

// ---------------------------------------------------------------------------------------
// Update functions

void update_tb_fenkuaishu(Ui_MainWindow* ui) {
    const QString count = auto_panel_count(diameter_of(ui));
    // With the box unchecked, the panel count chosen by hand stays as it is.
    if (ui->tb_checkBox_IF_auto_tbfk->isChecked()) {
        ui->tb_comboBox_taban_fenkuai->setCurrentText(count);
    }
}

void update_tb_lineEdit_lw_BI_D(Ui_MainWindow* ui) {
    ui->tb_lineEdit_lw_BI_D->setText(lw_ratio_text(ui->tb_lineEdit_lw->text(), diameter_of(ui)));
}

void update_wd(Ui_MainWindow* ui) {
    // This guard and its counterpart in update_lw keep a computed value from being calculated back
    // into the field it came from.
    if (!ui->tb_radioButton_base_lw->isChecked()) {
        return;
    }
    ui->tb_lineEdit_Wd->setText(wd_from_lw(ui->tb_lineEdit_lw->text(), diameter_of(ui)));
}

void update_lw(Ui_MainWindow* ui) {
    if (!ui->tb_radioButton_base_wd->isChecked()) {
        return;
    }
    ui->tb_lineEdit_lw->setText(lw_from_wd(ui->tb_lineEdit_Wd->text(), diameter_of(ui)));
}

void update_real_kong_area(Ui_MainWindow* ui) {
    const std::optional<QString> area =
        open_area_text(ui->tb_lineEdit_real_holes->text(), ui->tb_lineEdit_hole_d0->text());
    // Without a result the field keeps its previous text.
    if (area) {
        ui->tb_lineEdit_real_kong_area->setText(*area);
    }
}

// ---------------------------------------------------------------------------------------
// Handlers

void on_taban_cat_changed(Ui_MainWindow* ui) {
    if (ui->tb_comboBox_taban_cat->currentText() == kSieveTray) {
        ui->tb_lineEdit_hole_d0->clear();
        ui->tb_lineEdit_hole_d0->setEnabled(true);
        return;
    }
    // Every category other than the sieve tray gets the preset hole diameter and the staggered
    // equilateral arrangement.
    ui->tb_lineEdit_hole_d0->setText(kValveHoleDiameter);
    ui->tb_comboBox_hole_layout->setCurrentText(kRegularStaggered);
}

void on_hole_layout_changed(Ui_MainWindow* ui) {
    const QString arrangement = ui->tb_comboBox_hole_layout->currentText();
    if (arrangement == kRegularStaggered || arrangement == kRegularInline) {
        ui->tb_lineEdit_dysjx_di->setEnabled(false);
        ui->tb_lineEdit_dysjx_h->setEnabled(false);
        // Fields the arrangement does not use are emptied as well as disabled, because
        // check_tray_input still compares any number left in them.
        ui->tb_lineEdit_dysjx_di->clear();
        ui->tb_lineEdit_dysjx_h->clear();
        ui->tb_lineEdit_hole_dstnce->setEnabled(true);
        return;
    }
    ui->tb_lineEdit_dysjx_di->setEnabled(true);
    ui->tb_lineEdit_dysjx_h->setEnabled(true);
    ui->tb_lineEdit_hole_dstnce->setEnabled(false);
    ui->tb_lineEdit_hole_dstnce->clear();
}

void on_D_changed(Ui_MainWindow* ui) {
    update_tb_fenkuaishu(ui);
    update_tb_lineEdit_lw_BI_D(ui);
    // Both are called without asking which field is the base; their own guards decide which one
    // writes.
    update_wd(ui);
    update_lw(ui);
}

void on_if_auto_tbfk_clicked(Ui_MainWindow* ui) {
    if (ui->tb_checkBox_IF_auto_tbfk->isChecked()) {
        ui->tb_comboBox_taban_fenkuai->setEnabled(false);
        update_tb_fenkuaishu(ui);
    } else {
        // The last automatic count stays selected as the starting point for a manual choice.
        ui->tb_comboBox_taban_fenkuai->setEnabled(true);
    }
}

void on_if_auto_ws_same_clicked(Ui_MainWindow* ui) {
    if (ui->checkBox_IF_auto_ws_same->isChecked()) {
        ui->tb_lineEdit_jky_behd_Ws->setEnabled(false);
        // Copied at once, since on_yly_frt_Ws_changed mirrors the width only at the next edit.
        ui->tb_lineEdit_jky_behd_Ws->setText(ui->tb_lineEdit_yly_frt_Ws->text());
    } else {
        ui->tb_lineEdit_jky_behd_Ws->setEnabled(true);
    }
}

void on_yly_frt_Ws_changed(Ui_MainWindow* ui) {
    if (ui->checkBox_IF_auto_ws_same->isChecked()) {
        ui->tb_lineEdit_jky_behd_Ws->setText(ui->tb_lineEdit_yly_frt_Ws->text());
    }
}

void on_lw_chanded(Ui_MainWindow* ui) {
    update_tb_lineEdit_lw_BI_D(ui);
    update_wd(ui);
}

void on_wd_chanded(Ui_MainWindow* ui) {
    update_lw(ui);
}

void on_base_lw_clicked(Ui_MainWindow* ui) {
    if (!ui->tb_radioButton_base_lw->isChecked()) {
        return;
    }
    ui->tb_lineEdit_lw->setEnabled(true);
    ui->tb_lineEdit_Wd->setEnabled(false);
    // Drops the old width before it is recomputed from lw, which is the source from now on.
    ui->tb_lineEdit_Wd->clear();
    update_wd(ui);
}

void on_base_wd_clicked(Ui_MainWindow* ui) {
    if (!ui->tb_radioButton_base_wd->isChecked()) {
        return;
    }
    ui->tb_lineEdit_lw->setEnabled(false);
    ui->tb_lineEdit_Wd->setEnabled(true);
    ui->tb_lineEdit_lw->clear();
    update_lw(ui);
    // Wd may hold the no-solution text instead of a number; it is removed now that the user is to
    // type there.
    if (ui->tb_lineEdit_Wd->text() == kNoRealSolution) {
        ui->tb_lineEdit_Wd->clear();
    }
}

void tb_lineEdit_real_holes_on_changed(Ui_MainWindow* ui) {
    update_real_kong_area(ui);
}

void tb_check_data(Ui_MainWindow* ui) {
    tb_check_data(ui, check_input_of(ui));
}

void tb_check_data(Ui_MainWindow* ui, const TrayCheckInput& texts) {
    const QStringList failures = check_tray_input(texts).failures();
    // The flag and the board text come from the same list, so they cannot disagree.
    state_of(ui).tb_is_data_right = failures.isEmpty();
    qv::board_start(ui->tb_plainTextEdit_messageboard, check_report_text(failures));
}

} // namespace tray_layout
