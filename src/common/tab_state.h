#pragma once

#include <QObject>
#include <QThread>
#include <QWidget>

#include <initializer_list>

namespace qv {

// Waits for each worker thread that still runs, then deletes it: a tab's state calls this
// when it goes, as a running QThread is never destroyed. Null entries are skipped.
void finish_workers(std::initializer_list<QThread*> workers);

// The state object a tab keeps on its page widget under the given object name, created on
// first use as a direct child of the page, so it lives exactly as long as the tab.
template <typename State> State& tab_state_of(QWidget* page, const char* name) {
    auto* s = page->findChild<State*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!s) {
        s = new State(page);
        s->setObjectName(QLatin1String(name));
    }
    return *s;
}

} // namespace qv
