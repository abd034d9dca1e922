#include "condition_diagram/drawing/sheet_fit.h"

#include "condition_diagram/drawing/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace condition_diagram {

namespace {

struct V {
    double x, y;
};

V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y};
}
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
V operator*(V a, double k) {
    return {a.x * k, a.y * k};
}
double dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
V v(const cad::Point& p) {
    return {p.x, p.y};
}

class Boxer {
public:
    void add(V p) {
        if (empty_) {
            b_ = {p.x, p.y, p.x, p.y};
            empty_ = false;
            return;
        }
        b_.add({p.x, p.y, p.x, p.y});
    }
    Box box() const { return b_; }

private:
    Box b_;
    bool empty_ = true;
};

// The width a Latin character of a text is given, in heights. LibreCAD, the widest reader
// known, draws the template's font with advances of 1 height for M, 8/9 for N, T and 4, 7/9
// for L and the other digits but 1 (5/9), each with the third of a height between letters:
// a label such as "M12" inks 2 heights (0.67 a character), a table cell such as
// "Ø219.0×8.0" 0.87. 7/8 covers the ink of every text the drawing writes.
constexpr double kLatinAdvance = 0.875;
// Labels side by side stay this many of their heights apart, so that a tray number and the
// label beside it read as two words (LibreCAD leaves a third of a height between letters).
constexpr double kWordGap = 0.5;

// Width of a text of one line in heights: a full height for a CJK character.
double text_units(const QString& text) {
    double units = 0;
    for (QChar ch : text)
        units += ch.unicode() < 0x2E80 ? kLatinAdvance : 1.0;
    return units;
}

// The width of a label in heights: for each character the wider of LibreCAD's (as for every
// text above) and that of the drawing's CJK font. A reader that draws the template's fonts
// with the shipped Source Han Sans SC sets its em at 1/0.72 of the text height, as the
// program's own plot does, so that digits and capitals stand one text height tall; its
// advances, in thousandths of the em, regular and bold: digits 555 and 589, M 812 and 854,
// N 722 and 749, T 599 and 625, L 543 and 578. The bold ones, the wider, are taken: M and N
// are wider than LibreCAD draws them.
double label_units(const QString& text) {
    constexpr double kEmPerHeight = 1 / 0.72;
    double units = 0;
    for (QChar ch : text) {
        double cjk = 0;
        switch (ch.unicode()) {
        case 'M':
            cjk = 0.854;
            break;
        case 'N':
            cjk = 0.749;
            break;
        case 'T':
            cjk = 0.625;
            break;
        case 'L':
            cjk = 0.578;
            break;
        default:
            cjk = ch >= QLatin1Char('0') && ch <= QLatin1Char('9') ? 0.589 : 0.0;
            break;
        }
        units += std::max(text_units(QString(ch)), cjk * kEmPerHeight);
    }
    return units;
}

// The corners of a text box of width w and height h with its lower left corner at
// origin + along·x0 + up·y0.
void add_text(Boxer& b, V origin, V along, double w, double h, double x0, double y0) {
    const V up{-along.y, along.x};
    for (double dx : {x0, x0 + w})
        for (double dy : {y0, y0 + h})
            b.add(origin + along * dx + up * dy);
}

// The direction a text along u is read in: left to right, or bottom to top.
V readable(V u) {
    if (u.x < -1e-9 || (std::fabs(u.x) <= 1e-9 && u.y < 0))
        return {-u.x, -u.y};
    return u;
}

V unit(V a) {
    const double l = std::hypot(a.x, a.y);
    return l > 0 ? a * (1 / l) : V{1, 0};
}

// Direction of the dimension, and the two ends of its dimension line, at full size.
void dim_frame(const cad::SketchEntity& e, V& u, V& e1, V& e2) {
    u = e.kind == cad::SketchKind::DimRotated ? V{std::cos(e.rotation), std::sin(e.rotation)}
                                              : unit(v(e.b) - v(e.a));
    const V n{-u.y, u.x};
    e1 = v(e.a) + n * dot(v(e.c) - v(e.a), n);
    e2 = v(e.b) + n * dot(v(e.c) - v(e.b), n);
}

// Point i of n + 1 points spaced evenly in parameter along an elliptical arc, at full size.
V ellipse_point(const cad::SketchEntity& e, int i, int n) {
    const V major = v(e.b);
    const V minor = V{-major.y, major.x} * e.ratio;
    double end = e.end_angle;
    while (end <= e.start_angle)
        end += 2 * M_PI;
    const double t = e.start_angle + (end - e.start_angle) * i / n;
    return v(e.a) + major * std::cos(t) + minor * std::sin(t);
}

