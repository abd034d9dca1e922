#pragma once

#include "plate_by_plate/caltn_main_window.h"

#include <QString>

// The plate-by-plate tab's run control, defined as members of caltnMainWindow in
// run_control.cpp: the lock function, the input check writing its report, the calculation
// started on the form's record and its result on the board, and the save dialogs of the
// stair-step chart and the report with their handlers.
namespace plate_by_plate {

inline const QString kSaveTitle = QStringLiteral("选择文件保存位置");
inline const QString kChartName = QStringLiteral("阶梯图.png");
inline const QString kChartFilter = QStringLiteral("图形文件 (*.png)");
inline const QString kDocxName = QStringLiteral("逐板计算过程.docx");
inline const QString kDocxFilter = QStringLiteral("WORD文档 (*.docx)");

} // namespace plate_by_plate
