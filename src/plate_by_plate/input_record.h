#pragma once

#include "plate_by_plate/cal_solution.h"
#include "plate_by_plate/input_check.h"
#include "plate_by_plate/ui_plate_by_plate_form.h"

#include <memory>

// The plate-by-plate tab's form read into its input record: the texts of the eight input
// fields, taken from the widgets once per run, and the calculation built from them.
namespace plate_by_plate {

PlateInputs read_plate_form(Ui_MainWindow* ui);

// A new, not yet stepped calculation of the eight fields' numbers, from a record whose check
// has passed; throws std::bad_optional_access for a field that is no finite number.
std::unique_ptr<CalSolution> solution_of(const PlateInputs& in);

} // namespace plate_by_plate
