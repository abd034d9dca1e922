#pragma once

// The engine's drawing database: tables (layers, line types, text styles, dimension styles),
// block definitions and model space, with the geometry operations on entities (scale,
// transform by a block reference, measure, extents, dimension geometry).

#include "cad/cad.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace cad::engine {

enum class Kind : std::uint8_t {
    Line,
    Circle,
    Arc,
    Ellipse,
    Text,
    MText,
    Polyline,
    DimAligned,
    DimRotated,
    Insert,
    Solid,
    Point,
};

// One entity as a plain value: what the reader, the geometry helpers, the writer and the plot
// work with. Which fields apply depends on the kind:
//   Line: p1, p2. Circle: p1 centre, radius. Arc: p1, radius, start/end angle (radians, ccw).
//   Ellipse: p1 centre, p2 major-axis vector, ratio, start/end parameter (radians).
//   Text: p1 insertion point, height, rotation (radians), text, style.
//   MText: p1 insertion point (top left), height, width, rotation, text, style.
//   Polyline: vertices, closed.
//   DimAligned / DimRotated: p1, p2 extension-line origins, p3 a point of the dimension line,
//     p4 the text middle point, rotation (rotated only), text (override, "" = measured),
//     style (dimension style), dim_text_height (0 = the style's), text_moved (the text's
//     middle is p4 itself, placed by the user, instead of beside the line at p4's foot).
//   Insert: p1 insertion point, name (block), sx, sy, sz, rotation.
//   Solid: p1..p4 (a filled triangle when p3 == p4). Point: p1.
// A drawing does not keep records like this: its entity lists store each kind in its own
// compact form (EntityList), and a record is filled from there when it is needed.
struct Record {
    Kind kind = Kind::Line;
    long long id = 0;
    QString layer = QStringLiteral("0");
    int color = 256;
    QString linetype = QStringLiteral("BYLAYER");
    Point p1, p2, p3, p4;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
    double ratio = 1.0;
    double height = 0.0;
    double width = 0.0;
    double rotation = 0.0;
    double sx = 1.0, sy = 1.0, sz = 1.0;
    double dim_text_height = 0.0;
    QString text;
    QString name;
    QString style = QStringLiteral("Standard");
    std::vector<Point> vertices;
    bool closed = false;
    bool text_moved = false;
    int attachment = 1; // MText: 1 top left .. 9 bottom right, 5 middle centre
    bool erased = false;
};

// The names entities refer to (layers, line types, styles, blocks), each kept once per
// drawing; an entity holds the number of its name.
using NameId = std::uint32_t;

class NamePool {
public:
    NamePool();
    NameId intern(const QString& name);
    const QString& name(NameId id) const { return names_[id]; }

    // The names every new record starts with.
    static constexpr NameId kLayerZero = 0; // "0"
    static constexpr NameId kByLayer = 1;   // "BYLAYER"
    static constexpr NameId kStandard = 2;  // "Standard"

private:
    std::deque<QString> names_; // references stay valid while names are added
    QHash<QString, NameId> index_;
    QString last_;
    NameId last_id_ = 0;
};

// What every stored entity has: 16 bytes.
struct EntityHead {
    std::uint32_t id = 0;
    NameId layer = NamePool::kLayerZero;
    NameId linetype = NamePool::kByLayer;
    std::int16_t color = 256;
    Kind kind = Kind::Line;
    std::uint8_t flags = 0;

    static constexpr std::uint8_t kErased = 1;
    static constexpr std::uint8_t kClosed = 2;    // a closed polyline
    static constexpr std::uint8_t kTextMoved = 4; // a dimension whose text is placed by hand
};

// The stored form of each kind: points and sizes inline, names by number. A new property of
// a kind is a field of Record, of the kind's form here and of its read_body / write_body pair
// in model.cpp.
struct LineData {
    EntityHead head;
    Point p1, p2;
};
struct CircleData {
    EntityHead head;
    Point center;
    double radius = 0.0;
};
struct ArcData {
    EntityHead head;
    Point center;
    double radius = 0.0, start = 0.0, end = 0.0;
};
struct EllipseData {
    EntityHead head;
    Point center, major;
    double ratio = 1.0, start = 0.0, end = 0.0;
};
struct TextData { // Text and MText
    EntityHead head;
    Point at;
    double height = 0.0, width = 0.0, rotation = 0.0;
    NameId style = NamePool::kStandard;
    int attachment = 1;
    QString text;
};
struct PolylineData {
    EntityHead head;
    std::vector<Point> vertices;
};
struct DimensionData { // DimAligned and DimRotated
    EntityHead head;
    Point p1, p2, p3, p4;
    double rotation = 0.0, text_height = 0.0;
    NameId style = NamePool::kStandard;
    QString text;
};
struct InsertData {
    EntityHead head;
    Point at;
    double sx = 1.0, sy = 1.0, sz = 1.0, rotation = 0.0;
    NameId block = 0;
};
struct SolidData {
    EntityHead head;
    Point p1, p2, p3, p4;
};
struct PointData {
    EntityHead head;
    Point at;
};

