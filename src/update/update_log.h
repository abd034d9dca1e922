#pragma once

#include "common/logging.h"

namespace update {

// Sets up the update log once: "Log/update.log" (UTF-8, appended) and the standard error
// stream, records "YYYY-MM-DD HH:MM:SS - LEVEL - message", not passed to the program log.
// A second call changes nothing. Throws std::runtime_error when Log or the file cannot be
// made.
void setup_logging();

// The gate's logger "update_client".
qv::log::Logger& logger();

} // namespace update
