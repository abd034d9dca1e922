/*
 * Turns the widgets of the form into a plain record, and that record into the input of a drawing
 * run. Reading keeps the line edits as text, so the input check can judge them exactly as typed;
 * conversion to numbers comes afterwards in drawing_input_of, which expects a record that has
 * passed the check. Text that still cannot be converted, or a davit pair outside the table, ends
 * in an exception, not in a drawing with a made-up value.
 */
#include "condition_diagram/input_record.h"

#include "common/numbers.h"
#include "condition_diagram/rules.h"
#include "condition_diagram/tables.h"

#include <stdexcept>

namespace condition_diagram {

namespace {

// A field the check has accepted; a text that is no finite number cannot get here, and is
// refused rather than drawn should it ever.
double num(const QString& text) {
    const auto v = qv::to_finite(text);
    if (!v) {
        // In a draw run pushbutton_draw_on_clicked catches this, shows the text on the board and
        // unlocks the buttons.
        throw std::runtime_error("not a number: " + text.toStdString());
    }
    return *v;
}

// The combo boxes hold whole-number items only.
double combo_num(const QComboBox* box) {
    // An empty or unreadable box gives 0 here, unlike num above, which throws.
    return qv::to_number(box->currentText()).value_or(0);
}

} // namespace

ConditionDiagramForm read_condition_diagram_form(Ui_MainWindow* ui) {
    ConditionDiagramForm form;
    CheckInput& in = form.check;
    in.HT = ui->lineEdit_HT->text();
    in.HD = ui->lineEdit_HD->text();
    in.HB = ui->lineEdit_HB->text();
    in.H2 = ui->lineEdit_H2->text();
    in.RK_FBU = ui->lineEdit_RK_FBU->text();
    // The three arrays share one index: k = 0 is N1 and k = 4 is N5, so their order must stay the
    // same.
    const QLineEdit* DO[] = {ui->lineEdit_tubeN1_DO, ui->lineEdit_tubeN2_DO, ui->lineEdit_tubeN3_DO,
                             ui->lineEdit_tubeN4_DO, ui->lineEdit_tubeN5_DO};
    const QLineEdit* Th[] = {ui->lineEdit_tubeN1_Th, ui->lineEdit_tubeN2_Th, ui->lineEdit_tubeN3_Th,
                             ui->lineEdit_tubeN4_Th, ui->lineEdit_tubeN5_Th};
    const QComboBox* DN[] = {ui->comboBox_tubeN1_DN, ui->comboBox_tubeN2_DN, ui->comboBox_tubeN3_DN,
                             ui->comboBox_tubeN4_DN, ui->comboBox_tubeN5_DN};
    for (int k = 0; k < 5; ++k) {
        in.DO[k] = DO[k]->text();
        in.Th[k] = Th[k]->text();
        in.DN[k] = DN[k]->currentText();
    }
    in.D = combo_num(ui->comboBox_D);
    in.HF = combo_num(ui->comboBox_HF);
    in.HR = combo_num(ui->comboBox_HR);
    in.DR = combo_num(ui->comboBox_DR);
    in.NP = ui->spinBox_NP->value();
    in.NF = ui->spinBox_NF->value();
    in.NR = ui->spinBox_NR->value();
    form.H1 = ui->lineEdit_H1->text();
    form.h1 = ui->lineEdit_h1->text();
    // The diameter is kept twice: as a number for the check, where unreadable text becomes 0, and
    // as text for the drawing, where num refuses such text.
    form.DR = ui->comboBox_DR->currentText();
    form.no_davit = ui->checkBox_IF_noDZ->isChecked();
    form.DZ_W = ui->comboBox_DZ_W->currentText();
    form.DZ_S = ui->comboBox_DZ_S->currentText();
    form.sheet_size = ui->comboBox_sheetsize->currentText();
    return form;
}

DavidSize david_size_of(const QString& W, const QString& S) {
    // Text that is no whole number becomes 0, and the table lookup is then made with 0.
    const int tag_W = W.toInt();
    const int tag_S = S.toInt();
    const auto row = find_davit(tag_W, tag_S);
    if (!row) {
        throw std::runtime_error("no davit " + davit_key(tag_W, tag_S).toStdString());
    }
    return *row;
}

DavidSize get_david_size(Ui_MainWindow* ui) {
    return david_size_of(ui->comboBox_DZ_W->currentText(), ui->comboBox_DZ_S->currentText());
}

ConditionDiagramInput drawing_input_of(const ConditionDiagramForm& form) {
    const CheckInput& c = form.check;
    ConditionDiagramInput in;
    // The combo boxes' values are those the check has read.
    in.D = c.D;
    in.HT = num(c.HT);
    in.HD = num(c.HD);
    // Some names change on the way to the drawing: HB becomes HW, NR becomes SR, NF becomes N_FEED
    // and H2 becomes Ha.
    in.HW = num(c.HB);
    in.NP = c.NP;
    in.SR = c.NR;
    in.HF = c.HF;
    in.N_FEED = c.NF;
    in.HR = c.HR;
    // The form holds a diameter, the drawing takes a radius: 450 becomes 225.
    in.R_RENKONG = num(form.DR) / 2;
    in.Ha = num(c.H2);
    in.H1 = num(form.H1);
    in.h1 = num(form.h1);
    in.N_RENKONG = hole_items(c.RK_FBU);
    // These pointers let one loop fill the separate N1 to N5 members; they follow the same nozzle
    // order as the arrays in the record.
    double* DO[] = {&in.N1_DO, &in.N2_DO, &in.N3_DO, &in.N4_DO, &in.N5_DO};
    double* Th[] = {&in.N1_Th, &in.N2_Th, &in.N3_Th, &in.N4_Th, &in.N5_Th};
    double* DN[] = {&in.N1_DN, &in.N2_DN, &in.N3_DN, &in.N4_DN, &in.N5_DN};
    for (int k = 0; k < 5; ++k) {
        *DO[k] = num(c.DO[k]);
        *Th[k] = num(c.Th[k]);
        *DN[k] = num(c.DN[k]);
    }
    in.checkBox_IF_noDZ_isChecked = form.no_davit;
    // The lookup also runs when no davit is wanted, so the two boxes must hold a listed pair even
    // while they are disabled.
    in.david_size = david_size_of(form.DZ_W, form.DZ_S);
    in.sheet_size = form.sheet_size;
    in.center = {0.0, 0.0, 0.0};
    return in;
}

// Converts without running the input check, so an unreadable field shows up as an exception from
// num.
ConditionDiagramInput read_condition_diagram_input(Ui_MainWindow* ui) {
    return drawing_input_of(read_condition_diagram_form(ui));
}

} // namespace condition_diagram
