#pragma once

#include "condition_diagram/ui_condition_diagram_form.h"

// The condition-diagram tab's window: the main window builds the generated form on a plain
// host window and moves its page into the tab; these give the form its initial state and
// connect its widgets to the handlers of input_logic.h and run_control.h. The main window
// calls init_main_ui and then bind_control once, after setupUi.
namespace condition_diagram {

// Sets the form's initial state; ends start-up (qv::ExitRequest with code 1) on failure.
void init_main_ui(Ui_MainWindow* ui);
// Connects the form's widgets to their handlers.
void bind_control(Ui_MainWindow* ui);

// The help link beside the man/handhole count.
void pushbutton_how_set_kfbb_on_clicked(Ui_MainWindow* ui);

} // namespace condition_diagram
