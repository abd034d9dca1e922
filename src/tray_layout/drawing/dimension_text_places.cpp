// Where the tray drawing's downcomer-width, calming-zone and rim texts stand: each kept off the
// drawn lines, circle and arcs, off the other dimensions' lines and texts, and read in the
// order of their spans; a text moved off its span gets its dimension line drawn on under it.
#include "tray_layout/drawing/dimension_text_places.h"

#include "tray_layout/drawing/tray_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tray_layout {

namespace {

// In text heights: how far above the shared dimension line a calming-zone dimension line of
// its own runs (clear above the downcomer text's row), how near a text may come to another
// dimension's line (farther than the text gap, at most half a text height, that parts a text
// from its own), and how far above the weir-length dimension's lower extension line the shared
// dimension line runs where that extension line would lie on it or near it (clear of the
// downcomer's extension lines, which reach a text height past their line).
constexpr double kRaisedLine = 2.25;
constexpr double kDimensionLineClearance = 0.625;
constexpr double kAboveWeirEnd = 1.5;

// The drawn geometry that texts must keep off, at full size: segments (circles and arcs as
// short chords) and the boxes of texts already placed.
class Obstacles {
public:
    struct Box {
        double x0, y0, x1, y1;
    };

    // A drawn line of the outline; a dimension's line (another dimension's, or a run-on) is
    // kept farther from a text, by extra, so that a text is always nearer its own dimension
    // line, which stands a text gap (at most half a text height) below it.
    void segment(double ax, double ay, double bx, double by, double extra = 0) {
        segments_.push_back({ax, ay, bx, by, extra, false});
    }
    // A line of a dimension: an extension line, a dimension line or a run-on line.
    void dimension_segment(double ax, double ay, double bx, double by, double extra = 0) {
        segments_.push_back({ax, ay, bx, by, extra, true});
    }
    // An arc counter-clockwise from a0 to a1 (radians), as chords whose sagitta stays far
    // below any clearance.
    void arc(double cx, double cy, double r, double a0, double a1) {
        while (a1 < a0)
            a1 += 2 * M_PI;
        const int n = std::max(8, static_cast<int>(std::ceil((a1 - a0) / (2 * M_PI) * 1440)));
        double px = cx + r * std::cos(a0), py = cy + r * std::sin(a0);
        for (int i = 1; i <= n; ++i) {
            const double a = a0 + (a1 - a0) * i / n;
            const double qx = cx + r * std::cos(a), qy = cy + r * std::sin(a);
            segment(px, py, qx, qy);
            px = qx;
            py = qy;
        }
    }
    void box(const Box& b) { boxes_.push_back(b); }

    // True when nothing comes nearer than m to the box.
    bool clear(const Box& b, double m) const { return !std::isfinite(leftmost_hit(b, m, false)); }
    // True when no dimension's line and no text comes nearer than m to the box: where a run-on
    // line may cross the outline but nothing of another dimension.
    bool clear_of_dimensions(const Box& b, double m) const {
        return !std::isfinite(leftmost_hit(b, m, true));
    }

    // The box moved to the left, keeping its size, until nothing comes nearer than m to it.
    Box slide_left(Box b, double m) const {
        for (std::size_t i = 0; i <= segments_.size() + boxes_.size(); ++i) {
            const double hit = leftmost_hit(b, m, false);
            if (!std::isfinite(hit))
                return b;
            const double w = b.x1 - b.x0;
            b.x1 = hit;
            b.x0 = b.x1 - w;
        }
        return b;
    }

private:
    struct Segment {
        double ax, ay, bx, by, extra;
        bool dimension;
    };

