#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/sheet_frames.h"

#include <vector>

namespace condition_diagram {

// The box an entity of the full-size drawing covers on paper once the drawing is shrunk to
// 1:SCfactor about the origin, in paper mm: lines, arcs and labels shrink with the drawing,
// a dimension's text, arrows and extension-line overshoot keep their paper sizes. Texts are
// measured as wide as the widest reader draws them (7/8 of the height for a Latin character,
// a full height for a CJK one; a label's M and N as wide as the drawing's CJK font draws
// them). A tray symbol spans the column from the wall it stands on.
Box paper_box(const cad::SketchEntity& e, int SCfactor);

// Whether every entity of the column lies inside the frame's border and at least
// kTablesClearance from its tables and notes, with the frame inserted at frame_at (paper
// mm).
bool column_fits(const cad::Sketch& column, int SCfactor, const FrameLayout& frame,
                 const cad::Point& frame_at);

// Keeps the texts of the drawing apart as a draughtsman would, for the scale 1:SCfactor the
// drawing will be shrunk to. First the labels, raised to kLabelMinPaperHeight on paper where
// their full-size height would print smaller, in their order, each kept where it stands when
// clear of the labels before it, of the outlines (shell, heads, nozzles, manhole circles, tray
// plates and downcomers; not the centre lines) and of the dimensions' lines and arrowheads:
// else a tray number goes to the other side of the column's axis or of its tray line, a
// manhole label beside, above or below its circle, a nozzle's tag above or below its axis or
// further out, and where the shell has no room, left of it, away from the dimension chain; a
// tray number always nearer its own tray line than any other, a manhole label nearer its own
// circle than any other manhole's; a tray number with no room at all is left out. Then each
// dimension text that would
// overlap a text placed before it, another dimension's line or a drawn line, circle or arc
// (the tray symbols' lines too), or that a dimension's extension line, dimension line or
// arrowhead would cross (its own extension lines too, not its own line and arrowheads)
// moves (place_dimension_texts).
void keep_texts_apart(cad::Sketch& ms, int SCfactor);

// The dimension texts' part of keep_texts_apart, clear of the boxes already placed (paper
// mm). A text of a dimension chain (dimension lines in one line beside the shell) stays level
// with its own span and nearer its own line than any other: along its line while over it,
// else in a lane beside the chain, on its own side, on the far side, then further out; one
// that runs past its span's extension lines only beyond their ends, right of the chain. A
// manhole's diameter text stays within kDiameterReach of its circle, at the nearest clear
// place around it. Any other text moves along its line off the foot, to the far side of the
// line, beyond an end of the line, further out on the far side, else to the nearest clear
// place around it.
void place_dimension_texts(cad::Sketch& ms, int SCfactor, std::vector<Box> placed);

// How far a manhole's diameter text may stand from its circle, paper mm.
inline constexpr double kDiameterReach = 7.0;

// The text a dimension shows: its measured full-size length with no decimals, standing for
// "<>" in its override text when it has one.
QString dimension_shown_text(const cad::SketchEntity& dim);

// Whether a dimension text stands over a dimension line of the given paper length with a
// text's gap to spare at both ends.
bool dimension_text_fits(const QString& text, double paper_length);

// How long a dimension text is on paper, mm, as wide as the widest reader draws it.
double dimension_text_length(const QString& text);

// The lanes on the chain's right a chain text longer than its span may stand in: lane n's
// middle kDimTextGap + kDimTextHeight / 2 + n (kDimTextHeight + kDimTextGap) out from the
// chain, lane 0 being the far side of the line. Lane 0 is crossed by the extension lines'
// overshoot wherever a text runs past the ends of its span, so such texts take lanes 1 and on.
inline constexpr int kChainRightLanes = 6;
// The outer edge of the first n lanes right of the chain, paper mm.
inline constexpr double chain_lanes_edge(int n) {
    return kDimTextGap + kDimTextHeight + n * (kDimTextHeight + kDimTextGap);
}
// How far out from the chain a dimension line stands at least so that n lanes on the
// chain's right stay nearer the chain, with room for that line's extension lines beyond the
// lanes, paper mm.
inline constexpr double chain_lanes_room(int n) {
    const double nearer =
        2 * (kDimTextGap + kDimTextHeight / 2 + n * (kDimTextHeight + kDimTextGap)) + kDimTextGap;
    const double extension = chain_lanes_edge(n) + kDimExtOffset + 3.0;
    return nearer > extension ? nearer : extension;
}

} // namespace condition_diagram
