#include "condition_diagram/drawing/rooms.h"

#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/text_boxes.h"

#include <algorithm>
#include <cmath>

namespace condition_diagram {

namespace {

double flange_od(double dn) {
    const auto f = falan_sheet(dn);
    return f ? f->first : 0.0;
}

// The pitch of two nozzles one over the other on a wall: half of each flange and the clearance
// between them, and at least a tag's height, the tags hung under their axes.
double nozzle_pitch(double flange_a, double flange_b) {
    return std::max(kTextHeight, flange_a / 2 + flange_b / 2 + kFlangeClearance);
}

} // namespace

double least_top_space(double n3_flange) {
    // T2 at kT2Depth, N3 at kN3Depth of the space: their axes kN3Depth - kT2Depth apart.
    return nozzle_pitch(flange_od(kT1T2Dn), n3_flange) / (kN3Depth - kT2Depth);
}

double least_bottom_space(double n5_flange) {
    return std::max(nozzle_pitch(flange_od(kT1T2Dn), flange_od(kL1Dn)) / (kL1Height - kT1Height),
                    (n5_flange / 2 + kFlangeClearance) / std::min(kN5Height, 1 - kN5Height));
}

double least_feed_spacing(double n2_flange) {
    return n2_flange + 2 * kFlangeClearance;
}

double largest_hole(double D) {
    // The outlet weir's distance from the wall the symbol stands on, in diameters.
    const double weir_from_wall = tray_symbol_lines(1.0)[1][0] / 10;
    const double between_downcomers = std::round((2 * weir_from_wall - 1) * D * 10) / 10;
    return between_downcomers - 2 * kDowncomerClearance;
}

using text_boxes::V;

SkirtKeepOut SkirtKeepOut::of_column(const cad::Sketch& ms) {
    const auto& es = ms.entities();
    if (es.size() < 4)
        return SkirtKeepOut(cad::Sketch{}, 0, 0);
    const cad::SketchEntity& t = es[3];
    if (t.kind != cad::SketchKind::Line || t.layer != kLayerOutline || t.a.y != t.b.y)
        return SkirtKeepOut(cad::Sketch{}, 0, 0);
    return SkirtKeepOut(ms, std::fabs(t.a.x), t.a.y);
}

SkirtKeepOut::SkirtKeepOut(const cad::Sketch& ms, double R, double tangent_y)
    : R_(R), tangent_y_(tangent_y), base_y_(tangent_y) {
    const double eps = 1e-6;
    for (const cad::SketchEntity& e : ms.entities()) {
        if (e.layer != kLayerOutline)
            continue;
        std::vector<V> pts;
        switch (e.kind) {
        case cad::SketchKind::Line:
            pts = {text_boxes::v(e.a), text_boxes::v(e.b)};
            break;
        case cad::SketchKind::Arc: {
            double sweep = std::fmod(e.end_angle - e.start_angle, 2 * M_PI);
            if (sweep <= 0)
                sweep += 2 * M_PI;
            const int n = std::max(8, static_cast<int>(std::ceil(sweep / (M_PI / 128))));
            for (int i = 0; i <= n; ++i) {
                const double a = e.start_angle + sweep * i / n;
                pts.push_back({e.a.x + e.radius * std::cos(a), e.a.y + e.radius * std::sin(a)});
            }
            break;
        }
        case cad::SketchKind::Ellipse:
            for (int i = 0; i <= 256; ++i)
                pts.push_back(text_boxes::ellipse_point(e, i, 256));
            break;
        default:
            continue;
        }
        bool below = true;
        for (const V& p : pts)
            below = below && p.y <= tangent_y + eps;
        if (!below)
            continue;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const V a = pts[i - 1], b = pts[i];
            const Segment seg{
                a.x,
                a.y,
                b.x,
                b.y,
                {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}};
            segments_.push_back(seg);
            if (e.kind == cad::SketchKind::Ellipse)
                head_.push_back(seg);
            // The base: the lowest level line across the skirt.
            if (a.y == b.y && std::min(a.x, b.x) <= -R + eps && std::max(a.x, b.x) >= R - eps)
                base_y_ = std::min(base_y_, a.y);
        }
    }
    active_ = R > 0 && !segments_.empty();
}

