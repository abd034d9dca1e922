#include "tab_state.h"

#include "ui_condition_diagram_form.h"

namespace condition_diagram {

namespace {
const char* kStateName = "condition_diagram_tab_state";
}

TabState::~TabState() {
    for (QThread* t : {cad_thread.data(), opendrawpic.data()}) {
        if (t) {
            t->wait();
            delete t;
        }
    }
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

} // namespace condition_diagram
