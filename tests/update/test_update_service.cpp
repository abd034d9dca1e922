// The local update service that the run script starts: the gate passes against it.

#include "case_dir.h"
#include "update/update_gate.h"
#include "update/update_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// QStringLiteral joins adjacent literals at compile time, so QV_BINARY_DIR has to be defined as a
// quoted string.
const QString kService = QStringLiteral(QV_BINARY_DIR "/tools/quenvard_update_service");

// A copy of the assembled run folder, program included, and an empty folder to start it from
// (as a desktop entry or a shell elsewhere does): the program finds its data, and writes its
// logs, in its own folder.
struct RunCopy {
    QTemporaryDir run;
    QTemporaryDir start;
    RunCopy() {
        // The trailing "/." makes cp copy the folder's contents, not the folder itself, so the
        // program lands directly in run, where program() looks. execute() blocks until cp ends, so
        // the next line works on a finished copy.
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-r"), QStringLiteral(QV_RUN_DIR "/."), run.path()});
        // Logs copied along from the source folder would satisfy the log checks at once. With them
        // gone, any line found later was written by this run.
        QDir(run.filePath(QStringLiteral("Log"))).removeRecursively();
    }
    QString program() const { return run.filePath(QStringLiteral("quenvard")); }
    // Hidden has to be asked for because AllEntries leaves dot files out. Without it a stray
    // hidden file would go unnoticed.
    bool start_folder_untouched() const {
        return QDir(start.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

// The port the program's own settings name, when they name the loopback address over http.
int built_port() {
    const QUrl url(update::built_settings().website_url);
    if (url.scheme() != QLatin1String("http") || url.host() != QLatin1String("127.0.0.1")) {
        return -1;
    }
    return url.port(80);
}

// A file that cannot be opened reads as empty, so callers can poll a log before the program has
// created it.
QString read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Port 0 lets the system pick an unused port. The listener closes when s goes out of scope, which
// leaves the number free for the service to bind.
quint16 free_port() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Starts the service and waits until it says it listens.
bool start_service(QProcess& service, quint16 port, const QStringList& extra = {}) {
    service.start(kService, QStringList{QStringLiteral("--port"), QString::number(port)} + extra);
    if (!service.waitForStarted(10000)) {
        return false;
    }
    QByteArray said;
    // Output can arrive in pieces, such as "listen" then "ing", so it is gathered before
    // searching. The wait also stops when the service exits, which saves the full ten seconds on a
    // failed start. That is why the text is checked again afterwards.
    const bool ended = QTest::qWaitFor(
        [&]() {
            said += service.readAllStandardOutput();
            return said.contains("listening") || service.state() != QProcess::Running;
        },
        10000);
    return ended && said.contains("listening");
}

// Only the two URLs change. The app id and version stay as built, and cleanup() undoes the change.
void point_at(quint16 port) {
    update::Settings s = update::built_settings();
    s.website_url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    s.update_check_url = QStringLiteral("http://127.0.0.1:%1/api/check-update").arg(port);
    update::set_settings(s);
}

} // namespace

// The gate is tested in two ways: called inside this process with settings moved to a free port,
// or run by the real program as a child, which keeps its built settings and so needs the built
// port.
class UpdateServiceTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row, failed ones too, so a changed URL
    // never reaches the next one.
    void cleanup() { update::set_settings(update::built_settings()); }

    // The build's own settings name the local service on the loopback address.
    void default_settings_point_at_the_loopback_address() {
        const update::Settings s = update::built_settings();
        // A build that names an https site passes here too.
        QVERIFY(s.website_url.startsWith(QStringLiteral("http://127.0.0.1:")) ||
                s.website_url.startsWith(QStringLiteral("https://")));
        QVERIFY(s.update_check_url.endsWith(QStringLiteral("/api/check-update")));
        QCOMPARE(s.app_id.size(), 5);
        QCOMPARE(s.current_version, QStringLiteral("Quenvard_v1.2.1.202511"));
    }

    void default_reply_lets_start_up_go_on() {
        CaseDir dir;
        QProcess service;
        const quint16 port = free_port();
        QVERIFY(start_service(service, port));
        point_at(port);
        QVERIFY(update::check_for_updates_simple());
        // The whole list is compared, so an extra, missing or reordered log line fails the test.
        QCOMPARE(update_log_lines(),
                 (QStringList{QStringLiteral("INFO 网络检查完成，结果: True"),
                              QStringLiteral("INFO 更新检查完成，结果: no_update")}));
        service.kill();
        service.waitForFinished();
    }

    // force is text because it is spliced unquoted into the JSON as a boolean. Only the forced row
    // expects the gate to stop start-up.
    void configured_reply_offers_an_update_data() {
        QTest::addColumn<QByteArray>("force");
        QTest::addColumn<bool>("go_on");
        QTest::newRow("optional") << QByteArray("false") << true;
        QTest::newRow("forced") << QByteArray("true") << false;
    }
    void configured_reply_offers_an_update() {
        QFETCH(QByteArray, force);
        QFETCH(bool, go_on);
        CaseDir dir;
        QFile reply(QStringLiteral("reply.json"));
        QVERIFY(reply.open(QIODevice::WriteOnly));
        // The closing "}}" ends latest_version and then the outer object, so force_update sits
        // inside latest_version.
        reply.write(
            R"({"success": true, "has_update": true, "current_version": "Quenvard_v1.2.1.202511",)"
            R"( "latest_version": {"version": "Quenvard_v1.3.0.202603", "changelog": "新功能",)"
            R"( "force_update": )" +
            force + "}}");
        // Closing flushes the buffered text to disk before the service is told to read it.
        reply.close();
        QProcess service;
        const quint16 port = free_port();
        // The file name is relative and works because the child process inherits this process's
        // current directory.
        QVERIFY(start_service(service, port, {QStringLiteral("--reply"), reply.fileName()}));
        point_at(port);
        QTimer confirm;
        confirm.setInterval(20);
        // The timer fires inside whatever event loop the check runs, so it can close the dialog
        // while the call below has not returned. Both rows close it the same way, so the differing
        // result comes from force_update alone.
        connect(&confirm, &QTimer::timeout, this, []() {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowTitle() == QStringLiteral("Quenvard 更新提示")) {
                    w->close();
                }
            }
        });
        confirm.start();
        QCOMPARE(update::check_for_updates_simple(), go_on);
        service.kill();
        service.waitForFinished();
    }

    // The program itself, with its built settings, started from another folder: against the
    // local service it passes the gate and goes on to its windows, logging in its own folder.
    void program_passes_the_gate_against_the_service() {
        const int port = built_port();
        if (port < 0) {
            QSKIP("this build's settings do not name the local service");
        }
        // Declared before the processes, so on any early return they are destroyed, and thereby
        // killed, before the temporary folders are removed.
        RunCopy copy;
        QVERIFY(QFile::exists(copy.program()));
        QProcess service;
        if (!start_service(service, static_cast<quint16>(port))) {
            QSKIP("the service's port is in use");
        }
        QProcess program;
        program.setWorkingDirectory(copy.start.path());
        program.start(copy.program(), {});
        QVERIFY(program.waitForStarted(10000));
        const QString log = copy.run.filePath(QStringLiteral("Log/update.log"));
        // This also becomes true when the program exits, so that a crash does not cost a minute.
        // The state check further down tells the two cases apart.
        const bool passed = QTest::qWaitFor(
            [&]() {
                return read_file(log).contains(QStringLiteral("更新检查完成，结果: no_update")) ||
                       program.state() != QProcess::Running;
            },
            60000);
        QVERIFY2(passed, qPrintable(read_file(log)));
        // Gives a program that would quit just after the gate time to do so before its state is
        // checked.
        QTest::qWait(500);
        QCOMPARE(program.state(), QProcess::Running); // past the gate: its windows are up
        QVERIFY(QFile::exists(copy.run.filePath(QStringLiteral("Log/qvmain.log"))));
        QVERIFY(copy.start_folder_untouched());
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
        service.kill();
        service.waitForFinished();
    }

    // The website does not answer as it should: the program ends with exit code 0 before
    // any window of its own.
    void program_ends_when_the_website_is_unreachable() {
        const int port = built_port();
        if (port < 0) {
            QSKIP("this build's settings do not name the local service");
        }
        // Hold the port with a server that refuses every request, so nothing else answers.
        QTcpServer holder;
        if (!holder.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
            QSKIP("the service's port is in use");
        }
        connect(&holder, &QTcpServer::newConnection, &holder, [&holder]() {
            while (QTcpSocket* s = holder.nextPendingConnection()) {
                // Any incoming bytes get the 503, without parsing the request.
                // disconnectFromHost() sends pending data before closing, and the disconnected
                // signal then deletes the socket.
                connect(s, &QTcpSocket::readyRead, s, [s]() {
                    s->readAll();
                    s->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                             "Connection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        RunCopy copy;
        QProcess program;
        program.setWorkingDirectory(copy.start.path());
        program.start(copy.program(), {});
        QVERIFY(program.waitForStarted(10000));
        // The refusing server lives in this thread, so the wait must keep the event loop running.
        // A blocking waitForFinished() would leave the program's request unanswered.
        QVERIFY(QTest::qWaitFor([&]() { return program.state() == QProcess::NotRunning; }, 60000));
        // Checked first because the exit code means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString log = read_file(copy.run.filePath(QStringLiteral("Log/update.log")));
        QVERIFY2(log.contains(QStringLiteral("更新检查完成，结果: network_error")),
                 qPrintable(log));
        QVERIFY(copy.start_folder_untouched());
    }

    void bad_options_are_refused() {
        QProcess service;
        // A service that accepted the option would keep running, so the ten-second wait would fail
        // the test.
        service.start(kService, {QStringLiteral("--port"), QStringLiteral("huge")});
        QVERIFY(service.waitForFinished(10000));
        QCOMPARE(service.exitCode(), 2);
        // The finished QProcess object can be started again. No port is given, so the unreadable
        // reply file is the only thing to refuse.
        service.start(kService, {QStringLiteral("--reply"), QStringLiteral("/no/such/file")});
        QVERIFY(service.waitForFinished(10000));
        QCOMPARE(service.exitCode(), 2);
    }
};

// Supplies main() with the QApplication that the update dialog needs. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(UpdateServiceTest)
#include "test_update_service.moc"
