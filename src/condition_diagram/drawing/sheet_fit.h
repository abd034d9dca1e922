#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/sheet_frames.h"

#include <optional>
#include <vector>

namespace condition_diagram {

// Whether every entity of the column lies inside the frame's border and at least
// kTablesClearance from its tables and notes, with the frame inserted at frame_at (paper
// mm).
bool column_fits(const cad::Sketch& column, int SCfactor, const FrameLayout& frame,
                 const cad::Point& frame_at);

// Where the frame goes for the column at 1:SCfactor (paper mm): at `preferred`, the sheet's
// own insertion point, where the column fits there; else moved by the least distance at which
// every entity lies inside the border and at least kTablesClearance from the tables and notes
// (beside them, left of their edge, or above them); nothing where no place fits.
std::optional<cad::Point> frame_place(const cad::Sketch& column, int SCfactor,
                                      const FrameLayout& frame, const cad::Point& preferred);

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

} // namespace condition_diagram
