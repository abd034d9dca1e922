#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/sheet_frames.h"

namespace condition_diagram {

// The box an entity of the full-size drawing covers on paper once the drawing is shrunk to
// 1:SCfactor about the origin, in paper mm: lines, arcs and labels shrink with the drawing,
// a dimension's text, arrows and extension-line overshoot keep their paper sizes. Texts are
// measured as the drawing engine measures them (0.7 of the height for a Latin character, a
// full height for a CJK one). A tray symbol spans the column from the wall it stands on.
Box paper_box(const cad::SketchEntity& e, int SCfactor);

// Whether every entity of the column lies inside the frame's border and at least
// kTablesClearance from its tables and notes, with the frame inserted at frame_at (paper
// mm).
bool column_fits(const cad::Sketch& column, int SCfactor, const FrameLayout& frame,
                 const cad::Point& frame_at);

// Moves each dimension text that would overlap a text placed before it (the labels first,
// then the dimensions in their order) or another dimension's line out of the way, as
// drafting practice does where a text has no room: to the far side of its dimension line, else
// beyond an end of the line, else further out on the far side, one text height at a time, to the
// first place where it is clear. SCfactor is the scale the drawing will be shrunk to.
void keep_texts_apart(cad::Sketch& ms, int SCfactor);

// The text a dimension shows: its measured full-size length with no decimals.
QString dimension_shown_text(const cad::SketchEntity& dim);

} // namespace condition_diagram