bool SkirtKeepOut::holds(const Box& b) const {
    if (!active_)
        return true;
    const double c = kSkirtClearance;
    // Inside the walls, or left of the skirt (the side away from the dimension chain) where a
    // text has no room inside; level with the skirt either way.
    const bool inside = b.x1 >= -R_ + c && b.x2 <= R_ - c;
    const bool left = b.x2 <= -R_ - c;
    if (!(inside || left) || b.y2 > tangent_y_ - c || b.y1 < base_y_ + c)
        return false;
    // Under the head, not inside it: its middle under the head's outline (the clearance below
    // keeps the rest from crossing it).
    if (inside && !below_head((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2))
        return false;
    for (const Segment& s : segments_) {
        if (!s.box.overlaps(b, c))
            continue;
        if (text_boxes::segment_box_distance({s.ax, s.ay}, {s.bx, s.by}, b) < c - 1e-9)
            return false;
    }
    return true;
}

bool SkirtKeepOut::holds_circle(double x, double y, double r) const {
    if (!active_)
        return true;
    const double c = kSkirtClearance;
    const Box b{x - r, y - r, x + r, y + r};
    if (b.x1 < -R_ + c || b.x2 > R_ - c || b.y2 > tangent_y_ - c || b.y1 < base_y_ + c ||
        !below_head(x, y))
        return false;
    for (const Segment& s : segments_) {
        if (!s.box.overlaps(b, c))
            continue;
        const double d = text_boxes::point_segment({x, y}, {s.ax, s.ay}, {s.bx, s.by});
        if (d < r + c - 1e-9)
            return false;
    }
    return true;
}

bool SkirtKeepOut::below_head(double x, double y) const {
    for (const Segment& s : head_) {
        if (x < s.box.x1 || x > s.box.x2 || s.bx == s.ax)
            continue;
        if (y >= s.ay + (s.by - s.ay) * (x - s.ax) / (s.bx - s.ax))
            return false;
    }
    return true;
}

QString skirt_opening_label(int holes) {
    return QStringLiteral("M%1").arg(holes + 3);
}

double outlet_y(double R, double H_Cylinder, double h1, double N1_DO, double drop) {
    const double y0 = -H_Cylinder - h1 - head_rise(R, N1_DO / 2, QStringLiteral("接管 N1 "));
    return y0 - 2 * drop;
}

namespace {

// The skirt's features with N1's outlet down `drop`, drawn by the drawing's own primitives.
SkirtKeepOut skirt_features(const SkirtInput& in, double drop) {
    cad::Sketch f;
    draw_cylinder(f, in.R, in.H_Cylinder);
    draw_head(f, in.R, in.h1, in.H_Cylinder);
    draw_skirt(f, in.R, in.H_Cylinder, in.Ha);
    draw_bottom_circ_pipe(in.N1_DO, f, in.R, in.H_Cylinder, in.h1, drop);
    const double y = outlet_y(in.R, in.H_Cylinder, in.h1, in.N1_DO, drop);
    draw_tube_fl(f, in.N1_DO, in.N1_Th, in.N1_DN, {in.R, y, 0}, QStringLiteral("right"),
                 QStringLiteral("N1"));
    draw_anchor_bolt(f, in.R, in.H_Cylinder, in.Ha);
    return SkirtKeepOut::of_column(f);
}

// How far a label may stand from its mark on paper, mm, as the label placement takes it.
constexpr double kLabelReach = 15.0;

// The label's height, its gap to its circle and the word's gap to the skirt's wall as the
// label placement takes them.
void label_size(const SkirtInput& in, double& w, double& h, double& gap, double& word) {
    h = in.SCfactor > 0 ? std::max(kTextHeight, kLabelMinPaperHeight * in.SCfactor) : kTextHeight;
    w = text_boxes::label_units(in.label) * h;
    gap = in.SCfactor > 0 ? std::min(text_boxes::kTextGap * in.SCfactor, h / 3) : h / 3;
    word = std::max(gap, text_boxes::kWordGap * h);
}

// The opening's place with N1's outlet down `drop`: its circle's centre and its label's top
// left corner, under the circle where that is clear, else over it.
std::optional<std::pair<cad::Point, cad::Point>> opening_place(const SkirtInput& in, double drop) {
    const SkirtKeepOut keep = skirt_features(in, drop);
    const double r = in.R_RENKONG;
    double w = 0, h = 0, gap = 0, word = 0;
    label_size(in, w, h, gap, word);
    // The label under the circle, over it, or, where the skirt is too narrow for it, left of
    // the skirt level with the circle.
    const auto fits = [&](double x, double y) -> std::optional<cad::Point> {
        if (!keep.holds_circle(x, y, r))
            return std::nullopt;
        for (double top : {y - r - gap, y + r + gap + h}) {
            const Box b{x - w / 2, top - h, x + w / 2, top};
            if (keep.holds(b))
                return cad::Point{x - w / 2, top, 0};
        }
        // Out there within reach of its mark, the centre line 300 either side of the circle's
        // centre: 15 mm on paper, at 1:20 where the scale is not known yet.
        const Box b{-in.R - word - w, y - h / 2, -in.R - word, y + h / 2};
        const double reach = (kLabelReach - 0.1) * (in.SCfactor > 0 ? in.SCfactor : 20);
        if (keep.holds(b) && (x - 300) - b.x2 <= reach)
            return cad::Point{b.x1, b.y2, 0};
        return std::nullopt;
    };
    const double top = -in.H_Cylinder, base = -in.H_Cylinder - in.Ha;
    const double half = -in.H_Cylinder - in.Ha / 2;
    if (const auto label = fits(0, half))
        return std::make_pair(cad::Point{0, half, 0}, *label);
    const double step = 5;
    // Between the left wall and the pipe, the side away from N1's bend, nearest halfway down.
    const double left = (-in.R - in.N1_DO / 2) / 2;
    for (int j = 0; half - j * step > base || half + j * step < top; ++j) {
        for (double y : {half - j * step, half + j * step}) {
            if (y > base && y < top) {
                if (const auto label = fits(left, y))
                    return std::make_pair(cad::Point{left, y, 0}, *label);
            }
            if (j == 0)
                break;
        }
    }
    // On the axis below the head and the pipe, then above halfway.
    for (double y = half - step; y > base; y -= step) {
        if (const auto label = fits(0, y))
            return std::make_pair(cad::Point{0, y, 0}, *label);
    }
    for (double y = half + step; y < top; y += step) {
        if (const auto label = fits(0, y))
            return std::make_pair(cad::Point{0, y, 0}, *label);
    }
    return std::nullopt;
}

// The longest drop, at most R/2, that leaves N1's nozzle kSkirtClearance over the base and the
// anchor bolts' top line (300 over the base): its flange's lower edge and the pipe's lower
// wall.
double longest_drop(const SkirtInput& in) {
    const double y0 = outlet_y(in.R, in.H_Cylinder, in.h1, in.N1_DO, 0);
    const double base = -in.H_Cylinder - in.Ha;
    const double foot =
        std::max(kSkirtClearance + flange_od(in.N1_DN) / 2, 300 + kSkirtClearance + in.N1_DO / 2);
    return std::min(in.R / 2, (y0 - base - foot) / 2);
}

double shortest_drop(const SkirtInput& in) {
    return std::min(1.5 * in.N1_DO, in.R / 2);
}

} // namespace

SkirtLayout skirt_layout(const SkirtInput& in) {
    SkirtLayout out;
    const double half = -in.H_Cylinder - in.Ha / 2;
    out.opening = {0, half, 0};
    const double lo = shortest_drop(in);
    const double hi = longest_drop(in);
    // A skirt too short for the shortest outlet (one the check refuses) keeps the usual route.
    out.drop = in.R / 2;
    if (hi < lo)
        return out;
    const auto as_usual = [&](const std::pair<cad::Point, cad::Point>& p) {
        out.opening = p.first;
        if (p.first.x != 0 || p.first.y != half)
            out.label = p.second;
        out.clear = true;
        return out;
    };
    if (const auto p = opening_place(in, hi)) {
        out.drop = hi;
        return as_usual(*p);
    }
    const auto shortest = opening_place(in, lo);
    if (!shortest) {
        // At a small scale the label, drawn taller, may find no place the check's full-size
        // label has: the opening then takes the full-size label's place, its label placed
        // where the label placement finds room.
        if (in.SCfactor > 0) {
            SkirtInput full_size = in;
            full_size.SCfactor = 0;
            SkirtLayout fallback = skirt_layout(full_size);
            if (fallback.clear && fallback.label) {
                fallback.label = cad::Point{fallback.opening.x + 50, fallback.opening.y, 0};
                return fallback;
            }
            if (fallback.clear)
                return fallback;
        }
        out.drop = hi;
        return out;
    }
    // The longest drop between that still leaves the opening a place, to a millimetre.
    double a = lo, b = hi;
    auto best = *shortest;
    while (b - a > 1) {
        const double m = std::floor((a + b) / 2);
        if (m <= a)
            break;
        if (const auto p = opening_place(in, m)) {
            a = m;
            best = *p;
        } else {
            b = m;
        }
    }
    out.drop = a;
    return as_usual(best);
}

double least_skirt_height(double D, double h1, double N1_DO, double N1_Th, double N1_DN, double DR,
                          const QString& label) {
    SkirtInput in;
    in.R = D / 2;
    in.H_Cylinder = 10000;
    in.h1 = h1;
    in.N1_DO = N1_DO;
    in.N1_Th = N1_Th;
    in.N1_DN = N1_DN;
    in.R_RENKONG = DR / 2;
    in.label = label;
    // Whether the skirt holds the head, the shortest outlet and the opening with its label.
    const auto holds = [&](double Ha) {
        in.Ha = Ha;
        return longest_drop(in) >= shortest_drop(in) && opening_place(in, shortest_drop(in));
    };
    double hi = std::ceil(h1 + in.R / 2 + 3 * N1_DO + flange_od(N1_DN) + DR + 800);
    while (!holds(hi) && hi < 1e6)
        hi *= 2;
    double lo = 0;
    while (hi - lo > 1) {
        const double m = std::floor((lo + hi) / 2);
        (holds(m) ? hi : lo) = m;
    }
    return hi;
}

} // namespace condition_diagram
