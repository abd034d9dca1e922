// The update gate's parts without windows: the truth value of reply fields, the notice's
// required fields, the reachability probe and the update request against a loopback server.

#include "case_dir.h"
#include "fake_server.h"
#include "update/http_exchange.h"
#include "update/network_checker.h"
#include "update/update_checker.h"
#include "update/update_info.h"
#include "update/update_settings.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using update::NetworkChecker;
using update::UpdateChecker;

namespace {

// Malformed text and a top-level value that is not an object both come back as an empty object,
// without an error. Rows that feed this function must therefore hold valid JSON, or they test an
// empty record.
QJsonObject object_of(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Both fields are true, so any reader that gets as far as this body reports "found". A framing row
// that expects "error" with this body thus shows that the reply was refused, not merely misread.
// It is 37 bytes long, 25 in hexadecimal, and the length rows are built from those two numbers.
const QByteArray kOffer = R"({"success": true, "has_update": true})";

// The head of a 200 reply with the given header lines.
QByteArray head_with(const QByteArray& lines) {
    // The line end after the last header line and the blank line that closes the head are added
    // here, so callers pass their lines without a trailing CRLF and join several of them with CRLF
    // themselves.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + lines + "\r\n\r\n";
}

// A chunked 200 reply: the offer in one chunk of the given size line, then the last chunk.
QByteArray chunked(const QByteArray& size_line, const QByteArray& last_size) {
    // Both sizes go in as raw text, so a row can put a malformed one in their place. With "25" and
    // "0" the body reads 25, CRLF, the 37 bytes, CRLF, 0, CRLF, CRLF, which is a complete chunked
    // body.
    return head_with("Transfer-Encoding: chunked") + size_line + "\r\n" + kOffer + "\r\n" +
           last_size + "\r\n\r\n";
}

// Holds for ASCII input only: each byte becomes a code unit by adding a zero high byte, so '{'
// turns into 7B 00. No byte order mark is written; the charset in the content type has to tell the
// byte order.
QByteArray utf16le(const QByteArray& ascii) {
    QByteArray out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The body must already be encoded by the caller; only the label changes here. The lower-case
// charset name matters, because the rows for cut text expect it in the error message as it is
// spelled here.
Route utf16_route(const QByteArray& body) {
    Route r = json_route(body);
    r.content_type = "application/json; charset=utf-16le";
    return r;
}

// Name servers of the test's own, put in place of the system's resolver. The silent one
// never answers: each lookup waits until the test case lets it go (20 s at the most).
std::atomic<bool> lookups_released{false};

// Sleeps in short steps so that a lookup notices the release soon after the test case has ended.
// The flag is atomic because the test's thread sets it while a lookup may be reading it on another
// one.
QList<QHostAddress> silent_name_server(const QByteArray&) {
    // 2000 rounds of 10 ms make the 20 s limit, which ends a lookup even if nothing releases it.
    for (int i = 0; i < 2000 && !lookups_released.load(); ++i) {
        QThread::msleep(10);
    }
    // After the release the name counts as unknown: an empty list holds no address to connect to.
    return {};
}

// Knows two names, both on the loopback address.
QList<QHostAddress> loopback_name_server(const QByteArray& host) {
    // The second name exists for the certificate test: it has to resolve, so that the connection
    // reaches the server and fails on the name in the certificate and not on the lookup.
    if (host == "update.quenvard.test" || host == "other.quenvard.test") {
        return {QHostAddress(QHostAddress::LocalHost)};
    }
    return {};
}

// Knows names whose first address never answers: "dead-first" has a dead address and then the
// loopback address, "all-dead" two dead ones.
QList<QHostAddress> dead_first_name_server(const QByteArray& host) {
    // The order of the list is the point: the address that works comes second, so a client that
    // gives the first one its whole time-out does not get through. The dead ones are further
    // loopback addresses, which Linux accepts without any set-up and on which DeadAddress listens.
    if (host == "dead-first.quenvard.test") {
        return {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QHostAddress::LocalHost)};
    }
    if (host == "all-dead.quenvard.test") {
        return {QHostAddress(QStringLiteral("127.0.0.2")),
                QHostAddress(QStringLiteral("127.0.0.3"))};
    }
    return {};
}

// A listener on one loopback address whose queue of connections is full: the kernel drops
// every further SYN, so a connection to it is neither made nor refused, as with a route that
// silently drops.
class DeadAddress {
public:
    // The port has to be the fake server's, since all addresses of one name are tried with the
    // port of the one URL. Failure is not thrown or reported here: full() stays false, and the
    // test case must check it before relying on the address.
    DeadAddress(const char* address, quint16 port) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        // toIPv4Address() gives the number in host byte order, while the socket structure wants
        // network order, hence the htonl.
        in.sin_addr.s_addr = htonl(QHostAddress(QString::fromLatin1(address)).toIPv4Address());
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        // A backlog of 0 keeps the queue as short as the kernel allows, so a few connections fill
        // it.
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&in), sizeof(in)) != 0 ||
            ::listen(listener_, 0) != 0) {
            return;
        }
        // Connections that the listener never takes fill its queue; the first one left
        // waiting shows that it is full.
        for (int i = 0; i < 16; ++i) {
            // Non-blocking, because the connection that finds the queue full would otherwise hold
            // up the constructor in connect() itself.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            // Kept open until the destructor: the queue stays full only as long as these
            // connections exist.
            fillers_.push_back(fd);
            // Made at once, so there was still room in the queue; go on with the next one.
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&in), sizeof(in)) == 0) {
                continue;
            }
            pollfd p{fd, POLLOUT, 0};
            // poll() returns 0 when 200 ms pass with neither a connection nor an error on the
            // socket. A refused connection would report an event and so does not count as full. If
            // all 16 attempts get through, full_ stays false.
            if (::poll(&p, 1, 200) == 0) {
                full_ = true;
                return;
            }
        }
    }
    ~DeadAddress() {
        for (const int fd : fillers_) {
            ::close(fd);
        }
        ::close(listener_);
    }
    // The object owns its descriptors; a copy would close the same numbers a second time, by when
    // they might belong to something else.
    DeadAddress(const DeadAddress&) = delete;
    DeadAddress& operator=(const DeadAddress&) = delete;

    bool full() const { return full_; }

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    bool full_ = false;
};

// Runs one UpdateChecker to its report; "found", "none" or "error".
struct RequestOutcome {
    // Holds "reports: " and the names received when the worker did not report exactly once, so a
    // comparison with the expected word fails and shows what came instead.
    QString signal;
    // Filled for "found"; an empty object for "none", whose report carries no value.
    QJsonObject info;
    // Has a meaning only when signal is "error".
    QString error;
};

