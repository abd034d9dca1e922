/*
 * Gives the help code one named logger with its own file, and puts one font on a widget or on the
 * whole application. setup_logging reopens the log, while setup_on_first_use does so only if none
 * is open yet. Both set_font forms take the same QFont from help_font and change nothing when the
 * family cannot be loaded.
 */
#include "help/help_log.h"

#include "common/fonts.h"

#include <QApplication>
#include <QFont>
#include <QWidget>
#include <optional>

namespace help {

namespace {
const QString kLoggerName = QStringLiteral("help_system");

// The help font, or nothing (after the warning) when the regular family is missing.
std::optional<QFont> help_font() {
    const QString family = qv::load_fonts(QStringLiteral("r"));
    if (family.isEmpty()) {
        logger().warning(QStringLiteral("无法加载本地字体，使用系统默认字体"));
        return std::nullopt;
    }
    QFont font(family);
    font.setWeight(QFont::Normal);
    font.setPointSize(12);
    return font;
}
} // namespace

qv::log::Logger& logger() {
    return qv::log::get(kLoggerName);
}

qv::log::Logger& setup_logging() {
    qv::log::reopen_own_log(kLoggerName, QStringLiteral("help_system.log"), qv::log::Layout::Named);
    return logger();
}

void setup_on_first_use() {
    // Asks the logging module instead of keeping a flag here, so there is no second state to hold
    // in step.
    if (!qv::log::has_own_log(kLoggerName)) {
        setup_logging();
    }
}

bool set_font(QWidget& widget) {
    const std::optional<QFont> font = help_font();
    if (!font) {
        return false;
    }
    widget.setFont(*font);
    logger().info(QStringLiteral("成功加载字体"));
    return true;
}

bool set_font(QApplication& app) {
    const std::optional<QFont> font = help_font();
    if (!font) {
        return false;
    }
    app.setFont(*font);
    logger().info(QStringLiteral("成功加载字体"));
    return true;
}

} // namespace help
