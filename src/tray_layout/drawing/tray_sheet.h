#pragma once

#include "cad/sketch.h"

#include <QString>

namespace tray_layout {

// The double the tray layout uses for the square root of 3.
constexpr double kSqrt3 = 1.7320508075688772;

// The scale candidates in the order tried, and the scale taken when none fits.
inline constexpr int kScaleCandidates[] = {2, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50, 60, 70};
constexpr int kScaleFallback = 50;

// The sheet's length the scale choice measures against: 821 (A1), 580, 410, 280 (A4).
// Throws cad::DrawingError for any other sheet text.
double tb_sheet_length(const QString& sheetsize);

// The scale denominator: the first candidate N with 0.15 <= l_total / N / sheet length <= 0.6,
// else 50. Throws cad::DrawingError for an unknown sheet or a length that is not finite.
int tb_choose_scfactor(const QString& sheetsize, double l_total);

// The dimension text height of the sheet: 6 (A1), 4, 3, 2 (A4). Throws cad::DrawingError otherwise.
int tb_choose_text_height(const QString& sheetsize);

// The dimension style of the scale: "tb1-" followed by the denominator.
QString tb_dim_style_name(int SCfactor);

// The title-frame block of the sheet: "TBC" followed by the sheet text's last character.
QString tb_frame_block_name(const QString& sheetsize);

// The x of the frame's insertion point (y and z are 0): -100 / SCfactor.
double tb_frame_insertion_x(int SCfactor);

} // namespace tray_layout
