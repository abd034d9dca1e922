/*
 * Derives the drawing scale, text height and template names from the sheet text, using one small
 * table. Length, scale and text height all go through sheet_row, which throws for an unknown
 * sheet; the name builders do no such check.
 */
#include "tray_layout/drawing/tray_sheet.h"

#include <cmath>

namespace tray_layout {

namespace {

struct SheetRow {
    const char* name;
    double length;
    int text_height;
};

// The lengths are the ones the layout was tuned with, a little short of the sheets' long sides.
constexpr SheetRow kSheets[] = {{"A1", 821, 6}, {"A2", 580, 4}, {"A3", 410, 3}, {"A4", 280, 2}};

const SheetRow& sheet_row(const QString& sheetsize) {
    for (const SheetRow& row : kSheets) {
        // The match is exact and case-sensitive, so "a1" throws.
        if (sheetsize == QLatin1String(row.name))
            return row;
    }
    throw cad::DrawingError(QStringLiteral("未知的图幅: ") + sheetsize);
}

} // namespace

double tb_sheet_length(const QString& sheetsize) {
    return sheet_row(sheetsize).length;
}

int tb_choose_scfactor(const QString& sheetsize, double l_total) {
    const double sheet = tb_sheet_length(sheetsize);
    if (!std::isfinite(l_total))
        throw cad::DrawingError(QStringLiteral("塔径不是有限数"));
    for (int n : kScaleCandidates) {
        // For A1 and l_total = 2500, 5 gives 0.609 and is passed over, 6 gives 0.508 and is taken.
        const double ratio = l_total / n / sheet;
        if (ratio >= 0.15 && ratio <= 0.6)
            return n;
    }
    return kScaleFallback;
}

int tb_choose_text_height(const QString& sheetsize) {
    return sheet_row(sheetsize).text_height;
}

QString tb_dim_style_name(int SCfactor) {
    return QStringLiteral("tb1-%1").arg(SCfactor);
}

QString tb_frame_block_name(const QString& sheetsize) {
    return QStringLiteral("TBC") + (sheetsize.isEmpty() ? QString() : sheetsize.right(1));
}

double tb_frame_insertion_x(int SCfactor) {
    // The double constant keeps the fraction: a factor of 40 gives -2.5.
    return -100.0 / SCfactor;
}

} // namespace tray_layout