void add_arc(Boxer& b, V c, double r, double start, double end) {
    const double two_pi = 2 * M_PI;
    double sweep = std::fmod(end - start, two_pi);
    if (sweep <= 0)
        sweep += two_pi;
    b.add(c + V{std::cos(start), std::sin(start)} * r);
    b.add(c + V{std::cos(start + sweep), std::sin(start + sweep)} * r);
    for (int q = -8; q <= 8; ++q) {
        const double a = q * M_PI / 2;
        if (a > start && a < start + sweep)
            b.add(c + V{std::cos(a), std::sin(a)} * r);
    }
}

// Where a dimension's text goes on paper: its middle, the direction it reads in and its
// width. Place 0 is the style's, beside the dimension line; the others move it out of the
// way: 1 to the far side of the line, 2 and 3 beyond either end of the line, 4 and on
// further out on the far side, one text height and a gap at a time.
struct DimText {
    V middle;
    V along;
    double width;
};

constexpr int kPlaces = 12;

DimText dim_text_at(const cad::SketchEntity& e, int SCfactor, int place) {
    const double k = 1.0 / SCfactor;
    V u, e1, e2;
    dim_frame(e, u, e1, e2);
    // An aligned dimension's text stands at the foot of its text position on the line, a
    // rotated one's in the middle of the line.
    const V foot =
        (e.kind == cad::SketchKind::DimRotated ? (e1 + e2) * 0.5 : e1 + u * dot(v(e.c) - e1, u)) *
        k;
    const V r = readable(u);
    const V up{-r.y, r.x};
    const double h = kDimTextHeight;
    const double w = text_units(dimension_shown_text(e)) * h;
    const double lift = kDimTextGap + h / 2;
    if (place == 0)
        return {foot + up * lift, r, w};
    if (place == 2 || place == 3) {
        // The ends of the line in reading order, and the text past one of them.
        const double s1 = dot(e1 * k, r), s2 = dot(e2 * k, r);
        const double reach = w / 2 + kDimArrowSize + kDimTextGap;
        const double s0 = dot(foot, r);
        const double along = place == 2 ? std::min(s1, s2) - reach : std::max(s1, s2) + reach;
        return {foot + r * (along - s0) + up * lift, r, w};
    }
    const int lane = place == 1 ? 0 : place - 3;
    return {foot - up * (lift + lane * (h + kDimTextGap)), r, w};
}

Box text_box(const DimText& t) {
    Boxer b;
    add_text(b, t.middle, t.along, t.width, kDimTextHeight, -t.width / 2, -kDimTextHeight / 2);
    return b.box();
}

Box dim_text_box(const cad::SketchEntity& e, int SCfactor) {
    if (!e.text_placed)
        return text_box(dim_text_at(e, SCfactor, 0));
    DimText t = dim_text_at(e, SCfactor, 0);
    t.middle = v(e.text_at) * (1.0 / SCfactor);
    return text_box(t);
}

// Texts closer than this look run together, paper mm; a little less than the gap between a
// dimension text and its own line, so a text beside a chain of dimension lines stays.
constexpr double kTextGap = 0.8;
// How close a dimension text may come to a drawn line, paper mm.
constexpr double kLineGap = 0.3;

// Whether the segment a-b runs through the inside of the box (Liang-Barsky clipping).
bool segment_crosses(const Box& box, V a, V b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(p[i]) < 1e-12) {
            if (q[i] <= 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 >= t1)
            return false;
    }
    return true;
}

// The drawn geometry of the column on paper: lines, the tray symbols' lines, circles, and
// arcs and ellipses as short straight pieces.
class Geometry {
public:
    // All: everything drawn, which a dimension text keeps clear of. Outlines: all but the
    // centre lines and the tray symbols; Trays: the tray symbols alone; Dimensions: the
    // dimensions' lines, extension lines and arrowheads. A label keeps clear of these three
    // and stands beside its centre line by design.
    enum Which { All, Outlines, Trays, Dimensions };

