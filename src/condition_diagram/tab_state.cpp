/*
 * Gets the tab's state through the central widget and a fixed name, and passes both worker
 * pointers to finish_workers when that state is destroyed.
 */
#include "condition_diagram/tab_state.h"

#include "common/tab_state.h"
#include "condition_diagram/ui_condition_diagram_form.h"

namespace condition_diagram {

namespace {
const char* kStateName = "condition_diagram_tab_state";
}

TabState::~TabState() {
    qv::finish_workers({cad_thread.data(), opendrawpic.data()});
}

TabState& state_of(Ui_MainWindow* ui) {
    return qv::tab_state_of<TabState>(ui->centralwidget, kStateName);
}

} // namespace condition_diagram
