// The embedded CAD application: the automation interface implemented on the engine's
// drawing database.

#include "cad/engine/engine.h"

#include "cad/engine/dxf.h"
#include "cad/engine/plot.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace cad::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Relative paths are resolved against the process's current directory, and "." and ".." are
// removed as text: from /work, "out/../a.pdf" becomes /work/a.pdf. Symbolic links stay as they
// are; same_file deals with those.
QString absolute(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// When both files exist their canonical paths are compared, so a symbolic link matches its target.
// A file not yet written has no canonical path, so the comparison then falls back to the cleaned
// absolute text. An empty path matches nothing, not even another empty one.
bool same_file(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) {
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    }
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Rejects NaN and both infinities at the interface, before they reach a stored record. NaN needs
// this explicit test because it makes every ordering comparison false, so a check such as "width <
// 0" would let it through.
void check_finite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            throw Error(QStringLiteral("坐标或数值不是有限数"));
        }
    }
}

void check_point(const Point& p) {
    check_finite({p.x, p.y, p.z});
}

} // namespace

// One open drawing: the database and what the automation layer knows about it.
struct DocState {
    // Shared by the document and by the model space and entity objects handed out from it, so the
    // database stays in memory while one of them is held. Closing only clears open; the objects
    // test that flag before they touch dwg.
    Drawing dwg;
    bool open = true;
    QString source;    // the file it was opened from; never written
    QString full_name; // where it was opened from or last saved to
};
using DocStatePtr = std::shared_ptr<DocState>;

// An entity of model space as the automation interface hands it out: the document and where
// the entity is stored. Reading a property fills a record from the stored form; changing one
// writes the record back.
class EntityImpl : public cad::Entity {
public:
    // Holds a shared document and a Ref, not a copy of the entity, so two objects for the same Ref
    // see each other's changes. Setters call rec() before they validate arguments, so a deleted
    // entity or a closed document is reported as Erased rather than as a bad value.
    EntityImpl(DocStatePtr doc, Ref ref) : doc_(std::move(doc)), ref_(ref) {}

    QString EntityName() const override { return entity_name(head().kind); }
    long long ObjectID() const override { return head().id; }

    QString Layer() const override { return doc_->dwg.model_space.names().name(head().layer); }
    void SetLayer(const QString& layer) override {
        Record r = rec();
        // The name stored is the one in the layer table's definition, not the caller's string. An
        // unknown layer throws before put, so the entity keeps its old one.
        const LayerDef* def = doc_->dwg.layer(layer);
        if (!def) {
            throw Error(QStringLiteral("图层不存在: ") + layer, Error::Code::NotFound);
        }
        r.layer = def->name;
        put(r);
    }
    int Color() const override { return head().color; }
    void SetColor(int color_index) override {
        Record r = rec();
        // Both ends of the range are accepted: 0 and 256 pass, -1 and 257 throw and leave the
        // stored colour unchanged.
        if (color_index < 0 || color_index > 256) {
            throw Error(QStringLiteral("颜色号无效: %1").arg(color_index));
        }
        r.color = color_index;
        put(r);
    }

    // A dimension gets its height from dimension_text_height, which weighs the record together
    // with its style; a text entity carries its own. Height() below serves text entities only and
    // throws for dimensions.
    double TextHeight() const override {
        const Record r = rec();
        if (is_dim(r)) {
            return dimension_text_height(r, style_of(r));
        }
        if (is_text(r)) {
            return r.height;
        }
        throw unsupported("TextHeight");
    }
    void SetTextHeight(double height) override {
        Record r = rec();
        positive(height);
        if (is_dim(r)) {
            // Set on this dimension's record only. The shared style is untouched, so other
            // dimensions of that style keep their height.
            r.dim_text_height = height;
        } else if (is_text(r)) {
            r.height = height;
        } else {
            throw unsupported("TextHeight");
        }
        put(r);
    }
    double Height() const override {
        const Record r = rec();
        if (!is_text(r)) {
            throw unsupported("Height");
        }
        return r.height;
    }
    void SetHeight(double height) override {
        Record r = rec();
        if (!is_text(r)) {
            throw unsupported("Height");
        }
        positive(height);
        r.height = height;
        put(r);
    }
    QString TextString() const override {
        const Record r = rec();
        if (!is_text(r) && !is_dim(r)) {
            throw unsupported("TextString");
        }
        return r.text;
    }
    void SetTextString(const QString& text) override {
        Record r = rec();
        if (!is_text(r) && !is_dim(r)) {
            throw unsupported("TextString");
        }
        r.text = text;
        put(r);
    }
    double StartAngle() const override { return angle(rec(), true); }
    void SetStartAngle(double radians) override { set_angle(radians, true); }
    double EndAngle() const override { return angle(rec(), false); }
    void SetEndAngle(double radians) override { set_angle(radians, false); }
    double Measurement() const override {
        const Record r = rec();
        if (!is_dim(r)) {
            throw unsupported("Measurement");
        }
        return measurement(r);
    }
    void SetTextPosition(const Point& point) override {
        Record r = rec();
        if (!is_dim(r)) {
            throw unsupported("TextPosition");
        }
        check_point(point);
        r.p4 = point;
        // Marks the position in p4 as chosen by the caller, as opposed to one computed by the
        // layout functions when the dimension was added.
        r.text_moved = true;
        put(r);
    }
    double LinearScaleFactor() const override {
        const Record& r = rec();
        if (!is_dim(r)) {
            throw unsupported("LinearScaleFactor");
        }
        return style_of(r).linear_factor;
    }
    int PrimaryUnitsPrecision() const override {
        const Record& r = rec();
        if (!is_dim(r)) {
            throw unsupported("PrimaryUnitsPrecision");
        }
        return style_of(r).decimals;
    }

