// quenvard_update_service: a small HTTP/1.1 server on 127.0.0.1 for the update gate.
//
//   HEAD or GET /               200 (the product website's root)
//   GET /api/check-update?...   200 with the JSON reply (Content-Type application/json)
//   anything else               404
//
// Options:
//   --port N        port to listen on (default: the one the build's settings name)
//   --reply FILE    the JSON reply to send (default: no update offered; README.md gives
//                   the fields the program reads)
//
// It listens on the loopback address only and reads nothing from a request but its first
// line.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

// Startup settles the port and the reply bytes before the event loop runs, and neither changes
// afterwards. Each accepted socket then collects bytes in a shared per-socket buffer until the
// blank line that ends a request head. The request line goes to a pure routing function, its
// result is written once, and the connection closes, so there is no keep-alive. Everything runs
// from Qt signals on one thread, so the buffer map needs no lock.
constexpr qsizetype kMaxHeader = 16 * 1024;

const QByteArray kDefaultReply = R"({"success": true, "has_update": false})";

struct Response {
    QByteArray status_line;
    QByteArray content_type;
    QByteArray body;
};

// Matching is exact and case-sensitive on the part of the target before '?':
// "/api/check-update?v=1" is cut at index 17, while "/api/check-update/" gets a 404. An empty
// method or target from a malformed request line also falls through to the 404.
Response answer(const QByteArray& method, const QByteArray& target, const QByteArray& reply) {
    const QByteArray path =
        target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if ((method == "HEAD" || method == "GET") && path == "/") {
        return {"HTTP/1.1 200 OK", "text/plain; charset=utf-8", "Quenvard\n"};
    }
    // Unlike the root, this path does not accept HEAD, which gets the 404.
    if (method == "GET" && path == "/api/check-update") {
        return {"HTTP/1.1 200 OK", "application/json; charset=utf-8", reply};
    }
    return {"HTTP/1.1 404 Not Found", "text/plain; charset=utf-8", "not found\n"};
}

class Service : public QObject {
public:
    explicit Service(QByteArray reply) : reply_(std::move(reply)) {
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            // Loops until null because several connections may be pending when the signal is
            // handled.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                serve(socket);
            }
        });
    }

    bool listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }
    QString error() const { return server_.errorString(); }
    quint16 port() const { return server_.serverPort(); }

private:
    void serve(QTcpSocket* socket) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A client that sends no complete request head in time is dropped.
        QTimer::singleShot(10000, socket, [socket]() { socket->abort(); });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
            // operator[] creates an empty buffer on the first read; later reads append to it, so a
            // head split across packets is reassembled.
            QByteArray& head = heads_[socket];
            head += socket->readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                // The cap applies only while the terminator is missing: 16384 bytes keep waiting,
                // 16385 abort.
                if (head.size() > kMaxHeader) {
                    socket->abort();
                }
                return;
            }
            // "GET / HTTP/1.1" splits into three parts. The parts are copies, which matters
            // because the next statement destroys the buffer that head refers to.
            const QList<QByteArray> request_line = head.left(head.indexOf("\r\n")).split(' ');
            heads_.remove(socket);
            // Bytes arriving after the head, such as a request body, must not trigger a second
            // response.
            disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
            const QByteArray method = request_line.value(0);
            const Response r = answer(method, request_line.value(1), reply_);
            // Content-Length counts the body even for HEAD, which omits it: HEAD / reports 9 and
            // sends no body.
            QByteArray out = r.status_line + "\r\nContent-Type: " + r.content_type +
                             "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                             "\r\nConnection: close\r\n\r\n";
            if (method != "HEAD") {
                out += r.body;
            }
            socket->write(out);
            // Closes only after the pending output has been written, whereas abort() would discard
            // it.
            socket->disconnectFromHost();
        });
        // Covers connections that end before a full head arrived, whose buffers would otherwise
        // stay in the map.
        connect(socket, &QObject::destroyed, this, [this, socket]() { heads_.remove(socket); });
    }

    QTcpServer server_;
    QByteArray reply_;
    QHash<QTcpSocket*, QByteArray> heads_;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for Quenvard's product website and update service."));
    parser.addHelpOption();
    const QCommandLineOption port_option(QStringLiteral("port"),
                                         QStringLiteral("Port to listen on (127.0.0.1)."),
                                         QStringLiteral("N"));
    const QCommandLineOption reply_option(QStringLiteral("reply"),
                                          QStringLiteral("File holding the JSON reply."),
                                          QStringLiteral("FILE"));
    parser.addOption(port_option);
    parser.addOption(reply_option);
    parser.process(app);

    quint16 port = QUENVARD_LOCAL_SERVICE_PORT;
    if (parser.isSet(port_option)) {
        bool ok = false;
        const uint value = parser.value(port_option).toUInt(&ok);
        // The range is checked before narrowing, since 65536 would wrap to 0. Port 0 itself is
        // allowed and lets the system pick a free port.
        if (!ok || value > 65535) {
            std::fprintf(stderr, "quenvard_update_service: --port needs a number 0..65535\n");
            return 2;
        }
        port = static_cast<quint16>(value);
    }
    QByteArray reply = kDefaultReply;
    if (parser.isSet(reply_option)) {
        QFile file(parser.value(reply_option));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "quenvard_update_service: cannot read %s: %s\n",
                         qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 2;
        }
        // Read once, so later edits to the file need a restart.
        reply = file.readAll();
        QJsonParseError error;
        QJsonDocument::fromJson(reply, &error);
        if (error.error != QJsonParseError::NoError) {
            // Served anyway: a malformed reply is a case the gate must handle.
            std::fprintf(stderr, "quenvard_update_service: note: %s is not valid JSON (%s)\n",
                         qPrintable(file.fileName()), qPrintable(error.errorString()));
        }
    }

    Service service(reply);
    if (!service.listen(port)) {
        std::fprintf(stderr, "quenvard_update_service: cannot listen on 127.0.0.1:%u: %s\n",
                     static_cast<unsigned>(port), qPrintable(service.error()));
        return 1;
    }
    // Prints the port actually bound, which differs from the requested one when that was 0.
    std::printf("quenvard_update_service: listening on http://127.0.0.1:%u/\n",
                static_cast<unsigned>(service.port()));
    // Piped output is usually block-buffered, so without the flush a waiting parent process might
    // not see this line while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
