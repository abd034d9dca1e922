#pragma once

#include "tray_layout/input_record.h"
#include "tray_layout/ui_tray_layout_form.h"

#include <QString>

// The tray tab's run control: the check and draw buttons, the save dialog, the tray drawing
// worker started on the form's record and its handlers, the lock function and the opening of
// the drawing saved last.
namespace tray_layout {

inline const QString kSaveTitle = QStringLiteral("选择文件保存位置");
inline const QString kSaveName = QStringLiteral("塔板布置图.dxf");
inline const QString kSaveFilter = QStringLiteral("图形文件 (*.dxf)");

// mode 0 enables, any other mode disables the check, open-result, draw and exit buttons and
// the sheet-size box.
void tb_set_control_ifdisabled(Ui_MainWindow* ui, int mode);

void tb_pushbutton_check_on_clicked(Ui_MainWindow* ui);
void tb_pushbutton_draw_on_clicked(Ui_MainWindow* ui);
bool tb_check_before_draw(Ui_MainWindow* ui, const TrayForm& form);
void tb_choose_savepath(Ui_MainWindow* ui);
void tb_start_cad_thread(Ui_MainWindow* ui, const TrayForm& form);
void tb_on_cad_thread_start(Ui_MainWindow* ui);
void tb_on_cad_thread_draw_successed_signal(Ui_MainWindow* ui, int holes);
// Appends to the board the time stamp and the fixed failure notice, framed as a failure:
//   "绘制失败：绘制过程中可能有其他操作，请稍后或重启应用后再次绘制"
// then, unless the cause is empty, "原因：" and the run's cause in words on a line of its own;
// unlocks the tab's buttons.
void tb_on_cad_thread_draw_failed_signal(Ui_MainWindow* ui, const QString& cause = QString());

// True when the path lies in the template folder kevra of the working folder (a template
// or any other file there), symbolic links and ".." followed.
bool is_template_path(const QString& path);

void tb_pushbutton_opendrawpic_on_clicked(Ui_MainWindow* ui);
void tb_start_opendrawpic(Ui_MainWindow* ui);
void tb_on_open_drawpic_start(Ui_MainWindow* ui);
void tb_on_open_drawpic_open_drawpic_nofile(Ui_MainWindow* ui);
void tb_on_open_drawpic_sucessed(Ui_MainWindow* ui);
// cause: why the desktop's program did not open the drawing that was read (the board gives it
// on the next line), else empty.
void tb_on_open_drawpic_failed(Ui_MainWindow* ui, const QString& cause = QString());

} // namespace tray_layout
