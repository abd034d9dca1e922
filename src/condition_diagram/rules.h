#pragma once

#include "common/board.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The rules of the condition-diagram form that need no widget: the input check, the
// automatic man/handhole trays, the standard head and the total height.
namespace condition_diagram {

// What the input check reads of the form.
struct CheckInput {
    QString HT, HD, HB, H2;            // line-edit texts, mm
    QString RK_FBU;                    // the man/handhole tray list
    std::array<QString, 5> DO, Th, DN; // nozzles N1..N5: outside diameter, wall, nominal diameter
    double D = 0, HF = 0, HR = 0;      // combo-box values, mm
    int NP = 0, NF = 0, NR = 0;        // spin-box values
};

// The failed rules' messages in failure order, and the nozzle notice (or empty).
struct CheckResult : qv::CheckReport {
    QString prompt;
};

// Applies every rule in order and collects the failures.
CheckResult check_inputs(const CheckInput& in);

// The board text of a check: heading, numbered failure lines or the tick line, notice.
QString check_report_text(const CheckResult& result, const QString& stamp);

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
