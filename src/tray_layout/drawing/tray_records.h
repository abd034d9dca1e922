#pragma once

#include <QString>

namespace tray_layout {

// The three hole arrangements, by the texts of the arrangement box; they are also the keys
// of the sub-records of `holes`.
inline const QString kRegularStaggered = QStringLiteral("正三角叉排");     // equilateral, staggered
inline const QString kRegularInline = QStringLiteral("正三角顺排");        // equilateral, in line
inline const QString kIsoscelesStaggered = QStringLiteral("等腰三角叉排"); // isosceles, staggered

// The tray record `taban`: one tray as the tray tab's form gives it. Lengths in mm.
struct Taban {
    double D = 0;          // tray (column) diameter
    double Wc = 0;         // ineffective rim along the shell
    double Wd = 0;         // downcomer width, each side
    double Ws1 = 0;        // calming zone before the outlet weir (the -x side of the drawing)
    double Ws2 = 0;        // calming zone behind the inlet weir (the +x side)
    int taban_kuaishu = 1; // panel count: 1 (one-piece tray), 3, 4 or 5
};

// One sub-record of `holes`: the hole data of one arrangement. Lengths in mm; a field the
// form left empty is 0.
struct HoleData {
    double hole_space = 0;    // pitch t of both equilateral arrangements
    double hole_diameter = 0; // d0
    double row_space = 0;     // base t' of the isosceles triangle
    double col_space = 0;     // height h' of the isosceles triangle
    QString hole_cat;         // "A": a hole at the tray centre; "B": the centre between holes
};

// The hole-layout record `holes`: the chosen arrangement and one sub-record per arrangement,
// always all three. The worker reads only the sub-record the arrangement names.
struct Holes {
    QString arrangement;          // kRegularStaggered, kRegularInline or kIsoscelesStaggered
    HoleData regular_staggered;   // under "正三角叉排"
    HoleData regular_inline;      // under "正三角顺排"
    HoleData isosceles_staggered; // under "等腰三角叉排"

    // The sub-record under the arrangement text key; nullptr for any other text.
    const HoleData* find(const QString& key) const {
        if (key == kRegularStaggered)
            return &regular_staggered;
        if (key == kRegularInline)
            return &regular_inline;
        if (key == kIsoscelesStaggered)
            return &isosceles_staggered;
        return nullptr;
    }
    HoleData* find(const QString& key) {
        return const_cast<HoleData*>(static_cast<const Holes*>(this)->find(key));
    }
};

// The tray drawing origin (x, y, z).
struct Center {
    double x = 0;
    double y = 0;
    double z = 0;
};

} // namespace tray_layout
