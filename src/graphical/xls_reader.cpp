#include "graphical/xls_reader.h"

#include "graphical/xls_bytes.h"
#include "graphical/xls_decrypt.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace graphical {

namespace {

using xls::damaged;
using xls::u16;
using xls::u32;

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
        sector_size_ = 1 << shift;
        if (file_.size() <= sector_size_) {
            damaged("no sectors");
        }
        sector_count_ =
            static_cast<quint32>((file_.size() - sector_size_ + sector_size_ - 1) / sector_size_);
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
        const quint32 per_difat = static_cast<quint32>(sector_size_ / 4 - 1);
        for (quint32 guard = 0; difat < sector_count_ && fat_sectors.size() < fat_count; ++guard) {
            if (guard > sector_count_) {
                damaged("allocation chain loops");
            }
            for (quint32 i = 0; i < per_difat && fat_sectors.size() < fat_count; ++i) {
                fat_sectors.push_back(u32(file_, offset(difat) + 4 * i));
            }
            difat = u32(file_, offset(difat) + 4 * per_difat);
        }
        for (const quint32 s : fat_sectors) {
            if (s >= sector_count_) {
                damaged("allocation table");
            }
            for (int i = 0; i < sector_size_ / 4; ++i) {
                fat_.push_back(u32(file_, offset(s) + 4 * i));
            }
        }
        directory_ = chain(u32(file_, 0x30), fat_, -1);
        mini_fat_bytes_ = chain(u32(file_, 0x3C), fat_, -1);
        read_root_streams();
    }

    // The workbook's own stream: the stream child of the root storage named "Workbook", else
    // one named "Book" (the BIFF5 copy that a file saved for both the old and the new format
    // keeps beside it); empty when there is neither. The streams of embedded objects lie in
    // storages below the root's children and are never taken.
    QByteArray workbook_stream() const {
        qint64 workbook = -1;
        qint64 book = -1;
        for (const auto& [name, at] : root_streams_) {
            if (workbook < 0 && name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0) {
                workbook = at;
            } else if (book < 0 && name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0) {
                book = at;
            }
        }
        const qint64 chosen = workbook >= 0 ? workbook : book;
        return chosen < 0 ? QByteArray() : entry_stream(chosen);
    }

    // Whether the root storage holds a stream of this name (compared without regard to case).
    bool has_root_stream(QLatin1String wanted) const {
        return std::any_of(root_streams_.begin(), root_streams_.end(), [wanted](const auto& s) {
            return s.first.compare(wanted, Qt::CaseInsensitive) == 0;
        });
    }

