/*
 * Keeps drawing entities in per-kind pools and computes their geometry from plain records. A
 * record enters a list through push_back or store, which turn its names into pool numbers, and
 * comes back through load, which turns them into strings again; the lists of a drawing share one
 * name pool, so a number means the same name in model space and in blocks. Dimension code derives
 * its direction and line ends from dim_frame, so measuring, drawing and text placement agree.
 * Extents are built recursively, expanding dimensions into simple records and walking block
 * contents with a combined transform.
 */
#include "cad/engine/model.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace cad::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

double len(double x, double y) {
    return std::hypot(x, y);
}

Point sub(const Point& a, const Point& b) {
    return Point{a.x - b.x, a.y - b.y, a.z - b.z};
}
Point add(const Point& a, const Point& b) {
    return Point{a.x + b.x, a.y + b.y, a.z + b.z};
}
Point mul(const Point& a, double f) {
    return Point{a.x * f, a.y * f, a.z * f};
}
// Planar product: z is left out, so projections and distances built on it are measured in the xy
// plane.
double dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y;
}
// Planar direction of v, with z dropped. The negated test sends a NaN length to the fallback as
// well as a zero one, so the division never sees either.
Point unit(const Point& v, const Point& fallback) {
    const double l = len(v.x, v.y);
    if (!(l > 0.0)) {
        return fallback;
    }
    return Point{v.x / l, v.y / l, 0.0};
}

// The text direction that reads from left to right (or bottom to top) for a line direction.
Point readable(const Point& u) {
    // The tolerance treats nearly vertical directions as vertical. The cosine of 270 degrees comes
    // out as a tiny negative number instead of 0; here the sign of y decides, and the direction
    // (0, -1) is turned to (0, 1).
    if (u.x < -1e-9 || (std::fabs(u.x) <= 1e-9 && u.y < 0)) {
        return Point{-u.x, -u.y, 0.0};
    }
    return u;
}

// The dimension's direction and its two dimension-line ends.
void dim_frame(const Record& dim, Point& u, Point& e1, Point& e2) {
    // A rotated dimension measures along its own angle, whatever the slope between its origins; an
    // aligned one follows p1 to p2 and falls back to the x axis when the two coincide.
    if (dim.kind == Kind::DimRotated) {
        u = Point{std::cos(dim.rotation), std::sin(dim.rotation), 0.0};
    } else {
        u = unit(sub(dim.p2, dim.p1), Point{1, 0, 0});
    }
    // Both ends are the extension-line origins moved onto the dimension line through p3
    // (writers put p3 on either extension line).
    const Point n{-u.y, u.x, 0.0};
    // The offset along the normal n is taken separately for each origin, since the origins may lie
    // at different distances from the dimension line. With rotation 0, p1 (0,0), p2 (10,5) and p3
    // (10,8), the offsets are 8 and 3, giving the ends (0,8) and (10,8).
    e1 = add(dim.p1, mul(n, dot(sub(dim.p3, dim.p1), n)));
    e1.z = dim.p1.z;
    e2 = add(dim.p2, mul(n, dot(sub(dim.p3, dim.p2), n)));
    e2.z = dim.p2.z;
}

// Describes a 2x2 matrix as a turn by theta, a scaling by s1 and s2, then a turn by phi. The
// circle point at parameter t lands on the resulting ellipse at parameter t + theta, or at -(t +
// theta) when the matrix mirrors.
struct Axes {
    double s1, s2; // semi-axes, s1 >= s2 >= 0
    double phi;    // direction of the major axis
    double theta;  // parameter shift
    bool mirrored;
};

// The image of the unit circle under the 2x2 matrix [m00 m01; m10 m11].
Axes svd(double m00, double m01, double m10, double m11) {
    // Splits the matrix into a turning part (e, h) of length q and a reflecting part (f, g) of
    // length r. The determinant is q² - r², so q - r is negative exactly when the matrix mirrors;
    // the absolute value below keeps s2 a length, and mirrored carries the sign. For the matrix [2
    // 0; 0 1], q = 1.5 and r = 0.5 give the semi-axes 2 and 1.
    const double e = (m00 + m11) / 2, f = (m00 - m11) / 2;
    const double g = (m10 + m01) / 2, h = (m10 - m01) / 2;
    const double q = std::hypot(e, h), r = std::hypot(f, g);
    const double a1 = std::atan2(g, f), a2 = std::atan2(h, e);
    Axes ax{};
    ax.s1 = q + r;
    ax.s2 = std::fabs(q - r);
    ax.theta = (a2 - a1) / 2;
    ax.phi = (a2 + a1) / 2;
    ax.mirrored = (m00 * m11 - m01 * m10) < 0;
    return ax;
}

} // namespace

// A point with a NaN or infinite coordinate is dropped whole, so one bad entity cannot spoil the
// box. The first accepted point sets all four limits, because the initial zeros are not a real
// point and would pull the origin into the box.
void Extents::add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    if (!valid) {
        min_x = max_x = x;
        min_y = max_y = y;
        valid = true;
        return;
    }
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
}

// An invalid box holds no point and must leave this one unchanged; a valid one is fully covered by
// its two opposite corners.
void Extents::add(const Extents& o) {
    if (o.valid) {
        add(o.min_x, o.min_y);
        add(o.max_x, o.max_y);
    }
}

// The map is planar, so z passes through unchanged.
Point Xform::apply(const Point& p) const {
    return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z};
}

