/*
 * Turns a Drawing into DXF text in the AutoCAD 2000 layout and reads DXF files back into a
 * Drawing. On saving, Writer walks the drawing once and emits section after section through
 * BufferWriter, whose sink is either a byte array or a temporary file. Dimension blocks are
 * collected first, because the header counts them and the tables name them before their entities
 * appear. On loading, dxflib merely splits the file into groups; Collector stores them, and Reader
 * settles the text encoding before it builds objects from them. Both directions share the text
 * escapes at the end.
 */
#include "cad/engine/dxf.h"
#include "cad/engine/files.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace cad::engine {

namespace {

// Angles are radians in a Record and degrees in most DXF groups. Writer multiplies by kDeg and
// Reader divides by it, so a stored pi/2 becomes 90 in the file. Ellipse parameters are radians in
// DXF as well and pass through unchanged.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;

// dxflib's writer interface, formatting into a bounded buffer that is handed to the sink
// whenever it fills: the file is streamed, never built whole in memory.
class BufferWriter : public DL_WriterA {
public:
    using Sink = std::function<void(const char* data, size_t size)>;
    // Fill level at which the next group first empties the buffer. It is a threshold and not a
    // hard limit: the group being written when it is reached still goes in whole.
    static constexpr size_t kChunk = 64 * 1024;

    // The base class gets an empty file name because the overrides below put their output into
    // buf_ instead. The 4096 spare bytes leave room for the group that crosses the threshold, so
    // ordinary groups do not make the string grow.
    explicit BufferWriter(Sink sink) : DL_WriterA("", DL_VERSION_2000), sink_(std::move(sink)) {
        buf_.reserve(kChunk + 4096);
    }

    // Hands what is buffered to the sink.
    void flush() const {
        if (!buf_.empty()) {
            sink_(buf_.data(), buf_.size());
            buf_.clear();
        }
    }

    // Writes the shortest digits that read back as the same double, with a point whatever the
    // locale. A value without a point or an exponent gets ".0" so that it reads as a real: 12
    // becomes "12.0", while 2.5 and 1e+30 stay as they are.
    void dxfReal(int gc, double value) const override {
        code(gc);
        // DXF has no spelling for NaN or infinity, and one such number could make the whole file
        // unreadable, so they become zero.
        if (!std::isfinite(value)) {
            value = 0.0;
        }
        // Negative zero also compares equal to 0.0, so it is written without its sign.
        if (value == 0.0) {
            buf_ += "0.0\n";
            return;
        }
        char tmp[40];
        auto res = std::to_chars(tmp, tmp + sizeof tmp, value);
        std::string_view sv(tmp, static_cast<size_t>(res.ptr - tmp));
        buf_.append(sv);
        if (sv.find_first_of(".e") == std::string_view::npos) {
            buf_ += ".0";
        }
        buf_ += '\n';
    }
    void dxfInt(int gc, int value) const override {
        code(gc);
        char tmp[16];
        auto res = std::to_chars(tmp, tmp + sizeof tmp, value);
        buf_.append(tmp, static_cast<size_t>(res.ptr - tmp));
        buf_ += '\n';
    }
    // Handles are written as upper-case hexadecimal without a prefix, so 255 becomes "FF". The
    // cast to unsigned keeps a value with the top bit set from gaining a minus sign.
    void dxfHex(int gc, int value) const override {
        code(gc);
        char tmp[16];
        auto res = std::to_chars(tmp, tmp + sizeof tmp, static_cast<unsigned>(value), 16);
        for (char* p = tmp; p < res.ptr; ++p) {
            if (*p >= 'a' && *p <= 'f') {
                *p = static_cast<char>(*p - 'a' + 'A');
            }
        }
        buf_.append(tmp, static_cast<size_t>(res.ptr - tmp));
        buf_ += '\n';
    }
    void dxfString(int gc, const char* value) const override {
        code(gc);
        buf_ += value;
        buf_ += '\n';
    }
    void dxfString(int gc, const std::string& value) const override {
        code(gc);
        buf_ += value;
        buf_ += '\n';
    }

    // Writes a QString after encoding it with encode_dxf_text. Use this for names and texts from
    // the drawing; dxfString puts its bytes out as they are and suits fixed keywords or text that
    // is already encoded.
    void str(int gc, const QString& value) const {
        // Names repeat from entity to entity: keep the last few encodings.
        for (auto& entry : cache_) {
            if (entry.first == value) {
                dxfString(gc, entry.second);
                return;
            }
        }
        std::string bytes = encode_dxf_text(value);
        dxfString(gc, bytes);
        // Long strings are unlikely to repeat and would push out useful names, so they skip the
        // cache. The eight entries are overwritten in turn, oldest first. An unfilled entry pairs
        // an empty string with empty bytes, which is already the right answer for an empty value.
        if (value.size() < 64) {
            cache_[cache_next_] = {value, std::move(bytes)};
            cache_next_ = (cache_next_ + 1) % cache_.size();
        }
    }
    // DXF spreads a point over three codes ten apart: gc 13 gives x in 13, y in 23 and z in 33.
    void pt(int gc, const Point& p) const {
        dxfReal(gc, p.x);
        dxfReal(gc + 10, p.y);
        dxfReal(gc + 20, p.z);
    }
    // Hands out the current handle and moves on, so two calls never return the same one. A handle
    // that other records must refer to has to be kept by the caller; peek() looks without using it
    // up.
    unsigned long next() const { return m_handle++; }
    unsigned long peek() const { return m_handle; }

private:
    // Starts a group with its code line; the value line follows from the caller. Code 0 becomes
    // two blanks and "0", 100 fills the three columns, and 1070 is written at its full width.
    void code(int gc) const {
        // Every group starts here: a full buffer goes out before the next group, so the
        // buffer never holds more than one chunk and one group.
        if (buf_.size() >= kChunk) {
            flush();
        }
        // Right-aligned in three columns, as AutoCAD writes group codes.
        char tmp[8];
        auto res = std::to_chars(tmp, tmp + sizeof tmp, gc);
        const size_t n = static_cast<size_t>(res.ptr - tmp);
        if (n < 3) {
            buf_.append(3 - n, ' ');
        }
        buf_.append(tmp, n);
        buf_ += '\n';
    }
    Sink sink_;
    // Mutable because dxflib declares its write methods const, while here they change the buffer
    // and the cache. One writer must therefore not be used from two threads at once, even through
    // const calls.
    mutable std::string buf_;
    mutable std::array<std::pair<QString, std::string>, 8> cache_;
    mutable size_t cache_next_ = 0;
};

// Tries the conversion and looks at the result: an error, no bytes or the replacement "?" all
// count as not encodable. A real question mark would fail this test too, but encode_dxf_text
// handles ASCII before asking. The encoder is kept per thread because it carries state, which is
// reset so that one failed character cannot affect the next.
bool is_gbk_encodable(QChar ch) {
    static thread_local QStringEncoder enc("GBK");
    const QString s(ch);
    const QByteArray b = enc.encode(s);
    const bool ok = !enc.hasError() && !b.isEmpty() && b != "?";
    enc.resetState();
    return ok;
}

// Writes one drawing once. The handle maps, the block counter and dims_written build up during
// write(), so a second run on the same object would repeat blocks and mismatch names. The drawing
// is held by reference and must outlive the writer unchanged.
struct Writer {
    const Drawing& dwg;
    BufferWriter w;
    // Handle of each BLOCK_RECORD by UTF-8 block name. tables() fills it, and block() looks up
    // there the owner of the block and its entities.
    std::unordered_map<std::string, unsigned long> block_record_handle;
    // Handle of each text style by case-folded name, so a dimension style finds its text style
    // even when the two spell the name in different case.
    std::map<QString, unsigned long> text_style_handle;
    unsigned long model_br = 0, paper_br = 0;
    int dim_block_counter = 0;
    // Geometry blocks of dimensions: name and records, in the order the dimensions are
    // written (the blocks' entities, then model space); the n-th dimension written refers to
    // the n-th block.
    std::vector<std::pair<QString, std::vector<Record>>> dim_blocks;
    size_t dims_written = 0;

