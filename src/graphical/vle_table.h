#pragma once

// The VLE point table as the graphical method reads it: the cell texts of the table, cut to
// the columns that hold data, completed with the end points of the composition range and
// turned into the list of (x, y) points.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QTableWidget;

namespace graphical {

// Rows of cell texts in widget order, every row as long as the first.
using TextTable = QList<QStringList>;

struct VlePoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const VlePoint& o) const { return x == o.x && y == o.y; }
};
// Points in the column order of the standardised table: neither sorted nor freed of
// repeated values.
using PointList = std::vector<VlePoint>;

// Empty, or made only of white space (Unicode blanks, the ideographic blank included).
bool is_blank(const QString& text);

// The text of every cell, row by row; a cell without an item gives the empty text.
TextTable get_table_raw_data(const QTableWidget& table);
// Cuts the rows to the columns from the first to the last one in which any row holds a
// non-blank cell; the empty table when every cell is blank or there are no cells.
TextTable process_table_data(const TextTable& raw_data);
// Decides from the first three cells of every row whether the table rises or falls and adds
// the end columns "0"/"1" (rising) or "1"/"0" (falling) to the first two rows where they are
// missing; a table whose rows disagree is returned unchanged.
TextTable standard_process(TextTable vle_data_processed);
// One point per column whose x and y texts are both numbers.
PointList convert_to_equilibrium_format(const TextTable& vle_data_standard);

} // namespace graphical
