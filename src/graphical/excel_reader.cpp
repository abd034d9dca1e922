/*
 * Turns the first worksheet of an Excel workbook into a small matrix of cells for import as a VLE
 * table. The leading bytes of the file select the xlsx or xls reader, which fills a sparse
 * SheetGrid under row and column limits. The grid keeps the cells inside the limits and remembers
 * only where the nearest ones outside them lie. matrix_from_grid then cuts out the unbroken block
 * at the top left, and note_of reports what was left unread. A caller should pass the matrix
 * through validate_data_matrix before shape_matrix, which strips the headers and relies on rows of
 * equal length.
 */
#include "graphical/excel_reader.h"

#include "graphical/xls_reader.h"

#include "common/numbers.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <cmath>

namespace graphical {

// Missing and unreadable cells both show as empty text. The message that an unreadable cell
// carries in text is not returned here.
QString SheetCell::display() const {
    switch (kind) {
    case Kind::Integer:
        return QString::number(integer);
    case Kind::Number:
        return qv::num_text(number);
    case Kind::Text:
        return text;
    case Kind::Missing:
    case Kind::Unreadable:
        break;
    }
    return QString();
}

const SheetCell& SheetGrid::at(int row, int column) const {
    // One shared empty cell stands for every gap, so a reference can be returned without adding an
    // entry to the map.
    static const SheetCell missing;
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? missing : it->second;
}

// Stores a cell inside the limits, or records just the position of one outside them, so that a
// huge sheet costs little memory and the user can still be told about unread data. Missing cells
// leave no trace, which keeps rows() and columns() tied to real content.
void SheetGrid::set(int row, int column, SheetCell cell) {
    if (cell.missing() || row < 0 || column < 0) {
        return;
    }
    // The row is tested first, so a cell beyond both limits counts only as an outside row. Only
    // the smallest such row is kept.
    if (row >= limits_.rows) {
        outside_row_ = outside_row_ < 0 ? row : std::min(outside_row_, row);
        return;
    }
    // For columns the smallest outside position is kept per row, because first_column_from asks
    // about one row at a time.
    if (column >= limits_.columns) {
        const auto it = outside_columns_.find(row);
        if (it == outside_columns_.end()) {
            outside_columns_.emplace(row, column);
        } else {
            it->second = std::min(it->second, column);
        }
        return;
    }
    cells_[{row, column}] = std::move(cell);
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

// Finds the first row at or after the given one that holds anything, or -1. Three sources are
// compared: stored cells, rows with cells beyond the column limit, and the first row beyond the
// row limit.
int SheetGrid::first_row_from(int row) const {
    int found = -1;
    const auto take = [&found](int r) { found = found < 0 ? r : std::min(found, r); };
    // Keys sort by row and then column, so searching from column 0 finds the first stored cell of
    // this row or a later one.
    const auto kept = cells_.lower_bound({row, 0});
    if (kept != cells_.end()) {
        take(kept->first.first);
    }
    const auto outside = outside_columns_.lower_bound(row);
    if (outside != outside_columns_.end()) {
        take(outside->first);
    }
    if (outside_row_ >= 0) {
        take(std::max(outside_row_, row));
    }
    return found;
}

// Stored cells are checked first, since their columns all lie below the limit and therefore left
// of any outside column.
int SheetGrid::first_column_from(int row, int column) const {
    const auto kept = cells_.lower_bound({row, column});
    // The search may run on into a later row, so the row of the hit has to be compared.
    if (kept != cells_.end() && kept->first.first == row) {
        return kept->first.second;
    }
    const auto outside = outside_columns_.find(row);
    if (outside != outside_columns_.end()) {
        return std::max(outside->second, column);
    }
    return -1;
}

// Takes 0-based indexes and shows them 1-based: row 4, column 1 becomes 第5行第2列.
QString cell_name(int row, int column) {
    return QStringLiteral("第%1行第%2列").arg(row + 1).arg(column + 1);
}

// Nothing is thrown yet, because the cell may lie outside the block that is read. matrix_from_grid
// throws this text only when it reaches the cell.
SheetCell unsaved_formula_cell(int row, int column) {
    SheetCell cell;
    cell.kind = SheetCell::Kind::Unreadable;
    cell.text = cell_name(row, column) + QStringLiteral("的公式没有保存计算结果");
    return cell;
}

namespace {

// A sheet larger than this is not a VLE table; it also keeps a damaged file from making
// the reader walk millions of empty cells.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// No part of a workbook that holds a VLE table comes near this; a larger one (a small file
// that inflates to a huge sheet, say) is refused before it fills memory.
constexpr qint64 kMaxPartBytes = 64ll * 1024 * 1024;
// Rich text nests a few levels at most; deeper nesting is a damaged or hostile file.
constexpr int kMaxTextDepth = 64;

QString mib_text(qint64 bytes) {
    return QString::number(bytes / (1024 * 1024));
}

// Hands on what the source gives, up to a cap; past it the reading fails and over() tells so.
class CappedDevice : public QIODevice {
public:
    CappedDevice(QIODevice* source, qint64 cap) : source_(source), cap_(cap) {}
    // Declared sequential because the data can only be read forward and the total size is not
    // known in advance.
    bool isSequential() const override { return true; }
    bool over() const { return over_; }

protected:
    qint64 readData(char* data, qint64 max_size) override {
        if (over_) {
            return -1;
        }
        const qint64 n = source_->read(data, max_size);
        if (n > 0) {
            // The count covers bytes actually delivered, whatever size the archive declares. The
            // read that crosses the cap is dropped as a whole; exactly cap_ bytes still pass.
            total_ += n;
            if (total_ > cap_) {
                over_ = true;
                return -1;
            }
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Not owned; the source must outlive this device.
    QIODevice* source_;
    qint64 cap_;
    qint64 total_ = 0;
    bool over_ = false;
};

void check_xml(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError()) {
        throw ImportError(QStringLiteral("%1 格式错误: %2").arg(part, xml.errorString()));
    }
}

// Streams one part of the package through `body`, never holding more of it than the XML
// reader buffers. A missing part is skipped unless it is required.
template <typename Body>
void parse_part(QuaZip& zip, const QString& name, bool required, Body&& body) {
    if (!zip.setCurrentFile(name)) {
        if (required) {
            throw ImportError(QStringLiteral("工作簿缺少部件 ") + name);
        }
        return;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImportError(QStringLiteral("无法读取部件 ") + name);
    }
    const QString too_large = QStringLiteral("部件 %1 解压后超过 %2 MiB，不是VLE数据表")
                                  .arg(name, mib_text(kMaxPartBytes));
    // An early refusal based on the size the archive declares. CappedDevice below enforces the
    // same limit on the real data.
    if (file.usize() > kMaxPartBytes) {
        throw ImportError(too_large);
    }
    CappedDevice device(&file, kMaxPartBytes);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&device);
    try {
        body(xml);
    } catch (const ImportError&) {
        // Once the cap is hit the XML breaks off, so whatever error the body raised is likely a
        // result of that. The size message replaces it.
        if (device.over()) {
            throw ImportError(too_large);
        }
        throw;
    }
    // Must come before check_xml, which would otherwise report the cut-off stream as a format
    // error.
    if (device.over()) {
        throw ImportError(too_large);
    }
    // Covers only what the body has read. A body that stops early, as in first_sheet_part, leaves
    // the rest of the part unchecked.
    check_xml(xml, name);
}

// The text of the current <t> element, child elements included, read without recursion;
// the reader ends on the element's end.
QString read_text_element(QXmlStreamReader& xml) {
    QString text;
    // The opening <t> is already consumed and counts as level 1. For <t>a<b>c</b></t> the depth
    // goes 1, 2, 1, 0 and the result is "ac".
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            if (++depth > kMaxTextDepth) {
                throw ImportError(
                    QStringLiteral("单元格文本的元素嵌套超过%1层，文件已损坏").arg(kMaxTextDepth));
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// The text of a shared-string item or inline string: every <t> of it, phonetic runs left out.
QString read_string_item(QXmlStreamReader& xml) {
    // Copied before the reader moves on, because name() changes with every token. It lets one
    // function serve both <si> and <is>.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                // A counter, not a flag, so that text stays excluded until the outermost <rPh> has
                // closed.
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += read_text_element(xml);
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (xml.name() == end) {
                break;
            }
        }
    }
    return text;
}

QStringList read_shared_strings(QuaZip& zip) {
    QStringList strings;
    // The part is optional: a workbook without it yields an empty list, and any cell that then
    // refers to a shared string is rejected in read_xlsx.
    parse_part(zip, QStringLiteral("xl/sharedStrings.xml"), false,
               [&strings](QXmlStreamReader& xml) {
                   while (!xml.atEnd()) {
                       xml.readNext();
                       if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                           // Empty items are appended too, since cells refer to strings by
                           // position and a skipped item would shift all later ones.
                           strings.append(read_string_item(xml));
                       }
                   }
               });
    return strings;
}

// The part name of the workbook's first worksheet; `name` receives the sheet's name.
QString first_sheet_part(QuaZip& zip, QString& name) {
    QString rel_id;
    parse_part(zip, QStringLiteral("xl/workbook.xml"), true, [&](QXmlStreamReader& xml) {
        // Stops at the first <sheet>, which is the first in workbook order. The sheet is tied to
        // its part by a relationship id, so the part's file name is not assumed.
        while (!xml.atEnd() && rel_id.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    // Compares the local name, so the namespace prefix of the id attribute does
                    // not matter. The separate sheetId attribute has a different local name and is
                    // not matched.
                    if (a.name() == QLatin1String("id")) {
                        rel_id = a.value().toString();
                    }
                }
                name = xml.attributes().value(QLatin1String("name")).toString();
                if (rel_id.isEmpty()) {
                    throw ImportError(QStringLiteral("工作簿的第一个工作表没有关系编号"));
                }
            }
        }
    });
    if (rel_id.isEmpty()) {
        throw ImportError(QStringLiteral("工作簿中没有工作表"));
    }
    QString part;
    parse_part(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), true, [&](QXmlStreamReader& xml) {
        while (!xml.atEnd() && part.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == rel_id) {
                const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // A target with a leading slash starts at the package root, others are relative to
                // xl/. Both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" give
                // "xl/worksheets/sheet1.xml".
                part = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                           : QStringLiteral("xl/") + target;
            }
        }
    });
    if (part.isEmpty()) {
        throw ImportError(QStringLiteral("找不到第一个工作表的部件"));
    }
    return part;
}

