// Fitting the column to its sheet: whether a scale leaves every entity inside the frame's
// border and clear of its tables and notes, and the order in which the texts are kept apart
// (the labels first, then the dimension texts around them).

#include "condition_diagram/drawing/sheet_fit.h"

#include "condition_diagram/drawing/dimension_text_places.h"
#include "condition_diagram/drawing/label_places.h"
#include "condition_diagram/drawing/primitives.h"
#include "condition_diagram/drawing/text_boxes.h"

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

} // namespace condition_diagram
