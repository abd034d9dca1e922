#pragma once

// What the widget tests of the drawing tabs share besides their working folder
// (working_folder.h): a host window offering the help navigation, the board time-stamp
// check, thread-safe records of the files and messages handed to the desktop
// and the exit-button run.

#include "common/desktop.h"
#include "common/shell.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

namespace qv_test {

// The main window as far as the tab sees it: a window that offers the help navigation.
class Host : public QMainWindow, public qv::HelpNavigator {
public:
    void show_help_window(const QString& section, const QString& anchor) override {
        calls << section + QLatin1Char('|') + anchor;
    }
    QStringList calls;
};

// Checks that a line is a board time stamp.
inline bool stamp(const QString& line) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$"));
    return line.size() == 24 && pattern.match(line).hasMatch();
}

// The files handed to the desktop's file opener; written by the open-result worker's thread.
class OpenedFiles {
public:
    void record(const QString& path) {
        QMutexLocker lock(&lock_);
        paths_ << path;
    }
    QStringList list() const {
        QMutexLocker lock(&lock_);
        return paths_;
    }
    void clear() {
        QMutexLocker lock(&lock_);
        paths_.clear();
    }
    // Makes the desktop's file opener record here and report success.
    void install() {
        qv::desktop::set_file_opener([this](const QString& path) {
            record(path);
            return true;
        });
    }

private:
    mutable QMutex lock_;
    QStringList paths_;
};

// Makes the desktop's message boxes record "title|text" into messages instead of showing.
inline void record_messages(QStringList& messages) {
    qv::desktop::set_message_shower(
        [&messages](QWidget*, qv::desktop::MessageKind, const QString& title, const QString& text) {
            messages << title + QLatin1Char('|') + text;
        });
}

// Clicks the exit button from the event loop and returns the loop's exit status; 7 when the
// program did not end within 10 s.
inline int exit_status_after_click(QAbstractButton* exit_button) {
    QTimer::singleShot(0, exit_button, &QAbstractButton::click);
    QTimer guard; // never hang
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    return QCoreApplication::exec();
}

} // namespace qv_test
