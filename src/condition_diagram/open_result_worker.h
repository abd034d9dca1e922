#pragma once

#include "cad/open_result_worker.h"

namespace condition_diagram {

// Opens the drawing saved last (see cad::OpenResultWorker), under this tab's own class name.
class OPENDRAWPIC : public cad::OpenResultWorker {
    Q_OBJECT
public:
    explicit OPENDRAWPIC(QString path);
};

} // namespace condition_diagram
