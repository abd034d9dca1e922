// The update gate as start-up runs it: the checker window, the update notice and the entry,
// against a loopback server per case; the outcome decides whether the program goes on.

#include "../fake_opener.h"
#include "case_dir.h"
#include "common/desktop.h"
#include "fake_server.h"
#include "update/network_checker.h"
#include "update/update_checker.h"
#include "update/update_checker_window.h"
#include "update/update_dialog.h"
#include "update/update_gate.h"
#include "update/update_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>

using update::UpdateCheckerWindow;
using update::UpdateDialog;

namespace {

// The optional offer shared by the outcome rows and notice_exits(). Its force_update is false, so
// each way of leaving the notice lets start-up go on.
const QByteArray kOptional =
    R"({"success": true, "has_update": true, "current_version": "Quenvard_v1.2.0.202501",)"
    R"( "latest_version": {"version": "Quenvard_v1.3.0.202601", "changelog": "修复",)"
    R"( "force_update": false}})";

// Splices one force_update entry, or none, into a complete offer. The first literal leaves the
// reply object and latest_version open and the final "}}" closes both. The comma comes with the
// entry, so offer("") is still valid JSON with the key absent, while passing "force_update": 0
// gives ... "changelog": "c", "force_update": 0}}.
QByteArray offer(const QByteArray& force_update_entry) {
    return R"({"success": true, "has_update": true, "current_version": "a",)"
           R"( "latest_version": {"version": "b", "changelog": "c")" +
           (force_update_entry.isEmpty() ? QByteArray() : ", " + force_update_entry) + "}}";
}

// The gate creates its notice itself and hands out no pointer, so it is looked up among the
// top-level widgets. Hidden dialogs are passed over, and null means that no notice is on screen at
// the moment.
UpdateDialog* visible_notice() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<UpdateDialog*>(w); d != nullptr && d->isVisible()) {
            return d;
        }
    }
    return nullptr;
}

// Answers the update notice as a user would, once it is shown.
class NoticeDriver : public QObject {
public:
    // Start the driver before the call that shows the notice. That call blocks until the notice is
    // left, and this timer, firing every 20 ms in the event loop running meanwhile, is what
    // answers it.
    explicit NoticeDriver(QString action) : action_(std::move(action)) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this]() { poll(); });
        timer_.start();
    }
    // Counts the polls that found a visible notice, not the notices themselves. It ends at 1 when
    // the action closes the notice before the next tick; a notice that stayed open would be
    // counted again.
    int shown = 0;

private:
    void poll() {
        UpdateDialog* d = visible_notice();
        if (d == nullptr) {
            return;
        }
        ++shown;
        if (action_ == QLatin1String("confirm")) {
            d->findChild<QPushButton*>(QStringLiteral("confirm_btn"))->click();
        } else if (action_ == QLatin1String("website")) {
            d->findChild<QPushButton*>(QStringLiteral("website_btn"))->click();
        } else if (action_ == QLatin1String("escape")) {
            QTest::keyClick(d, Qt::Key_Escape);
        } else {
            // The empty action of rows that expect no notice also ends here. An unexpected notice
            // is then closed instead of blocking the test, and shown being 1 rather than 0 fails
            // the row.
            d->close();
        }
    }
    QString action_;
    QTimer timer_;
};

