#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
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
    bool failed = false;    // an error of the exchange (connection, time-out, redirect, TLS...)
    bool abandoned = false; // ended by abandon_exchanges(), with failed set
    QString error;
    QUrl url; // the address of the last reply (after redirects)
};

enum class Redirects {
    // A 3xx reply is the answer.
    None,
    // Redirects are followed, never from https to http.
    NoLessSafe,
};

// timeout_ms limits establishing the connection (looking the host name up included, and the
// attempts at each of its addresses, started 250 ms apart as RFC 8305 has it), each
// wait for data of the reply, and the time from the request to the end of the reply's header
// block; the whole exchange ends after four times that at the latest. Certificates are verified
// (the socket's default configuration). A header block larger than 64 KiB or a body larger than
// 1 MiB ends the exchange as a failure, and so does a reply whose framing HTTP/1.1 does not
// allow (a status outside 100-599, a length with a sign or a prefix, Content-Length fields
// that differ, transfer codings other than "chunked" alone, Transfer-Encoding beside
// Content-Length or on an HTTP/1.0 reply, a first header line led by whitespace, a header
// line without a colon or a field name, a 101 reply nothing asked for, a connection reset
// before a body that ends with the connection). Only spaces and tabs are blanks around a
// field's value: a length or a coding with another control character beside it is invalid.
HttpResult http_exchange(const QByteArray& verb, const QUrl& url, int timeout_ms,
                         Redirects redirects);

// Ends every exchange in progress at once, and every later one before it sends anything: each
// returns with `abandoned` set. For the end of the program only; nothing undoes it. Any thread.
void abandon_exchanges();
bool exchanges_abandoned();

// Sleeps for ms milliseconds, or less when the exchanges are abandoned meanwhile.
void sleep_unless_abandoned(int ms);

// Looks a host name (in its ASCII form) up in place of the system's resolver, on the thread
// that runs the lookup; tests hold the lookup with it. nullptr restores the system's resolver.
using NameLookup = QList<QHostAddress> (*)(const QByteArray& host);
void set_name_lookup(NameLookup lookup);

// The order in which a host's addresses are tried: the lookup's order, the two families
// taking turns, the first address's family first (RFC 8305, section 4).
QList<QHostAddress> connection_order(const QList<QHostAddress>& addresses);

// A text of the server's (a reason phrase, a header value) as it may be shown on the board, in
// the log and on the console: decoded as UTF-8, a tab as a blank and every other control
// character, and a line or paragraph separator, as U+FFFD, so that it can neither break a log
// record into lines nor drive a terminal.
QString shown_text(const QByteArray& bytes);

} // namespace update
