#pragma once

#include "ui_condition_diagram_form.h"

namespace condition_diagram {

// Sets the form's initial state; ends start-up (qv::ExitRequest with code 1) on failure.
void init_main_ui(Ui_MainWindow* ui);
// Connects the form's widgets to their handlers.
void bind_control(Ui_MainWindow* ui);

} // namespace condition_diagram