    QString Name() const override {
        const Record r = rec();
        if (r.kind != Kind::Insert) {
            throw unsupported("Name");
        }
        return r.name;
    }

    void ScaleEntity(const Point& base, double factor) override {
        Record r = rec();
        check_point(base);
        check_finite({factor});
        // A positive factor, as AutoCAD requires: a negative one would turn arcs and texts.
        if (!(factor > 0.0)) {
            throw Error(QStringLiteral("比例因子必须是正数"));
        }
        scale_record(r, base, factor);
        put(r);
    }

    // Adds the block's entities to model space, one piece for each, and returns them in block
    // order. The insert itself stays, so a caller that wants it replaced must also call Delete. An
    // empty block gives an empty result.
    std::vector<EntityPtr> Explode() override {
        const Record r = rec();
        if (r.kind != Kind::Insert) {
            throw unsupported("Explode");
        }
        const BlockDef* b = doc_->dwg.block(r.name);
        if (!b) {
            throw Error(QStringLiteral("块不存在: ") + r.name, Error::Code::NotFound);
        }
        const Xform xf = Xform::for_insert(r, b->base);
        std::vector<Record> pieces;
        pieces.reserve(b->entities.size());
        Record child;
        // All pieces are built before the first one is stored, so an exception while reading or
        // transforming the block leaves no partial copy in model space. child is reused as the
        // load buffer; each copy takes a new id so that it does not share the id of the block's
        // own entity.
        for (const Ref& ref : b->entities.refs()) {
            b->entities.load(ref, child);
            Record copy = transformed_copy(child, xf, r.sx, r.sy);
            copy.id = doc_->dwg.next_id();
            pieces.push_back(std::move(copy));
        }
        std::vector<EntityPtr> out;
        out.reserve(pieces.size());
        for (const Record& piece : pieces) {
            const Ref ref = doc_->dwg.model_space.push_back(piece);
            out.push_back(std::make_shared<EntityImpl>(doc_, ref));
        }
        return out;
    }

