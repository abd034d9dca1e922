/*
 * Keeps one process-wide settings object, built from compile-time values on first use and shared
 * by reads and replacement.
 */
#include "update/update_settings.h"

namespace update {

namespace {
Settings& current() {
    static Settings s = built_settings();
    return s;
}
} // namespace

Settings built_settings() {
    Settings s;
    s.app_id = QStringLiteral(QUENVARD_APP_ID);
    s.current_version = CURRENT_VERSION;
    s.update_check_url = QStringLiteral(QUENVARD_UPDATE_CHECK_URL);
    s.website_url = QStringLiteral(QUENVARD_WEBSITE_URL);
    return s;
}

// The reference stays valid after set_settings and then shows the new values.
const Settings& settings() {
    return current();
}

void set_settings(const Settings& s) {
    current() = s;
}

QString probe_address(const Settings& s) {
    QString address = s.website_url;
    // Strips repeated slashes too; an empty address ends the loop at once.
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return address;
}

} // namespace update
