#pragma once

#include "cad/open_result_worker.h"

namespace tray_layout {

// Opens the tray drawing saved last (see cad::OpenResultWorker), under this tab's own class name.
class tbOPENDRAWPIC : public cad::OpenResultWorker {
    Q_OBJECT
public:
    explicit tbOPENDRAWPIC(QString path);
};

} // namespace tray_layout