    Writer(const Drawing& d, BufferWriter::Sink sink) : dwg(d), w(std::move(sink)) {}

    // Opens a symbol table. The caller draws the handle beforehand because every record of the
    // table names it as its owner in group 330; the table itself has owner 0.
    void table_head(const char* name, unsigned long handle, int count) {
        w.dxfString(0, "TABLE");
        w.dxfString(2, name);
        w.dxfHex(5, static_cast<int>(handle));
        w.dxfHex(330, 0);
        w.dxfString(100, "AcDbSymbolTable");
        w.dxfInt(70, count);
    }
    // Common start of a table record, with a fresh handle that is not returned. Records that
    // something else refers to, such as STYLE and BLOCK_RECORD, write these groups themselves to
    // keep their handle. DIMSTYLE passes 105 because DXF puts its handle there instead of in group
    // 5.
    void record_head(const char* type, unsigned long owner, const char* subclass,
                     int handle_code = 5) {
        w.dxfString(0, type);
        w.dxfHex(handle_code, static_cast<int>(w.next()));
        w.dxfHex(330, static_cast<int>(owner));
        w.dxfString(100, "AcDbSymbolTableRecord");
        w.dxfString(100, subclass);
    }

    // Builds the geometry of each dimension in the list and names it *D1, *D2 and so on across
    // calls. write() must call this for the lists in the same order as it later writes them, since
    // the match is by position alone. A dimension whose style is unknown is drawn with the default
    // settings.
    void collect_dimensions(const EntityList& entities) {
        for (const Ref& ref : entities.refs()) {
            if (ref.kind == Kind::DimAligned || ref.kind == Kind::DimRotated) {
                const Record r = entities.record(ref);
                const DimStyleDef* st = dwg.dim_style(r.style);
                const DimStyleDef fallback;
                QString name = QStringLiteral("*D%1").arg(++dim_block_counter);
                dim_blocks.emplace_back(name, dimension_geometry(r, st ? *st : fallback));
            }
        }
    }

    // The dimension settings of the header: those of the style that most of model space's
    // dimensions are drawn in, with the text height that most of them show (their own, or
    // their style's); the active style's without a dimension. AutoCAD-style readers draw each
    // dimension from its style, its overrides and its geometry block, but readers that rebuild
    // dimensions from the header's settings alone (LibreCAD 2.2) then draw them at the same
    // size.
    DimStyleDef header_dim_settings() const {
        const DimStyleDef* active = dwg.dim_style(dwg.active_dim_style);
        DimStyleDef out = active ? *active : DimStyleDef{};
        // Counts dimensions by style name and exact text height, so one style used at heights 3.5
        // and 5 makes two candidates. Dimensions with an unknown style are counted under the
        // default style's name.
        std::map<std::pair<QString, double>, int> counts;
        int best = 0;
        for (const Ref& ref : dwg.model_space.refs()) {
            if (ref.kind != Kind::DimAligned && ref.kind != Kind::DimRotated) {
                continue;
            }
            const Record r = dwg.model_space.record(ref);
            const DimStyleDef* st = dwg.dim_style(r.style);
            const DimStyleDef def = st ? *st : DimStyleDef{};
            const double h = dimension_text_height(r, def);
            // The first of equally common settings wins.
            if (const int n = ++counts[{def.name, h}]; n > best) {
                best = n;
                out = def;
                out.text_height = h;
            }
        }
        return out;
    }

    // Writes the header variables and an empty CLASSES section. It needs collect_dimensions to
    // have run, because the handle bound further down counts the dimension blocks.
    void header(const Extents& ext) {
        w.dxfString(0, "SECTION");
        w.dxfString(2, "HEADER");
        w.dxfString(9, "$ACADVER");
        w.dxfString(1, "AC1015");
        // The code page has to agree with the GBK bytes that encode_dxf_text produces. Reader
        // picks its decoder from this very value, as the version written above is too old for
        // UTF-8.
        w.dxfString(9, "$DWGCODEPAGE");
        w.dxfString(3, "ANSI_936");
        w.dxfString(9, "$INSBASE");
        w.pt(10, Point{});
        w.dxfString(9, "$EXTMIN");
        w.pt(10, Point{ext.min_x, ext.min_y, 0});
        w.dxfString(9, "$EXTMAX");
        w.pt(10, Point{ext.max_x, ext.max_y, 0});
        w.dxfString(9, "$LIMMIN");
        w.dxfReal(10, dwg.limits_min.x);
        w.dxfReal(20, dwg.limits_min.y);
        w.dxfString(9, "$LIMMAX");
        w.dxfReal(10, dwg.limits_max.x);
        w.dxfReal(20, dwg.limits_max.y);
        w.dxfString(9, "$LTSCALE");
        w.dxfReal(40, 1.0);
        w.dxfString(9, "$CLAYER");
        w.str(8, dwg.current_layer);
        w.dxfString(9, "$DIMSTYLE");
        w.str(2, dwg.active_dim_style);
        const DimStyleDef dim = header_dim_settings();
        w.dxfString(9, "$DIMSCALE");
        w.dxfReal(40, 1.0);
        w.dxfString(9, "$DIMASZ");
        w.dxfReal(40, dim.arrow_size);
        w.dxfString(9, "$DIMEXO");
        w.dxfReal(40, dim.ext_offset);
        w.dxfString(9, "$DIMEXE");
        w.dxfReal(40, dim.ext_extend);
        w.dxfString(9, "$DIMTXT");
        w.dxfReal(40, dim.text_height);
        w.dxfString(9, "$DIMGAP");
        w.dxfReal(40, dim.text_gap);
        w.dxfString(9, "$DIMLFAC");
        w.dxfReal(40, dim.linear_factor);
        w.dxfString(9, "$DIMDEC");
        w.dxfInt(70, dim.decimals);
        w.dxfString(9, "$INSUNITS");
        w.dxfInt(70, 4);
        w.dxfString(9, "$MEASUREMENT");
        w.dxfInt(70, 1);
        w.dxfString(9, "$PLIMMIN");
        w.dxfReal(10, 0.0);
        w.dxfReal(20, 0.0);
        w.dxfString(9, "$PLIMMAX");
        w.dxfReal(10, dwg.plot.paper_width);
        w.dxfReal(20, dwg.plot.paper_height);
        w.dxfString(9, "$HANDSEED");
        // Room for every handle of the file: a generous bound from the counts.
        size_t count = 200 + dwg.model_space.size() + dwg.layers.size() + dwg.linetypes.size() +
                       dwg.text_styles.size() + dwg.dim_styles.size();
        for (const BlockDef& b : dwg.blocks) {
            count += b.entities.size() + 4;
        }
        for (const auto& db : dim_blocks) {
            count += db.second.size() + 4;
        }
        // The seed must lie above every handle in use, yet the header goes out before the handles
        // are drawn, so it is estimated. Each block adds its entities plus 4, covering its
        // BLOCK_RECORD, BLOCK and ENDBLK. A drawing with 1000 entities, one entry in each of the
        // four tables and no blocks gives 1204, plus 256 is 1460, written as 5B4. Code that draws
        // more handles must keep this bound sufficient.
        w.dxfHex(5, static_cast<int>(count + 0x100));
        w.dxfString(0, "ENDSEC");
        w.dxfString(0, "SECTION");
        w.dxfString(2, "CLASSES");
        w.dxfString(0, "ENDSEC");
    }

