#pragma once

// What a text's box and a dimension's drawn lines are on paper: how wide a text is read, the
// box a label or a dimension text covers, the places a dimension text can be put at, and the
// column's drawn geometry (outlines, tray symbols, and every dimension as the CAD engine
// draws it) that a text must keep clear of. The label and dimension-text places are worked
// out from these.

#include "cad/sketch.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/sheet_frames.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace condition_diagram {

// The box an entity of the full-size drawing covers on paper once the drawing is shrunk to
// 1:SCfactor about the origin, in paper mm: lines, arcs and labels shrink with the drawing,
// a dimension's text, arrows and extension-line overshoot keep their paper sizes. Texts are
// measured as wide as the widest reader draws them (7/8 of the height for a Latin character,
// a full height for a CJK one; a label's M and N as wide as the drawing's CJK font draws
// them). A tray symbol spans the column from the wall it stands on.
Box paper_box(const cad::SketchEntity& e, int SCfactor);
// The paper box of the entities from .. to - 1 together.
Box paper_box(const std::vector<cad::SketchEntity>& entities, std::size_t from, std::size_t to,
              int SCfactor);
// Whether entity i is a nozzle's tag: a nozzle is drawn as eight lines, the last four its
// flange, right before its tag.
bool nozzle_tag(const std::vector<cad::SketchEntity>& entities, std::size_t i);

// The text a dimension shows: its measured full-size length with no decimals, standing for
// "<>" in its override text when it has one.
QString dimension_shown_text(const cad::SketchEntity& dim);

// Whether a dimension text stands over a dimension line of the given paper length with a
// text's gap to spare at both ends.
bool dimension_text_fits(const QString& text, double paper_length);

// How long a dimension text is on paper, mm, as wide as the widest reader draws it.
double dimension_text_length(const QString& text);

// The pieces the label and dimension-text places share.
namespace text_boxes {

struct V {
    double x, y;
};

inline V operator+(V a, V b) {
    return {a.x + b.x, a.y + b.y};
}
inline V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
inline V operator*(V a, double k) {
    return {a.x * k, a.y * k};
}
// The length of (x, y): the plain square root, for the distances measured between texts and
// lines many thousand times a drawing; std::hypot's guard against overflow, which millimetres
// on paper never come near, costs several times as much.
inline double length(double x, double y) {
    return std::sqrt(x * x + y * y);
}
inline double dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
inline V v(const cad::Point& p) {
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
double text_units(const QString& text);

// The width of a label in heights: for each character the wider of LibreCAD's (as for every
// text above) and that of the drawing's CJK font. A reader that draws the template's fonts
// with the shipped Source Han Sans SC sets its em at 1/0.72 of the text height, as the
// program's own plot does, so that digits and capitals stand one text height tall; its
// advances, in thousandths of the em, regular and bold: digits 555 and 589, M 812 and 854,
// N 722 and 749, T 599 and 625, L 543 and 578. The bold ones, the wider, are taken: M and N
// are wider than LibreCAD draws them.
double label_units(const QString& text);

// The corners of a text box of width w and height h with its lower left corner at
// origin + along·x0 + up·y0.
void add_text(Boxer& b, V origin, V along, double w, double h, double x0, double y0);

// The direction a text along u is read in: left to right, or bottom to top.
V readable(V u);

V unit(V a);

// Direction of the dimension, and the two ends of its dimension line, at full size.
void dim_frame(const cad::SketchEntity& e, V& u, V& e1, V& e2);

// A dimension line as the CAD engine draws it on paper (full size times k): its ends at the
// extension lines, its direction from the first to the second (the dimension's where the line
// has no length), and how far it runs on past each end: twice the arrowheads' length where
// the line is too short for both inside, else nothing.
struct DrawnDimLine {
    V e1, e2, d;
    double run_on;
};
DrawnDimLine drawn_dim_line(const cad::SketchEntity& e, double k);

// Point i of n + 1 points spaced evenly in parameter along an elliptical arc, at full size.
V ellipse_point(const cad::SketchEntity& e, int i, int n);

void add_arc(Boxer& b, V c, double r, double start, double end);

// Where a dimension's text goes on paper: its middle, the direction it reads in and its
// width. Place 0 is the style's, beside the dimension line; the others move it out of the
// way: 1 to the far side of the line, 2 and 3 beyond either end of the line, 4 and on
// further out on the far side, one text height and a gap at a time.
struct DimText {
    V middle;
    V along;
    double width;
};

DimText dim_text_at(const cad::SketchEntity& e, int SCfactor, int place);

Box text_box(const DimText& t);

Box dim_text_box(const cad::SketchEntity& e, int SCfactor);

// Texts closer than this look run together, paper mm; a little less than the gap between a
// dimension text and its own line, so a text beside a chain of dimension lines stays.
constexpr double kTextGap = 0.8;
// How close a dimension text may come to a drawn line, paper mm.
constexpr double kLineGap = 0.3;

// Whether the segment a-b runs through the inside of the box (Liang-Barsky clipping).
bool segment_crosses(const Box& box, V a, V b);
// The distance from the point p to the segment a-b.
double point_segment(V p, V a, V b);
// The distance between the segment a-b and the box, 0 where the segment runs into it.
double segment_box_distance(V a, V b, const Box& box);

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
        index_bands();
    }

