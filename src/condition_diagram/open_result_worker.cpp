#include "open_result_worker.h"

#include "app/common/desktop.h"
#include "cad/cad.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace condition_diagram {

namespace {

// Reaches the CAD application (the running one, else a new one), makes it visible and opens
// the drawing in it, then hands the file to the desktop's associated program. Throws
// cad::Error when the application cannot be reached or the file is no drawing it reads;
// false when the desktop could not open it.
bool open_saved_drawing(const QString& absolute_path) {
    const cad::ApplicationPtr app = cad::attach_or_start().app;
    app->SetVisible(true);
    cad::cad_wait(app, 6);
    app->Documents().Open(absolute_path);
    cad::cad_wait(app, 3);
    return qv::desktop::open_file(absolute_path);
}

} // namespace

OPENDRAWPIC::OPENDRAWPIC(QString path) : QThread(nullptr), path_(std::move(path)) {}

void OPENDRAWPIC::run() {
    emit open_drawpic_start();
    if (path_.isEmpty() || !QFileInfo::exists(path_)) {
        emit open_drawpic_nofile();
        return;
    }
    bool ok = false;
    try {
        ok = open_saved_drawing(QDir::toNativeSeparators(QFileInfo(path_).absoluteFilePath()));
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

} // namespace condition_diagram
