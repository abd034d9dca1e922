#include "update/http_exchange.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace update {

namespace {

// A probe reply or an update notice is a few kilobytes, its header block a few hundred bytes.
constexpr qint64 kMaxBodyBytes = 1024 * 1024;
constexpr qint64 kMaxHeadBytes = 64 * 1024;
constexpr qint64 kMaxChunkLineBytes = 1024;
constexpr int kMaxRedirects = 30;
// The longest a blocking wait runs before it looks whether the exchanges are abandoned.
constexpr qint64 kSliceMs = 50;
// How long a connection attempt has before the next address is tried beside it (RFC 8305).
constexpr qint64 kNextAttemptMs = 250;

// Why the exchange ended without a whole reply. Thrown inside this file only; the exchange
// turns it into its result.
struct Failure {
    QString text;
};

// The program is ending: the exchange stops where it is. Thrown inside this file only.
struct Abandoned {};

std::atomic<bool> abandoned{false};
std::atomic<NameLookup> name_lookup{nullptr};

void check_abandoned() {
    if (abandoned.load()) {
        throw Abandoned{};
    }
}

// One slice of a wait with `remaining` milliseconds left.
int slice(qint64 remaining) {
    return static_cast<int>(std::clamp<qint64>(remaining, 0, kSliceMs));
}

QString host_not_found_text() {
    return QCoreApplication::translate("QAbstractSocket", "Host not found");
}

QString socket_error_text(int error) {
    switch (error) {
    case ECONNREFUSED:
        return QCoreApplication::translate("QAbstractSocket", "Connection refused");
    case ENETUNREACH:
        return QCoreApplication::translate("QNativeSocketEngine", "Network unreachable");
    case EHOSTUNREACH:
        return QCoreApplication::translate("QNativeSocketEngine", "Host unreachable");
    default:
        return qt_error_string(error);
    }
}

QList<QHostAddress> system_lookup(const QByteArray& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    QList<QHostAddress> addresses;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &list) != 0) {
        return addresses;
    }
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET || a->ai_family == AF_INET6) {
            addresses.append(QHostAddress(a->ai_addr));
        }
    }
    ::freeaddrinfo(list);
    return addresses;
}

// One name lookup, shared by the thread that runs it and the one that waits for it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    QList<QHostAddress> addresses;
};