    void Delete() override {
        // Called only for its checks, the record is dropped: a second Delete, or one on a closed
        // document, throws Erased instead of removing again.
        rec();
        doc_->dwg.model_space.remove(ref_);
    }

private:
    static bool is_dim(const Record& r) {
        return r.kind == Kind::DimAligned || r.kind == Kind::DimRotated;
    }
    static bool is_text(const Record& r) { return r.kind == Kind::Text || r.kind == Kind::MText; }
    // Reads the stored head directly, without the open and erased checks of head(). Callers have
    // already gone through rec(), which did them.
    Error unsupported(const char* what) const {
        return Error(
            QStringLiteral("%1 不适用于 %2")
                .arg(QLatin1String(what), entity_name(doc_->dwg.model_space.head(ref_).kind)),
            Error::Code::Unsupported);
    }
    static void positive(double v) {
        if (!std::isfinite(v) || !(v > 0.0)) {
            throw Error(QStringLiteral("高度必须是正数"));
        }
    }
    // A style name missing from the table gives a default DimStyleDef, so existing dimensions can
    // still be read. Adding a new dimension is stricter: ModelSpaceImpl::active_style throws in
    // that case.
    DimStyleDef style_of(const Record& r) const {
        const DimStyleDef* st = doc_->dwg.dim_style(r.style);
        return st ? *st : DimStyleDef{};
    }
    // What every entity has, without filling a whole record.
    const EntityHead& head() const {
        if (!doc_->open) {
            throw Error(QStringLiteral("图元所在的文档已关闭"), Error::Code::Erased);
        }
        // Removal leaves the entry addressable and marks it with kErased, which is how an old
        // EntityImpl finds out that its entity is gone.
        const EntityHead& h = doc_->dwg.model_space.head(ref_);
        if (h.flags & EntityHead::kErased) {
            throw Error(QStringLiteral("图元已删除"), Error::Code::Erased);
        }
        return h;
    }
    Record rec() const {
        head();
        return doc_->dwg.model_space.record(ref_);
    }
    // Does no checks of its own. Each caller must have obtained the record from rec() in the same
    // call, changed it and passed the whole of it back.
    void put(const Record& r) { doc_->dwg.model_space.store(ref_, r); }
    // Arcs store angles directly; ellipses store the curve parameter, which is converted here.
    // With ratio 0.5 and parameter π/4 the result is atan2(0.354, 0.707), about 0.464 rad, not
    // 0.785. The setter applies the inverse.
    double angle(const Record& r, bool start) const {
        if (r.kind == Kind::Arc) {
            return start ? r.start : r.end;
        }
        if (r.kind == Kind::Ellipse) {
            // The angle from the major axis, in [0, 2π) as AutoCAD gives it.
            const double t = start ? r.start : r.end;
            const double a = std::atan2(r.ratio * std::sin(t), std::cos(t));
            return a < 0 ? a + 2 * kPi : a;
        }
        throw unsupported(start ? "StartAngle" : "EndAngle");
    }
    // For an arc the angle is stored as given, without wrapping. For an ellipse it becomes a
    // parameter first: with ratio 0.5, an angle of 0.464 gives atan2(0.447, 0.447) = π/4, the
    // inverse of the example at angle().
    void set_angle(double a, bool start) {
        Record r = rec();
        check_finite({a});
        if (r.kind == Kind::Arc) {
            (start ? r.start : r.end) = a;
            put(r);
            return;
        }
        if (r.kind != Kind::Ellipse) {
            throw unsupported(start ? "StartAngle" : "EndAngle");
        }
        // The angle from the major axis to the parameter of the ellipse.
        (start ? r.start : r.end) = std::atan2(std::sin(a), r.ratio * std::cos(a));
        // Both parameters in [0, 2π) and the end at most one turn counter-clockwise after
        // the start, whichever of the two was set last (equal ones: the whole ellipse).
        const auto wrap = [](double t) {
            t = std::fmod(t, 2 * kPi);
            if (t < 0) {
                t += 2 * kPi;
            }
            // Adding a full turn to a tiny negative value can round to exactly 2π, which would
            // fall outside the half-open range; such a value becomes 0.
            return t < 2 * kPi ? t : 0.0;
        };
        // Both are wrapped because the other one may lie beyond a turn from an earlier call.
        // Setting the start of a whole ellipse (0 to 2π) to π/2 wraps the end to 0, and the next
        // step lifts it to 2π, leaving a three-quarter arc.
        r.start = wrap(r.start);
        r.end = wrap(r.end);
        // A start of 3π/2 with an end of π/2 becomes 3π/2 to 5π/2, a half turn through zero.
        // EndAngle still reports π/2, since atan2 drops the extra turn.
        if (r.end <= r.start) {
            r.end += 2 * kPi;
        }
        put(r);
    }

    DocStatePtr doc_;
    Ref ref_;
};

// Creates entities and hands out existing ones. Arguments are checked before anything is stored,
// so a rejected Add call leaves model space as it was. Every access goes through dwg(), which
// refuses a closed document.
class ModelSpaceImpl : public cad::ModelSpace {
public:
    explicit ModelSpaceImpl(DocStatePtr doc) : doc_(std::move(doc)) {}

