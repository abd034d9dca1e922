/*
 * Binds the gate to one named log; setup and lookup must use the same name.
 */
#include "update/update_log.h"

namespace update {

void setup_logging() {
    qv::log::setup_own_log(QStringLiteral("update_client"), QStringLiteral("update.log"),
                           qv::log::Layout::Plain);
}

qv::log::Logger& logger() {
    return qv::log::get(QStringLiteral("update_client"));
}

} // namespace update
