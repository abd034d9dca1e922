#include "tray_layout/drawing/tb_cad_thread.h"

#include "app/common/logging.h"

namespace tray_layout {

DrawResult draw_taban(const Taban&, const Holes&, const QString&, const QString&, const Center&) {
    qv::log::get(QStringLiteral("module_tb"))
        .error(QStringLiteral("绘制塔板时出错: ") + QStringLiteral("尚未实现"));
    return {};
}

tbCADThread::tbCADThread(Taban taban, Holes holes, QString output_path, QString sheetsize,
                         Center center)
    : QThread(nullptr), taban_(std::move(taban)), holes_(std::move(holes)),
      output_path_(std::move(output_path)), sheetsize_(std::move(sheetsize)), center_(center) {}

void tbCADThread::run() {
    emit start_signal();
    const DrawResult result = draw_taban(taban_, holes_, output_path_, sheetsize_, center_);
    holes_total_.store(result.holes);
    if (result.ok)
        emit draw_successed_signal();
    else
        emit draw_failed_signal();
}

} // namespace tray_layout