    Geometry(const cad::Sketch& ms, int SCfactor, Which which = All) {
        const double k = 1.0 / SCfactor;
        for (const cad::SketchEntity& e : ms.entities()) {
            if (which == Dimensions) {
                if (e.kind == cad::SketchKind::DimAligned || e.kind == cad::SketchKind::DimRotated)
                    add_dimension(e, k);
                continue;
            }
            const bool tray = e.kind == cad::SketchKind::BlockRef;
            if ((which == Outlines && (e.layer == kLayerCentre || tray)) ||
                (which == Trays && !tray))
                continue;
            switch (e.kind) {
            case cad::SketchKind::Line:
                add(v(e.a) * k, v(e.b) * k);
                break;
            case cad::SketchKind::Polyline:
                for (std::size_t i = 1; i < e.points.size(); ++i)
                    add(v(e.points[i - 1]) * k, v(e.points[i]) * k);
                break;
            case cad::SketchKind::Circle:
                circles_.push_back({v(e.a) * k, e.radius * k});
                break;
            case cad::SketchKind::Arc: {
                double sweep = std::fmod(e.end_angle - e.start_angle, 2 * M_PI);
                if (sweep <= 0)
                    sweep += 2 * M_PI;
                const int n = std::max(4, static_cast<int>(std::ceil(sweep / (M_PI / 32))));
                const V c = v(e.a) * k;
                const double r = e.radius * k;
                for (int i = 0; i < n; ++i) {
                    const double a0 = e.start_angle + sweep * i / n;
                    const double a1 = e.start_angle + sweep * (i + 1) / n;
                    add(c + V{std::cos(a0), std::sin(a0)} * r,
                        c + V{std::cos(a1), std::sin(a1)} * r);
                }
                break;
            }
            case cad::SketchKind::Ellipse: {
                const int n = 128;
                for (int i = 0; i < n; ++i)
                    add(ellipse_point(e, i, n) * k, ellipse_point(e, i + 1, n) * k);
                break;
            }
            case cad::SketchKind::BlockRef: {
                const double dir = e.text == QStringLiteral("奇数板") ? -1.0 : 1.0;
                for (const auto& l : tray_symbol_lines(dir)) {
                    // The symbol's own direction is in its block; the reference scales it.
                    const V p1 = v(e.a) + V{l[0] * e.sx, l[1] * e.sy};
                    const V p2 = v(e.a) + V{l[2] * e.sx, l[3] * e.sy};
                    add(p1 * k, p2 * k);
                }
                break;
            }
            default:
                break;
            }
        }
    }

    // Whether a drawn line, circle or arc runs through the box grown by gap; of the
    // dimension own, only its extension lines count: its text stands beside its line and
    // arrowheads.
    bool crosses(const Box& b, double gap, const cad::SketchEntity* own = nullptr) const {
        const Box g{b.x1 - gap, b.y1 - gap, b.x2 + gap, b.y2 + gap};
        for (const Segment& s : segments_) {
            if (s.along_line && s.owner == own)
                continue;
            if (s.box.overlaps(g, 0) && segment_crosses(g, s.a, s.b))
                return true;
        }
        for (const auto& [c, r] : circles_) {
            const double nx = std::clamp(c.x, g.x1, g.x2) - c.x;
            const double ny = std::clamp(c.y, g.y1, g.y2) - c.y;
            const double fx = std::max(std::fabs(g.x1 - c.x), std::fabs(g.x2 - c.x));
            const double fy = std::max(std::fabs(g.y1 - c.y), std::fabs(g.y2 - c.y));
            if (std::hypot(nx, ny) < r && std::hypot(fx, fy) > r)
                return true;
        }
        return false;
    }

private:
    // A dimension as the CAD engine draws it on paper: extension lines from just off their
    // origins to just past the dimension line, the line, and closed arrowheads a sixth of
    // their length wide each way, inside the line where it has room for both, else outside
    // it on run-on lines twice their length.
    void add_dimension(const cad::SketchEntity& e, double k) {
        owner_ = &e;
        along_line_ = false;
        V u, e1, e2;
        dim_frame(e, u, e1, e2);
        e1 = e1 * k;
        e2 = e2 * k;
        for (const auto& [origin, end] : {std::pair{v(e.a) * k, e1}, std::pair{v(e.b) * k, e2}}) {
            const double l = std::hypot(end.x - origin.x, end.y - origin.y);
            if (l > kDimExtOffset) {
                const V w = (end - origin) * (1 / l);
                add(origin + w * kDimExtOffset, end + w * kDimExtExtend);
            }
        }
        along_line_ = true;
        add(e1, e2);
        const double length = std::hypot(e2.x - e1.x, e2.y - e1.y);
        const V d = length > 0 ? (e2 - e1) * (1 / length) : u;
        const double a = kDimArrowSize;
        const auto arrow = [&](V tip, V toward) {
            const V n{-toward.y, toward.x};
            const V base = tip + toward * a;
            const V p = base + n * (a / 6), q = base - n * (a / 6);
            add(tip, p);
            add(p, q);
            add(q, tip);
        };
        if (length >= 2 * a) {
            arrow(e1, d);
            arrow(e2, d * -1);
        } else {
            arrow(e1, d * -1);
            arrow(e2, d);
            add(e1 - d * (2 * a), e1);
            add(e2, e2 + d * (2 * a));
        }
        owner_ = nullptr;
        along_line_ = false;
    }

    void add(V a, V b) {
        Boxer bx;
        bx.add(a);
        bx.add(b);
        segments_.push_back({bx.box(), a, b, owner_, along_line_});
    }

    // A drawn piece; a dimension's also names its dimension and whether it lies along the
    // dimension line (the line, its run-on lines, its arrowheads) or is an extension line.
    struct Segment {
        Box box;
        V a, b;
        const cad::SketchEntity* owner;
        bool along_line;
    };
    const cad::SketchEntity* owner_ = nullptr;
    bool along_line_ = false;
    struct Ring {
        V c;
        double r;
    };
    std::vector<Segment> segments_;
    std::vector<Ring> circles_;
};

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

