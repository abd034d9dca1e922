// The program log, the loggers with files of their own, and their record layouts.
#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Gives one entry per line: the final line end is cut first, so "a\nb\n" gives two entries and not
// a third, empty one. A file that cannot be opened gives the same empty list as an empty file, so
// a size of 0 does not prove that the file exists.
QStringList read_lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    return text.isEmpty() ? QStringList{} : text.split('\n');
}
} // namespace

class TestLogging : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString old_cwd_;
private slots:
    // Each test works in a folder named after its function, so the relative Log paths of different
    // tests never meet. The loggers are process-wide, so they are reset before the folder changes,
    // and again in cleanup before the old folder is restored.
    void init() {
        qv::log::reset();
        old_cwd_ = QDir::currentPath();
        QVERIFY(dir_.isValid());
        const QString sub = dir_.path() + "/" + QTest::currentTestFunction();
        QDir().mkpath(sub);
        QDir::setCurrent(sub);
    }
    void cleanup() {
        qv::log::reset();
        QDir::setCurrent(old_cwd_);
    }

    void program_log_layout_and_levels() {
        qv::log::setup_logging();
        qv::log::setup_logging(); // a second call adds nothing
        QVERIFY(QFile::exists("Log/qvmain.log"));
        qv::log::get("module").debug("dropped");
        qv::log::get("module").info(QStringLiteral("中文消息"));
        qv::log::get("module_tb").warning("careful");
        qv::log::get("moudule_fig").error("line one\nline two");
        const QStringList lines = read_lines("Log/qvmain.log");
        // Four lines from three records: the debug record is below the level written, and the
        // error's text spans two lines.
        QCOMPARE(lines.size(), 4);
        const QRegularExpression stamp("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} - ");
        QVERIFY(stamp.match(lines[0]).hasMatch());
        QVERIFY(lines[0].endsWith(QStringLiteral(" - module - INFO - 中文消息")));
        QVERIFY(lines[1].endsWith(" - module_tb - WARNING - careful"));
        QVERIFY(lines[2].endsWith(" - moudule_fig - ERROR - line one"));
        // The header stands once per record, so the second line of a message has no time, name or
        // level.
        QCOMPARE(lines[3], QString("line two"));
    }

    void appends_across_starts() {
        qv::log::setup_logging();
        qv::log::get("module").info("first");
        // The reset stands for the end of a program run; the set-up after it must append to the
        // file and not empty it.
        qv::log::reset();
        qv::log::setup_logging();
        qv::log::get("module").info("second");
        const QStringList lines = read_lines("Log/qvmain.log");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].endsWith("second"));
    }

    void own_logs_do_not_reach_program_log() {
        qv::log::setup_logging();
        qv::log::setup_own_log("update_client", "update.log", qv::log::Layout::Plain);
        // Setting up the same logger twice must not give it two outputs: the one record sent below
        // has to appear once in its file.
        qv::log::setup_own_log("update_client", "update.log", qv::log::Layout::Plain);
        qv::log::setup_own_log("help_system", "help_system.log", qv::log::Layout::Named);
        qv::log::get("update_client").info(QStringLiteral("检查更新"));
        qv::log::get("help_system").error("boom");
        QCOMPARE(read_lines("Log/qvmain.log").size(), 0);
        const QStringList upd = read_lines("Log/update.log");
        QCOMPARE(upd.size(), 1);
        // The plain layout carries neither milliseconds nor the logger's name; the pattern is
        // anchored at both ends so that either would fail it. The named layout below has the name
        // before the level.
        QVERIFY(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} - INFO - 检查更新$"))
                    .match(upd[0])
                    .hasMatch());
        const QStringList help = read_lines("Log/help_system.log");
        QCOMPARE(help.size(), 1);
        QVERIFY(help[0].endsWith(" - help_system - ERROR - boom"));
    }

    // Each set-up closes the earlier file and opens it anew: a deleted file (or folder) is made
    // again, an existing one is appended to, and every record is written once.
    void reopened_own_log_starts_a_new_file() {
        qv::log::setup_logging();
        QVERIFY(QDir().mkpath("Log"));
        QFile earlier("Log/help_system.log");
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
        earlier.close();
        // The answer is about the logger, not the disk: the file already exists here, yet no
        // set-up has been made.
        QVERIFY(!qv::log::has_own_log("help_system"));
        qv::log::reopen_own_log("help_system", "help_system.log", qv::log::Layout::Named);
        qv::log::reopen_own_log("help_system", "help_system.log", qv::log::Layout::Named);
        QVERIFY(qv::log::has_own_log("help_system"));
        qv::log::get("help_system").info("one");
        QStringList lines = read_lines("Log/help_system.log");
        // The line written by hand and one record: opening twice neither emptied the file nor
        // doubled the output.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("earlier"));
        QVERIFY(lines[1].endsWith(" - help_system - INFO - one"));

        // On Linux a file can be deleted while the logger still holds it open, and records would
        // then go to a file without a name. Only the reopening makes one that can be found again.
        QVERIFY(QFile::remove("Log/help_system.log"));
        qv::log::reopen_own_log("help_system", "help_system.log", qv::log::Layout::Named);
        qv::log::get("help_system").info("two");
        lines = read_lines("Log/help_system.log");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(" - help_system - INFO - two"));
        QCOMPARE(read_lines("Log/qvmain.log").size(), 0);
    }

    // A file that cannot be opened: the first set-up leaves the logger unconfigured (so the
    // next one is again a first); a later one leaves it without outputs until one succeeds.
    void reopened_own_log_that_cannot_open() {
        qv::log::setup_logging();
        // A folder standing where the file should be makes the opening fail whatever the user's
        // rights, which a write-protected file would not do for root.
        QVERIFY(QDir().mkpath("Log/help_system.log"));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            qv::log::reopen_own_log("help_system", "help_system.log", qv::log::Layout::Named));
        QVERIFY(!qv::log::has_own_log("help_system"));
        QVERIFY(QDir().rmdir("Log/help_system.log"));
        qv::log::reopen_own_log("help_system", "help_system.log", qv::log::Layout::Named);
        // After a set-up that worked, the file is swapped for a folder, so the next failure meets
        // a logger that is already configured.
        QVERIFY(QFile::remove("Log/help_system.log"));
        QVERIFY(QDir().mkpath("Log/help_system.log"));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            qv::log::reopen_own_log("help_system", "help_system.log", qv::log::Layout::Named));
        QVERIFY(qv::log::has_own_log("help_system"));
        // The logger has no output now, and the record must not fall through to the program log.
        // Nor is it kept for later: after the next successful set-up the file holds "back" alone.
        qv::log::get("help_system").error("lost");
        QCOMPARE(read_lines("Log/qvmain.log").size(), 0);
        QVERIFY(QDir().rmdir("Log/help_system.log"));
        qv::log::reopen_own_log("help_system", "help_system.log", qv::log::Layout::Named);
        qv::log::get("help_system").info("back");
        const QStringList lines = read_lines("Log/help_system.log");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(" - help_system - INFO - back"));
    }

    void log_folder_blocked_by_file() {
        // A plain file named Log keeps the folder from being made, and the set-up reports this by
        // throwing instead of going on without a log.
        QFile blocker("Log");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, qv::log::setup_logging());
    }
};

QTEST_APPLESS_MAIN(TestLogging)
#include "test_logging.moc"
