#pragma once

#include <QPointer>
#include <QWebEnginePage>

namespace help {

class HelpWindow;

// The page behind the help view: decides every navigation. Web addresses the user clicks go to
// the system browser, links to help pages and to search hits are loaded through the help
// window (with a history entry), the pages the window sets itself pass.
class CustomWebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit CustomWebEnginePage(QObject* parent = nullptr);

    void setHelpWindow(HelpWindow* help_window);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

private:
    QPointer<HelpWindow> help_window_;
};

} // namespace help
