#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/condition_diagram_input.h"

namespace condition_diagram {

// The pipe davit beside the left shell wall, from the column radius R and one davit-table
// row: 110 entities (96 lines, 10 arcs, 2 centre lines, 2 rotated dimensions), in the order
// upper support, post pipe with collar and foot, lower support, upper post with bend and
// arm, lifting eye with the davit's dimensions, post loop, handle, bent pipe with lug plates.
void draw_david(cad::Sketch& ms, double R, const DavidSize& david);

} // namespace condition_diagram
