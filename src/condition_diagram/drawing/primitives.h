#pragma once

#include "condition_diagram/drawing/sketch.h"

#include <optional>
#include <utility>

namespace condition_diagram {

// Plate flange (welded-on, flat face) for a nominal diameter: (outside diameter, thickness)
// in mm; nullopt for a DN the flange table has no row for.
std::optional<std::pair<double, double>> falan_sheet(double dn);

// A centre line on "中心线".
void draw_centerline(Sketch& ms, Pt start, Pt end);
// An aligned dimension on "标注" measuring start → end, its text at text_pos.
void draw_annotation(Sketch& ms, Pt start, Pt end, Pt text_pos);
// A rotated dimension on "标注": the distance start → end projected on the direction deg
// (radians), its dimension line through text_pos.
void draw_dimrotatedannotation(Sketch& ms, Pt start, Pt end, Pt text_pos, double deg);

// One nozzle: a pipe stub of outside diameter do_t and wall thickness_t from pos, with the
// flange of dn_f on its end 150 mm out, pointing "right", "left" or "up", and its tag.
// Another direction draws nothing. Throws DrawingError for a DN without a flange row.
void draw_tube_fl(Sketch& ms, double do_t, double thickness_t, double dn_f, Pt pos,
                  const QString& direction, const QString& tube_num);

// The shell: top and bottom tangent lines and both walls.
void draw_cylinder(Sketch& ms, double R, double H_Cylinder);
// Both 2:1 elliptical heads on their straight flanges.
void draw_head(Sketch& ms, double R, double h1, double H_Cylinder);
// The skirt's two walls and its base line.
void draw_skirt(Sketch& ms, double R, double H_Cylinder, double Ha);
// The outlet pipe of N1 under the bottom head, bent out to the shell wall line.
// Throws DrawingError when the pipe is wider than the head.
void draw_bottom_circ_pipe(double N1_DO, Sketch& ms, double R, double H_Cylinder, double h1);
// The anchor-bolt figure at the skirt's foot on both sides.
void draw_anchor_bolt(Sketch& ms, double R, double H_Cylinder, double Ha);

// y of a head's outline at the half-width x above (top) or below its straight flange:
// 0.5 · √(R² − x²). Throws DrawingError naming what when x exceeds R.
double head_rise(double R, double x, const QString& what);

} // namespace condition_diagram