// For directions and axis vectors: the translation is left out, since moving an ellipse must not
// change its major axis.
Point Xform::apply_vector(const Point& v) const {
    return Point{a * v.x + c * v.y, b * v.x + d * v.y, v.z};
}

// The result applies this map first and o second, so swapping the two gives a different map. A
// shift by (1,0) followed by a scaling by 2 gets tx = 2, which sends the origin to 1 and then to
// 2.
Xform Xform::then(const Xform& o) const {
    Xform r;
    r.a = o.a * a + o.c * b;
    r.b = o.b * a + o.d * b;
    r.c = o.a * c + o.c * d;
    r.d = o.b * c + o.d * d;
    r.tx = o.a * tx + o.c * ty + o.tx;
    r.ty = o.b * tx + o.d * ty + o.ty;
    return r;
}

// Scales first, then rotates, and finally picks the translation that puts the block's base point
// on the insertion point. With base (10,0), insertion point (100,50), sx = 2 and no rotation, tx =
// 100 - 20 = 80, and the base maps to 2 * 10 + 80 = 100.
Xform Xform::for_insert(const Record& ins, const Point& base) {
    const double cs = std::cos(ins.rotation), sn = std::sin(ins.rotation);
    Xform x;
    x.a = cs * ins.sx;
    x.b = sn * ins.sx;
    x.c = -sn * ins.sy;
    x.d = cs * ins.sy;
    x.tx = ins.p1.x - (x.a * base.x + x.c * base.y);
    x.ty = ins.p1.y - (x.b * base.x + x.d * base.y);
    return x;
}

// The order fixes the numbers 0, 1 and 2 that kLayerZero, kByLayer and kStandard stand for. Any
// other order would give the default heads of stored entities the wrong names.
NamePool::NamePool() {
    intern(QStringLiteral("0"));
    intern(QStringLiteral("BYLAYER"));
    intern(QStringLiteral("Standard"));
}

// Names are matched exactly, case included, so two spellings of a layer get two numbers. The
// shortcut compares string buffers, not text; it is skipped while the pool is empty, because last_
// then has no number behind it.
NameId NamePool::intern(const QString& name) {
    // Records mostly carry copies of one name (the current layer): those are found without
    // hashing.
    if (!names_.empty() && name.isSharedWith(last_)) {
        return last_id_;
    }
    auto it = index_.constFind(name);
    NameId id;
    if (it != index_.constEnd()) {
        id = it.value();
    } else {
        // Checked before the cast below, which would otherwise wrap round to the number of an
        // earlier name.
        if (names_.size() >= 0xFFFFFFFFu) {
            throw Error(QStringLiteral("图形中的名称过多"));
        }
        id = static_cast<NameId>(names_.size());
        names_.push_back(name);
        index_.insert(name, id);
    }
    // Holding a copy keeps the string's buffer alive, so a match by buffer in a later call cannot
    // come from a different string placed at the same address.
    last_ = name;
    last_id_ = id;
    return id;
}

