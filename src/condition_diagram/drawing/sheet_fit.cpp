// Fitting the column to its sheet: whether a scale leaves every entity inside the frame's
// border and clear of its tables and notes, and the order in which the texts are kept apart
// (the labels first, then the dimension texts around them).

#include "condition_diagram/drawing/sheet_fit.h"

#include "condition_diagram/drawing/dimension_text_places.h"
#include "condition_diagram/drawing/label_places.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/text_boxes.h"

#include <algorithm>
#include <limits>

namespace condition_diagram {

void keep_texts_apart(cad::Sketch& ms, int SCfactor) {
    raise_labels_to_print(ms, SCfactor);
    place_dimension_texts(ms, SCfactor, place_labels(ms, SCfactor));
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

std::optional<cad::Point> frame_place(const cad::Sketch& column, int SCfactor,
                                      const FrameLayout& frame, const cad::Point& preferred) {
    if (column_fits(column, SCfactor, frame, preferred))
        return preferred;
    // The frame moves by (s, t) from the preferred point, right and up for positive values
    // (the column then stands further left and lower in it). The border bounds s and t from
    // both sides. The tables fill the border's lower right corner, so an entity inside the
    // border is clear of them when it stands left of their edge (s at least its a) or above
    // their top (t at most its d). A hair of slack keeps the rounding on the safe side.
    constexpr double slack = 1e-6;
    constexpr double inf = std::numeric_limits<double>::infinity();
    double s_lo = -inf, s_hi = inf, t_lo = -inf, t_hi = inf;
    struct Clear {
        double a, d;
    };
    std::vector<Clear> clear;
    for (const cad::SketchEntity& e : column.entities()) {
        if (e.is_step())
            continue;
        const Box b = paper_box(e, SCfactor);
        s_lo = std::max(s_lo, b.x2 - frame.border.x2 - preferred.x + slack);
        s_hi = std::min(s_hi, b.x1 - frame.border.x1 - preferred.x - slack);
        t_lo = std::max(t_lo, b.y2 - frame.border.y2 - preferred.y + slack);
        t_hi = std::min(t_hi, b.y1 - frame.border.y1 - preferred.y - slack);
        clear.push_back({b.x2 + kTablesClearance - frame.tables.x1 - preferred.x + slack,
                         b.y1 - kTablesClearance - frame.tables.y2 - preferred.y - slack});
    }
    if (clear.empty() || !(s_lo <= s_hi) || !(t_lo <= t_hi))
        return std::nullopt;
    std::sort(clear.begin(), clear.end(), [](const Clear& l, const Clear& r) { return l.a < r.a; });
    // highest[k]: the largest t at which the entities from k on (in the order of their a) all
    // stand above the tables and the border holds the column.
    std::vector<double> highest(clear.size() + 1, t_hi);
    for (std::size_t k = clear.size(); k-- > 0;)
        highest[k] = std::min(highest[k + 1], clear[k].d);
    // For a move s the entities with a above s must stand above the tables; between two
    // neighbouring values of a the bound on t stays the same, so the nearest move is found at
    // no move, at the border's bounds or at one of the a.
    std::vector<double> moves{std::clamp(0.0, s_lo, s_hi), s_lo, s_hi};
    for (const Clear& c : clear) {
        if (c.a >= s_lo && c.a <= s_hi)
            moves.push_back(c.a);
    }
    std::optional<cad::Point> best;
    double best_distance = inf;
    for (double s : moves) {
        const auto k = std::upper_bound(clear.begin(), clear.end(), s,
                                        [](double v, const Clear& c) { return v < c.a; }) -
                       clear.begin();
        const double top = highest[static_cast<std::size_t>(k)];
        if (top < t_lo)
            continue;
        const double t = std::clamp(0.0, t_lo, top);
        if (s * s + t * t < best_distance) {
            best_distance = s * s + t * t;
            best = cad::Point{preferred.x + s, preferred.y + t, preferred.z};
        }
    }
    if (best && column_fits(column, SCfactor, frame, *best))
        return best;
    return std::nullopt;
}

} // namespace condition_diagram
