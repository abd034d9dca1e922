#pragma once

#include "common/logging.h"

class QApplication;
class QWidget;

// The help system's own log and font.
namespace help {

// The logger "help_system": records go to the standard error stream and to
// Log/help_system.log, never to the program log.
qv::log::Logger& logger();

// Sets up the help log and returns its logger: creates the folder Log when missing, closes the
// handlers of an earlier call and opens Log/help_system.log anew, so the log always has one
// file and one console output and no record is written twice. Every help window calls it as
// it is built. Throws std::runtime_error when the folder or the file cannot be made.
qv::log::Logger& setup_logging();

// The set-up when the help system is first used in this run, before its first window is
// built: the help log as setup_logging makes it. Once that has succeeded, a later call does
// nothing; after a failure the next call tries again.
void setup_on_first_use();

// The regular Source Han Sans SC family at 12 points for this widget (the application font
// stays as it is); false, after a warning on the help log, when the family cannot be loaded.
bool set_font(QWidget& widget);
// The same font as the application font (the standalone help program).
bool set_font(QApplication& app);

} // namespace help