namespace {

// The fields of a record that a stored form keeps, in both directions.
void read_body(const LineData& d, Record& r) {
    r.p1 = d.p1;
    r.p2 = d.p2;
}
void write_body(const Record& r, LineData& d, NamePool&) {
    d.p1 = r.p1;
    d.p2 = r.p2;
}
void read_body(const CircleData& d, Record& r) {
    r.p1 = d.center;
    r.radius = d.radius;
}
void write_body(const Record& r, CircleData& d, NamePool&) {
    d.center = r.p1;
    d.radius = r.radius;
}
void read_body(const ArcData& d, Record& r) {
    r.p1 = d.center;
    r.radius = d.radius;
    r.start = d.start;
    r.end = d.end;
}
void write_body(const Record& r, ArcData& d, NamePool&) {
    d.center = r.p1;
    d.radius = r.radius;
    d.start = r.start;
    d.end = r.end;
}
void read_body(const EllipseData& d, Record& r) {
    r.p1 = d.center;
    r.p2 = d.major;
    r.ratio = d.ratio;
    r.start = d.start;
    r.end = d.end;
}
void write_body(const Record& r, EllipseData& d, NamePool&) {
    d.center = r.p1;
    d.major = r.p2;
    d.ratio = r.ratio;
    d.start = r.start;
    d.end = r.end;
}
// Style names are stored as numbers, so this form needs the pool that issued them; a number from
// another pool would give a different name or run past the end.
void read_body(const TextData& d, Record& r, const NamePool& names) {
    r.p1 = d.at;
    r.height = d.height;
    r.width = d.width;
    r.rotation = d.rotation;
    r.style = names.name(d.style);
    r.attachment = d.attachment;
    r.text = d.text;
}
void write_body(const Record& r, TextData& d, NamePool& names) {
    d.at = r.p1;
    d.height = r.height;
    d.width = r.width;
    d.rotation = r.rotation;
    d.style = names.intern(r.style);
    d.attachment = r.attachment;
    d.text = r.text;
}
void read_body(const PolylineData& d, Record& r) {
    r.vertices = d.vertices;
    r.closed = (d.head.flags & EntityHead::kClosed) != 0;
}
// A stored polyline has no field for closed: it is one bit of the head's flags. The other bits
// must survive, as write_all has already set the erased bit when this runs.
void write_body(const Record& r, PolylineData& d, NamePool&) {
    d.vertices = r.vertices;
    d.head.flags = static_cast<std::uint8_t>(r.closed ? d.head.flags | EntityHead::kClosed
                                                      : d.head.flags & ~EntityHead::kClosed);
}
void read_body(const DimensionData& d, Record& r, const NamePool& names) {
    r.p1 = d.p1;
    r.p2 = d.p2;
    r.p3 = d.p3;
    r.p4 = d.p4;
    r.rotation = d.rotation;
    r.dim_text_height = d.text_height;
    r.style = names.name(d.style);
    r.text = d.text;
    r.text_moved = (d.head.flags & EntityHead::kTextMoved) != 0;
}
// As with a closed polyline, text_moved is kept as a bit in the head, and the remaining flags are
// preserved.
void write_body(const Record& r, DimensionData& d, NamePool& names) {
    d.p1 = r.p1;
    d.p2 = r.p2;
    d.p3 = r.p3;
    d.p4 = r.p4;
    d.rotation = r.rotation;
    d.text_height = r.dim_text_height;
    d.style = names.intern(r.style);
    d.text = r.text;
    d.head.flags = static_cast<std::uint8_t>(r.text_moved ? d.head.flags | EntityHead::kTextMoved
                                                          : d.head.flags & ~EntityHead::kTextMoved);
}
void read_body(const InsertData& d, Record& r, const NamePool& names) {
    r.p1 = d.at;
    r.sx = d.sx;
    r.sy = d.sy;
    r.sz = d.sz;
    r.rotation = d.rotation;
    r.name = names.name(d.block);
}
void write_body(const Record& r, InsertData& d, NamePool& names) {
    d.at = r.p1;
    d.sx = r.sx;
    d.sy = r.sy;
    d.sz = r.sz;
    d.rotation = r.rotation;
    d.block = names.intern(r.name);
}
void read_body(const SolidData& d, Record& r) {
    r.p1 = d.p1;
    r.p2 = d.p2;
    r.p3 = d.p3;
    r.p4 = d.p4;
}
void write_body(const Record& r, SolidData& d, NamePool&) {
    d.p1 = r.p1;
    d.p2 = r.p2;
    d.p3 = r.p3;
    d.p4 = r.p4;
}
void read_body(const PointData& d, Record& r) {
    r.p1 = d.at;
}
void write_body(const Record& r, PointData& d, NamePool&) {
    d.at = r.p1;
}

// Gives the kinds without names the same three-argument call, so load needs no case per kind. For
// text, dimension and insert data the non-template overloads match equally well and are preferred.
template <class D> void read_body(const D& d, Record& r, const NamePool&) {
    read_body(d, r);
}

// A name number for the record's name, looked up only when the name changed.
NameId name_of(NamePool& names, NameId current, const QString& name) {
    const QString& old = names.name(current);
    // A record filled by load shares its strings with the pool, so loading, changing and storing
    // an entity usually ends at the buffer test without comparing text.
    if (name.isSharedWith(old) || name == old) {
        return current;
    }
    return names.intern(name);
}

// Shared by push_back (fresh) and store. A fresh entity holds only default numbers, so comparing
// with them first would gain little, and intern has its own shortcut for a repeated name.
template <class D> void write_all(const Record& r, D& d, NamePool& names, bool fresh) {
    EntityHead& h = d.head;
    // Tested before a field is written, so an entity being stored stays as it was when its id does
    // not fit the 32-bit field.
    if (r.id < 0 || r.id > 0xFFFFFFFFLL) {
        throw Error(QStringLiteral("图元编号超出范围: %1").arg(r.id));
    }
    h.id = static_cast<std::uint32_t>(r.id);
    // Text and MText share one stored form, as do the two dimension kinds; this field is what load
    // reads to tell them apart.
    h.kind = r.kind;
    h.layer = fresh ? names.intern(r.layer) : name_of(names, h.layer, r.layer);
    h.linetype = fresh ? names.intern(r.linetype) : name_of(names, h.linetype, r.linetype);
    // A colour number is a 16-bit value in DXF.
    h.color = static_cast<std::int16_t>(std::clamp(r.color, -32768, 32767));
    // Only the erased bit is changed here, which lets store keep the flags that belong to the
    // entity's kind until write_body sets them.
    h.flags = static_cast<std::uint8_t>(r.erased ? h.flags | EntityHead::kErased
                                                 : h.flags & ~EntityHead::kErased);
    write_body(r, d, names);
}

} // namespace

EntityList::EntityList(std::shared_ptr<NamePool> names) : names_(std::move(names)) {}

void EntityList::load(Ref ref, Record& r) const {
    // Callers reuse one record in their loops. Without this reset, fields that the next kind does
    // not store, such as vertices or text, would remain from the previous entity.
    r = Record();
    visit(ref, [&](const auto& d) {
        const EntityHead& h = d.head;
        r.kind = h.kind;
        r.id = h.id;
        r.layer = names_->name(h.layer);
        r.linetype = names_->name(h.linetype);
        r.color = h.color;
        r.erased = (h.flags & EntityHead::kErased) != 0;
        read_body(d, r, *names_);
    });
}

Record EntityList::record(Ref ref) const {
    Record r;
    load(ref, r);
    return r;
}