// Points the gate at the server and shortens its limits, so that rows with silent routes end
// within seconds. The settings are shared by the whole process: call this before the gate or the
// window starts, and rely on cleanup() to put the built ones back.
void use_server(const FakeServer& server) {
    update::Settings s = server.settings();
    s.probe_timeout_ms = 1000;
    s.probe_pause_ms = 200;
    s.request_timeout_ms = 1500;
    update::set_settings(s);
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which then runs once
// per row. The rows share process-wide state: the settings, the address opener, the message
// shower, the log and the current directory. A row that changes any of these has to leave it
// restored for the next one.
class UpdateGateTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each row. The opener records the address and reports success, so no
    // row starts a browser unless it installs another opener.
    void init() {
        opened_.clear();
        qv::desktop::set_url_opener([this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        });
    }
    // Runs after each row, also after a failed one, where the rest of the test function is
    // skipped. The replacements have to go here because they capture the test object or, in
    // website_that_cannot_be_opened(), a list local to that function which no longer exists by
    // now.
    void cleanup() {
        update::set_settings(update::built_settings());
        qv::desktop::set_url_opener(nullptr);
        qv::desktop::set_message_shower(nullptr);
    }

    // The log column is the complete log of the run in order, not a selection. go_on is false for
    // just two results: network_error, and exit, which a forced update gives however its notice is
    // left.
    void outcome_data() {
        QTest::addColumn<Route>("website");
        QTest::addColumn<Route>("reply");
        QTest::addColumn<QString>("action"); // how the notice is left, when it is shown
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("go_on");
        QTest::addColumn<QStringList>("log");

        const QString probe_ok = QStringLiteral("INFO 网络检查完成，结果: True");
        const QString probe_failed = QStringLiteral("INFO 网络检查完成，结果: False");
        auto done = [](const char* r) { return QStringLiteral("INFO 更新检查完成，结果: ") + r; };
        // These are the five records of a request that failed. The error texts differ from case to
        // case, so they end in "*" and lines_match() compares only what comes before it.
        const QStringList failed_request = {probe_ok, QStringLiteral("ERROR 检查更新异常: *"),
                                            QStringLiteral("ERROR 异常详情: *"),
                                            QStringLiteral("ERROR 显示错误信息: *"), done("error")};

        QTest::newRow("no update")
            << ok_site() << json_route(R"({"success": true, "has_update": false})") << ""
            << "no_update" << true << QStringList{probe_ok, done("no_update")};
        // has_update is true here on purpose: without success it counts for nothing, and no notice
        // is shown.
        QTest::newRow("service reports no success")
            << ok_site() << json_route(R"({"success": false, "has_update": true})") << ""
            << "no_update" << true << QStringList{probe_ok, done("no_update")};
        QTest::newRow("website 404")
            << status_route(404, "Not Found") << json_route("{}") << ""
            << "network_error" << false << QStringList{probe_failed, done("network_error")};
        QTest::newRow("website silent")
            << silent_route() << json_route("{}") << ""
            << "network_error" << false << QStringList{probe_failed, done("network_error")};
        // The target "/moved" would answer 200, so this row shows that a redirect fails the probe
        // even when it leads to a working page.
        QTest::newRow("website redirects")
            << redirect_route(302, "/moved") << json_route("{}") << ""
            << "network_error" << false << QStringList{probe_failed, done("network_error")};
        QTest::newRow("optional update, confirm")
            << ok_site() << json_route(kOptional) << "confirm"
            << "continue" << true << QStringList{probe_ok, done("continue")};
        QTest::newRow("optional update, closed")
            << ok_site() << json_route(kOptional) << "close"
            << "continue" << true << QStringList{probe_ok, done("continue")};
        QTest::newRow("optional update, escape")
            << ok_site() << json_route(kOptional) << "escape"
            << "continue" << true << QStringList{probe_ok, done("continue")};
        QTest::newRow("force_update missing")
            << ok_site() << json_route(offer("")) << "confirm"
            << "continue" << true << QStringList{probe_ok, done("continue")};
        // A number 0 counts as not forced, just as a missing entry does in the row above.
        QTest::newRow("force_update 0")
            << ok_site() << json_route(offer(R"("force_update": 0)")) << "confirm"
            << "continue" << true << QStringList{probe_ok, done("continue")};
        QTest::newRow("forced update, website")
            << ok_site() << json_route(offer(R"("force_update": true)")) << "website"
            << "exit" << false << QStringList{probe_ok, done("exit")};
        QTest::newRow("forced update, closed")
            << ok_site() << json_route(offer(R"("force_update": true)")) << "close"
            << "exit" << false << QStringList{probe_ok, done("exit")};
        // The value is a non-empty text, not a boolean, and counts as forced although it reads
        // "false". Compare the number 0 above, which does not.
        QTest::newRow("force_update the text false")
            << ok_site() << json_route(offer(R"("force_update": "false")")) << "close"
            << "exit" << false << QStringList{probe_ok, done("exit")};
        QTest::newRow("malformed JSON") << ok_site() << json_route(R"({"success": tru)") << ""
                                        << "error" << true << failed_request;
        QTest::newRow("JSON list") << ok_site() << json_route("[]") << ""
                                   << "error" << true << failed_request;
        // The body is valid JSON and reports success, so the status alone makes this a failed
        // check.
        QTest::newRow("status 500")
            << ok_site() << json_route(R"({"success": true})", 500, "Internal Server Error") << ""
            << "error" << true << failed_request;
        QTest::newRow("service silent") << ok_site() << silent_route() << ""
                                        << "error" << true << failed_request;
        // An offer the notice cannot show is a failed check: no notice, start-up goes on (even
        // when the offer says forced), and the log names what the reply lacks.
        auto unshown = [&](const char* cause) {
            // Only three records, against five for a failed request: the reply itself arrived and
            // was parsed, so the two records about a request exception are absent. The cause is
            // compared in full, with no "*".
            return QStringList{probe_ok, QStringLiteral("ERROR 显示错误信息: ") + cause,
                               done("error")};
        };
        QTest::newRow("offer without current_version")
            << ok_site()
            << json_route(R"({"success": true, "has_update": true,)"
                          R"( "latest_version": {"version": "b", "changelog": "c"}})")
            << ""
            << "error" << true << unshown("更新信息缺少字段: current_version");
        QTest::newRow("offer without latest_version")
            << ok_site()
            << json_route(R"({"success": true, "has_update": true,)"
                          R"( "current_version": "a"})")
            << ""
            << "error" << true << unshown("更新信息缺少字段: latest_version");
        QTest::newRow("offer without changelog")
            << ok_site()
            << json_route(R"({"success": true, "has_update": true, "current_version": "a",)"
                          R"( "latest_version": {"version": "b", "force_update": true}})")
            << ""
            << "error" << true << unshown("更新信息缺少字段: changelog");
    }
    // Runs the gate once against the row's two routes and checks it from all sides: return value,
    // log, number of notices, requests received and addresses opened.
    void outcome() {
        QFETCH(Route, website);
        QFETCH(Route, reply);
        QFETCH(QString, action);
        QFETCH(QString, result);
        QFETCH(bool, go_on);
        QFETCH(QStringList, log);
        // Declared first so that it is destroyed last: the log and the working folder outlast the
        // server and the driver.
        CaseDir dir;
        FakeServer server;
        server.website = website;
        server.update = reply;
        use_server(server);
        NoticeDriver driver(action);

        // Returns only when the gate is done. The server and the driver live on this same thread
        // and do their work from the event loop that runs inside this call.
        QCOMPARE(update::check_for_updates_simple(), go_on);

        const QStringList lines = update_log_lines();
        QVERIFY2(lines_match(lines, log), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(driver.shown, action.isEmpty() ? 0 : 1);
        // The "?" in the prefix means that only requests carrying a query are counted. A failed
        // probe must end the gate before any update request, hence 0 for network_error and exactly
        // 1 for the other results.
        const int gets = server.count(QStringLiteral("GET /api/check-update?"));
        QCOMPARE(gets, result == QLatin1String("network_error") ? 0 : 1);
        QCOMPARE(opened_, action == QLatin1String("website")
                              ? QStringList{update::settings().website_url}
                              : QStringList{});
        // Takes what follows the first ": " of the last record, so "INFO 更新检查完成，结果: no_update"
        // gives "no_update". last() needs a non-empty list, which the comparison with the row's
        // log has already ensured. This ties the row's result column to its log column.
        QVERIFY(result == lines.last().section(QStringLiteral(": "), 1));
    }

    // The status column follows the rule of lines_match(): a final "*" accepts any ending, needed
    // where the text goes on with an address holding the server's port, which changes from run to
    // run.
    void window_states_data() {
        QTest::addColumn<Route>("website");
        QTest::addColumn<Route>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("red");
        QTest::newRow("network failure")
            << status_route(503, "Unavailable") << json_route("{}") << "network_error"
            << "网络连接失败，无法检查更新，即将退出软件" << true;
        // An empty object has neither success nor has_update and is read as no update, not as an
        // error.
        QTest::newRow("no update") << ok_site() << json_route("{}") << "no_update"
                                   << "已是最新版本，正在进入软件" << false;
        QTest::newRow("request failure") << ok_site() << json_route("<b>not json</b>") << "error"
                                         << "检查更新失败: *" << false;
        QTest::newRow("request failure, long text")
            << ok_site() << json_route("{}", 500, "Internal Server Error") << "error"
            << "检查更新失败: HTTP 状态 500 Internal Server Error，地址: http://*" << false;
        // The reason phrase comes from the server and is displayed. Its UTF-8 text is kept, while
        // the two control characters, ESC and BEL, each become U+FFFD; the harmless "[31m" between
        // them stays as it is.
        QTest::newRow("request failure, the server's reason phrase")
            << ok_site() << json_route("{}", 404, "未找到\x1b[31m\x07") << "error"
            << "检查更新失败: HTTP 状态 404 未找到\uFFFD[31m\uFFFD，地址: http://*" << false;
        QTest::newRow("offer the notice cannot show")
            << ok_site()
            << json_route(R"({"success": true, "has_update": true,)"
                          R"( "latest_version": {"version": "b", "changelog": "c"}})")
            << "error"
            << "检查更新失败: 更新信息缺少字段: current_version" << false;
    }
    // Works on the window directly instead of through the gate, so that its state can be checked
    // before the check starts, when the result is in, and after it has closed by itself.
    void window_states() {
        QFETCH(Route, website);
        QFETCH(Route, reply);
        QFETCH(QString, result);
        QFETCH(QString, status);
        QFETCH(bool, red);
        CaseDir dir;
        FakeServer server;
        server.website = website;
        server.update = reply;
        use_server(server);

        // The window picks its own font families; this snapshot proves that it does so without
        // changing the font of the whole application.
        const QFont app_font = QApplication::font();
        UpdateCheckerWindow window;
        QCOMPARE(QApplication::font(), app_font);
        // No fonts folder here: both families fall back to the fixed name.
        QCOMPARE(window.regular_font_family, QStringLiteral("Source Han Sans SC"));
        QCOMPARE(window.bold_font_family, QStringLiteral("Source Han Sans SC"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The position is checked before show(), while no window manager has had a chance to move
        // the window. On a screen of 800 x 600 it would be (800 - 300) / 2 = 250 and (600 - 200) /
        // 2 = 200.
        QCOMPARE(window.pos(), QPoint((screen.width() - 300) / 2, (screen.height() - 200) / 2));
        QCOMPARE(window.windowTitle(), QStringLiteral("Quenvard 更新检查器"));
        QCOMPARE(window.size(), QSize(300, 200));
        QCOMPARE(window.windowFlags() & Qt::WindowStaysOnTopHint, Qt::WindowStaysOnTopHint);
        QCOMPARE(window.status_label->text(), QStringLiteral("正在检查网络连接..."));
        // A maximum of 0 makes the bar a busy indicator without a percentage. Once the result is
        // in, maximum and value are both 1, which draws it full.
        QCOMPARE(window.progress_bar->maximum(), 0);
        QVERIFY(!window.update_result);
        // Constructing the window starts no worker; the check begins only after show().
        QVERIFY(!window.network_checker);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.update_result.has_value(), 20000);
        QCOMPARE(*window.update_result, result);
        // The result is set while the window is still up, so that the user can read the status
        // line. Code that waits for update_result must not take it to mean that the window has
        // closed.
        QVERIFY(window.isVisible()); // closes after its delay
        const QString text = window.status_label->text();
        QVERIFY2(lines_match({text}, {status}), qPrintable(text));
        QCOMPARE(window.status_label->textFormat(), Qt::PlainText);
        QCOMPARE(window.status_label->styleSheet().contains(QStringLiteral("#E74C3C")), red);
        QCOMPARE(window.progress_bar->maximum(), 1);
        QCOMPARE(window.progress_bar->value(), 1);
        // The status line is shown whole, however long the error's text.
        const QLabel* status_line = window.status_label;
        // Both checks use the size the label really got: wide enough for its minimum, and tall
        // enough for the text as it wraps at that width.
        QVERIFY(status_line->width() >= status_line->minimumSizeHint().width());
        QVERIFY(status_line->height() >= status_line->heightForWidth(status_line->width()));
        if (result == QLatin1String("error")) {
            const QList<Record> records = update_log_records();
            // The error is the last record here because the closing record with the result comes
            // from the gate, which this test does not run. The label and the log must give the
            // same cause, so the label's prefix is cut off before comparing.
            QVERIFY(records.size() >= 2);
            QCOMPARE(records.last().message, QStringLiteral("显示错误信息: ") +
                                                 text.mid(QStringLiteral("检查更新失败: ").size()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
        QCOMPARE(*window.update_result, result);
    }

    // The user closes the checker window while a worker still runs: no result, the program
    // goes on, the worker lives until its thread ends and what it reports then changes
    // nothing (no update request follows a late probe report).
    void closed_while_a_worker_runs_data() {
        QTest::addColumn<bool>("during_probe");
        QTest::newRow("probe") << true;
        QTest::newRow("request") << false;
    }
    void closed_while_a_worker_runs() {
        QFETCH(bool, during_probe);
        CaseDir dir;
        FakeServer server;
        // The window is to be closed during a chosen stage, so that stage gets a server that never
        // answers. For the request case the website has to answer, or the gate would never get as
        // far as the request.
        server.website = during_probe ? silent_route() : ok_site();
        server.update = silent_route();
        use_server(server);

        // A QPointer turns null when its object is deleted, which lets the test see the worker's
        // release without owning it or touching freed memory.
        QPointer<QThread> worker;
        QTimer closer;
        closer.setInterval(10);
        // Looks every 10 ms for the checker window and closes it only once the chosen worker is
        // running. Closing earlier would test a window with no worker, and the captured pointer
        // would stay null.
        connect(&closer, &QTimer::timeout, this, [&]() {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<UpdateCheckerWindow*>(w);
                if (window == nullptr || !window->isVisible()) {
                    continue;
                }
                QThread* running = during_probe
                                       ? static_cast<QThread*>(window->network_checker.data())
                                       : static_cast<QThread*>(window->update_checker.data());
                if (running != nullptr && running->isRunning()) {
                    worker = running;
                    window->close();
                }
            }
        });
        closer.start();
        // Two levels of emptiness matter here: seen itself is empty when the callback was never
        // called, while a seen holding an empty UpdateResult means it was called with no result.
        // The second is the expected one.
        std::optional<update::UpdateResult> seen;
        QVERIFY(update::check_for_updates_with_callback(
            [&](const update::UpdateResult& r) { seen = r; },
            [](const update::UpdateResult&) { QFAIL("failure_callback called"); }));
        closer.stop();
        QVERIFY(seen.has_value());
        QVERIFY(!seen->has_value());
        QVERIFY(!worker.isNull());
        // The gate has already returned and its window is closed, yet the thread must still be
        // running: destroying a QThread that is running aborts the program.
        QVERIFY(worker->isRunning());
        // The worker ends by itself and is released once its thread has finished.
        QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 20000);
        // Counted only after the worker is gone, so a request sent in answer to a late probe
        // report would show up. The probe does not use GET, so the single GET in the request case
        // is the update request.
        QCOMPARE(server.count(QStringLiteral("GET ")), during_probe ? 0 : 1);
        const QStringList lines = update_log_lines();
        // Only presence is checked, not the whole log, because the worker outlives the window and
        // may still add records of its own. What must not appear is the record of an error being
        // displayed, which the loop below rules out.
        QVERIFY2(lines.contains(QStringLiteral("INFO 更新检查完成，结果: None")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        for (const QString& l : lines) {
            QVERIFY2(!l.startsWith(QStringLiteral("ERROR 显示错误信息")), qPrintable(l));
        }
    }

    // The user closes the checker window while the update request waits on a server that
    // trickles its reply (or while the probe waits on a silent website), then the main
    // window: the process ends within a few seconds, not when the worker would have given up
    // (four time-outs of 30 s, or three probes of 3 s), and nothing is logged after the
    // windows have closed.
    void quitting_while_a_worker_waits_data() {
        QTest::addColumn<bool>("during_probe");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("request trickles")
            << false
            << QStringList{QStringLiteral("INFO 网络检查完成，结果: True"),
                           QStringLiteral("INFO 更新检查完成，结果: None")};
        QTest::newRow("probe waits")
            << true << QStringList{QStringLiteral("INFO 更新检查完成，结果: None")};
    }
    void quitting_while_a_worker_waits() {
        QFETCH(bool, during_probe);
        QFETCH(QStringList, log);
        CaseDir dir;
        // use_server() is not called: the program under test is a separate process that takes the
        // server's address as an argument and keeps the built time limits.
        FakeServer server;
        if (during_probe) {
            server.website = silent_route();
        }
        // At one byte every 100 ms, the announced 1,000,000 bytes would take 100,000 s, more than
        // a day. The reply therefore never completes within the test, though data keeps arriving
        // and the connection never looks dead.
        server.update.trickle_ms = 100;
        // The program gets a working folder of its own, with the acceptance file in place before
        // it starts. Its simulated user handles only the checker window and the main window, so
        // any other window would be left unanswered.
        QDir().mkpath(QStringLiteral("work/LICENSE"));
        QFile marker(QStringLiteral("work/LICENSE/agreement_accepted.txt"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("accepted");
        marker.close();

        QProcess program;
        program.setWorkingDirectory(dir.path() + QStringLiteral("/work"));
        // Standard output stays captured because the word "closed" is read from it, while errors
        // go straight to the test's own output.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(
            QStringLiteral(QV_QUIT_PROGRAM),
            {server.base(), during_probe ? QStringLiteral("probe") : QStringLiteral("request")});
        QVERIFY(program.waitForStarted(10000));
        QByteArray said;
        // The wait has to process events: the server runs on this thread, and a blocking wait
        // would leave the program's probe and request unanswered. It also stops when the program
        // ends early, so that a crash does not cost the full minute.
        QVERIFY(QTest::qWaitFor(
            [&]() {
                said += program.readAllStandardOutput();
                return said.contains("closed") || program.state() != QProcess::Running;
            },
            60000));
        QVERIFY2(said.contains("closed"), said.constData());
        // Started when "closed" has been read, so the time measured is what the process needs to
        // end after its last window, without start-up or the gate.
        QElapsedTimer clock;
        clock.start();
        const bool ended =
            QTest::qWaitFor([&]() { return program.state() == QProcess::NotRunning; }, 15000);
        const qint64 ended_ms = clock.elapsed();
        // A program that hangs is killed before any check can return from this function, so that
        // it does not live on past the test. The failure is still reported, since ended keeps its
        // value.
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        qInfo("the process ended %lld ms after its last window closed", ended_ms);
        QVERIFY(ended);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(server.count(QStringLiteral("GET /api/check-update?")), during_probe ? 0 : 1);
        // update_log_lines() opens a path relative to the current directory, and the program wrote
        // its log in its own folder. The directory is changed for the reading only and then set
        // back.
        QDir::setCurrent(dir.path() + QStringLiteral("/work"));
        const QStringList lines = update_log_lines();
        QDir::setCurrent(dir.path());
        QCOMPARE(lines, log);
    }

    // The whole program in a network of its own where the update host has an IPv6 address
    // that silently drops and an IPv4 one that answers (the system's resolver reads both from
    // the hosts file, the IPv6 one first): the gate reaches the host on IPv4 and the main
    // window shows.
    void program_starts_where_ipv6_drops() {
        if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
            QSKIP("unshare or ip is not installed");
        }
        CaseDir dir;
        QDir().mkpath(QStringLiteral("work/LICENSE"));
        QFile marker(QStringLiteral("work/LICENSE/agreement_accepted.txt"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("accepted");
        marker.close();
        // This file is laid over /etc/hosts inside the private mount namespace only; the system's
        // own file is not touched. The order of the two lines for the update host matters, because
        // the IPv6 address has to be tried first for the case to mean anything.
        QFile hosts(QStringLiteral("hosts"));
        QVERIFY(hosts.open(QIODevice::WriteOnly));
        hosts.write("127.0.0.1 localhost\n2001:db8::2 update.quenvard.test\n"
                    "127.0.0.1 update.quenvard.test\n");
        hosts.close();
        // The veth pair gives each family an address that is not the loopback one (so the
        // resolver gives both); 2001:db8::2 has a neighbour entry that nothing answers for.
        const QString script = QStringLiteral(
            "ip link set lo up && ip link add qv0 type veth peer name qv1 &&"
            " ip link set qv0 up && ip link set qv1 up && ip addr add 192.0.2.1/24 dev qv0 &&"
            " ip -6 addr add 2001:db8::1/64 dev qv0 nodad &&"
            " ip -6 neigh add 2001:db8::2 lladdr 02:00:00:00:00:02 dev qv0 nud permanent &&"
            " mount --bind \"$1\" /etc/hosts || exit 77\n"
            "echo namespace ready\n"
            "\"$2\" --port 8765 > service.out & service=$!\n"
            "i=0; until grep -q listening service.out; do\n"
            "  i=$((i + 1)); [ $i -gt 100 ] && exit 78; sleep 0.1\n"
            "done\n"
            "\"$3\" http://update.quenvard.test:8765 none; status=$?\n"
            "kill $service; exit $status\n");
        // The script tells its failures apart by exit code: 77 when the network or the mount
        // cannot be set up, 78 when the service has not reported listening after 100 waits of 0.1
        // s, about 10 s. Otherwise it passes on the status of the program itself.
        QProcess program;
        program.setWorkingDirectory(dir.path() + QStringLiteral("/work"));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        // The flags give the script a user mapped to root and its own mount, network and process
        // namespaces. With --kill-child, killing unshare also ends the shell, and as the shell is
        // the first process of its namespace, the service and the program go with it. The second
        // "sh" fills $0, so the three paths become $1, $2 and $3.
        program.start(QStringLiteral("unshare"),
                      {QStringLiteral("-rmnpf"), QStringLiteral("--kill-child"),
                       QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                       dir.path() + QStringLiteral("/hosts"), QStringLiteral(QV_UPDATE_SERVICE),
                       QStringLiteral(QV_QUIT_PROGRAM)});
        QVERIFY(program.waitForStarted(10000));
        QByteArray said;
        (void)QTest::qWaitFor(
            [&]() {
                said += program.readAllStandardOutput();
                return said.contains("closed") || program.state() != QProcess::Running;
            },
            60000);
        const qint64 shown_ms = clock.elapsed();
        if (!QTest::qWaitFor([&]() { return program.state() == QProcess::NotRunning; }, 15000)) {
            program.kill();
            program.waitForFinished();
        }
        // The line is printed only after every set-up step has succeeded, so its absence covers
        // both unshare being refused and exit code 77. That is a limit of the machine, so the case
        // is skipped, not failed; it has to be tested before the exit codes are judged.
        if (!said.contains("namespace ready")) {
            QSKIP("no private network namespace with a veth pair can be made here");
        }
        QVERIFY2(program.exitCode() != 78, "the update service did not start");
        qInfo("the main window showed, or the program ended, %lld ms after the start", shown_ms);
        QVERIFY2(said.contains("closed"), said.constData());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QDir::setCurrent(dir.path() + QStringLiteral("/work"));
        const QStringList lines = update_log_lines();
        QDir::setCurrent(dir.path());
        // An exact comparison: the probe succeeded although the first address drops everything,
        // and no error was recorded on the way.
        QCOMPARE(lines, (QStringList{QStringLiteral("INFO 网络检查完成，结果: True"),
                                     QStringLiteral("INFO 更新检查完成，结果: no_update")}));
    }

    void callbacks() {
        CaseDir dir;
        FakeServer server;
        server.website = status_route(404, "Not Found");
        use_server(server);
        QStringList calls;
        // Makes a callback that notes its own name and the result, with "None" for an empty one.
        // One list for both callbacks shows which was called, in what order and how often.
        auto record = [&calls](const char* name) {
            return [&calls, name](const update::UpdateResult& r) {
                calls << QString::fromLatin1(name) + QLatin1Char(' ') +
                             r.value_or(QStringLiteral("None"));
            };
        };
        QVERIFY(!update::check_for_updates_with_callback(record("success"), record("failure")));
        QCOMPARE(calls, QStringList{QStringLiteral("failure network_error")});

        // A failure_callback that fails turns the answer into true.
        calls.clear();
        // The exception does not reach the caller: it is caught and logged, the success callback
        // gets "error", and the answer is true. A broken callback thus does not keep the user out
        // of the program, even though the network check had failed.
        QVERIFY(update::check_for_updates_with_callback(
            record("success"),
            [](const update::UpdateResult&) { throw std::runtime_error("callback broke"); }));
        QCOMPARE(calls, QStringList{QStringLiteral("success error")});
        QCOMPARE(update_log_lines().last(),
                 QStringLiteral("ERROR 更新检查过程出错: callback broke"));
    }

    // The update log cannot be opened (a file named Log): the failure reaches start-up,
    // which reports it and goes on.
    void log_that_cannot_be_opened() {
        // CaseDir is not used here, because its constructor sets up the log at once, before the
        // obstacle below could be put in place.
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        qv::log::reset();
        // A plain file takes the name that the log's folder needs, so Log/update.log cannot be
        // created.
        QFile blocker(QStringLiteral("Log"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, update::check_for_updates_simple());
        // Leave the folder before its QTemporaryDir removes it, then reset the log so that the
        // next test starts without any set-up from this one.
        QDir::setCurrent(QDir::tempPath());
        qv::log::reset();
    }

    void log_is_appended() {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        qv::log::reset();
        QDir().mkdir(QStringLiteral("Log"));
        QFile old(QStringLiteral("Log/update.log"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("2020-01-01 00:00:00 - INFO - earlier run\n");
        old.close();
        update::setup_logging();
        update::setup_logging(); // a second set-up adds no second output
        update::logger().info(QStringLiteral("第一行\n第二行"));
        // Two records prove both points at once: truncating the file would lose the earlier one,
        // and a second output would write the new one twice, giving three. The line break inside
        // the new message does not add a record, since the reader joins continuation lines.
        const QList<Record> records = update_log_records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].message, QStringLiteral("earlier run"));
        QCOMPARE(records[1].message, QStringLiteral("第一行\n第二行"));
        QDir::setCurrent(QDir::tempPath());
        qv::log::reset();
    }

    void notice_content_data() {
        QTest::addColumn<QByteArray>("force");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("more_notes"); // further lines of the release notes
        QTest::newRow("optional") << QByteArray(R"("force_update": false)") << false << "";
        QTest::newRow("forced") << QByteArray(R"("force_update": true)") << true << "";
        // Makes six lines with the first one from the reply: four short ones to need more height,
        // and a long last one to need more width.
        QTest::newRow("long release notes")
            << QByteArray(R"("force_update": false)") << false
            << QStringLiteral("\n第二行\n第三行\n第四行\n第五行\n") +
                   QStringLiteral("一行很长的说明 a long line of release notes ").repeated(2);
    }
    void notice_content() {
        QFETCH(QByteArray, force);
        QFETCH(bool, forced);
        QFETCH(QString, more_notes);
        CaseDir dir;
        QJsonObject reply = QJsonDocument::fromJson(
                                R"({"current_version": "<i>v1</i>", "latest_version": {"version": )"
                                R"("<b>v2</b>", "changelog": "<a href='x'>链接</a>", )" +
                                force + "}}")
                                .object();
        QJsonObject latest = reply.value(QLatin1String("latest_version")).toObject();
        // The further lines are inserted into the parsed object, as a raw line break is not
        // allowed inside a JSON string. toObject() returned a copy, so the changed object has to
        // be put back into the reply below.
        latest.insert(QLatin1String("changelog"),
                      latest.value(QLatin1String("changelog")).toString() + more_notes);
        reply.insert(QLatin1String("latest_version"), latest);
        UpdateDialog dialog(reply);
        // Equal minimum and maximum sizes are what makes the dialog fixed; comparing size() alone
        // would not show that.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quenvard 更新提示"));
        // 500 x 350 and fixed, larger only when the release notes need the room.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        if (more_notes.isEmpty()) {
            QCOMPARE(dialog.size(), QSize(500, 350));
        } else {
            QVERIFY2(
                dialog.width() > 500 && dialog.height() > 350,
                qPrintable(QStringLiteral("%1 x %2").arg(dialog.width()).arg(dialog.height())));
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(dialog.pos(), QPoint((screen.width() - dialog.width()) / 2,
                                      (screen.height() - dialog.height()) / 2));
        auto label = [&dialog](const char* name) {
            return dialog.findChild<QLabel*>(QLatin1String(name));
        };
        // Reply texts are shown as plain text, markup and all.
        const QList<std::pair<const char*, QString>> texts = {
            {"title_label", QStringLiteral("检查到有可用更新")},
            {"current_version_label", QStringLiteral("当前版本: <i>v1</i>")},
            {"latest_version_label", QStringLiteral("最新版本: <b>v2</b>")},
            {"force_update_label", QStringLiteral("是否强制更新: ") +
                                       (forced ? QStringLiteral("是") : QStringLiteral("否"))},
            {"changelog_label", QStringLiteral("更新说明: <a href='x'>链接</a>") + more_notes},
            {"tip_label", QStringLiteral("请卸载本版本后前往官网下载最新版")},
        };
        for (const auto& [name, text] : texts) {
            QLabel* l = label(name);
            // findChild() gives null for an unknown name, so this check has to come before the
            // label is used.
            QVERIFY2(l != nullptr, name);
            QCOMPARE(l->text(), text);
            QCOMPARE(l->textFormat(), Qt::PlainText);
            QCOMPARE(l->alignment(), Qt::AlignCenter);
        }
        // Shown before the geometry checks, because the layout gives the widgets their final
        // places only then, and isVisible() is false for any child of a hidden dialog.
        dialog.show();
        // No text is squeezed or cut off.
        for (const auto& entry : texts) {
            const QLabel* l = label(entry.first);
            QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(),
                     entry.first);
        }
        QCOMPARE(label("force_update_label")->styleSheet().contains(QStringLiteral("#FFEBEE")),
                 forced);
        auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("confirm_btn"));
        auto* website = dialog.findChild<QPushButton*>(QStringLiteral("website_btn"));
        // A forced notice offers no confirm button, only the website one. It can still be closed
        // as a window, which the gate answers with exit.
        QCOMPARE(confirm->isVisible(), !forced);
        QVERIFY(website->isVisible());
        QCOMPARE(website->text(), QStringLiteral("前往官网"));
        QCOMPARE(confirm->size(), QSize(80, 35));
        QCOMPARE(website->size(), QSize(100, 35));
        if (!forced) {
            QVERIFY(confirm->geometry().right() < website->geometry().left());
        }
        // The row is centred under the texts.
        const int left_gap = (forced ? website : confirm)->geometry().left();
        // QRect::right() is left + width - 1, so this gap comes out one too large. In a dialog 500
        // wide, a centred button of 100 spans 200 to 299: the gaps are 200 and 201. The tolerance
        // of 2 takes in this and the rounding of an odd remainder.
        const int right_gap = dialog.width() - website->geometry().right();
        QVERIFY2(std::abs(left_gap - right_gap) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(left_gap).arg(right_gap)));
    }

    // Closing the window counts as confirming, with Accepted and "confirm", while Escape rejects
    // and leaves result_action unset. For an optional update the gate goes on in both cases.
    void notice_exits_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("result_action");
        QTest::newRow("confirm") << "confirm" << int(QDialog::Accepted) << "confirm";
        QTest::newRow("website") << "website" << int(QDialog::Accepted) << "website";
        QTest::newRow("closed") << "close" << int(QDialog::Accepted) << "confirm";
        QTest::newRow("escape") << "escape" << int(QDialog::Rejected) << "";
    }
    void notice_exits() {
        QFETCH(QString, action);
        QFETCH(int, code);
        QFETCH(QString, result_action);
        CaseDir dir;
        UpdateDialog dialog(QJsonDocument::fromJson(kOptional).object());
        NoticeDriver driver(action);
        QCOMPARE(dialog.exec(), code);
        // An unset result_action is turned into an empty text so that it can be compared with the
        // table, where the escape row has "".
        QCOMPARE(dialog.result_action.value_or(QString()), result_action);
        QCOMPARE(opened_.size(), action == QLatin1String("website") ? 1 : 0);
    }

    void website_that_cannot_be_opened_data() {
        QTest::addColumn<int>("exit_code"); // -1: the open request raises an error
        QTest::addColumn<QString>("error");
        QTest::newRow("error raised") << -1 << QStringLiteral("没有浏览器");
        // The desktop's opener, here a stand-in, ends as it does with no browser set.
        QTest::newRow("no program for the address")
            << 3
            << QStringLiteral("无法打开 %1：没有为这类地址设置打开程序（xdg-open退出码3）")
                   .arg(QUrl(update::settings().website_url).toDisplayString());
    }
    void website_that_cannot_be_opened() {
        QFETCH(int, exit_code);
        QFETCH(QString, error);
        CaseDir dir;
        std::optional<FakeOpener> opener;
        if (exit_code < 0) {
            qv::desktop::set_url_opener(
                [](const QUrl&) -> bool { throw std::runtime_error("没有浏览器"); });
        } else {
            opener.emplace(exit_code);
            qv::desktop::set_url_opener({});
        }
        QStringList messages;
        // Collects the messages in place of showing them, as title and text joined by "|". It
        // refers to a local list, so it must not stay installed after this function; cleanup()
        // removes it.
        qv::desktop::set_message_shower([&messages](QWidget*, qv::desktop::MessageKind kind,
                                                    const QString& title, const QString& text) {
            QCOMPARE(kind, qv::desktop::MessageKind::Warning);
            messages << title + QLatin1Char('|') + text;
        });
        UpdateDialog dialog(QJsonDocument::fromJson(offer(R"("force_update": true)")).object());
        dialog.show();
        auto* website = dialog.findChild<QPushButton*>(QStringLiteral("website_btn"));
        // The second click proves that a failed attempt leaves the notice usable. click() does
        // nothing on a disabled button, so each round first waits for the button to be enabled,
        // and then for the message, which may come only after the opener has ended.
        for (int click = 1; click <= 2; ++click) {
            QTRY_VERIFY(website->isEnabled());
            website->click();
            QTRY_COMPARE_WITH_TIMEOUT(messages.size(), click, 20000);
        }
        QVERIFY(dialog.isVisible());
        // A failed opening is not an answer: the notice stays up without a result until the user
        // leaves it some other way.
        QVERIFY(!dialog.result_action);
        QCOMPARE(messages, QStringList(2, QStringLiteral("错误|无法打开官网: ") + error));
        QCOMPARE(update_log_lines(),
                 QStringList(2, QStringLiteral("ERROR 打开官网失败: ") + error));
        dialog.close();
        // Closing records "confirm" even for a forced offer, which has no visible confirm button.
        // Whether the program may go on therefore cannot be read from result_action alone; the
        // gate's forced rows end in exit.
        QCOMPARE(dialog.result_action.value_or(QString()), QStringLiteral("confirm"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

private:
    // The addresses passed to the recording opener in the current row, emptied by init(). It stays
    // empty when a test installs an opener of its own.
    QStringList opened_;
};

// Supplies main() with an application object that widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(UpdateGateTest)
#include "test_update_gate.moc"
