#pragma once

// Writing a file the engine produces (a drawing, a plot) whole or not at all, with the reason
// of a failure in words a user can act on.

#include <QByteArray>
#include <QString>

namespace cad::engine {

// Why `bytes` bytes could not be written to path, in words: "文件夹不存在", "没有写入权限"
// (also for a read-only disk), "磁盘空间不足", or else the system's own text.
QString write_failure_reason(const QString& path, qint64 bytes, const QString& system_text);

// Writes the bytes to path through a QSaveFile, so a failure keeps the previous file. Throws
// Error (Code::WriteFailed): "无法写入" + what + ": " + path + " (" + reason + ")".
void write_whole_file(const QString& path, const QByteArray& bytes, const QString& what);

} // namespace cad::engine