Ref EntityList::push_back(const Record& r) {
    // A generic lambda, because each pool has its own element type, taken here from value_type.
    // The element is filled before it joins the pool, so a record that write_all rejects leaves no
    // entity behind.
    auto add = [&](auto& pool) {
        typename std::remove_reference_t<decltype(pool)>::value_type d{};
        write_all(r, d, *names_, true);
        const size_t index = pool.push_back(std::move(d));
        if (index > 0xFFFFFFFFu) {
            throw Error(QStringLiteral("图元过多"));
        }
        return static_cast<std::uint32_t>(index);
    };
    const Ref ref{r.kind, with_pool(*this, r.kind, add)};
    // Pools are separate per kind, so this sequence alone records the drawing order across kinds.
    order_.push_back(ref);
    return ref;
}

// Overwrites the entity in place, leaving its position in the drawing order. The record's kind
// must use the same stored form as ref, since ref alone selects the pool.
void EntityList::store(Ref ref, const Record& r) {
    visit(ref, [&](auto& d) { write_all(r, d, *names_, false); });
}

// Searches the order from the front, so the cost grows with the list. The stored element stays in
// its pool: taking it out would shift the indexes that other refs hold. Removing the same entity
// twice just sets the flag again.
void EntityList::remove(Ref ref) {
    auto it = std::find(order_.begin(), order_.end(), ref);
    if (it != order_.end()) {
        order_.erase(it);
    }
    head(ref).flags |= EntityHead::kErased;
}

// Refs taken earlier must not be used after this, as their elements are gone. The name pool is
// left alone because other lists of the drawing share it.
void EntityList::clear() {
    order_.clear();
    lines_.clear();
    circles_.clear();
    arcs_.clear();
    ellipses_.clear();
    texts_.clear();
    polylines_.clear();
    dimensions_.clear();
    inserts_.clear();
    solids_.clear();
    points_.clear();
}

// The explicit return type matters: without it the lambda would return a copy of the head, and the
// caller would get a reference to a temporary.
const EntityHead& EntityList::head(Ref ref) const {
    return visit(ref, [](const auto& d) -> const EntityHead& { return d.head; });
}

EntityHead& EntityList::head(Ref ref) {
    return visit(ref, [](auto& d) -> EntityHead& { return d.head; });
}

// Adds to the stored vertices directly, which spares copying the whole list through load and store
// for each point. A ref to another kind, or an index past the end, is ignored.
void EntityList::append_vertex(Ref polyline, const Point& p) {
    if (polyline.kind == Kind::Polyline && polyline.index < polylines_.size()) {
        polylines_[polyline.index].vertices.push_back(p);
    }
}

// Seeds the tables with entries that a default record refers to, so a new entity finds its layer,
// line type and styles at once. The record says "BYLAYER" and the table "ByLayer"; they meet
// because table look-ups ignore case.
Drawing::Drawing() {
    layers.push_back(LayerDef{QStringLiteral("0"), 7, QStringLiteral("Continuous")});
    linetypes.push_back(LinetypeDef{QStringLiteral("ByBlock"), QString(), {}});
    linetypes.push_back(LinetypeDef{QStringLiteral("ByLayer"), QString(), {}});
    linetypes.push_back(
        LinetypeDef{QStringLiteral("Continuous"), QStringLiteral("Solid line"), {}});
    text_styles.push_back(TextStyleDef{});
    text_styles.back().name = QStringLiteral("Standard");
    dim_styles.push_back(DimStyleDef{});
    dim_styles.back().name = QStringLiteral("Standard");
}

// Returns the first match, ignoring case, or null. The pointer goes into the vector, so it must
// not be kept while entries are being added to the table.
template <class T> static const T* find_named(const std::vector<T>& v, const QString& name) {
    for (const T& item : v) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &item;
        }
    }
    return nullptr;
}

// Replaces the entry where it stands, so the table keeps its order and holds no two names that
// differ only in case. The new spelling of the name is taken over too.
template <class T> static void put_named(std::vector<T>& v, const T& def) {
    for (T& item : v) {
        if (item.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            item = def;
            return;
        }
    }
    v.push_back(def);
}

const LayerDef* Drawing::layer(const QString& n) const {
    return find_named(layers, n);
}
const LinetypeDef* Drawing::linetype(const QString& n) const {
    return find_named(linetypes, n);
}
const TextStyleDef* Drawing::text_style(const QString& n) const {
    return find_named(text_styles, n);
}
const DimStyleDef* Drawing::dim_style(const QString& n) const {
    return find_named(dim_styles, n);
}
// Block names are compared exactly, case included, unlike the names in the tables above.
const BlockDef* Drawing::block(const QString& n) const {
    for (const BlockDef& b : blocks) {
        if (b.name == n) {
            return &b;
        }
    }
    return nullptr;
}
BlockDef* Drawing::block(const QString& n) {
    for (BlockDef& b : blocks) {
        if (b.name == n) {
            return &b;
        }
    }
    return nullptr;
}

void Drawing::set_layer(const LayerDef& def) {
    put_named(layers, def);
}
void Drawing::set_linetype(const LinetypeDef& def) {
    put_named(linetypes, def);
}
void Drawing::set_text_style(const TextStyleDef& def) {
    put_named(text_styles, def);
}
void Drawing::set_dim_style(const DimStyleDef& def) {
    put_named(dim_styles, def);
}

// Redefining a block empties it in place, so references to the block stay valid but its old
// entities are gone. A new block takes the name pool of model space; with a pool of its own, its
// name numbers would not match the rest of the drawing.
BlockDef& Drawing::add_block(const QString& name, const Point& base) {
    if (BlockDef* existing = block(name)) {
        existing->base = base;
        existing->entities.clear();
        return *existing;
    }
    blocks.push_back(BlockDef{name, base, EntityList(model_space.name_pool())});
    return blocks.back();
}

