// Where the labels go: each tray number, manhole label and nozzle tag at the place the
// drawing gives it where that is clear, else at the nearest place that still reads against
// its own tray, circle or nozzle and keeps clear of every outline, tray symbol, dimension and
// label placed before it.

#include "condition_diagram/drawing/label_places.h"

#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/text_boxes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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

} // namespace condition_diagram
