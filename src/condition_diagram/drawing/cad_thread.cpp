#include "condition_diagram/drawing/cad_thread.h"

#include "app/common/logging.h"

namespace condition_diagram {

bool draw_conditiondiagram(const ConditionDiagramInput& /*input*/, const QString& /*output_path*/) {
    qv::log::get("module").error(QStringLiteral("绘制工艺条件图出错: CAD 引擎尚不可用"));
    return false;
}

CADThread::CADThread(ConditionDiagramInput input, QString output_path)
    : QThread(nullptr), input_(std::move(input)), output_path_(std::move(output_path)) {}

void CADThread::run() {
    emit start_signal();
    if (draw_conditiondiagram(input_, output_path_))
        emit draw_successed_signal();
    else
        emit draw_failed_signal();
}

} // namespace condition_diagram