    int Count() const override { return static_cast<int>(dwg().model_space.size()); }
    EntityPtr Item(int index) const override {
        const EntityList& ms = dwg().model_space;
        if (index < 0 || index >= static_cast<int>(ms.size())) {
            throw Error(QStringLiteral("图元序号超出范围: %1").arg(index));
        }
        return wrap(ms.ref(static_cast<size_t>(index)));
    }
    std::vector<EntityPtr> Entities() const override {
        const EntityList& ms = dwg().model_space;
        std::vector<EntityPtr> out;
        out.reserve(ms.size());
        for (const Ref& r : ms.refs()) {
            out.push_back(wrap(r));
        }
        return out;
    }

    EntityPtr AddLine(const Point& p1, const Point& p2) override {
        check_point(p1);
        check_point(p2);
        Record r = dwg().make(Kind::Line);
        r.p1 = p1;
        r.p2 = p2;
        return add(r);
    }
    EntityPtr AddCircle(const Point& center, double radius) override {
        check_point(center);
        radius_ok(radius);
        Record r = dwg().make(Kind::Circle);
        r.p1 = center;
        r.radius = radius;
        return add(r);
    }
    EntityPtr AddArc(const Point& center, double radius, double start_angle,
                     double end_angle) override {
        check_point(center);
        radius_ok(radius);
        check_finite({start_angle, end_angle});
        Record r = dwg().make(Kind::Arc);
        r.p1 = center;
        r.radius = radius;
        r.start = start_angle;
        r.end = end_angle;
        return add(r);
    }
    EntityPtr AddEllipse(const Point& center, const Point& major_axis, double ratio) override {
        check_point(center);
        check_point(major_axis);
        check_finite({ratio});
        // The axis length is measured in x and y only, so a major axis pointing purely along z is
        // rejected. A ratio of 1 is allowed and gives a circle; above 1 the given axis would no
        // longer be the major one.
        if (!(std::hypot(major_axis.x, major_axis.y) > 0.0) || !(ratio > 0.0) || ratio > 1.0) {
            throw Error(QStringLiteral("椭圆的长轴或比例无效"));
        }
        Record r = dwg().make(Kind::Ellipse);
        r.p1 = center;
        r.p2 = major_axis;
        r.ratio = ratio;
        r.start = 0.0;
        r.end = 2 * kPi;
        return add(r);
    }
    EntityPtr AddMText(const Point& point, double width, const QString& text) override {
        check_point(point);
        check_finite({width});
        // Zero is a valid width; only negative ones are refused. The caller passes no text height,
        // so it comes from default_text_height().
        if (width < 0) {
            throw Error(QStringLiteral("多行文字的宽度不能为负"));
        }
        Record r = dwg().make(Kind::MText);
        r.p1 = point;
        r.width = width;
        r.text = text;
        r.height = default_text_height();
        return add(r);
    }
    EntityPtr AddText(const QString& text, const Point& point, double height) override {
        check_point(point);
        // Shares the check used for radii, which is why its message speaks of a radius or a
        // height.
        radius_ok(height);
        Record r = dwg().make(Kind::Text);
        r.p1 = point;
        r.height = height;
        r.text = text;
        return add(r);
    }
    EntityPtr AddDimAligned(const Point& p1, const Point& p2, const Point& text_position) override {
        check_point(p1);
        check_point(p2);
        check_point(text_position);
        // Fetched before the record is made, so a missing active style stops the call early. The
        // style's name is kept in the record, so a later change of the active style does not
        // affect this dimension.
        const DimStyleDef style = active_style();
        Record r = dwg().make(Kind::DimAligned);
        r.style = style.name;
        r.p1 = p1;
        r.p2 = p2;
        layout_aligned(r, text_position, style);
        return add(r);
    }
    EntityPtr AddDimRotated(const Point& p1, const Point& p2, const Point& dim_line_point,
                            double rotation) override {
        check_point(p1);
        check_point(p2);
        check_point(dim_line_point);
        check_finite({rotation});
        const DimStyleDef style = active_style();
        Record r = dwg().make(Kind::DimRotated);
        r.style = style.name;
        r.p1 = p1;
        r.p2 = p2;
        // Must be set before layout_rotated, which is given no separate angle and can find it only
        // in the record.
        r.rotation = rotation;
        layout_rotated(r, dim_line_point, style);
        return add(r);
    }
    EntityPtr AddPolyline(const PointsVariant& points) override {
        // The array is flat, x, y, z for each vertex. Six numbers, that is two vertices, are the
        // minimum; 7 or 8 numbers are refused because they leave an incomplete triple.
        if (points.size() < 6 || points.size() % 3 != 0) {
            throw Error(QStringLiteral("多段线的顶点数组无效: %1 个数").arg(points.size()));
        }
        for (double v : points) {
            check_finite({v});
        }
        Record r = dwg().make(Kind::Polyline);
        r.vertices.reserve(points.size() / 3);
        for (size_t i = 0; i < points.size(); i += 3) {
            r.vertices.push_back(Point{points[i], points[i + 1], points[i + 2]});
        }
        return add(r);
    }
    EntityPtr InsertBlock(const Point& point, const QString& block_name, double x_scale,
                          double y_scale, double z_scale, double rotation) override {
        check_point(point);
        check_finite({x_scale, y_scale, z_scale, rotation});
        if (!dwg().block(block_name)) {
            throw Error(QStringLiteral("块不存在: ") + block_name, Error::Code::NotFound);
        }
        // A zero scale would flatten the block. Negative scales pass this check, so mirrored
        // inserts are possible here, although ScaleEntity accepts positive factors only.
        if (x_scale == 0.0 || y_scale == 0.0 || z_scale == 0.0) {
            throw Error(QStringLiteral("块的插入比例不能为0"));
        }
        Record r = dwg().make(Kind::Insert);
        r.p1 = point;
        r.name = block_name;
        r.sx = x_scale;
        r.sy = y_scale;
        r.sz = z_scale;
        r.rotation = rotation;
        return add(r);
    }

private:
    Drawing& dwg() const {
        if (!doc_->open) {
            throw Error(QStringLiteral("文档已关闭"), Error::Code::Erased);
        }
        return doc_->dwg;
    }
    EntityPtr add(const Record& r) const { return wrap(dwg().model_space.push_back(r)); }
    EntityPtr wrap(Ref r) const { return std::make_shared<EntityImpl>(doc_, r); }
    static void radius_ok(double v) {
        if (!std::isfinite(v) || !(v > 0.0)) {
            throw Error(QStringLiteral("半径或高度必须是正数"));
        }
    }
    // A missing "Standard" style and one whose height is 0 both give 2.5; a style height of 3.5 is
    // used as it is.
    double default_text_height() const {
        const TextStyleDef* st = dwg().text_style(QStringLiteral("Standard"));
        return st && st->height > 0 ? st->height : 2.5;
    }
    DimStyleDef active_style() const {
        const DimStyleDef* st = dwg().dim_style(dwg().active_dim_style);
        if (!st) {
            throw Error(QStringLiteral("当前标注样式不存在: ") + dwg().active_dim_style,
                        Error::Code::NotFound);
        }
        return *st;
    }

