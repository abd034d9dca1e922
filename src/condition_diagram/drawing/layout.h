#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/condition_diagram_input.h"
#include "condition_diagram/drawing/rooms.h"

#include <functional>
#include <optional>
#include <vector>

namespace condition_diagram {

// The quantities every drawing step shares, derived from the input at the run's start.
struct RunQuantities {
    double R = 0;           // column radius D / 2
    double H_Cylinder = 0;  // shell height between the tangent lines
    double H_TOTAL = 0;     // top of the top head down to the skirt base
    int SCfactor = 0;       // the drawing is drawn at 1:SCfactor
    bool fits_sheet = true; // false: the column overruns the frame at every scale
    cad::Point frame_at;    // where the frame goes in the scaled drawing, paper mm
};

// Shell height: (NP − 1 − SR)·HT + HF + HR·(SR − 1) + HD + HW, summed left to right.
double shell_height(const ConditionDiagramInput& in);

// R, H_Cylinder, H_TOTAL, the scale and the frame's place. The scale is the one
// choose_scfactor gives where the drawn column fits its sheet's frame at it; else the
// scale search_scale finds, asking at each standard scale whether the drawn column fits;
// else 1:200 with fits_sheet false. At each scale the frame stands at the sheet's own
// insertion point (frame_insertion_point) where the column fits there, else where
// frame_place moves it to. A scale at which the column's outlines alone stand taller or
// wider than the frame's border is passed over without drawing the column at it.
// When `column` is given it receives the column drawn at the scale settled on, as
// draw_column draws it.
// Throws cad::DrawingError for a value that is not finite (in the input or derived from it),
// for a sheet size without a scale and for anything that makes drawing the column fail.
RunQuantities run_quantities(const ConditionDiagramInput& in, cad::Sketch* column = nullptr);

// The scale a column is drawn at: `chosen` where it fits there, else the largest standard
// scale (kScales, the smallest denominator first) at which it fits. Returns the first scale
// at which `fits` gives true, nothing where none does; `fits` is asked at most once per
// scale, `chosen` first and then in the order of kScales, and not after the first true.
std::optional<int> search_scale(int chosen, const std::function<bool(int)>& fits);

// The whole number a manhole-list entry names: blanks around it, an optional sign and
// decimal digits (any script's), single underscores between digits; nullopt otherwise.
// A number beyond the range of long long saturates (it names no tray either way).
std::optional<long long> parse_whole_number(const QString& text);

// How far right of the shell the dimension chain stands at 1:SCfactor, full-size mm: 1000
// where every spacing and the top and bottom spaces hold their texts over them on paper;
// else far enough out that kChainLanes lanes of texts fit between the chain and the nozzle
// tags, and at least 1000. A tag starts 300 from the wall and takes two of its heights, at
// least kTextHeight and at least kTagPaperHeight on paper.
inline constexpr int kChainLanes = 4;
inline constexpr double kTagPaperHeight = 1.8;
double chain_offset(const ConditionDiagramInput& in, int SCfactor);
// How many lanes on the chain's right its texts longer than their spans need at 1:SCfactor
// (as many as the most of them, centred on their spans, at one height; at most
// kChainRightLanes), 0 where every chain text fits over its span.
int chain_right_lanes(const ConditionDiagramInput& in, int SCfactor);
// How far right of the shell the overall height's dimension line stands: 350 beyond the
// chain, and where chain texts need lanes on the chain's right at least chain_lanes_room of
// them on paper beyond it.
double overall_height_offset(const ConditionDiagramInput& in, int SCfactor);

// One dimension of the spacing chain: the spacings first..last (indices of the list given to
// spacing_runs), all equal to spacing when grouped.
struct SpacingRun {
    std::size_t first = 0, last = 0;
    double spacing = 0;
    bool grouped = false;
};

// The dimensions of the spacing chain at 1:SCfactor: a spacing whose text fits over it on
// paper keeps a dimension of its own; consecutive equal spacings whose texts do not fit are
// grouped into one. SCfactor 0 or less: one dimension per spacing.
std::vector<SpacingRun> spacing_runs(const std::vector<double>& spacings, int SCfactor);

// What the skirt's layout (skirt_layout) is worked out from for this column at 1:SCfactor: its
// opening labelled as the tray stack numbers it.
SkirtInput skirt_input(const ConditionDiagramInput& in, double R, double H_Cylinder, int SCfactor);

// The tray stack: top manhole, trays with numbers and spacing dimensions, the manholes,
// the feed nozzle N2, the bottom manhole and the skirt opening. At 1:SCfactor equal
// spacings too short for their texts are dimensioned as one, "n×S=<total>" (spacing_runs).
// Throws cad::DrawingError for a manhole-list entry that is not a whole number, before
// anything is added.
void draw_tray_stack(cad::Sketch& ms, const ConditionDiagramInput& in, double R, double H_Cylinder,
                     int SCfactor = 0);

// Everything outside the shell and the tray stack: heads, skirt, nozzles N3, N5, N4, T2,
// T1, L1, N1 with its pipe, the column axis, the seven overall dimensions, the anchor bolts
// and, unless the no-davit flag is set, the davit.
void draw_elevation(cad::Sketch& ms, const ConditionDiagramInput& in, const RunQuantities& q);

// The whole column at full size, in the run's order: shell, tray stack, elevation. Throws
// cad::DrawingError when a coordinate or size is not finite.
cad::Sketch draw_column(const ConditionDiagramInput& in, const RunQuantities& q);

} // namespace condition_diagram