// Uses up an id even if the caller never places the record.
Record Drawing::make(Kind kind) {
    Record r;
    r.kind = kind;
    r.id = next_id();
    r.layer = current_layer;
    if (kind == Kind::DimAligned || kind == Kind::DimRotated) {
        r.style = active_dim_style;
        r.color = 256;
    }
    return r;
}

long long Drawing::next_id() {
    // Stored entities keep their id in 32 bits.
    if (next_id_ > 0xFFFFFFFFLL) {
        throw Error(QStringLiteral("图元过多"));
    }
    return next_id_++;
}

// Measures along the dimension's direction, not straight between the origins: for p1 (0,0) and p2
// (3,4), a rotated dimension at angle 0 gives 3 and an aligned one gives 5. The absolute value
// makes the order of the origins irrelevant.
double measurement(const Record& dim) {
    Point u, e1, e2;
    dim_frame(dim, u, e1, e2);
    return std::fabs(dot(sub(e2, e1), u));
}

QString dimension_text(const Record& dim, const DimStyleDef& style) {
    const double value = measurement(dim) * style.linear_factor;
    const int decimals = std::clamp(style.decimals, 0, 8);
    QString measured = QString::number(value, 'f', decimals);
    // A negative linear factor can produce a value such as -0.3, which prints as "-0" when there
    // are no decimals.
    if (measured == QLatin1String("-0")) {
        measured = QStringLiteral("0");
    }
    if (dim.text.isEmpty()) {
        return measured;
    }
    // Each "<>" in the override takes the measured value, so "<> mm" becomes "25 mm" for a
    // measurement of 25; an override without it is shown as written.
    QString t = dim.text;
    t.replace(QLatin1String("<>"), measured);
    return t;
}

double dimension_text_height(const Record& dim, const DimStyleDef& style) {
    return dim.dim_text_height > 0.0 ? dim.dim_text_height : style.text_height;
}

// Expects p1 and p2 to be set. The signed distance of t from the line p1-p2 becomes the offset of
// the dimension line, so the side of t decides the side of the dimension. For p1 (0,0), p2 (10,0)
// and t (4,3), p3 becomes (10,3), while p4 keeps (4,3) and with it the text's place along the
// line.
void layout_aligned(Record& dim, const Point& t, const DimStyleDef&) {
    const Point u = unit(sub(dim.p2, dim.p1), Point{1, 0, 0});
    const Point n{-u.y, u.x, 0.0};
    const double offset = dot(sub(t, dim.p1), n);
    dim.p3 = add(dim.p2, mul(n, offset));
    dim.p3.z = dim.p2.z;
    dim.p4 = t;
}

// Expects the kind, rotation, p1 and p2 to be set. Here q decides just the height of the dimension
// line, and the text goes to its middle: with rotation 0, p1 (0,0), p2 (10,5) and q (3,8), p3 is
// (10,8) and p4 is (5,8).
void layout_rotated(Record& dim, const Point& q, const DimStyleDef&) {
    const Point u{std::cos(dim.rotation), std::sin(dim.rotation), 0.0};
    const Point n{-u.y, u.x, 0.0};
    dim.p3 = add(dim.p2, mul(n, dot(sub(q, dim.p2), n)));
    dim.p3.z = dim.p2.z;
    Point uu, e1, e2;
    // Has to follow the assignment of p3, from which dim_frame works out the line's ends.
    dim_frame(dim, uu, e1, e2);
    dim.p4 = mul(add(e1, e2), 0.5);
    dim.p4.z = q.z;
}

Point dimension_text_point(const Record& dim, const DimStyleDef& style) {
    // Text placed by hand stays exactly at p4, with no projection onto the line and no lift.
    if (dim.text_moved) {
        return dim.p4;
    }
    Point u, e1, e2;
    dim_frame(dim, u, e1, e2);
    // The text sits above the dimension line, at the foot of its position on the line, so
    // that it keeps its distance from the line however the dimension was scaled.
    const Point foot = add(e1, mul(u, dot(sub(dim.p4, e1), u)));
    // The upward side is taken from the readable direction. With u itself, a dimension drawn from
    // right to left would have its text below the line.
    const Point r = readable(u);
    const Point up{-r.y, r.x, 0.0};
    // The point is the text's centre, so half the height is added to leave the gap free under the
    // letters: a gap of 0.625 and a height of 2.5 give a lift of 1.875.
    const double lift = style.text_gap + dimension_text_height(dim, style) / 2;
    Point p = add(foot, mul(up, lift));
    p.z = dim.p4.z;
    return p;
}

