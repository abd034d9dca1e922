/*
 * Asks the update service once on a worker thread and turns the reply into a signal. run() follows
 * a fixed path: form-encoded query, blocking exchange, status check, decoding in the reply's
 * character set, JSON parsing, then the two flags that choose between update_found and no_update.
 * A step that fails throws, and the handlers at the end of run() log it and emit error_occurred,
 * so the steps themselves do neither. An abandoned exchange leaves by a plain return instead, with
 * no signal.
 */
#include "update/update_checker.h"

#include "update/http_exchange.h"
#include "update/update_info.h"
#include "update/update_log.h"
#include "update/update_settings.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <exception>
#include <stdexcept>

namespace update {

namespace {

// A failure of one step of the exchange: its text and where it happened.
struct RequestError : std::runtime_error {
    // The base keeps the text as UTF-8, which run() reads back with fromUtf8(); the step goes into
    // the log, not into the signal.
    RequestError(const QString& step, const QString& text)
        : std::runtime_error(text.toStdString()), step(step) {}
    QString step;
};

// Gives the name with its case kept, or an empty string when no part names a character set. For
// text/json; Charset="GBK" the second part is trimmed, matched in lower case, cut after the 8
// characters of charset= and stripped of its quotes, leaving GBK.
QString charset_of(const QByteArray& content_type) {
    for (const QByteArray& part : content_type.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray name = p.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
                name = name.mid(1, name.size() - 2);
            }
            return QString::fromLatin1(name);
        }
    }
    return QString();
}

// The bytes of one code unit of an encoding.
int unit_bytes(QStringConverter::Encoding encoding) {
    switch (encoding) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 1;
    }
}

bool has_lone_surrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Steps over the low half of a pair: D83D DE00 passes, while D83D at the end or DE00
            // without a high half before it gives true.
            ++i;
        } else if (text[i].isSurrogate()) {
            return true;
        }
    }
    return false;
}

// The body as text, in the reply's character set (UTF-8 when none is named or it is one
// the decoder does not know). A body cut inside a character is as invalid as any other
// invalid byte: the decoder keeps no state past the body, a UTF-16 or UTF-32 body must hold
// whole code units, and a surrogate must be one of a pair.
QString decode_body(const HttpResult& r) {
    const QString charset = charset_of(r.content_type);
    auto named = charset.isEmpty() ? std::optional<QStringConverter::Encoding>()
                                   : QStringConverter::encodingForName(charset.toLatin1());
    const QStringConverter::Encoding encoding = named.value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() has its answer only after
    // this line.
    QString text = decoder.decode(r.body);
    // A UTF-16 body of 5 bytes leaves 5 % 2 = 1 and is refused, whatever the decoder reported.
    if (decoder.hasError() || r.body.size() % unit_bytes(encoding) != 0 ||
        has_lone_surrogate(text)) {
        throw RequestError(
            QStringLiteral("解码回复"),
            QStringLiteral("回复内容不是有效的 ") +
                (charset.isEmpty() ? QStringLiteral("UTF-8") : shown_text(charset.toLatin1())) +
                QStringLiteral(" 文本"));
    }
    return text;
}

// One value of a form-encoded query: percent escapes, a blank as "+".
QByteArray form_encode(const QString& value) {
    // Blanks are left out of the escaping so that they can become plus signs afterwards; a plus
    // sign in the value is already %2B by then. "a b+c" gives a+b%2Bc.
    return QUrl::toPercentEncoding(value, QByteArray(" ")).replace(' ', '+');
}

} // namespace

UpdateChecker::UpdateChecker(const QString& app_id, const QString& current_version)
    : app_id(app_id), current_version(current_version), url_(settings().update_check_url),
      timeout_ms_(settings().request_timeout_ms), thread_timeout_ms_(settings().thread_timeout_ms) {
}

void UpdateChecker::stop() {
    // run() starts no event loop, so quit() does not shorten it. The result of wait() is dropped:
    // the thread may still be running when this returns.
    quit();
    wait(static_cast<unsigned long>(thread_timeout_ms_));
}