    // Of everything nearer than m (a dimension line: m and its extra) to the box, where the
    // box's right edge must go to keep that clearance to the left of it all: the smallest x
    // each reaches within the box's rows widened by its clearance, less that clearance;
    // infinity when nothing is that near (what stands just its clearance away is clear). With
    // dimensions_only the outline's lines are passed over.
    double leftmost_hit(const Box& b, double m, bool dimensions_only) const {
        const auto widened = [&b](double by) {
            const double n = by * (1 - 1e-9);
            return Box{b.x0 - n, b.y0 - n, b.x1 + n, b.y1 + n};
        };
        double best = std::numeric_limits<double>::infinity();
        for (const Segment& s : segments_) {
            if (dimensions_only && !s.dimension)
                continue;
            const Box e = widened(m + s.extra);
            double t0 = 0, t1 = 1;
            if (!clip(s, e, t0, t1))
                continue;
            // The stretch of the segment within the rows, wherever it lies along x.
            double u0 = 0, u1 = 1;
            clip_rows(s, e.y0, e.y1, u0, u1);
            const double x = std::min(s.ax + (s.bx - s.ax) * u0, s.ax + (s.bx - s.ax) * u1);
            best = std::min(best, x - (m + s.extra));
        }
        const Box e = widened(m);
        for (const Box& o : boxes_) {
            if (o.x1 >= e.x0 && o.x0 <= e.x1 && o.y1 >= e.y0 && o.y0 <= e.y1)
                best = std::min(best, o.x0 - m);
        }
        return best;
    }

    // Liang-Barsky: narrows [t0, t1] to the stretch of the segment inside the box.
    static bool clip(const Segment& s, const Box& e, double& t0, double& t1) {
        const double dx = s.bx - s.ax, dy = s.by - s.ay;
        const double p[] = {-dx, dx, -dy, dy};
        const double q[] = {s.ax - e.x0, e.x1 - s.ax, s.ay - e.y0, e.y1 - s.ay};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
        return true;
    }
    static void clip_rows(const Segment& s, double y0, double y1, double& u0, double& u1) {
        const double dy = s.by - s.ay;
        if (dy == 0)
            return;
        double ta = (y0 - s.ay) / dy, tb = (y1 - s.ay) / dy;
        if (ta > tb)
            std::swap(ta, tb);
        u0 = std::max(0.0, ta);
        u1 = std::min(1.0, tb);
    }

    std::vector<Segment> segments_;
    std::vector<Box> boxes_;
};

// The geometry of an aligned dimension from p1 to p2 whose dimension line runs through t:
// the extension lines (reaching on past the dimension line by overshoot) and the dimension
// line.
void dimension_lines(Obstacles& o, double p1x, double p1y, double p2x, double p2y, double tx,
                     double ty, double overshoot, double line_extra, bool with_dimension_line) {
    const double l = std::hypot(p2x - p1x, p2y - p1y);
    if (!(l > 0))
        return;
    const double ux = (p2x - p1x) / l, uy = (p2y - p1y) / l;
    const double nx = -uy, ny = ux;
    const double off = (tx - p1x) * nx + (ty - p1y) * ny;
    const double sx = off < 0 ? -nx : nx, sy = off < 0 ? -ny : ny;
    const double e1x = p1x + nx * off, e1y = p1y + ny * off;
    const double e2x = p2x + nx * off, e2y = p2y + ny * off;
    o.dimension_segment(p1x, p1y, e1x + sx * overshoot, e1y + sy * overshoot);
    o.dimension_segment(p2x, p2y, e2x + sx * overshoot, e2y + sy * overshoot);
    if (with_dimension_line)
        o.dimension_segment(e1x, e1y, e2x, e2y, line_extra);
}

// The box of the text of a vertical dimension on the line at x, centred at y: to the left of
// the line, room long.
Obstacles::Box vertical_text_box(double x, double y, double room, double text_height) {
    return {x - 1.5 * text_height, y - room / 2, x, y + room / 2};
}

} // namespace