    // Writes the symbol tables and thereby fills the handle maps that later parts read. STYLE has
    // to come before DIMSTYLE, which refers to text styles by handle, and BLOCK_RECORD has to be
    // done before any block or entity names its owner.
    void tables(const Extents& ext) {
        w.dxfString(0, "SECTION");
        w.dxfString(2, "TABLES");
        // VPORT: the active view shows the extents (zoom extents).
        {
            const unsigned long t = w.next();
            table_head("VPORT", t, 1);
            record_head("VPORT", t, "AcDbViewportTableRecord");
            w.dxfString(2, "*Active");
            w.dxfInt(70, 0);
            w.dxfReal(10, 0.0);
            w.dxfReal(20, 0.0);
            w.dxfReal(11, 1.0);
            w.dxfReal(21, 1.0);
            const double cx = ext.valid ? (ext.min_x + ext.max_x) / 2 : 0.0;
            const double cy = ext.valid ? (ext.min_y + ext.max_y) / 2 : 0.0;
            // View height that fits the drawing with a 5 percent margin in a window 1.5 times as
            // wide as high, the ratio written in group 41. Extents of 420 by 297 give the larger
            // of 311.85 and 294, so the height decides. A drawing that is a single point gives 0
            // and falls back to 297 below.
            const double h = ext.valid ? std::max((ext.max_y - ext.min_y) * 1.05,
                                                  (ext.max_x - ext.min_x) * 1.05 / 1.5)
                                       : 297.0;
            w.dxfReal(12, cx);
            w.dxfReal(22, cy);
            w.dxfReal(13, 0.0);
            w.dxfReal(23, 0.0);
            w.dxfReal(14, 10.0);
            w.dxfReal(24, 10.0);
            w.dxfReal(15, 10.0);
            w.dxfReal(25, 10.0);
            w.pt(16, Point{0, 0, 1});
            w.pt(17, Point{0, 0, 0});
            w.dxfReal(40, h > 0 ? h : 297.0);
            w.dxfReal(41, 1.5);
            w.dxfReal(42, 50.0);
            w.dxfReal(43, 0.0);
            w.dxfReal(44, 0.0);
            w.dxfReal(50, 0.0);
            w.dxfReal(51, 0.0);
            w.dxfInt(71, 0);
            w.dxfInt(72, 1000);
            w.dxfInt(73, 1);
            w.dxfInt(74, 3);
            w.dxfInt(75, 0);
            w.dxfInt(76, 0);
            w.dxfInt(77, 0);
            w.dxfInt(78, 0);
            w.dxfString(0, "ENDTAB");
        }
        // LTYPE
        {
            const unsigned long t = w.next();
            table_head("LTYPE", t, static_cast<int>(dwg.linetypes.size()));
            for (const LinetypeDef& lt : dwg.linetypes) {
                record_head("LTYPE", t, "AcDbLinetypeTableRecord");
                w.str(2, lt.name);
                w.dxfInt(70, 0);
                w.str(3, lt.description);
                w.dxfInt(72, 65);
                w.dxfInt(73, static_cast<int>(lt.pattern.size()));
                // Group 40 is the length of one pattern repeat. Gaps are negative in the pattern,
                // so the absolute values are summed: a dash of 12 and a gap of -3 make 15.
                double total = 0;
                for (double d : lt.pattern) {
                    total += std::fabs(d);
                }
                w.dxfReal(40, total);
                for (double d : lt.pattern) {
                    w.dxfReal(49, d);
                    w.dxfInt(74, 0);
                }
            }
            w.dxfString(0, "ENDTAB");
        }
        // LAYER
        {
            const unsigned long t = w.next();
            table_head("LAYER", t, static_cast<int>(dwg.layers.size()));
            for (const LayerDef& l : dwg.layers) {
                record_head("LAYER", t, "AcDbLayerTableRecord");
                w.str(2, l.name);
                w.dxfInt(70, 0);
                w.dxfInt(62, l.color);
                w.str(6, l.linetype);
                w.dxfInt(370, -3);
            }
            w.dxfString(0, "ENDTAB");
        }
        // STYLE
        {
            const unsigned long t = w.next();
            table_head("STYLE", t, static_cast<int>(dwg.text_styles.size()));
            for (const TextStyleDef& s : dwg.text_styles) {
                w.dxfString(0, "STYLE");
                const unsigned long h = w.next();
                // Remembered for the DIMSTYLE table, which is why this record is written out here
                // instead of through record_head.
                text_style_handle[s.name.toCaseFolded()] = h;
                w.dxfHex(5, static_cast<int>(h));
                w.dxfHex(330, static_cast<int>(t));
                w.dxfString(100, "AcDbSymbolTableRecord");
                w.dxfString(100, "AcDbTextStyleTableRecord");
                w.str(2, s.name);
                w.dxfInt(70, 0);
                w.dxfReal(40, s.height);
                w.dxfReal(41, s.width_factor);
                w.dxfReal(50, 0.0);
                w.dxfInt(71, 0);
                w.dxfReal(42, 2.5);
                w.str(3, s.font);
                w.str(4, s.bigfont);
            }
            w.dxfString(0, "ENDTAB");
        }
        // VIEW, UCS: empty
        for (const char* name : {"VIEW", "UCS"}) {
            table_head(name, w.next(), 0);
            w.dxfString(0, "ENDTAB");
        }
        // APPID
        {
            const unsigned long t = w.next();
            table_head("APPID", t, 1);
            record_head("APPID", t, "AcDbRegAppTableRecord");
            w.dxfString(2, "ACAD");
            w.dxfInt(70, 0);
            w.dxfString(0, "ENDTAB");
        }
        // DIMSTYLE
        {
            const unsigned long t = w.next();
            table_head("DIMSTYLE", t, static_cast<int>(dwg.dim_styles.size()));
            w.dxfString(100, "AcDbDimStyleTable");
            for (const DimStyleDef& d : dwg.dim_styles) {
                record_head("DIMSTYLE", t, "AcDbDimStyleTableRecord", 105);
                w.str(2, d.name);
                w.dxfInt(70, 0);
                w.dxfReal(40, 1.0);
                w.dxfReal(41, d.arrow_size);
                w.dxfReal(42, d.ext_offset);
                w.dxfReal(44, d.ext_extend);
                w.dxfInt(73, 0);
                w.dxfInt(74, 0);
                w.dxfInt(77, 1);
                w.dxfReal(140, d.text_height);
                w.dxfReal(144, d.linear_factor);
                w.dxfReal(147, d.text_gap);
                w.dxfInt(271, d.decimals);
                auto it = text_style_handle.find(d.text_style.toCaseFolded());
                // A text style that is not in the drawing leaves group 340 out, since a handle
                // pointing at nothing would damage the file.
                if (it != text_style_handle.end()) {
                    w.dxfHex(340, static_cast<int>(it->second));
                }
            }
            w.dxfString(0, "ENDTAB");
        }
        // BLOCK_RECORD
        {
            const unsigned long t = w.next();
            // The two layout blocks come on top of the drawing's own blocks and the dimension
            // blocks. The number must match the br() calls that follow.
            const int count = 2 + static_cast<int>(dwg.blocks.size() + dim_blocks.size());
            table_head("BLOCK_RECORD", t, count);
            // Writes one record and stores its handle under the block's name. Each block passed to
            // block() later must have been registered here under exactly the same spelling, or its
            // owner would come out as 0.
            auto br = [&](const QString& name) {
                w.dxfString(0, "BLOCK_RECORD");
                const unsigned long h = w.next();
                w.dxfHex(5, static_cast<int>(h));
                w.dxfHex(330, static_cast<int>(t));
                w.dxfString(100, "AcDbSymbolTableRecord");
                w.dxfString(100, "AcDbBlockTableRecord");
                w.str(2, name);
                block_record_handle[name.toStdString()] = h;
                return h;
            };
            model_br = br(QStringLiteral("*Model_Space"));
            paper_br = br(QStringLiteral("*Paper_Space"));
            for (const BlockDef& b : dwg.blocks) {
                br(b.name);
            }
            for (const auto& db : dim_blocks) {
                br(db.first);
            }
            w.dxfString(0, "ENDTAB");
        }
        w.dxfString(0, "ENDSEC");
    }

    // Groups shared by all entities, written before the type's own subclass data. Linetype BYLAYER
    // and color 256 are the DXF defaults and are left out; on reading, common() fills in 256 again
    // for a missing group 62.
    void entity_head(const char* type, const Record& r, unsigned long owner, bool paper = false) {
        w.dxfString(0, type);
        w.dxfHex(5, static_cast<int>(w.next()));
        w.dxfHex(330, static_cast<int>(owner));
        w.dxfString(100, "AcDbEntity");
        if (paper) {
            w.dxfInt(67, 1);
        }
        w.str(8, r.layer);
        if (r.linetype.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) != 0) {
            w.str(6, r.linetype);
        }
        if (r.color != 256) {
            w.dxfInt(62, r.color);
        }
    }

