/*
 * Tells whether one web address answers, as a direct call or from a worker thread. A blocking
 * exchange is reduced to a bool, so the cause of a failure is lost here; the thread retries it,
 * logs the outcome and emits it once. Its constructor copies the settings, so run() works on
 * values fixed beforehand.
 */
#include "update/network_checker.h"

#include "update/http_exchange.h"
#include "update/update_log.h"
#include "update/update_settings.h"

#include <exception>

namespace update {

bool check_network(const QString& probe_address, int timeout_ms) {
    try {
        // An answer of 301 is final here: with Redirects::None its status is compared with 200 and
        // gives false.
        const HttpResult r =
            http_exchange("HEAD", QUrl(probe_address), timeout_ms, Redirects::None);
        return !r.failed && r.replied && r.status == 200;
    } catch (...) {
        return false;
    }
}

bool check_network() {
    const Settings& s = settings();
    return check_network(probe_address(s), s.probe_timeout_ms);
}

NetworkChecker::NetworkChecker()
    : probe_address_(probe_address(settings())), timeout_ms_(settings().probe_timeout_ms),
      pause_ms_(settings().probe_pause_ms) {}

void NetworkChecker::run() {
    bool network_ok = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            if (check_network(probe_address_, timeout_ms_)) {
                network_ok = true;
                break;
            }
        } catch (const std::exception& e) {
            logger().error(QStringLiteral("网络检查异常 (第") + QString::number(attempt + 1) +
                           QStringLiteral("次): ") + QString::fromUtf8(e.what()));
        } catch (...) {
            logger().error(QStringLiteral("网络检查异常 (第") + QString::number(attempt + 1) +
                           QStringLiteral("次): unknown error"));
        }
        if (attempt < 2) {
            // Two pauses at most, none after the last attempt. Once the exchanges are abandoned,
            // the remaining probes fail without sending.
            sleep_unless_abandoned(pause_ms_);
        }
    }
    if (exchanges_abandoned()) {
        return; // the program is ending: no record, no report
    }
    logger().info(QStringLiteral("网络检查完成，结果: ") +
                  (network_ok ? QStringLiteral("True") : QStringLiteral("False")));
    emit network_result(network_ok);
}

} // namespace update
