#include "input_logic.h"

namespace condition_diagram {

void init_main_ui(Ui_MainWindow*) {}

void bind_control(Ui_MainWindow*) {}

} // namespace condition_diagram
