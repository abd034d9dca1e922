#pragma once

#include "common/board.h"
#include "condition_diagram/drawing/rooms.h"

#include <QString>
#include <array>

// The condition-diagram tab's input check, from the form's texts and values (no widget): every
// rule in order, all failures collected and numbered in one report, and the notice on the
// nozzles' nominal diameters. Among the rules, those of a column the drawing can show: every
// space that holds a manhole or handhole wider than its diameter by kManholeClearance, a column
// wide enough for the circle between its downcomers, top and bottom spaces that hold their
// nozzles' flanges and tags, a feed spacing that holds N2's flange, and a skirt that holds the
// bottom head, N1's shortest outlet and the skirt's opening. Each room is the drawing's own
// (condition_diagram/drawing/rooms.h).
namespace condition_diagram {

// What the input check reads of the form, as the fields hold it.
struct CheckInput {
    QString HT, HD, HB, H2;            // line-edit texts, mm
    QString RK_FBU;                    // the man/handhole tray list
    std::array<QString, 5> DO, Th, DN; // nozzles N1..N5: outside diameter, wall, nominal diameter
    double D = 0, HF = 0, HR = 0;      // combo-box values, mm
    double DR = 0;                     // the man/handhole diameter, a combo-box value, mm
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

} // namespace condition_diagram
