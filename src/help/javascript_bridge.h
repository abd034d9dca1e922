#pragma once

#include <QObject>

namespace help {

class HelpWindow;

// The object that the search result page's script calls over the web channel, registered
// there as "bridge".
class JavaScriptBridge : public QObject {
    Q_OBJECT
public:
    explicit JavaScriptBridge(HelpWindow* help_window);

public slots:
    // Opens hit number index of the last search; an index that is no hit does nothing.
    void loadSearchResult(int index);

private:
    HelpWindow* help_window_;
};

} // namespace help