// The addresses of a host name, or nothing when the lookup has not ended by `until`. The
// system's resolver has time-outs of its own (seconds per name server and try) that no
// caller can shorten, so it runs on a thread of its own; a lookup still running when the
// wait ends is left to finish by itself and touches nothing but its own state.
std::optional<QList<QHostAddress>> look_up(const QByteArray& host, const QDeadlineTimer& until) {
    auto lookup = std::make_shared<Lookup>();
    const NameLookup resolve = name_lookup.load();
    std::thread([lookup, host, resolve]() {
        QList<QHostAddress> addresses = resolve != nullptr ? resolve(host) : system_lookup(host);
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->addresses = std::move(addresses);
        lookup->done = true;
        lookup->done_changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->done) {
        if (abandoned.load()) {
            throw Abandoned{};
        }
        if (until.hasExpired()) {
            return std::nullopt;
        }
        lookup->done_changed.wait_for(lock,
                                      std::chrono::milliseconds(slice(until.remainingTime())));
    }
    return lookup->addresses;
}

// A connection attempt to one address, started without blocking: the descriptor, and whether
// it connected at once; -1 with `error` set when the address failed at once.
int start_connect(const QHostAddress& address, quint16 port, bool& connected, QString& error) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::copy(std::begin(bytes.c), std::end(bytes.c), in6->sin6_addr.s6_addr);
        in6->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = socket_error_text(errno);
        return -1;
    }
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length) == 0;
    if (!connected && errno != EINPROGRESS) {
        error = socket_error_text(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The connection attempts in progress; those still open when it goes are closed.
class Attempts {
public:
    Attempts() = default;
    ~Attempts() {
        for (const pollfd& p : fds_) {
            ::close(p.fd);
        }
    }
    Attempts(const Attempts&) = delete;
    Attempts& operator=(const Attempts&) = delete;

    bool empty() const { return fds_.empty(); }
    void add(int fd) { fds_.push_back(pollfd{fd, POLLOUT, 0}); }
    std::vector<pollfd>& fds() { return fds_; }
    // Takes the attempt at `i` out; the caller owns its descriptor.
    int take(std::size_t i) {
        const int fd = fds_[i].fd;
        fds_.erase(fds_.begin() + static_cast<std::ptrdiff_t>(i));
        return fd;
    }

private:
    std::vector<pollfd> fds_;
};

// A socket connected to one of the addresses, tried as RFC 8305 (Happy Eyeballs) has it: in
// connection_order(), the next attempt starting beside those in progress when they have not
// connected within kNextAttemptMs, or at once when one fails. The first that connects is
// kept and the others are closed. Made without blocking, so that the wait keeps its deadline
// and looks for abandonment; -1 with `error` (the last attempt's) set when every address
// failed.
int connect_to_any(const QList<QHostAddress>& addresses, quint16 port, const QDeadlineTimer& until,
                   const QString& timeout_text, QString& error) {
    const QList<QHostAddress> order = connection_order(addresses);
    Attempts attempts;
    qsizetype next = 0;
    QDeadlineTimer next_start(0);
    for (;;) {
        while (next < order.size() && (attempts.empty() || next_start.hasExpired())) {
            bool connected = false;
            const int fd = start_connect(order[next++], port, connected, error);
            if (fd >= 0 && connected) {
                return fd;
            }
            if (fd >= 0) {
                attempts.add(fd);
                next_start = QDeadlineTimer(kNextAttemptMs);
            } else {
                next_start = QDeadlineTimer(0);
            }
        }
        if (attempts.empty()) {
            return -1;
        }
        check_abandoned();
        if (until.hasExpired()) {
            throw Failure{timeout_text};
        }
        qint64 wait = until.remainingTime();
        if (next < order.size()) {
            wait = std::min(wait, next_start.remainingTime());
        }
        std::vector<pollfd>& fds = attempts.fds();
        const int n = ::poll(fds.data(), fds.size(), slice(wait));
        if (n < 0 && errno != EINTR) {
            throw Failure{socket_error_text(errno)};
        }
        for (std::size_t i = 0; n > 0 && i < fds.size();) {
            if (fds[i].revents == 0) {
                ++i;
                continue;
            }
            int result = 0;
            socklen_t size = sizeof(result);
            if (::getsockopt(fds[i].fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0) {
                result = errno;
            }
            const int fd = attempts.take(i);
            if (result == 0) {
                return fd;
            }
            error = socket_error_text(result);
            ::close(fd);
            next_start = QDeadlineTimer(0);
        }
    }
}

// Whether bytes are decimal (or, with hex, hexadecimal) digits and nothing else: no sign, no
// prefix, no blank. The value saturates at kMaxBodyBytes + 1, which is too large anyway.
bool parse_digits(const QByteArray& bytes, bool hex, qint64& value) {
    if (bytes.isEmpty()) {
        return false;
    }
    value = 0;
    for (const char c : bytes) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = std::min<qint64>(value * (hex ? 16 : 10) + digit, kMaxBodyBytes + 1);
    }
    return true;
}

QString status_line_text() {
    return QStringLiteral("回复格式错误: 状态行无效");
}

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
    int minor_version = 1; // of HTTP/1.x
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

// The bytes without the blanks around them; the only blanks of a header field (RFC 9110,
// section 5.6.3) are the space and the horizontal tab, so that a vertical tab, a form feed or
// a line end stays part of the value and makes it invalid.
QByteArray without_blanks(const QByteArray& bytes) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && blank(bytes[begin])) {
        ++begin;
    }
    while (end > begin && blank(bytes[end - 1])) {
        --end;
    }
    return bytes.mid(begin, end - begin);
}

// A header line as a cause may show it: its first 64 bytes, made safe to show.
QString line_text(const QByteArray& line) {
    constexpr qsizetype kShown = 64;
    return shown_text(line.left(kShown)) +
           (line.size() > kShown ? QStringLiteral("...") : QString());
}

