#include "app/working_folder.h"

#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace app {

QString executable_folder() {
    // The kernel's link to the running image: right however the program was started (relative
    // path, search path, desktop entry, symbolic link).
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) {
        return QString();
    }
    return QFileInfo(QFile::decodeName(exe.c_str())).absolutePath();
}

bool holds_run_data(const QString& folder) {
    const QDir dir(folder);
    return QFileInfo(dir.filePath(kEulaFile)).isFile() ||
           QFileInfo(dir.filePath(kPrivacyFile)).isFile();
}

bool enter_run_folder(const QString& program_folder) {
    if (program_folder.isEmpty() || holds_run_data(QDir::currentPath()) ||
        !holds_run_data(program_folder)) {
        return false;
    }
    return QDir::setCurrent(program_folder);
}

} // namespace app
