#pragma once

#include "tray_layout/drawing/tray_records.h"

namespace tray_layout {

// Where the downcomer-width, calming-zone and rim texts stand, at full size, for a text
// height: the x of the downcomer and calming-zone texts and the y of their dimension lines, the
// y of the rim text on its line at x = -50, and the ends of the lines that carry a dimension
// line on under a text moved past its extension lines. The downcomer and calming-zone
// dimensions share a line at y = -R/2, or 1.5 text heights above the weir-length dimension's
// lower extension line where that would lie on it or near it (a weir of about half the
// diameter). A text stays over its span while it is clear of every drawn line, circle and arc
// and of the other texts; a downcomer text that would lie on the shell stands between the shell
// and the weir where it has room there, otherwise outside the shell to the left, between the
// shell and the weir-length dimension, or, without room there, on a line of its own below that
// dimension's lower extension line. A calming-zone text without room over its span stands left
// of it (the holes lie right of it) on a dimension line of its own drawn on from the weir under
// the text: raised clear above the downcomer text's row inside the downcomer, or, without room
// there, as far above the centre line; the downcomer text keeps to the left of it: the two read
// in the order of their spans, each nearer its own dimension line than any other. No text, and
// no line drawn on under a text, crosses another dimension's lines or arrowheads; no text
// stands over the perforated area. The rim text stands below the shell.
struct DimensionTexts {
    double wd_x = 0;
    double wd_y = 0;
    double ws_x = 0;
    double ws_y = 0;
    double wc_y = 0;
    bool wd_outside = false;
    bool ws_outside = false;
    // Dimension-line extensions at wd_y and ws_y (from x0 to x1, x1 < x0) and at x = -50.
    double wd_line_x0 = 0, wd_line_x1 = 0;
    double ws_line_x0 = 0, ws_line_x1 = 0;
    double wc_line_y0 = 0, wc_line_y1 = 0;
};
// The circle and arcs are taken about center, as drawn; the geometry must be drawable (as
// draw_tb_base checks it).
DimensionTexts place_dimension_texts(double D, double Wc, double Wd, const Center& center,
                                     int taban_kuaishu, double Ws1, double Ws2, double text_height);

// The room a dimension's text is given along its line: one text height for each digit of the
// length rounded to whole millimetres, wider than the digits of any common font.
double dim_text_room(double length, double text_height);

} // namespace tray_layout
