#include "update/http_exchange.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <utility>

namespace update {

namespace {

// A probe reply or an update notice is a few kilobytes, its header block a few hundred bytes.
constexpr qint64 kMaxBodyBytes = 1024 * 1024;
constexpr qint64 kMaxHeadBytes = 64 * 1024;
constexpr qint64 kMaxChunkLineBytes = 1024;
constexpr int kMaxRedirects = 30;

// Why the exchange ended without a whole reply. Thrown inside this file only; the exchange
// turns it into its result.
struct Failure {
    QString text;
};

QString too_large_text() {
    return QStringLiteral("回复过大: 超过 %1 字节，已中止").arg(kMaxBodyBytes);
}

QString head_too_long_text() {
    return QStringLiteral("回复头过长: 超过 %1 字节，已中止").arg(kMaxHeadBytes);
}

// What bounds the wait in progress: one time-out without data, the time-out for the header
// block since the request went out, or the whole exchange.
enum class Bound { Data, Head, Whole };

// The reply's status line and header fields.
struct Head {
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> fields; // names in lower case

    QByteArray value(const QByteArray& name) const {
        for (const auto& f : fields) {
            if (f.first == name) {
                return f.second;
            }
        }
        return {};
    }
    bool has(const QByteArray& name) const {
        return std::any_of(fields.begin(), fields.end(),
                           [&name](const auto& f) { return f.first == name; });
    }
};

// The position just after the blank line that ends a header block, or -1. Line ends may be
// "\r\n" or a bare "\n"; the scan starts at `from`.
qsizetype head_end(const QByteArray& b, qsizetype from) {
    for (qsizetype i = b.indexOf('\n', from); i >= 0; i = b.indexOf('\n', i + 1)) {
        if (i + 1 < b.size() && b[i + 1] == '\n') {
            return i + 2;
        }
        if (i + 2 < b.size() && b[i + 1] == '\r' && b[i + 2] == '\n') {
            return i + 3;
        }
    }
    return -1;
}

Head parse_head(const QByteArray& block) {
    QList<QByteArray> lines = block.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    const QByteArray& status_line = lines.value(0);
    const qsizetype first_space = status_line.indexOf(' ');
    const QByteArray code = status_line.mid(first_space + 1, 3);
    bool ok = false;
    Head head;
    head.status = code.toInt(&ok);
    if (!status_line.startsWith("HTTP/1.") || first_space < 0 || !ok || code.size() != 3 ||
        head.status < 100 ||
        (status_line.size() > first_space + 4 && status_line[first_space + 4] != ' ')) {
        throw Failure{QStringLiteral("回复格式错误: 状态行无效")};
    }
    head.reason = status_line.mid(first_space + 5).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) {
            continue;
        }
        if ((line.startsWith(' ') || line.startsWith('\t')) && !head.fields.isEmpty()) {
            head.fields.last().second += ' ' + line.trimmed(); // a folded line continues
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        head.fields.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return head;
}

// The request line and the headers HTTP/1.1 requires; nothing else of the program's own.
QByteArray request_for(const QByteArray& verb, const QUrl& url) {
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/')) {
        target.prepend('/');
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    const int default_port = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port(default_port) != default_port) {
        host += ':' + QByteArray::number(url.port());
    }
    return verb + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}

// One connection to one server, with the bytes read from it and not yet taken.
class Connection {
public:
    Connection(int timeout_ms, const QDeadlineTimer& whole)
        : timeout_ms_(timeout_ms), whole_(whole) {}

    void open(const QUrl& url) {
        const QString host = url.host();
        if (url.scheme() == QLatin1String("https")) {
            if (!QSslSocket::supportsSsl()) {
                throw Failure{QStringLiteral("没有可用的 TLS 支持")};
            }
            auto* tls = new QSslSocket;
            socket_.reset(tls);
            tls->connectToHostEncrypted(host, static_cast<quint16>(url.port(443)));
        } else {
            socket_ = std::make_unique<QTcpSocket>();
            socket_->connectToHost(host, static_cast<quint16>(url.port(80)));
        }
        const auto [wait, bound] = next_wait();
        const QDeadlineTimer until(wait);
        while (!socket_->waitForConnected(static_cast<int>(until.remainingTime()))) {
            if (socket_->state() == QAbstractSocket::UnconnectedState &&
                socket_->error() != QAbstractSocket::SocketTimeoutError) {
                throw Failure{socket_->errorString()};
            }
            if (socket_->state() == QAbstractSocket::UnconnectedState || until.hasExpired()) {
                throw Failure{connect_timeout_text(bound)};
            }
        }
        if (auto* tls = qobject_cast<QSslSocket*>(socket_.get())) {
            while (!tls->isEncrypted() &&
                   !tls->waitForEncrypted(static_cast<int>(until.remainingTime()))) {
                if (tls->state() != QAbstractSocket::ConnectedState) {
                    throw Failure{tls->errorString()};
                }
                if (until.hasExpired()) {
                    throw Failure{connect_timeout_text(bound)};
                }
            }
        }
    }

