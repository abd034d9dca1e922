#pragma once

#include <QString>
#include <optional>

// The values behind the tray tab's field rules, computed from texts as the fields hold them
// (no widget): a length that is not a finite number counts as no number, and nothing derived
// from it is shown.
namespace tray_layout {

inline const QString kNoRealSolution = QStringLiteral("无实数解");
inline const QString kSieveTray = QStringLiteral("筛板");
inline const QString kValveHoleDiameter = QStringLiteral("39");

// The diameter in mm.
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

} // namespace tray_layout
