#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace update {

// One HTTP/1.1 exchange that blocks its calling thread until the reply has ended.
//
// It speaks to the server over its own socket and waits with the socket's blocking waits,
// not inside an event loop, so QThread::quit() on the worker (which ends every event loop of
// that thread) cannot cut the exchange short; the time-outs bound it instead. Reading its own
// bytes lets it bound the reply's header block as well as its body.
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

// timeout_ms limits establishing the connection, each wait for data of the reply, and the
// time from the request to the end of the reply's header block; the whole exchange ends after
// four times that at the latest. Certificates are verified (the socket's default
// configuration). A header block larger than 64 KiB or a body larger than 1 MiB ends the
// exchange as a failure.
HttpResult http_exchange(const QByteArray& verb, const QUrl& url, int timeout_ms,
                         Redirects redirects);

} // namespace update
