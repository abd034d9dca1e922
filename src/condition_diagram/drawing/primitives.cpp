/*
 * Turns column dimensions in full-size millimetres into sketch entities, with x = 0 on the column
 * axis, y = 0 on the top tangent line and y growing upwards. The functions share no state beyond a
 * constant flange table; each one appends to the sketch it is given. The skirt layout in rooms.cpp
 * draws with the same functions into a scratch sketch and measures clearances from the outlines it
 * finds there, so a change of shape, layer or entity order here also changes where the skirt
 * opening and its label go.
 */
#include "condition_diagram/drawing/primitives.h"

#include "common/numbers.h"

#include <array>
#include <cmath>

namespace condition_diagram {

namespace {

struct FlangeRow {
    double dn;
    double outside;
    double thickness;
};

// The declared size has to match the rows: with fewer, the rest would be zero-filled and a DN of 0
// would find a flange.
constexpr std::array<FlangeRow, 24> kFlanges{{
    {10, 75, 12},   {15, 80, 12},   {20, 90, 14},    {25, 100, 14},    {32, 120, 16},
    {40, 130, 16},  {50, 140, 16},  {65, 160, 16},   {80, 190, 18},    {100, 210, 18},
    {125, 240, 20}, {150, 265, 20}, {200, 320, 22},  {250, 375, 24},   {300, 440, 24},
    {350, 490, 26}, {400, 540, 28}, {450, 595, 30},  {500, 645, 30},   {600, 755, 32},
    {700, 860, 36}, {800, 975, 38}, {900, 1075, 40}, {1000, 1175, 42},
}};

} // namespace

std::optional<std::pair<double, double>> falan_sheet(double dn) {
    for (const auto& row : kFlanges) {
        // The match is exact, with no rounding to a neighbour: 50 gives (140, 16), 51 gives
        // nothing.
        if (row.dn == dn)
            return std::make_pair(row.outside, row.thickness);
    }
    return std::nullopt;
}

void draw_centerline(cad::Sketch& ms, cad::Point start, cad::Point end) {
    ms.line(start, end, kLayerCentre);
}

void draw_annotation(cad::Sketch& ms, cad::Point start, cad::Point end, cad::Point text_pos) {
    ms.dim_aligned(start, end, text_pos, kLayerDimension);
}

void draw_dimrotatedannotation(cad::Sketch& ms, cad::Point start, cad::Point end,
                               cad::Point text_pos, double deg) {
    ms.dim_rotated(start, end, text_pos, deg, kLayerDimension);
}

void draw_tube_fl(cad::Sketch& ms, double do_t, double thickness_t, double dn_f, cad::Point pos,
                  const QString& direction, const QString& tube_num) {
    const double di_t = do_t - 2 * thickness_t;
    const auto flange = falan_sheet(dn_f);
    // The lookup comes before any drawing, so an unknown DN throws with the sketch untouched, even
    // for a direction that would draw nothing.
    if (!flange) {
        throw cad::DrawingError(QStringLiteral("接管 %1 的公称直径 DN%2 没有对应的法兰尺寸")
                                    .arg(tube_num, qv::compact_num_text(dn_f)));
    }
    const double do_f = flange->first;
    // The stub stops at the flange's back face so that the front face lands 150 from pos: DN 50 is
    // 16 thick, giving faces at 134 and 150.
    const double t_len = 150 - flange->second;
    const double x = pos.x;
    const double y = pos.y;
    const auto line = [&ms](double x1, double y1, double x2, double y2) {
        ms.line({x1, y1, 0}, {x2, y2, 0}, kLayerOutline);
    };

    if (direction == QLatin1String("right") || direction == QLatin1String("left")) {
        // "left" mirrors "right" about the vertical through the base point.
        const double s = direction == QLatin1String("right") ? 1.0 : -1.0;
        const auto X = [&](double off) { return s > 0 ? x + off : x - off; };
        line(x, y + do_t / 2, X(t_len), y + do_t / 2);
        line(x, y - do_t / 2, X(t_len), y - do_t / 2);
        line(x, y + di_t / 2, X(t_len), y + di_t / 2);
        line(x, y - di_t / 2, X(t_len), y - di_t / 2);
        line(X(t_len), y + do_f / 2, X(t_len), y - do_f / 2);
        line(X(150), y + do_f / 2, X(150), y - do_f / 2);
        line(X(t_len), y + do_f / 2, X(150), y + do_f / 2);
        line(X(t_len), y - do_f / 2, X(150), y - do_f / 2);
        ms.mtext({X(300), y, 0}, tube_num, kTextHeight, kLayerText);
    } else if (direction == QLatin1String("up")) {
        line(x - do_t / 2, y, x - do_t / 2, y + t_len);
        line(x + do_t / 2, y, x + do_t / 2, y + t_len);
        line(x - di_t / 2, y, x - di_t / 2, y + t_len);
        line(x + di_t / 2, y, x + di_t / 2, y + t_len);
        line(x + do_f / 2, y + t_len, x - do_f / 2, y + t_len);
        line(x + do_f / 2, y + 150, x - do_f / 2, y + 150);
        line(x + do_f / 2, y + t_len, x + do_f / 2, y + 150);
        line(x - do_f / 2, y + t_len, x - do_f / 2, y + 150);
        ms.mtext({x + 50, y + 300, 0}, tube_num, kTextHeight, kLayerText);
    }
}

// Has to be drawn first into a column's sketch: SkirtKeepOut::of_column takes the fourth entity as
// the bottom tangent line and reads R and the tangent's height from it.
void draw_cylinder(cad::Sketch& ms, double R, double H_Cylinder) {
    ms.line({-R, 0, 0}, {R, 0, 0}, kLayerOutline);
    ms.line({-R, 0, 0}, {-R, -H_Cylinder, 0}, kLayerOutline);
    ms.line({R, 0, 0}, {R, -H_Cylinder, 0}, kLayerOutline);
    ms.line({-R, -H_Cylinder, 0}, {R, -H_Cylinder, 0}, kLayerOutline);
}

void draw_head(cad::Sketch& ms, double R, double h1, double H_Cylinder) {
    ms.line({-R, 0, 0}, {-R, h1, 0}, kLayerOutline);
    ms.line({R, 0, 0}, {R, h1, 0}, kLayerOutline);
    // The ratio 0.5 makes the head rise R/2 above its straight flange; head_rise uses the same
    // factor, so the two must change together.
    ms.half_ellipse({0, h1, 0}, {R, 0, 0}, 0.5, 0, M_PI, kLayerOutline);
    ms.line({-R, -H_Cylinder, 0}, {-R, -H_Cylinder - h1, 0}, kLayerOutline);
    ms.line({R, -H_Cylinder, 0}, {R, -H_Cylinder - h1, 0}, kLayerOutline);
    ms.half_ellipse({0, -H_Cylinder - h1, 0}, {R, 0, 0}, 0.5, M_PI, 2 * M_PI, kLayerOutline);
}

void draw_skirt(cad::Sketch& ms, double R, double H_Cylinder, double Ha) {
    ms.line({-R, -H_Cylinder, 0}, {-R, -H_Cylinder - Ha, 0}, kLayerOutline);
    ms.line({R, -H_Cylinder, 0}, {R, -H_Cylinder - Ha, 0}, kLayerOutline);
    // SkirtKeepOut recognises the base as the lowest level outline reaching from -R to R, so this
    // line must span the full width.
    ms.line({R, -H_Cylinder - Ha, 0}, {-R, -H_Cylinder - Ha, 0}, kLayerOutline);
}

double head_rise(double R, double x, const QString& what) {
    const double under_root = R * R - x * x;
    // Written as a negation so that NaN is refused too. x = R passes and gives 0; R = 1000 with x
    // = 600 gives 0.5 · 800 = 400.
    if (!(under_root >= 0)) {
        throw cad::DrawingError(QStringLiteral("%1的外径大于塔径，无法落在封头上").arg(what));
    }
    return 0.5 * std::sqrt(under_root);
}

void draw_bottom_circ_pipe(double N1_DO, cad::Sketch& ms, double R, double H_Cylinder, double h1) {
    draw_bottom_circ_pipe(N1_DO, ms, R, H_Cylinder, h1, R / 2);
}

void draw_bottom_circ_pipe(double N1_DO, cad::Sketch& ms, double R, double H_Cylinder, double h1,
                           double drop) {
    const double down_len = drop;
    // The pipe starts where its walls meet the head, not at the head's lowest point. A pipe too
    // wide throws here, before anything is added.
    const double y0 = -H_Cylinder - h1 - head_rise(R, N1_DO / 2, QStringLiteral("接管 N1 "));
    // Level with the end of the vertical run and one bend radius to the right, so the quarter turn
    // leaves the axis without a kink and ends at y0 - 2 · drop, the height outlet_y gives for the
    // nozzle. The drop must exceed N1_DO / 2 for the inner wall's radius to stay positive.
    const cad::Point cc{drop, y0 - drop, 0};
    ms.line({-N1_DO / 2, y0, 0}, {-N1_DO / 2, y0 - down_len, 0}, kLayerOutline);
    ms.line({N1_DO / 2, y0, 0}, {N1_DO / 2, y0 - down_len, 0}, kLayerOutline);
    ms.arc(cc, drop - N1_DO / 2, M_PI, M_PI * 6 / 4, kLayerOutline);
    ms.arc(cc, drop + N1_DO / 2, M_PI, M_PI * 6 / 4, kLayerOutline);
    // The horizontal run's walls, from the bend's end out to the shell's line.
    const double upper = y0 - (2 * drop - N1_DO / 2);
    // With N1_DO = 200 and drop = 500 the bend's radii are 400 and 600, and the walls run on at y0
    // - 900 and y0 - 1100.
    ms.line({drop, upper, 0}, {R, upper, 0}, kLayerOutline);
    ms.line({drop, upper - N1_DO, 0}, {R, upper - N1_DO, 0}, kLayerOutline);
}

void draw_anchor_bolt(cad::Sketch& ms, double R, double H_Cylinder, double Ha) {
    const double yb = (-H_Cylinder) - Ha;
    // longest_drop in rooms.cpp repeats this 300 to keep N1 above the bolts' top line, so both
    // must change together.
    ms.line({R, yb + 300, 0}, {R + 80, yb + 300, 0}, kLayerOutline);
    ms.line({R, yb, 0}, {R + 50, yb, 0}, kLayerOutline);
    ms.line({R + 80, yb + 300, 0}, {R + 50, yb, 0}, kLayerOutline);
    ms.line({-R, yb + 300, 0}, {-R - 80, yb + 300, 0}, kLayerOutline);
    ms.line({-R, yb, 0}, {-R - 50, yb, 0}, kLayerOutline);
    ms.line({-R - 80, yb + 300, 0}, {-R - 50, yb, 0}, kLayerOutline);
}

} // namespace condition_diagram