void UpdateChecker::run() {
    // Declared outside the try block so that the handlers can log the address.
    QUrl url(url_);
    try {
        url.setQuery(QString::fromLatin1("app_id=" + form_encode(app_id) +
                                         "&current_version=" + form_encode(current_version)),
                     QUrl::StrictMode);

        const HttpResult r = http_exchange("GET", url, timeout_ms_, Redirects::NoLessSafe);
        // Tested first, because an abandoned exchange has failed set as well.
        if (r.abandoned) {
            return; // the program is ending: nobody waits for the answer
        }
        // The status comes before the failure test, so a 503 whose body broke off is reported as
        // 503, with its reason phrase.
        if (r.replied && r.status >= 400 && r.status <= 599) {
            // The reason phrase is the server's text: shown, never obeyed.
            throw RequestError(QStringLiteral("检查状态"),
                               QStringLiteral("HTTP 状态 ") + QString::number(r.status) +
                                   QStringLiteral(" ") + shown_text(r.reason) +
                                   QStringLiteral("，地址: ") + r.url.toString(QUrl::FullyEncoded));
        }
        if (r.failed || !r.replied) {
            throw RequestError(QStringLiteral("发送请求"),
                               r.error.isEmpty() ? QStringLiteral("没有收到回复") : r.error);
        }
        QJsonParseError parse_error;
        // The text is encoded again as UTF-8, the form fromJson() takes, so the offset in the
        // error message counts bytes of that copy, not of a body sent in another encoding.
        const QJsonDocument doc = QJsonDocument::fromJson(decode_body(r).toUtf8(), &parse_error);
        if (parse_error.error != QJsonParseError::NoError) {
            throw RequestError(QStringLiteral("解析 JSON"),
                               QStringLiteral("回复不是有效的 JSON: ") + parse_error.errorString() +
                                   QStringLiteral(" (位置 ") + QString::number(parse_error.offset) +
                                   QStringLiteral(")"));
        }
        if (!doc.isObject()) {
            throw RequestError(QStringLiteral("解析 JSON"), QStringLiteral("回复的 JSON 不是对象"));
        }
        const QJsonObject info = doc.object();
        if (exchanges_abandoned()) {
            return;
        }
        // A refusal by is_true() of either field ends as no_update, not as an error.
        if (is_true(info.value(QLatin1String("success"))) &&
            is_true(info.value(QLatin1String("has_update")))) {
            emit update_found(info);
        } else {
            emit no_update();
        }
    } catch (const RequestError& e) {
        if (exchanges_abandoned()) {
            return;
        }
        const QString text = QString::fromUtf8(e.what());
        logger().error(QStringLiteral("检查更新异常: ") + text);
        logger().error(QStringLiteral("异常详情: UpdateChecker.run 失败于“") + e.step +
                       QStringLiteral("”\n  请求: GET ") + url.toString(QUrl::FullyEncoded) +
                       QStringLiteral("\n  错误: ") + text);
        emit error_occurred(text);
    } catch (const std::exception& e) {
        if (exchanges_abandoned()) {
            return;
        }
        const QString text = QString::fromUtf8(e.what());
        logger().error(QStringLiteral("检查更新异常: ") + text);
        logger().error(QStringLiteral("异常详情: UpdateChecker.run\n  请求: GET ") +
                       url.toString(QUrl::FullyEncoded) + QStringLiteral("\n  错误: ") + text);
        emit error_occurred(text);
    } catch (...) {
        if (exchanges_abandoned()) {
            return;
        }
        const QString text = QStringLiteral("未知错误");
        logger().error(QStringLiteral("检查更新异常: ") + text);
        logger().error(QStringLiteral("异常详情: UpdateChecker.run\n  请求: GET ") +
                       url.toString(QUrl::FullyEncoded) + QStringLiteral("\n  错误: ") + text);
        emit error_occurred(text);
    }
}

} // namespace update