// The process's resident memory now, in KiB.
qint64 resident_kib() {
    // The figure comes from the kernel's status file of this process, so it covers the fake server
    // and the test as well as the worker. Only differences between two readings say something
    // about one request. The result is 0 when the file cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // Read in one piece and then split, because files under /proc report a size of 0 and atEnd()
    // cannot be relied on for them.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // For "VmRSS:     5120 kB" the text after the first six characters is trimmed to "5120
            // kB", and its first word gives 5120.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// What a worker thread reports, taken through this thread's event loop: its signals are
// queued to an object of this thread, so the test reads nothing that the worker writes.
class Reports : public QObject {
public:
    // Must be built before the thread is started: a signal sent before the connection exists is
    // lost. The object must also live in the thread that runs the test's event loop, since the
    // queued calls arrive there.
    explicit Reports(const NetworkChecker& checker) {
        connect(
            &checker, &NetworkChecker::network_result, this,
            [this](bool ok) { add(QStringLiteral("network_result"), ok); }, Qt::QueuedConnection);
    }
    // Connects all three outcomes, so a worker that reports two of them, or one of them twice,
    // shows up as more than one entry in names.
    explicit Reports(const UpdateChecker& worker) {
        connect(
            &worker, &UpdateChecker::update_found, this,
            [this](const QJsonObject& info) { add(QStringLiteral("found"), info); },
            Qt::QueuedConnection);
        // The signal has no argument; an empty value is stored in its place so that names and
        // values stay the same length.
        connect(
            &worker, &UpdateChecker::no_update, this, [this]() { add(QStringLiteral("none"), {}); },
            Qt::QueuedConnection);
        connect(
            &worker, &UpdateChecker::error_occurred, this,
            [this](const QString& error) { add(QStringLiteral("error"), error); },
            Qt::QueuedConnection);
    }
    // names and values run in parallel: entry i of one belongs to entry i of the other, in the
    // order in which the signals arrived. Both are written only by add(), which runs in this
    // object's thread.
    QStringList names;
    QVariantList values;

private:
    void add(const QString& name, const QVariant& value) {
        names << name;
        values << value;
    }
};

// Waits, serving events, until the worker thread has finished, then delivers what it has
// reported.
bool finished(QThread& worker, int timeout_ms) {
    (void)QTest::qWaitFor([&worker]() { return worker.isFinished(); }, timeout_ms);
    // The result of the wait above is dropped because this one decides. It also grants a worker
    // that overran timeout_ms another 5 s, but without serving events, so a worker that still
    // needs the fake server cannot get ahead during it.
    const bool ended = worker.wait(5000);
    // A signal sent just before the thread ended may still be in this thread's queue. Without this
    // call the last report, often the only one, could be missing when the caller looks at it.
    QCoreApplication::processEvents();
    return ended;
}

// The probe on a thread of its own, while this thread serves the fake server.
bool probe_on_worker(const QString& address, int timeout_ms) {
    // Declared before the thread that writes to it through a reference, so it is destroyed after
    // the thread object.
    std::atomic<bool> ok{false};
    std::unique_ptr<QThread> thread(QThread::create(
        [&ok, address, timeout_ms]() { ok = update::check_network(address, timeout_ms); }));
    // The wait that follows serves the fake server and allows four time-outs and 5 s more, 17 s
    // for a time-out of 3000 ms, so that a slow probe is not mistaken for a hanging one.
    thread->start();
    (void)QTest::qWaitFor([&thread]() { return thread->isFinished(); }, 4 * timeout_ms + 5000);
    // Has no limit on purpose: the lambda writes into this function's stack frame, and a QThread
    // must not be destroyed while it runs.
    thread->wait();
    return ok.load();
}

// Uses the settings in force at the call, so a test case sets them first. With peak_kib the caller
// passes in a starting value, which is only ever raised. The peak is sampled each time the wait
// looks at the thread, so a brief rise between two looks can go unseen.
RequestOutcome run_request(qint64* peak_kib = nullptr) {
    UpdateChecker worker(update::settings().app_id, update::settings().current_version);
    // Comes before start(), or an early report would be lost.
    const Reports reports(worker);
    worker.start();
    (void)QTest::qWaitFor(
        [&worker, peak_kib]() {
            // Sampling sits in the condition of the wait because that runs again and again while
            // the request is under way, without a timer or a thread of its own.
            if (peak_kib != nullptr) {
                *peak_kib = std::max(*peak_kib, resident_kib());
            }
            return worker.isFinished();
        },
        40000);
    // Without a limit, since the worker lives on this stack frame and destroying a running QThread
    // ends the process. After 40 s of serving events the request has to end by its own time-out.
    worker.wait();
    QCoreApplication::processEvents();
    RequestOutcome out;
    // Exactly one report per run is part of what every caller tests: silence and a double report
    // both end up here as a text that matches none of the three words.
    if (reports.names.size() != 1) {
        out.signal = QStringLiteral("reports: ") + reports.names.join(QLatin1Char(' '));
        return out;
    }
    out.signal = reports.names.first();
    // Both readings are taken whatever the signal was; the one that does not fit the value's type
    // is of no use to the caller.
    out.info = reports.values.first().toJsonObject();
    out.error = reports.values.first().toString();
    return out;
}

// A self-signed certificate for 127.0.0.1 and update.quenvard.test, made by openssl in the
// current folder.
bool make_certificate(const QString& name, QSslCertificate& cert, QSslKey& key) {
    // The two files stay in the current folder, so each call within one folder needs a name of its
    // own.
    QProcess p;
    // The key is written without a passphrase (-nodes) because it is read back without one below.
    // The address and the name go into subjectAltName, which is what a client compares with the
    // host it asked for.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             name + QStringLiteral(".key"), QStringLiteral("-out"), name + QStringLiteral(".pem"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:update.quenvard.test")});
    // A missing openssl program also ends here, as the wait returns false for a process that did
    // not start. The caller then skips the test instead of failing it.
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
    // Text that cannot be parsed gives a null object and no error, so the check is needed before a
    // server is built on the two.
    return !cert.isNull() && !key.isNull();
}

} // namespace

