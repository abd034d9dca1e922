/*
 * Turns the bytes of an .xls file into a map from cell position to saved formula result.
 * CompoundFile first rebuilds the allocation table, the directory and the mini allocation table,
 * then joins the sectors of the workbook stream into one buffer. read_xls_formula_results walks
 * that buffer twice: through the globals for the first worksheet's offset, then through that
 * sheet's records. A text result is spread over two records, so the cell is remembered between
 * them. Reads through u16 and u32 are range-checked, and damage ends the whole read with an
 * ImportError.
 */
#include "graphical/xls_formulas.h"

#include "graphical/excel_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace graphical {

namespace {

[[noreturn]] void damaged(const char* what) {
    throw ImportError(QStringLiteral("xls文件结构损坏: ") + QString::fromLatin1(what));
}

// Little-endian read: the bytes 34 12 give 0x1234. A position outside the buffer throws, so
// callers may pass offsets taken from the file.
quint16 u16(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 2 > b.size()) {
        damaged("read past the end");
    }
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the high
    // bits.
    const auto byte = [&b](qint64 i) {
        return static_cast<unsigned>(static_cast<unsigned char>(b.at(i)));
    };
    return static_cast<quint16>(byte(at) | (byte(at + 1) << 8));
}

quint32 u32(const QByteArray& b, qint64 at) {
    return static_cast<quint32>(u16(b, at)) | (static_cast<quint32>(u16(b, at + 2)) << 16);
}

// The link value that closes a chain, in the allocation table and the mini allocation table alike.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;

// The compound file (the container of every .xls): sectors chained through the allocation
// table, a directory of named streams, small streams kept in the mini stream.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file) : file_(file) {
        if (file_.size() < 512) {
            damaged("header");
        }
        const int shift = u16(file_, 0x1E);
        const int mini_shift = u16(file_, 0x20);
        if ((shift != 9 && shift != 12) || mini_shift != 6) {
            damaged("sector size");
        }
        // Shift 9 gives 512-byte sectors, shift 12 gives 4096-byte ones.
        sector_size_ = 1 << shift;
        if (file_.size() <= sector_size_) {
            damaged("no sectors");
        }
        // Sectors after the header, rounded up so that a cut-off last one counts: 1300 bytes with
        // 512-byte sectors give (1300 - 512 + 511) / 512 = 2.
        sector_count_ =
            static_cast<quint32>((file_.size() - sector_size_ + sector_size_ - 1) / sector_size_);
        mini_cutoff_ = u32(file_, 0x38);
        // The allocation table's sectors: 109 named in the header, the rest in a chain.
        std::vector<quint32> fat_sectors;
        const quint32 fat_count = u32(file_, 0x2C);
        // A table larger than the file is damaged.
        if (fat_count > sector_count_) {
            damaged("allocation table size");
        }
        for (quint32 i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) {
            fat_sectors.push_back(u32(file_, 0x4C + 4 * i));
        }
        quint32 difat = u32(file_, 0x44);
        // The last four bytes of each sector in this chain link to the next one, so a 512-byte
        // sector names 127 table sectors, not 128.
        const quint32 per_difat = static_cast<quint32>(sector_size_ / 4 - 1);
        // An end mark is no valid sector number, so it ends the loop as well; the guard stops a
        // chain that links back to itself.
        for (quint32 guard = 0; difat < sector_count_ && fat_sectors.size() < fat_count; ++guard) {
            if (guard > sector_count_) {
                damaged("allocation chain loops");
            }
            for (quint32 i = 0; i < per_difat && fat_sectors.size() < fat_count; ++i) {
                fat_sectors.push_back(u32(file_, offset(difat) + 4 * i));
            }
            difat = u32(file_, offset(difat) + 4 * per_difat);
        }
        // The order matters: a sector's number is its index in fat_. With 512-byte sectors, the
        // link of sector 130 is entry 2 of the second table sector.
        for (const quint32 s : fat_sectors) {
            if (s >= sector_count_) {
                damaged("allocation table");
            }
            for (int i = 0; i < sector_size_ / 4; ++i) {
                fat_.push_back(u32(file_, offset(s) + 4 * i));
            }
        }
        // Both chains are followed through fat_, which must be complete by now. They are read to
        // their end mark, as no byte size is passed.
        directory_ = chain(u32(file_, 0x30), fat_, -1);
        mini_fat_bytes_ = chain(u32(file_, 0x3C), fat_, -1);
    }

    // The stream of the first directory entry named like one of `names`; empty when none.
    QByteArray stream(const QStringList& names) const {
        QByteArray mini_stream;
        // Directory entries are 128 bytes each; a trailing partial entry is ignored.
        for (qint64 at = 0; at + 128 <= directory_.size(); at += 128) {
            const int name_bytes = u16(directory_, at + 0x40);
            const int type = static_cast<unsigned char>(directory_[at + 0x42]);
            const quint32 start = u32(directory_, at + 0x74);
            const qint64 size = u32(directory_, at + 0x78);
            // The root entry comes first and its stream is the mini stream, so it is loaded before
            // any small stream is looked up in it.
            if (type == 5 && at == 0) {
                mini_stream = chain(start, fat_, size);
                continue;
            }
            if (type != 2 || name_bytes < 2 || name_bytes > 64) {
                continue;
            }
            // The byte count includes the closing null: "Workbook" is stored as 18 bytes, and 18 /
            // 2 - 1 = 8 characters.
            const QString name = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(directory_.constData() + at), name_bytes / 2 - 1);
            if (!names.contains(name, Qt::CaseInsensitive)) {
                continue;
            }
            if (size >= mini_cutoff_) {
                return chain(start, fat_, size);
            }
            std::vector<quint32> mini_fat;
            for (qint64 i = 0; i + 4 <= mini_fat_bytes_.size(); i += 4) {
                mini_fat.push_back(u32(mini_fat_bytes_, i));
            }
            QByteArray out;
            quint32 s = start;
            // Same walk as chain(), but in 64-byte units inside the mini stream and with links
            // from the mini table. A stream of 100 bytes takes two units, 128 bytes, and is then
            // cut to 100.
            for (std::size_t guard = 0; s != kEndOfChain && out.size() < size; ++guard) {
                if (guard > mini_fat.size() || s >= mini_fat.size() ||
                    (qint64(s) + 1) * 64 > mini_stream.size()) {
                    damaged("mini stream chain");
                }
                out.append(mini_stream.constData() + qint64(s) * 64, 64);
                s = mini_fat[s];
            }
            if (out.size() < size) {
                damaged("stream shorter than its size");
            }
            out.truncate(size);
            return out;
        }
        return {};
    }