// Labels are drawn kTextHeight high at full size; where the scale would print that smaller
// than kLabelMinPaperHeight, they are drawn that high on paper instead.
void raise_labels_to_print(cad::Sketch& ms, int SCfactor) {
    const double least = kLabelMinPaperHeight * SCfactor;
    for (cad::SketchEntity& e : ms.entities()) {
        if (e.kind == cad::SketchKind::MText && e.height < least)
            e.height = least;
    }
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

    // Left of the shell in lanes as wide as a label of three characters, each ending a
    // word's gap short of the wall or of the lane before it: the side away from the
    // dimension chain.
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
// How many lanes left of the shell a label may go out to: a column with a tray spacing under
// half a label's height and a manhole on every tray needs four for its numbers and its
// manhole labels.
constexpr int kOutsideLanes = 8;

Band near_band(const std::vector<double>& levels, std::size_t j, double SCfactor) {
    const double inf = std::numeric_limits<double>::infinity();
    const double own = levels[j];
    Band b{-inf, inf};
    if (j > 0) {
        const double half = (levels[j - 1] - own) / 2;
        b.hi = own + half - std::min(kNearMargin * SCfactor, half / 4);
    }
    if (j + 1 < levels.size()) {
        const double half = (own - levels[j + 1]) / 2;
        b.lo = own - half + std::min(kNearMargin * SCfactor, half / 4);
    }
    return b;
}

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
    for (int lane = 0; lane < kOutsideLanes; ++lane) {
        for (double d : {0.0, 0.5 * up, -0.5 * down, 0.9 * up, -0.9 * down})
            out.push_back({r.outside(lane), level + d});
    }
    return out;
}

// A manhole label's places, the band its middle keeps within left to the caller: beside its
// circle level with its centre, past its diameter dimension's arrows; beside the circle just
// over or just under the dimension line; above or below the circle where the spacing leaves
// room; beside it further up or down; outside the shell at the circle's height, else just
// over or under the dimension line's height, else a little further up or down.
std::vector<V> manhole_label_places(const cad::SketchEntity* diameter, V given, const Band& band,
                                    const LabelRoom& r) {
    const double w = r.w, h = r.h;
    double cx = 0, radius = 0;
    if (diameter) {
        cx = (diameter->a.x + diameter->b.x) / 2;
        radius = std::fabs(diameter->b.x - diameter->a.x) / 2;
    }
    // Where the dimension line is too short for its arrows they stand outside it on run-on
    // lines twice their length.
    const double arrows = 2 * kDimArrowSize * r.SCfactor;
    const double reach = 2 * radius >= arrows ? radius : radius + arrows;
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
    r.within(out, {given.x, y + radius + r.gap + h});
    r.within(out, {given.x, y - radius - r.gap});
    for (int j = 1; j <= 3; ++j) {
        r.within(out, {cx + radius + r.word, y + off + h + j * (h + r.gap)});
        r.within(out, {cx + radius + r.word, y - off - j * (h + r.gap)});
    }
    const double up = std::min(band.hi - y, 2 * h), down = std::min(y - band.lo, 2 * h);
    for (int lane = 0; lane < kOutsideLanes; ++lane) {
        const double x = r.outside(lane);
        out.push_back({x, y + h / 2});
        out.push_back({x, y + off + h});
        out.push_back({x, y - off});
        for (double f : {0.3, 0.6, 0.9}) {
            out.push_back({x, y + h / 2 + f * up});
            out.push_back({x, y + h / 2 - f * down});
        }
    }
    return out;
}

// A nozzle tag's places: where the drawing puts it, under the nozzle's axis, on the right of
// a nozzle pointing right or up; left of its flange, as far from it, for a nozzle pointing
// left; then above the axis or level with it; stepped up or down a line at a time; and
// further out, away from the vessel, past the dimension lines beside it.
std::vector<V> tag_places(V given, const LabelRoom& r) {
    const double w = r.w, h = r.h;
    const bool left = given.x < 0 && (r.R <= 0 || given.x < -r.R);
    const V mirrored{given.x - w, given.y};
    const V further{mirrored.x - r.lane_width, given.y};
    std::vector<V> out;
    std::vector<V> starts = left ? std::vector<V>{mirrored, further, given} : std::vector<V>{given};
    if (left) {
        out.push_back(mirrored);
        out.push_back(further);
    }
    for (int j = 1; j <= 3; ++j) {
        for (const V& c : starts) {
            out.push_back({c.x, c.y + j * (h + r.gap)});
            out.push_back({c.x, c.y - j * (h + r.gap)});
        }
    }
    const V base = left ? mirrored : given;
    const double step = (w / 2 + r.word) * (left ? -1 : 1);
    for (int s = 0; s <= 24; ++s) {
        for (double dy : {h / 2, h, 0.0})
            out.push_back({base.x + s * step, base.y + dy});
    }
    return out;
}