// "B12" -> row 11, column 1; false for a reference that is no cell.
bool parse_ref(QStringView ref, int& row, int& column) {
    int i = 0;
    long long c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Letters are digits 1 to 26 in base 26: "AB" is 1 * 26 + 2 = 28, hence column 27. "XFD"
        // gives 16384 and is the last one accepted. Testing inside the loop also stops a long run
        // of letters from overflowing.
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (c > kMaxColumns) {
            return false;
        }
        ++i;
    }
    // Rejects a reference without letters, such as "12", and one without a row number, such as
    // "B".
    if (i == 0 || i == ref.size()) {
        return false;
    }
    bool ok = false;
    const long long r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > kMaxRows) {
        return false;
    }
    // Both outputs are written only on success, so a failed call leaves the caller's values
    // unchanged.
    row = static_cast<int>(r - 1);
    column = static_cast<int>(c - 1);
    return true;
}

// Sorts a stored value into Integer, Number or Text by its written form: "5" becomes an integer,
// "5.0" and "1e3" become numbers. Text that is no finite number is kept unchanged, with its
// spaces.
SheetCell number_cell(const QString& v) {
    SheetCell cell;
    const QString t = v.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        cell.kind = SheetCell::Kind::Text;
        cell.text = v;
        return cell;
    }
    // A value stored without a point or exponent is the sheet's whole number.
    const bool integral_text =
        !t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    // Below 9.0e15 a double still holds every whole number exactly, so the cast loses nothing.
    // Larger values stay Number.
    if (integral_text && std::fabs(d) < 9.0e15 && d == std::floor(d)) {
        cell.kind = SheetCell::Kind::Integer;
        cell.integer = static_cast<long long>(d);
    } else {
        cell.kind = SheetCell::Kind::Number;
        cell.number = d;
    }
    return cell;
}

