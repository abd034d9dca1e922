#pragma once

// A loopback HTTP server for one test case: it plays the product website ("/") and the
// update service ("/api/check-update"), each answering as the case sets it up, and records
// every request line it receives. It runs on the thread that made it (the test's thread),
// so it answers while the test processes events.

#include "update/update_settings.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include <sys/socket.h>

struct Route {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QByteArray content_type = "application/json";
    QByteArray location;           // a Location header (redirects)
    bool silent = false;           // accept the connection, never answer
    int trickle_ms = 0;            // answer with a long body sent one byte every so often
    int delay_ms = 0;              // answer only after this long
    bool endless = false;          // a chunked body that never ends, sent as fast as it is taken
    bool endless_head = false;     // header lines that never end, sent as fast as they are taken
    int head_trickle_ms = 0;       // header lines that never end, one every so often
    QByteArray raw;                // sent as it stands in place of a reply made from the above
    bool reset = false;            // after raw, reset the connection instead of closing it
    bool close_then_reset = false; // after raw, close the connection and reset it at once
};
Q_DECLARE_METATYPE(Route)

inline Route ok_site() {
    return Route{};
}
inline Route status_route(int status, const QByteArray& reason) {
    Route r;
    r.status = status;
    r.reason = reason;
    return r;
}
inline Route redirect_route(int status, const QByteArray& location) {
    Route r = status_route(status, "Moved");
    r.location = location;
    return r;
}
inline Route silent_route() {
    Route r;
    r.silent = true;
    return r;
}
// A reply written byte for byte; the connection is then closed, or reset.
inline Route raw_route(const QByteArray& bytes, bool reset = false) {
    Route r;
    r.raw = bytes;
    r.reset = reset;
    return r;
}
// A reply written byte for byte, then the server's orderly close followed at once by a reset.
inline Route raw_close_then_reset_route(const QByteArray& bytes) {
    Route r = raw_route(bytes, true);
    r.close_then_reset = true;
    return r;
}
inline Route json_route(const QByteArray& body, int status = 200, const QByteArray& reason = "OK") {
    Route r = status_route(status, reason);
    r.body = body;
    return r;
}

class FakeServer : public QObject {
public:
    // A plain http server, or an https one with the given certificate and key.
    explicit FakeServer(const QSslCertificate* cert = nullptr, const QSslKey* key = nullptr) {
        if (cert != nullptr) {
            auto* ssl = new QSslServer(this);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(*cert);
            conf.setPrivateKey(*key);
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(conf);
            server_ = ssl;
            scheme_ = QStringLiteral("https");
            connect(ssl, &QSslServer::pendingConnectionAvailable, this, &FakeServer::take);
        } else {
            server_ = new QTcpServer(this);
            connect(server_, &QTcpServer::pendingConnectionAvailable, this, &FakeServer::take);
        }
        server_->listen(QHostAddress::LocalHost, 0);
    }

    Route website;
    Route update = json_route(R"({"success": true, "has_update": false})");
    Route moved = json_route(R"({"success": true, "has_update": false})"); // "/moved"
    QStringList requests;
    qint64 endless_sent = 0; // body or header bytes of endless replies handed to the sockets

    quint16 port() const { return server_->serverPort(); }
    QString base() const {
        return scheme_ + QStringLiteral("://127.0.0.1:") + QString::number(port());
    }
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& r : requests) {
            n += r.startsWith(prefix) ? 1 : 0;
        }
        return n;
    }

    // The gate's settings pointed at this server.
    update::Settings settings() const {
        update::Settings s = update::built_settings();
        s.website_url = base() + QStringLiteral("/");
        s.update_check_url = base() + QStringLiteral("/api/check-update");
        return s;
    }

private:
    void take() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket) {
        QByteArray& head = heads_[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n")) {
            return;
        }
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        heads_.remove(socket);
        const QByteArray method = line.value(0);
        const QByteArray target = line.value(1);
        requests << QString::fromLatin1(method + ' ' + target);
        const QByteArray path =
            target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        Route r = status_route(404, "Not Found");
        if (path == "/") {
            r = website;
        } else if (path == "/api/check-update") {
            r = update;
        } else if (path == "/moved") {
            r = moved;
        }
        if (r.silent) {
            return;
        }
        if (!r.raw.isEmpty()) {
            socket->write(r.raw);
            if (!r.reset) {
                socket->disconnectFromHost();
                return;
            }
            // Once the bytes have gone out, close with a zero linger time: the connection
            // ends with a reset, not in order, or with both in one go.
            QTimer::singleShot(100, socket, [socket, close_first = r.close_then_reset]() {
                const int fd = static_cast<int>(socket->socketDescriptor());
                if (close_first) {
                    ::shutdown(fd, SHUT_WR);
                }
                const linger now{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
                socket->abort();
            });
            return;
        }
        if (r.endless) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n");
            const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
            const auto feed = [this, socket, chunk]() {
                while (socket->state() == QAbstractSocket::ConnectedState &&
                       socket->bytesToWrite() < 4 * chunk.size()) {
                    socket->write(chunk);
                    endless_sent += 0x10000;
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            feed();
            return;
        }
        if (r.endless_head) {
            socket->write("HTTP/1.1 200 OK\r\n");
            const QByteArray line = "X-Filler: " + QByteArray(1000, 'a') + "\r\n";
            const auto feed = [this, socket, line]() {
                while (socket->state() == QAbstractSocket::ConnectedState &&
                       socket->bytesToWrite() < 64 * line.size()) {
                    socket->write(line);
                    endless_sent += line.size();
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            feed();
            return;
        }
        if (r.head_trickle_ms > 0) {
            socket->write("HTTP/1.1 200 OK\r\n");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket,
                    [socket]() { socket->write("X-Filler: a\r\n"); });
            timer->start(r.head_trickle_ms);
            return;
        }
        if (r.trickle_ms > 0) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 1000000\r\n\r\n");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket]() { socket->write(" "); });
            timer->start(r.trickle_ms);
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
        out += "Content-Type: " + r.content_type + "\r\n";
        if (!r.location.isEmpty()) {
            out += "Location: " + r.location + "\r\n";
        }
        out += "Content-Length: " + QByteArray::number(method == "HEAD" ? 0 : r.body.size()) +
               "\r\nConnection: close\r\n\r\n";
        if (method != "HEAD") {
            out += r.body;
        }
        if (r.delay_ms > 0) {
            QTimer::singleShot(r.delay_ms, socket, [socket, out]() {
                socket->write(out);
                socket->disconnectFromHost();
            });
            return;
        }
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer* server_ = nullptr;
    QString scheme_ = QStringLiteral("http");
    QHash<QTcpSocket*, QByteArray> heads_;
};

// A port on which nothing listens (it was free a moment ago).
inline quint16 closed_port() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}
