#pragma once

// The working folder of a drawing test, as the program finds its own: a fresh temporary
// folder holding the run folder's drawing templates in kevra/, made the current folder, with
// the program's logging writing into its Log/. The drawing tabs' widget tests keep one for
// the whole test case, the drawing-run tests a new one for every test function. Going out of
// scope closes the logs and goes back to the folder that was current before.

#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace qv_test {

class WorkingFolder {
public:
    WorkingFolder() : previous_(QDir::currentPath()) {
        ok_ = dir_.isValid() && copy_templates() && QDir::setCurrent(dir_.path());
        if (ok_)
            qv::log::setup_logging();
    }
    ~WorkingFolder() {
        if (ok_)
            qv::log::reset();
        QDir::setCurrent(previous_);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // False when the folder could not be made, filled or entered.
    bool ok() const { return ok_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    // The templates where the build has made them, copied into kevra/.
    bool copy_templates() const {
        const QDir from(QStringLiteral(QV_RUN_DIR "/kevra"));
        const QString to = dir_.filePath(QStringLiteral("kevra"));
        if (!QDir().mkpath(to))
            return false;
        for (const QFileInfo& fi : from.entryInfoList(QDir::Files)) {
            if (!QFile::copy(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName()))
                return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    QString previous_;
    bool ok_ = false;
};

} // namespace qv_test
