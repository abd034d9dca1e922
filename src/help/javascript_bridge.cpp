/*
 * Relays a script's hit number to open_search_result, which judges the index; without a window the
 * call is dropped.
 */
#include "help/javascript_bridge.h"

#include "help/help_window.h"

namespace help {

JavaScriptBridge::JavaScriptBridge(HelpWindow* help_window)
    : QObject(nullptr), help_window_(help_window) {}

void JavaScriptBridge::loadSearchResult(int index) {
    if (help_window_) {
        help_window_->open_search_result(index);
    }
}

} // namespace help
