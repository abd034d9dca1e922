/*
 * Passes the path and the NothingThere setting to the shared worker.
 */
#include "condition_diagram/open_result_worker.h"

namespace condition_diagram {

OPENDRAWPIC::OPENDRAWPIC(QString path)
    : cad::OpenResultWorker(std::move(path), Missing::NothingThere) {}

} // namespace condition_diagram
