// The update gate's parts without windows: the truth value of reply fields, the notice's
// required fields, the reachability probe and the update request against a loopback server.

#include "case_dir.h"
#include "fake_server.h"
#include "update/network_checker.h"
#include "update/update_checker.h"
#include "update/update_info.h"
#include "update/update_settings.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <memory>

using update::NetworkChecker;
using update::UpdateChecker;

namespace {

QJsonObject object_of(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Runs one UpdateChecker to its report; "found", "none" or "error".
struct RequestOutcome {
    QString signal;
    QJsonObject info;
    QString error;
};

// The process's resident memory now, in KiB.
qint64 resident_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// The probe on a thread of its own, while this thread serves the fake server.
bool probe_on_worker(const QString& address, int timeout_ms) {
    bool ok = false;
    std::unique_ptr<QThread> thread(QThread::create(
        [&ok, address, timeout_ms]() { ok = update::check_network(address, timeout_ms); }));
    thread->start();
    (void)QTest::qWaitFor([&thread]() { return thread->isFinished(); }, 4 * timeout_ms + 5000);
    thread->wait();
    return ok;
}

RequestOutcome run_request(qint64* peak_kib = nullptr) {
    UpdateChecker worker(update::settings().app_id, update::settings().current_version);
    QSignalSpy found(&worker, &UpdateChecker::update_found);
    QSignalSpy none(&worker, &UpdateChecker::no_update);
    QSignalSpy error(&worker, &UpdateChecker::error_occurred);
    worker.start();
    (void)QTest::qWaitFor(
        [&worker, peak_kib]() {
            if (peak_kib != nullptr) {
                *peak_kib = std::max(*peak_kib, resident_kib());
            }
            return worker.isFinished();
        },
        40000);
    worker.wait();
    QCoreApplication::processEvents();
    RequestOutcome out;
    const int reports = static_cast<int>(found.size() + none.size() + error.size());
    if (reports != 1) {
        out.signal = QStringLiteral("reports: ") + QString::number(reports);
    } else if (!found.isEmpty()) {
        out.signal = QStringLiteral("found");
        out.info = found.first().first().toJsonObject();
    } else if (!none.isEmpty()) {
        out.signal = QStringLiteral("none");
    } else {
        out.signal = QStringLiteral("error");
        out.error = error.first().first().toString();
    }
    return out;
}

// A self-signed certificate for 127.0.0.1, made by openssl in the current folder.
bool make_certificate(const QString& name, QSslCertificate& cert, QSslKey& key) {
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".pem"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return false;
    }
    QFile c(name + QStringLiteral(".pem"));
    QFile k(name + QStringLiteral(".key"));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
        return false;
    }
    cert = QSslCertificate(c.readAll());
    key = QSslKey(k.readAll(), QSsl::Rsa);
    return !cert.isNull() && !key.isNull();
}

} // namespace

class UpdateWorkersTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { update::set_settings(update::built_settings()); }

    void truth_value_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray(R"({"v": true})") << true;
        QTest::newRow("false") << QByteArray(R"({"v": false})") << false;
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false;
        QTest::newRow("missing") << QByteArray(R"({})") << false;
        QTest::newRow("zero") << QByteArray(R"({"v": 0})") << false;
        QTest::newRow("non-zero") << QByteArray(R"({"v": -0.5})") << true;
        QTest::newRow("empty text") << QByteArray(R"({"v": ""})") << false;
        QTest::newRow("text false") << QByteArray(R"({"v": "false"})") << true;
        QTest::newRow("empty list") << QByteArray(R"({"v": []})") << false;
        QTest::newRow("list") << QByteArray(R"({"v": [0]})") << true;
        QTest::newRow("empty object") << QByteArray(R"({"v": {}})") << false;
        QTest::newRow("object") << QByteArray(R"({"v": {"a": 1}})") << true;
    }
    void truth_value() {
        QFETCH(QByteArray, record);
        QFETCH(bool, expected);
        const QJsonObject o = object_of(record);
        QCOMPARE(update::is_true(o.value(QLatin1String("v"))), expected);
        // force_update is read with the same test, inside latest_version.
        QJsonObject info;
        QJsonObject latest;
        if (o.contains(QLatin1String("v"))) {
            latest.insert(QLatin1String("force_update"), o.value(QLatin1String("v")));
        }
        info.insert(QLatin1String("latest_version"), latest);
        QCOMPARE(update::is_forced_update(info), expected);
    }

    void notice_fields_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error"); // empty: the fields are read
        QTest::newRow("complete")
            << QByteArray(R"({"current_version": "a", "latest_version": {"version": "b",)"
                          R"( "changelog": "c"}})")
            << QString();
        QTest::newRow("no current_version")
            << QByteArray(R"({"latest_version": {"version": "b", "changelog": "c"}})")
            << QStringLiteral("current_version");
        QTest::newRow("no latest_version")
            << QByteArray(R"({"current_version": "a"})") << QStringLiteral("latest_version");
        QTest::newRow("latest_version a text")
            << QByteArray(R"({"current_version": "a", "latest_version": "b"})")
            << QStringLiteral("latest_version");
        QTest::newRow("no version")
            << QByteArray(R"({"current_version": "a", "latest_version": {"changelog": "c"}})")
            << QStringLiteral("version");
        QTest::newRow("no changelog")
            << QByteArray(R"({"current_version": "a", "latest_version": {"version": "b"}})")
            << QStringLiteral("changelog");
    }
    void notice_fields() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        try {
            const update::NoticeFields f = update::notice_fields(object_of(reply));
            QVERIFY2(error.isEmpty(), "the fields were read");
            QCOMPARE(f.current_version, QStringLiteral("a"));
            QCOMPARE(f.latest_version, QStringLiteral("b"));
            QCOMPARE(f.changelog, QStringLiteral("c"));
        } catch (const std::exception& e) {
            QVERIFY2(!error.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    void display_of_other_kinds() {
        QCOMPARE(update::display_text(QJsonValue(QStringLiteral("<b>x</b>"))),
                 QStringLiteral("<b>x</b>"));
        QCOMPARE(update::display_text(QJsonValue(2)), QStringLiteral("2"));
        QCOMPARE(update::display_text(QJsonValue(1.5)), QStringLiteral("1.5"));
        QCOMPARE(update::display_text(QJsonValue(QJsonValue::Null)), QStringLiteral("null"));
        QCOMPARE(update::display_text(QJsonValue(true)), QStringLiteral("true"));
    }

    void probe_data() {
        QTest::addColumn<Route>("website");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("heads");
        QTest::newRow("200") << ok_site() << true << 1;
        QTest::newRow("204") << status_route(204, "No Content") << false << 3;
        QTest::newRow("404") << status_route(404, "Not Found") << false << 3;
        QTest::newRow("405") << status_route(405, "Method Not Allowed") << false << 3;
        QTest::newRow("301") << redirect_route(301, "/moved") << false << 3;
        QTest::newRow("302") << redirect_route(302, "/moved") << false << 3;
        QTest::newRow("307") << redirect_route(307, "/moved") << false << 3;
        QTest::newRow("308") << redirect_route(308, "/moved") << false << 3;
        Route endless_head;
        endless_head.endless_head = true;
        QTest::newRow("header without end") << endless_head << false << 3;
    }
    void probe() {
        QFETCH(Route, website);
        QFETCH(bool, expected);
        QFETCH(int, heads);
        CaseDir dir;
        FakeServer server;
        server.website = website;
        server.moved = ok_site();
        update::Settings s = server.settings();
        s.probe_pause_ms = 50;
        update::set_settings(s);

        NetworkChecker checker;
        QSignalSpy spy(&checker, &NetworkChecker::network_result);
        checker.start();
        QVERIFY(spy.wait(20000));
        QVERIFY(checker.wait(5000));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toBool(), expected);
        QCOMPARE(server.requests.size(), heads); // a redirect is never followed
        QCOMPARE(server.requests.count(QStringLiteral("HEAD /")), heads);
        QCOMPARE(update_log_lines(),
                 QStringList{QStringLiteral("INFO 网络检查完成，结果: ") +
                             (expected ? QStringLiteral("True") : QStringLiteral("False"))});
    }

    void probe_without_listener() {
        CaseDir dir;
        update::Settings s = update::built_settings();
        s.website_url = QStringLiteral("http://127.0.0.1:%1/").arg(closed_port());
        s.probe_pause_ms = 50;
        update::set_settings(s);
        QVERIFY(!update::check_network());
        NetworkChecker checker;
        QSignalSpy spy(&checker, &NetworkChecker::network_result);
        checker.start();
        QVERIFY(spy.wait(20000));
        QCOMPARE(spy.first().first().toBool(), false);
        QVERIFY(checker.wait(5000));
        QCOMPARE(update_log_lines(), QStringList{QStringLiteral("INFO 网络检查完成，结果: False")});
    }

    void request_data() {
        QTest::addColumn<Route>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("update offered")
            << json_route(R"({"success": true, "has_update": true, "unread": [1, 2]})") << "found";
        QTest::newRow("has_update false")
            << json_route(R"({"success": true, "has_update": false})") << "none";
        QTest::newRow("has_update null")
            << json_route(R"({"success": true, "has_update": null})") << "none";
        QTest::newRow("has_update missing") << json_route(R"({"success": true})") << "none";
        QTest::newRow("success false")
            << json_route(R"({"success": false, "has_update": true})") << "none";
        QTest::newRow("success null")
            << json_route(R"({"success": null, "has_update": true})") << "none";
        QTest::newRow("success missing") << json_route(R"({"has_update": true})") << "none";
        QTest::newRow("success a text")
            << json_route(R"({"success": "no", "has_update": 1})") << "found";
        QTest::newRow("success a number")
            << json_route(R"({"success": 2, "has_update": true})") << "found";
        QTest::newRow("empty object") << json_route("{}") << "none";
        QTest::newRow("a list") << json_route("[1, 2]") << "error";
        QTest::newRow("a text") << json_route(R"("text")") << "error";
        QTest::newRow("a number") << json_route("3") << "error";
        QTest::newRow("null") << json_route("null") << "error";
        QTest::newRow("malformed") << json_route(R"({"success": true,)") << "error";
        QTest::newRow("empty body") << json_route("") << "error";
        QTest::newRow("html") << json_route("<html><body>hi</body></html>") << "error";
        QTest::newRow("404 with a record")
            << json_route(R"({"success": true, "has_update": true})", 404, "Not Found") << "error";
        QTest::newRow("500 with a record")
            << json_route(R"({"success": true, "has_update": true})", 500, "Internal Server Error")
            << "error";
        QTest::newRow("redirect followed") << redirect_route(302, "/moved") << "none";
        Route latin1 = json_route("{\"success\": true, \"has_update\": true, \"x\": \"caf\xe9\"}");
        latin1.content_type = "application/json; charset=iso-8859-1";
        QTest::newRow("charset named") << latin1 << "found";
    }
    void request() {
        QFETCH(Route, reply);
        QFETCH(QString, expected);
        CaseDir dir;
        FakeServer server;
        server.update = reply;
        update::set_settings(server.settings());

        const RequestOutcome out = run_request();
        QCOMPARE(out.signal, expected);
        QVERIFY(!server.requests.isEmpty());
        QCOMPARE(server.requests.first(),
                 QStringLiteral("GET /api/check-update?app_id=") + update::built_settings().app_id +
                     QStringLiteral("&current_version=Quenvard_v1.2.1.202511"));
        const QList<Record> records = update_log_records();
        if (expected == QLatin1String("error")) {
            QCOMPARE(records.size(), 2);
            QCOMPARE(records[0].level, QStringLiteral("ERROR"));
            QCOMPARE(records[0].message, QStringLiteral("检查更新异常: ") + out.error);
            QCOMPARE(records[1].level, QStringLiteral("ERROR"));
            QVERIFY(records[1].message.startsWith(QStringLiteral("异常详情: ")));
            QVERIFY(records[1].message.contains(QLatin1Char('\n')));
            if (reply.status >= 400) {
                QVERIFY2(out.error.contains(QString::number(reply.status)), qPrintable(out.error));
                QVERIFY2(out.error.contains(QString::fromLatin1(reply.reason)),
                         qPrintable(out.error));
                QVERIFY2(out.error.contains(server.base() + QStringLiteral("/api/check-update?")),
                         qPrintable(out.error));
            }
        } else {
            QVERIFY(records.isEmpty());
        }
        if (expected == QLatin1String("found")) {
            // The whole record, keys nothing reads included.
            if (reply.content_type.contains("8859")) {
                QCOMPARE(out.info.value(QLatin1String("x")).toString(), QStringLiteral("café"));
            } else {
                QCOMPARE(out.info, QJsonDocument::fromJson(reply.body).object());
            }
        }
    }

    void request_without_listener() {
        CaseDir dir;
        update::Settings s = update::built_settings();
        s.update_check_url =
            QStringLiteral("http://127.0.0.1:%1/api/check-update").arg(closed_port());
        update::set_settings(s);
        const RequestOutcome out = run_request();
        QCOMPARE(out.signal, QStringLiteral("error"));
        QVERIFY(!out.error.isEmpty());
        QCOMPARE(update_log_records().size(), 2);
    }

    void request_silent_service_times_out() {
        CaseDir dir;
        FakeServer server;
        server.update = silent_route();
        update::Settings s = server.settings();
        s.request_timeout_ms = 1000;
        update::set_settings(s);
        const RequestOutcome out = run_request();
        QCOMPARE(out.signal, QStringLiteral("error"));
        QCOMPARE(update_log_records().size(), 2);
    }

    // A service that keeps sending a byte now and then never lets the data time-out run
    // out; the exchange is still cut off.
    void request_trickling_service_is_cut_off() {
        CaseDir dir;
        FakeServer server;
        server.update.trickle_ms = 100;
        update::Settings s = server.settings();
        s.request_timeout_ms = 400;
        update::set_settings(s);
        const RequestOutcome out = run_request();
        QCOMPARE(out.signal, QStringLiteral("error"));
        QCOMPARE(update_log_records().size(), 2);
    }

    // A reply past 1 MiB is cut off there and counts as a failed request, whether it never
    // ends or is merely huge.
    void request_reply_too_large_data() {
        QTest::addColumn<Route>("reply");
        Route endless;
        endless.endless = true;
        QTest::newRow("chunked without end") << endless;
        QTest::newRow("2 MiB with its length")
            << json_route("{\"success\": true, \"x\": \"" + QByteArray(2 << 20, 'a') + "\"}");
    }
    void request_reply_too_large() {
        QFETCH(Route, reply);
        CaseDir dir;
        FakeServer server;
        server.update = reply;
        update::Settings s = server.settings();
        s.request_timeout_ms = 20000;
        update::set_settings(s);
        const RequestOutcome out = run_request();
        QCOMPARE(out.signal, QStringLiteral("error"));
        QVERIFY2(out.error.contains(QStringLiteral("回复过大")), qPrintable(out.error));
        QCOMPARE(update_log_records().size(), 2);
        // Cut off near the cap, not after the sender has pushed what it could.
        QVERIFY2(server.endless_sent < 16 << 20, qPrintable(QString::number(server.endless_sent)));
    }

    // A header block that never ends is cut off at its cap when it comes fast, and after one
    // time-out when it trickles; either way the error names what happened, not a silence,
    // and memory stays near what an honest reply takes.
    void request_header_without_end_data() {
        QTest::addColumn<Route>("reply");
        QTest::addColumn<int>("timeout_ms");
        QTest::addColumn<QString>("cause");
        Route fast;
        fast.endless_head = true;
        QTest::newRow("fast") << fast << 20000
                              << QStringLiteral("回复头过长: 超过 65536 字节，已中止");
        Route slow;
        slow.head_trickle_ms = 50;
        QTest::newRow("trickling")
            << slow << 400 << QStringLiteral("请求超时: 400 毫秒内回复未完成");
    }
    void request_header_without_end() {
        QFETCH(Route, reply);
        QFETCH(int, timeout_ms);
        QFETCH(QString, cause);
        CaseDir dir;
        FakeServer server;
        update::Settings s = server.settings();
        s.request_timeout_ms = timeout_ms;
        update::set_settings(s);
        const qint64 before_kib = resident_kib();
        qint64 honest_kib = before_kib;
        QCOMPARE(run_request(&honest_kib).signal, QStringLiteral("none"));
        QVERIFY(update_log_records().isEmpty());

        server.update = reply;
        qint64 hostile_kib = before_kib;
        const RequestOutcome out = run_request(&hostile_kib);
        QCOMPARE(out.signal, QStringLiteral("error"));
        QCOMPARE(out.error, cause);
        const QList<Record> records = update_log_records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].message, QStringLiteral("检查更新异常: ") + cause);
        QVERIFY(records[1].message.contains(cause));
        QVERIFY2(server.endless_sent < 16 << 20, qPrintable(QString::number(server.endless_sent)));
        qInfo("peak resident memory: honest reply %lld KiB, header without end %lld KiB",
              honest_kib, hostile_kib);
        QVERIFY2(hostile_kib - honest_kib < 16 * 1024,
                 qPrintable(QString::number(hostile_kib - honest_kib)));
    }

    void stop_before_start_returns_at_once() {
        UpdateChecker worker(QStringLiteral("12345"), QStringLiteral("v"));
        worker.stop();
        QVERIFY(!worker.isRunning());
    }

    // stop() while the service has not answered yet: the wait runs out, the thread keeps
    // running, and the reply that comes later is still read and reported: quitting the
    // thread did not cut the request short.
    void stop_leaves_a_waiting_request_running() {
        CaseDir dir;
        FakeServer server;
        server.update.delay_ms = 1500;
        update::Settings s = server.settings();
        s.thread_timeout_ms = 300;
        update::set_settings(s);

        UpdateChecker worker(s.app_id, s.current_version);
        QSignalSpy error(&worker, &UpdateChecker::error_occurred);
        QSignalSpy none(&worker, &UpdateChecker::no_update);
        worker.start();
        QTRY_COMPARE_WITH_TIMEOUT(server.count(QStringLiteral("GET ")), 1, 10000);
        worker.stop();
        QVERIFY(worker.isRunning());
        // The server answers while the test processes events again.
        QVERIFY(none.wait(20000));
        QVERIFY(worker.wait(5000));
        QCOMPARE(none.size(), 1);
        QCOMPARE(error.size(), 0);
        QVERIFY(update_log_records().isEmpty());
    }

    // Over https the request follows a redirect to https but never one to http, and a
    // certificate that is not trusted fails the request.
    void https_redirects_and_certificates() {
        if (!QSslSocket::supportsSsl()) {
            QSKIP("no TLS backend");
        }
        CaseDir dir;
        QSslCertificate trusted_cert, other_cert;
        QSslKey trusted_key, other_key;
        if (!make_certificate(QStringLiteral("trusted"), trusted_cert, trusted_key) ||
            !make_certificate(QStringLiteral("other"), other_cert, other_key)) {
            QSKIP("openssl could not make a certificate");
        }
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration conf = saved;
        conf.addCaCertificate(trusted_cert);
        QSslConfiguration::setDefaultConfiguration(conf);
        auto restore = std::shared_ptr<void>(
            nullptr, [saved](void*) { QSslConfiguration::setDefaultConfiguration(saved); });

        FakeServer plain;
        plain.update = json_route(R"({"success": true, "has_update": true})");
        FakeServer secure(&trusted_cert, &trusted_key);

        secure.update = json_route(R"({"success": true, "has_update": false})");
        update::set_settings(secure.settings());
        QCOMPARE(run_request().signal, QStringLiteral("none"));

        secure.update = redirect_route(302, "/moved");
        QCOMPARE(run_request().signal, QStringLiteral("none"));
        QCOMPARE(secure.count(QStringLiteral("GET /moved")), 1);

        secure.update = redirect_route(302, plain.base().toLatin1() + "/api/check-update?app_id=1");
        QCOMPARE(run_request().signal, QStringLiteral("error"));
        QCOMPARE(plain.requests.size(), 0);

        FakeServer untrusted(&other_cert, &other_key);
        untrusted.update = json_route(R"({"success": true, "has_update": false})");
        update::set_settings(untrusted.settings());
        QCOMPARE(run_request().signal, QStringLiteral("error"));
        QVERIFY(!probe_on_worker(update::probe_address(untrusted.settings()), 3000));
        QVERIFY(probe_on_worker(update::probe_address(secure.settings()), 3000));
    }
};

QTEST_GUILESS_MAIN(UpdateWorkersTest)
#include "test_update_workers.moc"
