#pragma once

#include "common/logging.h"

class QApplication;
class QWidget;

// The help system's own log and font.
namespace help {

// The logger "help_system": records go to the standard error stream and to
// Log/help_system.log, never to the program log.
qv::log::Logger& logger();

// Sets up the help log (creating the folder Log when missing) and returns its logger. A later
// call keeps the handlers already in place, so no record is ever written twice. Throws
// std::runtime_error when the file cannot be opened.
qv::log::Logger& setup_logging();

// The regular Source Han Sans SC family at 12 points for this widget (the application font
// stays as it is); false, after a warning on the help log, when the family cannot be loaded.
bool set_font(QWidget& widget);
// The same font as the application font (the standalone help program).
bool set_font(QApplication& app);

} // namespace help
