#include "graphical/excel_reader.h"

#include "common/numbers.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <freexl.h>

#include <cmath>

namespace graphical {

QString SheetCell::display() const {
    switch (kind) {
    case Kind::Integer:
        return QString::number(integer);
    case Kind::Number:
        return qv::num_text(number);
    case Kind::Text:
        return text;
    case Kind::Missing:
        break;
    }
    return QString();
}

const SheetCell& SheetGrid::at(int row, int column) const {
    static const SheetCell missing;
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? missing : it->second;
}

void SheetGrid::set(int row, int column, SheetCell cell) {
    if (cell.missing() || row < 0 || column < 0) {
        return;
    }
    cells_[{row, column}] = std::move(cell);
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

namespace {

// A sheet larger than this is not a VLE table; it also keeps a damaged file from making
// the reader walk millions of empty cells.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// No part of a workbook that holds a VLE table comes near this.
constexpr qint64 kMaxPartBytes = 256ll * 1024 * 1024;

QByteArray read_part(QuaZip& zip, const QString& name, bool required) {
    if (!zip.setCurrentFile(name)) {
        if (required) {
            throw ImportError(QStringLiteral("工作簿缺少部件 ") + name);
        }
        return {};
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImportError(QStringLiteral("无法读取部件 ") + name);
    }
    if (file.usize() > kMaxPartBytes) {
        throw ImportError(QStringLiteral("部件过大: ") + name);
    }
    QByteArray data = file.readAll();
    file.close();
    return data;
}

void check_xml(const QXmlStreamReader& xml, const QString& part) {
    if (xml.hasError()) {
        throw ImportError(QStringLiteral("%1 格式错误: %2").arg(part, xml.errorString()));
    }
}

// The text of a shared-string item or inline string: every <t> of it, phonetic runs left out.
QString read_string_item(QXmlStreamReader& xml) {
    const QStringView end_name = xml.name();
    const QString end = end_name.toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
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

QStringList read_shared_strings(const QByteArray& data) {
    QStringList strings;
    if (data.isEmpty()) {
        return strings;
    }
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            strings.append(read_string_item(xml));
        }
    }
    check_xml(xml, QStringLiteral("sharedStrings.xml"));
    return strings;
}

// The part name of the workbook's first worksheet.
QString first_sheet_part(QuaZip& zip) {
    QString rel_id;
    {
        QXmlStreamReader xml(read_part(zip, QStringLiteral("xl/workbook.xml"), true));
        while (!xml.atEnd() && rel_id.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    if (a.name() == QLatin1String("id")) {
                        rel_id = a.value().toString();
                    }
                }
                if (rel_id.isEmpty()) {
                    throw ImportError(QStringLiteral("工作簿的第一个工作表没有关系编号"));
                }
            }
        }
        check_xml(xml, QStringLiteral("workbook.xml"));
    }
    if (rel_id.isEmpty()) {
        throw ImportError(QStringLiteral("工作簿中没有工作表"));
    }
    QXmlStreamReader xml(read_part(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), true));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
            xml.attributes().value(QLatin1String("Id")) == rel_id) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/'))) {
                return target.mid(1);
            }
            return QStringLiteral("xl/") + target;
        }
    }
    check_xml(xml, QStringLiteral("workbook.xml.rels"));
    throw ImportError(QStringLiteral("找不到第一个工作表的部件"));
}

// "B12" -> row 11, column 1; false for a reference that is no cell.
bool parse_ref(QStringView ref, int& row, int& column) {
    int i = 0;
    long long c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (c > kMaxColumns) {
            return false;
        }
        ++i;
    }
    if (i == 0 || i == ref.size()) {
        return false;
    }
    bool ok = false;
    const long long r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > kMaxRows) {
        return false;
    }
    row = static_cast<int>(r - 1);
    column = static_cast<int>(c - 1);
    return true;
}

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
    const QStringList shared =
        read_shared_strings(read_part(zip, QStringLiteral("xl/sharedStrings.xml"), false));
    const QString sheet_part = first_sheet_part(zip);
    QXmlStreamReader xml(read_part(zip, sheet_part, true));
    SheetGrid grid;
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
            row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
            next_column = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c")) {
            continue;
        }
        int r = row < 0 ? 0 : row;
        int c = next_column;
        const QStringView ref = xml.attributes().value(QLatin1String("r"));
        if (!ref.isEmpty() && !parse_ref(ref, r, c)) {
            throw ImportError(QStringLiteral("单元格引用无效: ") + ref.toString());
        }
        next_column = c + 1;
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        QString value;
        bool has_value = false;
        QString inline_text;
        bool has_inline = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
            if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                has_value = true;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                inline_text = read_string_item(xml);
                has_inline = true;
            }
        }
        SheetCell cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!has_value || !ok || index < 0 || index >= shared.size()) {
                throw ImportError(QStringLiteral("共享字符串编号无效: ") + value);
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
        if (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty()) {
            cell.kind = SheetCell::Kind::Missing;
        }
        if (r < limits.rows && c < limits.columns) {
            grid.set(r, c, std::move(cell));
        }
    }
    check_xml(xml, sheet_part);
    return grid;
}

