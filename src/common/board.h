#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace qv {

// Markers of the framed status lines.
inline const QString kDone = QStringLiteral("✅");
inline const QString kFailed = QStringLiteral("❌");
inline const QString kInfo = QStringLiteral("ℹ️");
inline const QString kWorking = QStringLiteral("⏳");
inline const QString kNotice = QStringLiteral("⚠️");

// The board time stamp, 24 characters: "Mon Dec  1 09:05:03 2026" (English names,
// the day padded with a blank to two places).
QString time_stamp(const QDateTime& when = QDateTime::currentDateTime());

// "......" + marker + text + "......"
QString framed(const QString& marker, const QString& text);

// Collects the failed rules of one input check and lays out the numbered report:
//   <heading line>
//       ❌1.<message>
//       ❌2.<message>
// or, when every rule holds, the heading and an indented "✅" line.
class CheckReport {
public:
    void fail(const QString& message) { failures_.append(message); }
    bool passed() const { return failures_.isEmpty(); }
    const QStringList& failures() const { return failures_; }
    // The rule lines only ("    ❌1.msg" each), or "    ✅" + ok_text when none failed
    // (ok_indent blanks before the tick, four unless given).
    QStringList lines(const QString& ok_text, int ok_indent = 4) const;

private:
    QStringList failures_;
};

// Message board operations: a new action replaces the board with the time stamp and its
// first message; later steps append lines.
void board_start(QPlainTextEdit* board, const QString& first_line);
void board_append(QPlainTextEdit* board, const QString& text);

} // namespace qv
