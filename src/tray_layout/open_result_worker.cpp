/*
 * Hands the path to the shared open-result worker with its NoRegularFile mode.
 */
#include "tray_layout/open_result_worker.h"

namespace tray_layout {

tbOPENDRAWPIC::tbOPENDRAWPIC(QString path)
    : cad::OpenResultWorker(std::move(path), Missing::NoRegularFile) {}

} // namespace tray_layout
