/*
 * Fits a pattern of holes into the perforated part of a tray and passes each hole that is accepted
 * to a caller's sink. plan_holes turns the tray and hole records into pitches, counts and a first
 * hole centre; hole_context gathers what the validity test needs; draw_holes picks the row
 * geometry, and draw_rows walks the candidates outward from the centre line. The plan is only a
 * rectangular grid: is_circle_invalid then drops candidates at the circle or on a seam.
 * empty_perforated_area runs the same path to learn whether at least one hole survives.
 */
#include "tray_layout/drawing/hole_layout.h"

#include "tray_layout/drawing/tray_sheet.h"

#include <cmath>

namespace tray_layout {

namespace {

bool in_range(double v, double lo, double hi) {
    return lo <= v && v <= hi;
}

// A fitted count as an int, refused when it is not finite or beyond the layout's bound.
int count_of(double value) {
    // This test must precede the cast, since converting a NaN or an out-of-range double to int is
    // undefined behaviour.
    if (!std::isfinite(value) || value > static_cast<double>(kMaxHoleCandidates))
        throw cad::DrawingError(QStringLiteral("孔数或排数过多，孔间距相对塔板过小"));
    if (value < 0)
        return 0;
    return static_cast<int>(value);
}

bool is_odd(int n) {
    return n % 2 != 0;
}

// The parity seed after the pattern at the centre: a short row through the centre where the
// full row would hold the wrong parity of holes.
int seed_for(int fir_ord, const QString& hole_cat, int columns) {
    // With the default fir_ord of 1, an odd counter means a short row, so A ends up with an odd
    // number of candidates in the centre row and B with an even number. For A with 8 columns the
    // seed stays 1 and the centre row has 7; with 9 columns the seed is 2 and the full row of 9 is
    // used.
    if ((hole_cat == QLatin1String("A") && is_odd(columns)) ||
        (hole_cat == QLatin1String("B") && !is_odd(columns)))
        return fir_ord + 1;
    return fir_ord;
}

// What differs between the arrangements; draw_rows does the rest. The pitch and row step set here
// must agree with pitch_x and pitch_y in plan_holes, from which the counts were fitted.
struct RowGeometry {
    double pitch_x = 0;      // along a row
    double short_offset = 0; // x offset of a short row
    // y of upper row i and of lower row i (i from 1).
    std::function<double(double y0, int i)> upper;
    // Row 1 already lies one row step below y0, so the centre row belongs to the upper half alone
    // and is not drawn twice.
    std::function<double(double y0, int i)> lower;
};

int draw_rows(const HoleContext& ctx, int rows, int columns, const cad::Point& start,
              const QString& hole_cat, const RowGeometry& g, const HoleSink& sink, int fir_ord) {
    int holes_num = 0;
    const int seed = seed_for(fir_ord, hole_cat, columns);
    const double d = 2 * ctx.r_hole;
    // A short row starts short_offset further right and has one candidate fewer, which keeps it
    // centred on the full rows. With 0 columns it asks for -1 holes, and the loop in
    // generate_single_column_holes simply does not run.
    const auto row = [&](int counter, double y) {
        if (is_odd(counter))
            return generate_single_column_holes(ctx, {start.x + g.short_offset, y, start.z}, d,
                                                g.pitch_x, columns - 1, sink);
        return generate_single_column_holes(ctx, {start.x, y, start.z}, d, g.pitch_x, columns,
                                            sink);
    };
    int counter = seed;
    for (int i = 1; i <= rows; ++i, ++counter)
        holes_num += row(counter, g.upper(start.y, i));
    // The first lower row takes the parity after the centre row's, as the second upper row does,
    // so full and short rows alternate without a break across the centre line.
    counter = seed + 1;
    for (int i = 1; i <= rows; ++i, ++counter)
        holes_num += row(counter, g.lower(start.y, i));
    return holes_num;
}

void require_finite(double v, const QString& what) {
    if (!std::isfinite(v))
        throw cad::DrawingError(what + QStringLiteral("不是有限数"));
}

} // namespace

double calculate_distance(const cad::Point& point1, const cad::Point& point2) {
    const double dx = point1.x - point2.x;
    const double dy = point1.y - point2.y;
    const double dz = point1.z - point2.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool is_circle_invalid(int taban_kuaishu, double, double r_hole, double R_small, double y,
                       int jiange, const cad::Point& center, const cad::Point& target_point) {
    const double r = r_hole;
    const double j = jiange;
    const bool outside = calculate_distance(center, target_point) + r >= R_small;
    if (outside || taban_kuaishu == 1)
        return outside;
    const double cy = center.y;
    switch (taban_kuaishu) {
    case 3:
        // The strips are measured from y = 0, not from target_point. With y = 1000, jiange = 10
        // and r = 5, centres from -505 to -485 and from 485 to 505 are refused.
        return in_range(cy, -0.5 * y - r, -0.5 * y + j + r) ||
               in_range(cy, 0.5 * y - j - r, 0.5 * y + r);
    case 4:
        // Four panels add a third strip, centred on y = 0; j is a double, so an odd jiange is
        // halved exactly.
        return in_range(cy, -0.8 * y - r, -0.8 * y + j + r) ||
               in_range(cy, 0.8 * y - j - r, 0.8 * y + r) || in_range(cy, -j / 2 - r, j / 2 + r);
    case 5:
        return in_range(cy, -0.8 * y - r, -0.8 * y + j + r) ||
               in_range(cy, 0.8 * y - j - r, 0.8 * y + r) ||
               in_range(cy, -0.4 * y - r, -0.4 * y + j + r) ||
               in_range(cy, 0.4 * y - j - r, 0.4 * y + r);
    default:
        return outside;
    }
}

// Leaves target_point at its default, so the layout has to be centred on the origin, as the start
// point from plan_holes is.
bool is_circle_invalid(const HoleContext& ctx, const cad::Point& center) {
    return is_circle_invalid(ctx.taban_kuaishu, ctx.D, ctx.r_hole, ctx.R_small, ctx.yy, ctx.jiange,
                             center);
}

FitCount max_circle_count(double rect_length, double circle_diameter, double spacing) {
    const double L = rect_length, d = circle_diameter, s = spacing;
    if (L < d)
        return {0, L};
    if (s == 0)
        throw cad::DrawingError(QStringLiteral("孔间距为0，无法计算每排孔数"));
    // n holes span (n - 1) * s + d. For L = 100, d = 10, s = 25 the quotient is 4.6, so 4 holes
    // fit and 15 is left over.
    const int columns = count_of(std::floor((L - d) / s + 1));
    return {columns, L - (columns - 1) * s - d};
}

// Flooring a / b directly can give one too many when the division rounds up: 1.0 / 0.1 rounds to
// 10, yet the stored 0.1 is slightly above a tenth, so the result here is 9.
double floor_divide(double a, double b) {
    // The floor of the exact quotient, from the remainder of the division.
    double mod = std::fmod(a, b);
    double div = (a - mod) / b;
    // fmod takes the sign of a, so div is cut towards zero; with operands of opposite sign it must
    // go one lower. For -7 and 2, mod is -1 and div goes from -3 to -4.
    if (mod != 0 && ((b < 0) != (mod < 0))) {
        mod += b;
        div -= 1.0;
    }
    if (div == 0)
        return std::copysign(0.0, a / b);
    // div should be whole but may carry a rounding error; one just below a whole number is moved
    // back up to it.
    double floored = std::floor(div);
    if (div - floored > 0.5)
        floored += 1.0;
    return floored;
}

FitCount max_circle_rows(double rect_height, double circle_diameter, double row_spacing) {
    const double L = rect_height, d = circle_diameter, t = row_spacing;
    if (L < t / 2 + d / 2)
        return {0, L};
    if (t == 0)
        throw cad::DrawingError(QStringLiteral("排间距为0，无法计算排数"));
    // For L = 100, d = 10, t = 20 this is floor(85 / 20) = 4, hence 5 rows, with centres at 10 to
    // 90 above the base line.
    const double q = floor_divide((L - t / 2) - d / 2, t);
    const int n_max = count_of(std::trunc(q + 1));
    return {n_max, L - (n_max - 1) * t - d};
}

int generate_single_column_holes(const HoleContext& ctx, const cad::Point& start_point,
                                 double hole_diameter, double hole_spacing, int hole_count,
                                 const HoleSink& sink) {
    int drawn = 0;
    for (int j = 0; j < hole_count; ++j) {
        // Each x is computed from the start, not added up, so rounding errors do not build up
        // along the row.
        const cad::Point c{start_point.x + j * hole_spacing, start_point.y, start_point.z};
        if (is_circle_invalid(ctx, c))
            continue;
        sink(c, hole_diameter);
        ++drawn;
    }
    return drawn;
}

int draw_holes_regular_triangle(const HoleContext& ctx, int rows, int columns, double hole_space,
                                const cad::Point& start_point, const QString& hole_cat, int mode,
                                const HoleSink& sink, int fir_ord) {
    const double t = hole_space;
    RowGeometry g;
    if (mode == 1) {
        // Neighbours in adjacent rows are t apart: for t = 20 the offset is 17.32 and the row step
        // 10, and sqrt(300 + 100) = 20. Mode 2 is the same lattice turned by a quarter, with t
        // along the row.
        g.pitch_x = t * kSqrt3;
        g.short_offset = (t * kSqrt3) / 2;
        g.upper = [t](double y0, int i) { return y0 + ((i - 1) * t) / 2; };
        g.lower = [t](double y0, int i) { return (y0 - t / 2) - ((i - 1) * t) / 2; };
    } else if (mode == 2) {
        g.pitch_x = t;
        g.short_offset = t / 2;
        g.upper = [t](double y0, int i) { return y0 + ((i - 1) * t * kSqrt3) / 2; };
        g.lower = [t](double y0, int i) {
            return (y0 - (t * kSqrt3) / 2) - ((i - 1) * t * kSqrt3) / 2;
        };
    } else {
        throw cad::DrawingError(QStringLiteral("未知的正三角排列方式: %1").arg(mode));
    }
    return draw_rows(ctx, rows, columns, start_point, hole_cat, g, sink, fir_ord);
}

int draw_holes_isosceles_triangle(const HoleContext& ctx, int rows, int columns, double row_space,
                                  double col_space, const cad::Point& start_point,
                                  const QString& hole_cat, const HoleSink& sink, int fir_ord) {
    const double tp = row_space, hp = col_space;
    RowGeometry g;
    // The triangle's base tp stands upright between rows two apart, and its apex lies hp to the
    // side in the row between them, hence a pitch of 2 * hp and a row step of tp / 2.
    g.pitch_x = 2 * hp;
    g.short_offset = hp;
    g.upper = [tp](double y0, int i) { return y0 + ((i - 1) * tp) / 2; };
    g.lower = [tp](double y0, int i) { return (y0 - tp / 2) - ((i - 1) * tp) / 2; };
    return draw_rows(ctx, rows, columns, start_point, hole_cat, g, sink, fir_ord);
}

HolePlan plan_holes(const Taban& taban, const Holes& holes) {
    HolePlan plan;
    plan.arrangement = holes.arrangement;
    const HoleData* data = holes.find(holes.arrangement);
    if (!data)
        return plan;
    plan.any = true;
    // The plan keeps its own copy, so it does not depend on the holes record afterwards.
    plan.data = *data;
    const bool isosceles = holes.arrangement == kIsoscelesStaggered;

    require_finite(data->hole_diameter, QStringLiteral("孔径d0"));
    if (isosceles) {
        require_finite(data->row_space, QStringLiteral("等腰三角形底边长t'"));
        require_finite(data->col_space, QStringLiteral("等腰三角形高h'"));
    } else {
        require_finite(data->hole_space, QStringLiteral("孔心距t"));
    }
    if (!(data->hole_diameter > 0))
        throw cad::DrawingError(QStringLiteral("孔径d0必须为正数"));

    const double t = data->hole_space;
    if (holes.arrangement == kRegularStaggered) {
        plan.pitch_x = t * kSqrt3;
        plan.pitch_y = t / 2;
    } else if (holes.arrangement == kRegularInline) {
        plan.pitch_x = t;
        plan.pitch_y = t * kSqrt3 / 2;
    } else {
        plan.pitch_x = 2 * data->col_space;
        plan.pitch_y = data->row_space / 2;
    }
    plan.hole_diameter = data->hole_diameter;
    plan.r_hole = data->hole_diameter / 2;
    plan.hole_cat = data->hole_cat;

    const double R = taban.D / 2;
    const double L = taban.D - 2 * taban.Wd - taban.Ws1 - taban.Ws2;
    const FitCount cols = max_circle_count(L, plan.hole_diameter, plan.pitch_x);
    plan.columns = cols.count;
    plan.remaining_len = cols.leftover;
    plan.rows = max_circle_rows(R - taban.Wc, plan.hole_diameter, plan.pitch_y).count;
    // Each count may be as high as the bound by itself, so the product is formed in long long to
    // keep it from overflowing an int.
    if (2LL * plan.rows * plan.columns > kMaxHoleCandidates)
        throw cad::DrawingError(QStringLiteral("孔位过多(%1排×%2列)，孔间距相对塔板过小")
                                    .arg(2 * plan.rows)
                                    .arg(plan.columns));
    // Half the leftover goes to each end. With D = 1000, Wd = 100, both Ws 50, d = 10 and pitch
    // 40, L is 700, 18 columns leave 10, and the holes run from x = -340 to 340.
    plan.start_point = {-R + taban.Wd + taban.Ws1 + plan.remaining_len / 2 + plan.r_hole, 0, 0};
    // An infinite Wd makes L minus infinity, which max_circle_count returns as no fit without
    // throwing; it is caught here.
    require_finite(plan.start_point.x, QStringLiteral("首孔位置"));
    return plan;
}

int draw_holes(const HolePlan& plan, const HoleContext& ctx, const HoleSink& sink) {
    if (!plan.any)
        return 0;
    if (plan.arrangement == kRegularStaggered)
        return draw_holes_regular_triangle(ctx, plan.rows, plan.columns, plan.data.hole_space,
                                           plan.start_point, plan.hole_cat, 1, sink);
    if (plan.arrangement == kRegularInline)
        return draw_holes_regular_triangle(ctx, plan.rows, plan.columns, plan.data.hole_space,
                                           plan.start_point, plan.hole_cat, 2, sink);
    return draw_holes_isosceles_triangle(ctx, plan.rows, plan.columns, plan.data.row_space,
                                         plan.data.col_space, plan.start_point, plan.hole_cat,
                                         sink);
}

HoleContext hole_context(const Taban& taban, const TrayOutline& outline, const HolePlan& plan) {
    HoleContext ctx;
    ctx.taban_kuaishu = taban.taban_kuaishu;
    ctx.D = taban.D;
    ctx.r_hole = plan.r_hole;
    ctx.R_small = taban.D / 2 - taban.Wc;
    ctx.yy = outline.yy;
    ctx.jiange = outline.jiange;
    return ctx;
}

QString empty_perforated_area(const Taban& taban, const TrayOutline& outline,
                              const HolePlan& plan) {
    if (!plan.any)
        return QString();
    // A plan from plan_holes has no columns in this case, so the count below would find nothing
    // either; testing first gives the more specific reason. The negated form also catches NaN.
    if (!(taban.D - 2 * taban.Wd - taban.Ws1 - taban.Ws2 > 0))
        return QStringLiteral("两侧安定区的边线相交(D-2Wd-Ws-Ws'≤0)，开孔区为空");
    // Counting stops at the first hole that passes.
    struct Found {};
    // Throwing from the sink is the way to stop draw_holes early. Found is local to this function,
    // so other exceptions still reach the caller.
    try {
        draw_holes(plan, hole_context(taban, outline, plan),
                   [](const cad::Point&, double) { throw Found{}; });
    } catch (const Found&) {
        return QString();
    }
    return QStringLiteral("开孔区内放不下一个孔，实际孔数为0");
}

QString empty_perforated_area(const Taban& taban, const Holes& holes) {
    const TrayOutline outline = draw_tb_base(taban.D, taban.Wc, taban.Wd, Center{},
                                             taban.taban_kuaishu, taban.Ws1, taban.Ws2);
    return empty_perforated_area(taban, outline, plan_holes(taban, holes));
}

} // namespace tray_layout