// Settings and the name lookup are global to the process, so the cases depend on a fixed order:
// set up the folder and the server, set the settings, and only then start a worker. A worker is
// awaited within the case that started it, so that it does not meet the settings of the next one.
class UpdateWorkersTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also when a check has failed
    // and left the function early. That is why the test cases do not restore the global state
    // themselves.
    void cleanup() {
        update::set_settings(update::built_settings());
        update::set_name_lookup(nullptr);
        // Lets go of lookups still asleep in silent_name_server; otherwise their threads would go
        // on for up to 20 s into the cases that follow.
        lookups_released = true;
    }

    // The rule behind the rows: null, a missing field, zero and whatever is empty count as false,
    // all else as true. Content is not looked into, so the text "false" and the list [0] are both
    // true.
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
        // For the "missing" row value() gives an undefined value, not null; is_true has to take
        // both as false.
        QCOMPARE(update::is_true(o.value(QLatin1String("v"))), expected);
        // force_update is read with the same test, inside latest_version.
        QJsonObject info;
        QJsonObject latest;
        // Keeps "missing" and null apart in the second half too: without the field in the record,
        // latest_version is built without force_update.
        if (o.contains(QLatin1String("v"))) {
            latest.insert(QLatin1String("force_update"), o.value(QLatin1String("v")));
        }
        info.insert(QLatin1String("latest_version"), latest);
        QCOMPARE(update::is_forced_update(info), expected);
    }

    // The error column names the key that the exception's text has to mention; the reply must fail
    // on that key alone, so each row leaves out or spoils one thing.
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
        // A latest_version of the wrong kind is reported under its own name, not as a missing
        // version inside it.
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
        // Both outcomes meet here. If the fields are read although an error was expected, the
        // first check in the block fails; if an exception comes although none was expected, the
        // first check in the handler fails and shows its text.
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
        // Markup passes through unchanged, so this function does no escaping; a caller that shows
        // the text as rich text has to know that.
        QCOMPARE(update::display_text(QJsonValue(QStringLiteral("<b>x</b>"))),
                 QStringLiteral("<b>x</b>"));
        // A whole number is shown without a decimal part, and the other kinds in their JSON
        // spelling.
        QCOMPARE(update::display_text(QJsonValue(2)), QStringLiteral("2"));
        QCOMPARE(update::display_text(QJsonValue(1.5)), QStringLiteral("1.5"));
        QCOMPARE(update::display_text(QJsonValue(QJsonValue::Null)), QStringLiteral("null"));
        QCOMPARE(update::display_text(QJsonValue(true)), QStringLiteral("true"));
    }

    // Only status 200 counts as reachable, not the other 2xx codes and not a redirect. The heads
    // column holds the number of HEAD requests: success ends the probing after the first, while a
    // failure is tried three times.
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
        // The status line of this reply promises a normal answer, but the header block does not
        // end; without a complete head the attempt has failed.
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
        // The target of the redirects would answer with success. A probe that followed one would
        // therefore return true and leave a request for /moved, and both are caught below.
        server.moved = ok_site();
        update::Settings s = server.settings();
        // Shortens the pause between attempts, which the rows with three heads would otherwise
        // wait out in full.
        s.probe_pause_ms = 50;
        update::set_settings(s);

        NetworkChecker checker;
        const Reports reports(checker);
        checker.start();
        QVERIFY(finished(checker, 20000));
        QCOMPARE(reports.names, QStringList{QStringLiteral("network_result")});
        QCOMPARE(reports.values.first().toBool(), expected);
        QCOMPARE(server.requests.size(), heads); // a redirect is never followed
        // Together with the size above, this shows that the server was asked for nothing but HEAD
        // on the root, so the probe does not fall back to GET after a 405.
        QCOMPARE(server.requests.count(QStringLiteral("HEAD /")), heads);
        // One record for the whole run: failed attempts leave none of their own. The result is
        // spelled True or False with a capital, which readers of the log may depend on.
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
        // May run on the test's own thread here, because no fake server needs that thread's event
        // loop. It also leaves nothing in the log: the single line expected below is the
        // checker's.
        QVERIFY(!update::check_network());
        NetworkChecker checker;
        const Reports reports(checker);
        checker.start();
        QVERIFY(finished(checker, 20000));
        QCOMPARE(reports.names, QStringList{QStringLiteral("network_result")});
        QCOMPARE(reports.values.first().toBool(), false);
        QCOMPARE(update_log_lines(), QStringList{QStringLiteral("INFO 网络检查完成，结果: False")});
    }

    // Replies of every kind, hostile ones among them, and what the request makes of each:
    // "found", "none" or "error" with its cause (an expected cause ending in "*" matches any
    // text that starts with what comes before it).
    void request_data() {
        // Three columns per row: the reply served, the report expected and, for "error", the text
        // of the cause. The cause is left empty in the other rows, where request() does not look
        // at it.
        QTest::addColumn<Route>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("cause");
        const QString not_json = QStringLiteral("回复不是有效的 JSON: *");
        const QString not_object = QStringLiteral("回复的 JSON 不是对象");
        // The field "unread" has no use in the checker; it is there so that the comparison in
        // request() proves that the record is passed on whole.
        QTest::newRow("update offered")
            << json_route(R"({"success": true, "has_update": true, "unread": [1, 2]})") << "found"
            << "";
        QTest::newRow("has_update false")
            << json_route(R"({"success": true, "has_update": false})") << "none"
            << "";
        QTest::newRow("has_update null")
            << json_route(R"({"success": true, "has_update": null})") << "none"
            << "";
        QTest::newRow("has_update missing") << json_route(R"({"success": true})") << "none"
                                            << "";
        QTest::newRow("success false")
            << json_route(R"({"success": false, "has_update": true})") << "none"
            << "";
        QTest::newRow("success null")
            << json_route(R"({"success": null, "has_update": true})") << "none"
            << "";
        QTest::newRow("success missing") << json_route(R"({"has_update": true})") << "none"
                                         << "";
        // The text "no" is not empty and so counts as true; success and has_update both go by the
        // same rule as truth_value.
        QTest::newRow("success a text")
            << json_route(R"({"success": "no", "has_update": 1})") << "found"
            << "";
        QTest::newRow("success a number")
            << json_route(R"({"success": 2, "has_update": true})") << "found"
            << "";
        QTest::newRow("empty object") << json_route("{}") << "none"
                                      << "";
        QTest::newRow("a list") << json_route("[1, 2]") << "error" << not_object;
        // A bare text, number or null is refused by Qt's parser, which takes only an object or a
        // list at the top level. That is why these three give the parse error, while the list
        // above gets as far as the check for an object.
        QTest::newRow("a text") << json_route(R"("text")") << "error" << not_json;
        QTest::newRow("a number") << json_route("3") << "error" << not_json;
        QTest::newRow("null") << json_route("null") << "error" << not_json;
        QTest::newRow("malformed") << json_route(R"({"success": true,)") << "error" << not_json;
        QTest::newRow("empty body") << json_route("") << "error" << not_json;
        QTest::newRow("html") << json_route("<html><body>hi</body></html>") << "error" << not_json;
        // The body is a valid offer, so the error shows that the status is judged before the body
        // is read as a record. The star stands for the port and the rest of the address, which
        // change from run to run.
        QTest::newRow("404 with a record")
            << json_route(kOffer, 404, "Not Found") << "error"
            << QStringLiteral("HTTP 状态 404 Not Found，地址: http://127.0.0.1:*");
        QTest::newRow("500 with a record")
            << json_route(kOffer, 500, "Internal Server Error") << "error"
            << QStringLiteral("HTTP 状态 500 Internal Server Error，地址: http://127.0.0.1:*");
        // Unlike the probe, the request does follow a redirect; "none" is what the server's /moved
        // page answers by default.
        QTest::newRow("redirect followed") << redirect_route(302, "/moved") << "none"
                                           << "";
        // The byte E9 is é in ISO 8859-1 but invalid as UTF-8 at this place. The row can only
        // succeed if the charset of the content type is used.
        Route latin1 = json_route("{\"success\": true, \"has_update\": true, \"x\": \"caf\xe9\"}");
        latin1.content_type = "application/json; charset=iso-8859-1";
        QTest::newRow("charset named") << latin1 << "found"
                                       << "";

        // Framing: one length, told once, in digits alone; a status from 100 to 599; a body
        // without a length ends with the connection, not with a reset.
        const QByteArray length = QByteArray::number(kOffer.size());
        const QByteArray hex = QByteArray::number(kOffer.size(), 16);
        QTest::newRow("Content-Length twice, the same")
            << raw_route(head_with("Content-Length: " + length + "\r\nContent-Length: " + length) +
                         kOffer)
            << "found"
            << "";
        // Sent as "37, 37": a repeated value within one field is treated like two equal fields.
        QTest::newRow("Content-Length as a list of the same")
            << raw_route(head_with("Content-Length: " + length + ", " + length) + kOffer) << "found"
            << "";
        const QString lengths_differ = QStringLiteral("回复格式错误: Content-Length 字段互相矛盾");
        // The two orders are tested apart, since a reader that keeps the first length and one that
        // keeps the last would each pass one of them and take the offer.
        QTest::newRow("Content-Length fields differ, the offer's first")
            << raw_route(head_with("Content-Length: " + length + "\r\nContent-Length: 2") + kOffer)
            << "error" << lengths_differ;
        QTest::newRow("Content-Length fields differ, the offer's last")
            << raw_route(head_with("Content-Length: 2\r\nContent-Length: " + length) + kOffer)
            << "error" << lengths_differ;
        const QString bad_length = QStringLiteral("回复格式错误: Content-Length 无效");
        const QString bad_chunk = QStringLiteral("回复格式错误: 分块长度无效");
        // Sent as "+37". Common number parsers accept a sign or an 0x prefix, so these rows hold
        // only if the digits are checked before the conversion.
        QTest::newRow("Content-Length with a plus sign")
            << raw_route(head_with("Content-Length: +" + length) + kOffer) << "error" << bad_length;
        QTest::newRow("Content-Length with 0x")
            << raw_route(head_with("Content-Length: 0x" + hex) + kOffer) << "error" << bad_length;
        QTest::newRow("Content-Length -0")
            << raw_route(head_with("Content-Length: -0") + kOffer) << "error" << bad_length;
        QTest::newRow("chunked") << raw_route(chunked(hex, "0")) << "found"
                                 << "";
        // The size line is "25 ;name=value": what follows the semicolon is ignored, and so is the
        // blank before it.
        QTest::newRow("chunked, size with an extension")
            << raw_route(chunked(hex + " ;name=value", "0")) << "found"
            << "";
        QTest::newRow("chunk size with a plus sign")
            << raw_route(chunked("+" + hex, "0")) << "error" << bad_chunk;
        QTest::newRow("chunk size with 0x")
            << raw_route(chunked("0x" + hex, "0")) << "error" << bad_chunk;
        // "-0" converts to zero and would pass as the last chunk if only the number were checked.
        QTest::newRow("last chunk -0") << raw_route(chunked(hex, "-0")) << "error" << bad_chunk;
        QTest::newRow("status 600")
            << json_route(kOffer, 600, "Beyond") << "error"
            << QStringLiteral("回复格式错误: 状态码 600 不在 100 到 599 之间");
        QTest::newRow("status 999")
            << json_route(kOffer, 999, "Beyond") << "error"
            << QStringLiteral("回复格式错误: 状态码 999 不在 100 到 599 之间");
        // The digits "099" are read as a number before the range is checked, hence the 99 without
        // its zero in the text.
        QTest::newRow("status 099")
            << raw_route("HTTP/1.1 099 Below\r\nContent-Length: 0\r\n\r\n") << "error"
            << QStringLiteral("回复格式错误: 状态码 99 不在 100 到 599 之间");
        QTest::newRow("status with a sign")
            << raw_route("HTTP/1.1 +20 OK\r\nContent-Length: 0\r\n\r\n") << "error"
            << QStringLiteral("回复格式错误: 状态行无效");
        // The length of 9 is given explicitly because the array would otherwise end at the NUL,
        // after "Not", and the row would test an ordinary reason phrase.
        QTest::newRow("NUL in the status line")
            << json_route(kOffer, 404, QByteArray("Not\0Found", 9)) << "error"
            << QStringLiteral("回复格式错误: 状态行含有 NUL 字符");
        QTest::newRow("body until the connection ends")
            << raw_route(head_with("Connection: close") + kOffer) << "found"
            << "";
        // The offer arrives whole, but without a length only an orderly end of the connection
        // tells that nothing is missing. After a reset the reader cannot know, so it has to
        // refuse.
        QTest::newRow("connection reset before the body ended")
            << raw_route(head_with("Connection: close") + kOffer, true) << "error"
            << QStringLiteral("回复不完整: 连接在回复结束前被重置");
        // The counterpart of the row above: the orderly end came first and completed the reply, so
        // the reset that follows changes nothing.
        QTest::newRow("connection closed, then at once reset")
            << raw_close_then_reset_route(head_with("Connection: close") + kOffer) << "found"
            << "";

        // Transfer codings: the one the reply may use is "chunked", alone, told in any case;
        // every field of them counts, and a raw body never passes for a chunked one.
        QTest::newRow("chunked in capitals") << raw_route(head_with("Transfer-Encoding: CHUNKED") +
                                                          hex + "\r\n" + kOffer + "\r\n0\r\n\r\n")
                                             << "found"
                                             << "";
        // The name of a coding is compared as a whole; a search for "chunked" within the field
        // would accept this one.
        QTest::newRow("coding that contains chunked")
            << raw_route(head_with("Transfer-Encoding: xchunkedx") + kOffer) << "error"
            << QStringLiteral("不支持的传输编码: xchunkedx");
        // The empty field is passed over and the second one makes the reply chunked. The offer is
        // sent raw and has no line end, so no chunk size line is ever completed and the close
        // finds the reply unfinished.
        QTest::newRow("empty Transfer-Encoding field, then chunked")
            << raw_route(head_with("Transfer-Encoding: \r\nTransfer-Encoding: chunked") + kOffer)
            << "error" << QStringLiteral("回复不完整: 连接在回复结束前关闭");
        QTest::newRow("only an empty Transfer-Encoding field")
            << raw_route(head_with("Transfer-Encoding: ") + kOffer) << "error"
            << QStringLiteral("回复格式错误: Transfer-Encoding 为空");
        // Several fields are joined in their order into one list, which is why the text is the
        // same as for the single field "gzip, chunked" below.
        QTest::newRow("gzip, then chunked in a second field")
            << raw_route(head_with("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked") +
                         kOffer)
            << "error" << QStringLiteral("不支持的传输编码: gzip, chunked");
        QTest::newRow("gzip, chunked")
            << raw_route(head_with("Transfer-Encoding: gzip, chunked") + kOffer) << "error"
            << QStringLiteral("不支持的传输编码: gzip, chunked");
        QTest::newRow("chunked, gzip")
            << raw_route(head_with("Transfer-Encoding: chunked, gzip") + kOffer) << "error"
            << QStringLiteral("不支持的传输编码: chunked, gzip");
        // The escape character is shown as U+FFFD, and the printable rest of the sequence stays,
        // so that the cause can still be recognised in the log.
        QTest::newRow("coding with a control character")
            << raw_route(head_with("Transfer-Encoding: gz\x1b[2Jip") + kOffer) << "error"
            << QStringLiteral("不支持的传输编码: gz\uFFFD[2Jip");
        // Either field alone would be valid. Two ways to find the end of one body could disagree,
        // so the pair is refused before the body is looked at.
        QTest::newRow("Transfer-Encoding with Content-Length")
            << raw_route(head_with("Transfer-Encoding: chunked\r\nContent-Length: " + length) +
                         kOffer)
            << "error"
            << QStringLiteral("回复格式错误: Transfer-Encoding 与 Content-Length 同时出现");
        QTest::newRow("Transfer-Encoding on HTTP/1.0")
            << raw_route("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n"
                         "Transfer-Encoding: chunked\r\n\r\n" +
                         kOffer)
            << "error" << QStringLiteral("回复格式错误: HTTP/1.0 回复带有 Transfer-Encoding");
        QTest::newRow("HTTP/1.0 until the connection ends")
            << raw_route("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n" + kOffer)
            << "found"
            << "";
        // A line that starts with a blank continues the field before it, and here there is none.
        // Dropping it would silently lose a Transfer-Encoding.
        QTest::newRow("first header line led by a blank")
            << raw_route("HTTP/1.1 200 OK\r\n Transfer-Encoding: chunked\r\n"
                         "Content-Type: application/json\r\n\r\n" +
                         kOffer)
            << "error" << QStringLiteral("回复格式错误: 状态行后的第一行以空白开头");
        QTest::newRow("first header line led by a tab")
            << raw_route("HTTP/1.1 200 OK\r\n\tX: y\r\nContent-Type: application/json\r\n\r\n" +
                         kOffer)
            << "error" << QStringLiteral("回复格式错误: 状态行后的第一行以空白开头");
        // With a field before it the same kind of line is accepted as its continuation; the
        // difference between this row and the two above is only the position.
        QTest::newRow("folded line after a field")
            << raw_route(head_with("X-Note: a\r\n  b") + kOffer) << "found"
            << "";
        // Every header line is a name, a colon and a value, and only a space or a tab is a
        // blank around the value; each reply below is one a lax reader takes as the offer.
        const QByteArray chunks = hex + "\r\n" + kOffer + "\r\n0\r\n\r\n";
        QTest::newRow("line without a colon, then one led by a blank")
            << raw_route("HTTP/1.1 200 OK\r\nno-colon-here\r\n Transfer-Encoding: chunked\r\n"
                         "Content-Type: application/json\r\n\r\n" +
                         chunks)
            << "error" << QStringLiteral("回复格式错误: 回复头中有一行没有冒号: no-colon-here");
        QTest::newRow("line without a field name")
            << raw_route(head_with(": chunked") + kOffer) << "error"
            << QStringLiteral("回复格式错误: 回复头中有一行没有字段名: : chunked");
        // C's isspace and many trim functions take a vertical tab for a blank and would leave a
        // clean "chunked" here. It has to stay part of the name, which then matches nothing and is
        // shown with U+FFFD.
        QTest::newRow("vertical tab after chunked")
            << raw_route(head_with("Transfer-Encoding: chunked\v") + chunks) << "error"
            << QStringLiteral("不支持的传输编码: chunked\uFFFD");
        QTest::newRow("vertical tab after a length")
            << raw_route(head_with("Content-Length: " + length + "\v") + kOffer) << "error"
            << bad_length;
        QTest::newRow("form feed before a length")
            << raw_route(head_with("Content-Length:\f" + length) + kOffer) << "error" << bad_length;
        QTest::newRow("101 that nothing asked for")
            << raw_route("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                         "Connection: Upgrade\r\n\r\n" +
                         kOffer)
            << "error" << QStringLiteral("回复无效: 收到未请求的 HTTP 状态 101 (切换协议)");
        // An interim reply is skipped and the real one is read after it on the same connection;
        // only 101 among the 1xx rows here is an error.
        QTest::newRow("100 Continue before the reply")
            << raw_route("HTTP/1.1 100 Continue\r\n\r\n" + head_with("Connection: close") + kOffer)
            << "found"
            << "";
        // Ports end at 65535, so the target is refused as an address before any connection is
        // tried.
        QTest::newRow("redirect to port 99999")
            << redirect_route(302, "http://127.0.0.1:99999/moved") << "error"
            << QStringLiteral("不支持的地址: http://127.0.0.1:99999/moved");
        QTest::newRow("redirect to ftp") << redirect_route(302, "ftp://127.0.0.1/moved") << "error"
                                         << QStringLiteral("不支持的地址: ftp://127.0.0.1/moved");

        // Text cut inside a character is invalid text, like any other invalid byte.
        QTest::newRow("UTF-8 cut inside a character")
            << json_route(R"({"success": true})"
                          "\xe5\x9b")
            << "error" << QStringLiteral("回复内容不是有效的 UTF-8 文本");
        QTest::newRow("UTF-16") << utf16_route(utf16le(kOffer)) << "found"
                                << "";
        // One single byte after the encoded record makes the number of bytes odd: half a code unit
        // is left over.
        QTest::newRow("UTF-16 cut inside a code unit")
            << utf16_route(utf16le(R"({"success": true})") + '}') << "error"
            << QStringLiteral("回复内容不是有效的 utf-16le 文本");
        // 3D D8 is the code unit D83D in little-endian order, the first half of a surrogate pair
        // whose second half is missing. The byte count is even, so this needs a check of its own.
        QTest::newRow("UTF-16 cut inside a surrogate pair")
            << utf16_route(utf16le(R"({"success": true})") + QByteArray("\x3d\xd8", 2)) << "error"
            << QStringLiteral("回复内容不是有效的 utf-16le 文本");
        Route odd_charset = json_route(R"({"success": true})"
                                       "\xe5");
        // The charset name comes from the reply and ends up in the error text, so it goes through
        // the same replacement of control characters as the reason phrase.
        odd_charset.content_type = "application/json; charset=\x1b[2Jx";
        QTest::newRow("charset name with control characters")
            << odd_charset << "error" << QStringLiteral("回复内容不是有效的 \uFFFD[2Jx 文本");

        // The reason phrase is shown, never obeyed.
        QTest::newRow("reason phrase in UTF-8")
            << json_route(kOffer, 404, "未找到") << "error"
            << QStringLiteral("HTTP 状态 404 未找到，地址: http://127.0.0.1:*");
        // The escape, the bell, the bare carriage return and the delete character each become
        // U+FFFD, and the tab becomes a space. The literal is split after \x07 because a following
        // "c" would be read as another hexadecimal digit.
        QTest::newRow("reason phrase with control characters")
            << json_route(kOffer, 503,
                          "a\x1b[2Jb\x07"
                          "c\rd\te\x7f")
            << "error"
            << QStringLiteral(
                   "HTTP 状态 503 a\uFFFD[2Jb\uFFFDc\uFFFDd e\uFFFD，地址: http://127.0.0.1:*");
        // A bare carriage return does not end the status line for the reader, but it could start a
        // fresh line for whoever views the log. Replacing it keeps the forged text within the
        // record of the error.
        QTest::newRow("reason phrase that forges a log record")
            << json_route(kOffer, 500, "x\r2020-01-01 00:00:00 - INFO - forged") << "error"
            << QStringLiteral("HTTP 状态 500 x\uFFFD2020-01-01 00:00:00 - INFO - forged，地址: *");
    }
    void request() {
        QFETCH(Route, reply);
        QFETCH(QString, expected);
        QFETCH(QString, cause);
        CaseDir dir;
        FakeServer server;
        server.update = reply;
        update::set_settings(server.settings());

        const RequestOutcome out = run_request();
        QCOMPARE(out.signal, expected);
        QVERIFY(!server.requests.isEmpty());
        // Looks at the first request only, since a redirect adds a second one. The version is
        // written out and not taken from the settings, so a change of the built-in version has to
        // be made here as well.
        QCOMPARE(server.requests.first(),
                 QStringLiteral("GET /api/check-update?app_id=") + update::built_settings().app_id +
                     QStringLiteral("&current_version=Quenvard_v1.2.1.202511"));
        const QList<Record> records = update_log_records();
        if (expected == QLatin1String("error")) {
            // The cause from the row is the pattern and may end in a star; an exact text is
            // matched as it is.
            QVERIFY2(lines_match({out.error}, {cause}), qPrintable(out.error));
            // A failure leaves two records, the short message and then the details, both at level
            // ERROR.
            QCOMPARE(records.size(), 2);
            QCOMPARE(records[0].level, QStringLiteral("ERROR"));
            QCOMPARE(records[0].message, QStringLiteral("检查更新异常: ") + out.error);
            QCOMPARE(records[1].level, QStringLiteral("ERROR"));
            QVERIFY(records[1].message.startsWith(QStringLiteral("异常详情: ")));
            QVERIFY(records[1].message.contains(out.error));
            // The details cover more than one line, so one record is not the same as one line of
            // the log file.
            QVERIFY(records[1].message.contains(QLatin1Char('\n')));
            // No byte of the reply reaches the log as a control character: the only ones in
            // it are the line ends between (and inside) the records.
            QFile log(QStringLiteral("Log/update.log"));
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QByteArray bytes = log.readAll();
            // The cast is needed because char may be signed: the bytes of the Chinese texts are
            // above 7F and would otherwise be negative and count as control characters. Tabs and
            // carriage returns are refused as well; the line feed alone is allowed.
            QVERIFY(std::none_of(bytes.begin(), bytes.end(), [](char c) {
                return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f;
            }));
        } else {
            // Both "found" and "none" are silent in the log.
            QVERIFY(records.isEmpty());
        }
        if (expected == QLatin1String("found")) {
            // The whole record, keys nothing reads included.
            if (reply.content_type.contains("8859")) {
                // The body of this row is not UTF-8, so it cannot be parsed here for a full
                // comparison; the one field with the accent is checked instead.
                QCOMPARE(out.info.value(QLatin1String("x")).toString(), QStringLiteral("café"));
            } else if (reply.raw.isEmpty() && !reply.content_type.contains("utf-16")) {
                // Left here are the replies made by json_route in UTF-8, whose body can be parsed
                // as it stands.
                QCOMPARE(out.info, QJsonDocument::fromJson(reply.body).object());
            } else {
                // Raw replies carry their framing with them and UTF-16 ones are encoded, so they
                // are compared with the offer they were made from.
                QCOMPARE(out.info, QJsonDocument::fromJson(kOffer).object());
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
        // The wording comes from the network library and the system, so only its presence is
        // checked.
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
        // A byte every 100 ms, against a time-out of 400 ms: each one arrives in time to restart a
        // timer for silence, so only a limit on the whole exchange can end this.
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
        // 2 << 20 is 2097152 letters, twice the cap. Here the length is announced up front, while
        // the row above gives no hint of its size.
        QTest::newRow("2 MiB with its length")
            << json_route("{\"success\": true, \"x\": \"" + QByteArray(2 << 20, 'a') + "\"}");
    }
    void request_reply_too_large() {
        QFETCH(Route, reply);
        CaseDir dir;
        FakeServer server;
        server.update = reply;
        update::Settings s = server.settings();
        // Long enough that the cap on the size ends the exchange and not the clock; the check of
        // the text below depends on it.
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
        // Each row is set so that one limit is reached well before the other: the fast one has 20
        // s and runs into 65536 bytes, while the trickling one gets a piece every 50 ms and runs
        // out of 400 ms after a few of them.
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
        // A normal request runs first and gives the peak to compare with. It also makes the
        // one-time allocations of the network code, which would otherwise be counted against the
        // second request.
        QCOMPARE(run_request(&honest_kib).signal, QStringLiteral("none"));
        QVERIFY(update_log_records().isEmpty());

        server.update = reply;
        // Starts from the reading before both requests, so that both peaks are taken from the same
        // base.
        qint64 hostile_kib = before_kib;
        const RequestOutcome out = run_request(&hostile_kib);
        QCOMPARE(out.signal, QStringLiteral("error"));
        QCOMPARE(out.error, cause);
        const QList<Record> records = update_log_records();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].message, QStringLiteral("检查更新异常: ") + cause);
        QVERIFY(records[1].message.contains(cause));
        // 16 << 20 bytes are 16 MiB. The bound is far above the cap because what the server has
        // handed to the socket buffers counts as sent, even if the client did not read it.
        QVERIFY2(server.endless_sent < 16 << 20, qPrintable(QString::number(server.endless_sent)));
        qInfo("peak resident memory: honest reply %lld KiB, header without end %lld KiB",
              honest_kib, hostile_kib);
        // In KiB, so 16 * 1024 is again 16 MiB, here as the extra memory over the normal request.
        QVERIFY2(hostile_kib - honest_kib < 16 * 1024,
                 qPrintable(QString::number(hostile_kib - honest_kib)));
    }

    // A name server that never answers: the HEAD request, the GET request and each probe end
    // within their time-out (the system's resolver alone would take about 10 s for each),
    // with the text of a connection that was not made in time.
    void name_lookup_that_never_ends() {
        CaseDir dir;
        // Has to be cleared before the lookup is installed: cleanup() leaves it set, and
        // silent_name_server would then answer at once with an empty list.
        lookups_released = false;
        update::set_name_lookup(silent_name_server);
        const QString timed_out = QStringLiteral("请求超时: 1000 毫秒内没有建立连接");
        update::Settings s = update::built_settings();
        // The port is closed, but it is not reached, since the name has no address yet. A lookup
        // that did come back would give a different error text.
        s.website_url = QStringLiteral("http://update.quenvard.test:%1/").arg(closed_port());
        s.update_check_url = s.website_url + QStringLiteral("api/check-update");
        s.probe_timeout_ms = 1000;
        s.probe_pause_ms = 50;
        s.request_timeout_ms = 1000;
        update::set_settings(s);

        QElapsedTimer clock;
        clock.start();
        // Runs on the test's thread, which is possible as no server has to be served. It writes no
        // log record, as the list of log lines below shows.
        const update::HttpResult head = update::http_exchange(
            "HEAD", QUrl(update::probe_address(s)), 1000, update::Redirects::None);
        // restart() returns the time since the last start and begins anew, so each of the three
        // figures covers its own step.
        const qint64 head_ms = clock.restart();
        QVERIFY(head.failed);
        QCOMPARE(head.error, timed_out);

        const RequestOutcome get = run_request();
        const qint64 get_ms = clock.restart();
        QCOMPARE(get.signal, QStringLiteral("error"));
        QCOMPARE(get.error, timed_out);

        NetworkChecker checker;
        const Reports reports(checker);
        checker.start();
        QVERIFY(finished(checker, 40000));
        const qint64 probes_ms = clock.elapsed();
        QCOMPARE(reports.names, QStringList{QStringLiteral("network_result")});
        QCOMPARE(reports.values.first().toBool(), false);
        // A time-out is logged like other request errors, and the three probes together add one
        // line.
        QCOMPARE(update_log_lines(),
                 (QStringList{QStringLiteral("ERROR 检查更新异常: ") + timed_out,
                              QStringLiteral("ERROR 异常详情: UpdateChecker.run 失败于“发送请求”"),
                              QStringLiteral("INFO 网络检查完成，结果: False")}));
        qInfo("silent name server: HEAD %lld ms, GET %lld ms, three probes %lld ms", head_ms,
              get_ms, probes_ms);
        // Loose bounds: well within what the old lookup took (10 s each, 32 s in all).
        QVERIFY2(head_ms < 5000, qPrintable(QString::number(head_ms)));
        QVERIFY2(get_ms < 5000, qPrintable(QString::number(get_ms)));
        // Three probes of 1000 ms and the short pauses between them come to a little over 3 s; the
        // rest is room for a slow machine.
        QVERIFY2(probes_ms < 15000, qPrintable(QString::number(probes_ms)));
    }

    // A name the name server knows is connected to by its address; one it does not know
    // fails at once.
    void name_lookup_answers() {
        CaseDir dir;
        update::set_name_lookup(loopback_name_server);
        FakeServer server;
        update::Settings s = server.settings();
        // Only the host differs from the server's own address; the port stays, so a lookup that
        // works leads to the fake server.
        s.update_check_url =
            QStringLiteral("http://update.quenvard.test:%1/api/check-update").arg(server.port());
        update::set_settings(s);
        QCOMPARE(run_request().signal, QStringLiteral("none"));
        QCOMPARE(server.count(QStringLiteral("GET /api/check-update?")), 1);

        s.update_check_url =
            QStringLiteral("http://unknown.quenvard.test:%1/api/check-update").arg(server.port());
        update::set_settings(s);
        const RequestOutcome out = run_request();
        QCOMPARE(out.signal, QStringLiteral("error"));
        QCOMPARE(out.error, QStringLiteral("Host not found"));
        // Still the one request from the first half: the failed lookup did not lead to a
        // connection.
        QCOMPARE(server.requests.size(), 1);
    }

    // The families take turns, starting with that of the first address, and each keeps its own
    // order. In "IPv6 first", a6 b6 a4 b4 becomes a6 a4 b6 b4; in "IPv4 first" the single a6 moves
    // to the second place and the rest of the other family follows.
    void connection_order_data() {
        QTest::addColumn<QStringList>("looked_up");
        QTest::addColumn<QStringList>("tried");
        const QString a4 = QStringLiteral("192.0.2.1"), b4 = QStringLiteral("192.0.2.2"),
                      c4 = QStringLiteral("192.0.2.3");
        const QString a6 = QStringLiteral("2001:db8::1"), b6 = QStringLiteral("2001:db8::2");
        QTest::newRow("one address") << QStringList{a4} << QStringList{a4};
        QTest::newRow("one family") << QStringList{a4, b4, c4} << QStringList{a4, b4, c4};
        QTest::newRow("IPv6 first") << QStringList{a6, b6, a4, b4} << QStringList{a6, a4, b6, b4};
        QTest::newRow("IPv4 first") << QStringList{a4, b4, c4, a6} << QStringList{a4, a6, b4, c4};
        QTest::newRow("mixed") << QStringList{a6, a4, b4, b6} << QStringList{a6, a4, b6, b4};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }
    void connection_order() {
        QFETCH(QStringList, looked_up);
        QFETCH(QStringList, tried);
        QList<QHostAddress> addresses;
        for (const QString& a : looked_up) {
            addresses.append(QHostAddress(a));
        }
        QStringList order;
        for (const QHostAddress& a : update::connection_order(addresses)) {
            order.append(a.toString());
        }
        QCOMPARE(order, tried);
    }

    // A host whose first address never answers is reached on its second, within the
    // time-out, by the probe, the request and a redirect; when no address answers the
    // attempt ends with the text of a connection that was not made in time.
    void first_address_never_answers() {
        CaseDir dir;
        FakeServer server;
        // Built after the server, whose port it takes. Both objects must live until the end of the
        // case, as their destructors would free the ports and turn silence into refusal.
        const DeadAddress dead("127.0.0.2", server.port());
        const DeadAddress other_dead("127.0.0.3", server.port());
        // On a machine where a queue does not fill, the connections would be made and then hang,
        // which is a different case from the one meant here.
        QVERIFY2(dead.full() && other_dead.full(), "the listeners' queues did not fill");
        update::set_name_lookup(dead_first_name_server);
        const QString host =
            QStringLiteral("http://dead-first.quenvard.test:%1").arg(server.port());
        update::Settings s = server.settings();
        s.website_url = host + QStringLiteral("/");
        s.update_check_url = host + QStringLiteral("/api/check-update");
        s.probe_timeout_ms = 3000;
        s.request_timeout_ms = 3000;
        update::set_settings(s);

        QElapsedTimer clock;
        clock.start();
        // On a worker, because this thread has to answer the request once the second address is
        // reached.
        QVERIFY(probe_on_worker(update::probe_address(s), 3000));
        const qint64 probe_ms = clock.restart();
        QCOMPARE(run_request().signal, QStringLiteral("none"));
        const qint64 request_ms = clock.restart();
        // The first request now goes straight to the server, so only the target of the redirect
        // has the dead address in front.
        s.update_check_url = server.base() + QStringLiteral("/api/check-update");
        update::set_settings(s);
        server.update = redirect_route(302, host.toLatin1() + "/moved");
        QCOMPARE(run_request().signal, QStringLiteral("none"));
        const qint64 redirect_ms = clock.restart();
        QCOMPARE(server.count(QStringLiteral("HEAD /")), 1);
        // One from the request by name and one from the request that was redirected. A count above
        // that would mean that a request was sent again when the address changed.
        QCOMPARE(server.count(QStringLiteral("GET /api/check-update?")), 2);
        QCOMPARE(server.count(QStringLiteral("GET /moved")), 1);

        s.update_check_url =
            QStringLiteral("http://all-dead.quenvard.test:%1/api/check-update").arg(server.port());
        s.request_timeout_ms = 1000;
        update::set_settings(s);
        const RequestOutcome out = run_request();
        const qint64 all_dead_ms = clock.elapsed();
        QCOMPARE(out.signal, QStringLiteral("error"));
        QCOMPARE(out.error, QStringLiteral("请求超时: 1000 毫秒内没有建立连接"));
        qInfo("first address dead: probe %lld ms, request %lld ms, redirect %lld ms; "
              "all dead: %lld ms",
              probe_ms, request_ms, redirect_ms, all_dead_ms);
    }

    void stop_before_start_returns_at_once() {
        UpdateChecker worker(QStringLiteral("12345"), QStringLiteral("v"));
        // With no thread running there is nothing to wait for; a stop() that waited for a start
        // would hang here.
        worker.stop();
        QVERIFY(!worker.isRunning());
    }

    // stop() while the service has not answered yet: the wait runs out, the thread keeps
    // running, and the reply that comes later is still read and reported: quitting the
    // thread did not cut the request short.
    void stop_leaves_a_waiting_request_running() {
        CaseDir dir;
        FakeServer server;
        // The answer is due well after the 300 ms that stop() waits, so stop() has to return with
        // the request still open.
        server.update.delay_ms = 1500;
        update::Settings s = server.settings();
        s.thread_timeout_ms = 300;
        update::set_settings(s);

        UpdateChecker worker(s.app_id, s.current_version);
        const Reports reports(worker);
        worker.start();
        // Makes sure that the request has reached the server; stopping earlier would test a thread
        // that has not asked yet.
        QTRY_COMPARE_WITH_TIMEOUT(server.count(QStringLiteral("GET ")), 1, 10000);
        // Blocks this thread, and with it the fake server, until its wait runs out, so no answer
        // can slip in during the call.
        worker.stop();
        QVERIFY(worker.isRunning());
        // The server answers while the test processes events again.
        QVERIFY(finished(worker, 20000));
        // Exactly one report, and the normal one: stop() causes neither an error nor a second
        // signal.
        QCOMPARE(reports.names, QStringList{QStringLiteral("none")});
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
        // The default configuration is shared by the whole process, so the old one is kept to be
        // put back at the end.
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration conf = saved;
        // A self-signed certificate is its own issuer, so adding it as an authority is enough to
        // trust it. The second certificate is left out on purpose.
        conf.addCaCertificate(trusted_cert);
        QSslConfiguration::setDefaultConfiguration(conf);
        // Used only for its deleter, which shared_ptr, unlike unique_ptr, also calls for a null
        // pointer. It runs however the function is left, including the early return of a failed
        // check.
        auto restore = std::shared_ptr<void>(
            nullptr, [saved](void*) { QSslConfiguration::setDefaultConfiguration(saved); });

        FakeServer plain;
        // Offers an update while the secure server does not, so a redirect followed to this server
        // would show as "found".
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
        // The redirect to http is refused before a connection is made: not even the app_id in its
        // query reaches the plain server.
        QCOMPARE(plain.requests.size(), 0);

        FakeServer untrusted(&other_cert, &other_key);
        untrusted.update = json_route(R"({"success": true, "has_update": false})");
        update::set_settings(untrusted.settings());
        QCOMPARE(run_request().signal, QStringLiteral("error"));
        // The pair of probes differs only in the certificate, so the success of the second one
        // shows that the first failed on trust.
        QVERIFY(!probe_on_worker(update::probe_address(untrusted.settings()), 3000));
        QVERIFY(probe_on_worker(update::probe_address(secure.settings()), 3000));

        // Asked by its name, the server is verified against that name.
        update::set_name_lookup(loopback_name_server);
        const QString by_name = QStringLiteral("https://update.quenvard.test:%1");
        QVERIFY(probe_on_worker(by_name.arg(secure.port()), 3000));
        // This certificate carries the right name as well, so the failure is again due to the
        // missing trust alone.
        QVERIFY(!probe_on_worker(by_name.arg(untrusted.port()), 3000));
        // A trusted certificate for another name does not do.
        QVERIFY(!probe_on_worker(
            QStringLiteral("https://other.quenvard.test:%1").arg(secure.port()), 3000));
    }
};

// Starts the tests with a QCoreApplication, which supplies the event loop but needs no display.
// The moc output is included after it because the class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(UpdateWorkersTest)
#include "test_update_workers.moc"