SheetGrid read_xls(const QString& path, const SheetLimits& limits) {
    const void* handle = nullptr;
    int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle) {
            freexl_close(handle);
        }
        throw ImportError(QStringLiteral("无法打开xls文件(FreeXL错误 %1)").arg(rc));
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int sheets = 0;
    rc = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK || sheets == 0) {
        throw ImportError(QStringLiteral("xls文件中没有工作表"));
    }
    rc = freexl_select_active_worksheet(handle, 0);
    if (rc != FREEXL_OK) {
        throw ImportError(QStringLiteral("无法选择第一个工作表(FreeXL错误 %1)").arg(rc));
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (rc != FREEXL_OK) {
        throw ImportError(QStringLiteral("无法读取工作表大小(FreeXL错误 %1)").arg(rc));
    }
    SheetGrid grid;
    const unsigned int row_end =
        std::min<unsigned int>(rows, static_cast<unsigned int>(limits.rows));
    const unsigned int column_end =
        std::min<unsigned int>(columns, static_cast<unsigned int>(limits.columns));
    for (unsigned int r = 0; r < row_end; ++r) {
        for (unsigned short c = 0; c < column_end; ++c) {
            FreeXL_CellValue value{};
            rc = freexl_get_cell_value(handle, r, c, &value);
            if (rc != FREEXL_OK) {
                throw ImportError(QStringLiteral("无法读取单元格(FreeXL错误 %1)").arg(rc));
            }
            SheetCell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = SheetCell::Kind::Integer;
                cell.integer = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                if (std::isfinite(value.value.double_value)) {
                    cell.kind = SheetCell::Kind::Number;
                    cell.number = value.value.double_value;
                }
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.kind = SheetCell::Kind::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                if (cell.text.isEmpty()) {
                    cell.kind = SheetCell::Kind::Missing;
                }
                break;
            default:
                break;
            }
            grid.set(static_cast<int>(r), c, std::move(cell));
        }
    }
    return grid;
}

} // namespace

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
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        return read_xls(file_path, limits);
    }
    throw ImportError(QStringLiteral("文件不是Excel工作簿(.xlsx或.xls)"));
}

CellMatrix matrix_from_grid(const SheetGrid& grid, Arrangement arrangement) {
    CellMatrix matrix;
    const auto collect_row = [&grid](int row, int width) {
        QList<SheetCell> values;
        for (int c = 0; c < width; ++c) {
            const SheetCell& cell = grid.at(row, c);
            if (cell.missing()) {
                break;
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

CellMatrix read_excel_to_matrix(const QString& file_path, Arrangement arrangement) {
    try {
        // "垂直" reads only the first two columns, "水平" only the first two rows.
        SheetLimits limits;
        if (arrangement == Arrangement::Vertical) {
            limits.columns = 2;
        } else {
            limits.rows = 2;
        }
        return matrix_from_grid(read_first_sheet(file_path, limits), arrangement);
    } catch (const ImportError& e) {
        throw ImportError(QStringLiteral("读取Excel文件失败: ") + e.text());
    } catch (const std::exception& e) {
        throw ImportError(QStringLiteral("读取Excel文件失败: ") + QString::fromUtf8(e.what()));
    }
}

void validate_data_matrix(const CellMatrix& m) {
    if (m.isEmpty()) {
        throw ImportError(QStringLiteral("Excel文件中没有有效数据"));
    }
    if (m.size() < 2) {
        throw ImportError(QStringLiteral("数据行数不足，至少需要2行数据"));
    }
    for (int i = 0; i < m.size(); ++i) {
        if (m[i].size() != m[0].size()) {
            throw ImportError(QStringLiteral("第%1行的列数与其他行不一致").arg(i + 1));
        }
    }
}

CellMatrix shape_matrix(const CellMatrix& m, Arrangement arrangement) {
    if (arrangement == Arrangement::Vertical) {
        CellMatrix out;
        if (m.size() < 2) {
            return out;
        }
        const int width = static_cast<int>(m[0].size());
        for (int c = 0; c < width; ++c) {
            QList<SheetCell> row;
            for (int r = 1; r < m.size(); ++r) {
                row.append(m[r][c]);
            }
            out.append(row);
        }
        return out;
    }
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
