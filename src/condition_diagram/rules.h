#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The values behind the condition-diagram form's field rules, computed from the fields' texts
// and values (no widget): the hole list's items, the automatic man/handhole trays, the
// standard head and the total height.
namespace condition_diagram {

// The hole list split into its items: full-width commas count as commas, items are not
// trimmed, empty items stay.
QStringList hole_items(const QString& text);

// The automatic man/handhole trays for NP trays and feed tray NF: every tray between 1 and
// max(NF, NP) that lies a multiple of 7 from NF, ascending, tray 1 replaced by 2.
QList<int> cal_rk_num_fbu(int NP, int NF);

// Standard elliptical head from the column diameter: (h1, H1).
std::pair<int, int> standard_head(int D);

// What the total-height field of the form shows.
struct HeightInput {
    QString HT, HD, HB, H2, H1, h1;
    int NP = 0, NR = 0;
    double HF = 0, HR = 0;
};
QString cal_total_h(const HeightInput& in);

} // namespace condition_diagram
