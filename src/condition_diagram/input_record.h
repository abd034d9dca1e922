#pragma once

#include "condition_diagram/drawing/condition_diagram_input.h"
#include "condition_diagram/ui_condition_diagram_form.h"

namespace condition_diagram {

// The davit row that the davit boxes select. Throws std::runtime_error for a pair that is
// not in the table, which the form's lists cannot produce.
DavidSize get_david_size(Ui_MainWindow* ui);

// The form read into the drawing input, once the input check has passed.
ConditionDiagramInput read_condition_diagram_input(Ui_MainWindow* ui);

} // namespace condition_diagram
