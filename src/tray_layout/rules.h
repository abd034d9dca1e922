#pragma once

#include "tray_layout/ui_tray_layout_form.h"

#include <QString>
#include <optional>

// The rules that keep the tray tab's dependent inputs consistent while the engineer edits the
// form. Each handler takes the form object; the rules write widgets only (no board, no log).
// A length that is not a finite number counts as no number: nothing derived from it is shown.
namespace tray_layout {

inline const QString kNoRealSolution = QStringLiteral("无实数解");
inline const QString kSieveTray = QStringLiteral("筛板");
inline const QString kValveHoleDiameter = QStringLiteral("39");

// The values behind the rules, on texts as the fields hold them and the diameter in mm.
// Panel count for a diameter: "3" up to 1200, "4" up to 1600, "5" above.
QString auto_panel_count(int D);
// lw / D at 5 decimals, or the empty text when lw is no number.
QString lw_ratio_text(const QString& lw, int D);
// Wd from lw by the chord of the round tray at 3 decimals; kNoRealSolution when |lw| > D;
// the empty text when lw is no number.
QString wd_from_lw(const QString& lw, int D);
// lw from Wd at 3 decimals; kNoRealSolution when Wd < 0 or Wd > D; the empty text when Wd is
// no number.
QString lw_from_wd(const QString& wd, int D);
// Open area in m² of n holes of diameter d0 at 4 decimals: the empty text for an empty count,
// nullopt (keep what is shown) when d0 or the count is no number or the area is not finite.
std::optional<QString> open_area_text(const QString& holes, const QString& d0);

// The diameter box's value in mm.
int diameter_of(Ui_MainWindow* ui);

// Update functions.
void update_tb_fenkuaishu(Ui_MainWindow* ui);
void update_tb_lineEdit_lw_BI_D(Ui_MainWindow* ui);
void update_wd(Ui_MainWindow* ui);
void update_lw(Ui_MainWindow* ui);
void update_real_kong_area(Ui_MainWindow* ui);

// Handlers.
void on_taban_cat_changed(Ui_MainWindow* ui);
void on_hole_layout_changed(Ui_MainWindow* ui);
void on_D_changed(Ui_MainWindow* ui);
void on_if_auto_tbfk_clicked(Ui_MainWindow* ui);
void on_if_auto_ws_same_clicked(Ui_MainWindow* ui);
void on_yly_frt_Ws_changed(Ui_MainWindow* ui);
void on_lw_chanded(Ui_MainWindow* ui);
void on_wd_chanded(Ui_MainWindow* ui);
void on_base_lw_clicked(Ui_MainWindow* ui);
void on_base_wd_clicked(Ui_MainWindow* ui);
void tb_lineEdit_real_holes_on_changed(Ui_MainWindow* ui);

} // namespace tray_layout
