/*
 * Reads the tray tab's widgets into one TrayForm of plain texts and turns that into the Taban and
 * Holes records of a drawing run. Only read_tray_form touches the widgets; the conversions work on
 * its texts and do not validate them, so the input check has to pass first.
 */
#include "tray_layout/input_record.h"

#include "common/numbers.h"

namespace tray_layout {

namespace {

const QString kOnePiece = QStringLiteral("整块式");

// A length the check has passed; a field left empty gives 0.
double length_or_zero(const QString& text) {
    // Text that is no finite number also gives 0, with no sign of it to the caller.
    return qv::to_finite(text).value_or(0.0);
}

} // namespace

TrayForm read_tray_form(Ui_MainWindow* ui) {
    TrayForm form;
    TrayCheckInput& in = form.texts;
    in.arrangement = ui->tb_comboBox_hole_layout->currentText();
    in.d0 = ui->tb_lineEdit_hole_d0->text();
    in.t = ui->tb_lineEdit_hole_dstnce->text();
    in.t_base = ui->tb_lineEdit_dysjx_di->text();
    in.h_height = ui->tb_lineEdit_dysjx_h->text();
    in.Wc = ui->tb_lineEdit_Wc->text();
    in.Ws = ui->tb_lineEdit_yly_frt_Ws->text();
    in.Ws2 = ui->tb_lineEdit_jky_behd_Ws->text();
    in.lw = ui->tb_lineEdit_lw->text();
    in.Wd = ui->tb_lineEdit_Wd->text();
    form.D = ui->tb_comboBox_D->currentText();
    form.panels = ui->tb_comboBox_taban_fenkuai->currentText();
    form.hole_cat = ui->tb_comboBox_yxckp_ab->currentText();
    return form;
}

TrayCheckInput check_input_of(Ui_MainWindow* ui) {
    return read_tray_form(ui).texts;
}

Taban taban_of(const TrayForm& form) {
    Taban t;
    t.D = length_or_zero(form.D);
    t.Wc = length_or_zero(form.texts.Wc);
    t.Wd = length_or_zero(form.texts.Wd);
    t.Ws1 = length_or_zero(form.texts.Ws);
    t.Ws2 = length_or_zero(form.texts.Ws2);
    // The one-piece entry is no number and maps to 1; other entries are read as integers, so "4"
    // gives 4.
    t.taban_kuaishu = form.panels == kOnePiece ? 1 : form.panels.toInt();
    return t;
}

Holes holes_of(const TrayForm& form) {
    HoleData equilateral;
    equilateral.hole_space = length_or_zero(form.texts.t);
    equilateral.hole_diameter = length_or_zero(form.texts.d0);
    equilateral.hole_cat = form.hole_cat;
    HoleData isosceles;
    isosceles.hole_diameter = equilateral.hole_diameter;
    isosceles.row_space = length_or_zero(form.texts.t_base);
    isosceles.col_space = length_or_zero(form.texts.h_height);
    isosceles.hole_cat = equilateral.hole_cat;
    Holes h;
    h.arrangement = form.texts.arrangement;
    // All three arrangements are filled whichever one is chosen: the regular two share one spacing
    // and diameter, the isosceles one takes the same diameter with its own row and column spacing.
    h.regular_staggered = equilateral;
    h.regular_inline = equilateral;
    h.isosceles_staggered = isosceles;
    return h;
}

Taban read_taban(Ui_MainWindow* ui) {
    // Reads the whole form anew; to get both records from the same reading, convert one TrayForm.
    return taban_of(read_tray_form(ui));
}

Holes read_holes(Ui_MainWindow* ui) {
    return holes_of(read_tray_form(ui));
}

} // namespace tray_layout