    // Whether a drawn line, circle or arc runs through the box grown by gap; of the
    // dimension own, only its extension lines count: its text stands beside its line and
    // arrowheads.
    bool crosses(const Box& b, double gap, const cad::SketchEntity* own = nullptr) const {
        const Box g{b.x1 - gap, b.y1 - gap, b.x2 + gap, b.y2 + gap};
        if (!bands_.empty() && g.y2 >= y0_ && g.y1 <= y1_) {
            for (std::size_t band = band_of(g.y1); band <= band_of(g.y2); ++band) {
                for (std::size_t i : bands_[band]) {
                    const Segment& s = segments_[i];
                    if (s.along_line && s.owner == own)
                        continue;
                    if (s.box.overlaps(g, 0) && segment_crosses(g, s.a, s.b))
                        return true;
                }
            }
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

    // The heights of the level lines drawn across x1..x2 between y1 and y2, on paper.
    std::vector<double> levels_across(double x1, double x2, double y1, double y2) const {
        std::vector<double> out;
        for (const Segment& s : segments_) {
            if (std::fabs(s.a.y - s.b.y) < 1e-9 && s.box.x1 < x2 && x1 < s.box.x2 && s.a.y > y1 &&
                s.a.y < y2)
                out.push_back(s.a.y);
        }
        return out;
    }

private:
    // A dimension as the CAD engine draws it on paper: extension lines from just off their
    // origins to just past the dimension line, the line, and closed arrowheads a sixth of
    // their length wide each way, inside the line where it has room for both, else outside
    // it on run-on lines twice their length.
    void add_dimension(const cad::SketchEntity& e, double k) {
        owner_ = &e;
        along_line_ = false;
        const DrawnDimLine line = drawn_dim_line(e, k);
        const V e1 = line.e1, e2 = line.e2;
        for (const auto& [origin, end] : {std::pair{v(e.a) * k, e1}, std::pair{v(e.b) * k, e2}}) {
            const double l = std::hypot(end.x - origin.x, end.y - origin.y);
            if (l > kDimExtOffset) {
                const V w = (end - origin) * (1 / l);
                add(origin + w * kDimExtOffset, end + w * kDimExtExtend);
            }
        }
        along_line_ = true;
        add(e1, e2);
        const V d = line.d;
        const double a = kDimArrowSize;
        const auto arrow = [&](V tip, V toward) {
            const V n{-toward.y, toward.x};
            const V base = tip + toward * a;
            const V p = base + n * (a / 6), q = base - n * (a / 6);
            add(tip, p);
            add(p, q);
            add(q, tip);
        };
        if (line.run_on == 0) {
            arrow(e1, d);
            arrow(e2, d * -1);
        } else {
            arrow(e1, d * -1);
            arrow(e2, d);
            add(e1 - d * line.run_on, e1);
            add(e2, e2 + d * line.run_on);
        }
        owner_ = nullptr;
        along_line_ = false;
    }

    // The segments by height, in bands kBandHeight high on paper, each segment in every band
    // its box reaches into: a text's box is tested against the few pieces at its height, not
    // every piece of a column hundreds of millimetres tall.
    static constexpr double kBandHeight = 4.0;
    std::size_t band_of(double y) const {
        const double band = std::floor((y - y0_) / kBandHeight);
        return static_cast<std::size_t>(
            std::clamp(band, 0.0, static_cast<double>(bands_.size() - 1)));
    }
    void index_bands() {
        if (segments_.empty())
            return;
        y0_ = segments_.front().box.y1;
        y1_ = segments_.front().box.y2;
        for (const Segment& s : segments_) {
            y0_ = std::min(y0_, s.box.y1);
            y1_ = std::max(y1_, s.box.y2);
        }
        bands_.assign(static_cast<std::size_t>(std::floor((y1_ - y0_) / kBandHeight)) + 1, {});
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            for (std::size_t band = band_of(segments_[i].box.y1);
                 band <= band_of(segments_[i].box.y2); ++band)
                bands_[band].push_back(i);
        }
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
    // The heights the segments span, and the segments of each band from y0_ up.
    double y0_ = 0, y1_ = 0;
    std::vector<std::vector<std::size_t>> bands_;
};

} // namespace text_boxes

} // namespace condition_diagram