    // Writes one entity with its owner's handle. The order of groups matters: each 100 marker
    // opens a subclass, and the groups after it belong to that subclass, so the same code can mean
    // different things in different places.
    void entity(const Record& r, unsigned long owner) {
        switch (r.kind) {
        case Kind::Line:
            entity_head("LINE", r, owner);
            w.dxfString(100, "AcDbLine");
            w.pt(10, r.p1);
            w.pt(11, r.p2);
            break;
        case Kind::Point:
            entity_head("POINT", r, owner);
            w.dxfString(100, "AcDbPoint");
            w.pt(10, r.p1);
            break;
        case Kind::Circle:
            entity_head("CIRCLE", r, owner);
            w.dxfString(100, "AcDbCircle");
            w.pt(10, r.p1);
            w.dxfReal(40, r.radius);
            break;
        case Kind::Arc:
            entity_head("ARC", r, owner);
            w.dxfString(100, "AcDbCircle");
            w.pt(10, r.p1);
            w.dxfReal(40, r.radius);
            // An arc is a circle with a second subclass for its angles, so center and radius go
            // under AcDbCircle and groups 50 and 51 under AcDbArc.
            w.dxfString(100, "AcDbArc");
            w.dxfReal(50, r.start * kDeg);
            w.dxfReal(51, r.end * kDeg);
            break;
        case Kind::Ellipse:
            entity_head("ELLIPSE", r, owner);
            w.dxfString(100, "AcDbEllipse");
            w.pt(10, r.p1);
            w.pt(11, r.p2);
            w.dxfReal(40, r.ratio);
            w.dxfReal(41, r.start);
            w.dxfReal(42, r.end);
            break;
        case Kind::Solid:
            entity_head("SOLID", r, owner);
            w.dxfString(100, "AcDbTrace");
            w.pt(10, r.p1);
            w.pt(11, r.p2);
            w.pt(12, r.p3);
            w.pt(13, r.p4);
            break;
        case Kind::Text: {
            entity_head("TEXT", r, owner);
            w.dxfString(100, "AcDbText");
            w.pt(10, r.p1);
            w.dxfReal(40, r.height);
            QString t = r.text;
            // A line break ends a DXF value, so one left in the text would make the rest of it
            // look like the next group code. Single-line TEXT has no paragraph mark, hence the
            // blank.
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            w.str(1, t);
            if (r.rotation != 0.0) {
                w.dxfReal(50, r.rotation * kDeg);
            }
            w.str(7, r.style);
            // The second marker is intended: DXF defines TEXT with two AcDbText parts, the later
            // one being for vertical alignment.
            w.dxfString(100, "AcDbText");
            break;
        }
        case Kind::MText: {
            entity_head("MTEXT", r, owner);
            w.dxfString(100, "AcDbMText");
            w.pt(10, r.p1);
            w.dxfReal(40, r.height);
            w.dxfReal(41, r.width);
            w.dxfInt(71, r.attachment);
            w.dxfInt(72, 5);
            QString t = r.text;
            // MTEXT spells a paragraph break as \P, which also keeps a raw line break out of the
            // value.
            t.replace(QLatin1Char('\n'), QLatin1String("\\P"));
            std::string bytes = encode_dxf_text(t);
            // Chunks of 250 bytes, never splitting a two-byte character.
            size_t pos = 0;
            // Full chunks go out in group 3 and the rest, possibly empty text, in group 1. With
            // 249 ASCII bytes followed by a two-byte character, the step would end at 251, so this
            // chunk stops at 249 and the character opens the next one. An escape such as \U+00F1
            // may be cut in two; Reader joins all chunks before it decodes.
            while (bytes.size() - pos > 250) {
                size_t n = 0;
                while (n < 250) {
                    const unsigned char c = static_cast<unsigned char>(bytes[pos + n]);
                    const size_t step = c >= 0x80 ? 2 : 1;
                    if (n + step > 250) {
                        break;
                    }
                    n += step;
                }
                w.dxfString(3, bytes.substr(pos, n));
                pos += n;
            }
            w.dxfString(1, bytes.substr(pos));
            w.str(7, r.style);
            // The rotation is given as a direction vector, (1, 0, 0) for an unrotated text. Reader
            // turns it back into an angle with atan2.
            w.pt(11, Point{std::cos(r.rotation), std::sin(r.rotation), 0});
            break;
        }
        case Kind::Polyline:
            entity_head("LWPOLYLINE", r, owner);
            w.dxfString(100, "AcDbPolyline");
            w.dxfInt(90, static_cast<int>(r.vertices.size()));
            w.dxfInt(70, r.closed ? 1 : 0);
            // An LWPOLYLINE has one elevation for all its vertices, so the first vertex supplies
            // it and only x and y follow for each. Zero is the default and is left out. Reader
            // gives the elevation back to every vertex.
            if (!r.vertices.empty() && r.vertices.front().z != 0.0) {
                w.dxfReal(38, r.vertices.front().z);
            }
            for (const Point& p : r.vertices) {
                w.dxfReal(10, p.x);
                w.dxfReal(20, p.y);
            }
            break;
        case Kind::Insert:
            entity_head("INSERT", r, owner);
            w.dxfString(100, "AcDbBlockReference");
            w.str(2, r.name);
            w.pt(10, r.p1);
            w.dxfReal(41, r.sx);
            w.dxfReal(42, r.sy);
            w.dxfReal(43, r.sz);
            w.dxfReal(50, r.rotation * kDeg);
            break;
        case Kind::DimAligned:
        case Kind::DimRotated: {
            entity_head("DIMENSION", r, owner);
            w.dxfString(100, "AcDbDimension");
            // Links the dimension to its geometry by counting, not by looking anything up. The
            // counter moves on for each dimension written, so entities must be written in the
            // order in which collect_dimensions saw them. The bounds check leaves the name out
            // when no collected block is left.
            if (dims_written < dim_blocks.size()) {
                w.str(2, dim_blocks[dims_written].first);
            }
            ++dims_written;
            const DimStyleDef* st = dwg.dim_style(r.style);
            w.pt(10, r.p3);
            w.pt(11, dimension_text_point(r, st ? *st : DimStyleDef{}));
            // 32: the geometry block is this dimension's own; 128: the text is placed by
            // the user. Readers that rebuild dimensions instead of drawing the block
            // (LibreCAD 2.2) take only the points, the text and group 11 as the text's
            // middle: they ignore these flags, the attachment, the style and the XDATA
            // overrides, and move a text wider than its dimension line on along the line
            // (by half the text's width, half the line's length and the gap) wherever
            // group 11 puts it.
            w.dxfInt(70, (r.kind == Kind::DimAligned ? 1 : 0) | 32 | (r.text_moved ? 128 : 0));
            // The low bits hold the dimension type and the others are flags, so an aligned
            // dimension with moved text gives 1 + 32 + 128 = 161. Reader masks with 7 to get the
            // type 1 back and tests 128 on its own.
            w.dxfInt(71, 5);
            w.str(1, r.text);
            w.dxfReal(42, measurement(r));
            w.str(3, r.style);
            w.dxfString(100, "AcDbAlignedDimension");
            w.pt(13, r.p1);
            w.pt(14, r.p2);
            // A rotated dimension is an aligned one with a further subclass, so its type shows in
            // this extra marker as well as in group 70. For an aligned dimension from (0, 0) to
            // (10, 10) the other branch writes 45 degrees.
            if (r.kind == Kind::DimRotated) {
                w.dxfReal(50, r.rotation * kDeg);
                w.dxfString(100, "AcDbRotatedDimension");
            } else {
                // The direction of the aligned dimension, for readers that measure along it.
                w.dxfReal(50, std::atan2(r.p2.y - r.p1.y, r.p2.x - r.p1.x) * kDeg);
            }
            // Extended data has to follow all ordinary groups of the entity. Inside the DSTYLE
            // braces each override is a pair, the dimension variable's group code in 1070 and its
            // value in 1040; 140 is the text height, as in the DIMSTYLE table. A height of zero or
            // less means that the style's own applies, and nothing is written.
            if (r.dim_text_height > 0.0) {
                w.dxfString(1001, "ACAD");
                w.dxfString(1000, "DSTYLE");
                w.dxfString(1002, "{");
                w.dxfInt(1070, 140);
                w.dxfReal(1040, r.dim_text_height);
                w.dxfString(1002, "}");
            }
            break;
        }
        }
    }

