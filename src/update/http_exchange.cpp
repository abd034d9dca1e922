#include "update/http_exchange.h"

#include <QAbstractEventDispatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <memory>

namespace update {

namespace {

// A probe reply or an update notice is a few kilobytes.
constexpr qint64 kMaxBodyBytes = 1024 * 1024;
constexpr qint64 kReadBufferBytes = 64 * 1024;

} // namespace

HttpResult http_exchange(const QByteArray& verb, const QUrl& url, int timeout_ms,
                         Redirects redirects) {
    HttpResult result;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout_ms);
    if (redirects == Redirects::None) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(30);
    }
    std::unique_ptr<QNetworkReply> reply(verb == "HEAD" ? manager.head(request)
                                         : verb == "GET"
                                             ? manager.get(request)
                                             : manager.sendCustomRequest(request, verb));
    // The body is taken as it arrives, never more than the cap: a reply without end (or a
    // huge one) is cut off there instead of filling memory. The reply's own buffer stays
    // small, so a fast server cannot run ahead of the reading either.
    reply->setReadBufferSize(kReadBufferBytes);
    bool too_large = false;
    const auto over_cap = [r = reply.get(), &too_large]() {
        too_large = true;
        r->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(),
                     [r = reply.get(), over_cap]() {
                         const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
                         if (length.isValid() && length.toLongLong() > kMaxBodyBytes) {
                             over_cap();
                         }
                     });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [r = reply.get(), &result, over_cap]() {
                         while (r->bytesAvailable() > 0 && r->isOpen()) {
                             result.body += r->read(kMaxBodyBytes + 1 - result.body.size());
                             if (result.body.size() > kMaxBodyBytes) {
                                 over_cap();
                                 return;
                             }
                         }
                     });
    bool cut_off = false;
    // The time-out restarts with every piece of data, so a server that trickles its reply
    // could hold the exchange for ever; the whole exchange is therefore cut off after four
    // time-outs.
    QTimer::singleShot(std::chrono::milliseconds(static_cast<qint64>(timeout_ms) * 4), reply.get(),
                       [r = reply.get(), &cut_off]() {
                           cut_off = true;
                           r->abort();
                       });
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    while (!reply->isFinished()) {
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.url = reply->url();
    if (status.isValid()) {
        result.replied = true;
        result.status = status.toInt();
        result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        result.content_type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (reply->isOpen() && !too_large) {
            result.body += reply->read(kMaxBodyBytes + 1 - result.body.size());
            too_large = result.body.size() > kMaxBodyBytes;
        }
    }
    // A reply with an error status still counts as a reply; the caller judges the status.
    // Every other error (no connection, time-out, refused redirect, TLS) is a failure.
    const QNetworkReply::NetworkError error = reply->error();
    const bool status_error = error >= QNetworkReply::ContentAccessDenied &&
                              error <= QNetworkReply::UnknownServerError && result.replied;
    if (too_large) {
        result.failed = true;
        result.body.clear();
        result.error = QStringLiteral("回复过大: 超过 %1 字节，已中止").arg(kMaxBodyBytes);
    } else if (error != QNetworkReply::NoError && !status_error) {
        result.failed = true;
        // The transfer time-out aborts the reply; say so rather than "Operation canceled".
        if (cut_off) {
            result.error = QStringLiteral("请求超时: %1 毫秒内没有完成").arg(timeout_ms * 4);
        } else if (error == QNetworkReply::OperationCanceledError ||
                   error == QNetworkReply::TimeoutError) {
            result.error = QStringLiteral("请求超时: %1 毫秒内没有收到数据").arg(timeout_ms);
        } else {
            result.error = reply->errorString();
        }
    }
    return result;
}

} // namespace update
