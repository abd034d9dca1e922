/*
 * Carries out what decide_navigation rules for each request of the help view's page: the request
 * passes, is dropped, or is stopped here and done elsewhere, by the system browser or by the help
 * window. The help window is held through a QPointer, so one already destroyed reads as null and
 * the decision is made without it. The engine acts on the returned bool alone, so true comes back
 * only for Accept.
 */
#include "help/custom_web_engine_page.h"

#include "common/desktop.h"
#include "help/help_content.h"
#include "help/help_log.h"
#include "help/help_window.h"

#include <QTimer>
#include <QWidget>
#include <exception>

namespace help {

namespace {
QString termination_text(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return QStringLiteral("正常退出");
    case QWebEnginePage::AbnormalTerminationStatus:
        return QStringLiteral("异常退出");
    case QWebEnginePage::CrashedTerminationStatus:
        return QStringLiteral("崩溃");
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("被终止");
    }
    // Reached only by a status outside the four enumerators above.
    return QStringLiteral("未知原因");
}
} // namespace

CustomWebEnginePage::CustomWebEnginePage(QObject* parent) : QWebEnginePage(parent) {
    // Without its render process the view stays blank: say why in the help log (a sandbox
    // that cannot start when run as root, a crash, a kill).
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [](RenderProcessTerminationStatus status, int exit_code) {
                // A normal end is no failure and leaves no log entry.
                if (status == NormalTerminationStatus) {
                    return;
                }
                logger().error(QStringLiteral("帮助页面的渲染进程意外结束（%1，退出码 %2），"
                                              "帮助内容无法显示")
                                   .arg(termination_text(status))
                                   .arg(exit_code));
            });
}

void CustomWebEnginePage::setHelpWindow(HelpWindow* help_window) {
    help_window_ = help_window;
}

bool CustomWebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                                  bool is_main_frame) {
    try {
        logger().debug(QStringLiteral("导航请求: ") + url.toString());
        // Used in place of the window's map when the window is gone, so that a null pointer is not
        // followed.
        const QHash<QString, QString> no_results;
        const NavigationDecision decision = decide_navigation(
            url, type == NavigationTypeLinkClicked, is_main_frame, !help_window_.isNull(),
            help_window_ ? help_window_->search_result_paths() : no_results);
        switch (decision.action) {
        case NavigationDecision::Action::OpenExternal:
            // The browser's answer comes later; an address it did not take is said over the
            // help window.
            qv::desktop::open_url(url, this, [this](const qv::desktop::OpenOutcome& outcome) {
                if (outcome.opened) {
                    return;
                }
                logger().error(QStringLiteral("打开外部链接失败: ") + outcome.cause);
                // The parent may be null or no widget; the message then gets no owner window.
                auto* view = qobject_cast<QWidget*>(parent());
                qv::desktop::show_message(view ? view->window() : nullptr,
                                          qv::desktop::MessageKind::Warning, QStringLiteral("错误"),
                                          outcome.cause);
            });
            return false;
        case NavigationDecision::Action::LoadPage: {
            // The load sets a new page into this view: let the engine finish deciding this
            // request first.
            QPointer<HelpWindow> window = help_window_;
            // Copied into the lambda, because decision is gone by the time the timer fires.
            const QString path = decision.path;
            // With the window as context object, the call is dropped if the window is destroyed
            // first.
            QTimer::singleShot(0, window, [window, path]() {
                if (window) {
                    window->load_html_file_and_select_tree(path, QString(), true);
                }
            });
            return false;
        }
        case NavigationDecision::Action::Refuse:
            return false;
        case NavigationDecision::Action::Accept:
            return true;
        }
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("处理导航请求时出错: ") + QString::fromUtf8(e.what()));
    }
    // Reached after an exception: a request that could not be judged is refused.
    return false;
}

} // namespace help