// Elements in fixed chunks: adding never moves the elements of a full chunk, and a long list
// grows without a copy of itself.
template <class T> class Chunked {
public:
    using value_type = T;
    static constexpr size_t kChunk = 1024; // a power of two: the first chunk grows to it

    size_t size() const { return size_; }
    T& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const T& operator[](size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
    size_t push_back(T value) {
        if (chunks_.empty() || chunks_.back().size() == kChunk) {
            chunks_.emplace_back();
            if (chunks_.size() > 1) {
                chunks_.back().reserve(kChunk);
            }
        }
        chunks_.back().push_back(std::move(value));
        return size_++;
    }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::vector<T>> chunks_;
    size_t size_ = 0;
};

// Where an entity of a list is stored: its kind and its place among the entities of its form.
struct Ref {
    Kind kind = Kind::Line;
    std::uint32_t index = 0;
    bool operator==(const Ref& o) const { return kind == o.kind && index == o.index; }
};

// The entities of model space or of one block, in drawing order, each kind in its compact
// form. Names go through the drawing's name pool, which the lists of one drawing share.
class EntityList {
public:
    explicit EntityList(std::shared_ptr<NamePool> names = std::make_shared<NamePool>());

    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    Ref ref(size_t i) const { return order_[i]; }
    const std::deque<Ref>& refs() const { return order_; }

    // The entity as a record.
    Record get(size_t i) const { return record(order_[i]); }
    Record back() const { return record(order_.back()); }
    Record record(Ref ref) const;
    void load(Ref ref, Record& out) const;

    // Appends the record's entity; returns where it is stored.
    Ref push_back(const Record& r);
    // Writes the record's fields back to the stored entity (of the same kind).
    void store(Ref ref, const Record& r);
    // Takes the entity out of the drawing order and marks it erased.
    void remove(Ref ref);
    void clear();

    const EntityHead& head(Ref ref) const;
    EntityHead& head(Ref ref);
    void append_vertex(Ref polyline, const Point& p);

    NamePool& names() const { return *names_; }
    const std::shared_ptr<NamePool>& name_pool() const { return names_; }

    // Calls f with the stored form of the entity (LineData&, CircleData&, ...).
    template <class F> decltype(auto) visit(Ref ref, F&& f) const;
    template <class F> decltype(auto) visit(Ref ref, F&& f);

private:
    template <class Self, class F> static decltype(auto) with_pool(Self& self, Kind kind, F&& f);
    template <class Self, class F> static decltype(auto) visit_in(Self& self, Ref ref, F&& f);

    std::shared_ptr<NamePool> names_;
    std::deque<Ref> order_;
    Chunked<LineData> lines_;
    Chunked<CircleData> circles_;
    Chunked<ArcData> arcs_;
    Chunked<EllipseData> ellipses_;
    Chunked<TextData> texts_;
    Chunked<PolylineData> polylines_;
    Chunked<DimensionData> dimensions_;
    Chunked<InsertData> inserts_;
    Chunked<SolidData> solids_;
    Chunked<PointData> points_;
};

// The one switch from a kind to the list that stores it; Self is EntityList or const
// EntityList.
template <class Self, class F> decltype(auto) EntityList::with_pool(Self& self, Kind kind, F&& f) {
    switch (kind) {
    case Kind::Line:
        return f(self.lines_);
    case Kind::Circle:
        return f(self.circles_);
    case Kind::Arc:
        return f(self.arcs_);
    case Kind::Ellipse:
        return f(self.ellipses_);
    case Kind::Text:
    case Kind::MText:
        return f(self.texts_);
    case Kind::Polyline:
        return f(self.polylines_);
    case Kind::DimAligned:
    case Kind::DimRotated:
        return f(self.dimensions_);
    case Kind::Insert:
        return f(self.inserts_);
    case Kind::Solid:
        return f(self.solids_);
    case Kind::Point:
        break;
    }
    return f(self.points_);
}

template <class Self, class F> decltype(auto) EntityList::visit_in(Self& self, Ref ref, F&& f) {
    return with_pool(self, ref.kind,
                     [&](auto& pool) -> decltype(auto) { return f(pool[ref.index]); });
}

template <class F> decltype(auto) EntityList::visit(Ref ref, F&& f) const {
    return visit_in(*this, ref, std::forward<F>(f));
}

template <class F> decltype(auto) EntityList::visit(Ref ref, F&& f) {
    return visit_in(*this, ref, std::forward<F>(f));
}

struct LayerDef {
    QString name;
    int color = 7;
    QString linetype = QStringLiteral("Continuous");
};

struct LinetypeDef {
    QString name;
    QString description;
    std::vector<double> pattern; // dash lengths: positive dash, negative gap, 0 dot
};

struct TextStyleDef {
    QString name;
    QString font = QStringLiteral("txt");
    QString bigfont;
    double height = 0.0;
    double width_factor = 1.0;
};

struct DimStyleDef {
    QString name;
    double arrow_size = 2.5;    // DIMASZ
    double ext_offset = 0.625;  // DIMEXO: gap between origin and extension line
    double ext_extend = 1.25;   // DIMEXE: extension beyond the dimension line
    double text_height = 2.5;   // DIMTXT
    double text_gap = 0.625;    // DIMGAP
    double linear_factor = 1.0; // DIMLFAC: measured length times this is shown
    int decimals = 0;           // DIMDEC
    QString text_style = QStringLiteral("Standard");
};

struct BlockDef {
    QString name;
    Point base;
    EntityList entities;
};

// The page set-up of the active layout.
struct PlotSettings {
    QString config_name = QStringLiteral("DWG To PDF.pc3");
    QString style_sheet;
    bool with_lineweights = false;
    int rotation = 0;  // 0..3 quarter turns
    int plot_type = 1; // 1 extents, 2 limits
    bool center = true;
    double paper_width = 297.0; // mm, landscape A4 by default
    double paper_height = 210.0;
};

struct Extents {
    bool valid = false;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    void add(double x, double y);
    void add(const Extents& other);
};

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Xform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(const Point& p) const;
    Point apply_vector(const Point& v) const;
    Xform then(const Xform& outer) const; // outer ∘ this
    static Xform for_insert(const Record& insert, const Point& block_base);
};