Head parse_head(const QByteArray& block) {
    QList<QByteArray> lines = block.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    // "HTTP/1.x", a blank, three digits, then a blank and the reason phrase, or nothing.
    const QByteArray& status_line = lines.value(0);
    if (status_line.contains('\0')) {
        throw Failure{QStringLiteral("回复格式错误: 状态行含有 NUL 字符")};
    }
    constexpr qsizetype kCodeAt = 9; // after "HTTP/1.1 "
    qint64 code = 0;
    if (!status_line.startsWith("HTTP/1.") || status_line.size() < kCodeAt + 3 ||
        status_line[7] < '0' || status_line[7] > '9' || status_line[8] != ' ' ||
        !parse_digits(status_line.mid(kCodeAt, 3), false, code) ||
        (status_line.size() > kCodeAt + 3 && status_line[kCodeAt + 3] != ' ')) {
        throw Failure{status_line_text()};
    }
    if (code < 100 || code > 599) {
        throw Failure{QStringLiteral("回复格式错误: 状态码 %1 不在 100 到 599 之间").arg(code)};
    }
    Head head;
    head.minor_version = status_line[7] - '0';
    head.status = static_cast<int>(code);
    head.reason = status_line.mid(kCodeAt + 4).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) {
            continue;
        }
        const bool whitespace_led = line.startsWith(' ') || line.startsWith('\t');
        if (whitespace_led && i == 1) {
            // It would continue the status line or smuggle a field past a stricter reader.
            throw Failure{QStringLiteral("回复格式错误: 状态行后的第一行以空白开头")};
        }
        if (whitespace_led && !head.fields.isEmpty()) {
            head.fields.last().second += ' ' + without_blanks(line); // a folded line continues
            continue;
        }
        // A field line is a name, a colon and the value (RFC 9112, section 5). A line that is
        // none is not passed over: a line led by whitespace after it would be taken for a
        // field of its own by this reader and for a continuation by another.
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            throw Failure{QStringLiteral("回复格式错误: 回复头中有一行没有冒号: ") +
                          line_text(line)};
        }
        const QByteArray name = without_blanks(line.left(colon)).toLower();
        if (name.isEmpty()) {
            throw Failure{QStringLiteral("回复格式错误: 回复头中有一行没有字段名: ") +
                          line_text(line)};
        }
        head.fields.append({name, without_blanks(line.mid(colon + 1))});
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

    ~Connection() {
        socket_.reset();
        if (watch_fd_ >= 0) {
            ::close(watch_fd_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Looks the host up, connects to the first of its addresses that answers and, for https,
    // completes the handshake, all within one time-out. The socket is connected here rather
    // than by the socket class, whose wait for the connection ends it on a time-out and whose
    // lookup blocks for as long as the system's resolver takes.
    void open(const QUrl& url) {
        const bool https = url.scheme() == QLatin1String("https");
        if (https && !QSslSocket::supportsSsl()) {
            throw Failure{QStringLiteral("没有可用的 TLS 支持")};
        }
        const auto [wait, bound] = next_wait();
        const QDeadlineTimer until(wait);
        const QString timeout = connect_timeout_text(bound);
        const QString host = url.host();
        const auto port = static_cast<quint16>(url.port(https ? 443 : 80));
        QList<QHostAddress> addresses;
        if (QHostAddress literal; literal.setAddress(host)) {
            addresses.append(literal);
        } else {
            const auto found = look_up(QUrl::toAce(host), until);
            if (!found) {
                throw Failure{timeout};
            }
            addresses = *found;
        }
        if (addresses.isEmpty()) {
            throw Failure{host_not_found_text()};
        }
        QString error;
        const int fd = connect_to_any(addresses, port, until, timeout, error);
        if (fd < 0) {
            throw Failure{error};
        }
        // A second descriptor of the same connection tells, once the socket class has closed
        // its own, whether the server ended the connection or reset it.
        watch_fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (https) {
            auto* tls = new QSslSocket;
            socket_.reset(tls);
            tls->setPeerVerifyName(host);
            if (!tls->setSocketDescriptor(fd)) {
                ::close(fd);
                throw Failure{tls->errorString()};
            }
            tls->startClientEncryption();
            while (!tls->isEncrypted()) {
                check_abandoned();
                if (tls->waitForEncrypted(slice(until.remainingTime()))) {
                    break;
                }
                if (tls->state() != QAbstractSocket::ConnectedState) {
                    throw Failure{tls->errorString()};
                }
                if (until.hasExpired()) {
                    throw Failure{timeout};
                }
            }
        } else {
            socket_ = std::make_unique<QTcpSocket>();
            if (!socket_->setSocketDescriptor(fd)) {
                ::close(fd);
                throw Failure{socket_->errorString()};
            }
        }
    }

    void send(const QByteArray& request) {
        socket_->write(request);
        while (socket_->bytesToWrite() > 0) {
            check_abandoned();
            const auto [wait, bound] = next_wait();
            if (wait <= 0) {
                throw Failure{timeout_text(bound)};
            }
            const QDeadlineTimer until(wait);
            while (!socket_->waitForBytesWritten(slice(until.remainingTime())) &&
                   socket_->state() == QAbstractSocket::ConnectedState &&
                   socket_->bytesToWrite() > 0) {
                check_abandoned();
                if (until.hasExpired()) {
                    throw Failure{timeout_text(bound)};
                }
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
        if (head.has("transfer-encoding")) {
            check_transfer_codings(head);
            return read_chunked();
        }
        if (const std::optional<qint64> content_length = length_of(head)) {
            const qint64 length = *content_length;
            if (length > kMaxBodyBytes) {
                throw Failure{too_large_text()};
            }
            if (!fill_to(length)) {
                throw Failure{incomplete_text()};
            }
            return buffer_.left(length);
        }
        // Without a length the body ends where the server closes the connection; a reset
        // connection has lost what the server sent last, so the body has not ended.
        while (more(kMaxBodyBytes + 1 - buffer_.size())) {
            if (buffer_.size() > kMaxBodyBytes) {
                throw Failure{too_large_text()};
            }
        }
        if (reset_by_server()) {
            throw Failure{QStringLiteral("回复不完整: 连接在回复结束前被重置")};
        }
        return buffer_;
    }

private:
    static QString incomplete_text() { return QStringLiteral("回复不完整: 连接在回复结束前关闭"); }

    // A reply with Transfer-Encoding is read only when its framing is sound and its one coding
    // is "chunked": the request asks for no other coding (it sends no TE field), and this
    // client decodes none.
    static void check_transfer_codings(const Head& head) {
        if (head.minor_version == 0) {
            throw Failure{QStringLiteral("回复格式错误: HTTP/1.0 回复带有 Transfer-Encoding")};
        }
        if (head.has("content-length")) {
            throw Failure{
                QStringLiteral("回复格式错误: Transfer-Encoding 与 Content-Length 同时出现")};
        }
        // All the fields make one list, in their order; empty items count for nothing.
        QList<QByteArray> codings;
        for (const auto& field : head.fields) {
            if (field.first != "transfer-encoding") {
                continue;
            }
            for (const QByteArray& item : field.second.split(',')) {
                if (const QByteArray coding = without_blanks(item); !coding.isEmpty()) {
                    codings.append(coding);
                }
            }
        }
        if (codings.isEmpty()) {
            throw Failure{QStringLiteral("回复格式错误: Transfer-Encoding 为空")};
        }
        if (codings.size() != 1 || codings.first().compare("chunked", Qt::CaseInsensitive) != 0) {
            throw Failure{QStringLiteral("不支持的传输编码: ") + shown_text(codings.join(", "))};
        }
    }

    // The body's length from its Content-Length fields, when there are any: each holds
    // decimal digits (or a list of them), and all name the same length.
    static std::optional<qint64> length_of(const Head& head) {
        std::optional<qint64> length;
        for (const auto& field : head.fields) {
            if (field.first != "content-length") {
                continue;
            }
            for (const QByteArray& item : field.second.split(',')) {
                qint64 value = 0;
                if (!parse_digits(without_blanks(item), false, value)) {
                    throw Failure{QStringLiteral("回复格式错误: Content-Length 无效")};
                }
                if (length && *length != value) {
                    throw Failure{QStringLiteral("回复格式错误: Content-Length 字段互相矛盾")};
                }
                length = value;
            }
        }
        return length;
    }

    // Whether the server reset the connection before it ended it in order, told by the order
    // in which the two arrived. The second descriptor keeps the connection open after the
    // socket class has closed its own: an orderly end alone leaves it half-open, a reset
    // closes it. A reset that came after the server's end is recorded as a broken pipe; one
    // that came before it as a reset, which the socket class may already have read (and so
    // cleared) as the end of the data.
    bool reset_by_server() const {
        tcp_info info{};
        socklen_t size = sizeof(info);
        if (watch_fd_ < 0 || ::getsockopt(watch_fd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
            info.tcpi_state != TCP_CLOSE) {
            return false;
        }
        int error = 0;
        size = sizeof(error);
        return ::getsockopt(watch_fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != EPIPE;
    }

    QByteArray read_chunked() {
        QByteArray body;
        for (;;) {
            const QByteArray line = read_line();
            // Hexadecimal digits, then blanks or an extension after ";".
            QByteArray digits = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';'));
            while (digits.endsWith(' ') || digits.endsWith('\t')) {
                digits.chop(1);
            }
            qint64 size = 0;
            if (!parse_digits(digits, true, size)) {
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
            check_abandoned();
            const auto [wait, bound] = next_wait();
            if (wait <= 0) {
                throw Failure{timeout_text(bound)};
            }
            const QDeadlineTimer until(wait);
            // The socket's wait may come back early without data (a TLS record that holds
            // none, or the end of a slice); it is a time-out only once its time has run out.
            while (!socket_->waitForReadyRead(slice(until.remainingTime())) &&
                   socket_->state() == QAbstractSocket::ConnectedState &&
                   socket_->bytesAvailable() == 0) {
                check_abandoned();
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
    int watch_fd_ = -1;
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
            check_abandoned();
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
                if (head.status == 101) {
                    // Nothing asked for another protocol; what follows is not this reply's.
                    throw Failure{
                        QStringLiteral("回复无效: 收到未请求的 HTTP 状态 101 (切换协议)")};
                }
            } while (head.status < 200);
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
                const QByteArray location = head.value("location");
                const QUrl next = current.resolved(QUrl::fromEncoded(location));
                if (!is_supported(next)) {
                    // An address QUrl cannot hold (a port past 65535, say) has no text of its
                    // own; the server's is shown then.
                    throw Failure{QStringLiteral("不支持的地址: ") +
                                  (next.isValid() ? next.toString(QUrl::FullyEncoded)
                                                  : shown_text(location))};
                }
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
    } catch (const Abandoned&) {
        result.failed = true;
        result.abandoned = true;
        result.body.clear();
        result.error = QStringLiteral("请求已放弃: 程序正在退出");
    }
    return result;
}

void abandon_exchanges() {
    abandoned.store(true);
}

bool exchanges_abandoned() {
    return abandoned.load();
}

void sleep_unless_abandoned(int ms) {
    const QDeadlineTimer until(ms);
    while (!abandoned.load() && !until.hasExpired()) {
        QThread::msleep(static_cast<unsigned long>(slice(until.remainingTime())));
    }
}

QList<QHostAddress> connection_order(const QList<QHostAddress>& addresses) {
    QList<QHostAddress> first_family;
    QList<QHostAddress> other_family;
    for (const QHostAddress& a : addresses) {
        (a.protocol() == addresses.first().protocol() ? first_family : other_family).append(a);
    }
    QList<QHostAddress> order;
    for (qsizetype i = 0; i < std::max(first_family.size(), other_family.size()); ++i) {
        if (i < first_family.size()) {
            order.append(first_family[i]);
        }
        if (i < other_family.size()) {
            order.append(other_family[i]);
        }
    }
    return order;
}

void set_name_lookup(NameLookup lookup) {
    name_lookup.store(lookup);
}

QString shown_text(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    for (QChar& c : text) {
        const QChar::Category category = c.category();
        if (c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        } else if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                   category == QChar::Separator_Paragraph) {
            c = QChar::ReplacementCharacter;
        }
    }
    return text;
}

} // namespace update
