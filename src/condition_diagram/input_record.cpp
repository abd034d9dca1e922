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
        throw std::runtime_error("not a number: " + text.toStdString());
    }
    return *v;
}

} // namespace

DavidSize get_david_size(Ui_MainWindow* ui) {
    const int tag_W = ui->comboBox_DZ_W->currentText().toInt();
    const int tag_S = ui->comboBox_DZ_S->currentText().toInt();
    const auto row = find_davit(tag_W, tag_S);
    if (!row) {
        throw std::runtime_error("no davit " + davit_key(tag_W, tag_S).toStdString());
    }
    return *row;
}

ConditionDiagramInput read_condition_diagram_input(Ui_MainWindow* ui) {
    ConditionDiagramInput in;
    in.D = num(ui->comboBox_D->currentText());
    in.HT = num(ui->lineEdit_HT->text());
    in.HD = num(ui->lineEdit_HD->text());
    in.HW = num(ui->lineEdit_HB->text());
    in.NP = ui->spinBox_NP->value();
    in.SR = ui->spinBox_NR->value();
    in.HF = num(ui->comboBox_HF->currentText());
    in.N_FEED = ui->spinBox_NF->value();
    in.HR = num(ui->comboBox_HR->currentText());
    in.R_RENKONG = num(ui->comboBox_DR->currentText()) / 2;
    in.Ha = num(ui->lineEdit_H2->text());
    in.H1 = num(ui->lineEdit_H1->text());
    in.h1 = num(ui->lineEdit_h1->text());
    in.N_RENKONG = hole_items(ui->lineEdit_RK_FBU->text());
    in.N1_DO = num(ui->lineEdit_tubeN1_DO->text());
    in.N1_Th = num(ui->lineEdit_tubeN1_Th->text());
    in.N1_DN = num(ui->comboBox_tubeN1_DN->currentText());
    in.N2_DO = num(ui->lineEdit_tubeN2_DO->text());
    in.N2_Th = num(ui->lineEdit_tubeN2_Th->text());
    in.N2_DN = num(ui->comboBox_tubeN2_DN->currentText());
    in.N3_DO = num(ui->lineEdit_tubeN3_DO->text());
    in.N3_Th = num(ui->lineEdit_tubeN3_Th->text());
    in.N3_DN = num(ui->comboBox_tubeN3_DN->currentText());
    in.N4_DO = num(ui->lineEdit_tubeN4_DO->text());
    in.N4_Th = num(ui->lineEdit_tubeN4_Th->text());
    in.N4_DN = num(ui->comboBox_tubeN4_DN->currentText());
    in.N5_DO = num(ui->lineEdit_tubeN5_DO->text());
    in.N5_Th = num(ui->lineEdit_tubeN5_Th->text());
    in.N5_DN = num(ui->comboBox_tubeN5_DN->currentText());
    in.checkBox_IF_noDZ_isChecked = ui->checkBox_IF_noDZ->isChecked();
    in.david_size = get_david_size(ui);
    in.sheet_size = ui->comboBox_sheetsize->currentText();
    in.center = {0.0, 0.0, 0.0};
    return in;
}

} // namespace condition_diagram
