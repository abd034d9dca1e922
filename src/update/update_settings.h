#pragma once

#include <QString>

namespace update {

// The version this build reports to the update service.
inline const QString CURRENT_VERSION = QStringLiteral("Quenvard_v1.2.1.202511");
// Milliseconds UpdateChecker::stop waits for its thread.
inline constexpr int THREAD_TIMEOUT = 3000;

// The gate's settings. The addresses and the product identifier are fixed when the program
// is built (CMake: QUENVARD_UPDATE_CHECK_URL, QUENVARD_WEBSITE_URL, QUENVARD_APP_ID); the
// time-outs are the gate's own. Workers copy what they need when they are made.
struct Settings {
    QString app_id;
    QString current_version;
    QString update_check_url;
    QString website_url;
    int thread_timeout_ms = THREAD_TIMEOUT;
    int probe_timeout_ms = 3000;
    int probe_pause_ms = 1000;
    int request_timeout_ms = 30000;
};

// The settings as built.
Settings built_settings();

// The settings in force (the built ones unless a test replaced them). UI thread only.
const Settings& settings();

// Replaces the settings (tests only: they point the gate at their own loopback server).
void set_settings(const Settings& s);

// The address the reachability probe asks: the website's scheme and host without the "/".
QString probe_address(const Settings& s);

} // namespace update
