#pragma once

#include "tray_layout/drawing/tray_records.h"

#include "cad/sketch.h"

#include <QString>
#include <vector>

namespace tray_layout {

// The template layer of the two centre lines (dash-dot).
inline const QString kLayerCentre = QStringLiteral("点划线");

// The outline at full size (model-space millimetres, origin at the tray centre, x along the
// liquid flow, y across it) with the active-viewport regenerations where the drawing makes
// them, and what the hole rows need of it: yy, the negated half length of the calming-zone
// chords, and jiange, the width of a panel-seam strip.
struct TrayOutline {
    cad::Sketch sketch;
    double yy = 0;
    int jiange = 0;
};

// The width of a panel-seam strip by the tray radius: 10 up to 1500, 15 up to 2500, else 20.
int seam_strip_width(double R);

// The y of the seam lines of a tray of taban_kuaishu panels (1, 3, 4 or 5), in drawing order.
std::vector<double> seam_line_ys(int taban_kuaishu, double yy, int jiange);

// The plan view of one tray: tray circle, the two weir chords, three dimensions, the two
// calming-zone chords, two dimensions, the two arcs of the perforated circle, the panel
// seams, the two centre lines; regenerations where the drawing makes them. The dimensions'
// text height is set afterwards, over all aligned dimensions of model space; text_height is
// that height at full size (the sheet's height times the scale), by which the texts are kept
// off the drawn lines, circle and arcs and off each other (place_dimension_texts); at 0 every
// text stays where the layout first puts it and nothing is added.
// Throws cad::DrawingError for a value that is not finite, a diameter or perforated circle that is
// not positive, a weir or calming-zone chord outside its circle, or an unknown panel count.
TrayOutline draw_tb_base(double D, double Wc, double Wd, const Center& center, int taban_kuaishu,
                         double Ws1, double Ws2, double text_height = 0);

} // namespace tray_layout
