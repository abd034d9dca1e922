#include "update/update_gate.h"

#include "update/update_checker_window.h"
#include "update/update_log.h"

#include <QCoreApplication>
#include <exception>

namespace update {

namespace {

bool may_go_on(const UpdateResult& result) {
    return !(result == QStringLiteral("network_error") || result == QStringLiteral("exit"));
}

QString error_text(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

UpdateResult check_for_updates(QWidget* parent) {
    setup_logging();
    auto* window = new UpdateCheckerWindow(parent);
    window->show();
    // Every step of the check runs in an event handler (timers, the workers' queued reports,
    // the notice's modal loop), so waiting for the next event and testing again after it
    // sees the window close as soon as it does.
    while (window->isVisible()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const UpdateResult result = window->update_result;
    logger().info(QStringLiteral("更新检查完成，结果: ") +
                  (result ? *result : QStringLiteral("None")));
    window->deleteLater();
    return result;
}

bool check_for_updates_simple() {
    setup_logging();
    try {
        return may_go_on(check_for_updates());
    } catch (...) {
        logger().error(QStringLiteral("更新检查过程出错: ") + error_text(std::current_exception()));
        return true;
    }
}

bool check_for_updates_with_callback(const ResultCallback& success_callback,
                                     const ResultCallback& failure_callback) {
    setup_logging();
    try {
        const UpdateResult result = check_for_updates();
        if (may_go_on(result)) {
            if (success_callback) {
                success_callback(result);
            }
            return true;
        }
        if (failure_callback) {
            failure_callback(result);
        }
        return false;
    } catch (...) {
        logger().error(QStringLiteral("更新检查过程出错: ") + error_text(std::current_exception()));
        if (success_callback) {
            success_callback(QStringLiteral("error"));
        }
        return true;
    }
}

} // namespace update