// Moves the labels of the drawing that would touch a label placed before them, a drawn
// outline (the shell, a head, a nozzle, a manhole circle, the tray plates and downcomers) or
// a dimension's line, extension line or arrowhead, as a draughtsman would: a tray number to
// the other side of the column's axis or of its tray line, a manhole label beside, above or
// below its circle, a nozzle's tag above or below its axis or further out, and where the
// shell is too narrow or crowded, outside it on the left, the side away from the dimension
// chain. A tray number stays nearer its own tray line than any other. A label with no place
// clear of everything takes the first place clear of the other labels (a tray number one
// still near its line, if there is one). A tray number with no room anywhere is left out: its
// tray stands between its numbered neighbours, and the dimension chain gives its spacing.
// Returns the boxes of the labels kept.
std::vector<Box> place_labels(cad::Sketch& ms, int SCfactor) {
    const double k = 1.0 / SCfactor;
    const Geometry outlines(ms, SCfactor, Geometry::Outlines);
    const Geometry trays(ms, SCfactor, Geometry::Trays);
    const Geometry dimensions(ms, SCfactor, Geometry::Dimensions);
    auto& entities = ms.entities();
    // The shell is drawn first, its top tangent line from wall to wall.
    const double R = !entities.empty() && entities.front().kind == cad::SketchKind::Line
                         ? std::fabs(entities.front().a.x)
                         : 0.0;
    // The tray levels, top down, as the tray symbols are drawn; the manholes' levels, top
    // down, from their diameter dimensions, each drawn right before its label.
    std::vector<double> levels, manholes;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const cad::SketchEntity& e = entities[i];
        if (e.kind == cad::SketchKind::BlockRef)
            levels.push_back(e.a.y);
        if (i > 0 && e.kind == cad::SketchKind::MText && label_kind(e.text) == LabelKind::Manhole &&
            entities[i - 1].kind == cad::SketchKind::DimAligned)
            manholes.push_back(entities[i - 1].a.y);
    }
    std::sort(manholes.begin(), manholes.end(), std::greater<>());
    std::vector<Box> placed;
    std::vector<bool> dropped(entities.size(), false);
    double paper_gap = 0, word_gap = 0;
    const auto clear = [&](const Box& b) {
        for (const Box& p : placed) {
            if (b.x1 < p.x2 + word_gap && p.x1 < b.x2 + word_gap && b.y1 < p.y2 + paper_gap &&
                p.y1 < b.y2 + paper_gap)
                return false;
        }
        return true;
    };
    std::size_t trays_seen = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        cad::SketchEntity& e = entities[i];
        if (e.kind == cad::SketchKind::BlockRef)
            ++trays_seen;
        if (e.kind != cad::SketchKind::MText)
            continue;
        LabelRoom room;
        room.R = R;
        room.SCfactor = SCfactor;
        room.h = e.height;
        room.w = label_units(e.text) * room.h;
        // Labels keep apart by the texts' gap, or by a third of their height where the scale
        // makes them smaller than that on paper.
        paper_gap = std::min(kTextGap, room.h * k / 3);
        word_gap = std::max(paper_gap, kWordGap * room.h * k);
        room.gap = paper_gap * SCfactor;
        room.word = word_gap * SCfactor;
        room.clearance = 1.5 * kLineGap * SCfactor;
        room.lane_width = 3 * kLatinAdvance * room.h + room.word;
        const V given = v(e.a);
        const LabelKind kind = label_kind(e.text);
        std::vector<V> candidates;
        constexpr double inf = std::numeric_limits<double>::infinity();
        const Band anywhere{-inf, inf};
        // The bands the label's middle is tried within, in order: the preferred ones clear of
        // the labels, the outlines and the dimensions, the last of them then also clear of
        // the labels alone, then anywhere clear of the labels.
        std::vector<Band> bands;
        // The tray's symbol comes right before its number, the manhole mark's diameter
        // dimension right before its label.
        const cad::SketchEntity* before = i > 0 ? &entities[i - 1] : nullptr;
        if (kind == LabelKind::TrayNumber && before && before->kind == cad::SketchKind::BlockRef) {
            const Band band = near_band(levels, trays_seen - 1, SCfactor);
            bands = {band};
            candidates = tray_number_places(*before, given, band, room);
        } else if (kind == LabelKind::Manhole) {
            // Nearer its own circle than any other manhole's, and where it can be, in the
            // circle's own tray spacing, no tray line between the two.
            Band band = anywhere;
            const bool dim = before && before->kind == cad::SketchKind::DimAligned;
            if (dim) {
                const double y = before->a.y;
                const auto at = std::find(manholes.begin(), manholes.end(), y);
                band =
                    near_band(manholes, static_cast<std::size_t>(at - manholes.begin()), SCfactor);
                Band space = band;
                const double margin = kNearMargin * SCfactor;
                for (double level : levels) {
                    if (level > y)
                        space.hi = std::min(space.hi, level - margin);
                    else if (level < y)
                        space.lo = std::max(space.lo, level + margin);
                }
                bands.push_back(space);
            }
            bands.push_back(band);
            candidates = manhole_label_places(dim ? before : nullptr, given, band, room);
        } else if (kind == LabelKind::Tag) {
            candidates = tag_places(given, room);
        } else {
            candidates = {given};
        }
        if (bands.empty())
            bands.push_back(anywhere);
        std::vector<std::pair<Band, bool>> passes;
        for (const Band& band : bands)
            passes.emplace_back(band, true);
        passes.emplace_back(bands.back(), false);
        passes.emplace_back(anywhere, false);
        bool kept = false;
        for (const auto& [band, drawn_clear] : passes) {
            for (const V& c : candidates) {
                if (!band.holds(c.y - room.h / 2))
                    continue;
                const Box b = label_box(c, room.w, room.h, k);
                if (!clear(b))
                    continue;
                if (drawn_clear && (outlines.crosses(b, kLineGap) || trays.crosses(b, kLineGap) ||
                                    dimensions.crosses(b, kLineGap)))
                    continue;
                e.a = {c.x, c.y, e.a.z};
                placed.push_back(b);
                kept = true;
                break;
            }
            if (kept)
                break;
        }
        if (!kept) {
            if (kind == LabelKind::TrayNumber)
                dropped[i] = true;
            else
                placed.push_back(label_box(given, room.w, room.h, k));
        }
    }
    std::size_t n = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (!dropped[i]) {
            if (n != i)
                entities[n] = std::move(entities[i]);
            ++n;
        }
    }
    entities.resize(n);
    return placed;
}