    // each(f) calls f with every entity record of the block.
    template <class Each>
    void block(const QString& name, const Point& base, int flags, const Each& each) {
        // The owner comes from the map filled in tables(), so that must have run first. It is also
        // the owner passed to each entity inside the block.
        const unsigned long owner = block_record_handle[name.toStdString()];
        w.dxfString(0, "BLOCK");
        w.dxfHex(5, static_cast<int>(w.next()));
        w.dxfHex(330, static_cast<int>(owner));
        w.dxfString(100, "AcDbEntity");
        if (owner == paper_br) {
            w.dxfInt(67, 1);
        }
        w.dxfString(8, "0");
        w.dxfString(100, "AcDbBlockBegin");
        w.str(2, name);
        w.dxfInt(70, flags);
        w.pt(10, base);
        w.str(3, name);
        w.dxfString(1, "");
        // The content is pulled through a callback, so stored lists and ready-made records take
        // the same path and none has to be copied into the other's form first. BLOCK and ENDBLK
        // around it get handles of their own.
        each([&](const Record& r) { entity(r, owner); });
        w.dxfString(0, "ENDBLK");
        w.dxfHex(5, static_cast<int>(w.next()));
        w.dxfHex(330, static_cast<int>(owner));
        w.dxfString(100, "AcDbEntity");
        if (owner == paper_br) {
            w.dxfInt(67, 1);
        }
        w.dxfString(8, "0");
        w.dxfString(100, "AcDbBlockEnd");
    }

    void objects() {
        // The root dictionary with the group and layout dictionaries readers expect.
        w.dxfString(0, "SECTION");
        w.dxfString(2, "OBJECTS");
        // All five handles are drawn ahead because the dictionaries refer to objects that are
        // written after them.
        const unsigned long root = w.next(), groups = w.next(), layouts = w.next();
        const unsigned long model_layout = w.next(), paper_layout = w.next();
        w.dxfString(0, "DICTIONARY");
        w.dxfHex(5, static_cast<int>(root));
        w.dxfHex(330, 0);
        w.dxfString(100, "AcDbDictionary");
        w.dxfInt(281, 1);
        w.dxfString(3, "ACAD_GROUP");
        w.dxfHex(350, static_cast<int>(groups));
        w.dxfString(3, "ACAD_LAYOUT");
        w.dxfHex(350, static_cast<int>(layouts));
        w.dxfString(0, "DICTIONARY");
        w.dxfHex(5, static_cast<int>(groups));
        w.dxfHex(330, static_cast<int>(root));
        w.dxfString(100, "AcDbDictionary");
        w.dxfInt(281, 1);
        w.dxfString(0, "DICTIONARY");
        w.dxfHex(5, static_cast<int>(layouts));
        w.dxfHex(330, static_cast<int>(root));
        w.dxfString(100, "AcDbDictionary");
        w.dxfInt(281, 1);
        w.dxfString(3, "Layout1");
        w.dxfHex(350, static_cast<int>(paper_layout));
        w.dxfString(3, "Model");
        w.dxfHex(350, static_cast<int>(model_layout));
        // Writes one layout with the drawing's plot settings; both layouts share the same ones.
        // The first 330 names the owning dictionary, while the 330 at the very end, under
        // AcDbLayout, ties the layout to its block record.
        auto layout = [&](unsigned long h, const char* name, int order, unsigned long br) {
            w.dxfString(0, "LAYOUT");
            w.dxfHex(5, static_cast<int>(h));
            w.dxfHex(330, static_cast<int>(layouts));
            w.dxfString(100, "AcDbPlotSettings");
            w.dxfString(1, "");
            w.str(2, dwg.plot.config_name);
            w.dxfString(4, "ISO_A4_(297.00_x_210.00_MM)");
            w.dxfString(6, "");
            w.dxfReal(40, 7.5);
            w.dxfReal(41, 20.0);
            w.dxfReal(42, 7.5);
            w.dxfReal(43, 20.0);
            w.dxfReal(44, dwg.plot.paper_width);
            w.dxfReal(45, dwg.plot.paper_height);
            w.dxfReal(46, 0.0);
            w.dxfReal(47, 0.0);
            w.dxfReal(48, 0.0);
            w.dxfReal(49, 0.0);
            w.dxfReal(140, 0.0);
            w.dxfReal(141, 0.0);
            w.dxfReal(142, 1.0);
            w.dxfReal(143, 1.0);
            // The fixed bits add up to 1712; a centered plot adds 4 and gives 1716.
            int flags = 16 | 32 | 128 | 512 | 1024;
            if (dwg.plot.center) {
                flags |= 4;
            }
            w.dxfInt(70, flags);
            w.dxfInt(72, 1);
            w.dxfInt(73, dwg.plot.rotation);
            w.dxfInt(74, dwg.plot.plot_type);
            w.str(7, dwg.plot.style_sheet);
            w.dxfInt(75, 0);
            w.dxfReal(147, 1.0);
            w.dxfReal(148, 0.0);
            w.dxfReal(149, 0.0);
            w.dxfString(100, "AcDbLayout");
            w.dxfString(1, name);
            w.dxfInt(70, 1);
            w.dxfInt(71, order);
            w.dxfReal(10, 0.0);
            w.dxfReal(20, 0.0);
            w.dxfReal(11, dwg.plot.paper_width);
            w.dxfReal(21, dwg.plot.paper_height);
            w.pt(12, Point{});
            w.pt(14, Point{});
            w.pt(15, Point{});
            w.dxfReal(146, 0.0);
            w.pt(13, Point{});
            w.pt(16, Point{1, 0, 0});
            w.pt(17, Point{0, 1, 0});
            w.dxfInt(76, 0);
            w.dxfHex(330, static_cast<int>(br));
        };
        layout(model_layout, "Model", 0, model_br);
        layout(paper_layout, "Layout1", 1, paper_br);
        w.dxfString(0, "ENDSEC");
    }

    // Runs the whole output in the one order that works: collect the dimensions, write the header
    // that counts them, write the tables that hand out owner handles, then blocks, entities and
    // objects that use these handles. The model space goes last in the collecting because its
    // entities are written after those of the blocks.
    void write() {
        for (const BlockDef& b : dwg.blocks) {
            collect_dimensions(b.entities);
        }
        collect_dimensions(dwg.model_space);
        const Extents ext = model_extents(dwg);
        header(ext);
        tables(ext);
        w.dxfString(0, "SECTION");
        w.dxfString(2, "BLOCKS");
        const auto none = [](const auto&) {};
        // The two layout blocks are written empty. Model space entities go to the ENTITIES section
        // instead, with this block's record as their owner.
        block(QStringLiteral("*Model_Space"), Point{}, 0, none);
        block(QStringLiteral("*Paper_Space"), Point{}, 0, none);
        for (const BlockDef& b : dwg.blocks) {
            // A leading asterisk marks an anonymous block, which DXF flags with 1. The dimension
            // blocks below are named *D and get the same flag.
            block(b.name, b.base, b.name.startsWith(QLatin1Char('*')) ? 1 : 0,
                  [&](const auto& f) { each_record(b.entities, f); });
        }
        for (const auto& db : dim_blocks) {
            block(db.first, Point{}, 1, [&](const auto& f) {
                for (const Record& r : db.second) {
                    f(r);
                }
            });
        }
        w.dxfString(0, "ENDSEC");
        w.dxfString(0, "SECTION");
        w.dxfString(2, "ENTITIES");
        each_record(dwg.model_space, [&](const Record& r) { entity(r, model_br); });
        w.dxfString(0, "ENDSEC");
        objects();
        w.dxfString(0, "EOF");
        // The last part of the file is still in the buffer at this point and would be lost without
        // this call.
        w.flush();
    }

