/*
 * Finds the tray tab's state through the form's central widget under a fixed name, and finishes
 * its workers before the state goes.
 */
#include "tray_layout/tab_state.h"

#include "common/tab_state.h"
#include "tray_layout/drawing/tb_cad_thread.h"
#include "tray_layout/ui_tray_layout_form.h"

namespace tray_layout {

namespace {
const char* kStateName = "tray_layout_tab_state";
}

TabState::~TabState() {
    qv::finish_workers({static_cast<QThread*>(tb_cad_thread.data()), opendrawpic.data()});
}

bool TabState::busy() const {
    // A null pointer means no worker, or one already deleted; a worker stored but not yet started
    // counts as busy.
    return (tb_cad_thread && !tb_cad_thread->isFinished()) ||
           (opendrawpic && !opendrawpic->isFinished());
}

TabState& state_of(Ui_MainWindow* ui) {
    return qv::tab_state_of<TabState>(ui->centralwidget, kStateName);
}

} // namespace tray_layout
