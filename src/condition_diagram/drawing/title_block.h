#pragma once

#include "cad/sketch.h"
#include "condition_diagram/drawing/condition_diagram_input.h"

#include <QList>
#include <QPair>

namespace condition_diagram {

// Scale denominators the condition diagram can be drawn at; the template has the dimension
// style "qv1-<n>" for each.
inline constexpr int kScales[] = {20, 30, 40, 50, 60, 70, 80, 100, 150, 200};

// The drawing scale 1:n for the sheet by the column's overall height: the first of 20, 30,
// … 70 at which it fills 50 % to 80 % of the sheet length, else 50. Throws
// cad::DrawingError for a sheet other than "A1", "A2" and "A3".
int choose_scfactor(const QString& sheet_size, double H_TOTAL);

// The frame block of the sheet: "c" followed by the sheet's last character.
QString frame_block_name(const QString& sheet_size);

// Where the frame goes in the scaled drawing (paper millimetres). Throws cad::DrawingError for an
// unknown sheet.
cad::Point frame_insertion_point(const QString& sheet_size, int SCfactor, double H_Cylinder,
                                 double Ha, double H1, double H_TOTAL);

// What the openings of the manhole mark are: "人孔" from DN 400 up, else "手孔".
QString manhole_kind(double R_RENKONG);

// The title-block placeholders with their new texts, in the order they are filled: the 18
// of the title block, then the manhole row's size ("DN450") and kind.
QList<QPair<QString, QString>> title_block_texts(const ConditionDiagramInput& in, int SCfactor);

// The value with its fraction cut off, as a decimal integer ("50" for 50.9, "0" for −0.3).
QString whole_text(double v);

} // namespace condition_diagram
