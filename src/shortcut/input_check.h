#pragma once

// The shortcut tab's input check without widgets: the six inputs, the two Gilliland fields
// and the tick of the own-ordinate box, as the form holds them, judged by the tab's rules.

#include "common/board.h"

#include <QString>

namespace shortcut {

// What the check reads of the form: the texts as the fields hold them.
struct ShortcutCheckInput {
    QString xf;            // 进料组成
    QString xd;            // 塔顶组成
    QString xw;            // 塔底组成
    QString alpha;         // 平均相对挥发度
    QString q;             // 进料热状态
    QString rv;            // R/Rmin
    QString jll_x;         // 吉利兰X值
    QString jll_y;         // 吉利兰Y值
    bool manual_y = false; // the user gives the Gilliland ordinate himself
};

// How much the check judges: Full (the check and calculate buttons) also judges the
// Gilliland point and the minimum reflux; Silent (the live update) leaves them out.
enum class CheckMode { Silent, Full };

// Every failed rule in rule order. A field counts as a number only when its text is a
// finite number. In the full check, when the six inputs hold, the Gilliland point and the
// minimum reflux are computed from them and judged, not what the Gilliland fields show.
qv::CheckReport check_shortcut_input(const ShortcutCheckInput& in, CheckMode mode);

// The report of a full check as the board shows it under the time stamp: its heading, then
// the numbered failures each on a line of its own, or the line that the data is sound.
QString check_report_text(const qv::CheckReport& report);

} // namespace shortcut
