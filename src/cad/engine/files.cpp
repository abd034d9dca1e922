#include "cad/engine/files.h"

#include "cad/cad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <sys/statvfs.h>
#include <unistd.h>

namespace cad::engine {

QString write_failure_reason(const QString& path, qint64 bytes, const QString& system_text) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return QStringLiteral("文件夹不存在");
    }
    // A file that stays in the way (a folder of that name, a read-only file) or a folder that
    // takes no new file.
    const QByteArray native_folder = QFile::encodeName(folder);
    if (::access(native_folder.constData(), W_OK | X_OK) != 0) {
        return errno == EROFS ? QStringLiteral("没有写入权限（磁盘为只读）")
                              : QStringLiteral("没有写入权限");
    }
    if (target.isDir()) {
        return QStringLiteral("同名的文件夹已存在");
    }
    if (target.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        return QStringLiteral("没有写入权限");
    }
    // The written part of a file that did not fit is already gone again, so the free space
    // is measured against the whole file (and the file system's own reserve).
    struct statvfs fs {};
    if (::statvfs(native_folder.constData(), &fs) == 0 &&
        static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) < bytes + 64 * 1024) {
        return QStringLiteral("磁盘空间不足");
    }
    return system_text.isEmpty() || system_text == QLatin1String("Unknown error")
               ? QStringLiteral("写入未完成")
               : system_text;
}

void write_whole_file(const QString& path, const QByteArray& bytes, const QString& what) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString system_text = file.errorString();
        file.cancelWriting();
        throw Error(QStringLiteral("无法写入") + what + QStringLiteral(": ") + path +
                        QStringLiteral(" (") +
                        write_failure_reason(path, bytes.size(), system_text) + QStringLiteral(")"),
                    Error::Code::WriteFailed);
    }
}

} // namespace cad::engine
