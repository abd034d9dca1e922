#include "common/board.h"

#include <QLocale>
#include <QPlainTextEdit>

namespace qv {

QString time_stamp(const QDateTime& when) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QDate d = when.date();
    const QTime t = when.time();
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(en.dayName(d.dayOfWeek(), QLocale::ShortFormat))
        .arg(en.monthName(d.month(), QLocale::ShortFormat))
        .arg(d.day(), 2, 10, QLatin1Char(' '))
        .arg(t.toString(QStringLiteral("HH:mm:ss")))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString framed(const QString& marker, const QString& text) {
    return QStringLiteral("......") + marker + text + QStringLiteral("......");
}

QStringList CheckReport::lines(const QString& ok_text, int ok_indent) const {
    QStringList out;
    if (failures_.isEmpty()) {
        out << QString(ok_indent, QLatin1Char(' ')) + kDone + ok_text;
        return out;
    }
    for (int i = 0; i < failures_.size(); ++i) {
        out << QStringLiteral("    ") + kFailed + QString::number(i + 1) + QLatin1Char('.') +
                   failures_.at(i);
    }
    return out;
}

void board_start(QPlainTextEdit* board, const QString& first_line) {
    board->setPlainText(time_stamp() + QLatin1Char('\n') + first_line);
}

void board_append(QPlainTextEdit* board, const QString& text) {
    board->appendPlainText(text);
}

} // namespace qv
