#include "condition_diagram/drawing/text_boxes.h"

#include "condition_diagram/drawing/primitives.h"

#include <algorithm>
#include <cmath>

namespace condition_diagram {

namespace text_boxes {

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

DrawnDimLine drawn_dim_line(const cad::SketchEntity& e, double k) {
    V u, e1, e2;
    dim_frame(e, u, e1, e2);
    e1 = e1 * k;
    e2 = e2 * k;
    const double length = std::hypot(e2.x - e1.x, e2.y - e1.y);
    const V d = length > 0 ? (e2 - e1) * (1 / length) : u;
    return {e1, e2, d, length >= 2 * kDimArrowSize ? 0.0 : 2 * kDimArrowSize};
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

double point_segment(V p, V a, V b) {
    const V d = b - a;
    const double ll = dot(d, d);
    const double t = ll > 0 ? std::clamp(dot(p - a, d) / ll, 0.0, 1.0) : 0.0;
    const V q = a + d * t - p;
    return length(q.x, q.y);
}

double segment_box_distance(V a, V b, const Box& box) {
    if (segment_crosses(box, a, b))
        return 0;
    const auto to_box = [&box](V p) {
        const double dx = std::max({box.x1 - p.x, 0.0, p.x - box.x2});
        const double dy = std::max({box.y1 - p.y, 0.0, p.y - box.y2});
        return length(dx, dy);
    };
    double d = std::min(to_box(a), to_box(b));
    for (V c : {V{box.x1, box.y1}, V{box.x2, box.y1}, V{box.x2, box.y2}, V{box.x1, box.y2}})
        d = std::min(d, point_segment(c, a, b));
    return d;
}

} // namespace text_boxes

using namespace text_boxes;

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

Box paper_box(const std::vector<cad::SketchEntity>& entities, std::size_t from, std::size_t to,
              int SCfactor) {
    Box b = paper_box(entities[from], SCfactor);
    for (std::size_t j = from + 1; j < to; ++j)
        b.add(paper_box(entities[j], SCfactor));
    return b;
}

bool nozzle_tag(const std::vector<cad::SketchEntity>& entities, std::size_t i) {
    if (i < 8 || i >= entities.size() || entities[i].kind != cad::SketchKind::MText)
        return false;
    for (std::size_t j = i - 8; j < i; ++j) {
        if (entities[j].kind != cad::SketchKind::Line)
            return false;
    }
    return true;
}

} // namespace condition_diagram
