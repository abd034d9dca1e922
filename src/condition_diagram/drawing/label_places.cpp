// Where the labels go: each tray number, manhole label and nozzle tag at the place the
// drawing gives it where that is clear, else at the nearest place that still reads against
// its own tray, circle or nozzle and keeps clear of every outline, tray symbol, dimension and
// label placed before it. A label stays within kLabelReach of what it names, no further out
// than the davit, and with no other feature's dimension line between the two.

#include "condition_diagram/drawing/label_places.h"

#include "condition_diagram/drawing/dimension_text_places.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/rooms.h"
#include "condition_diagram/drawing/text_boxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>

namespace condition_diagram {

using namespace text_boxes;

namespace {

enum class LabelKind { TrayNumber, Manhole, Tag };

LabelKind label_kind(const QString& text) {
    bool digits = !text.isEmpty();
    for (QChar c : text)
        digits = digits && c.isDigit();
    if (digits)
        return LabelKind::TrayNumber;
    if (text.size() > 1 && text[0] == QLatin1Char('M') &&
        label_kind(text.mid(1)) == LabelKind::TrayNumber)
        return LabelKind::Manhole;
    return LabelKind::Tag;
}

// The paper box of a label of the given width and height (full size) with its top left
// corner at p (full size).
Box label_box(V p, double w, double h, double k) {
    return {p.x * k, (p.y - h) * k, (p.x + w) * k, p.y * k};
}

// What the places of one label are worked out from, full-size mm.
struct LabelRoom {
    double R = 0;         // the shell's radius; 0 where the drawing has no shell
    double SCfactor = 1;  // the drawing's scale
    double w = 0, h = 0;  // the label's width and height
    double word = 0;      // the gap between two labels side by side
    double gap = 0;       // the gap between two labels one over the other
    double clearance = 0; // how far a label stands off a line it is put beside
    double lane_width = 0;

    // Left of the shell in lanes as wide as the widest tray number, each ending a word's gap
    // short of the wall or of the lane before it: the side away from the dimension chain.
    double outside(int lane) const { return -R - word - w - lane * lane_width; }
    // A place within the shell's walls; outside on the right stand the nozzles' tags and the
    // dimension chain.
    void within(std::vector<V>& out, V c) const {
        if (R <= 0 || (c.x >= -R && c.x + w <= R))
            out.push_back(c);
    }
};

// Where a tray number's middle may stand, full size: nearer its own tray line than the one
// above or below it, by a little, so that it reads against its own tray; a manhole label's
// likewise against its own circle among the manholes'.
struct Band {
    double lo, hi;
    bool holds(double y) const { return y > lo && y < hi; }
};

constexpr double kNearMargin = 0.1; // paper mm
// How much nearer its own flange a tag stands than any other, paper mm: beside two flanges
// one over the other, a tag level with one is hardly nearer it by distance.
constexpr double kTagMargin = 0.02;
// How much nearer its own flange by distance a tag resting on a line stands, paper mm:
// beside two flanges one over the other it reads against the nearer in height (by
// kTagMargin), by distance only no nearer the other.
constexpr double kRestMargin = 1e-4;
// How many times as far from a nozzle's flange as the nozzle's own tag a manhole label stands
// at least: a label hardly further off than the tag reads as the nozzle's, whichever is nearer
// by a hair.
constexpr double kManholeFlangeRatio = 1.25;
// Whether a manhole label at distance label_d from a flange stands clearly further from it
// than a tag at tag_d.
bool clearly_further(double label_d, double tag_d) {
    return label_d >= kManholeFlangeRatio * tag_d + kTagMargin;
}
// How far a label may stand from what it names, paper mm: further out it reads as a mark of
// something else.
constexpr double kLabelReach = 15.0;
// How many lanes left of the shell are tried; those further than kLabelReach from the shell,
// or beyond the davit, are not taken.
constexpr int kOutsideLanes = 4;

// The band a label's middle keeps within among the levels of its kind, so that it stands at
// most `ratio` times as far from its own level as from any other level, less a margin: with
// a ratio of 1 nearer its own level than any other, with 1/2 at most half as far from its own
// as from a neighbour's. Of a neighbour on the same side at s, that is within
// ratio / (1 + ratio) of s; of one on the far side at s, within ratio / (1 - ratio) of s.
Band near_band(const std::vector<double>& levels, std::size_t j, double SCfactor,
               double ratio = 1.0) {
    const double inf = std::numeric_limits<double>::infinity();
    const double own = levels[j];
    const double above = j > 0 ? levels[j - 1] - own : inf;
    const double below = j + 1 < levels.size() ? own - levels[j + 1] : inf;
    const auto reach = [ratio, inf](double same, double far) {
        double r = same == inf ? inf : same * ratio / (1 + ratio);
        if (ratio < 1 && far != inf)
            r = std::min(r, far * ratio / (1 - ratio));
        return r;
    };
    const auto less_margin = [SCfactor, inf](double r) {
        return r == inf ? inf : r - std::min(kNearMargin * SCfactor, r / 4);
    };
    return {own - less_margin(reach(below, above)), own + less_margin(reach(above, below))};
}

// What a label names, on paper: a tray line from wall to wall, a manhole mark (its circle and
// its centre line) or a nozzle's outline; for a manhole its diameter dimension, which a label
// stands beside by design.
struct Named {
    enum Kind { Nothing, Line, Circle, Outline } kind = Nothing;
    V a{0, 0}, b{0, 0}; // the line's ends, the circle's centre, the outline's corners
    double r = 0;
    const cad::SketchEntity* own_dimension = nullptr;