private:
    // The header fills the place of one sector, so sector 0 starts one sector in: with 512 bytes,
    // sector 2 lies at 1536.
    qint64 offset(quint32 sector) const {
        if (sector >= sector_count_) {
            damaged("sector number");
        }
        return qint64(sector + 1) * sector_size_;
    }

    // The sectors of a chain joined, cut to `size` (all of them for -1).
    QByteArray chain(quint32 start, const std::vector<quint32>& table, qint64 size) const {
        QByteArray out;
        quint32 s = start;
        // With a size given, the walk stops once enough bytes are gathered, even before the end
        // mark. The guard bounds a looping chain, which would otherwise grow without end when size
        // is -1.
        for (std::size_t guard = 0; s != kEndOfChain && (size < 0 || out.size() < size); ++guard) {
            if (guard > sector_count_ || s >= table.size()) {
                damaged("sector chain");
            }
            const qint64 at = offset(s);
            // The file's last sector may be cut off, so only the bytes that exist are taken.
            const qint64 n = std::min<qint64>(sector_size_, file_.size() - at);
            out.append(file_.constData() + at, n);
            s = table[s];
        }
        if (size >= 0) {
            if (out.size() < size) {
                damaged("stream shorter than its size");
            }
            out.truncate(size);
        }
        return out;
    }

    // Only a reference is held: the file's bytes must outlive this object.
    const QByteArray& file_;
    int sector_size_ = 512;
    quint32 sector_count_ = 0;
    qint64 mini_cutoff_ = 4096;
    std::vector<quint32> fat_;
    QByteArray directory_;
    QByteArray mini_fat_bytes_;
};

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;

// The text of a STRING record: BIFF8 with its flag byte (compressed or UTF-16), BIFF5 bytes.
QString string_record(const QByteArray& stream, qint64 at, int length, bool biff8) {
    if (length < 2) {
        damaged("STRING record");
    }
    const int count = u16(stream, at);
    if (!biff8) {
        return QString::fromLatin1(stream.constData() + at + 2, std::min(count, length - 2));
    }
    if (length < 3) {
        damaged("STRING record");
    }
    const bool wide = (static_cast<unsigned char>(stream[at + 2]) & 0x01) != 0;
    const int room = length - 3;
    if (wide) {
        const int n = std::min(count, room / 2);
        QString text(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i) {
            text[i] = QChar(u16(stream, at + 3 + 2 * i));
        }
        return text;
    }
    return QString::fromLatin1(stream.constData() + at + 3, std::min(count, room));
}

} // namespace

