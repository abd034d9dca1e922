#pragma once

// What the drawing-run tests of the two drawing workers share besides their working folder
// (working_folder.h): file hashes and contents (the template must stay byte for byte
// unchanged) and running a Debian Python reader on a written drawing.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace drawing_run_harness {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

inline QByteArray file_hash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QString read_all(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Runs a Python snippet or script; returns its standard output, *ok false on an error.
inline QByteArray python(const QStringList& args, bool* ok) {
    QProcess p;
    p.start(kPython, args);
    *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << p.readAllStandardError();
    return p.readAllStandardOutput();
}

} // namespace drawing_run_harness