    DocStatePtr doc_;
};

// Carries just a name, with no link to the document. SetActiveDimStyle therefore looks the name up
// again in its own document's table.
class DimStyleImpl : public cad::DimStyle {
public:
    explicit DimStyleImpl(QString name) : name_(std::move(name)) {}
    QString Name() const override { return name_; }

private:
    QString name_;
};

class DimStylesImpl : public cad::DimStyleCollection {
public:
    explicit DimStylesImpl(DocState& doc) : doc_(doc) {}
    int Count() const override { return static_cast<int>(doc_.dwg.dim_styles.size()); }
    DimStylePtr Item(const QString& name) const override {
        if (!doc_.open) {
            throw Error(QStringLiteral("文档已关闭"), Error::Code::Erased);
        }
        const DimStyleDef* st = doc_.dwg.dim_style(name);
        if (!st) {
            throw Error(QStringLiteral("标注样式不存在: ") + name, Error::Code::NotFound);
        }
        return std::make_shared<DimStyleImpl>(st->name);
    }

private:
    // A plain reference: this object, like LayoutImpl and PlotterImpl, lives inside DocumentImpl,
    // which owns the state. A reference to it must not be kept longer than the document object.
    DocState& doc_;
};

// Each setter writes straight into the drawing's plot settings. They have to be made before
// PlotToFile, which passes that same drawing to plot_pdf.
class LayoutImpl : public cad::Layout {
public:
    explicit LayoutImpl(DocState& doc) : doc_(doc) {}
    void SetConfigName(const QString& name) override { ps().config_name = name; }
    void SetStyleSheet(const QString& name) override { ps().style_sheet = name; }
    void SetPlotWithLineweights(bool on) override { ps().with_lineweights = on; }
    void SetPlotRotation(int rotation) override {
        if (rotation < 0 || rotation > 3) {
            throw Error(QStringLiteral("打印旋转无效: %1").arg(rotation));
        }
        ps().rotation = rotation;
    }
    void SetPlotType(int type) override {
        if (type != 1 && type != 2) {
            throw Error(QStringLiteral("不支持的打印范围类型: %1").arg(type));
        }
        ps().plot_type = type;
    }
    void SetCenterPlot(bool on) override { ps().center = on; }

private:
    PlotSettings& ps() {
        if (!doc_.open) {
            throw Error(QStringLiteral("文档已关闭"), Error::Code::Erased);
        }
        return doc_.dwg.plot;
    }
    DocState& doc_;
};

