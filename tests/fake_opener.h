#pragma once

// A stand-in for the desktop's opener: a script named xdg-open, put first on the program's PATH
// for as long as the object lives. It records each argument it is given, waits the given
// seconds and ends with the given exit code, as xdg-open ends with 3 or 4 where no program is
// set for the kind of file. The test clears the replaced openers of qv::desktop so that the
// program runs it; no real desktop program is ever started.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class FakeOpener {
public:
    // No script at all: the PATH then holds only an empty folder, as on a machine without
    // xdg-open.
    struct Missing {};
    // A script that is found but cannot be run: its interpreter is not there.
    struct Unrunnable {};

    FakeOpener(int exit_code, int seconds = 0) : old_path_(qgetenv("PATH")) {
        const QString script = dir_.filePath(QStringLiteral("xdg-open"));
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            // The output goes nowhere, so a script that is still waiting holds no pipe of the
            // test runner open.
            f.write(QStringLiteral("#!/bin/sh\n"
                                   "printf '%s\\n' \"$1\" >> \"%1\"\n"
                                   "exec >/dev/null 2>&1 </dev/null\n"
                                   "sleep %2\n"
                                   "exit %3\n")
                        .arg(record_path(), QString::number(seconds), QString::number(exit_code))
                        .toUtf8());
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + old_path_);
    }
    explicit FakeOpener(Missing) : old_path_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    explicit FakeOpener(Unrunnable) : old_path_(qgetenv("PATH")) {
        QFile f(dir_.filePath(QStringLiteral("xdg-open")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#!/nonexistent/interpreter\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + old_path_);
    }
    ~FakeOpener() { qputenv("PATH", old_path_); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The arguments the script was started with, one per start.
    QStringList handed() const {
        QFile f(record_path());
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString record_path() const { return dir_.filePath(QStringLiteral("handed.txt")); }

    QTemporaryDir dir_;
    const QByteArray old_path_;
};