std::map<std::pair<int, int>, FormulaResult> read_xls_formula_results(const QByteArray& file) {
    const CompoundFile compound(file);
    const QByteArray stream = compound.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (stream.isEmpty()) {
        damaged("no workbook stream");
    }
    // The workbook globals: the BIFF version, then the first worksheet's offset.
    if (u16(stream, 0) != kBof) {
        damaged("no BOF record");
    }
    // Any other version is read with the older string layout.
    const bool biff8 = u16(stream, 4) == 0x0600;
    qint64 sheet = -1;
    qint64 at = 0;
    while (at + 4 <= stream.size()) {
        const quint16 type = u16(stream, at);
        const int length = u16(stream, at + 2);
        // Only a sheet whose type byte is 0 is taken, and the first such entry wins. Its first
        // four bytes are the sheet's offset from the start of the stream.
        if (type == kBoundSheet && length >= 6 &&
            static_cast<unsigned char>(stream[at + 4 + 5]) == 0 && sheet < 0) {
            sheet = u32(stream, at + 4);
        }
        at += 4 + length;
        if (type == kEof) {
            break;
        }
    }
    std::map<std::pair<int, int>, FormulaResult> results;
    // A workbook without a worksheet is no error here; the map is just empty.
    if (sheet < 0) {
        return results;
    }
    if (sheet + 4 > stream.size() || u16(stream, sheet) != kBof) {
        damaged("worksheet offset");
    }
    // The worksheet's records; charts embedded in it bring their own BOF and EOF.
    int depth = 0;
    // The cell whose formula announced a text, until its STRING record arrives; {-1, -1} when
    // there is none.
    std::pair<int, int> awaiting_text{-1, -1};
    at = sheet;
    while (at + 4 <= stream.size()) {
        const quint16 type = u16(stream, at);
        const int length = u16(stream, at + 2);
        const qint64 body = at + 4;
        // Later code indexes the body directly, so it must lie wholly inside the stream.
        if (body + length > stream.size()) {
            damaged("record past the end of the stream");
        }
        at = body + length;
        if (type == kBof) {
            ++depth;
            continue;
        }
        if (type == kEof) {
            // The sheet's BOF makes the depth 1, an embedded chart's makes it 2 and its EOF 1
            // again; only the sheet's own EOF reaches 0 and ends the walk.
            if (--depth <= 0) {
                break;
            }
            continue;
        }
        // Records of an embedded chart must not be taken for cells of the sheet.
        if (depth != 1) {
            continue;
        }
        // Records between the formula and its STRING do not clear the wait; the next FORMULA
        // record does. The entry already stored as Unsaved is overwritten in place.
        if (type == kString && awaiting_text.first >= 0) {
            FormulaResult& r = results[awaiting_text];
            r.kind = FormulaResult::Kind::Text;
            r.text = string_record(stream, body, length, biff8);
            awaiting_text = {-1, -1};
            continue;
        }
        if (type != kFormula) {
            continue;
        }
        if (length < 20) {
            damaged("FORMULA record");
        }
        const std::pair<int, int> cell{u16(stream, body), u16(stream, body + 2)};
        FormulaResult r;
        // If the previous formula's text never came, its cell stays Unsaved and a later STRING
        // record cannot be credited to it.
        awaiting_text = {-1, -1};
        // The result's eight bytes start at body + 6. All ones in the top two make a NaN as a
        // double, so no finite number can be mistaken for this mark; byte 6 then tells the kind of
        // result.
        if (u16(stream, body + 12) == 0xFFFF) {
            switch (static_cast<unsigned char>(stream[body + 6])) {
            case 0: // a text: the STRING record that follows holds it
                r.kind = FormulaResult::Kind::Unsaved;
                awaiting_text = cell;
                break;
            case 1: // a truth value
                r.kind = FormulaResult::Kind::Text;
                r.text = stream[body + 8] != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
            default: // an error value or an empty text
                r.kind = FormulaResult::Kind::Empty;
                break;
            }
        } else {
            r.kind = FormulaResult::Kind::Number;
            // Copied bytewise because the position in the stream need not be aligned for a double.
            std::memcpy(&r.number, stream.constData() + body + 6, sizeof(double));
        }
        // Should a cell occur twice, the later record replaces the earlier result.
        results[cell] = r;
    }
    return results;
}

} // namespace graphical
