// Where the dimension texts go: every one nearer its own line than any other, a chain text
// level with its own span, a manhole's diameter text near its circle and in its space (or left
// out where it has no room there), any other text along or off its own line, each clear of the
// labels and texts placed before it and of every drawn line and dimension.

#include "condition_diagram/drawing/dimension_text_places.h"
#include "condition_diagram/drawing/rooms.h"

#include "condition_diagram/drawing/text_boxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace condition_diagram {

using namespace text_boxes;

namespace {

// The places a dimension's text is tried at, in order. Across the line: the style's side,
// the far side, then further out on the far side one text height and a gap at a time. Along
// the line, on each of these: at the foot of the text position, slid to either side of the
// foot in half steps while still over the line (clear of a centre line through the foot, of a
// label beside the line), then just past either end of the line (past the arrows where they
// stand outside). The first two across positions are tried over the line before beyond its
// ends.
std::vector<DimText> dim_text_places(const cad::SketchEntity& e, int SCfactor) {
    const DimText given = dim_text_at(e, SCfactor, 0);
    V u, e1, e2;
    dim_frame(e, u, e1, e2);
    const double k = 1.0 / SCfactor;
    const V r = given.along;
    const V up{-r.y, r.x};
    const double w = given.width;
    const double s1 = std::min(dot(e1 * k, r), dot(e2 * k, r));
    const double s2 = std::max(dot(e1 * k, r), dot(e2 * k, r));
    const double s0 = dot(given.middle, r);
    const V foot = given.middle - up * (kDimTextGap + kDimTextHeight / 2);

    std::vector<double> over; // along-line offsets over the line
    over.push_back(0);
    const double slide = w / 2 + kTextGap;
    for (int j = 1; j <= 4; ++j) {
        for (double d : {j * slide / 2, -j * slide / 2}) {
            if (s0 + d - w / 2 >= s1 && s0 + d + w / 2 <= s2)
                over.push_back(d);
        }
    }
    const bool arrows_inside = s2 - s1 >= 2 * kDimArrowSize;
    const double reach = w / 2 + kDimTextGap + (arrows_inside ? 0 : 2 * kDimArrowSize);
    const double beyond[] = {s1 - reach - s0, s2 + reach - s0};

    const double lift = kDimTextGap + kDimTextHeight / 2;
    std::vector<double> across{lift, -lift}; // offsets of the text's middle from the line
    for (int lane = 1; lane <= 8; ++lane)
        across.push_back(-lift - lane * (kDimTextHeight + kDimTextGap));

    std::vector<DimText> out;
    const auto add = [&](double a, double d) { out.push_back({foot + up * a + r * d, r, w}); };
    for (int i = 0; i < 2; ++i)
        for (double d : over)
            add(across[static_cast<std::size_t>(i)], d);
    // Beyond an end level with the line first, where it reads as the line's own; then on
    // either side of it.
    for (double d : beyond)
        add(0, d);
    for (int i = 0; i < 2; ++i)
        for (double d : beyond)
            add(across[static_cast<std::size_t>(i)], d);
    for (std::size_t i = 2; i < across.size(); ++i) {
        for (double d : over)
            add(across[i], d);
        for (double d : beyond)
            add(across[i], d);
    }
    // Where the column is crowded (a manhole in a narrow top space), the nearest clear place
    // around the text position, in half steps of the text's height and width.
    std::vector<std::pair<double, DimText>> near;
    for (int i = -12; i <= 12; ++i) {
        for (int j = -8; j <= 8; ++j) {
            const double a = lift + i * (kDimTextHeight + kDimTextGap) / 2;
            const double d = j * (w / 2 + kTextGap);
            near.push_back({std::hypot(a - lift, d), {foot + up * a + r * d, r, w}});
        }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [distance, t] : near)
        out.push_back(t);
    return out;
}

// A dimension's line on paper: its ends, its ends as drawn (past the extension lines on the
// run-on lines where the arrowheads stand outside), its box, and whether it is part of a
// chain, a row of dimension lines in one vertical line (the spacings beside the shell).
struct DimLine {
    cad::SketchEntity* owner;
    V a, b;
    V drawn_a, drawn_b;
    Box box;
    bool vertical;
    bool chain;
};

std::vector<DimLine> dimension_lines(cad::Sketch& ms, int SCfactor) {
    const double k = 1.0 / SCfactor;
    std::vector<DimLine> lines;
    for (cad::SketchEntity& e : ms.entities()) {
        if (e.kind != cad::SketchKind::DimAligned && e.kind != cad::SketchKind::DimRotated)
            continue;
        V u, e1, e2;
        dim_frame(e, u, e1, e2);
        Boxer b;
        b.add(e1 * k);
        b.add(e2 * k);
        // With the run-on lines past the ends of a line too short for both arrowheads inside.
        const DrawnDimLine l = drawn_dim_line(e, k);
        lines.push_back({&e, l.e1, l.e2, l.e1 - l.d * l.run_on, l.e2 + l.d * l.run_on, b.box(),
                         std::fabs(u.x) < 1e-9, false});
    }
    for (DimLine& l : lines) {
        if (!l.vertical)
            continue;
        for (const DimLine& o : lines) {
            if (&o != &l && o.vertical && std::fabs(o.a.x - l.a.x) < 1e-6)
                l.chain = true;
        }
    }
    return lines;
}

// Whether two dimension lines lie on one straight line.
bool collinear(const DimLine& x, const DimLine& y) {
    const V d = x.b - x.a;
    const double l = std::hypot(d.x, d.y);
    if (l < 1e-9)
        return false;
    const V n{-d.y / l, d.x / l};
    return std::fabs(dot(y.a - x.a, n)) <= 1e-6 && std::fabs(dot(y.b - x.a, n)) <= 1e-6;
}

// Whether two dimension lines lie on one straight line over a common stretch, which the
// reader takes for one line (the skirt's over the bottom head's).
bool same_line(const DimLine& x, const DimLine& y) {
    if (!collinear(x, y))
        return false;
    const V d = x.b - x.a;
    const double l = std::hypot(d.x, d.y);
    const V u = d * (1 / l);
    const double t1 = dot(y.a - x.a, u), t2 = dot(y.b - x.a, u);
    return std::min(t1, t2) < l - 1e-9 && std::max(t1, t2) > 1e-9;
}

// A stretch of a dimension line on paper.
struct Stretch {
    V a, b;
    // The box round it: a stretch is no nearer anything than its box.
    Box box() const {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
};

// The gap between two boxes, 0 where they overlap.
double box_gap(const Box& a, const Box& b) {
    const double dx = std::max({a.x1 - b.x2, 0.0, b.x1 - a.x2});
    const double dy = std::max({a.y1 - b.y2, 0.0, b.y1 - a.y2});
    return length(dx, dy);
}

// The other dimensions' lines a text of own is measured against by nearest_own: each as
// drawn where drawn is set and it does not lie on own's straight line, else between its
// extension lines; those on own's line over a common stretch left out. They depend on the
// lines alone, so every place of a text is measured against one list.
std::vector<Stretch> other_lines(const DimLine& own, const std::vector<DimLine>& lines,
                                 bool drawn) {
    std::vector<Stretch> out;
    for (const DimLine& l : lines) {
        if (l.owner == own.owner || same_line(own, l))
            continue;
        if (drawn && !collinear(own, l))
            out.push_back({l.drawn_a, l.drawn_b});
        else
            out.push_back({l.a, l.b});
    }
    return out;
}

// Whether the middle m of a dimension's text is nearer its own line than any other
// dimension's, so that it reads as its own dimension's. With drawn (other_lines), another line
// counts as drawn, with the run-on lines past its ends where its arrowheads stand outside,
// which read as part of it, and with own_drawn (nearest_own_places) so does its own (a text past
// the end of its run-on line, level with it, reads as that line's); one on the same straight line
// as the text's own (the chain's) always only between its extension lines, the text reading as its
// own span's by its level. own is its own line as measured, others what other_lines gives.
bool nearest_own(V m, const Stretch& own, const std::vector<Stretch>& others) {
    const double d = point_segment(m, own.a, own.b);
    const Box at{m.x, m.y, m.x, m.y};
    for (const Stretch& l : others) {
        if (box_gap(l.box(), at) > d + 1e-9)
            continue;
        if (point_segment(m, l.a, l.b) <= d + 1e-9)
            return false;
    }
    return true;
}

// Of the lines others, those that may stand no further than d from some point of the box
// region: a line whose box stands further off is further from every point of it.
std::vector<Stretch> within_reach(const std::vector<Stretch>& others, const Box& region, double d) {
    std::vector<Stretch> out;
    for (const Stretch& l : others) {
        if (box_gap(l.box(), region) <= d + 1e-6)
            out.push_back(l);
    }
    return out;
}

// The lines of others that may stand as near the middle of some text of places as its own
// line mine, or nearer.
std::vector<Stretch> near_middles(const std::vector<DimText>& places, const Stretch& mine,
                                  const std::vector<Stretch>& others) {
    if (places.empty())
        return {};
    Boxer region;
    double d = 0;
    for (const DimText& t : places) {
        region.add(t.middle);
        d = std::max(d, point_segment(t.middle, mine.a, mine.b));
    }
    return within_reach(others, region.box(), d);
}

// The places that keep the text nearer its own line than any other.
std::vector<DimText> nearest_own_places(const std::vector<DimText>& places, const DimLine& own,
                                        const std::vector<DimLine>& lines, bool drawn = false,
                                        bool own_drawn = false) {
    const Stretch mine = own_drawn ? Stretch{own.drawn_a, own.drawn_b} : Stretch{own.a, own.b};
    const std::vector<Stretch> others = near_middles(places, mine, other_lines(own, lines, drawn));
    std::vector<DimText> out;
    for (const DimText& t : places) {
        if (nearest_own(t.middle, mine, others))
            out.push_back(t);
    }
    return out;
}

// The places of a text that keep it nearer its own line (as drawn) than any other, and on a
// level line (the skirt base width) those past an end of it level with it too: such a text
// reads as its line's wherever its box stands nearer its line than any other (off_other_lines
// keeps that), though its middle, half a long text out, may stand nearer another line's end
// (a skirt opening's run-on line over the base width's).
std::vector<DimText> level_past_ends(const std::vector<DimText>& places, const DimLine& own,
                                     const std::vector<DimLine>& lines) {
    const bool level = std::fabs(own.a.y - own.b.y) <= 1e-9;
    const Stretch mine{own.drawn_a, own.drawn_b};
    const std::vector<Stretch> others = near_middles(places, mine, other_lines(own, lines, true));
    std::vector<DimText> out;
    for (const DimText& t : places) {
        if (nearest_own(t.middle, mine, others) ||
            (level && std::fabs(t.middle.y - own.a.y) <= 1e-9))
            out.push_back(t);
    }
    return out;
}

// The places whose box stands no nearer another dimension's line than its own, each line as
// drawn (run-on lines too), a line on the same straight line as its own aside: squeezed
// between two lines, a text whose edge is nearer the other line reads with it (the davit's
// height by the reach's line or run-on line over it). All of them where none does.
std::vector<DimText> off_other_lines(const std::vector<DimText>& places, const DimLine& own,
                                     const std::vector<DimLine>& lines) {
    std::vector<Stretch> all;
    for (const DimLine& l : lines) {
        if (l.owner != own.owner && !collinear(own, l))
            all.push_back({l.drawn_a, l.drawn_b});
    }
    // Each text's box and its distance to its own line; only the lines that may stand nearer
    // some text's box than that are measured.
    std::vector<std::pair<Box, double>> boxes;
    Boxer region;
    double reach = 0;
    for (const DimText& t : places) {
        const Box b = text_box(t);
        boxes.emplace_back(b, segment_box_distance(own.drawn_a, own.drawn_b, b));
        region.add({b.x1, b.y1});
        region.add({b.x2, b.y2});
        reach = std::max(reach, boxes.back().second);
    }
    const std::vector<Stretch> others =
        places.empty() ? std::vector<Stretch>{} : within_reach(all, region.box(), reach);
    std::vector<DimText> out;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& [b, d] = boxes[i];
        const bool nearer = std::any_of(others.begin(), others.end(), [&](const Stretch& l) {
            return box_gap(l.box(), b) < d - 1e-9 && segment_box_distance(l.a, l.b, b) < d - 1e-9;
        });
        if (!nearer)
            out.push_back(places[i]);
    }
    return out.empty() ? places : out;
}

// A dimension text as it stands to its own line on paper: the line's direction and the
// normal to it, the text's width, the line's ends along the direction, how far the text's
// middle stands off the line, and the foot of the style's text position on the line.
struct AlongLine {
    V r, up;
    double w, s1, s2, lift;
    V on_line;
};

AlongLine along_line(const cad::SketchEntity& e, const DimLine& own, int SCfactor) {
    const DimText given = dim_text_at(e, SCfactor, 0);
    const V r = given.along;
    const V up{-r.y, r.x};
    const double lift = kDimTextGap + kDimTextHeight / 2;
    return {r,
            up,
            given.width,
            std::min(dot(own.a, r), dot(own.b, r)),
            std::max(dot(own.a, r), dot(own.b, r)),
            lift,
            given.middle - up * lift};
}

// The places of a chain text, all level with its span and nearer its line than any other:
// beside the line on the style's side at the foot of its text position, slid along while
// over the line; then the same on the far side; then in lanes further out on the style's
// side, then on the far side. A text that runs past its span (centred) tries every lane
// centred on its span before it shifts in any: shifted, it would take the lane of the text
// below or above it, which then has none.
std::vector<DimText> chain_text_places(const cad::SketchEntity& e, const DimLine& own,
                                       const std::vector<DimLine>& lines, int SCfactor,
                                       bool centred_first) {
    const auto [r, up, w, s1, s2, lift, on_line] = along_line(e, own, SCfactor);
    // The foot of the text on the line, kept within the span.
    const double s0 = std::clamp(dot(on_line, r), s1, s2);
    const V foot = on_line + r * (s0 - dot(on_line, r));

    std::vector<double> along{0};
    const double slide = w / 2 + kTextGap;
    for (int j = 1; j <= 4; ++j) {
        for (double d : {j * slide / 2, -j * slide / 2}) {
            if (s0 + d - w / 2 >= s1 && s0 + d + w / 2 <= s2)
                along.push_back(d);
        }
    }
    // A text longer than its span may still shift a little while its middle stays within
    // the middle three quarters of the span.
    if (w > s2 - s1) {
        for (double f : {0.25, 0.375}) {
            along.push_back(f * (s2 - s1));
            along.push_back(-f * (s2 - s1));
        }
    }
    std::vector<double> across{lift, -lift};
    const double step = kDimTextHeight + kDimTextGap;
    for (int lane = 1; lane <= 6; ++lane)
        across.push_back(lift + lane * step);
    for (int lane = 1; lane <= kChainRightLanes; ++lane)
        across.push_back(-lift - lane * step);

    std::vector<DimText> out;
    const auto add = [&out, &foot, up = up, r = r, w = w](double a, double d) {
        out.push_back({foot + up * a + r * d, r, w});
    };
    for (double a : across) {
        for (std::size_t j = 0; j < along.size(); ++j) {
            if (!centred_first || j == 0)
                add(a, along[j]);
        }
    }
    if (centred_first) {
        for (double a : across) {
            for (std::size_t j = 1; j < along.size(); ++j)
                add(a, along[j]);
        }
    }
    return nearest_own_places(out, own, lines);
}

// The places of a davit dimension's text (the davit's reach and height, the drawing's rotated
// dimensions): beside its own line, on the style's side and then on the far side, each from
// the middle of the line outwards in small steps while the text stays over the line; then the
// places any other text has. The small steps find the room beside the height's line between
// the texts and lines that stand level with its middle (a manhole diameter's run-on line
// beside the top manhole), where a text past the line's upper end would stand over the
// reach's line instead.
std::vector<DimText> davit_text_places(const cad::SketchEntity& e, const DimLine& own,
                                       int SCfactor) {
    const auto [r, up, w, s1, s2, lift, on_line] = along_line(e, own, SCfactor);
    const double s0 = dot(on_line, r);
    const double step = 0.5;
    std::vector<double> along;
    if (s0 - w / 2 >= s1 && s0 + w / 2 <= s2)
        along.push_back(0);
    for (int j = 1; s0 - j * step - w / 2 >= s1 || s0 + j * step + w / 2 <= s2; ++j) {
        for (double d : {j * step, -j * step}) {
            if (s0 + d - w / 2 >= s1 && s0 + d + w / 2 <= s2)
                along.push_back(d);
        }
    }
    std::vector<DimText> out;
    for (double a : {lift, -lift}) {
        for (double d : along)
            out.push_back({on_line + up * a + r * d, r, w});
    }
    const std::vector<DimText> rest = dim_text_places(e, SCfactor);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The places of a level dimension's text whose middle stands nearer its own line than any
// level outline over or under the text (the skirt's base over the base width's line), so
// that it reads with its line, not squeezed against the outline; all of them where none does.
std::vector<DimText> off_outlines(const std::vector<DimText>& places, const DimLine& own,
                                  const Geometry& outlines) {
    if (std::fabs(own.a.y - own.b.y) > 1e-9)
        return places;
    std::vector<DimText> out;
    for (const DimText& t : places) {
        const Box b = text_box(t);
        const double d = std::fabs(t.middle.y - own.a.y);
        bool nearer = false;
        for (double y : outlines.levels_across(b.x1, b.x2, t.middle.y - d, t.middle.y + d))
            nearer = nearer || std::fabs(t.middle.y - y) <= d;
        if (!nearer)
            out.push_back(t);
    }
    return out.empty() ? places : out;
}

// A manhole circle on paper, with the heights of the lines above and below it: its space.
struct ManholeCircle {
    V c;
    double r;
    double below, above;
};

// The circles, each in the space between the nearest lines above and below it: the tray
// lines and the outline lines drawn across it (the tangent lines, the skirt's base).
std::vector<ManholeCircle> manhole_circles(const cad::Sketch& ms, int SCfactor) {
    const double k = 1.0 / SCfactor;
    std::vector<ManholeCircle> out;
    for (const cad::SketchEntity& e : ms.entities()) {
        if (e.kind == cad::SketchKind::Circle)
            out.push_back({v(e.a) * k, e.radius * k, -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::infinity()});
    }
    for (ManholeCircle& c : out) {
        for (const cad::SketchEntity& e : ms.entities()) {
            double y = 0;
            if (e.kind == cad::SketchKind::BlockRef)
                y = e.a.y * k;
            else if (e.kind == cad::SketchKind::Line && e.layer == kLayerOutline &&
                     e.a.y == e.b.y && std::min(e.a.x, e.b.x) * k <= c.c.x - c.r + 1e-9 &&
                     std::max(e.a.x, e.b.x) * k >= c.c.x + c.r - 1e-9)
                y = e.a.y * k;
            else
                continue;
            if (y > c.c.y + 1e-9)
                c.above = std::min(c.above, y);
            else if (y < c.c.y - 1e-9)
                c.below = std::max(c.below, y);
        }
    }
    return out;
}

// A nozzle on paper: its flange (the last four of the eight lines drawn right before its tag)
// and its tag's box.
struct Nozzle {
    Box flange, tag;
};

std::vector<Nozzle> nozzles(const cad::Sketch& ms, int SCfactor) {
    const auto& entities = ms.entities();
    std::vector<Nozzle> out;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (nozzle_tag(entities, i))
            out.push_back(
                {paper_box(entities, i - 4, i, SCfactor), paper_box(entities[i], SCfactor)});
    }
    return out;
}

// The circle whose diameter the dimension line measures, if any.
const ManholeCircle* circle_of(const DimLine& l, const std::vector<ManholeCircle>& circles) {
    const V mid = (l.a + l.b) * 0.5;
    const double half = std::hypot(l.b.x - l.a.x, l.b.y - l.a.y) / 2;
    for (const ManholeCircle& c : circles) {
        if (std::fabs(c.r - half) < 1e-6 && std::hypot(mid.x - c.c.x, mid.y - c.c.y) < 1e-6)
            return &c;
    }
    return nullptr;
}

// The places of a diameter text within kDiameterReach of its circle with its middle in the
// circle's own space, nearer its circle than any nozzle's flange: the style's, then the
// nearest to the circle first, the side away from the dimension chain before the chain's,
// level with its centre line before above or below it.
std::vector<DimText> diameter_text_places(const cad::SketchEntity& e, const ManholeCircle& c,
                                          const std::vector<Nozzle>& nozzles, int SCfactor) {
    const DimText given = dim_text_at(e, SCfactor, 0);
    const V r = given.along;
    const V up{-r.y, r.x};
    const double w = given.width;
    const double h = kDimTextHeight;
    // The gap between a text box and the circle's disc.
    const auto gap = [&](const DimText& t) {
        const Box b = text_box(t);
        const double dx = std::max({b.x1 - c.c.x, 0.0, c.c.x - b.x2});
        const double dy = std::max({b.y1 - c.c.y, 0.0, c.c.y - b.y2});
        return std::max(0.0, length(dx, dy) - c.r);
    };
    std::vector<std::pair<std::array<double, 3>, DimText>> near;
    const double step = 0.5;
    const int nx = static_cast<int>(std::ceil((c.r + kDiameterReach + w / 2) / step));
    const int ny = static_cast<int>(std::ceil((c.r + kDiameterReach + h / 2) / step));
    for (int i = -nx; i <= nx; ++i) {
        for (int j = -ny; j <= ny; ++j) {
            const DimText t{c.c + r * (i * step) + up * (j * step), r, w};
            const double g = gap(t);
            if (g <= kDiameterReach - 0.05)
                near.push_back({{std::round(g) * 2 + (i > 0 ? 1 : 0), std::fabs(j * step),
                                 std::fabs(i * step)},
                                t});
        }
    }
    std::sort(near.begin(), near.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    // Only with its middle in the circle's own space does the text read as that circle's,
    // not as a neighbouring space's or a head's nozzle's; only nearer its circle than every
    // flange, not as the size of a nozzle at the manhole's height (N3 by the top manhole, N5
    // and L1 by the bottom one).
    const auto in_space = [&](const DimText& t) {
        if (t.middle.y <= c.below + 1e-6 || t.middle.y >= c.above - 1e-6)
            return false;
        const Box b = text_box(t);
        const double own = gap(t);
        for (const Nozzle& n : nozzles) {
            if (box_gap(b, n.flange) <= own)
                return false;
        }
        return true;
    };
    std::vector<DimText> out;
    if (in_space(given))
        out.push_back(given);
    for (const auto& [key, t] : near) {
        if (in_space(t))
            out.push_back(t);
    }
    return out;
}

// What a dimension text keeps clear of that stays where it is drawn, on paper: the drawing,
// every dimension's lines, extension lines and arrowheads, the dimension lines' boxes and the
// nozzles' tags.
struct Drawn {
    Drawn(cad::Sketch& ms, int SCfactor)
        : geometry(ms, SCfactor), dimensions(ms, SCfactor, Geometry::Dimensions),
          lines(dimension_lines(ms, SCfactor)), nozzles(condition_diagram::nozzles(ms, SCfactor)) {}
    const Geometry geometry, dimensions;
    const std::vector<DimLine> lines;
    const std::vector<Nozzle> nozzles;
};

// Whether a text of the dimension own at b keeps clear of what is drawn: the other dimension
// lines' boxes by a text's gap, the drawing and every dimension's lines by a line's gap (of
// its own dimension only the extension lines where touching is set), and a diameter text half
// a text height off every nozzle's tag: nearer, the size reads as the nozzle's.
bool clear_of_drawn(const DimLine& own, const Box& b, bool touching, bool diameter,
                    const Drawn& drawn) {
    for (const Nozzle& n : drawn.nozzles) {
        if (diameter && b.overlaps(n.tag, kDimTextHeight / 2))
            return false;
    }
    for (const DimLine& l : drawn.lines) {
        if (l.owner != own.owner && b.overlaps(l.box, kTextGap))
            return false;
    }
    return !drawn.geometry.crosses(b, kLineGap) &&
           !drawn.dimensions.crosses(b, kLineGap, touching ? own.owner : nullptr);
}
} // namespace

std::vector<std::vector<Box>> diameter_text_rooms(cad::Sketch& ms, int SCfactor) {
    const Drawn drawn(ms, SCfactor);
    const std::vector<ManholeCircle> circles = manhole_circles(ms, SCfactor);
    const double k = 1.0 / SCfactor;
    std::vector<double> trays;
    for (const cad::SketchEntity& e : ms.entities()) {
        if (e.kind == cad::SketchKind::BlockRef)
            trays.push_back(e.a.y * k);
    }
    const auto between_trays = [&trays](double y) {
        return std::any_of(trays.begin(), trays.end(), [y](double t) { return t > y; }) &&
               std::any_of(trays.begin(), trays.end(), [y](double t) { return t < y; });
    };
    std::vector<std::vector<Box>> out;
    for (const DimLine& own : drawn.lines) {
        const ManholeCircle* circle = own.chain ? nullptr : circle_of(own, circles);
        if (!circle || !between_trays(circle->c.y))
            continue;
        const std::vector<DimText> places = nearest_own_places(
            diameter_text_places(*own.owner, *circle, drawn.nozzles, SCfactor), own, drawn.lines);
        // As place_dimension_texts tries them: those off its own line and arrowheads first,
        // then those that only touch them.
        std::vector<Box> room;
        std::vector<bool> off(places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            off[i] = clear_of_drawn(own, text_box(places[i]), false, true, drawn);
            if (off[i])
                room.push_back(text_box(places[i]));
        }
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (!off[i] && clear_of_drawn(own, text_box(places[i]), true, true, drawn))
                room.push_back(text_box(places[i]));
        }
        out.push_back(std::move(room));
    }
    return out;
}

