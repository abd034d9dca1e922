// The program log, the loggers with files of their own, and their record layouts.
#include "common/logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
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
        QCOMPARE(lines.size(), 4);
        const QRegularExpression stamp("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} - ");
        QVERIFY(stamp.match(lines[0]).hasMatch());
        QVERIFY(lines[0].endsWith(QStringLiteral(" - module - INFO - 中文消息")));
        QVERIFY(lines[1].endsWith(" - module_tb - WARNING - careful"));
        QVERIFY(lines[2].endsWith(" - moudule_fig - ERROR - line one"));
        QCOMPARE(lines[3], QString("line two"));
    }

    void appends_across_starts() {
        qv::log::setup_logging();
        qv::log::get("module").info("first");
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
        qv::log::setup_own_log("update_client", "update.log", qv::log::Layout::Plain);
        qv::log::setup_own_log("help_system", "help_system.log", qv::log::Layout::Named);
        qv::log::get("update_client").info(QStringLiteral("检查更新"));
        qv::log::get("help_system").error("boom");
        QCOMPARE(read_lines("Log/qvmain.log").size(), 0);
        const QStringList upd = read_lines("Log/update.log");
        QCOMPARE(upd.size(), 1);
        QVERIFY(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} - INFO - 检查更新$"))
                    .match(upd[0])
                    .hasMatch());
        const QStringList help = read_lines("Log/help_system.log");
        QCOMPARE(help.size(), 1);
        QVERIFY(help[0].endsWith(" - help_system - ERROR - boom"));
    }

    void log_folder_blocked_by_file() {
        QFile blocker("Log");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, qv::log::setup_logging());
    }
};

QTEST_APPLESS_MAIN(TestLogging)
#include "test_logging.moc"
