#pragma once

#include "cad/sketch.h"

#include <QString>

#include <optional>
#include <utility>

namespace condition_diagram {

// Template layers the drawing uses by name.
inline const QString kLayerOutline = QStringLiteral("设备轮廓线");
inline const QString kLayerCentre = QStringLiteral("中心线");
inline const QString kLayerDimension = QStringLiteral("标注");
inline const QString kLayerText = QStringLiteral("文本");
inline const QString kLayerHidden = QStringLiteral("虚线");

// Height of every tag and label of the diagram, full-size millimetres.
constexpr double kTextHeight = 130.0;
// The smallest height a label may have on paper: drawing standards allow no smaller text,
// and no plotter prints one legibly. At scales where kTextHeight gives less, the labels are
// drawn this high on paper.
constexpr double kLabelMinPaperHeight = 1.8;

// Plate flange (welded-on, flat face) for a nominal diameter: (outside diameter, thickness)
// in mm; nullopt for a DN the flange table has no row for.
std::optional<std::pair<double, double>> falan_sheet(double dn);

// A centre line on "中心线".
void draw_centerline(cad::Sketch& ms, cad::Point start, cad::Point end);
// An aligned dimension on "标注" measuring start → end, its text at text_pos.
void draw_annotation(cad::Sketch& ms, cad::Point start, cad::Point end, cad::Point text_pos);
// A rotated dimension on "标注": the distance start → end projected on the direction deg
// (radians), its dimension line through text_pos.
void draw_dimrotatedannotation(cad::Sketch& ms, cad::Point start, cad::Point end,
                               cad::Point text_pos, double deg);

// One nozzle: a pipe stub of outside diameter do_t and wall thickness_t from pos, with the
// flange of dn_f on its end 150 mm out, pointing "right", "left" or "up", and its tag.
// Another direction draws nothing. Throws cad::DrawingError for a DN without a flange row.
void draw_tube_fl(cad::Sketch& ms, double do_t, double thickness_t, double dn_f, cad::Point pos,
                  const QString& direction, const QString& tube_num);

// The shell: top and bottom tangent lines and both walls.
void draw_cylinder(cad::Sketch& ms, double R, double H_Cylinder);
// Both 2:1 elliptical heads on their straight flanges.
void draw_head(cad::Sketch& ms, double R, double h1, double H_Cylinder);
// The skirt's two walls and its base line.
void draw_skirt(cad::Sketch& ms, double R, double H_Cylinder, double Ha);
// The outlet pipe of N1 under the bottom head, bent out to the shell wall line: from the head
// on the axis down R/2 and round a bend of centre-line radius R/2, or, given a drop, down that
// and round a bend of that radius. Throws cad::DrawingError when the pipe is wider than the
// head.
void draw_bottom_circ_pipe(double N1_DO, cad::Sketch& ms, double R, double H_Cylinder, double h1);
void draw_bottom_circ_pipe(double N1_DO, cad::Sketch& ms, double R, double H_Cylinder, double h1,
                           double drop);
// The anchor-bolt figure at the skirt's foot on both sides.
void draw_anchor_bolt(cad::Sketch& ms, double R, double H_Cylinder, double Ha);

// y of a head's outline at the half-width x above (top) or below its straight flange:
// 0.5 · √(R² − x²). Throws cad::DrawingError naming what when x exceeds R.
double head_rise(double R, double x, const QString& what);

} // namespace condition_diagram