SheetGrid read_xlsx(const QString& path, const SheetLimits& limits) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        throw ImportError(QStringLiteral("无法打开xlsx文件(zip错误 %1)").arg(zip.getZipError()));
    }
    // Loaded before the sheet, because its cells hold only indexes into this list.
    const QStringList shared = read_shared_strings(zip);
    SheetGrid grid(limits);
    const QString sheet_part = first_sheet_part(zip, grid.name);
    parse_part(zip, sheet_part, true, [&](QXmlStreamReader& xml) {
        // Position of the current row and of the next cell without a reference. Both the row
        // number and the cell reference are optional in the file, so they are counted along.
        int row = -1;
        int next_column = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) {
                continue;
            }
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // A missing or out-of-range row number means the row after the previous one.
                row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
                next_column = 0;
                continue;
            }
            if (xml.name() != QLatin1String("c")) {
                continue;
            }
            // Defaults for a cell without a reference; parse_ref overwrites them when there is
            // one. After a cell "C5", a following cell without a reference lands in column D.
            int r = row < 0 ? 0 : row;
            int c = next_column;
            const QStringView ref = xml.attributes().value(QLatin1String("r"));
            if (!ref.isEmpty() && !parse_ref(ref, r, c)) {
                throw ImportError(QStringLiteral("单元格引用无效: ") + ref.toString());
            }
            next_column = c + 1;
            // Read before the inner loop, which moves the reader past the attributes of <c>.
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            QString value;
            bool has_value = false;
            bool has_formula = false;
            QString inline_text;
            bool has_inline = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                    break;
                }
                if (!xml.isStartElement()) {
                    continue;
                }
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                    has_value = true;
                } else if (xml.name() == QLatin1String("f")) {
                    has_formula = true;
                    // The formula text is not needed; only the fact that there is one matters
                    // below.
                    xml.skipCurrentElement();
                } else if (xml.name() == QLatin1String("is")) {
                    inline_text = read_string_item(xml);
                    has_inline = true;
                }
            }
            SheetCell cell;
            // An empty value with type "str" is a real result, a formula that returned empty text,
            // and error cells are handled further down. Neither counts as unsaved.
            if (has_formula && type != QLatin1String("e") &&
                (!has_value || (value.isEmpty() && type != QLatin1String("str")))) {
                // A formula saved by a program that does not calculate: its value is unknown.
                cell = unsaved_formula_cell(r, c);
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                // A bad index stops the import, since treating it as an empty cell would silently
                // shorten the table.
                if (!has_value || !ok || index < 0 || index >= shared.size()) {
                    throw ImportError(cell_name(r, c) + QStringLiteral("的共享字符串编号无效: ") +
                                      value);
                }
                cell.kind = SheetCell::Kind::Text;
                cell.text = shared[index];
            } else if (type == QLatin1String("inlineStr")) {
                cell.kind = has_inline ? SheetCell::Kind::Text : SheetCell::Kind::Missing;
                cell.text = inline_text;
            } else if (type == QLatin1String("str")) {
                cell.kind = has_value ? SheetCell::Kind::Text : SheetCell::Kind::Missing;
                cell.text = value;
            } else if (type == QLatin1String("b")) {
                if (has_value) {
                    cell.kind = SheetCell::Kind::Text;
                    cell.text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                      : QStringLiteral("FALSE");
                }
            } else if (type == QLatin1String("e")) {
                // An error value (#N/A and the like) counts as an empty cell.
            } else if (has_value) {
                cell = number_cell(value);
            }
            // Empty text counts as no cell at all, so it ends a row or a table just as a blank
            // cell does.
            if (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty()) {
                cell.kind = SheetCell::Kind::Missing;
            }
            grid.set(r, c, std::move(cell));
        }
    });
    return grid;
}

