#include "help/custom_web_engine_page.h"

#include "common/desktop.h"
#include "help/help_content.h"
#include "help/help_log.h"
#include "help/help_window.h"

#include <QTimer>
#include <exception>

namespace help {

CustomWebEnginePage::CustomWebEnginePage(QObject* parent) : QWebEnginePage(parent) {}

void CustomWebEnginePage::setHelpWindow(HelpWindow* help_window) {
    help_window_ = help_window;
}

bool CustomWebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                                  bool is_main_frame) {
    try {
        logger().debug(QStringLiteral("导航请求: ") + url.toString());
        const QHash<QString, QString> no_results;
        const NavigationDecision decision = decide_navigation(
            url, type == NavigationTypeLinkClicked, is_main_frame, !help_window_.isNull(),
            help_window_ ? help_window_->search_result_paths() : no_results);
        switch (decision.action) {
        case NavigationDecision::Action::OpenExternal:
            qv::desktop::open_url(url);
            return false;
        case NavigationDecision::Action::LoadPage: {
            // The load sets a new page into this view: let the engine finish deciding this
            // request first.
            QPointer<HelpWindow> window = help_window_;
            const QString path = decision.path;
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
    return false;
}

} // namespace help
