#include "cad/open_result_worker.h"

#include "cad/cad.h"
#include "common/desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace cad {

namespace {

// Throws cad::Error when the application cannot be reached or the file is no drawing it reads;
// then tells how handing it to the desktop's program ended.
qv::desktop::OpenOutcome open_saved_drawing(const QString& absolute_path) {
    const ApplicationPtr app = attach_or_start().app;
    app->SetVisible(true);
    cad_wait(app, 6);
    app->Documents().Open(absolute_path);
    cad_wait(app, 3);
    return qv::desktop::open_file_and_wait(absolute_path);
}

} // namespace

OpenResultWorker::OpenResultWorker(QString path, Missing missing)
    : QThread(nullptr), path_(std::move(path)), missing_(missing) {}

void OpenResultWorker::run() {
    emit open_drawpic_start();
    const QFileInfo info(path_);
    const bool there = missing_ == Missing::NoRegularFile ? info.isFile() : info.exists();
    if (path_.isEmpty() || !there) {
        emit open_drawpic_nofile();
        return;
    }
    const QString native = QDir::toNativeSeparators(info.absoluteFilePath());
    bool ok = false;
    try {
        const qv::desktop::OpenOutcome outcome = open_saved_drawing(native);
        ok = outcome.opened;
        failure_cause_ = outcome.cause;
    } catch (...) {
        // Whatever stopped the opening, the run reports it: nothing may leave run().
        ok = false;
    }
    if (ok) {
        emit open_drawpic_sucessed();
    } else {
        emit open_drawpic_failed();
    }
}

void start_open_result(OpenResultWorker* worker, QObject* context, OpenResultHandlers handlers) {
    QObject::connect(worker, &OpenResultWorker::open_drawpic_start, context,
                     std::move(handlers.start));
    QObject::connect(worker, &OpenResultWorker::open_drawpic_nofile, context,
                     std::move(handlers.nofile));
    QObject::connect(worker, &OpenResultWorker::open_drawpic_sucessed, context,
                     std::move(handlers.succeeded));
    // Queued before the thread's finished signal, so the worker is still there when it runs.
    const QPointer<OpenResultWorker> held(worker);
    QObject::connect(worker, &OpenResultWorker::open_drawpic_failed, context,
                     [held, failed = std::move(handlers.failed)]() {
                         failed(held ? held->failure_cause() : QString());
                     });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

} // namespace cad