void place_dimension_texts(cad::Sketch& ms, int SCfactor, std::vector<Box> placed) {
    const Drawn drawn(ms, SCfactor);
    const Geometry outlines(ms, SCfactor, Geometry::Outlines);
    const std::vector<DimLine>& lines = drawn.lines;
    const std::vector<ManholeCircle> circles = manhole_circles(ms, SCfactor);
    const SkirtKeepOut skirt = SkirtKeepOut::of_column(ms);
    const std::vector<Nozzle>& nozzle_list = drawn.nozzles;
    // The manholes' diameter dimensions, and their texts placed, which every other text keeps
    // kDiameterTextGap from.
    std::set<const cad::SketchEntity*> diameter_dimensions;
    for (const DimLine& l : lines) {
        if (!l.chain && circle_of(l, circles))
            diameter_dimensions.insert(l.owner);
    }
    std::vector<Box> diameters;
    // Clear of the texts placed (a diameter text kDiameterTextGap, any other kTextGap, from
    // them, and from the diameter texts), the other dimension lines, the drawing and every
    // dimension's lines; of its own dimension, of the extension lines, and where touching is
    // false of its line and arrowheads too.
    const auto clear = [&](const DimLine& own, const Box& b, bool touching) {
        const bool diameter = diameter_dimensions.count(own.owner) > 0;
        for (const Box& p : placed) {
            if (b.overlaps(p, diameter ? kDiameterTextGap : kTextGap))
                return false;
        }
        for (const Box& p : diameters) {
            if (b.overlaps(p, kDiameterTextGap))
                return false;
        }
        return clear_of_drawn(own, b, touching, diameter, drawn);
    };
    // The first clear place among places[from, to): the first off its own line and arrowheads
    // as well, else the first that only touches them (a diameter text beside a small circle,
    // whose arrows stand outside it); to where there is none.
    const auto first_clear = [&](const DimLine& own, const std::vector<DimText>& places,
                                 std::size_t from, std::size_t to) {
        for (bool touching : {false, true}) {
            for (std::size_t i = from; i < to; ++i) {
                if (clear(own, text_box(places[i]), touching))
                    return i;
            }
        }
        return to;
    };
    // A text at places[i], or where the style puts it when none of them is clear.
    const auto put = [&](cad::SketchEntity& e, const std::vector<DimText>& places, std::size_t i) {
        if (i == places.size()) {
            placed.push_back(dim_text_box(e, SCfactor));
            return;
        }
        const DimText given = dim_text_at(e, SCfactor, 0);
        const DimText& t = places[i];
        if (std::hypot(t.middle.x - given.middle.x, t.middle.y - given.middle.y) > 1e-9) {
            e.text_placed = true;
            e.text_at = {t.middle.x * SCfactor, t.middle.y * SCfactor, 0};
        }
        placed.push_back(text_box(t));
    };
    // The diameter dimensions left out.
    std::vector<const cad::SketchEntity*> dropped;
    // The chain's texts first: they have only the lanes beside the chain, and every one of
    // them stays. A text that would run past its own extension lines or across another's
    // (a head's text across the skirt's, where the skirt is the shorter) has only the lanes
    // right of the chain beyond the extension lines' overshoot: those first, top down by the
    // upper end of the text centred on its span, each in the first lane clear, which takes no
    // more lanes than the most of them at one height (chain_right_lanes). Taken by their
    // middles instead, a short text between two long ones ("500" between "6×300=1800"s) takes
    // the lane the next long one needs, and the lanes run short; then the others, the more a
    // text overhangs its span the fewer places it has.
    std::vector<const DimLine*> order;
    for (const DimLine& l : lines) {
        if (l.chain)
            order.push_back(&l);
    }
    const auto overhang = [&](const DimLine* l) {
        return dim_text_at(*l->owner, SCfactor, 0).width - std::fabs(l->b.y - l->a.y);
    };
    const auto middle = [](const DimLine* l) { return (l->a.y + l->b.y) / 2; };
    std::vector<const DimLine*> beyond;
    for (const DimLine* l : order) {
        bool b = overhang(l) > -2 * kLineGap;
        const double reach = dim_text_at(*l->owner, SCfactor, 0).width / 2 + kLineGap;
        const double lo = std::min(l->a.y, l->b.y), hi = std::max(l->a.y, l->b.y);
        for (const DimLine* o : order) {
            if (o == l || std::fabs(o->a.x - l->a.x) > 1e-6)
                continue;
            for (double end : {o->a.y, o->b.y})
                b = b || (end > lo + 1e-6 && end < hi - 1e-6 && std::fabs(end - middle(l)) < reach);
        }
        if (b)
            beyond.push_back(l);
    }
    const auto top = [&](const DimLine* l) {
        return middle(l) + dim_text_at(*l->owner, SCfactor, 0).width / 2;
    };
    const auto beyond_lines = [&](const DimLine* l) {
        return std::find(beyond.begin(), beyond.end(), l) != beyond.end();
    };
    std::stable_sort(order.begin(), order.end(), [&](const DimLine* x, const DimLine* y) {
        const bool bx = beyond_lines(x), by = beyond_lines(y);
        if (bx != by)
            return bx;
        if (bx)
            return top(x) > top(y);
        return overhang(x) > overhang(y);
    });
    for (const DimLine& l : lines) {
        if (!l.chain)
            order.push_back(&l);
    }
    for (const DimLine* line : order) {
        const DimLine& own = *line;
        cad::SketchEntity& e = *own.owner;
        e.text_placed = false;
        // Each text has only places that keep it nearer its own line than any other: a chain
        // text level with its own span too, a diameter text within reach of its circle too,
        // its box no nearer another dimension's line than its own where it has such a place
        // (the top manhole's beside the davit's height line).
        const ManholeCircle* circle = own.chain ? nullptr : circle_of(own, circles);
        std::vector<DimText> places;
        if (own.chain)
            places = chain_text_places(e, own, lines, SCfactor, beyond_lines(line));
        else if (circle)
            places = off_other_lines(
                nearest_own_places(diameter_text_places(e, *circle, nozzle_list, SCfactor), own,
                                   lines),
                own, lines);
        else if (e.kind == cad::SketchKind::DimRotated)
            places = off_other_lines(
                nearest_own_places(davit_text_places(e, own, SCfactor), own, lines, true), own,
                lines);
        else
            places = off_outlines(
                off_other_lines(level_past_ends(dim_text_places(e, SCfactor), own, lines), own,
                                lines),
                own, outlines);
        // The skirt opening's text, where the opening stands clear: inside the skirt's walls,
        // clear of its features.
        if (circle && skirt.in_skirt(circle->c.y * SCfactor) &&
            skirt.holds_circle(circle->c.x * SCfactor, circle->c.y * SCfactor,
                               circle->r * SCfactor)) {
            const auto off = [&](const DimText& t) {
                const Box b = text_box(t);
                return !skirt.holds(
                    {b.x1 * SCfactor, b.y1 * SCfactor, b.x2 * SCfactor, b.y2 * SCfactor});
            };
            places.erase(std::remove_if(places.begin(), places.end(), off), places.end());
        }
        const std::size_t i = first_clear(own, places, 0, places.size());
        // A manhole with no room for its diameter text beside its circle, in its own space,
        // goes without: another one of its size shows it, or the nozzle table's manhole row
        // gives it.
        if (circle && i == places.size()) {
            dropped.push_back(&e);
            continue;
        }
        if (circle)
            diameters.push_back(text_box(places[i]));
        // Any other text with no clear place stays where the style puts it, on its own line.
        put(e, places, i);
    }
    auto& entities = ms.entities();
    entities.erase(std::remove_if(entities.begin(), entities.end(),
                                  [&](const cad::SketchEntity& e) {
                                      return std::find(dropped.begin(), dropped.end(), &e) !=
                                             dropped.end();
                                  }),
                   entities.end());
}

} // namespace condition_diagram