class PlotterImpl : public cad::Plotter {
public:
    explicit PlotterImpl(DocState& doc) : doc_(doc) {}
    // Failures are reported by exception; the result is true whenever the call returns.
    bool PlotToFile(const QString& path) override {
        if (!doc_.open) {
            throw Error(QStringLiteral("文档已关闭"), Error::Code::Erased);
        }
        const QString target = absolute(path);
        // Compares with both names because they differ after SaveAs: opened from a.dxf and saved
        // as b.dxf, the document must overwrite neither of them with a PDF.
        if (same_file(target, doc_.source) || same_file(target, doc_.full_name)) {
            throw Error(QStringLiteral("PDF路径与图形文件相同, 不能覆盖: ") + target,
                        Error::Code::WriteFailed);
        }
        plot_pdf(doc_.dwg, target);
        return true;
    }

private:
    DocState& doc_;
};

// DocumentImpl needs only the name for its weak pointer. Its Close(bool) calls into the
// application and is therefore defined further down, after the full class.
class ApplicationImpl;

class DocumentImpl : public cad::Document {
public:
    DocumentImpl(DocStatePtr state, std::weak_ptr<ApplicationImpl> app)
        : state_(std::move(state)), app_(app), dim_styles_(*state_), layout_(*state_),
          plotter_(*state_) {}

    QString Name() const override { return QFileInfo(state_->full_name).fileName(); }
    QString FullName() const override { return state_->full_name; }

    ModelSpacePtr ModelSpace() override {
        check();
        return std::make_shared<ModelSpaceImpl>(state_);
    }
    DimStyleCollection& DimStyles() override {
        check();
        return dim_styles_;
    }
    // Returns the active name without looking it up, so it does not throw for a name missing from
    // the table; adding a dimension does.
    DimStylePtr ActiveDimStyle() const override {
        check();
        return std::make_shared<DimStyleImpl>(state_->dwg.active_dim_style);
    }
    void SetActiveDimStyle(const DimStylePtr& style) override {
        check();
        if (!style || !state_->dwg.dim_style(style->Name())) {
            throw Error(QStringLiteral("标注样式不存在: ") + (style ? style->Name() : QString()),
                        Error::Code::NotFound);
        }
        state_->dwg.active_dim_style = style->Name();
    }
    // There is no display state to rebuild, so only the closed-document check remains.
    void Regen(bool) override { check(); }
    void SendCommand(const QString& command) override {
        check();
        // Brings the spelling variants of a command line to one form: "_.zoom  _e" followed by a
        // newline becomes "ZOOM E". Input made only of blanks, underscores or dots ends up empty
        // and is accepted as doing nothing.
        QString c = command.simplified().toUpper();
        c.remove(QLatin1Char('_')).remove(QLatin1Char('.'));
        if (c == QLatin1String("Z E") || c == QLatin1String("ZOOM E") ||
            c == QLatin1String("ZOOM EXTENTS") || c == QLatin1String("Z EXTENTS")) {
            // The view of a saved drawing always shows its extents.
            return;
        }
        if (c.isEmpty()) {
            return;
        }
        throw Error(QStringLiteral("不支持的命令: ") + command);
    }
    void SaveAs(const QString& path) override {
        check();
        const QString target = absolute(path);
        // source keeps the opening path for the document's whole life, so the template stays
        // protected after the document has been saved elsewhere. Saving again to the same new
        // target is allowed.
        if (same_file(target, state_->source)) {
            throw Error(QStringLiteral("不能写入模板文件: ") + target, Error::Code::WriteFailed);
        }
        save_dxf(state_->dwg, target);
        // Updated only after save_dxf has returned, so a failed save leaves the document under its
        // previous name.
        state_->full_name = QDir::toNativeSeparators(target);
    }
    void Close() override { Close(false); }
    void Close(bool save_changes) override;
    bool IsOpen() const override { return state_->open; }

