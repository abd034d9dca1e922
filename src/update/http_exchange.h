#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace update {

// One HTTP exchange that blocks its calling thread until the reply has ended.
//
// It waits by driving the calling thread's event dispatcher directly, not inside a
// QEventLoop, so QThread::quit() on the worker (which ends every event loop of that thread)
// cannot cut the exchange short; the time-out bounds it instead.
struct HttpResult {
    bool replied = false; // a status line arrived
    int status = 0;
    QByteArray reason;
    QByteArray body;
    QByteArray content_type;
    bool failed = false; // an error of the exchange (connection, time-out, redirect, TLS...)
    QString error;
    QUrl url; // the address of the last reply (after redirects)
};

enum class Redirects {
    // A 3xx reply is the answer.
    None,
    // Redirects are followed, never from https to http.
    NoLessSafe,
};

// timeout_ms limits establishing the connection and each wait for data of the reply; the
// whole exchange ends after four times that at the latest.
// Certificates are verified (the client's default). A body larger than 1 MiB ends the exchange
// as a failure.
HttpResult http_exchange(const QByteArray& verb, const QUrl& url, int timeout_ms,
                         Redirects redirects);

} // namespace update