private:
    static constexpr qint64 kEntrySize = 128;
    static constexpr int kStreamEntry = 2;
    static constexpr int kRootEntry = 5;
    static constexpr quint32 kNoEntry = 0xFFFFFFFF;

    // The streams among the root storage's children, with their entries' offsets: the nodes
    // of the sibling tree under the root entry. Each entry is visited at most once: an id out
    // of the directory, a sibling tree that loops, or one that leads back to the root is a
    // damaged directory.
    void read_root_streams() {
        const qint64 count = directory_.size() / kEntrySize;
        if (count == 0 || entry_type(0) != kRootEntry) {
            damaged("root entry");
        }
        std::vector<bool> seen(static_cast<std::size_t>(count), false);
        seen[0] = true;
        std::vector<quint32> todo{u32(directory_, 0x4C)};
        while (!todo.empty()) {
            const quint32 id = todo.back();
            todo.pop_back();
            if (id == kNoEntry) {
                continue;
            }
            if (id >= count || seen[id]) {
                damaged("directory tree");
            }
            seen[id] = true;
            const qint64 at = qint64(id) * kEntrySize;
            todo.push_back(u32(directory_, at + 0x44)); // left sibling
            todo.push_back(u32(directory_, at + 0x48)); // right sibling
            if (entry_type(at) == kStreamEntry) {
                root_streams_.emplace_back(entry_name(at), at);
            }
        }
    }

    int entry_type(qint64 at) const { return static_cast<unsigned char>(directory_[at + 0x42]); }

    QString entry_name(qint64 at) const {
        const int name_bytes = u16(directory_, at + 0x40);
        if (name_bytes < 2 || name_bytes > 64) {
            return QString();
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(directory_.constData() + at),
                                  name_bytes / 2 - 1);
    }

    // The bytes of the stream of the directory entry at `at`: in sectors, or from the mini
    // stream (the root entry's stream) when small.
    QByteArray entry_stream(qint64 at) const {
        const quint32 start = u32(directory_, at + 0x74);
        const qint64 size = u32(directory_, at + 0x78);
        if (size >= mini_cutoff_) {
            return chain(start, fat_, size);
        }
        const QByteArray mini_stream = chain(u32(directory_, 0x74), fat_, u32(directory_, 0x78));
        std::vector<quint32> mini_fat;
        for (qint64 i = 0; i + 4 <= mini_fat_bytes_.size(); i += 4) {
            mini_fat.push_back(u32(mini_fat_bytes_, i));
        }
        QByteArray out;
        quint32 s = start;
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
        for (std::size_t guard = 0; s != kEndOfChain && (size < 0 || out.size() < size); ++guard) {
            if (guard > sector_count_ || s >= table.size()) {
                damaged("sector chain");
            }
            const qint64 at = offset(s);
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

    const QByteArray& file_;
    int sector_size_ = 512;
    quint32 sector_count_ = 0;
    // Streams below this size live in the mini stream. The format fixes it; the header's copy
    // is not trusted, since a larger one would let a mini chain grow without bound.
    static constexpr qint64 mini_cutoff_ = 4096;
    std::vector<quint32> fat_;
    QByteArray directory_;
    QByteArray mini_fat_bytes_;
    std::vector<std::pair<QString, qint64>> root_streams_;
};

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kBoolErr = 0x0205;
// Records that may stand between a FORMULA record and the STRING record holding its text.
constexpr quint16 kShrFmla = 0x04BC;
constexpr quint16 kArray = 0x0221;
constexpr quint16 kTable = 0x0236;

struct Record {
    quint16 type = 0;
    qint64 body = 0;
    int length = 0;
};

// The record at `at`; its body must lie inside the stream.
Record record_at(const QByteArray& stream, qint64 at) {
    Record r;
    r.type = u16(stream, at);
    r.length = u16(stream, at + 2);
    r.body = at + 4;
    if (r.body + r.length > stream.size()) {
        damaged("record past the end of the stream");
    }
    return r;
}

// The bytes of one record and of the CONTINUE records that follow it, read as one run. A
// string's character array that goes on in the next CONTINUE record starts there with a
// new option byte (the width may change), which read_string() takes; everything else reads
// on across the joins. No read leaves the records.
class Cursor {
public:
    Cursor(const QByteArray& stream, const Record& first, bool with_continues) : s_(stream) {
        segments_.push_back({first.body, first.body + first.length});
        qint64 at = first.body + first.length;
        while (with_continues && at + 4 <= s_.size() && u16(s_, at) == kContinue) {
            const Record r = record_at(s_, at);
            segments_.push_back({r.body, r.body + r.length});
            at = r.body + r.length;
        }
        pos_ = segments_[0].first;
    }

    // True at the end of a record whose CONTINUE record follows.
    bool at_join() const { return pos_ == segments_[seg_].second && seg_ + 1 < segments_.size(); }
    bool at_end() const { return pos_ == segments_[seg_].second && seg_ + 1 == segments_.size(); }
    void next_segment() {
        if (seg_ + 1 >= segments_.size()) {
            damaged("string past the end of its record");
        }
        ++seg_;
        pos_ = segments_[seg_].first;
    }
    unsigned byte() {
        while (pos_ == segments_[seg_].second) {
            next_segment();
        }
        return static_cast<unsigned char>(s_[pos_++]);
    }
    unsigned u16v() {
        const unsigned lo = byte();
        return lo | (byte() << 8);
    }
    quint32 u32v() {
        const quint32 lo = u16v();
        return lo | (static_cast<quint32>(u16v()) << 16);
    }
    void skip(qint64 n) {
        while (n > 0) {
            while (pos_ == segments_[seg_].second) {
                next_segment();
            }
            const qint64 take = std::min(n, segments_[seg_].second - pos_);
            pos_ += take;
            n -= take;
        }
    }
    // `n` bytes as they stand (8-bit text of the older format).
    QByteArray bytes(int n) {
        QByteArray out;
        out.reserve(n);
        for (int i = 0; i < n; ++i) {
            out.append(static_cast<char>(byte()));
        }
        return out;
    }

private:
    const QByteArray& s_;
    std::vector<std::pair<qint64, qint64>> segments_;
    std::size_t seg_ = 0;
    qint64 pos_ = 0;
};

// The 8-bit texts of a BIFF5 workbook are in the code page its CODEPAGE record names.
class CodePage {
public:
    void set(unsigned id) {
        const QByteArray name = codec_name(id);
        decoder_ = QStringDecoder(name.constData());
    }
    QString decode(const QByteArray& bytes) {
        if (!decoder_.isValid()) {
            return QString::fromLatin1(bytes);
        }
        QString text = decoder_.decode(bytes);
        decoder_.resetState();
        return text;
    }

private:
    static QByteArray codec_name(unsigned id) {
        switch (id) {
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "windows-949";
        case 950:
            return "Big5";
        case 10000:
        case 32768:
            return "macintosh";
        case 874:
            return "windows-874";
        case 367:
            return "US-ASCII";
        default:
            break;
        }
        if (id >= 1250 && id <= 1258) {
            return "windows-" + QByteArray::number(id);
        }
        if (id >= 437 && id <= 869) {
            return "IBM" + QByteArray::number(id);
        }
        return "windows-1252";
    }
    QStringDecoder decoder_{"windows-1252"};
};

// A text as a record holds it: BIFF8 a count (8 or 16 bits), an option byte, the rich-text
// and phonetic sizes it announces, then 8- or 16-bit characters; BIFF5 a count and 8-bit
// characters. With `keep` false the text is only stepped over.
QString read_string(Cursor& c, bool biff8, bool wide_count, CodePage& code_page, bool keep = true) {
    const unsigned count = wide_count ? c.u16v() : c.byte();
    if (!biff8) {
        const QByteArray raw = c.bytes(static_cast<int>(count));
        return keep ? code_page.decode(raw) : QString();
    }
    const unsigned flags = c.byte();
    const unsigned runs = (flags & 0x08) != 0 ? c.u16v() : 0;
    const quint32 phonetic = (flags & 0x04) != 0 ? c.u32v() : 0;
    bool wide = (flags & 0x01) != 0;
    QString text;
    if (keep) {
        text.reserve(static_cast<qsizetype>(count));
    }
    for (unsigned i = 0; i < count; ++i) {
        if (c.at_join()) {
            c.next_segment();
            wide = (c.byte() & 0x01) != 0;
        }
        const unsigned ch = wide ? c.u16v() : c.byte();
        if (keep) {
            text.append(QChar(static_cast<char16_t>(ch)));
        }
    }
    c.skip(4 * qint64(runs));
    c.skip(phonetic);
    return text;
}

// A number as an RK value holds it: a 30-bit integer or the high bits of a double, either
// possibly scaled by 100.
SheetCell rk_cell(quint32 rk) {
    SheetCell cell;
    const bool by_100 = (rk & 0x01) != 0;
    if ((rk & 0x02) != 0) {
        const qint32 value = static_cast<qint32>(rk) >> 2;
        if (by_100) {
            cell.kind = SheetCell::Kind::Number;
            cell.number = value / 100.0;
        } else {
            cell.kind = SheetCell::Kind::Integer;
            cell.integer = value;
        }
        return cell;
    }
    const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    if (by_100) {
        value /= 100.0;
    }
    if (std::isfinite(value)) {
        cell.kind = SheetCell::Kind::Number;
        cell.number = value;
    }
    return cell;
}

SheetCell number_cell(double value) {
    SheetCell cell;
    if (std::isfinite(value)) {
        cell.kind = SheetCell::Kind::Number;
        cell.number = value;
    }
    return cell;
}

SheetCell text_cell(const QString& text) {
    SheetCell cell;
    if (!text.isEmpty()) {
        cell.kind = SheetCell::Kind::Text;
        cell.text = text;
    }
    return cell;
}

double double_at(const QByteArray& stream, qint64 at) {
    const quint64 bits =
        static_cast<quint64>(u32(stream, at)) | (static_cast<quint64>(u32(stream, at + 4)) << 32);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// What the workbook globals say about the first worksheet.
struct Globals {
    bool biff8 = true;
    CodePage code_page;
    qint64 sheet = -1;      // the first worksheet's BOF in the stream
    qint64 sheet_name = -1; // its BOUNDSHEET record
    qint64 sst = -1;        // the shared-string table's record
    qint64 filepass = -1;   // the FILEPASS record of an encrypted workbook
};

// What the globals say; of an encrypted workbook (`decrypted` false) only what lies before its
// FILEPASS record, since every record body after it is encrypted.
Globals read_globals(const QByteArray& stream, bool decrypted) {
    Globals g;
    const Record bof = record_at(stream, 0);
    if (bof.type != kBof || bof.length < 4) {
        damaged("no BOF record");
    }
    const unsigned version = u16(stream, bof.body);
    if (version != 0x0600 && version != 0x0500) {
        throw ImportError(QStringLiteral("不支持的xls版本(BIFF %1)").arg(version, 4, 16));
    }
    g.biff8 = version == 0x0600;
    qint64 at = bof.body + bof.length;
    while (at + 4 <= stream.size()) {
        const Record r = record_at(stream, at);
        at = r.body + r.length;
        if (r.type == kEof) {
            break;
        }
        if (r.type == kFilePass) {
            if (decrypted) {
                continue;
            }
            g.filepass = r.body - 4;
            return g;
        }
        if (r.type == kCodePage && r.length >= 2 && !g.biff8) {
            g.code_page.set(u16(stream, r.body));
        } else if (r.type == kBoundSheet && r.length >= 7 && g.sheet < 0 &&
                   static_cast<unsigned char>(stream[r.body + 5]) == 0) {
            g.sheet = u32(stream, r.body);
            g.sheet_name = r.body - 4;
        } else if (r.type == kSst && g.sst < 0 && g.biff8) {
            g.sst = r.body - 4;
        }
    }
    return g;
}

// A LABELSST cell waiting for its text.
struct SharedCell {
    int row;
    int column;
    quint32 index;
};

// Fills the cells waiting for shared strings: the table is walked string by string up to the
// highest index wanted, and only the wanted strings are kept.
void fill_shared(const QByteArray& stream, Globals& g, const std::vector<SharedCell>& waiting,
                 SheetGrid& grid) {
    if (waiting.empty()) {
        return;
    }
    std::map<quint32, QString> wanted;
    for (const SharedCell& w : waiting) {
        wanted[w.index];
    }
    const quint32 last = wanted.rbegin()->first;
    quint32 found = 0; // strings read
    if (g.sst >= 0) {
        const Record sst = record_at(stream, g.sst);
        Cursor c(stream, sst, true);
        c.skip(8); // total and unique counts: declarations only, the strings are counted here
        for (quint32 i = 0; i <= last && !c.at_end(); ++i) {
            const auto it = wanted.find(i);
            const bool keep = it != wanted.end();
            QString text = read_string(c, true, true, g.code_page, keep);
            if (keep) {
                it->second = std::move(text);
            }
            found = i + 1;
        }
    }
    for (const SharedCell& w : waiting) {
        if (w.index >= found) {
            throw ImportError(cell_name(w.row, w.column) +
                              QStringLiteral("的共享字符串编号无效: ") + QString::number(w.index));
        }
        grid.set(w.row, w.column, text_cell(wanted[w.index]));
    }
}

} // namespace

SheetGrid read_xls_sheet(const QByteArray& file, const SheetLimits& limits) {
    const CompoundFile compound(file);
    QByteArray stream = compound.workbook_stream();
    if (stream.isEmpty()) {
        // An .xlsx saved with a password to open is no zip but a compound file that holds
        // the encrypted workbook as the stream "EncryptedPackage".
        if (compound.has_root_stream(QLatin1String("EncryptedPackage"))) {
            throw ImportError(
                QStringLiteral("xlsx文件设有打开密码，无法读取，请在Excel中取消密码后另存再导入"));
        }
        damaged("no workbook stream");
    }
    Globals g = read_globals(stream, false);
    if (g.filepass >= 0) {
        // Encrypted. With the format's default password (a protected structure, or that
        // password chosen) it opens as any other workbook; a password of the user's own, or
        // the older XOR obfuscation (all a BIFF5 workbook has), cannot be opened here.
        std::optional<QByteArray> plain;
        if (g.biff8) {
            plain = xls::decrypt_with_default_password(stream, g.filepass);
        }
        if (!plain) {
            throw ImportError(
                QStringLiteral("xls文件设有打开密码，无法读取，请在Excel中取消密码后另存再导入"));
        }
        stream = std::move(*plain);
        g = read_globals(stream, true);
    }
    if (g.sheet < 0) {
        throw ImportError(QStringLiteral("xls文件中没有工作表"));
    }
    SheetGrid grid(limits);
    {
        Cursor c(stream, record_at(stream, g.sheet_name), false);
        c.skip(6);
        grid.name = read_string(c, g.biff8, false, g.code_page);
    }
    if (g.sheet + 4 > stream.size() || u16(stream, g.sheet) != kBof) {
        damaged("worksheet offset");
    }
    const auto kept = [&limits](int row, int column) {
        return row < limits.rows && column < limits.columns;
    };
    std::vector<SharedCell> waiting;
    // A formula whose result is a text: its STRING record should follow.
    int text_row = -1;
    int text_column = -1;
    const auto unsaved_text = [&]() {
        if (text_row >= 0) {
            grid.set(text_row, text_column, unsaved_formula_cell(text_row, text_column));
            text_row = -1;
        }
    };
    // The worksheet's records; charts embedded in it bring their own BOF and EOF.
    int depth = 0;
    qint64 at = g.sheet;
    while (at + 4 <= stream.size()) {
        const Record r = record_at(stream, at);
        const qint64 b = r.body;
        at = b + r.length;
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            if (--depth <= 0) {
                break;
            }
            continue;
        }
        if (depth != 1 || r.type == kContinue) {
            continue;
        }
        if (r.type == kString) {
            if (text_row >= 0) {
                Cursor c(stream, r, true);
                grid.set(text_row, text_column,
                         text_cell(read_string(c, g.biff8, true, g.code_page)));
                text_row = -1;
            }
            continue;
        }
        if (r.type == kShrFmla || r.type == kArray || r.type == kTable) {
            continue;
        }
        unsaved_text();
        if (r.length < 6) {
            continue;
        }
        const int row = u16(stream, b);
        const int column = u16(stream, b + 2);
        switch (r.type) {
        case kNumber:
            if (r.length >= 14) {
                grid.set(row, column, number_cell(double_at(stream, b + 6)));
            }
            break;
        case kRk:
            if (r.length >= 10) {
                grid.set(row, column, rk_cell(u32(stream, b + 6)));
            }
            break;
        case kMulRk:
            // From the first column on, six bytes a cell (format, RK), the last column after.
            for (int i = 0; 4 + 6 * (i + 1) + 2 <= r.length; ++i) {
                grid.set(row, column + i, rk_cell(u32(stream, b + 4 + 6 * i + 2)));
            }
            break;
        case kLabelSst:
            if (r.length >= 10) {
                const quint32 index = u32(stream, b + 6);
                if (kept(row, column)) {
                    waiting.push_back({row, column, index});
                } else {
                    grid.set(row, column, text_cell(QStringLiteral("?")));
                }
            }
            break;
        case kLabel:
        case kRString:
            if (r.length >= 8) {
                Cursor c(stream, r, true);
                c.skip(6);
                grid.set(row, column, text_cell(read_string(c, g.biff8, true, g.code_page)));
            }
            break;
        case kBoolErr:
            if (r.length >= 8 && stream[b + 7] == 0) {
                grid.set(row, column,
                         text_cell(stream[b + 6] != 0 ? QStringLiteral("TRUE")
                                                      : QStringLiteral("FALSE")));
            }
            break;
        case kFormula:
            if (r.length < 20) {
                damaged("FORMULA record");
            }
            if (u16(stream, b + 12) != 0xFFFF) {
                grid.set(row, column, number_cell(double_at(stream, b + 6)));
                break;
            }
            switch (static_cast<unsigned char>(stream[b + 6])) {
            case 0: // a text: the STRING record that follows holds it
                text_row = row;
                text_column = column;
                break;
            case 1: // a truth value
                grid.set(row, column,
                         text_cell(stream[b + 8] != 0 ? QStringLiteral("TRUE")
                                                      : QStringLiteral("FALSE")));
                break;
            default: // an error value or an empty text
                break;
            }
            break;
        default:
            break;
        }
    }
    unsaved_text();
    fill_shared(stream, g, waiting, grid);
    return grid;
}

} // namespace graphical
