/*
 * Tracks worker threads so that the application's end can wait for those still running. A finished
 * worker deletes itself and its QPointer entry turns null, which both the shutdown wait and the
 * next registration rely on.
 */
#include "update/worker_registry.h"

#include "update/http_exchange.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <vector>

namespace update {

namespace {

std::vector<QPointer<QThread>>& workers() {
    static std::vector<QPointer<QThread>> list;
    return list;
}

void wait_for_workers() {
    // Must precede the waits, which have no time limit and could otherwise last as long as an
    // exchange.
    abandon_exchanges();
    for (const QPointer<QThread>& w : workers()) {
        if (w) {
            w->wait();
        }
    }
    workers().clear();
}

} // namespace

void keep_until_finished(QThread* worker) {
    static bool routine_added = false;
    if (!routine_added) {
        qAddPostRoutine(wait_for_workers);
        routine_added = true;
    }
    auto& list = workers();
    // Drops entries of deleted workers, so the list does not grow with each check.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const QPointer<QThread>& w) { return w.isNull(); }),
               list.end());
    list.emplace_back(worker);
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
}

} // namespace update