    // Fills one record after the other from the stored entities.
    template <class F> static void each_record(const EntityList& list, const F& f) {
        // One Record is reused for the whole list to save an allocation per entity. The callback
        // must finish with it before it returns, because the next load overwrites it.
        Record r;
        for (const Ref& ref : list.refs()) {
            list.load(ref, r);
            f(r);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Reading: dxflib hands over every group; they are grouped into objects here.

struct Group {
    int code;
    std::string value;
};

// Keeps all groups of the file in memory in their original order. Reader needs that, since it goes
// over them twice and looks ahead within objects.
class Collector : public DL_CreationAdapter {
public:
    std::vector<Group> groups;
    void processCodeValuePair(unsigned int code, const std::string& value) override {
        groups.push_back(Group{static_cast<int>(code), value});
    }
};

struct Obj {
    std::string type;
    std::vector<Group> g;
    // Returns the first group with this code, or null. Codes that repeat within an object, such as
    // vertex coordinates, dash lengths and text chunks, have to be collected by walking g. The
    // pointer stays good as long as g is not changed.
    const std::string* get(int code) const {
        for (const Group& x : g) {
            if (x.code == code) {
                return &x.value;
            }
        }
        return nullptr;
    }
    // Falls back to the default when the group is missing, holds no number or is not finite, so a
    // damaged value cannot bring NaN into the drawing.
    double real(int code, double def = 0.0) const {
        const std::string* s = get(code);
        if (!s) {
            return def;
        }
        char* end = nullptr;
        const double v = std::strtod(s->c_str(), &end);
        return (end == s->c_str() || !std::isfinite(v)) ? def : v;
    }
    // The default stands in only for a missing group; text that is no number gives 0. Leading
    // blanks, usual in DXF integers, are skipped.
    int integer(int code, int def = 0) const {
        const std::string* s = get(code);
        if (!s) {
            return def;
        }
        return static_cast<int>(std::strtol(s->c_str(), nullptr, 10));
    }
    Point point(int code) const { return Point{real(code), real(code + 10), real(code + 20)}; }
};

// Builds a drawing from the collected groups. It is meant for one run of read(): the encoding must
// be set before any text is converted, and dwg is moved out by the caller afterwards.
struct Reader {
    Drawing dwg;
    QByteArray encoding; // empty: Latin-1
    // Text style names by handle, spelled as in the file. Dimension styles refer to their text
    // style by handle, so an entry is found only if the STYLE table came earlier.
    std::map<std::string, QString> style_by_handle;

    QString text(const std::string* s) const {
        return s ? decode_dxf_text(*s, encoding) : QString();
    }

    // Sets what all entity types share. Layer and linetype keep the value from dwg.make when the
    // file gives none, while a missing color becomes 256, by layer.
    void common(Record& r, const Obj& o) {
        if (const std::string* s = o.get(8)) {
            r.layer = text(s);
        }
        r.color = o.integer(62, 256);
        if (const std::string* s = o.get(6)) {
            r.linetype = text(s);
        }
    }

    // Turns one object into a record, or returns nothing for types the drawing does not hold,
    // which drops them on loading. It mirrors Writer::entity, so a change to the groups of one
    // usually needs the same change in the other.
    std::optional<Record> entity(const Obj& o) {
        std::optional<Record> r;
        const std::string& t = o.type;
        if (t == "LINE") {
            r = dwg.make(Kind::Line);
            r->p1 = o.point(10);
            r->p2 = o.point(11);
        } else if (t == "POINT") {
            r = dwg.make(Kind::Point);
            r->p1 = o.point(10);
        } else if (t == "CIRCLE") {
            r = dwg.make(Kind::Circle);
            r->p1 = o.point(10);
            r->radius = o.real(40);
        } else if (t == "ARC") {
            r = dwg.make(Kind::Arc);
            r->p1 = o.point(10);
            r->radius = o.real(40);
            r->start = o.real(50) / kDeg;
            r->end = o.real(51) / kDeg;
        } else if (t == "ELLIPSE") {
            r = dwg.make(Kind::Ellipse);
            r->p1 = o.point(10);
            r->p2 = o.point(11);
            r->ratio = o.real(40, 1.0);
            r->start = o.real(41, 0.0);
            r->end = o.real(42, 2 * kPi);
        } else if (t == "SOLID") {
            r = dwg.make(Kind::Solid);
            r->p1 = o.point(10);
            r->p2 = o.point(11);
            r->p3 = o.point(12);
            // A triangle may come with three corners only; repeating the third as the fourth gives
            // the same shape.
            r->p4 = o.get(13) ? o.point(13) : r->p3;
        } else if (t == "TEXT") {
            r = dwg.make(Kind::Text);
            r->p1 = o.point(10);
            r->height = o.real(40);
            r->text = text(o.get(1));
            r->rotation = o.real(50) / kDeg;
            if (const std::string* s = o.get(7)) {
                r->style = text(s);
            }
        } else if (t == "MTEXT") {
            r = dwg.make(Kind::MText);
            r->p1 = o.point(10);
            r->height = o.real(40);
            r->width = o.real(41);
            r->attachment = o.integer(71, 1);
            // Decoding waits until all chunks are joined, as a multi-byte character or an escape
            // may run over a chunk's end. The group 3 pieces come first and group 1 closes the
            // text.
            std::string bytes;
            for (const Group& x : o.g) {
                if (x.code == 3) {
                    bytes += x.value;
                }
            }
            if (const std::string* s = o.get(1)) {
                bytes += *s;
            }
            r->text = decode_dxf_text(bytes, encoding);
            // The direction vector takes precedence over the angle in group 50, which is used when
            // no vector is given.
            if (o.get(11)) {
                r->rotation = std::atan2(o.real(21), o.real(11));
            } else {
                r->rotation = o.real(50) / kDeg;
            }
            if (const std::string* s = o.get(7)) {
                r->style = text(s);
            }
        } else if (t == "LWPOLYLINE") {
            r = dwg.make(Kind::Polyline);
            const double z = o.real(38);
            r->closed = (o.integer(70) & 1) != 0;
            // Group 10 opens a vertex and repeats, so the groups are walked in order. The y value
            // is taken only from a 20 that follows directly; without one it stays 0.
            for (size_t i = 0; i < o.g.size(); ++i) {
                if (o.g[i].code == 10) {
                    Point p{std::strtod(o.g[i].value.c_str(), nullptr), 0.0, z};
                    if (i + 1 < o.g.size() && o.g[i + 1].code == 20) {
                        p.y = std::strtod(o.g[i + 1].value.c_str(), nullptr);
                    }
                    r->vertices.push_back(p);
                }
            }
        } else if (t == "INSERT") {
            r = dwg.make(Kind::Insert);
            r->name = text(o.get(2));
            r->p1 = o.point(10);
            r->sx = o.real(41, 1.0);
            r->sy = o.real(42, 1.0);
            r->sz = o.real(43, 1.0);
            r->rotation = o.real(50) / kDeg;
        } else if (t == "DIMENSION") {
            // The low three bits are the type: 0 is rotated and 1 aligned. The angular, radial and
            // other types have no counterpart in the drawing and are dropped.
            const int type = o.integer(70) & 7;
            if (type != 0 && type != 1) {
                return std::nullopt;
            }
            r = dwg.make(type == 1 ? Kind::DimAligned : Kind::DimRotated);
            r->p3 = o.point(10);
            r->p4 = o.point(11);
            r->text_moved = (o.integer(70) & 128) != 0;
            r->p1 = o.point(13);
            r->p2 = o.point(14);
            r->rotation = o.real(50) / kDeg;
            r->text = text(o.get(1));
            r->style = o.get(3) ? text(o.get(3)) : QStringLiteral("Standard");
            // A text height override in the ACAD DSTYLE extended data.
            for (size_t i = 0; i + 1 < o.g.size(); ++i) {
                // Looks for the pair that Writer emits, 1070 with 140 followed at once by its 1040
                // value. The code is searched for within the text because integer values may be
                // padded with blanks. If the pair occurs more than once, the last one counts.
                if (o.g[i].code == 1070 && o.g[i].value.find("140") != std::string::npos &&
                    o.g[i + 1].code == 1040) {
                    r->dim_text_height = std::strtod(o.g[i + 1].value.c_str(), nullptr);
                }
            }
        } else {
            return std::nullopt;
        }
        common(*r, o);
        return r;
    }

    // An old-style POLYLINE comes as its head, VERTEX entities and SEQEND.
    EntityList* polyline_list_ = nullptr;
    Ref polyline_;
    // Adds the object's entity to the list (unless keep is false); the vertices that follow
    // a POLYLINE go to it.
    void sequenced(const Obj& o, EntityList& into, bool keep) {
        // A VERTEX without an open polyline is ignored. That is also how the vertices of a
        // polyline that was not kept disappear along with it.
        if (o.type == "VERTEX") {
            if (polyline_list_) {
                polyline_list_->append_vertex(polyline_, o.point(10));
            }
            return;
        }
        polyline_list_ = nullptr;
        if (o.type == "SEQEND") {
            return;
        }
        if (o.type == "POLYLINE") {
            Record head = dwg.make(Kind::Polyline);
            head.closed = (o.integer(70) & 1) != 0;
            common(head, o);
            if (keep) {
                polyline_ = into.push_back(head);
                polyline_list_ = &into;
            }
            return;
        }
        if (std::optional<Record> r = entity(o); r && keep) {
            into.push_back(*r);
        }
    }

    // Takes over one record of the TABLES section. Objects such as TABLE, ENDTAB and VPORT also
    // arrive here and match no branch. Records without a name are skipped, since nothing could
    // refer to them.
    void table_entry(const Obj& o) {
        if (o.type == "LAYER") {
            LayerDef l;
            l.name = text(o.get(2));
            l.color = o.integer(62, 7);
            if (const std::string* s = o.get(6)) {
                l.linetype = text(s);
            }
            if (!l.name.isEmpty()) {
                dwg.set_layer(l);
            }
        } else if (o.type == "LTYPE") {
            LinetypeDef lt;
            lt.name = text(o.get(2));
            lt.description = text(o.get(3));
            for (const Group& x : o.g) {
                if (x.code == 49) {
                    lt.pattern.push_back(std::strtod(x.value.c_str(), nullptr));
                }
            }
            if (!lt.name.isEmpty()) {
                dwg.set_linetype(lt);
            }
        } else if (o.type == "STYLE") {
            TextStyleDef s;
            s.name = text(o.get(2));
            s.height = o.real(40);
            s.width_factor = o.real(41, 1.0);
            s.font = text(o.get(3));
            s.bigfont = text(o.get(4));
            if (const std::string* h = o.get(5)) {
                style_by_handle[*h] = s.name;
            }
            if (!s.name.isEmpty()) {
                dwg.set_text_style(s);
            }
        } else if (o.type == "DIMSTYLE") {
            DimStyleDef d;
            d.name = text(o.get(2));
            // Each setting the file leaves out keeps the value of a default DimStyleDef, so a
            // sparse style is still usable.
            d.arrow_size = o.real(41, d.arrow_size);
            d.ext_offset = o.real(42, d.ext_offset);
            d.ext_extend = o.real(44, d.ext_extend);
            d.text_height = o.real(140, d.text_height);
            d.linear_factor = o.real(144, d.linear_factor);
            d.text_gap = o.real(147, d.text_gap);
            d.decimals = o.integer(271, d.decimals);
            if (const std::string* h = o.get(340)) {
                auto it = style_by_handle.find(*h);
                if (it != style_by_handle.end()) {
                    d.text_style = it->second;
                }
            }
            if (!d.name.isEmpty()) {
                dwg.set_dim_style(d);
            }
        }
    }

    // Goes over the groups twice: first through the leading section for version and code page,
    // then from the start to build the drawing. The HEADER section itself contains text, such as
    // the current layer's name, so decoding during a single pass could use the wrong encoding.
    void read(const std::vector<Group>& groups) {
        // The encoding first: every text depends on it. From AutoCAD 2007 on DXF is UTF-8;
        // before, the code page names it.
        std::string version, codepage;
        for (size_t i = 0; i + 1 < groups.size(); ++i) {
            if (groups[i].code == 9 && groups[i].value == "$ACADVER") {
                version = groups[i + 1].value;
            } else if (groups[i].code == 9 && groups[i].value == "$DWGCODEPAGE") {
                codepage = groups[i + 1].value;
                for (char& c : codepage) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
            } else if (groups[i].code == 0 && groups[i].value == "ENDSEC") {
                break;
            }
        }
        // Version names have the same length, so comparing them as text orders them correctly:
        // AC1015 is below AC1021 and AC1032 above. A missing version is an empty string and leads
        // to the code page.
        if (version >= "AC1021") {
            encoding = "UTF-8";
        } else if (codepage == "ANSI_936") {
            encoding = "GBK";
        } else if (codepage == "ANSI_950") {
            encoding = "Big5";
        } else if (codepage == "ANSI_932") {
            encoding = "Shift_JIS";
        } else if (codepage.rfind("ANSI_125", 0) == 0 && codepage.size() == 8) {
            encoding = "windows-" + QByteArray(codepage.c_str() + 5);
        }
        std::string section;
        BlockDef* current_block = nullptr;
        bool skip_block = false;
        size_t i = 0;
        while (i < groups.size()) {
            const Group& g = groups[i];
            if (g.code != 0) {
                // Header variables: 9 name, then its values.
                if (section == "HEADER" && g.code == 9) {
                    const std::string& name = g.value;
                    // Finds a value of the current header variable. The search ends at the next 9
                    // or 0, so a missing coordinate yields its default and never a value of the
                    // following variable.
                    auto value = [&](int code) -> const std::string* {
                        for (size_t j = i + 1;
                             j < groups.size() && groups[j].code != 9 && groups[j].code != 0; ++j) {
                            if (groups[j].code == code) {
                                return &groups[j].value;
                            }
                        }
                        return nullptr;
                    };
                    auto real = [&](int code, double def) {
                        const std::string* s = value(code);
                        return s ? std::strtod(s->c_str(), nullptr) : def;
                    };
                    if (name == "$CLAYER") {
                        dwg.current_layer = text(value(8));
                    } else if (name == "$DIMSTYLE") {
                        dwg.active_dim_style = text(value(2));
                    } else if (name == "$LIMMIN") {
                        dwg.limits_min = Point{real(10, 0), real(20, 0), 0};
                    } else if (name == "$LIMMAX") {
                        dwg.limits_max = Point{real(10, 420), real(20, 297), 0};
                    } else if (name == "$PLIMMAX") {
                        const double w = real(10, 0), h = real(20, 0);
                        // A paper size is taken over only when both sides are positive; otherwise
                        // the drawing keeps its default paper.
                        if (w > 0 && h > 0) {
                            dwg.plot.paper_width = w;
                            dwg.plot.paper_height = h;
                        }
                    }
                } else if (g.code == 2 && i > 0 && groups[i - 1].code == 0 &&
                           groups[i - 1].value == "SECTION") {
                    section = g.value;
                }
                ++i;
                continue;
            }
            // An object: from this 0 to the next.
            Obj o;
            o.type = g.value;
            // Groups up to the next 0 belong to this object, and j ends on that 0 or past the last
            // group. The loop continues from there, so no object is read twice.
            size_t j = i + 1;
            while (j < groups.size() && groups[j].code != 0) {
                o.g.push_back(groups[j]);
                ++j;
            }
            if (o.type == "SECTION") {
                section = o.get(2) ? *o.get(2) : std::string();
                // Header variables come as groups after the section name.
                if (section == "HEADER") {
                    // Skips just the 0 and 2 that open the section, not the whole object. A header
                    // has no further 0 until ENDSEC, so all its variables were gathered into this
                    // one object and still have to be visited group by group.
                    i = i + 2;
                    continue;
                }
            } else if (o.type == "ENDSEC") {
                section.clear();
            } else if (section == "TABLES") {
                table_entry(o);
            } else if (section == "BLOCKS") {
                if (o.type == "BLOCK") {
                    const QString name = text(o.get(2));
                    // Layout blocks and dimension geometry are made anew on saving; other
                    // anonymous blocks (hatches, dynamic blocks) are kept.
                    skip_block =
                        name.startsWith(QLatin1String("*Model_Space"), Qt::CaseInsensitive) ||
                        name.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive) ||
                        name.startsWith(QLatin1String("*D"), Qt::CaseInsensitive);
                    current_block = nullptr;
                    // A block defined again starts empty: no polyline of it takes vertices.
                    polyline_list_ = nullptr;
                    if (!skip_block) {
                        // The pointer is taken afresh for each BLOCK and cleared at ENDBLK, so it
                        // is not used after a later add_block. While it is null, the entities of a
                        // skipped block go nowhere.
                        current_block = &dwg.add_block(name, o.point(10));
                    }
                } else if (o.type == "ENDBLK") {
                    current_block = nullptr;
                    skip_block = false;
                } else if (current_block && !skip_block) {
                    sequenced(o, current_block->entities, true);
                }
            } else if (section == "ENTITIES") {
                // Group 67 with 1 marks paper space, which the drawing does not keep. Such
                // entities still go through sequenced() so that a dropped POLYLINE also closes the
                // one before it.
                sequenced(o, dwg.model_space, o.integer(67) != 1);
            }
            i = j;
        }
    }
};

} // namespace

// Converts text to the bytes of an ANSI_936 file. Pure ASCII is passed on directly; otherwise each
// character becomes ASCII, the diameter code, its GBK bytes or an escape, in that order of
// preference. decode_dxf_text with GBK reads the result back.
std::string encode_dxf_text(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    bool ascii = true;
    for (QChar ch : text) {
        if (ch.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return text.toStdString();
    }
    static thread_local QStringEncoder enc("GBK");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u == 0x2205 || u == 0x2300 || u == 0x00D8 || u == 0x00F8) {
            out += "%%c";
        } else if (is_gbk_encodable(ch)) {
            const QByteArray b = enc.encode(QString(ch));
            enc.resetState();
            out.append(b.constData(), static_cast<size_t>(b.size()));
        } else {
            char tmp[16];
            // Characters outside GBK are written as four hexadecimal digits: the letter U+00F1
            // becomes \U+00F1. A character beyond U+FFFF is two units in a QString and goes out as
            // two escapes, which the decoder puts side by side again.
            std::snprintf(tmp, sizeof tmp, "\\U+%04X", static_cast<unsigned>(u));
            out += tmp;
        }
    }
    return out;
}

