#pragma once

// Reading the first worksheet of an Excel workbook (.xlsx through its zip package, .xls
// through its compound file, xls_reader.h) as a grid of cells from A1, and the import rules of the
// VLE import window: reading the x and y values in either arrangement, checking and shaping them.

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <utility>

namespace graphical {

struct SheetCell {
    // Unreadable: the cell holds something whose value the workbook does not carry (a formula
    // saved without its result); `text` then says which cell and why.
    enum class Kind { Missing, Integer, Number, Text, Unreadable };
    Kind kind = Kind::Missing;
    long long integer = 0;
    double number = 0.0;
    QString text;

    bool missing() const { return kind == Kind::Missing; }
    // The cell's text in the table: a text unchanged, an integer without a point, a double
    // as its shortest round-trip text.
    QString display() const;
};

// How much of a sheet a reading needs: cells outside are not kept, only noted.
struct SheetLimits {
    int rows = 1048576;
    int columns = 16384;
};

// The cells of a sheet that hold something; every other cell inside rows x columns is missing.
// Cells outside the limits are not kept; the grid only remembers where they lie, so that a
// reading can tell what it left unread.
class SheetGrid {
public:
    explicit SheetGrid(const SheetLimits& limits = SheetLimits{}) : limits_(limits) {}
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const SheetCell& at(int row, int column) const;
    void set(int row, int column, SheetCell cell);

    // The first row at or below `row` with a cell that holds something, kept or not; -1 when
    // there is none. Rows beyond the row limit are known by the first of them only.
    int first_row_from(int row) const;
    // The first column at or right of `column` in `row` with a cell that holds something,
    // kept or not; -1 when there is none.
    int first_column_from(int row, int column) const;

    QString name; // the sheet's name as the workbook gives it

private:
    SheetLimits limits_;
    std::map<std::pair<int, int>, SheetCell> cells_;
    std::map<int, int> outside_columns_; // row -> first column beyond the column limit
    int outside_row_ = -1;               // first row beyond the row limit
    int rows_ = 0;
    int columns_ = 0;
};

// A failure of reading or of the import's checks; its text is what is logged.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// "第3行第2列" for row 2, column 1.
QString cell_name(int row, int column);
// A formula cell saved without its result, by a program that does not calculate.
SheetCell unsaved_formula_cell(int row, int column);

// The first worksheet of the workbook; the format is told by the file's content. Throws
// ImportError with the reader's error text.
SheetGrid read_first_sheet(const QString& file_path, const SheetLimits& limits = SheetLimits{});

enum class Arrangement { Vertical, Horizontal }; // "垂直", "水平"
using CellMatrix = QList<QList<SheetCell>>;

// The values read from the grid: "垂直" the first two columns of each row down to the first row
// whose first cell is missing, "水平" the first two rows each up to its first missing cell.
// Throws ImportError with the cell's own text when the reading reaches an unreadable cell.
CellMatrix matrix_from_grid(const SheetGrid& grid, Arrangement arrangement);
// The most points a VLE table takes from a workbook.
constexpr int kMaxImportPoints = 10000;

// What a reading took and what it left: the sheet, and the first row and column (counted
// from 1, 0 for none) below or right of where the reading stopped that still hold values.
struct ReadingNote {
    QString sheet;
    int unread_row = 0;
    int unread_column = 0;
};

// Reads the workbook and its matrix; the failure text starts with "读取Excel文件失败: ". A
// cell the reading reaches whose value cannot be read, or more than kMaxImportPoints points,
// refuse the workbook. `note`, when given, receives what was left unread.
CellMatrix read_excel_to_matrix(const QString& file_path, Arrangement arrangement,
                                ReadingNote* note = nullptr);
// The board lines after a successful import of `points` points: how many from which sheet,
// and what was left unread.
QStringList reading_report(const ReadingNote& note, Arrangement arrangement, int points);
// Throws ImportError: "Excel文件中没有有效数据", "数据行数不足，至少需要2行数据" or
// "第n行的列数与其他行不一致".
void validate_data_matrix(const CellMatrix& data_matrix);
// "垂直": the header row dropped and the rest transposed; "水平": the header column dropped
// (unless the first row holds a single value). Row 0 then holds x, row 1 y.
CellMatrix shape_matrix(const CellMatrix& data_matrix, Arrangement arrangement);

} // namespace graphical
