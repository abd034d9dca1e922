/*
 * Copies the form's texts into a plain record and parses them for the solution, so that checking
 * and solving can work on one reading.
 */
#include "shortcut/input_record.h"

#include "common/numbers.h"

#include <optional>

namespace shortcut {

ShortcutCheckInput read_shortcut_form(Ui_MainWindow* ui) {
    ShortcutCheckInput in;
    in.xf = ui->idc_lineEdit_XF_LK->text();
    in.xd = ui->idc_lineEdit_XD_LK->text();
    in.xw = ui->idc_lineEdit_XW_LK->text();
    in.alpha = ui->idc_lineEdit_alpha->text();
    in.q = ui->idc_lineEdit_q->text();
    in.rv = ui->idc_lineEdit_rvsrmin->text();
    in.jll_x = ui->idc_lineEdit_jllx->text();
    in.jll_y = ui->idc_lineEdit_jlly->text();
    in.manual_y = ui->checkBox->isChecked();
    return in;
}

bool init_solution(JllSololution& solution, const ShortcutCheckInput& in) {
    // The order is that of sec_init's arguments, not of the record: alpha comes last. All six are
    // doubles, so a swap here would compile and give wrong results.
    const QString* const texts[6] = {&in.xf, &in.xd, &in.xw, &in.q, &in.rv, &in.alpha};
    double v[6];
    for (int i = 0; i < 6; ++i) {
        const std::optional<double> value = qv::to_finite(*texts[i]);
        if (!value) {
            return false;
        }
        v[i] = *value;
    }
    const double given_y = qv::to_finite(in.jll_y).value_or(-1.0);
    solution.sec_init(v[0], v[1], v[2], v[3], v[4], v[5], given_y, in.manual_y);
    return true;
}

} // namespace shortcut