    void send(const QByteArray& request) {
        socket_->write(request);
        while (socket_->bytesToWrite() > 0) {
            const auto [wait, bound] = next_wait();
            if (wait <= 0 || (!socket_->waitForBytesWritten(wait) &&
                              socket_->state() == QAbstractSocket::ConnectedState &&
                              socket_->bytesToWrite() > 0)) {
                throw Failure{timeout_text(bound)};
            }
            if (socket_->state() != QAbstractSocket::ConnectedState &&
                socket_->bytesToWrite() > 0) {
                throw Failure{socket_->errorString()};
            }
        }
        // The header block of the reply has one time-out from here, whatever arrives.
        head_deadline_ = QDeadlineTimer(timeout_ms_);
        in_head_ = true;
        head_bytes_ = 0;
    }

    // One header block; the bytes after it stay for the body. The blocks of interim (1xx)
    // replies count towards the same cap as the final one.
    QByteArray read_head() {
        qsizetype scanned = 0;
        for (;;) {
            const qsizetype end = head_end(buffer_, scanned);
            if (end >= 0) {
                if (head_bytes_ + end > kMaxHeadBytes) {
                    throw Failure{head_too_long_text()};
                }
                head_bytes_ += end;
                QByteArray block = buffer_.left(end);
                buffer_.remove(0, end);
                return block;
            }
            if (head_bytes_ + buffer_.size() > kMaxHeadBytes) {
                throw Failure{head_too_long_text()};
            }
            scanned = std::max<qsizetype>(0, buffer_.size() - 2);
            if (!more(kMaxHeadBytes + 1 - head_bytes_ - buffer_.size())) {
                throw Failure{head_bytes_ + buffer_.size() == 0
                                  ? QStringLiteral("连接在回复之前关闭")
                                  : QStringLiteral("回复不完整: 连接在回复头结束前关闭")};
            }
        }
    }

    void end_head() { in_head_ = false; }

    QByteArray read_body(const Head& head, const QByteArray& verb) {
        if (verb == "HEAD" || head.status < 200 || head.status == 204 || head.status == 304) {
            return {};
        }
        if (head.value("transfer-encoding").toLower().contains("chunked")) {
            return read_chunked();
        }
        if (head.has("content-length")) {
            bool ok = false;
            const qint64 length = head.value("content-length").toLongLong(&ok);
            if (!ok || length < 0) {
                throw Failure{QStringLiteral("回复格式错误: Content-Length 无效")};
            }
            if (length > kMaxBodyBytes) {
                throw Failure{too_large_text()};
            }
            if (!fill_to(length)) {
                throw Failure{incomplete_text()};
            }
            return buffer_.left(length);
        }
        // Without a length the body ends where the server closes the connection.
        while (more(kMaxBodyBytes + 1 - buffer_.size())) {
            if (buffer_.size() > kMaxBodyBytes) {
                throw Failure{too_large_text()};
            }
        }
        return buffer_;
    }

private:
    static QString incomplete_text() { return QStringLiteral("回复不完整: 连接在回复结束前关闭"); }