// Returns new records without ids, in the order extension lines, dimension line, arrowheads, text.
// They are plain lines, solids and text, which lets extents_of handle them with its ordinary
// cases.
std::vector<Record> dimension_geometry(const Record& dim, const DimStyleDef& style) {
    std::vector<Record> out;
    Point u, e1, e2;
    dim_frame(dim, u, e1, e2);
    auto line = [&](const Point& a, const Point& b) {
        Record r;
        r.kind = Kind::Line;
        r.layer = dim.layer;
        r.color = 0;
        r.p1 = a;
        r.p2 = b;
        out.push_back(std::move(r));
    };
    // Extension lines from just off each origin to just past the dimension line.
    auto extension = [&](const Point& origin, const Point& end) {
        const Point v = sub(end, origin);
        const double l = len(v.x, v.y);
        // An origin no farther from the dimension line than the gap gets no extension line, as it
        // would run backwards. With a gap of zero or more this also keeps the division below from
        // dividing by zero.
        if (!(l > style.ext_offset)) {
            return;
        }
        const Point w = mul(v, 1.0 / l);
        // With the default style, origin (0,0) and end (0,8), the line runs from (0,0.625) to
        // (0,9.25).
        line(add(origin, mul(w, style.ext_offset)), add(end, mul(w, style.ext_extend)));
    };
    extension(dim.p1, e1);
    extension(dim.p2, e2);
    line(e1, e2);
    // Closed filled arrowheads, inside the extension lines when there is room.
    const double length = len(e2.x - e1.x, e2.y - e1.y);
    // Points from e1 to e2, which is opposite to u when p2 of a rotated dimension lies behind p1.
    // When the ends coincide, u still gives the arrows a direction.
    const Point v = unit(sub(e2, e1), u);
    const double asz = style.arrow_size;
    // Room means that both arrows fit tip to tail: at the default size of 2.5, the line must be at
    // least 5 long.
    const bool inside = length >= 2.0 * asz;
    auto arrow = [&](const Point& tip, const Point& toward) {
        const Point n{-toward.y, toward.x, 0.0};
        const Point base = add(tip, mul(toward, asz));
        Record r;
        r.kind = Kind::Solid;
        r.layer = dim.layer;
        r.color = 0;
        r.p1 = tip;
        // The base is a third as wide as the arrow is long. Repeating p3 as p4 makes the
        // four-point solid a triangle.
        r.p2 = add(base, mul(n, asz / 6));
        r.p3 = sub(base, mul(n, asz / 6));
        r.p4 = r.p3;
        out.push_back(std::move(r));
    };
    if (asz > 0.0) {
        if (inside) {
            arrow(e1, v);
            arrow(e2, mul(v, -1));
        } else {
            // Too little room: the arrows lie outside and point inwards, with their tips still on
            // the extension lines. Tails of twice the arrow size run outwards from the ends, so
            // half of each shows beyond its arrowhead.
            arrow(e1, mul(v, -1));
            arrow(e2, v);
            line(sub(e1, mul(v, 2 * asz)), e1);
            line(e2, add(e2, mul(v, 2 * asz)));
        }
    }
    Record text;
    text.kind = Kind::MText;
    text.layer = dim.layer;
    text.color = 0;
    text.p1 = dimension_text_point(dim, style);
    // Middle-centre attachment, to match dimension_text_point, which returns the centre of the
    // text.
    text.attachment = 5;
    text.height = dimension_text_height(dim, style);
    const Point r = readable(u);
    text.rotation = std::atan2(r.y, r.x);
    text.text = dimension_text(dim, style);
    text.style = style.text_style;
    out.push_back(std::move(text));
    return out;
}

void scale_record(Record& r, const Point& base, double f) {
    auto sp = [&](Point& p) {
        p.x = base.x + (p.x - base.x) * f;
        p.y = base.y + (p.y - base.y) * f;
        p.z = base.z + (p.z - base.z) * f;
    };
    switch (r.kind) {
    case Kind::Ellipse:
        sp(r.p1);
        // The major axis is a vector from the centre, so it is scaled without the base point;
        // treating it as a position would bend the ellipse out of shape.
        r.p2 = mul(r.p2, f);
        break;
    case Kind::Polyline:
        for (Point& p : r.vertices) {
            sp(p);
        }
        break;
    default:
        sp(r.p1);
        sp(r.p2);
        sp(r.p3);
        sp(r.p4);
        break;
    }
    // Sizes take the factor's absolute value so that they stay positive, while an insert's factors
    // below keep its sign. A dimension's own text height is not scaled; its measured value grows
    // because p1 and p2 have moved.
    r.radius *= std::fabs(f);
    r.height *= std::fabs(f);
    r.width *= std::fabs(f);
    if (r.kind == Kind::Insert) {
        r.sx *= f;
        r.sy *= f;
        r.sz *= f;
    }
}