SheetGrid read_xls(const QString& path, const SheetLimits& limits) {
    // The whole file is held; a workbook holding a VLE table is far smaller than this.
    QFile file(path);
    // A first check that avoids opening a file that is already too large.
    if (file.size() > kMaxPartBytes) {
        throw ImportError(
            QStringLiteral("xls文件超过 %1 MiB，不是VLE数据表").arg(mib_text(kMaxPartBytes)));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImportError(QStringLiteral("无法打开文件: ") + file.errorString());
    }
    // Sized by the file, which may have grown since it was measured.
    const QByteArray bytes = file.read(std::min(file.size(), kMaxPartBytes) + 1);
    // The read asks for one byte more than the smaller of file size and cap, so a file that has
    // passed the cap shows up here as cap + 1 bytes.
    if (bytes.size() > kMaxPartBytes) {
        throw ImportError(
            QStringLiteral("xls文件超过 %1 MiB，不是VLE数据表").arg(mib_text(kMaxPartBytes)));
    }
    return read_xls_sheet(bytes, limits);
}

} // namespace

// Chooses the reader by the first bytes and ignores the extension, so an xlsx file named .xls is
// still read. A file too short to hold either signature is refused.
SheetGrid read_first_sheet(const QString& file_path, const SheetLimits& limits) {
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImportError(QStringLiteral("无法打开文件: ") + file.errorString());
    }
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04")) {
        return read_xlsx(file_path, limits);
    }
    // The length is given explicitly so that the signature is compared as eight raw bytes.
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        return read_xls(file_path, limits);
    }
    throw ImportError(QStringLiteral("文件不是Excel工作簿(.xlsx或.xls)"));
}