    cad::Layout& ActiveLayout() override {
        check();
        return layout_;
    }
    Plotter& Plot() override {
        check();
        return plotter_;
    }

    const DocStatePtr& state() const { return state_; }

private:
    void check() const {
        if (!state_->open) {
            throw Error(QStringLiteral("文档已关闭"), Error::Code::Erased);
        }
    }

    // Must stay declared before the three helper members: they are constructed from *state_, and
    // members are initialised in declaration order.
    DocStatePtr state_;
    // Weak because the application owns its documents through docs_; a shared pointer back would
    // form a cycle that keeps both alive.
    std::weak_ptr<ApplicationImpl> app_;
    DimStylesImpl dim_styles_;
    LayoutImpl layout_;
    PlotterImpl plotter_;

    friend class ApplicationImpl;
};

// The application shared by its clients, which is also its own document collection. mutex_ guards
// all its fields and is not recursive, so a method holding it must not call another one that locks
// it. Instances must be owned by a shared_ptr, or weak_from_this in Open yields nothing.
class ApplicationImpl : public cad::Application,
                        public cad::DocumentCollection,
                        public std::enable_shared_from_this<ApplicationImpl> {
public:
    bool Visible() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return visible_;
    }
    void SetVisible(bool visible) override {
        std::lock_guard<std::mutex> lock(mutex_);
        check();
        visible_ = visible;
    }
    DocumentCollection& Documents() override {
        std::lock_guard<std::mutex> lock(mutex_);
        check();
        return *this;
    }
    void Quit() override;
    double Pacing() const override { return 0.0; }

    // The documents collection.
    int Count() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(docs_.size());
    }
    // Indexes follow the order of opening and close up when a document is closed: after closing
    // document 0, the former document 1 is found at 0.
    DocumentPtr Item(int index) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || index >= static_cast<int>(docs_.size())) {
            throw Error(QStringLiteral("文档序号超出范围: %1").arg(index));
        }
        return docs_[static_cast<size_t>(index)];
    }
    DocumentPtr Open(const QString& path) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            check();
        }
        const QString abs = absolute(path);
        auto state = std::make_shared<DocState>();
        // Loading runs without the lock, so a slow file does not block other clients. That is why
        // check() is repeated afterwards: the application may have quit meanwhile, and the
        // document is then dropped instead of being added.
        state->dwg = load_dxf(abs);
        state->source = abs;
        state->full_name = QDir::toNativeSeparators(abs);
        auto doc = std::make_shared<DocumentImpl>(state, weak_from_this());
        std::lock_guard<std::mutex> lock(mutex_);
        check();
        docs_.push_back(doc);
        return doc;
    }

    void forget(const DocumentImpl* doc) {
        std::lock_guard<std::mutex> lock(mutex_);
        docs_.erase(std::remove_if(
                        docs_.begin(), docs_.end(),
                        [doc](const std::shared_ptr<DocumentImpl>& d) { return d.get() == doc; }),
                    docs_.end());
    }

    // Whether attach_or_start may hand this application out.
    bool attachable() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return !quit_ && !retiring_;
    }
    void add_client() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++clients_;
    }
    // A client lets go. The application ends when the client that quits it is the last one;
    // when others are still attached it only stops being found by attach_or_start, and they
    // finish their work on it.
    void release_client(bool quitting);

private:
    // The caller must hold mutex_, since quit_ is read here without locking.
    void check() const {
        if (quit_) {
            throw Error(QStringLiteral("CAD应用程序已退出"), Error::Code::Quit);
        }
    }

    mutable std::mutex mutex_;
    bool visible_ = false;
    bool quit_ = false;
    bool retiring_ = false;
    int clients_ = 0;
    std::vector<std::shared_ptr<DocumentImpl>> docs_;
};

// What one worker holds of the application: its own connection, as a COM client has.
class ClientApp : public cad::Application {
public:
    // Counts itself in the shared application. The count must drop exactly once per client, either
    // in Quit or in the destructor; quit_ records which of them did it.
    explicit ClientApp(std::shared_ptr<ApplicationImpl> impl) : impl_(std::move(impl)) {
        impl_->add_client();
    }
    ~ClientApp() override {
        if (!quit_) {
            impl_->release_client(false);
        }
    }
    // Answers false after Quit instead of throwing, unlike the other calls that go through
    // check().
    bool Visible() const override { return !quit_ && impl_->Visible(); }
    void SetVisible(bool visible) override {
        check();
        impl_->SetVisible(visible);
    }
    DocumentCollection& Documents() override {
        check();
        return impl_->Documents();
    }
    void Quit() override {
        check();
        quit_ = true;
        impl_->release_client(true);
    }
    double Pacing() const override { return 0.0; }

private:
    void check() const {
        if (quit_) {
            throw Error(QStringLiteral("CAD应用程序已退出"), Error::Code::Quit);
        }
    }
    std::shared_ptr<ApplicationImpl> impl_;
    bool quit_ = false;
};

