#pragma once

#include "common/board.h"

#include <QString>
#include <QStringList>

// The tray tab's input check, from the form's texts (no widget): number formats and a few lower
// bounds of the hole pattern and the zone widths, all failures collected and numbered in one
// report.
namespace tray_layout {

// The texts the check reads, as the fields hold them.
struct TrayCheckInput {
    QString arrangement; // the arrangement box's text
    QString d0, t, t_base, h_height, Wc, Ws, Ws2, lw, Wd;
};

// The messages of the failed rules, in rule order. A field counts as a number only when its
// text is a finite number.
qv::CheckReport check_tray_input(const TrayCheckInput& in);

// The report: its heading line, then one numbered failure line per failed rule, or the
// line saying that every rule holds; every line ends with a line break. The time stamp is
// not part of it.
QString check_report_text(const QStringList& failures);

} // namespace tray_layout
