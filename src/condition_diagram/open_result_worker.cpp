#include "open_result_worker.h"

#include "app/common/desktop.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace condition_diagram {

namespace {

// Reads the drawing back and hands it to the desktop; false when that did not work.
bool open_saved_drawing(const QString& absolute_path) {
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
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        emit open_drawpic_sucessed();
    } else {
        emit open_drawpic_failed();
    }
}

} // namespace condition_diagram