void DocumentImpl::Close(bool save_changes) {
    check();
    if (save_changes) {
        // Until the first SaveAs, full_name and source name the same file, so closing with changes
        // throws. Here, and when save_dxf fails, the document remains open and the caller can save
        // elsewhere or close without saving.
        if (same_file(state_->full_name, state_->source)) {
            throw Error(QStringLiteral("不能写入模板文件: ") + state_->full_name,
                        Error::Code::WriteFailed);
        }
        save_dxf(state_->dwg, state_->full_name);
    }
    state_->open = false;
    if (auto app = app_.lock()) {
        app->forget(this); // may release this document: nothing may follow
    }
}

namespace {

std::mutex g_running_mutex;
// Weak, so being registered does not keep an application alive: it ends when the last holder lets
// go. Read and written only under g_running_mutex.
std::weak_ptr<ApplicationImpl> g_running;

} // namespace

// Ends the application at once, however many clients are counted. ClientApp::Quit takes the milder
// path through release_client instead.
void ApplicationImpl::Quit() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        check();
        quit_ = true;
        visible_ = false;
        docs_.clear();
    }
    // Taken only after mutex_ has been released. attach_or_start locks in the opposite sense,
    // g_running_mutex first and then mutex_ through attachable(), so holding both here could
    // deadlock.
    std::lock_guard<std::mutex> lock(g_running_mutex);
    if (g_running.lock().get() == this) {
        g_running.reset();
    }
}

void ApplicationImpl::release_client(bool quitting) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With clients A and B, A quitting leaves a count of 1: the application retires but B
        // works on. If B then quits too, the count reaches 0 and the documents are released. A
        // client that merely goes away changes only the count.
        --clients_;
        if (!quitting) {
            return;
        }
        retiring_ = true;
        if (clients_ <= 0) {
            quit_ = true;
            visible_ = false;
            docs_.clear();
        }
    }
    std::lock_guard<std::mutex> lock(g_running_mutex);
    // The slot may already hold a newer application, which must stay registered.
    if (g_running.lock().get() == this) {
        g_running.reset();
    }
}

// Hands out the application itself, not a ClientApp, so the caller is not counted: the last client
// to quit ends the application even while this pointer is held.
std::shared_ptr<cad::Application> running_application() {
    std::lock_guard<std::mutex> lock(g_running_mutex);
    auto app = g_running.lock();
    if (app && app->attachable()) {
        return app;
    }
    return nullptr;
}

// The reference points into the document's shared state and is valid only while the document or
// another holder of that state exists.
Drawing& drawing_of(const DocumentPtr& doc) {
    auto* impl = dynamic_cast<DocumentImpl*>(doc.get());
    if (!impl) {
        throw Error(QStringLiteral("不是本引擎的文档"));
    }
    return impl->state()->dwg;
}

} // namespace cad::engine

namespace cad {

Attached attach_or_start() {
    // Held from the lookup to the registration, so two threads calling at once cannot each start
    // an application. The second value of the result is true only when a new one was started.
    std::lock_guard<std::mutex> lock(engine::g_running_mutex);
    auto app = engine::g_running.lock();
    if (app && app->attachable()) {
        return Attached{std::make_shared<engine::ClientApp>(app), false};
    }
    auto fresh = std::make_shared<engine::ApplicationImpl>();
    engine::g_running = fresh;
    return Attached{std::make_shared<engine::ClientApp>(fresh), true};
}

// Always creates a new application, but registers it only if no attachable one is running.
// Otherwise later attach_or_start calls keep finding the earlier one, and this one is reached
// through the returned client alone.
ApplicationPtr start_application() {
    auto fresh = std::make_shared<engine::ApplicationImpl>();
    auto client = std::make_shared<engine::ClientApp>(fresh);
    std::lock_guard<std::mutex> lock(engine::g_running_mutex);
    auto app = engine::g_running.lock();
    if (!app || !app->attachable()) {
        engine::g_running = fresh;
    }
    return client;
}

} // namespace cad
