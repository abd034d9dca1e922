/*
 * Keeps the dependent fields of the condition-diagram form in step with the fields they derive
 * from, and puts the input check's report on the board. A handler calls one or more update
 * functions, which read the widgets, ask the rules or tables for the values and write them back
 * into other widgets. The automatic updates for head, trays and davit return at once while their
 * tick box is off, so hand entries stay. Where one value feeds another the order counts: head and
 * tray count are settled before the total height is summed. The check leaves its outcome in the
 * tab state, where the draw run reads it.
 */
#include "condition_diagram/input_logic.h"

#include "common/board.h"
#include "common/numbers.h"
#include "condition_diagram/input_record.h"
#include "condition_diagram/rules.h"
#include "condition_diagram/tab_state.h"
#include "condition_diagram/tables.h"

namespace condition_diagram {

namespace {

struct NozzleWidgets {
    QComboBox* dn;
    QLineEdit* od;
    QLineEdit* th;
};

// Nozzles are numbered from 1. The default branch serves N5, so a k outside 1..5 would also get
// N5's widgets.
NozzleWidgets nozzle(Ui_MainWindow* ui, int k) {
    switch (k) {
    case 1:
        return {ui->comboBox_tubeN1_DN, ui->lineEdit_tubeN1_DO, ui->lineEdit_tubeN1_Th};
    case 2:
        return {ui->comboBox_tubeN2_DN, ui->lineEdit_tubeN2_DO, ui->lineEdit_tubeN2_Th};
    case 3:
        return {ui->comboBox_tubeN3_DN, ui->lineEdit_tubeN3_DO, ui->lineEdit_tubeN3_Th};
    case 4:
        return {ui->comboBox_tubeN4_DN, ui->lineEdit_tubeN4_DO, ui->lineEdit_tubeN4_Th};
    default:
        return {ui->comboBox_tubeN5_DN, ui->lineEdit_tubeN5_DO, ui->lineEdit_tubeN5_Th};
    }
}

// The combo boxes hold whole-number items only.
int combo_int(const QComboBox* box) {
    // Text that is no whole number gives 0, and the callers then look up or compute with a
    // diameter of 0.
    return box->currentText().toInt();
}
double combo_num(const QComboBox* box) {
    return qv::to_number(box->currentText()).value_or(0);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Column geometry

void update_ft(Ui_MainWindow* ui) {
    if (!ui->checkBox_sta_FT->isChecked()) {
        return;
    }
    // D = 1600 gives h1 = 25 and H1 = 25 + 400 = 425; D = 2400 gives h1 = 40 and H1 = 40 + 600 =
    // 640.
    const auto [h1, H1] = standard_head(combo_int(ui->comboBox_D));
    ui->lineEdit_h1->clear();
    ui->lineEdit_h1->setText(QString::number(h1));
    ui->lineEdit_H1->clear();
    ui->lineEdit_H1->setText(QString::number(H1));
}

// Ticking locks both head fields and fills them at once; unticking unlocks them and leaves the
// last standard values as a starting point for hand entry.
void checkbox_sta_ft_on_clicked(Ui_MainWindow* ui, bool checked) {
    ui->lineEdit_H1->setDisabled(checked);
    ui->lineEdit_h1->setDisabled(checked);
    if (checked) {
        const auto [h1, H1] = standard_head(combo_int(ui->comboBox_D));
        ui->lineEdit_h1->clear();
        ui->lineEdit_h1->setText(QString::number(h1));
        ui->lineEdit_H1->clear();
        ui->lineEdit_H1->setText(QString::number(H1));
    }
}

// The two hole types have separate diameter lists, so a switch drops the old choice and starts
// from the smallest size, 450 or 100.
void update_dr(Ui_MainWindow* ui) {
    ui->comboBox_DR->clear();
    if (ui->radioButton_RK->isChecked()) {
        ui->comboBox_DR->addItems(
            {QStringLiteral("450"), QStringLiteral("500"), QStringLiteral("600")});
    } else {
        ui->comboBox_DR->addItems({QStringLiteral("100"), QStringLiteral("150"),
                                   QStringLiteral("200"), QStringLiteral("250")});
    }
    ui->comboBox_DR->setCurrentIndex(0);
}

// Count and list come from the same result, so they agree: NP = 20 and NF = 10 give trays 3, 10
// and 17, hence NR = 3 and the text "3,10,17".
void update_rk_num_fbu(Ui_MainWindow* ui) {
    if (!ui->checkBox_RKSK_NUMFBU->isChecked()) {
        return;
    }
    ui->spinBox_NR->clear();
    ui->lineEdit_RK_FBU->clear();
    const QList<int> trays = cal_rk_num_fbu(ui->spinBox_NP->value(), ui->spinBox_NF->value());
    ui->spinBox_NR->setValue(static_cast<int>(trays.size()));
    QStringList texts;
    for (int t : trays) {
        texts << QString::number(t);
    }
    ui->lineEdit_RK_FBU->setText(texts.join(QLatin1Char(',')));
}

void checkbox_rksk_numfbu_on_clicked(Ui_MainWindow* ui, bool checked) {
    ui->spinBox_NR->setDisabled(checked);
    ui->lineEdit_RK_FBU->setDisabled(checked);
    if (checked) {
        // This call tests the tick box again, so it fills the fields only if the box is already
        // ticked when the handler runs.
        update_rk_num_fbu(ui);
    }
}

// Hands over the six line edits as raw text, so that a half-typed entry shows up as incomplete
// input instead of counting as 0. The sum itself is made by the overload that takes a HeightInput.
QString cal_total_h(Ui_MainWindow* ui) {
    HeightInput in;
    in.HT = ui->lineEdit_HT->text();
    in.HD = ui->lineEdit_HD->text();
    in.HB = ui->lineEdit_HB->text();
    in.H2 = ui->lineEdit_H2->text();
    in.H1 = ui->lineEdit_H1->text();
    in.h1 = ui->lineEdit_h1->text();
    in.NP = ui->spinBox_NP->value();
    in.NR = ui->spinBox_NR->value();
    in.HF = combo_num(ui->comboBox_HF);
    in.HR = combo_num(ui->comboBox_HR);
    return condition_diagram::cal_total_h(in);
}

void update_total_h(Ui_MainWindow* ui) {
    ui->lineEdit_H->setText(cal_total_h(ui));
}

// The head goes first because the total height reads H1 from the field that update_ft has just
// written.
void combobox_d_on_textchanged(Ui_MainWindow* ui) {
    update_ft(ui);
    update_total_h(ui);
    update_david(ui);
}

void spinbox_np_on_value_changed(Ui_MainWindow* ui) {
    update_rk_num_fbu(ui);
    update_total_h(ui);
}

// NF is no term of the height, but it can change the number of hole trays, which is. With NP = 15,
// NF = 1 gives three trays (2, 8, 15) and NF = 2 gives two (2, 9).
void spinbox_nf_on_value_changed(Ui_MainWindow* ui) {
    update_rk_num_fbu(ui);
    update_total_h(ui);
}

void spinbox_nr_on_value_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void combobox_hf_on_value_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void combobox_hr_on_value_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void lineedit_ht_on_text_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void lineedit_hd_on_text_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void lineedit_hb_on_text_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void lineedit_h2_on_text_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void lineedit_H1_on_text_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}
void lineedit_h1_on_text_changed(Ui_MainWindow* ui) {
    update_total_h(ui);
}

// ---------------------------------------------------------------------------------------
// Nozzle pipe sizes

void update_tuben_size(Ui_MainWindow* ui, int k) {
    const NozzleWidgets w = nozzle(ui, k);
    const auto dn = qv::to_number(w.dn->currentText());
    const auto size = dn ? tube_size(*dn) : std::nullopt;
    // With an unreadable or unlisted nominal diameter the outside diameter and wall keep their
    // previous values.
    if (!size) {
        return;
    }
    w.od->setText(qv::compact_num_text(size->outside_diameter));
    w.th->setText(qv::compact_num_text(size->wall_thickness));
}

void update_tuben1_size(Ui_MainWindow* ui) {
    update_tuben_size(ui, 1);
}
void update_tuben2_size(Ui_MainWindow* ui) {
    update_tuben_size(ui, 2);
}
void update_tuben3_size(Ui_MainWindow* ui) {
    update_tuben_size(ui, 3);
}
void update_tuben4_size(Ui_MainWindow* ui) {
    update_tuben_size(ui, 4);
}
void update_tuben5_size(Ui_MainWindow* ui) {
    update_tuben_size(ui, 5);
}
void combobox_tuben1_dn_on_value_changed(Ui_MainWindow* ui) {
    update_tuben1_size(ui);
}
void combobox_tuben2_dn_on_value_changed(Ui_MainWindow* ui) {
    update_tuben2_size(ui);
}
void combobox_tuben3_dn_on_value_changed(Ui_MainWindow* ui) {
    update_tuben3_size(ui);
}
void combobox_tuben4_dn_on_value_changed(Ui_MainWindow* ui) {
    update_tuben4_size(ui);
}
void combobox_tuben5_dn_on_value_changed(Ui_MainWindow* ui) {
    update_tuben5_size(ui);
}

// ---------------------------------------------------------------------------------------
// Davit

void update_david(Ui_MainWindow* ui) {
    if (!ui->checkBox_IF_autoDZ->isChecked()) {
        return;
    }
    const auto [tag_W, tag_S] = auto_davit_choice(combo_int(ui->comboBox_D));
    // The mass is set before the arm length because the mass box's handler empties and refills the
    // length list; a length set first would be lost.
    ui->comboBox_DZ_W->setCurrentText(QString::number(tag_W));
    ui->comboBox_DZ_S->setCurrentText(QString::number(tag_S));
}

// Refilling selects the first reach of the new mass, whatever was chosen before.
void update_dz_s(Ui_MainWindow* ui) {
    ui->comboBox_DZ_S->clear();
    ui->comboBox_DZ_S->addItems(davit_reaches(ui->comboBox_DZ_W->currentText()));
}

void combobox_dz_w_on_textchanged(Ui_MainWindow* ui) {
    update_dz_s(ui);
}

// Ticking locks the three davit boxes and applies the automatic choice; unticking unlocks them
// with the current choice kept.
void checkbox_if_autodz_on_toggled(Ui_MainWindow* ui, bool checked) {
    ui->comboBox_DZ_useT->setDisabled(checked);
    ui->comboBox_DZ_W->setDisabled(checked);
    ui->comboBox_DZ_S->setDisabled(checked);
    if (checked) {
        update_david(ui);
    }
}

void checkbox_if_nodz_on_clicked(Ui_MainWindow* ui, bool checked) {
    if (checked) {
        // Unticking comes before the disabling below: if the box was ticked, its toggled handler
        // runs inside this call and enables the three davit boxes again.
        ui->checkBox_IF_autoDZ->setChecked(false);
        ui->checkBox_IF_autoDZ->setDisabled(true);
        ui->comboBox_DZ_useT->setDisabled(true);
        ui->comboBox_DZ_W->setDisabled(true);
        ui->comboBox_DZ_S->setDisabled(true);
    } else {
        ui->checkBox_IF_autoDZ->setDisabled(false);
        // The toggled handler does the rest here: it keeps the three davit boxes locked and
        // selects the automatic davit, so a manual choice made earlier does not come back.
        ui->checkBox_IF_autoDZ->setChecked(true);
    }
}

// ---------------------------------------------------------------------------------------
// Input check

void check_data(Ui_MainWindow* ui) {
    check_data(ui, read_condition_diagram_form(ui).check);
}

void check_data(Ui_MainWindow* ui, const CheckInput& in) {
    const CheckResult result = check_inputs(in);
    // The flag is rewritten by each check, so a failure also cancels an earlier pass;
    // check_before_draw relies on that.
    state_of(ui).is_data_right = result.passed();
    // This replaces the whole board, so messages about a run have to be appended after the check.
    ui->plainTextEdit_messageboard->setPlainText(check_report_text(result, qv::time_stamp()));
}

void pushbutton_check_on_clicked(Ui_MainWindow* ui) {
    check_data(ui);
}

} // namespace condition_diagram
