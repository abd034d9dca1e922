/*
 * Finds the help navigator by casting the widget's top-level window.
 */
#include "common/shell.h"

#include <QWidget>

namespace qv {

HelpNavigator* help_navigator_of(QWidget* widget) {
    if (!widget) {
        return nullptr;
    }
    return dynamic_cast<HelpNavigator*>(widget->window());
}

} // namespace qv
