#include "condition_diagram/drawing/sheet_fit.h"

#include <algorithm>
#include <cmath>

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

// Width of a text of one line in heights, as the engine measures it.
double text_units(const QString& text) {
    double units = 0;
    for (QChar ch : text)
        units += ch.unicode() < 0x2E80 ? 0.7 : 1.0;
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

} // namespace

void keep_texts_apart(cad::Sketch& ms, int SCfactor) {
    std::vector<Box> placed;
    // The dimension lines, so that a moved text does not sit on another dimension's line.
    std::vector<std::pair<const cad::SketchEntity*, Box>> lines;
    const double k = 1.0 / SCfactor;
    for (const cad::SketchEntity& e : ms.entities()) {
        if (e.kind == cad::SketchKind::MText)
            placed.push_back(paper_box(e, SCfactor));
        if (e.kind == cad::SketchKind::DimAligned || e.kind == cad::SketchKind::DimRotated) {
            V u, e1, e2;
            dim_frame(e, u, e1, e2);
            Boxer b;
            b.add(e1 * k);
            b.add(e2 * k);
            lines.emplace_back(&e, b.box());
        }
    }
    const auto clear = [&](const cad::SketchEntity& dim, const Box& b) {
        for (const Box& p : placed) {
            if (b.overlaps(p, kTextGap))
                return false;
        }
        for (const auto& [owner, line] : lines) {
            if (owner != &dim && b.overlaps(line, kTextGap))
                return false;
        }
        return true;
    };
    for (cad::SketchEntity& e : ms.entities()) {
        if (e.kind != cad::SketchKind::DimAligned && e.kind != cad::SketchKind::DimRotated)
            continue;
        e.text_placed = false;
        Box chosen = dim_text_box(e, SCfactor);
        if (!clear(e, chosen)) {
            for (int place = 1; place < kPlaces; ++place) {
                const DimText t = dim_text_at(e, SCfactor, place);
                const Box b = text_box(t);
                if (clear(e, b)) {
                    e.text_placed = true;
                    e.text_at = {t.middle.x * SCfactor, t.middle.y * SCfactor, 0};
                    chosen = b;
                    break;
                }
            }
        }
        placed.push_back(chosen);
    }
}

QString dimension_shown_text(const cad::SketchEntity& e) {
    V u, e1, e2;
    dim_frame(e, u, e1, e2);
    QString t = QString::number(std::fabs(dot(e2 - e1, u)), 'f', 0);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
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
        const V major = v(e.b);
        const V minor = V{-major.y, major.x} * e.ratio;
        double end = e.end_angle;
        while (end <= e.start_angle)
            end += 2 * M_PI;
        const int steps = 90;
        for (int i = 0; i <= steps; ++i) {
            const double t = e.start_angle + (end - e.start_angle) * i / steps;
            b.add((v(e.a) + major * std::cos(t) + minor * std::sin(t)) * k);
        }
        break;
    }
    case cad::SketchKind::MText: {
        // Attached at its top left corner, as the drawing adds it.
        const double h = e.height * k;
        add_text(b, v(e.a) * k, {1, 0}, text_units(e.text) * h, h, 0, -h);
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
