/*
 * Copies the field texts out of the widgets into one record and converts such a record into the
 * numbers of a new CalSolution.
 */
#include "plate_by_plate/input_record.h"

#include "common/numbers.h"

namespace plate_by_plate {

PlateInputs read_plate_form(Ui_MainWindow* ui) {
    // The order must follow the member order of PlateInputs: all eight are QString, so two swapped
    // fields would still compile.
    return PlateInputs{ui->lineEdit_XF_LK->text(),       ui->lineEdit_XD_LK->text(),
                       ui->lineEdit_XW_LK->text(),       ui->lineEdit_alpha->text(),
                       ui->lineEdit_distill_k->text(),   ui->lineEdit_distill_b->text(),
                       ui->lineEdit_stripping_k->text(), ui->lineEdit_stripping_b->text()};
}

std::unique_ptr<CalSolution> solution_of(const PlateInputs& in) {
    const auto value = [](const QString& text) { return qv::to_finite(text).value(); };
    return std::make_unique<CalSolution>(value(in.xf), value(in.xd), value(in.xw), value(in.alpha),
                                         value(in.distill_k), value(in.distill_b),
                                         value(in.strip_k), value(in.strip_b));
}

} // namespace plate_by_plate