// The scale factors come in beside xf because text and nested inserts store sizes, not points that
// could be mapped. Callers must read the kind from the result, since curves may change theirs.
Record transformed_copy(const Record& src, const Xform& xf, double scale_x, double scale_y) {
    Record out(src);
    Record* r = &out;
    // The copy starts out live even when its source is marked erased.
    r->erased = false;
    const double rot = std::atan2(xf.b, xf.a);
    // A negative determinant means the map reverses orientation, so counter-clockwise curves would
    // run clockwise.
    const bool mirrored = (xf.a * xf.d - xf.b * xf.c) < 0;
    switch (src.kind) {
    case Kind::Line:
    case Kind::Point:
    case Kind::Solid:
        r->p1 = xf.apply(src.p1);
        r->p2 = xf.apply(src.p2);
        r->p3 = xf.apply(src.p3);
        r->p4 = xf.apply(src.p4);
        break;
    case Kind::Polyline:
        for (Point& p : r->vertices) {
            p = xf.apply(p);
        }
        break;
    case Kind::Text:
    case Kind::MText:
        r->p1 = xf.apply(src.p1);
        r->height = src.height * std::fabs(scale_y);
        r->width = src.width * std::fabs(scale_x);
        r->rotation = src.rotation + rot;
        break;
    case Kind::Insert:
        r->p1 = xf.apply(src.p1);
        r->sx = src.sx * scale_x;
        r->sy = src.sy * scale_y;
        r->sz = src.sz;
        r->rotation = src.rotation + rot;
        break;
    case Kind::DimAligned:
    case Kind::DimRotated:
        // The definition points are mapped and no measured value is stored, so the dimension shows
        // the length it has after the transform.
        r->p1 = xf.apply(src.p1);
        r->p2 = xf.apply(src.p2);
        r->p3 = xf.apply(src.p3);
        r->p4 = xf.apply(src.p4);
        r->rotation = src.rotation + rot;
        break;
    case Kind::Circle:
    case Kind::Arc:
    case Kind::Ellipse: {
        // Conjugate semi-axes of the source, mapped by the linear part.
        Point A, B;
        double t0 = 0.0, t1 = 2 * kPi;
        if (src.kind == Kind::Ellipse) {
            A = src.p2;
            // The minor axis is the major one turned a quarter counter-clockwise and shortened by
            // the ratio, so that A cos t + B sin t runs through the curve in its parameter
            // direction.
            B = mul(Point{-src.p2.y, src.p2.x, 0.0}, src.ratio);
            t0 = src.start;
            t1 = src.end;
        } else {
            A = Point{src.radius, 0, 0};
            B = Point{0, src.radius, 0};
            if (src.kind == Kind::Arc) {
                t0 = src.start;
                t1 = src.end;
            }
        }
        const Point a = xf.apply_vector(A), b = xf.apply_vector(B);
        // The mapped semi-axes are the matrix columns, but a skewing map leaves them no longer
        // perpendicular; svd finds the true axes. A circle of radius 2 scaled by 3 and 1 has the
        // columns (6,0) and (0,2), giving an ellipse with the major axis (6,0) and a ratio of 1/3.
        const Axes ax = svd(a.x, b.x, a.y, b.y);
        const Point c = xf.apply(src.p1);
        const bool full = src.kind == Kind::Circle ||
                          (src.kind == Kind::Ellipse && std::fabs(t1 - t0 - 2 * kPi) < 1e-12);
        // Moves a parameter to the new axes. Mirroring reverses the direction of travel, hence the
        // minus sign, and the ends are then swapped so the curve still runs counter-clockwise. A
        // unit arc from 0 to π/2 mirrored in x has theta -π/2 and phi π/2; its ends become 0 and
        // π/2, and adding phi gives the arc from π/2 to π.
        auto map_param = [&](double t) { return mirrored ? -(t + ax.theta) : t + ax.theta; };
        double n0 = map_param(t0), n1 = map_param(t1);
        if (mirrored) {
            std::swap(n0, n1);
        }
        // Equal semi-axes make a circle or arc, even if the source was an ellipse. The tolerance
        // is relative for large sizes and absolute below 1. Arc angles are measured from the x
        // axis, so phi is added to the parameters.
        if (std::fabs(ax.s1 - ax.s2) <= 1e-9 * std::max(1.0, ax.s1)) {
            r->kind = full ? Kind::Circle : Kind::Arc;
            r->p1 = c;
            r->radius = ax.s1;
            r->start = n0 + ax.phi;
            r->end = n1 + ax.phi;
            if (full) {
                r->start = 0;
                r->end = 2 * kPi;
            }
        } else {
            r->kind = Kind::Ellipse;
            r->p1 = c;
            // The direction phi goes into the major-axis vector here, and the parameters are
            // counted from that axis, so adding phi to them as well would turn the curve twice.
            r->p2 = Point{ax.s1 * std::cos(ax.phi), ax.s1 * std::sin(ax.phi), 0.0};
            r->ratio = ax.s1 > 0 ? ax.s2 / ax.s1 : 1.0;
            r->start = full ? 0.0 : n0;
            r->end = full ? 2 * kPi : n1;
        }
        break;
    }
    }
    return out;
}

namespace {

void add_ellipse_points(Extents& e, const Point& c, const Point& A, const Point& B, double t0,
                        double t1, const Xform& xf) {
    // An end at or before the start means the curve passes through angle 0: from 3π/2 to π/2 the
    // span -π becomes π. Equal ends count as a full turn.
    double span = t1 - t0;
    while (span <= 0) {
        span += 2 * kPi;
    }
    // The box comes from 65 sampled points, both ends included. An extreme between two samples can
    // be missed by a little: on a full circle, by about 0.0012 of the radius at most.
    const int n = 64;
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + span * i / n;
        const Point p = add(c, add(mul(A, std::cos(t)), mul(B, std::sin(t))));
        const Point q = xf.apply(p);
        e.add(q.x, q.y);
    }
}

