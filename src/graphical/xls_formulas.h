#pragma once

// The saved results of the formula cells of an .xls workbook's first worksheet. FreeXL, which
// reads the rest of the sheet, reports a formula cell as empty; this walks the compound file's
// workbook stream for the FORMULA records of that sheet and takes the result each one carries.

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>

namespace graphical {

struct FormulaResult {
    enum class Kind { Number, Text, Empty, Unsaved };
    Kind kind = Kind::Empty; // Empty: an error value or an empty text
    double number = 0.0;
    QString text;
};

// (row, column) from 0 -> result, for every formula cell of the first worksheet. Throws
// ImportError (excel_reader.h) when the file's structure cannot be followed.
std::map<std::pair<int, int>, FormulaResult> read_xls_formula_results(const QByteArray& file);

} // namespace graphical
