#pragma once

#include "tray_layout/drawing/tray_outline.h"
#include "tray_layout/drawing/tray_records.h"

#include <QString>
#include <functional>

namespace tray_layout {

// What the validity test knows of the tray: the panel count, the diameter (not used by the
// test), the hole radius, the radius of the perforated circle, yy and jiange of the outline.
struct HoleContext {
    int taban_kuaishu = 1;
    double D = 0;
    double r_hole = 0;
    double R_small = 0;
    double yy = 0;
    int jiange = 0;
};

// The Euclidean distance of two points.
double calculate_distance(const cad::Point& point1, const cad::Point& point2);

// True when the hole at center must be left out: it touches or leaves the perforated circle,
// or, on a tray of 3, 4 or 5 panels, its centre lies within a seam strip widened by the hole
// radius on both sides (bounds included). y is yy of the outline.
bool is_circle_invalid(int taban_kuaishu, double D, double r_hole, double R_small, double y,
                       int jiange, const cad::Point& center, const cad::Point& target_point = {});
bool is_circle_invalid(const HoleContext& ctx, const cad::Point& center);

// A count of holes or rows with the length left over.
struct FitCount {
    int count = 0;
    double leftover = 0;
};

// The most holes of a diameter that fit along a length at a pitch, and the length left over
// (the whole length when not one fits). Throws cad::DrawingError for a pitch of 0 once one hole
// fits, and for a count beyond the bound of the layout. A negative pitch gives 0.
FitCount max_circle_count(double rect_length, double circle_diameter, double spacing);

// The most rows that fit in a height when the first row's centre lies half a row pitch above
// the base line, and the height left over. Same failures as max_circle_count.
FitCount max_circle_rows(double rect_height, double circle_diameter, double row_spacing);

// The floor division of two doubles: the floor of their exact quotient.
double floor_divide(double a, double b);

// Called for every valid hole, centre and diameter at full size, in drawing order; it draws
// the hole (or records it). An exception it throws ends the layout.
using HoleSink = std::function<void(const cad::Point& centre, double diameter)>;

// One row: hole_count candidates from start_point in the +x direction, hole_spacing apart;
// each valid one goes to the sink. Returns the number drawn.
int generate_single_column_holes(const HoleContext& ctx, const cad::Point& start_point,
                                 double hole_diameter, double hole_spacing, int hole_count,
                                 const HoleSink& sink);

// The equilateral arrangements of pitch t: mode 1 "正三角叉排", mode 2 "正三角顺排". rows
// rows in each half, columns holes in a full row, start_point the first hole of the full row
// through the centre. Returns the number of holes drawn. Throws cad::DrawingError for another mode.
int draw_holes_regular_triangle(const HoleContext& ctx, int rows, int columns, double hole_space,
                                const cad::Point& start_point, const QString& hole_cat, int mode,
                                const HoleSink& sink, int fir_ord = 1);

// "等腰三角叉排": the isosceles triangles of base t' (row_space) and height h' (col_space).
int draw_holes_isosceles_triangle(const HoleContext& ctx, int rows, int columns, double row_space,
                                  double col_space, const cad::Point& start_point,
                                  const QString& hole_cat, const HoleSink& sink, int fir_ord = 1);

// The most hole positions one layout may try (both halves together); a larger layout is
// refused before anything is drawn, so that no run can exhaust the machine.
constexpr long long kMaxHoleCandidates = 1'000'000;

// The fitted layout of one run: pitches, counts and the first hole centre.
struct HolePlan {
    bool any = false; // false: the arrangement is none of the three, no hole is drawn
    QString arrangement;
    double pitch_x = 0; // along a row
    double pitch_y = 0; // between rows
    double hole_diameter = 0;
    double r_hole = 0;
    QString hole_cat;
    int columns = 0;
    double remaining_len = 0;
    int rows = 0;
    cad::Point start_point;
    HoleData data; // the sub-record of the arrangement
};

// Fits the columns and rows of the chosen arrangement into the tray: the perforated length
// D - 2 Wd - Ws1 - Ws2 along a row, the height R - Wc for the rows, the first hole centred
// between the calming zones. Throws cad::DrawingError for a hole value that is not finite, a hole
// diameter that is not positive, a pitch of 0, or more candidates than kMaxHoleCandidates.
HolePlan plan_holes(const Taban& taban, const Holes& holes);

// Lays out every hole of the plan; returns the number drawn.
int draw_holes(const HolePlan& plan, const HoleContext& ctx, const HoleSink& sink);

// The validity test's view of a tray with its outline and plan.
HoleContext hole_context(const Taban& taban, const TrayOutline& outline, const HolePlan& plan);

// Why the perforated area of the tray holds no hole, or the empty text when it holds at least
// one: the two calming-zone chords meet or cross (D - 2 Wd - Ws - Ws' <= 0), or no hole of the
// chosen arrangement passes the validity test. A plan of no known arrangement is not judged
// (empty text).
QString empty_perforated_area(const Taban& taban, const TrayOutline& outline, const HolePlan& plan);

// The same for a tray record alone: lays out its outline and plan first, which throw
// cad::DrawingError as draw_tb_base and plan_holes do.
QString empty_perforated_area(const Taban& taban, const Holes& holes);

} // namespace tray_layout