DimensionTexts place_dimension_texts(double D, double Wc, double Wd, const Center& center,
                                     int taban_kuaishu, double Ws1, double Ws2,
                                     double text_height) {
    const double R = D / 2;
    const double Rs = R - Wc;
    const double h_txt = text_height;
    // Clearance between a text and the geometry, and how far the template's extension lines
    // reach past their dimension line (under a text height on every sheet).
    const double m = h_txt / 4;
    const double line_extra = kDimensionLineClearance * h_txt - m;
    const double overshoot = h_txt;
    const double c = std::sqrt(R * R - (R - Wd) * (R - Wd));
    const double xr = R - Wd - Ws2;
    const double xl = Wd - R + Ws1;
    const double h = std::sqrt(Rs * Rs - xr * xr);
    const double cx = center.x, cy = center.y;

    Obstacles o;
    o.arc(cx, cy, R, 0, 2 * M_PI);
    for (double x : {R - Wd, Wd - R})
        o.segment(x, -c, x, c);
    for (double x : {xr, xl})
        o.segment(x, -h, x, h);
    o.arc(cx, cy, Rs, std::atan2(h, xr), std::atan2(h, xl));
    o.arc(cx, cy, Rs, std::atan2(-h, xl), std::atan2(-h, xr));
    for (double y : seam_line_ys(taban_kuaishu, -h, seam_strip_width(R)))
        o.segment(-xr, y, xr, y);
    o.segment(-1.1 * R, 0, 1.1 * R, 0);
    o.segment(0, -1.1 * R, 0, 1.1 * R);
    // The weir-length and diameter dimensions, their texts left of their lines.
    dimension_lines(o, Wd - R, c, Wd - R, -c, -1.22 * R, 0, overshoot, line_extra, true);
    o.box(vertical_text_box(-1.22 * R, 0, dim_text_room(2 * c, h_txt), h_txt));
    dimension_lines(o, 0, R, 0, -R, -1.5 * R, 0, overshoot, line_extra, true);
    o.box(vertical_text_box(-1.5 * R, 0, dim_text_room(D, h_txt), h_txt));

    DimensionTexts t;
    // The rim text below the shell, its dimension line drawn on down to the text's far end.
    const double wc_room = dim_text_room(Wc, h_txt);
    t.wc_y = std::min(-(R + 100), -R - m - wc_room / 2);
    t.wc_line_y0 = -R;
    t.wc_line_y1 = t.wc_y - wc_room / 2;
    dimension_lines(o, 0, -Rs, 0, -R, -50, t.wc_y, overshoot, line_extra, true);
    o.dimension_segment(-50, t.wc_line_y0, -50, t.wc_line_y1, line_extra);
    o.box(vertical_text_box(-50, t.wc_y, wc_room, h_txt));

    // The downcomer and calming-zone dimensions share one dimension line, which carries their
    // texts and is left out of what they keep clear of. It runs halfway down the tray, or higher
    // where the weir-length dimension's lower extension line, at the weir's end, would lie on
    // it or near it (a weir length near half the diameter): the two lines stay apart.
    const double line_y =
        std::abs(c - 0.5 * R) < kAboveWeirEnd * h_txt ? -c + kAboveWeirEnd * h_txt : -0.5 * R;
    const double a0 = -R, a1 = Wd - R, a2 = Wd - R + Ws1;
    t.wd_y = line_y;
    t.ws_y = line_y;
    dimension_lines(o, a0, 0, a1, 0, 0, line_y, overshoot, 0, false);
    const auto row_box = [&](double x, double y, double room) {
        return Obstacles::Box{x - room / 2, y, x + room / 2, y + 1.5 * h_txt};
    };
    // Left of the shell at the rows of the texts on the shared line (and of the extension line
    // at -R).
    const double top = line_y + 1.5 * h_txt;
    const double shell_left = std::min(cx - std::sqrt(std::max(0.0, R * R - top * top)), a0);
    const double wd_room = dim_text_room(Wd, h_txt);
    const double ws_room = dim_text_room(Ws1, h_txt);
    const Obstacles::Box ws_over_span = row_box((a1 + a2) / 2, line_y, ws_room);
    // True when the line drawn on from x_from to a text's box at the box's row crosses nothing
    // of another dimension (it may cross the outline).
    const auto run_on_clear = [&](const Obstacles& obs, const Obstacles::Box& text, double x_from) {
        const double x1 = x_from - 2 * m;
        return text.x1 >= x1 || obs.clear_of_dimensions({text.x1, text.y0, x1, text.y0}, m);
    };

    // The downcomer text where it reads best, its right edge at x1_max or left of it: over its
    // span, else between the shell and the weir where the shell crosses the dimension line, else
    // outside the shell to the left, its dimension line drawn on under it, between the shell and
    // the weir-length dimension; where there is no room there, on a dimension line of its own
    // below the weir-length dimension's lower extension line, drawn on to the left of the shell
    // up to the text. A text drawn on beyond the shell never has its line drawn across another
    // dimension's lines.
    const auto place_wd = [&](Obstacles& obs, double x1_max) {
        t.wd_y = line_y;
        Obstacles::Box wd = row_box((a0 + a1) / 2, line_y, wd_room);
        if (wd.x1 <= x1_max && obs.clear(wd, m))
            return wd;
        const double inner = cx - std::sqrt(std::max(0.0, R * R - line_y * line_y));
        wd = row_box((inner + a1) / 2, line_y, wd_room);
        if (inner < a1 && wd.x1 <= x1_max && obs.clear(wd, m))
            return wd;
        const double right = std::min(shell_left - m, x1_max);
        t.wd_outside = true;
        const Obstacles::Box beside = obs.slide_left({right - wd_room, wd.y0, right, wd.y1}, m);
        if (run_on_clear(obs, beside, a0))
            return beside;
        const double below = -c - kRaisedLine * h_txt;
        Obstacles lowered = obs;
        dimension_lines(lowered, a0, 0, a1, 0, 0, below, overshoot, 0, false);
        const Obstacles::Box under =
            lowered.slide_left({std::min(a0 - m, x1_max) - wd_room, below, std::min(a0 - m, x1_max),
                                below + 1.5 * h_txt},
                               m);
        if (run_on_clear(lowered, under, a0)) {
            t.wd_y = below;
            return under;
        }
        return beside;
    };

    Obstacles with_ws_on_line = o;
    dimension_lines(with_ws_on_line, a1, 0, a2, 0, 0, line_y, overshoot, 0, false);
    Obstacles::Box wd = place_wd(with_ws_on_line, std::numeric_limits<double>::infinity());
    with_ws_on_line.box(wd);
    if (t.wd_outside)
        with_ws_on_line.dimension_segment(a0, t.wd_y, wd.x0, t.wd_y, line_extra);
    if (with_ws_on_line.clear(ws_over_span, m)) {
        // Both on the shared line, each over its own span or the downcomer's text left of it.
        t.ws_x = (a1 + a2) / 2;
    } else {
        // The calming-zone text has no room over its span, and the holes lie right of it: it
        // stands left of its span on a dimension line of its own, drawn on under it from the
        // weir: raised clear of the downcomer text's row, inside the downcomer, where there is
        // room there; else as far above the centre line, where the downcomer's extension lines
        // do not reach, between the weir and the weir-length dimension. The downcomer text then
        // keeps to the left of it, so that the two read in the order of their spans.
        t.wd_outside = false;
        t.ws_outside = true;
        const auto place_ws = [&](Obstacles& obs, double y) {
            dimension_lines(obs, a1, 0, a2, 0, 0, y, overshoot, 0, false);
            return obs.slide_left({a1 - m - ws_room, y, a1 - m, y + 1.5 * h_txt}, m);
        };
        const double raised = line_y + kRaisedLine * h_txt;
        Obstacles beside_weir = o;
        Obstacles::Box ws = place_ws(beside_weir, raised);
        t.ws_y = raised;
        if (!run_on_clear(beside_weir, ws, a1)) {
            Obstacles above = o;
            const Obstacles::Box up = place_ws(above, -raised);
            if (run_on_clear(above, up, a1)) {
                ws = up;
                t.ws_y = -raised;
                beside_weir = above;
            }
        }
        o = beside_weir;
        t.ws_x = (ws.x0 + ws.x1) / 2;
        t.ws_line_x0 = a1;
        t.ws_line_x1 = ws.x0;
        o.box(ws);
        o.dimension_segment(ws.x0, t.ws_y, a2, t.ws_y, line_extra);
        // The downcomer text's middle at least half a text height left of the calming-zone
        // text's, and its start left of the other's start.
        const double x1_max =
            std::min(t.ws_x - h_txt / 2 + wd_room / 2, ws.x0 + wd_room - h_txt / 4);
        wd = place_wd(o, x1_max);
    }
    t.wd_x = (wd.x0 + wd.x1) / 2;
    if (t.wd_outside) {
        t.wd_line_x0 = a0;
        t.wd_line_x1 = wd.x0;
    }
    return t;
}

double dim_text_room(double length, double text_height) {
    const QString digits = QString::number(std::llround(std::fabs(length)));
    return static_cast<double>(digits.size()) * text_height;
}

} // namespace tray_layout