// Takes the block that starts at the first cell and ends at the first gap. Vertical reads up to
// two columns downward and stops at the first row whose first cell is missing; horizontal reads up
// to two rows, each to its own first gap. Rows may therefore differ in length, which
// validate_data_matrix checks later.
CellMatrix matrix_from_grid(const SheetGrid& grid, Arrangement arrangement) {
    CellMatrix matrix;
    const auto collect_row = [&grid](int row, int width) {
        QList<SheetCell> values;
        for (int c = 0; c < width; ++c) {
            const SheetCell& cell = grid.at(row, c);
            if (cell.missing()) {
                break;
            }
            // Raised only for cells inside the block. An uncalculated formula after a gap does not
            // disturb the import.
            if (cell.kind == SheetCell::Kind::Unreadable) {
                throw ImportError(cell.text);
            }
            values.append(cell);
        }
        return values;
    };
    if (arrangement == Arrangement::Vertical) {
        const int width = std::min(2, grid.columns());
        for (int r = 0; r < grid.rows(); ++r) {
            QList<SheetCell> values = collect_row(r, width);
            if (values.isEmpty()) {
                break;
            }
            matrix.append(values);
        }
    } else {
        for (int r = 0; r < std::min(2, grid.rows()); ++r) {
            QList<SheetCell> values = collect_row(r, grid.columns());
            if (values.isEmpty()) {
                break;
            }
            matrix.append(values);
        }
    }
    return matrix;
}

namespace {

// Where the reading left values behind: below the last row it took, or right of the last
// column it took in the rows it read.
ReadingNote note_of(const SheetGrid& grid, const CellMatrix& matrix, Arrangement arrangement) {
    ReadingNote note;
    note.sheet = grid.name;
    const int rows_read = static_cast<int>(matrix.size());
    int right = -1;
    if (arrangement == Arrangement::Vertical) {
        // The width of the first row is applied to all rows. With two columns read, a value in C3
        // gives index 2 and is reported as column 3.
        const int width = matrix.isEmpty() ? 0 : static_cast<int>(matrix[0].size());
        for (int r = 0; r < rows_read; ++r) {
            const int c = grid.first_column_from(r, width);
            if (c >= 0 && (right < 0 || c < right)) {
                right = c;
            }
        }
    } else {
        for (int r = 0; r < rows_read; ++r) {
            // Each horizontal row ended at its own gap, so the search starts from that row's own
            // length.
            const int c = grid.first_column_from(r, static_cast<int>(matrix[r].size()));
            if (c >= 0 && (right < 0 || c < right)) {
                right = c;
            }
        }
    }
    // Rows read never exceed the row limit, so this also finds rows the grid did not store.
    const int below = grid.first_row_from(rows_read);
    // Stored 1-based for display, with 0 meaning that nothing was left unread.
    note.unread_row = below < 0 ? 0 : below + 1;
    note.unread_column = right < 0 ? 0 : right + 1;
    return note;
}

} // namespace

