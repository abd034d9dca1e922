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
V v(const Pt& p) {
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
void dim_frame(const Entity& e, V& u, V& e1, V& e2) {
    u = e.kind == EntityKind::DimRotated ? V{std::cos(e.rotation), std::sin(e.rotation)}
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

} // namespace

QString dimension_value_text(const Entity& e) {
    V u, e1, e2;
    dim_frame(e, u, e1, e2);
    QString t = QString::number(std::fabs(dot(e2 - e1, u)), 'f', 0);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

Box paper_box(const Entity& e, int SCfactor) {
    const double k = 1.0 / SCfactor;
    Boxer b;
    switch (e.kind) {
    case EntityKind::Line:
        b.add(v(e.a) * k);
        b.add(v(e.b) * k);
        break;
    case EntityKind::Circle:
        b.add((v(e.a) - V{e.radius, e.radius}) * k);
        b.add((v(e.a) + V{e.radius, e.radius}) * k);
        break;
    case EntityKind::Arc:
        add_arc(b, v(e.a) * k, e.radius * k, e.start_angle, e.end_angle);
        break;
    case EntityKind::Ellipse: {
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
    case EntityKind::MText: {
        // Attached at its top left corner, as the drawing adds it.
        const double h = e.height * k;
        add_text(b, v(e.a) * k, {1, 0}, text_units(e.text) * h, h, 0, -h);
        break;
    }
    case EntityKind::BlockRef: {
        // The symbol spans the column from its wall inwards and reaches about a spacing down.
        const double across = 10 * e.sx * (e.a.x < 0 ? 1 : -1);
        b.add(v(e.a) * k);
        b.add((v(e.a) + V{across, -10 * e.sy}) * k);
        b.add((v(e.a) + V{0, e.sy}) * k);
        break;
    }
    case EntityKind::DimAligned:
    case EntityKind::DimRotated: {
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
        // The text beside the dimension line at the foot of the text position.
        const V foot = (e1 + u * dot(v(e.c) - e1, u)) * k;
        const V r = readable(u);
        const double h = kDimTextHeight;
        const double w = text_units(dimension_value_text(e)) * h;
        add_text(b, foot, r, w, h, -w / 2, kDimTextGap);
        break;
    }
    }
    return b.box();
}

bool column_fits(const Sketch& column, int SCfactor, const FrameLayout& frame, const Pt& frame_at) {
    const Box border{frame.border.x1 + frame_at.x, frame.border.y1 + frame_at.y,
                     frame.border.x2 + frame_at.x, frame.border.y2 + frame_at.y};
    const Box tables{frame.tables.x1 + frame_at.x, frame.tables.y1 + frame_at.y,
                     frame.tables.x2 + frame_at.x, frame.tables.y2 + frame_at.y};
    for (const Entity& e : column.entities()) {
        const Box b = paper_box(e, SCfactor);
        if (!b.inside(border) || b.overlaps(tables, kTablesClearance))
            return false;
    }
    return true;
}

} // namespace condition_diagram