    // The point of it nearest p.
    V nearest(V p) const {
        switch (kind) {
        case Line:
            return {std::clamp(p.x, a.x, b.x), a.y};
        case Circle: {
            // The circle or its centre line, from b.x to b.y, whichever is nearer.
            const double d = std::hypot(p.x - a.x, p.y - a.y);
            const V on_circle = d > 0 ? a + (p - a) * (r / d) : a + V{r, 0};
            const V on_line{std::clamp(p.x, b.x, b.y), a.y};
            return std::hypot(p.x - on_line.x, p.y - on_line.y) <
                           std::hypot(p.x - on_circle.x, p.y - on_circle.y)
                       ? on_line
                       : on_circle;
        }
        case Outline:
            return {std::clamp(p.x, a.x, b.x), std::clamp(p.y, a.y, b.y)};
        case Nothing:
            break;
        }
        return p;
    }
};

V clamp_to(V p, const Box& b) {
    return {std::clamp(p.x, b.x1, b.x2), std::clamp(p.y, b.y1, b.y2)};
}

V middle(const Box& b) {
    return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
}

double box_distance(V p, const Box& b) {
    const V q = clamp_to(p, b);
    return length(p.x - q.x, p.y - q.y);
}

// Whether the segments a-b and c-d cross, each through the inside of the other.
bool segments_cross(V a, V b, V c, V d) {
    const auto side = [](V p, V q, V r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    constexpr double eps = 1e-9;
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
           ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// What keeps a label reading against what it names, on paper: no further than kLabelReach
// from it, no further out than the davit beside it (at the davit's height), and no other feature's
// dimension line (the line or its run-on lines) between the two.
class Reach {
public:
    Reach(const cad::Sketch& ms, int SCfactor) {
        const double k = 1.0 / SCfactor;
        for (const cad::SketchEntity& e : ms.entities()) {
            if (e.kind != cad::SketchKind::DimAligned && e.kind != cad::SketchKind::DimRotated)
                continue;
            // The davit's dimensions are the drawing's only rotated ones: its height stands
            // furthest out, from the foot of its post to the top of its arm.
            // Too short for its arrows, the line runs on past both ends for twice their length.
            const DrawnDimLine l = drawn_dim_line(e, k);
            if (e.kind == cad::SketchKind::DimRotated) {
                if (davit_.has_value())
                    davit_->add(paper_box(e, SCfactor));
                else
                    davit_ = paper_box(e, SCfactor);
                // The height's line is the upright one, from the foot of the post on its axis.
                if (std::fabs(l.d.x) < 1e-9)
                    post_ = Post{e.a.x * k, std::min(l.e1.y, l.e2.y), std::max(l.e1.y, l.e2.y)};
            }
            lines_.push_back({l.e1 - l.d * l.run_on, l.e2 + l.d * l.run_on, &e});
        }
    }

    bool holds(const Box& b, const Named& named) const {
        if (named.kind == Named::Nothing)
            return true;
        if (davit_ && b.y1 < davit_->y2 && davit_->y1 < b.y2 && b.x1 < davit_->x1 + kNearMargin)
            return false;
        // A tray number beyond the davit's post, at the post's height, reads as the davit's.
        if (named.kind == Named::Line && post_ && b.y1 < post_->y2 && post_->y1 < b.y2 &&
            (middle(b).x - post_->x) * (post_->x > 0 ? 1 : -1) > 0)
            return false;
        const V q = named.nearest(middle(b));
        const V p = clamp_to(q, b);
        if (std::hypot(p.x - q.x, p.y - q.y) > kLabelReach - kNearMargin)
            return false;
        for (const DimLine& l : lines_) {
            if (l.owner != named.own_dimension && segments_cross(p, q, l.a, l.b))
                return false;
        }
        return true;
    }

private:
    struct DimLine {
        V a, b;
        const cad::SketchEntity* owner;
    };
    std::vector<DimLine> lines_;
    // The box of the davit's dimensions, if it has any.
    std::optional<Box> davit_;
    // The davit's post: its axis and the height its height dimension spans, on paper.
    struct Post {
        double x, y1, y2;
    };
    std::optional<Post> post_;
};

// A tray number's places, its top left corner, the band its middle keeps within left to the
// caller: where the drawing puts it; across the axis and under its tray line; just over or
// just under its line inside the shell, beside the axis and further out; level with its
// line between the plate's end and the far wall, where only the neighbours' plates run; then
// outside left of the shell, level with its line, else a little above or below it.
std::vector<V> tray_number_places(const cad::SketchEntity& tray, V given, const Band& band,
                                  const LabelRoom& r) {
    const double own = tray.a.y;
    const double w = r.w, h = r.h;
    std::vector<V> out{given};
    // The same distance under the tray line as the number stands above it.
    const double mirrored = own - (given.y - h - own);
    for (double y : {given.y, mirrored}) {
        r.within(out, {-given.x - w, y});
        if (y != given.y)
            r.within(out, {given.x, y});
    }
    for (int j = 1; j <= 2; ++j) {
        r.within(out, {given.x + j * (w + r.word), given.y});
        r.within(out, {-given.x - w - j * (w + r.word), given.y});
    }
    for (double y : {own + r.clearance + h, own - r.clearance}) {
        for (int j = 0; j <= 2; ++j) {
            r.within(out, {given.x + j * (w + r.word), y});
            r.within(out, {-given.x - w - j * (w + r.word), y});
        }
    }
    // "偶数板" stands on the left wall and its plate runs to the right, "奇数板" the other way.
    const bool from_left = tray.a.x < 0;
    const double level = own + h / 2;
    r.within(out, from_left ? V{r.R - r.clearance - w, level} : V{-r.R + r.clearance, level});
    const double up = std::min(band.hi - own, h), down = std::min(own - band.lo, h);
    // Level with it or nearly, in the lane nearest the shell that has room; only then
    // further up or down.
    for (const auto& offsets :
         {std::array{0.0, 0.5 * up, -0.5 * down}, std::array{0.9 * up, -0.9 * down, 0.0}}) {
        for (int lane = 0; lane < kOutsideLanes; ++lane) {
            for (double d : offsets)
                out.push_back({r.outside(lane), level + d});
        }
    }
    // Then right of the shell, stepped out from the wall: level with its line where no
    // spacing dimension ends there, else just over or just under it.
    for (int s = 0; s <= 8; ++s) {
        const double x = r.R + r.word + s * (w / 2 + r.word);
        for (double y : {level, own + r.clearance + h, own - r.clearance})
            out.push_back({x, y});
    }
    // Last, where a nozzle's flange stands level with the places above: inside a wide shell
    // further from the axis, just over or just under its line; then outside, right of the
    // shell and left of it, nearer still to its line, clear of a flange just over or under it.
    for (double y : {own + r.clearance + h, own - r.clearance}) {
        for (int j = 3; j <= 12; ++j) {
            r.within(out, {given.x + j * (w + r.word), y});
            r.within(out, {-given.x - w - j * (w + r.word), y});
        }
    }
    const double close = r.clearance / 3;
    for (double y : {own + close + h, own - close}) {
        for (int s = 0; s <= 8; ++s)
            out.push_back({r.R + r.word + s * (w / 2 + r.word), y});
        for (int lane = 0; lane < kOutsideLanes; ++lane)
            out.push_back({r.outside(lane), y});
    }
    // Then inside the shell against either wall, just over or just under its line, a line's
    // gap off the wall, else closer: in a narrow shell crowded with manholes, where outside it
    // stand the nozzles' flanges and tags, still over its own plate.
    for (double off : {r.clearance, close}) {
        for (double y : {own + r.clearance + h, own - r.clearance}) {
            r.within(out, {r.R - off - w, y});
            r.within(out, {-r.R + off, y});
        }
    }
    return out;
}

// A manhole label's places, the band its middle keeps within left to the caller: beside its
// circle level with its centre, past its diameter dimension's arrows; beside the circle just
// over or just under the dimension line; above or below the circle where the spacing leaves
// room; beside it further up or down; outside the shell at the circle's height, else just
// over or under the dimension line's height, else a little further up or down; only then
// inside the circle, on its dimension line; then right of the shell, past the tags. A circle
// between two trays has its label inside it last of all: there the lanes right of the shell
// are free of the nozzles, whose tags take them in the top, bottom and skirt spaces.
std::vector<V> manhole_label_places(const cad::SketchEntity* diameter, V given, const Band& band,
                                    const LabelRoom& r, bool between_trays) {
    const double w = r.w, h = r.h;
    double cx = 0, radius = 0;
    if (diameter) {
        cx = (diameter->a.x + diameter->b.x) / 2;
        radius = std::fabs(diameter->b.x - diameter->a.x) / 2;
    }
    // Where the dimension line is too short for its arrows they stand outside it on run-on
    // lines twice their length; LibreCAD turns them outside too where the line is shorter
    // than 2.5 arrows. A label keeps as far out where the line is shorter than its text, which
    // LibreCAD pushes across the circle.
    const double arrows = 2 * kDimArrowSize * r.SCfactor;
    const bool arrows_inside =
        diameter && 2 * radius >= 1.25 * arrows &&
        2 * radius >= dim_text_at(*diameter, static_cast<int>(r.SCfactor), 0).width * r.SCfactor;
    const double reach = arrows_inside ? radius : radius + arrows;
    // Off the dimension line by its arrowheads' half width and a line's gap.
    const double off = kDimArrowSize / 6 * r.SCfactor + r.clearance;
    const double y = given.y;
    std::vector<V> out{given};
    r.within(out, {cx + reach + r.word, y + h / 2});
    r.within(out, {cx - reach - r.word - w, y + h / 2});
    for (double top : {y + off + h, y - off}) {
        r.within(out, {cx + radius + r.word, top});
        r.within(out, {cx - radius - r.word - w, top});
    }
    for (double x : {given.x, cx - w / 2}) {
        r.within(out, {x, y + radius + r.gap + h});
        r.within(out, {x, y - radius - r.gap});
    }
    for (int j = 1; j <= 3; ++j) {
        r.within(out, {cx + radius + r.word, y + off + h + j * (h + r.gap)});
        r.within(out, {cx + radius + r.word, y - off - j * (h + r.gap)});
    }
    const double up = std::min(band.hi - y, 2 * h), down = std::min(y - band.lo, 2 * h);
    // The nearest clear height first, a tenth of the room at a time, so that the label leaves
    // the lane free for the tray numbers beside it.
    std::vector<double> offsets{0.0};
    for (int f = 1; f <= 15; ++f) {
        offsets.push_back(f * up / 10);
        offsets.push_back(-f * down / 10);
    }
    offsets.push_back(off + h / 2);
    offsets.push_back(-off - h / 2);
    std::stable_sort(offsets.begin(), offsets.end(),
                     [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    // Nearly level with the circle in the lane nearest the shell that has room; only then
    // further up or down.
    for (bool near : {true, false}) {
        for (int lane = 0; lane < kOutsideLanes; ++lane) {
            for (double d : offsets) {
                if ((std::fabs(d) <= h / 2) == near)
                    out.push_back({r.outside(lane), y + h / 2 + d});
            }
        }
    }
    // Only then inside a circle large enough, just over or just under its dimension line:
    // there the label stands on the line and its arrows.
    const auto inside = [&] {
        r.within(out, {cx - w / 2, y + off + h});
        r.within(out, {cx - w / 2, y - off});
    };
    if (!between_trays)
        inside();
    // Last, right of the shell level with the circle: past where the tag of a nozzle at its
    // height stands (150 beyond the flange, or past the dimension's arrows; N3 stands level
    // with M1, N2 with the feed's manhole, L1 with the bottom one), stepped further out; else,
    // where that is too far from the circle, right past the arrows.
    // The tag steps out half its width and a word's gap at a time.
    const double tag_w = label_units(QStringLiteral("N3")) * h;
    const double tag_end =
        std::max(r.R + 300, cx + reach + r.clearance) + tag_w / 2 + r.word + tag_w + r.word;
    for (double from : {tag_end, cx + std::max(reach, r.R) + r.word}) {
        for (int s = 0; s <= 8; ++s)
            out.push_back({from + s * (w / 2 + r.word), y + h / 2});
    }
    // Right past the arrows a little under or over the circle's height, the nearest first:
    // clear of an extension line of the chain at the tray line just over or under the circle.
    for (double d : offsets) {
        if (d == 0)
            continue;
        for (int s = 0; s <= 2; ++s)
            out.push_back(
                {cx + std::max(reach, r.R) + r.word + s * (w / 2 + r.word), y + h / 2 + d});
    }
    // Then left of the shell level with the circle, past where the tag of a nozzle at its
    // height stands (N5 level with the bottom manhole, its tag 150 beyond the flange), where
    // the places beside the shell take the tag's place or stand nearer its flange.
    const double past_left_tag = -(r.R + 300) - tag_w - r.word - w;
    for (int s = 0; s <= 2; ++s)
        out.push_back({past_left_tag - s * (w / 2 + r.word), y + h / 2});
    if (between_trays)
        inside();
    return out;
}

// A nozzle tag's places: where the drawing puts it, under the nozzle's axis, on the right of
// a nozzle pointing right; left of its flange, as far from it, for a nozzle pointing left;
// then level with the axis or just above it; the same further out, away from the vessel; then
// stepped further up or down, first away from the nearer of the nozzles above and below it
// (up when away_up), at the flange and further out. A nozzle pointing up (its tag above the head,
// inside the shell's width) steps up a line at a time, then out to the right.
std::vector<V> tag_places(V given, const LabelRoom& r, bool away_up) {
    const double w = r.w, h = r.h;
    std::vector<V> out;
    if (r.R > 0 && std::fabs(given.x) < r.R) {
        out.push_back(given);
        for (int j = 1; j <= 3; ++j)
            out.push_back({given.x, given.y + j * (h + r.gap)});
        const double step = w / 2 + r.word;
        for (int s = 1; s <= 24; ++s) {
            for (double dy : {0.0, h / 2, h})
                out.push_back({given.x + s * step, given.y + dy});
        }
        return out;
    }
    const bool left = given.x < 0;
    const V base = left ? V{given.x - w, given.y} : given;
    // The tag's top against the axis: hanging under it, level with it or standing on it, at
    // the flange or stepped out away from the vessel; only then half a line at a time further
    // off the axis, the preferred way first.
    std::vector<double> near{0.0, h / 2, h};
    std::vector<double> further_up, further_down, further;
    for (int j = 1; j <= 4; ++j) {
        further_up.push_back(h + j * (h + r.gap) / 2);
        further_down.push_back(-j * (h + r.gap) / 2);
    }
    for (const auto* way :
         away_up ? std::array{&further_up, &further_down} : std::array{&further_down, &further_up})
        further.insert(further.end(), way->begin(), way->end());
    const double step = (w / 2 + r.word) * (left ? -1 : 1);
    for (const auto* tops : {&near, &further}) {
        for (int s = 0; s <= 24; ++s) {
            for (double dy : *tops)
                out.push_back({base.x + s * step, base.y + dy});
        }
    }
    return out;
}

// How far off a drawn line a label stands where it keeps off the lines, paper mm: a line's
// gap, else just off them.
constexpr double kJustOff = 0.05;
// How far over a level line a tag resting on it stands, paper mm: touching it, not across it.
constexpr double kResting = 0.01;

// A nozzle tag's places where none keeps a gap to the lines: standing on a level line of
// the outlines or the dimensions just under its axis, else hanging from one just over it,
// a line's gap off, else just off, else resting on it; at the flange, then stepped out
// away from the vessel.
std::vector<V> tag_rests(V given, const LabelRoom& r, double k,
                         std::initializer_list<const Geometry*> drawn) {
    const double w = r.w, h = r.h;
    const bool left = given.x < 0;
    const V base = left ? V{given.x - w, given.y} : given;
    const double step = (w / 2 + r.word) * (left ? -1 : 1);
    std::vector<V> out;
    for (double gap : {kLineGap, kJustOff, kResting}) {
        const double off = (gap + kResting) * r.SCfactor;
        for (int s = 0; s <= 8; ++s) {
            const double x = base.x + s * step;
            std::vector<double> under, over;
            for (const Geometry* g : drawn) {
                for (double level : g->levels_across(x * k, (x + w) * k, (given.y - 1.5 * h) * k,
                                                     (given.y + 1.5 * h) * k)) {
                    const double y = level * r.SCfactor;
                    (y <= given.y ? under : over).push_back(y);
                }
            }
            // The nearest lines to the axis first.
            std::sort(under.begin(), under.end(), std::greater<>());
            std::sort(over.begin(), over.end());
            for (double y : under)
                out.push_back({x, y + off + h});
            for (double y : over)
                out.push_back({x, y - off});
        }
    }
    return out;
}

// What one label's search is made of, as its kind decides: the places tried, the bands its
// middle is tried within and what it must keep reading against.
struct LabelSearch {
    std::vector<V> candidates;
    // A tag's places resting on a level line just under its axis or hanging from one just
    // over it, tried where no place keeps off the lines.
    std::vector<V> rests;
    // The bands the label's middle is tried within, in order: the preferred ones clear of
    // the labels, the outlines and the dimensions, the last of them then also clear of the
    // labels alone.
    std::vector<Band> bands;
    Named named;
    // A tag's flange, which it keeps nearer than any other nozzle's.
    const Box* own_flange = nullptr;
    // A manhole label's: where the number of the tray below may go.
    std::vector<Box> next_number;
    // A manhole label's: every nozzle's tag keeps nearer its own flange than the label.
    bool leaves_tags_nearer = false;
    // A tray number's: it keeps out of the places the manholes' diameter texts would take.
    bool off_diameters = false;
    // A tray number's: the tag of every nozzle it stands level with, outside the shell, keeps
    // nearer the nozzle's flange than the number, which would read as the tag.
    bool leaves_level_tags_nearer = false;
};

// The places of a manhole's diameter text (diameter_text_rooms), their common box, the labels
// placed near them, and the first of the places clear of those.
class DiameterRoom {
public:
    explicit DiameterRoom(std::vector<Box> places) : places_(std::move(places)) {
        region = places_.front();
        for (const Box& b : places_)
            region.add(b);
    }

    // Takes in a label placed at b.
    void placed(const Box& b) {
        if (!region.overlaps(b, kDiameterTextGap))
            return;
        near_.push_back(b);
        while (first_ < places_.size() && !free(places_[first_], nullptr, nullptr))
            ++first_;
    }

    // The first place left clear of the labels placed and those at a and b, where given; null
    // where none is.
    const Box* first_free(const Box* a, const Box* b) const {
        for (std::size_t j = first_; j < places_.size(); ++j) {
            if (free(places_[j], a, b))
                return &places_[j];
        }
        return nullptr;
    }

    Box region;

private:
    bool free(const Box& p, const Box* a, const Box* b) const {
        if ((a && p.overlaps(*a, kDiameterTextGap)) || (b && p.overlaps(*b, kDiameterTextGap)))
            return false;
        return std::none_of(near_.begin(), near_.end(),
                            [&p](const Box& n) { return p.overlaps(n, kDiameterTextGap); });
    }

    std::vector<Box> places_;
    std::vector<Box> near_;
    std::size_t first_ = 0;
};

// The labels of one drawing placed one after another in the order they are drawn, each
// clear of those placed before it.
class LabelPlacer {
public:
    LabelPlacer(cad::Sketch& ms, int SCfactor)
        : SCfactor_(SCfactor), k_(1.0 / SCfactor), outlines_(ms, SCfactor, Geometry::Outlines),
          trays_(ms, SCfactor, Geometry::Trays), dimensions_(ms, SCfactor, Geometry::Dimensions),
          reach_(ms, SCfactor), skirt_(SkirtKeepOut::of_column(ms)), entities_(ms.entities()),
          R_(shell_radius(entities_)), dropped_(entities_.size(), false) {
        for (std::vector<Box>& places : diameter_text_rooms(ms, SCfactor)) {
            if (!places.empty())
                diameter_rooms_.emplace_back(std::move(places));
        }
        collect_levels();
    }

    // Places every label in drawing order, leaves out the tray numbers with no place and
    // returns the boxes of the labels kept.
    std::vector<Box> place_all() {
        std::size_t trays_seen = 0;
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            if (entities_[i].kind == cad::SketchKind::BlockRef)
                ++trays_seen;
            if (entities_[i].kind == cad::SketchKind::MText)
                place_label(i, trays_seen);
        }
        remove_dropped();
        return placed_;
    }

private:
    // The shell is drawn first, its top tangent line from wall to wall.
    static double shell_radius(const std::vector<cad::SketchEntity>& entities) {
        return !entities.empty() && entities.front().kind == cad::SketchKind::Line
                   ? std::fabs(entities.front().a.x)
                   : 0.0;
    }

    bool nozzle_before(std::size_t i) const { return nozzle_tag(entities_, i); }

    Box lines_box(std::size_t from, std::size_t to) const {
        return paper_box(entities_, from, to, SCfactor_);
    }

    // The tray levels, top down, as the tray symbols are drawn; the manholes' levels, top
    // down, from their diameter dimensions, each drawn right before its label; the nozzles'
    // flanges, on paper, by their tags.
    void collect_levels() {
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            const cad::SketchEntity& e = entities_[i];
            if (e.kind == cad::SketchKind::BlockRef)
                levels_.push_back(e.a.y);
            if (i > 0 && e.kind == cad::SketchKind::MText &&
                label_kind(e.text) == LabelKind::Manhole &&
                entities_[i - 1].kind == cad::SketchKind::DimAligned) {
                manholes_.push_back(entities_[i - 1].a.y);
                diameters_.push_back(i - 1);
            }
            if (e.kind == cad::SketchKind::MText && label_kind(e.text) == LabelKind::Tag &&
                nozzle_before(i))
                flanges_.emplace_back(i, lines_box(i - 4, i));
        }
        std::sort(manholes_.begin(), manholes_.end(), std::greater<>());
        tag_rooms_.resize(flanges_.size());
        tag_middles_.resize(flanges_.size());
    }

    // Whether two labels' boxes come nearer than the gaps of the last label measured.
    bool touching(const Box& a, const Box& b) const {
        return a.x1 < b.x2 + word_gap_ && b.x1 < a.x2 + word_gap_ && a.y1 < b.y2 + paper_gap_ &&
               b.y1 < a.y2 + paper_gap_;
    }

    // Whether b keeps the gaps of the last label measured to every label placed.
    bool clear(const Box& b) const {
        for (const Box& p : placed_) {
            if (touching(b, p))
                return false;
        }
        return true;
    }

    // The room of label e; the gaps between labels follow from its height.
    LabelRoom room_of(const cad::SketchEntity& e) {
        LabelRoom room;
        room.R = R_;
        room.SCfactor = SCfactor_;
        room.h = e.height;
        room.w = label_units(e.text) * room.h;
        // Labels keep apart by the texts' gap, or by a third of their height where the scale
        // makes them smaller than that on paper.
        paper_gap_ = std::min(kTextGap, room.h * k_ / 3);
        word_gap_ = std::max(paper_gap_, kWordGap * room.h * k_);
        room.gap = paper_gap_ * SCfactor_;
        room.word = word_gap_ * SCfactor_;
        room.clearance = 1.5 * kLineGap * SCfactor_;
        // A little wider than the label and a word's gap, so that two lanes' labels keep
        // that gap whatever the rounding.
        room.lane_width =
            label_units(QString::number(std::max<std::size_t>(levels_.size(), 1))) * room.h +
            room.word + kNearMargin * SCfactor_;
        return room;
    }

    // Whether a tray number at b would leave the diameter text of a manhole between two trays
    // no place where it has one with the labels placed so far (and one at extra, where given):
    // the manhole would go without, and the number, standing where its size would, would read
    // as that size beside the other manholes' ("∅150" "∅150" "10" "11").
    bool takes_diameter_place(const Box& b, const Box* extra = nullptr) const {
        for (const DiameterRoom& d : diameter_rooms_) {
            if (!d.region.overlaps(b, kDiameterTextGap))
                continue;
            if (d.first_free(extra, nullptr) && !d.first_free(extra, &b))
                return true;
        }
        return false;
    }

    bool drawn_clear_of(const Box& b, double gap) const {
        return !outlines_.crosses(b, gap) && !trays_.crosses(b, gap) &&
               !dimensions_.crosses(b, gap);
    }

    // The places of tray number `tray` (from 0), its text at i, that keep clear of everything
    // drawn and to its band and reach, none of them level with a nozzle's flange beyond its
    // tag, where the number would read as the tag: a manhole label drawn before it leaves it
    // one of them.
    std::vector<Box> tray_number_boxes(std::size_t i, std::size_t tray) {
        std::vector<Box> out;
        const cad::SketchEntity& e = entities_[i];
        const LabelRoom room = room_of(e);
        const Band band = near_band(levels_, tray, SCfactor_, 0.5);
        Named named;
        named.kind = Named::Line;
        named.a = V{-R_, levels_[tray]} * k_;
        named.b = V{R_, levels_[tray]} * k_;
        for (const V& c : tray_number_places(entities_[i - 1], v(e.a), band, room)) {
            const Box b = label_box(c, room.w, room.h, k_);
            if (band.holds(c.y - room.h / 2) && drawn_clear_of(b, kLineGap) &&
                reach_.holds(b, named) && !beyond_a_tag(i, b))
                out.push_back(b);
        }
        return out;
    }

    // Whether a label at b leaves the tray number to come a place among places as good as the
    // best it had without the label (or none was free anyway): inside the shell or left of it
    // one that takes no diameter text's place (0), else one that takes one (1), else right of
    // the shell (2: in the column the diameter texts stand in there, it would read no better,
    // first_place), else none (3).
    bool leaves_room(const Box& b, const std::vector<Box>& places) const {
        const auto best = [&](const Box* label) {
            int rank = 3;
            for (const Box& p : places) {
                if (!clear(p) || (label && touching(p, *label)))
                    continue;
                rank = std::min(rank, p.x1 >= R_ * k_ ? 2 : takes_diameter_place(p, label) ? 1 : 0);
            }
            return rank;
        };
        const int before = best(nullptr);
        return before == 3 || best(&b) <= before;
    }

    // A tray number, its tray's symbol right before it: half as far at most from its own
    // tray line as from a neighbour's, within reach of its line from wall to wall.
    LabelSearch tray_number_search(const cad::SketchEntity& tray, std::size_t tray_index, V given,
                                   const LabelRoom& room) const {
        LabelSearch s;
        const Band band = near_band(levels_, tray_index, SCfactor_, 0.5);
        s.bands = {band};
        s.candidates = tray_number_places(tray, given, band, room);
        s.named.kind = Named::Line;
        s.named.a = V{-R_, tray.a.y} * k_;
        s.named.b = V{R_, tray.a.y} * k_;
        s.off_diameters = true;
        s.leaves_level_tags_nearer = true;
        return s;
    }

    // A manhole label, its mark's diameter dimension right before it: nearer its own circle
    // than any other manhole's and, where it can be, in the circle's own tray spacing, no
    // tray line between the two; leaving the number of the tray under the spacing a place.
    LabelSearch manhole_label_search(std::size_t i, std::size_t trays_seen, V given,
                                     const LabelRoom& room) {
        LabelSearch s;
        constexpr double inf = std::numeric_limits<double>::infinity();
        const cad::SketchEntity* before = i > 0 ? &entities_[i - 1] : nullptr;
        Band band{-inf, inf};
        const bool dim = before && before->kind == cad::SketchKind::DimAligned;
        if (dim) {
            const double y = before->a.y;
            const auto at = std::find(manholes_.begin(), manholes_.end(), y);
            band =
                near_band(manholes_, static_cast<std::size_t>(at - manholes_.begin()), SCfactor_);
            Band space = band;
            const double margin = kNearMargin * SCfactor_;
            for (double level : levels_) {
                if (level > y)
                    space.hi = std::min(space.hi, level - margin);
                else if (level < y)
                    space.lo = std::max(space.lo, level + margin);
            }
            s.bands.push_back(space);
            s.named.kind = Named::Circle;
            s.named.a = V{(before->a.x + before->b.x) / 2, y} * k_;
            s.named.r = std::fabs(before->b.x - before->a.x) / 2 * k_;
            // The mark's centre line comes right before its diameter dimension.
            s.named.b = {s.named.a.x, s.named.a.x};
            if (i >= 2 && entities_[i - 2].kind == cad::SketchKind::Line) {
                const cad::SketchEntity& centre = entities_[i - 2];
                s.named.b =
                    V{std::min(centre.a.x, centre.b.x), std::max(centre.a.x, centre.b.x)} * k_;
            }
            s.named.own_dimension = before;
        }
        s.bands.push_back(band);
        const double y = dim ? before->a.y : given.y;
        const bool between_trays =
            dim && std::any_of(levels_.begin(), levels_.end(), [y](double l) { return l > y; }) &&
            std::any_of(levels_.begin(), levels_.end(), [y](double l) { return l < y; });
        s.candidates =
            manhole_label_places(dim ? before : nullptr, given, band, room, between_trays);
        // The skirt's opening, where it stands clear: its label inside the skirt's walls, clear
        // of the head, N1's outlet, the anchor bolts and the base.
        if (dim && skirt_.in_skirt(before->a.y) &&
            skirt_.holds_circle((before->a.x + before->b.x) / 2, before->a.y,
                                std::fabs(before->b.x - before->a.x) / 2)) {
            const auto off = [&](const V& c) {
                return !skirt_.holds({c.x, c.y - room.h, c.x + room.w, c.y});
            };
            s.candidates.erase(std::remove_if(s.candidates.begin(), s.candidates.end(), off),
                               s.candidates.end());
        }
        s.leaves_tags_nearer = true;
        // The number of the tray under the manhole's spacing comes next.
        for (std::size_t j = i + 1; j + 1 < entities_.size(); ++j) {
            if (entities_[j].kind == cad::SketchKind::BlockRef) {
                if (entities_[j + 1].kind == cad::SketchKind::MText &&
                    label_kind(entities_[j + 1].text) == LabelKind::TrayNumber &&
                    trays_seen < levels_.size())
                    s.next_number = tray_number_boxes(j + 1, trays_seen);
                break;
            }
        }
        return s;
    }

    // A nozzle's tag, its nozzle's eight lines right before it: stepped away from the nearer
    // of the nozzles beside it on its side of the vessel, nearer its own flange than any
    // other; where no place keeps off the lines, resting on one beside its axis.
    LabelSearch tag_search(std::size_t i, V given, const LabelRoom& room) const {
        LabelSearch s;
        constexpr double inf = std::numeric_limits<double>::infinity();
        bool away_up = false;
        const auto own = std::find_if(flanges_.begin(), flanges_.end(),
                                      [i](const auto& f) { return f.first == i; });
        if (own != flanges_.end()) {
            s.own_flange = &own->second;
            s.named.kind = Named::Outline;
            const Box outline = lines_box(i - 8, i);
            s.named.a = {outline.x1, outline.y1};
            s.named.b = {outline.x2, outline.y2};
            const double y = middle(own->second).y;
            double above = inf, below = inf;
            for (const auto& [j, f] : flanges_) {
                const bool same_side = (f.x1 >= R_ * k_) == (own->second.x1 >= R_ * k_) &&
                                       (f.x2 <= -R_ * k_) == (own->second.x2 <= -R_ * k_);
                if (j == i || !same_side)
                    continue;
                const double dy = middle(f).y - y;
                if (dy > 0)
                    above = std::min(above, dy);
                else
                    below = std::min(below, -dy);
            }
            away_up = below < above;
        }
        s.candidates = tag_places(given, room, away_up);
        if (s.own_flange && !(R_ > 0 && std::fabs(given.x) < R_))
            s.rests = tag_rests(given, room, k_, {&outlines_, &dimensions_});
        return s;
    }

    // Whether a tag's middle at b stands nearer its own flange than any other nozzle's.
    // Resting on a line beside two flanges one over the other, level with neither, it reads
    // against the one nearer in height: nearer its own by kTagMargin in height, and by
    // distance.
    bool nearer_own_flange(std::size_t i, const Box* own_flange, const Box& b, bool resting) const {
        if (!own_flange)
            return true;
        const V m = middle(b);
        const auto height_off = [&m](const Box& f) {
            return std::max({f.y1 - m.y, m.y - f.y2, 0.0});
        };
        const double d = box_distance(m, *own_flange);
        for (const auto& [j, f] : flanges_) {
            if (j == i)
                continue;
            if (!resting && box_distance(m, f) <= d + kTagMargin)
                return false;
            const bool over_under = f.x1 < own_flange->x2 && own_flange->x1 < f.x2;
            if (resting && (box_distance(m, f) <= d + kRestMargin ||
                            (over_under && height_off(f) <= height_off(*own_flange) + kTagMargin)))
                return false;
        }
        return true;
    }

    // Whether a tag's middle m stands clearly nearer its flange than every manhole label
    // placed: a manhole label hardly further off than the tag reads as the nozzle's.
    bool nearer_than_manhole_labels(V m, const Box& flange) const {
        const double d = box_distance(m, flange);
        for (const V& label : manhole_middles_) {
            if (!clearly_further(box_distance(label, flange), d))
                return false;
        }
        return true;
    }

    // Whether a tag at b stands nearer its own flange than any other nozzle's and than any
    // manhole label placed.
    bool own_nozzle(std::size_t i, const Box* own_flange, const Box& b, bool resting) const {
        return nearer_own_flange(i, own_flange, b, resting) &&
               (!own_flange || nearer_than_manhole_labels(middle(b), *own_flange));
    }

    // The places of the tag of flange f clear of everything drawn, within reach of its nozzle
    // and nearer its flange than any other, the nearest its flange first; worked out once,
    // before the tag is placed.
    const std::vector<Box>& tag_room(std::size_t f) {
        if (tag_rooms_[f])
            return *tag_rooms_[f];
        const std::size_t i = flanges_[f].first;
        const Box& flange = flanges_[f].second;
        // Measuring the tag leaves the gaps of the label being placed as they were.
        const double paper_gap = paper_gap_, word_gap = word_gap_;
        const LabelRoom room = room_of(entities_[i]);
        paper_gap_ = paper_gap;
        word_gap_ = word_gap;
        const LabelSearch s = tag_search(i, v(entities_[i].a), room);
        std::vector<std::pair<double, Box>> near;
        for (const V& c : s.candidates) {
            const Box b = label_box(c, room.w, room.h, k_);
            if (drawn_clear_of(b, kJustOff) && nearer_own_flange(i, &flange, b, false) &&
                reach_.holds(b, s.named))
                near.emplace_back(box_distance(middle(b), flange), b);
        }
        std::stable_sort(near.begin(), near.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Box> out;
        for (const auto& [d, b] : near)
            out.push_back(b);
        tag_rooms_[f] = std::move(out);
        return *tag_rooms_[f];
    }

    // Whether b stands outside the shell on the side of the flange fl and level with it (its
    // box across the flange's height).
    bool level_outside(const Box& b, const Box& fl) const {
        const double R = R_ * k_;
        const bool outside = fl.x1 >= R ? b.x1 >= R : fl.x2 <= -R && b.x2 <= -R;
        return outside && b.y1 < fl.y2 && fl.y1 < b.y2;
    }

    // Whether a label at b stands clearly further from every nozzle's flange than the
    // nozzle's tag (kManholeFlangeRatio times as far), or with level_only from the flanges it
    // stands level with outside the shell: a tag placed stands that much nearer; a tag to come
    // keeps a place that much nearer, free of the labels placed, of b and of the places kept
    // for the other tags to come, where it had a free place at all.
    bool leaves_tags_nearer(const Box& b, bool level_only = false) {
        const V m = middle(b);
        std::vector<Box> kept;
        for (std::size_t f = 0; f < flanges_.size(); ++f) {
            const Box& flange = flanges_[f].second;
            if (level_only && !level_outside(b, flange))
                continue;
            const double d = box_distance(m, flange);
            if (tag_middles_[f]) {
                if (!clearly_further(d, box_distance(*tag_middles_[f], flange)))
                    return false;
                continue;
            }
            // A place one tag to come keeps is not another's: two nozzles at one height have
            // their tags side by side. A tag whose free places the other tags' kept places
            // take anyway (T2's by N3's at the smallest scales) is not b's to leave room for.
            bool taken = false, free_of_kept = false;
            for (const Box& p : tag_room(f)) {
                const V pm = middle(p);
                if (!clear(p) || !nearer_than_manhole_labels(pm, flange))
                    continue;
                if (!clearly_further(d, box_distance(pm, flange)))
                    return false;
                const bool by_kept = std::any_of(
                    kept.begin(), kept.end(), [this, &p](const Box& o) { return touching(p, o); });
                free_of_kept = free_of_kept || !by_kept;
                taken = by_kept || touching(p, b);
                if (!taken) {
                    kept.push_back(p);
                    break;
                }
            }
            if (taken && free_of_kept)
                return false;
        }
        return true;
    }

    // Whether a tray number or manhole label at b would read as a nozzle's tag: level with
    // the flange of a nozzle on the shell's side (its box across the flange's height) and
    // further out than the nozzle's tag, as placed or, before it is, where the drawing puts it.
    bool beyond_a_tag(std::size_t i, const Box& b) const {
        if (label_kind(entities_[i].text) == LabelKind::Tag)
            return false;
        const double R = R_ * k_;
        const V m = middle(b);
        for (std::size_t f = 0; f < flanges_.size(); ++f) {
            const Box& fl = flanges_[f].second;
            const double side = fl.x1 >= R ? 1 : fl.x2 <= -R ? -1 : 0;
            if (side == 0 || !(b.y1 < fl.y2 && fl.y1 < b.y2))
                continue;
            const cad::SketchEntity& t = entities_[flanges_[f].first];
            const double tag_x = tag_middles_[f]
                                     ? tag_middles_[f]->x
                                     : (t.a.x + label_units(t.text) * t.height / 2) * k_;
            if ((m.x - tag_x) * side > 0)
                return true;
        }
        return false;
    }

    // The diameter dimension of a manhole (not yet left out) that alone of the dimensions runs
    // through b grown by gap, where the outlines and the tray symbols keep clear of it.
    std::optional<std::size_t> diameter_in_the_way(const Box& b, double gap) const {
        if (outlines_.crosses(b, gap) || trays_.crosses(b, gap))
            return std::nullopt;
        for (std::size_t d : diameters_) {
            if (!dropped_[d] && !dimensions_.crosses(b, gap, &entities_[d]))
                return d;
        }
        return std::nullopt;
    }

    // The first place of the search that keeps to its rules, pass by pass: the gap kept to
    // the drawn lines is a line's gap in each band, then just off them, then (a tag resting
    // on a line) touching but not crossing them; then, for a tray number, a line's gap, then
    // just off, to everything but one manhole's diameter dimension, which then gives way (the
    // manhole goes without its diameter, as where its text finds no room: the size stands in the
    // nozzle table); then, where the column is too crowded for any of these (a tray number at the
    // smallest scales, between a tray line and a nozzle's flange, the davit on the other
    // side), a line's gap and just off again level with a flange beyond its tag; then none
    // asked (clear of the labels alone). In the passes that keep off the lines a tray number
    // also keeps out of the places that would leave a manhole between two trays no place for
    // its diameter text: it takes the first place that does not, where that comes before the
    // first that does or stands inside the shell or left of it; right of the shell further
    // out, in the column the diameter texts stand in beside the labels on the left, it would
    // read no better, and takes the first instead.
    std::optional<V> first_place(std::size_t i, const LabelSearch& s, const LabelRoom& room) {
        struct Pass {
            Band band;
            double line_gap;
            const std::vector<V>* places;
            bool resting;
            bool off_tags;
            bool off_diameters;
            bool past_a_diameter = false;
        };
        const bool off = s.off_diameters;
        std::vector<Pass> passes;
        for (const Band& band : s.bands)
            passes.push_back({band, kLineGap, &s.candidates, false, true, off});
        passes.push_back({s.bands.back(), kJustOff, &s.candidates, false, true, off});
        if (!s.rests.empty())
            passes.push_back({s.bands.back(), 0.0, &s.rests, true, true, false});
        if (s.leaves_level_tags_nearer) {
            passes.push_back({s.bands.back(), kLineGap, &s.candidates, false, true, off, true});
            passes.push_back({s.bands.back(), kJustOff, &s.candidates, false, true, off, true});
        }
        passes.push_back({s.bands.back(), kLineGap, &s.candidates, false, false, false});
        passes.push_back({s.bands.back(), kJustOff, &s.candidates, false, false, false});
        passes.push_back({s.bands.back(), -1.0, &s.candidates, false, true, false});
        giving_way_.reset();
        for (const auto& [band, line_gap, places, resting, off_tags, off_diameters,
                          past_a_diameter] : passes) {
            std::optional<V> kept_out;
            std::optional<std::size_t> kept_out_way;
            const bool drawn_clear = line_gap >= 0;
            for (const V& c : *places) {
                const Box b = label_box(c, room.w, room.h, k_);
                if (!band.holds(c.y - room.h / 2))
                    continue;
                if (!clear(b))
                    continue;
                std::optional<std::size_t> in_the_way;
                if (past_a_diameter) {
                    if (drawn_clear_of(b, line_gap) ||
                        !(in_the_way = diameter_in_the_way(b, line_gap)))
                        continue;
                } else if (drawn_clear && !drawn_clear_of(b, line_gap)) {
                    continue;
                }
                if (!own_nozzle(i, s.own_flange, b, resting) || !reach_.holds(b, s.named))
                    continue;
                if (line_gap == kLineGap && !leaves_room(b, s.next_number))
                    continue;
                if (s.leaves_tags_nearer && !leaves_tags_nearer(b))
                    continue;
                if (s.leaves_level_tags_nearer && !leaves_tags_nearer(b, true))
                    continue;
                if (off_tags && beyond_a_tag(i, b))
                    continue;
                if (!off_diameters) {
                    giving_way_ = in_the_way;
                    return c;
                }
                const bool takes = takes_diameter_place(b);
                if (!takes && (!kept_out || b.x1 < R_ * k_)) {
                    giving_way_ = in_the_way;
                    return c;
                }
                if (takes && !kept_out) {
                    kept_out = c;
                    kept_out_way = in_the_way;
                }
            }
            if (kept_out) {
                giving_way_ = kept_out_way;
                return kept_out;
            }
        }
        return std::nullopt;
    }

    // Places the label at i: at the first place its kind's search finds, else a tray number
    // is left out and any other label keeps the drawing's place.
    void place_label(std::size_t i, std::size_t trays_seen) {
        cad::SketchEntity& e = entities_[i];
        const LabelRoom room = room_of(e);
        const V given = v(e.a);
        const LabelKind kind = label_kind(e.text);
        // The tray's symbol comes right before its number, the manhole mark's diameter
        // dimension right before its label.
        const cad::SketchEntity* before = i > 0 ? &entities_[i - 1] : nullptr;
        LabelSearch s;
        if (kind == LabelKind::TrayNumber && before && before->kind == cad::SketchKind::BlockRef)
            s = tray_number_search(*before, trays_seen - 1, given, room);
        else if (kind == LabelKind::Manhole)
            s = manhole_label_search(i, trays_seen, given, room);
        else if (kind == LabelKind::Tag)
            s = tag_search(i, given, room);
        else
            s.candidates = {given};
        if (s.bands.empty()) {
            constexpr double inf = std::numeric_limits<double>::infinity();
            s.bands.push_back({-inf, inf});
        }
        if (const std::optional<V> c = first_place(i, s, room)) {
            e.a = {c->x, c->y, e.a.z};
            if (giving_way_)
                dropped_[*giving_way_] = true;
            placed_.push_back(label_box(*c, room.w, room.h, k_));
        } else if (kind == LabelKind::TrayNumber) {
            dropped_[i] = true;
            return;
        } else {
            placed_.push_back(label_box(given, room.w, room.h, k_));
        }
        for (DiameterRoom& d : diameter_rooms_)
            d.placed(placed_.back());
        if (s.leaves_tags_nearer)
            manhole_middles_.push_back(middle(placed_.back()));
        for (std::size_t f = 0; f < flanges_.size(); ++f) {
            if (flanges_[f].first == i)
                tag_middles_[f] = middle(placed_.back());
        }
    }

    void remove_dropped() {
        std::size_t n = 0;
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            if (!dropped_[i]) {
                if (n != i)
                    entities_[n] = std::move(entities_[i]);
                ++n;
            }
        }
        entities_.resize(n);
    }

    const int SCfactor_;
    const double k_;
    const Geometry outlines_, trays_, dimensions_;
    const Reach reach_;
    const SkirtKeepOut skirt_;
    // The places of the diameter texts of the manholes between two trays.
    std::vector<DiameterRoom> diameter_rooms_;
    std::vector<cad::SketchEntity>& entities_;
    const double R_;
    std::vector<double> levels_, manholes_;
    // The manholes' diameter dimensions, by index; the one the last label placed had left
    // out, if any.
    std::vector<std::size_t> diameters_;
    std::optional<std::size_t> giving_way_;
    std::vector<std::pair<std::size_t, Box>> flanges_;
    // By flange: its tag's places, once worked out, and its middle, once placed.
    std::vector<std::optional<std::vector<Box>>> tag_rooms_;
    std::vector<std::optional<V>> tag_middles_;
    // The middles of the manhole labels placed.
    std::vector<V> manhole_middles_;
    std::vector<Box> placed_;
    std::vector<bool> dropped_;
    // The gaps between labels, from the height of the label last measured.
    double paper_gap_ = 0, word_gap_ = 0;
};

} // namespace

// Labels are drawn kTextHeight high at full size; where the scale would print that smaller
// than kLabelMinPaperHeight, they are drawn that high on paper instead.
void raise_labels_to_print(cad::Sketch& ms, int SCfactor) {
    const double least = kLabelMinPaperHeight * SCfactor;
    for (cad::SketchEntity& e : ms.entities()) {
        if (e.kind == cad::SketchKind::MText && e.height < least)
            e.height = least;
    }
}

// Moves the labels of the drawing that would touch a label placed before them, a drawn
// outline (the shell, a head, a nozzle, a manhole circle, the tray plates and downcomers) or
// a dimension's line, extension line or arrowhead, as a draughtsman would: a tray number to
// the other side of the column's axis or of its tray line, a manhole label beside, above or
// below its circle, a nozzle's tag above or below its axis or further out, and where the
// shell is too narrow or crowded, outside it on the left, the side away from the dimension
// chain, in the lane nearest the shell that has room. A tray number's middle stays at most
// half as far from its own tray line as from a neighbour's, a manhole label nearer its own
// circle than any other manhole's, a tag nearer its own nozzle's flange than any other
// nozzle's and than any manhole label (a manhole label leaves every tag a place that near);
// every label within kLabelReach of what it names, no further out than the davit,
// with no other feature's dimension line between. A tag with no place off the lines rests on a
// level line just under its axis or hangs from one just over it. A label with no place clear of
// everything takes the first place clear of the other labels that keeps to those rules. A tray
// number with no such place is left out: its tray stands between its numbered neighbours, and
// the dimension chain gives its spacing; a manhole label or tag keeps the drawing's place.
// Returns the boxes of the labels kept. Each kind's places and rules are gathered by its own
// search (tray_number_search, manhole_label_search, tag_search); first_place tries them.
std::vector<Box> place_labels(cad::Sketch& ms, int SCfactor) {
    return LabelPlacer(ms, SCfactor).place_all();
}

} // namespace condition_diagram
