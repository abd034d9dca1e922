/*
 * Copies the widgets into a plain record once, so that checking and calculating work on the same
 * values even if the form changes later. Texts stay unparsed until fig_par_of turns them into
 * numbers after the check.
 */
#include "graphical/input_record.h"

#include "graphical/fig_main_window.h"

#include "common/numbers.h"

namespace graphical {

FigForm read_fig_form(const Ui_MainWindow* ui) {
    FigForm form;
    CheckInput& in = form.texts;
    in.xd = ui->fig_lineEdit_XD_LK->text();
    in.xw = ui->fig_lineEdit_XW_LK->text();
    in.distill_k = ui->fig_lineEdit_distill_k->text();
    in.distill_b = ui->fig_lineEdit_distill_b->text();
    in.strip_k = ui->fig_lineEdit_stripping_k->text();
    in.strip_b = ui->fig_lineEdit_stripping_b->text();
    in.table = get_table_raw_data(*ui->tableWidget);
    form.output_pdf = ui->fig_checkBox_output_pdf->isChecked();
    return form;
}

FigPar fig_par_of(const FigForm& form, const PointList& equalibru_data) {
    // Parses with the same to_finite as the check. On a text that is not a finite number, value()
    // throws, so call this only after the check has passed.
    const auto value = [](const QString& text) { return qv::to_finite(text).value(); };
    const CheckInput& in = form.texts;
    FigPar par;
    par.xd = value(in.xd);
    par.xw = value(in.xw);
    par.equil_data = equalibru_data;
    par.distill_k = value(in.distill_k);
    par.distill_b = value(in.distill_b);
    par.strip_k = value(in.strip_k);
    par.strip_b = value(in.strip_b);
    return par;
}

TextTable FigMainWindow::get_table_raw_data() const {
    // The qualifier is needed: inside the class the member's own name hides the free function.
    return graphical::get_table_raw_data(*ui->tableWidget);
}

} // namespace graphical
