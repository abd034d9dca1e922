#pragma once

#include "condition_diagram/drawing/condition_diagram_input.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The constant tables behind the condition-diagram form: standard pipe sizes for the nozzle
// fields and the standard normal-temperature davits (HG/T 21639).
namespace condition_diagram {

struct PipeSize {
    double outside_diameter; // mm
    double wall_thickness;   // mm
};

// The pipe size of a nominal diameter, looked up by numeric value; nullopt for a DN that the
// table does not hold.
std::optional<PipeSize> tube_size(double dn);

// The nominal diameters that have a row in the flange table of the drawing (10 to 1000).
bool has_flange_row(double dn);

// One row of the davit table.
using DavitRow = DavidSize;

// The 40 rows in table order.
const std::array<DavitRow, 40>& david_sta_size();

// "常温吊柱W=500 S=800"
QString davit_key(int W, int S);

// The row of the key built from W and S; nullopt when there is none.
std::optional<DavitRow> find_davit(int W, int S);

// The arm lengths offered for a lifting-mass text: the W 500 list for "500", the W 1000
// list for any other text.
QStringList davit_reaches(const QString& w_text);

// The automatic choice for a column diameter: (W, S), S 0 when no row qualifies.
std::pair<int, int> auto_davit_choice(int D);

} // namespace condition_diagram
