#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/sheet_frames.h"

#include <vector>

namespace condition_diagram {

// Labels are drawn kTextHeight high at full size; where the scale would print that smaller
// than kLabelMinPaperHeight, they are drawn that high on paper instead.
void raise_labels_to_print(cad::Sketch& ms, int SCfactor);

// Moves the labels of the drawing (tray numbers, manhole labels, nozzle tags) that would
// touch a label placed before them, a drawn outline or a dimension's line, extension line or
// arrowhead, each to the nearest place that still reads against what it names. Returns the
// paper boxes of the labels kept.
std::vector<Box> place_labels(cad::Sketch& ms, int SCfactor);

} // namespace condition_diagram