    QByteArray read_chunked() {
        QByteArray body;
        for (;;) {
            const QByteArray line = read_line();
            bool ok = false;
            const qint64 size = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';'))
                                    .trimmed()
                                    .toLongLong(&ok, 16);
            if (!ok || size < 0) {
                throw Failure{QStringLiteral("回复格式错误: 分块长度无效")};
            }
            if (size == 0) {
                return body; // the trailer, if any, is not needed
            }
            if (size > kMaxBodyBytes - body.size()) {
                throw Failure{too_large_text()};
            }
            if (!fill_to(size)) {
                throw Failure{incomplete_text()};
            }
            body += buffer_.left(size);
            buffer_.remove(0, size);
            if (!read_line().isEmpty()) {
                throw Failure{QStringLiteral("回复格式错误: 分块没有正确结束")};
            }
        }
    }

    // One line of chunk framing, without its line end.
    QByteArray read_line() {
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0) {
                QByteArray line = buffer_.left(end);
                buffer_.remove(0, end + 1);
                if (line.endsWith('\r')) {
                    line.chop(1);
                }
                return line;
            }
            if (buffer_.size() >= kMaxChunkLineBytes) {
                throw Failure{QStringLiteral("回复格式错误: 分块行过长")};
            }
            if (!more(kMaxChunkLineBytes - buffer_.size())) {
                throw Failure{incomplete_text()};
            }
        }
    }

    bool fill_to(qint64 size) {
        while (buffer_.size() < size) {
            if (!more(size - buffer_.size())) {
                return false;
            }
        }
        return true;
    }

    // Adds up to max_bytes (at least one) to the buffer, waiting for them when none are
    // there; false when the server has closed the connection and nothing is left.
    bool more(qint64 max_bytes) {
        for (;;) {
            if (socket_->bytesAvailable() > 0) {
                buffer_ += socket_->read(max_bytes);
                return true;
            }
            if (socket_->state() != QAbstractSocket::ConnectedState) {
                const QAbstractSocket::SocketError error = socket_->error();
                if (error == QAbstractSocket::RemoteHostClosedError ||
                    error == QAbstractSocket::UnknownSocketError ||
                    error == QAbstractSocket::SocketTimeoutError) {
                    return false;
                }
                throw Failure{socket_->errorString()};
            }
            const auto [wait, bound] = next_wait();
            if (wait <= 0) {
                throw Failure{timeout_text(bound)};
            }
            const QDeadlineTimer until(wait);
            // The socket's wait may come back early without data (a TLS record that holds
            // none); it is a time-out only once its time has run out.
            while (!socket_->waitForReadyRead(static_cast<int>(until.remainingTime())) &&
                   socket_->state() == QAbstractSocket::ConnectedState &&
                   socket_->bytesAvailable() == 0) {
                if (until.hasExpired()) {
                    throw Failure{timeout_text(bound)};
                }
            }
        }
    }

    std::pair<int, Bound> next_wait() const {
        qint64 wait = timeout_ms_;
        Bound bound = Bound::Data;
        if (in_head_ && head_deadline_.remainingTime() < wait) {
            wait = head_deadline_.remainingTime();
            bound = Bound::Head;
        }
        if (whole_.remainingTime() < wait) {
            wait = whole_.remainingTime();
            bound = Bound::Whole;
        }
        return {static_cast<int>(std::max<qint64>(wait, 0)), bound};
    }

    QString timeout_text(Bound bound) const {
        switch (bound) {
        case Bound::Whole:
            return QStringLiteral("请求超时: %1 毫秒内没有完成").arg(timeout_ms_ * 4);
        case Bound::Head:
            // Data kept coming, but the header block did not end in time.
            if (head_bytes_ + buffer_.size() > 0) {
                return QStringLiteral("请求超时: %1 毫秒内回复未完成").arg(timeout_ms_);
            }
            break;
        case Bound::Data:
            break;
        }
        return QStringLiteral("请求超时: %1 毫秒内没有收到数据").arg(timeout_ms_);
    }

    QString connect_timeout_text(Bound bound) const {
        return bound == Bound::Whole
                   ? timeout_text(bound)
                   : QStringLiteral("请求超时: %1 毫秒内没有建立连接").arg(timeout_ms_);
    }

    int timeout_ms_;
    QDeadlineTimer whole_;
    QDeadlineTimer head_deadline_;
    bool in_head_ = false;
    qint64 head_bytes_ = 0;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
};

bool is_followed_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_supported(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

HttpResult http_exchange(const QByteArray& verb, const QUrl& url, int timeout_ms,
                         Redirects redirects) {
    HttpResult result;
    result.url = url;
    // The time-out restarts with every piece of data, so a server that trickles its reply
    // could hold the exchange for ever; the whole exchange, redirects included, is therefore
    // cut off after four time-outs.
    const QDeadlineTimer whole(static_cast<qint64>(timeout_ms) * 4);
    QUrl current = url;
    try {
        for (int hop = 0;; ++hop) {
            if (!is_supported(current)) {
                throw Failure{QStringLiteral("不支持的地址: ") +
                              current.toString(QUrl::FullyEncoded)};
            }
            Connection connection(timeout_ms, whole);
            connection.open(current);
            connection.send(request_for(verb, current));
            Head head;
            do {
                head = parse_head(connection.read_head());
            } while (head.status < 200 && head.status != 101);
            connection.end_head();
            result.replied = true;
            result.status = head.status;
            result.reason = head.reason;
            result.content_type = head.value("content-type");
            result.url = current;
            if (redirects == Redirects::NoLessSafe && is_followed_redirect(head.status) &&
                head.has("location")) {
                if (hop >= kMaxRedirects) {
                    throw Failure{QStringLiteral("重定向次数过多: 超过 %1 次").arg(kMaxRedirects)};
                }
                const QUrl next = current.resolved(QUrl::fromEncoded(head.value("location")));
                if (current.scheme() == QLatin1String("https") &&
                    next.scheme() != QLatin1String("https")) {
                    throw Failure{QStringLiteral("重定向被拒绝: 不从 https 转到不安全的地址 ") +
                                  next.toString(QUrl::FullyEncoded)};
                }
                current = next;
                continue;
            }
            result.body = connection.read_body(head, verb);
            return result;
        }
    } catch (const Failure& failure) {
        result.failed = true;
        result.body.clear();
        result.error = failure.text;
    }
    return result;
}

} // namespace update