CellMatrix read_excel_to_matrix(const QString& file_path, Arrangement arrangement,
                                ReadingNote* note) {
    try {
        // "垂直" reads only the first two columns, "水平" only the first two rows; the header
        // and one value past the most points are kept, so that too long a table shows.
        SheetLimits limits;
        if (arrangement == Arrangement::Vertical) {
            limits.columns = 2;
            limits.rows = kMaxImportPoints + 2;
        } else {
            limits.rows = 2;
            limits.columns = kMaxImportPoints + 2;
        }
        const SheetGrid grid = read_first_sheet(file_path, limits);
        CellMatrix matrix = matrix_from_grid(grid, arrangement);
        // The maximum plus one is a full table with its header. The limits let one more through,
        // and that extra entry is what this test detects.
        const bool too_many =
            arrangement == Arrangement::Vertical
                ? matrix.size() > kMaxImportPoints + 1
                : std::any_of(matrix.cbegin(), matrix.cend(), [](const QList<SheetCell>& row) {
                      return row.size() > kMaxImportPoints + 1;
                  });
        if (too_many) {
            throw ImportError(QStringLiteral("工作表中的数据超过%1个点，VLE数据表最多容纳%1个点")
                                  .arg(kMaxImportPoints));
        }
        // Filled in only after all checks have passed, so a failed read leaves the caller's note
        // as it was.
        if (note) {
            *note = note_of(grid, matrix, arrangement);
        }
        return matrix;
    } catch (const ImportError& e) {
        // Failures leave here as ImportError with one common prefix, so callers need to handle a
        // single type.
        throw ImportError(QStringLiteral("读取Excel文件失败: ") + e.text());
    } catch (const std::exception& e) {
        throw ImportError(QStringLiteral("读取Excel文件失败: ") + QString::fromUtf8(e.what()));
    }
}

// One line for the points read, then one for each direction in which data was left. The reason in
// brackets depends on the arrangement: a vertical table ends at an empty row, a horizontal row at
// an empty cell.
QStringList reading_report(const ReadingNote& note, Arrangement arrangement, int points) {
    QStringList lines;
    lines << QStringLiteral("已从工作表“%1”读取%2个点").arg(note.sheet).arg(points);
    const bool vertical = arrangement == Arrangement::Vertical;
    if (note.unread_row > 0) {
        lines << (vertical ? QStringLiteral("第%1行起还有数据未读取（读取到第一个空行为止）")
                           : QStringLiteral("第%1行起还有数据未读取（只读取前两行）"))
                     .arg(note.unread_row);
    }
    if (note.unread_column > 0) {
        lines << (vertical
                      ? QStringLiteral("第%1列起还有数据未读取（只读取前两列）")
                      : QStringLiteral("第%1列起还有数据未读取（每行读取到第一个空单元格为止）"))
                     .arg(note.unread_column);
    }
    return lines;
}

void validate_data_matrix(const CellMatrix& m) {
    if (m.isEmpty()) {
        throw ImportError(QStringLiteral("Excel文件中没有有效数据"));
    }
    // Vertical needs a header and at least one data row; horizontal needs both of its rows.
    if (m.size() < 2) {
        throw ImportError(QStringLiteral("数据行数不足，至少需要2行数据"));
    }
    for (int i = 0; i < m.size(); ++i) {
        // Guards shape_matrix, which indexes every row by the width of the first.
        if (m[i].size() != m[0].size()) {
            throw ImportError(QStringLiteral("第%1行的列数与其他行不一致").arg(i + 1));
        }
    }
}

// Brings both arrangements to one form, a list of values per variable without headers. Vertical
// {x, y}, {1, 2}, {3, 4} and horizontal {x, 1, 3}, {y, 2, 4} both give {1, 3}, {2, 4}.
CellMatrix shape_matrix(const CellMatrix& m, Arrangement arrangement) {
    if (arrangement == Arrangement::Vertical) {
        CellMatrix out;
        // With only a header, or nothing, there are no values and the result is empty.
        if (m.size() < 2) {
            return out;
        }
        const int width = static_cast<int>(m[0].size());
        for (int c = 0; c < width; ++c) {
            QList<SheetCell> row;
            // Starts at 1 to skip the header row while columns are turned into rows.
            for (int r = 1; r < m.size(); ++r) {
                row.append(m[r][c]);
            }
            out.append(row);
        }
        return out;
    }
    // When the first row holds a single cell or none, the matrix is returned unchanged, with that
    // cell still in place.
    if (m.isEmpty() || m[0].size() <= 1) {
        return m;
    }
    CellMatrix out;
    for (const QList<SheetCell>& row : m) {
        out.append(row.mid(1));
    }
    return out;
}

} // namespace graphical
