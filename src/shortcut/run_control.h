#pragma once

#include "shortcut/integrated_main_window.h"

#include <QString>

// The shortcut tab's run control, defined as members of IntegratedMainWindow in
// run_control.cpp: the lock function, the calculate button started on the form's record with
// the summary and the calculation text on the board, and the report's save dialog and writing.
namespace shortcut {

inline const QString kSaveTitle = QStringLiteral("选择文件保存位置");
inline const QString kDocxName = QStringLiteral("简洁法计算过程.docx");
inline const QString kDocxFilter = QStringLiteral("WORD文档 (*.docx)");

} // namespace shortcut
