// Board time stamp, framed lines and the numbered check report.
#include "common/board.h"

#include <QPlainTextEdit>
#include <QTest>

// Checks the text that goes onto a message board: the time stamp, the framed lines and the report
// of failed checks. These are compared as plain strings, and the last test then writes to a real
// QPlainTextEdit to see the pieces arrive in order.
class TestBoard : public QObject {
    Q_OBJECT
private slots:
    void time_stamp_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded day")
            << QDateTime(QDate(2026, 12, 1), QTime(9, 5, 3)) << "Tue Dec  1 09:05:03 2026";
        QTest::newRow("two-digit day")
            << QDateTime(QDate(2026, 12, 21), QTime(16, 15, 34)) << "Mon Dec 21 16:15:34 2026";
        QTest::newRow("may") << QDateTime(QDate(2025, 5, 31), QTime(23, 59, 59))
                             << "Sat May 31 23:59:59 2025";
    }
    void time_stamp() {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        QCOMPARE(qv::time_stamp(when), expected);
        // The length stays fixed because a one-digit day is padded with a space.
        QCOMPARE(qv::time_stamp(when).size(), 24);
    }

    void framed() {
        QCOMPARE(qv::framed(qv::kDone, QStringLiteral("计算完成")),
                 QStringLiteral("......✅计算完成......"));
        QCOMPARE(qv::framed(qv::kInfo, QStringLiteral("取消")),
                 QStringLiteral("......ℹ️取消......"));
    }

    // With no failure recorded, the given text becomes the single line; otherwise that text is
    // unused and the failures are numbered from 1 in the order they were added.
    void check_report() {
        qv::CheckReport ok;
        QVERIFY(ok.passed());
        QCOMPARE(ok.lines(QStringLiteral("数据检查通过")),
                 QStringList{QStringLiteral("    ✅数据检查通过")});
        qv::CheckReport bad;
        bad.fail(QStringLiteral("xf不是数字"));
        bad.fail(QStringLiteral("xd不是数字"));
        QVERIFY(!bad.passed());
        QCOMPARE(bad.lines(QString()), (QStringList{QStringLiteral("    ❌1.xf不是数字"),
                                                    QStringLiteral("    ❌2.xd不是数字")}));
    }

    void board_start_and_append() {
        QPlainTextEdit board;
        board.setPlainText(QStringLiteral("old"));
        qv::board_start(&board, qv::framed(qv::kWorking, QStringLiteral("开始")));
        qv::board_append(&board, QStringLiteral("next"));
        const QStringList lines = board.toPlainText().split('\n');
        // Stamp, first line and appended line; "old" is gone, so board_start clears the board.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].size(), 24);
        QCOMPARE(lines[1], QStringLiteral("......⏳开始......"));
        QCOMPARE(lines[2], QStringLiteral("next"));
    }
};

// The widget needs a full application object, unlike the guiless tests.
QTEST_MAIN(TestBoard)
#include "test_board.moc"
