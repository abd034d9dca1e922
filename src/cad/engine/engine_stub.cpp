/*
 * Defines both application entry points to throw cad::Error instead of returning.
 */
#include "cad/cad.h"

namespace cad {

Attached attach_or_start() {
    throw Error(QStringLiteral("CAD engine not built yet"));
}

ApplicationPtr start_application() {
    throw Error(QStringLiteral("CAD engine not built yet"));
}

} // namespace cad