class Drawing {
public:
    Drawing();

    std::vector<LayerDef> layers;
    std::vector<LinetypeDef> linetypes;
    std::vector<TextStyleDef> text_styles;
    std::vector<DimStyleDef> dim_styles;
    std::deque<BlockDef> blocks; // references stay valid while blocks are added
    EntityList model_space;
    QString current_layer = QStringLiteral("0");
    QString active_dim_style = QStringLiteral("Standard");
    Point limits_min{0, 0, 0};
    Point limits_max{420, 297, 0};
    PlotSettings plot;

    const LayerDef* layer(const QString& name) const;
    const LinetypeDef* linetype(const QString& name) const;
    const TextStyleDef* text_style(const QString& name) const;
    const DimStyleDef* dim_style(const QString& name) const;
    const BlockDef* block(const QString& name) const;
    BlockDef* block(const QString& name);

    // Adds a table entry, replacing one of the same name.
    void set_layer(const LayerDef& def);
    void set_linetype(const LinetypeDef& def);
    void set_text_style(const TextStyleDef& def);
    void set_dim_style(const DimStyleDef& def);
    BlockDef& add_block(const QString& name, const Point& base = Point{});

    // A new record with a fresh id, on the current layer, in the active dimension style
    // for dimensions; not yet placed anywhere.
    Record make(Kind kind);
    long long next_id();

private:
    long long next_id_ = 1;
};

// Geometry ------------------------------------------------------------------------------------

// The distance the dimension measures (drawing units, before the linear factor).
double measurement(const Record& dim);
// The text a dimension shows: override with "<>" replaced, or the measurement times the
// style's linear factor with the style's decimals.
QString dimension_text(const Record& dim, const DimStyleDef& style);
double dimension_text_height(const Record& dim, const DimStyleDef& style);

// The plain geometry a dimension is drawn with: extension lines, the dimension line, two
// filled arrowheads and the measured text (an MText centred at p4), all on the
// dimension's layer with colour by block.
std::vector<Record> dimension_geometry(const Record& dim, const DimStyleDef& style);

// Places the dimension-line point and the text position for a new dimension.
void layout_aligned(Record& dim, const Point& text_position, const DimStyleDef& style);
void layout_rotated(Record& dim, const Point& dim_line_point, const DimStyleDef& style);
// Where the measured text is drawn: above the dimension line at the text position's foot.
Point dimension_text_point(const Record& dim, const DimStyleDef& style);

void scale_record(Record& r, const Point& base, double factor);
// A copy of the record as the block reference places it (one level). A circle or arc under a
// non-uniform scale becomes an ellipse.
Record transformed_copy(const Record& r, const Xform& xf, double scale_x, double scale_y);

Extents extents_of(const Drawing& drawing, const Record& r, const Xform& xf = Xform{},
                   int depth = 0);
Extents model_extents(const Drawing& drawing);

QString entity_name(Kind kind);

} // namespace cad::engine