// Converts the bytes of a DXF value to text and then resolves the escapes. Pure ASCII needs no
// decoder, and an empty or unknown encoding is read as Latin-1, which accepts any byte, so this
// step does not fail.
QString decode_dxf_text(const std::string& bytes, const QByteArray& encoding) {
    QString s;
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii || encoding.isEmpty()) {
        s = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        QStringDecoder dec(encoding.constData());
        if (dec.isValid()) {
            s = dec.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        } else {
            s = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
    }
    // Escapes are looked for in the decoded characters and not in the bytes, because the second
    // byte of a GBK character can have the value of a backslash.
    if (!s.contains(QLatin1Char('\\')) && !s.contains(QLatin1Char('%'))) {
        return s;
    }
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The escape is seven characters long, so the last digit is at i + 6 and must lie within
        // the string. For \U+00F1 the digits 00F1 are read, i moves on by 6 and the loop adds the
        // seventh step. Without four valid digits the backslash stays as ordinary text.
        if (s.at(i) == QLatin1Char('\\') && i + 6 < s.size() + 0 &&
            (s.at(i + 1) == QLatin1Char('U') || s.at(i + 1) == QLatin1Char('u')) &&
            s.at(i + 2) == QLatin1Char('+')) {
            bool ok = false;
            const uint code = s.mid(i + 3, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        if (s.at(i) == QLatin1Char('%') && i + 2 < s.size() && s.at(i + 1) == QLatin1Char('%')) {
            // AutoCAD's control codes for the diameter, degree and plus-minus signs.
            const QChar c = s.at(i + 2).toLower();
            const char16_t sign = c == QLatin1Char('c')   ? 0x2205
                                  : c == QLatin1Char('d') ? 0x00B0
                                  : c == QLatin1Char('p') ? 0x00B1
                                                          : 0;
            // Other codes after %%, such as the one for underlining, are left in the text
            // unchanged. %%c20 becomes the diameter sign followed by 20.
            if (sign) {
                out += QChar(sign);
                i += 2;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

// Same output as save_dxf, but gathered in memory. The writer calls the sink from within write(),
// so the captured array is complete once that returns.
QByteArray dxf_bytes(const Drawing& drawing) {
    QByteArray bytes;
    Writer writer(drawing, [&](const char* data, size_t size) {
        bytes.append(data, static_cast<qsizetype>(size));
    });
    writer.write();
    return bytes;
}

// Writes the drawing to a file or throws an Error with the reason. On failure the old file at this
// path remains as it was, since QSaveFile replaces it only in commit().
void save_dxf(const Drawing& drawing, const QString& path) {
    QSaveFile file(path);
    qint64 written = 0;
    // The reason in words: a missing folder, no permission, a full disk, measured once the
    // temporary file is gone again.
    const auto fail = [&](qint64 bytes) {
        // The system's message is read before cancelWriting(), which can replace it with a message
        // of its own.
        const QString system_text = file.errorString();
        file.cancelWriting();
        return Error(QStringLiteral("无法写入图形文件: ") + path + QStringLiteral(" (") +
                         write_failure_reason(path, bytes, system_text) + QStringLiteral(")"),
                     Error::Code::WriteFailed);
    };
    if (!file.open(QIODevice::WriteOnly)) {
        throw fail(0);
    }
    // The chunks go to the temporary file beside the target; the target is replaced only
    // when the whole drawing is written.
    Writer writer(drawing, [&](const char* data, size_t size) {
        const auto n = static_cast<qint64>(size);
        // A short write counts as failure. The exception leaves through the writer, and the file
        // object then drops its temporary file because commit() was never reached. The size passed
        // on includes the chunk that did not fit.
        if (file.write(data, n) != n) {
            throw fail(written + n);
        }
        written += n;
    });
    writer.write();
    // Data may still sit in the file's own buffer after the last write, so a full disk can show up
    // as late as here.
    if (!file.commit()) {
        throw fail(written);
    }
}

// Reads a DXF file or throws an Error: one code for a missing file, another for a file that cannot
// be opened, parsed or is cut short. No partly read drawing is returned.
Drawing load_dxf(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        throw Error(QStringLiteral("图形文件不存在: ") + path, Error::Code::TemplateMissing);
    }
    // Opened just to tell a file that may not be read from one that is not DXF. dxflib opens it
    // again by its path, so this handle is closed first.
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("无法读取图形文件: ") + path, Error::Code::OpenFailed);
    }
    file.close();
    Collector collector;
    DL_Dxf dxf;
    if (!dxf.in(QFile::encodeName(path).toStdString(), &collector) || collector.groups.empty()) {
        throw Error(QStringLiteral("不是可读的DXF图形文件: ") + path, Error::Code::OpenFailed);
    }
    bool has_eof = false;
    // The last object of a complete DXF file is EOF. Searching from the end stops at the last
    // group 0, so a file cut off in the middle shows some other type there and is refused.
    for (auto it = collector.groups.rbegin(); it != collector.groups.rend(); ++it) {
        if (it->code == 0) {
            has_eof = it->value == "EOF";
            break;
        }
    }
    if (!has_eof) {
        throw Error(QStringLiteral("DXF图形文件不完整: ") + path, Error::Code::OpenFailed);
    }
    Reader reader;
    // The layers of a fresh Drawing give way to those of the file. Layer 0 is put in beforehand
    // because DXF requires it, and a file without a LAYER table would otherwise leave entities on
    // a layer that does not exist.
    reader.dwg.layers.clear();
    reader.dwg.layers.push_back(LayerDef{QStringLiteral("0"), 7, QStringLiteral("Continuous")});
    reader.read(collector.groups);
    // A member of a local object is not moved on return by itself, so without std::move the whole
    // drawing would be copied.
    return std::move(reader.dwg);
}

} // namespace cad::engine
