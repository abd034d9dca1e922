#pragma once

// Where things lie in the condition diagram's frame blocks "c1", "c2" and "c3", in paper
// millimetres relative to each block's base point. The template generator draws the frames
// from these numbers, and the drawing run uses them to pick a scale at which the column
// stays inside the border and clear of the tables.

#include <QString>

#include <array>
#include <optional>

namespace condition_diagram {

struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // lower left, upper right

    bool overlaps(const Box& o, double gap) const {
        return x1 < o.x2 + gap && o.x1 < x2 + gap && y1 < o.y2 + gap && o.y1 < y2 + gap;
    }
    bool inside(const Box& o) const { return x1 >= o.x1 && y1 >= o.y1 && x2 <= o.x2 && y2 <= o.y2; }
    void add(const Box& o) {
        x1 = x1 < o.x1 ? x1 : o.x1;
        y1 = y1 < o.y1 ? y1 : o.y1;
        x2 = x2 > o.x2 ? x2 : o.x2;
        y2 = y2 > o.y2 ? y2 : o.y2;
    }
};

// The stacked tables in the lower right corner of the border, at table scale 1: the title
// block, the nozzle table (caption, header, N1 to N5 and the manhole row), the parts list
// (caption, header, two rows) and above them the notes block qvd.
inline constexpr double kTablesWidth = 180;
inline constexpr double kTitleBlockHeight = 56;
inline constexpr double kTableRowHeight = 8;
inline constexpr int kNozzleTableRows = 8;
inline constexpr int kPartsTableRows = 4;
// The notes' insertion point above the parts list, and how high their texts reach above it.
inline constexpr double kNotesGap = 8;
inline constexpr double kNotesHeight = 35;
inline constexpr double kNotesWidth = 90;

// How close the column may come to the tables and the notes, paper mm.
inline constexpr double kTablesClearance = 5;

// The dimension styles qv1-<n>, in paper mm.
inline constexpr double kDimArrowSize = 3.0;
inline constexpr double kDimTextHeight = 3.5;
inline constexpr double kDimExtOffset = 1.0;
inline constexpr double kDimExtExtend = 2.0;
inline constexpr double kDimTextGap = 1.0;

// The tray symbols "偶数板" (dir 1, standing on the left wall) and "奇数板" (dir -1, on the
// right wall) in block units, 10 across the column and 10 down one tray spacing: the tray
// plate, the outlet weir, the downcomer plate and its foot, each as x1, y1, x2, y2.
inline std::array<std::array<double, 4>, 4> tray_symbol_lines(double dir) {
    const double weir = 8.0 * dir;
    return {{{0, 0, weir, 0},
             {weir, 0, weir, 0.6},
             {weir, 0, weir, -7.0},
             {weir, -7.0, weir + 0.5 * dir, -7.0}}};
}

struct FrameLayout {
    Box sheet;                // the paper's edge
    Box border;               // the inner border; everything is drawn inside it
    double table_scale = 1.0; // the tables' size against the A1 and A2 ones
    Box tables;               // the title block, the tables and the notes together
};

// The frame of "A1", "A2" or "A3"; nothing for another sheet.
//
// The run inserts c2 and c3 with the column's axis 104 and 73 mm right of the base point and
// the column's middle 290 and 205 mm above it, c1 with the base point 675/n mm right of the
// axis and 225/n mm above the column's middle at 1:n. Each sheet is placed so that the
// column, with the davit standing above it on the left and the dimension chain on its
// right, sits between the border's left edge and the tables, and vertically in the middle.
// Where the column does not fit there, the run moves the frame (frame_place).
inline std::optional<FrameLayout> frame_layout(const QString& sheet) {
    struct Sheet {
        double x0, y0, width, height, margin, table_scale;
    };
    Sheet s{};
    if (sheet == QLatin1String("A1"))
        s = {-236.0, -396.5, 594.0, 841.0, 10.0, 1.0};
    else if (sheet == QLatin1String("A2"))
        s = {-6.0, 21.0, 420.0, 594.0, 10.0, 1.0};
    else if (sheet == QLatin1String("A3"))
        s = {-10.0, 18.0, 297.0, 420.0, 5.0, 0.7};
    else
        return std::nullopt;
    FrameLayout f;
    f.sheet = {s.x0, s.y0, s.x0 + s.width, s.y0 + s.height};
    f.border = {s.x0 + 25, s.y0 + s.margin, s.x0 + s.width - s.margin, s.y0 + s.height - s.margin};
    f.table_scale = s.table_scale;
    const double k = s.table_scale;
    const double tables_top =
        f.border.y1 +
        k * (kTitleBlockHeight + kTableRowHeight * (kNozzleTableRows + kPartsTableRows));
    f.tables = {f.border.x2 - k * kTablesWidth, f.border.y1, f.border.x2,
                tables_top + kNotesGap + kNotesHeight};
    return f;
}

} // namespace condition_diagram
