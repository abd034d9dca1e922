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
    RequestError(const QString& step, const QString& text)
        : std::runtime_error(text.toStdString()), step(step) {}
    QString step;
};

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

// The body as text, in the reply's character set (UTF-8 when none is named or it is one
// the decoder does not know).
QString decode_body(const HttpResult& r) {
    const QString charset = charset_of(r.content_type);
    auto encoding = charset.isEmpty() ? std::optional<QStringConverter::Encoding>()
                                      : QStringConverter::encodingForName(charset.toLatin1());
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(r.body);
    if (decoder.hasError()) {
        throw RequestError(QStringLiteral("解码回复"),
                           QStringLiteral("回复内容不是有效的 ") +
                               (charset.isEmpty() ? QStringLiteral("UTF-8") : charset) +
                               QStringLiteral(" 文本"));
    }
    return text;
}

// One value of a form-encoded query: percent escapes, a blank as "+".
QByteArray form_encode(const QString& value) {
    return QUrl::toPercentEncoding(value, QByteArray(" ")).replace(' ', '+');
}

} // namespace

UpdateChecker::UpdateChecker(const QString& app_id, const QString& current_version)
    : app_id(app_id), current_version(current_version), url_(settings().update_check_url),
      timeout_ms_(settings().request_timeout_ms), thread_timeout_ms_(settings().thread_timeout_ms) {
}

void UpdateChecker::stop() {
    quit();
    wait(static_cast<unsigned long>(thread_timeout_ms_));
}

void UpdateChecker::run() {
    QUrl url(url_);
    try {
        url.setQuery(QString::fromLatin1("app_id=" + form_encode(app_id) +
                                         "&current_version=" + form_encode(current_version)),
                     QUrl::StrictMode);

        const HttpResult r = http_exchange("GET", url, timeout_ms_, Redirects::NoLessSafe);
        if (r.replied && r.status >= 400 && r.status <= 599) {
            throw RequestError(QStringLiteral("检查状态"),
                               QStringLiteral("HTTP 状态 ") + QString::number(r.status) +
                                   QStringLiteral(" ") + QString::fromLatin1(r.reason) +
                                   QStringLiteral("，地址: ") + r.url.toString(QUrl::FullyEncoded));
        }
        if (r.failed || !r.replied) {
            throw RequestError(QStringLiteral("发送请求"),
                               r.error.isEmpty() ? QStringLiteral("没有收到回复") : r.error);
        }
        QJsonParseError parse_error;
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
        if (is_true(info.value(QLatin1String("success"))) &&
            is_true(info.value(QLatin1String("has_update")))) {
            emit update_found(info);
        } else {
            emit no_update();
        }
    } catch (const RequestError& e) {
        const QString text = QString::fromUtf8(e.what());
        logger().error(QStringLiteral("检查更新异常: ") + text);
        logger().error(QStringLiteral("异常详情: UpdateChecker.run 失败于“") + e.step +
                       QStringLiteral("”\n  请求: GET ") + url.toString(QUrl::FullyEncoded) +
                       QStringLiteral("\n  错误: ") + text);
        emit error_occurred(text);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        logger().error(QStringLiteral("检查更新异常: ") + text);
        logger().error(QStringLiteral("异常详情: UpdateChecker.run\n  请求: GET ") +
                       url.toString(QUrl::FullyEncoded) + QStringLiteral("\n  错误: ") + text);
        emit error_occurred(text);
    } catch (...) {
        const QString text = QStringLiteral("未知错误");
        logger().error(QStringLiteral("检查更新异常: ") + text);
        logger().error(QStringLiteral("异常详情: UpdateChecker.run\n  请求: GET ") +
                       url.toString(QUrl::FullyEncoded) + QStringLiteral("\n  错误: ") + text);
        emit error_occurred(text);
    }
}

} // namespace update
