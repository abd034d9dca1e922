#include "tab_state.h"

#include "tray_layout/drawing/tb_cad_thread.h"
#include "ui_tray_layout_form.h"

namespace tray_layout {

namespace {
const char* kStateName = "tray_layout_tab_state";
}

TabState::~TabState() {
    for (QThread* t : {static_cast<QThread*>(tb_cad_thread.data()), opendrawpic.data()}) {
        if (t) {
            t->wait();
            delete t;
        }
    }
}

bool TabState::busy() const {
    return (tb_cad_thread && !tb_cad_thread->isFinished()) ||
           (opendrawpic && !opendrawpic->isFinished());
}

TabState& state_of(Ui_MainWindow* ui) {
    auto* s = ui->centralwidget->findChild<TabState*>(QLatin1String(kStateName),
                                                      Qt::FindDirectChildrenOnly);
    if (!s) {
        s = new TabState(ui->centralwidget);
        s->setObjectName(QLatin1String(kStateName));
    }
    return *s;
}

} // namespace tray_layout
