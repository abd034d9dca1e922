#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/condition_diagram_input.h"

#include <optional>

namespace condition_diagram {

// The quantities every drawing step shares, derived from the input at the run's start.
struct RunQuantities {
    double R = 0;          // column radius D / 2
    double H_Cylinder = 0; // shell height between the tangent lines
    double H_TOTAL = 0;    // top of the top head down to the skirt base
    int SCfactor = 0;      // the drawing is drawn at 1:SCfactor
};

// Shell height: (NP − 1 − SR)·HT + HF + HR·(SR − 1) + HD + HW, summed left to right.
double shell_height(const ConditionDiagramInput& in);

// R, H_Cylinder, H_TOTAL and the scale. Throws cad::DrawingError for a value that is not finite
// (in the input or derived from it) and for a sheet size without a scale.
RunQuantities run_quantities(const ConditionDiagramInput& in);

// The whole number a manhole-list entry names: blanks around it, an optional sign and
// decimal digits (any script's), single underscores between digits; nullopt otherwise.
// A number beyond the range of long long saturates (it names no tray either way).
std::optional<long long> parse_whole_number(const QString& text);

// The tray stack: top manhole, trays with numbers and spacing dimensions, the manholes,
// the feed nozzle N2, the bottom manhole and the skirt opening. Throws cad::DrawingError for a
// manhole-list entry that is not a whole number, before anything is added.
void draw_tray_stack(cad::Sketch& ms, const ConditionDiagramInput& in, double R, double H_Cylinder);

// Everything outside the shell and the tray stack: heads, skirt, nozzles N3, N5, N4, T2,
// T1, L1, N1 with its pipe, the column axis, the seven overall dimensions, the anchor bolts
// and, unless the no-davit flag is set, the davit.
void draw_elevation(cad::Sketch& ms, const ConditionDiagramInput& in, const RunQuantities& q);

// The whole column at full size, in the run's order: shell, tray stack, elevation. Throws
// cad::DrawingError when a coordinate or size is not finite.
cad::Sketch draw_column(const ConditionDiagramInput& in, const RunQuantities& q);

} // namespace condition_diagram