void add_text_box(Extents& e, const Record& r, const Xform& xf) {
    const QStringList lines =
        QString(r.text).replace(QLatin1String("\\P"), QLatin1String("\n")).split(QLatin1Char('\n'));
    double w = 0;
    for (const QString& l : lines) {
        double units = 0;
        for (QChar ch : l) {
            // The width is estimated without a font: characters below U+2E80, where the East Asian
            // blocks begin, count as 0.7 of the height and the others as the full height. Two
            // Latin letters and one Chinese character at height 10 make 24.
            units += ch.unicode() < 0x2E80 ? 0.7 : 1.0;
        }
        w = std::max(w, units * r.height);
    }
    // Lines are 1.6 heights apart, with no spacing after the last: one line is 1.0 height tall and
    // three lines are 4.2.
    const double h = r.height * (lines.size() * 1.6 - 0.6);
    double x0 = 0, y0 = 0;
    if (r.kind == Kind::MText) {
        // Splits the attachment number into a column and a row. Number 1 hangs the box below and
        // to the right of p1, 5 centres it, and 9 puts it above and to the left. Plain text keeps
        // p1 as its lower left corner.
        const int col = (r.attachment - 1) % 3, row = (r.attachment - 1) / 3;
        x0 = -w * col / 2.0;
        y0 = -h + h * row / 2.0;
    }
    const double cs = std::cos(r.rotation), sn = std::sin(r.rotation);
    // All four corners are needed, because after rotation any of them can be an extreme.
    for (double dx : {x0, x0 + w}) {
        for (double dy : {y0, y0 + h}) {
            const Point p{r.p1.x + dx * cs - dy * sn, r.p1.y + dx * sn + dy * cs, 0};
            const Point q = xf.apply(p);
            e.add(q.x, q.y);
        }
    }
}

} // namespace

// The box is in the coordinates xf leads to, so callers can merge results directly. It stays
// invalid for an entity without points, such as an empty polyline.
Extents extents_of(const Drawing& dwg, const Record& r, const Xform& xf, int depth) {
    Extents e;
    auto pt = [&](const Point& p) {
        const Point q = xf.apply(p);
        e.add(q.x, q.y);
    };
    switch (r.kind) {
    case Kind::Line:
        pt(r.p1);
        pt(r.p2);
        break;
    case Kind::Point:
        pt(r.p1);
        break;
    case Kind::Solid:
        pt(r.p1);
        pt(r.p2);
        pt(r.p3);
        pt(r.p4);
        break;
    case Kind::Polyline:
        for (const Point& p : r.vertices) {
            pt(p);
        }
        break;
    case Kind::Circle: {
        // The exact box of the circle's image: half-extent sqrt(Ax^2 + Bx^2) per axis.
        const Point a = xf.apply_vector(Point{r.radius, 0, 0});
        const Point b = xf.apply_vector(Point{0, r.radius, 0});
        const Point c = xf.apply(r.p1);
        const double hx = std::hypot(a.x, b.x), hy = std::hypot(a.y, b.y);
        e.add(c.x - hx, c.y - hy);
        e.add(c.x + hx, c.y + hy);
        break;
    }
    case Kind::Arc:
        add_ellipse_points(e, r.p1, Point{r.radius, 0, 0}, Point{0, r.radius, 0}, r.start, r.end,
                           xf);
        break;
    case Kind::Ellipse:
        add_ellipse_points(e, r.p1, r.p2, mul(Point{-r.p2.y, r.p2.x, 0}, r.ratio), r.start, r.end,
                           xf);
        break;
    case Kind::Text:
    case Kind::MText:
        add_text_box(e, r, xf);
        break;
    case Kind::DimAligned:
    case Kind::DimRotated: {
        const DimStyleDef* style = dwg.dim_style(r.style);
        // A dimension whose style is not in the table is still measured, using the default style
        // values.
        const DimStyleDef fallback;
        for (const Record& g : dimension_geometry(r, style ? *style : fallback)) {
            e.add(extents_of(dwg, g, xf, depth));
        }
        break;
    }
    case Kind::Insert: {
        const BlockDef* b = dwg.block(r.name);
        // A block that inserts itself, directly or through others, would recurse for ever; beyond
        // 16 levels an insert counts as its insertion point, as does one whose block is not
        // defined.
        if (!b || depth > 16) {
            pt(r.p1);
            break;
        }
        // Block coordinates go through this insert first and then through the map of whatever
        // contains it.
        const Xform inner = Xform::for_insert(r, b->base).then(xf);
        Record child;
        for (const Ref& ref : b->entities.refs()) {
            b->entities.load(ref, child);
            e.add(extents_of(dwg, child, inner, depth + 1));
        }
        break;
    }
    }
    return e;
}

// For a drawing with nothing to measure the result stays invalid, so callers must test valid
// before using the limits.
Extents model_extents(const Drawing& dwg) {
    Extents e;
    Record r;
    for (const Ref& ref : dwg.model_space.refs()) {
        dwg.model_space.load(ref, r);
        e.add(extents_of(dwg, r));
    }
    return e;
}

// Gives the class names AutoCAD uses for its entities. A value outside the enumeration gets a null
// string.
QString entity_name(Kind kind) {
    switch (kind) {
    case Kind::Line:
        return QStringLiteral("AcDbLine");
    case Kind::Circle:
        return QStringLiteral("AcDbCircle");
    case Kind::Arc:
        return QStringLiteral("AcDbArc");
    case Kind::Ellipse:
        return QStringLiteral("AcDbEllipse");
    case Kind::Text:
        return QStringLiteral("AcDbText");
    case Kind::MText:
        return QStringLiteral("AcDbMText");
    case Kind::Polyline:
        return QStringLiteral("AcDbPolyline");
    case Kind::DimAligned:
        return QStringLiteral("AcDbAlignedDimension");
    case Kind::DimRotated:
        return QStringLiteral("AcDbRotatedDimension");
    case Kind::Insert:
        return QStringLiteral("AcDbBlockReference");
    case Kind::Solid:
        return QStringLiteral("AcDbSolid");
    case Kind::Point:
        return QStringLiteral("AcDbPoint");
    }
    return QString();
}

} // namespace cad::engine
