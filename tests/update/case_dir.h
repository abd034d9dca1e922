#pragma once

// A fresh working folder for one test case, with the update log set up in it, and a reader
// for the records that log holds.

#include "common/logging.h"
#include "update/update_log.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

class CaseDir {
public:
    CaseDir() {
        QDir::setCurrent(dir_.path());
        qv::log::reset();
        update::setup_logging();
    }
    ~CaseDir() {
        qv::log::reset();
        QDir::setCurrent(QDir::tempPath());
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

struct Record {
    QString level;
    QString message; // whole, later lines of a multi-line message included
};

// The records of Log/update.log. Every line that does not start with the 19-character
// time, " - ", a level and " - " continues the record before it.
inline QList<Record> update_log_records() {
    QFile file(QStringLiteral("Log/update.log"));
    QList<Record> out;
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    static const QRegularExpression head(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - (INFO|ERROR|WARNING|DEBUG|CRITICAL) - (.*)$)"));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const auto m = head.match(line);
        if (m.hasMatch()) {
            out.append({m.captured(1), m.captured(2)});
        } else if (!out.isEmpty() && !line.isEmpty()) {
            out.last().message += QLatin1Char('\n') + line;
        }
    }
    return out;
}

// The records as "LEVEL message" with the first line of each message.
inline QStringList update_log_lines() {
    QStringList lines;
    for (const Record& r : update_log_records()) {
        lines << r.level + QLatin1Char(' ') + r.message.section(QLatin1Char('\n'), 0, 0);
    }
    return lines;
}

// Compares log lines with expected ones; an expected line ending in "*" matches any line
// that starts with what comes before the "*".
inline bool lines_match(const QStringList& actual, const QStringList& expected) {
    if (actual.size() != expected.size()) {
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const QString& e = expected[i];
        if (e.endsWith(QLatin1Char('*')) ? !actual[i].startsWith(e.chopped(1)) : actual[i] != e) {
            return false;
        }
    }
    return true;
}