// The places a dimension's text is tried at, in order. Across the line: the style's side,
// the far side, then further out on the far side one text height and a gap at a time. Along
// the line, on each of these: at the foot of the text position, slid to either side of the
// foot while still over the line (clear of a centre line through the foot), then just past
// either end of the line (past the arrows where they stand outside). The first two across
// positions are tried over the line before beyond its ends.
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
    for (double d : {slide, -slide}) {
        if (s0 + d - w / 2 >= s1 && s0 + d + w / 2 <= s2)
            over.push_back(d);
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

// A dimension's line on paper: its ends, its box, and whether it is part of a chain, a row
// of dimension lines in one vertical line (the spacings beside the shell).
struct DimLine {
    cad::SketchEntity* owner;
    V a, b;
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
        lines.push_back({&e, e1 * k, e2 * k, b.box(), std::fabs(u.x) < 1e-9, false});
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

double point_segment(V p, V a, V b) {
    const V d = b - a;
    const double ll = dot(d, d);
    const double t = ll > 0 ? std::clamp(dot(p - a, d) / ll, 0.0, 1.0) : 0.0;
    const V q = a + d * t - p;
    return std::hypot(q.x, q.y);
}

// Whether the middle m of a chain text is nearer its own line than any other dimension's.
// A collinear line over the same stretch (the skirt's over the bottom head's) is the same
// line to the reader.
bool nearest_own(V m, const DimLine& own, const std::vector<DimLine>& lines) {
    const double d = point_segment(m, own.a, own.b);
    const double lo = std::min(own.a.y, own.b.y), hi = std::max(own.a.y, own.b.y);
    for (const DimLine& l : lines) {
        if (l.owner == own.owner)
            continue;
        if (l.vertical && std::fabs(l.a.x - own.a.x) < 1e-6 && std::min(l.a.y, l.b.y) < hi - 1e-9 &&
            lo < std::max(l.a.y, l.b.y) - 1e-9)
            continue;
        if (point_segment(m, l.a, l.b) <= d + 1e-9)
            return false;
    }
    return true;
}

// The places of a chain text, all level with its span and nearer its line than any other:
// beside the line on the style's side at the foot of its text position, slid along while
// over the line; then the same on the far side; then in lanes further out on the style's
// side, then on the far side.
std::vector<DimText> chain_text_places(const cad::SketchEntity& e, const DimLine& own,
                                       const std::vector<DimLine>& lines, int SCfactor) {
    const DimText given = dim_text_at(e, SCfactor, 0);
    const V r = given.along;
    const V up{-r.y, r.x};
    const double w = given.width;
    const double s1 = std::min(dot(own.a, r), dot(own.b, r));
    const double s2 = std::max(dot(own.a, r), dot(own.b, r));
    const double lift = kDimTextGap + kDimTextHeight / 2;
    // The foot of the text on the line, kept within the span.
    const V on_line = given.middle - up * lift;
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
    for (double a : across) {
        for (double d : along) {
            const DimText t{foot + up * a + r * d, r, w};
            if (nearest_own(t.middle, own, lines))
                out.push_back(t);
        }
    }
    return out;
}

// A manhole circle on paper.
struct ManholeCircle {
    V c;
    double r;
};

std::vector<ManholeCircle> manhole_circles(const cad::Sketch& ms, int SCfactor) {
    const double k = 1.0 / SCfactor;
    std::vector<ManholeCircle> out;
    for (const cad::SketchEntity& e : ms.entities()) {
        if (e.kind == cad::SketchKind::Circle)
            out.push_back({v(e.a) * k, e.radius * k});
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

// The places of a diameter text within kDiameterReach of its circle: the style's, then the
// nearest to the circle first, the side away from the dimension chain before the chain's,
// level with its centre line before above or below it.
std::vector<DimText> diameter_text_places(const cad::SketchEntity& e, const ManholeCircle& c,
                                          int SCfactor) {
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
        return std::max(0.0, std::hypot(dx, dy) - c.r);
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
    std::vector<DimText> out{given};
    for (const auto& [key, t] : near)
        out.push_back(t);
    return out;
}
} // namespace

void keep_texts_apart(cad::Sketch& ms, int SCfactor) {
    raise_labels_to_print(ms, SCfactor);
    place_dimension_texts(ms, SCfactor, place_labels(ms, SCfactor));
}

void place_dimension_texts(cad::Sketch& ms, int SCfactor, std::vector<Box> placed) {
    const Geometry geometry(ms, SCfactor);
    const Geometry dimensions(ms, SCfactor, Geometry::Dimensions);
    const std::vector<DimLine> lines = dimension_lines(ms, SCfactor);
    const std::vector<ManholeCircle> circles = manhole_circles(ms, SCfactor);
    // Clear of the texts placed, the other dimension lines, the drawing and every
    // dimension's lines; of its own dimension, of the extension lines, and where touching is
    // false of its line and arrowheads too.
    const auto clear = [&](const DimLine& own, const Box& b, bool touching) {
        for (const Box& p : placed) {
            if (b.overlaps(p, kTextGap))
                return false;
        }
        for (const DimLine& l : lines) {
            if (l.owner != own.owner && b.overlaps(l.box, kTextGap))
                return false;
        }
        return !geometry.crosses(b, kLineGap) &&
               !dimensions.crosses(b, kLineGap, touching ? own.owner : nullptr);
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
    // The diameters dimensioned so far, and the dimensions left out.
    std::vector<double> shown_diameters;
    std::vector<const cad::SketchEntity*> dropped;
    // The chain's texts first: they have only the lanes beside the chain, and every one of
    // them stays. A text that would run past its own extension lines or across another's
    // (a head's text across the skirt's, where the skirt is the shorter) has only the lanes
    // right of the chain beyond the extension lines' overshoot: those first, top down, each
    // in the first lane clear, which takes no more lanes than the most of them at one height
    // (chain_right_lanes); then the others, the more a text overhangs its span the fewer
    // places it has.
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
    const auto beyond_lines = [&](const DimLine* l) {
        return std::find(beyond.begin(), beyond.end(), l) != beyond.end();
    };
    std::stable_sort(order.begin(), order.end(), [&](const DimLine* x, const DimLine* y) {
        const bool bx = beyond_lines(x), by = beyond_lines(y);
        if (bx != by)
            return bx;
        if (bx)
            return middle(x) > middle(y);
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
        std::vector<DimText> places;
        const ManholeCircle* circle = own.chain ? nullptr : circle_of(own, circles);
        if (own.chain)
            places = chain_text_places(e, own, lines, SCfactor);
        else if (circle)
            places = diameter_text_places(e, *circle, SCfactor);
        const std::size_t own_places = places.size();
        // The general places follow for a text that found none of its own.
        for (DimText& t : dim_text_places(e, SCfactor))
            places.push_back(t);
        std::size_t i = first_clear(own, places, 0, own_places);
        if (i == own_places)
            i = first_clear(own, places, own_places, places.size());
        // Where manholes stand too close for a diameter text beside each, a manhole whose
        // diameter another one shows goes without: the nozzle table gives the size too.
        if (circle && i >= own_places) {
            dropped.push_back(&e);
            continue;
        }
        if (circle)
            shown_diameters.push_back(circle->r);
        put(e, places, i);
    }
    // A diameter that no manhole could show beside its circle is shown by the first of them,
    // at the nearest clear place.
    for (auto d = dropped.begin(); d != dropped.end();) {
        const DimLine& own = *std::find_if(lines.begin(), lines.end(),
                                           [&](const DimLine& l) { return l.owner == *d; });
        const double r = circle_of(own, circles)->r;
        if (std::any_of(shown_diameters.begin(), shown_diameters.end(),
                        [&](double s) { return std::fabs(s - r) < 1e-9; })) {
            ++d;
            continue;
        }
        shown_diameters.push_back(r);
        const std::vector<DimText> places = dim_text_places(*own.owner, SCfactor);
        put(*own.owner, places, first_clear(own, places, 0, places.size()));
        d = dropped.erase(d);
    }
    auto& entities = ms.entities();
    entities.erase(std::remove_if(entities.begin(), entities.end(),
                                  [&](const cad::SketchEntity& e) {
                                      return std::find(dropped.begin(), dropped.end(), &e) !=
                                             dropped.end();
                                  }),
                   entities.end());
}

QString dimension_shown_text(const cad::SketchEntity& e) {
    V u, e1, e2;
    dim_frame(e, u, e1, e2);
    QString t = QString::number(std::fabs(dot(e2 - e1, u)), 'f', 0);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    if (e.text.isEmpty())
        return t;
    QString shown = e.text;
    return shown.replace(QLatin1String("<>"), t);
}

bool dimension_text_fits(const QString& text, double paper_length) {
    return dimension_text_length(text) + 2 * kTextGap <= paper_length;
}

double dimension_text_length(const QString& text) {
    return text_units(text) * kDimTextHeight;
}

Box paper_box(const cad::SketchEntity& e, int SCfactor) {
    const double k = 1.0 / SCfactor;
    Boxer b;
    switch (e.kind) {
    case cad::SketchKind::Line:
        b.add(v(e.a) * k);
        b.add(v(e.b) * k);
        break;
    case cad::SketchKind::Polyline:
        for (const cad::Point& p : e.points)
            b.add(v(p) * k);
        break;
    case cad::SketchKind::Regen:
    case cad::SketchKind::Wait:
    case cad::SketchKind::Explode:
        break;
    case cad::SketchKind::Circle:
        b.add((v(e.a) - V{e.radius, e.radius}) * k);
        b.add((v(e.a) + V{e.radius, e.radius}) * k);
        break;
    case cad::SketchKind::Arc:
        add_arc(b, v(e.a) * k, e.radius * k, e.start_angle, e.end_angle);
        break;
    case cad::SketchKind::Ellipse: {
        const int steps = 90;
        for (int i = 0; i <= steps; ++i)
            b.add(ellipse_point(e, i, steps) * k);
        break;
    }
    case cad::SketchKind::MText: {
        // Attached at its top left corner, as the drawing adds it.
        const double h = e.height * k;
        add_text(b, v(e.a) * k, {1, 0}, label_units(e.text) * h, h, 0, -h);
        break;
    }
    case cad::SketchKind::BlockRef: {
        // The symbol spans the column from its wall inwards and reaches about a spacing down.
        const double across = 10 * e.sx * (e.a.x < 0 ? 1 : -1);
        b.add(v(e.a) * k);
        b.add((v(e.a) + V{across, -10 * e.sy}) * k);
        b.add((v(e.a) + V{0, e.sy}) * k);
        break;
    }
    case cad::SketchKind::DimAligned:
    case cad::SketchKind::DimRotated: {
        V u, e1, e2;
        dim_frame(e, u, e1, e2);
        const V n{-u.y, u.x};
        // Extension lines from their origins to a little past the dimension line, arrows on
        // it; in paper mm.
        for (const auto& [origin, end] : {std::pair{v(e.a), e1}, std::pair{v(e.b), e2}}) {
            const V o = origin * k, p = end * k;
            const V out = unit(p - o);
            b.add(o);
            b.add(p + out * kDimExtExtend);
            b.add(p + n * (kDimArrowSize / 2));
            b.add(p - n * (kDimArrowSize / 2));
        }
        const Box t = dim_text_box(e, SCfactor);
        b.add({t.x1, t.y1});
        b.add({t.x2, t.y2});
        break;
    }
    }
    return b.box();
}

bool column_fits(const cad::Sketch& column, int SCfactor, const FrameLayout& frame,
                 const cad::Point& frame_at) {
    const Box border{frame.border.x1 + frame_at.x, frame.border.y1 + frame_at.y,
                     frame.border.x2 + frame_at.x, frame.border.y2 + frame_at.y};
    const Box tables{frame.tables.x1 + frame_at.x, frame.tables.y1 + frame_at.y,
                     frame.tables.x2 + frame_at.x, frame.tables.y2 + frame_at.y};
    for (const cad::SketchEntity& e : column.entities()) {
        if (e.is_step())
            continue;
        const Box b = paper_box(e, SCfactor);
        if (!b.inside(border) || b.overlaps(tables, kTablesClearance))
            return false;
    }
    return true;
}

} // namespace condition_diagram
