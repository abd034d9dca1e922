#pragma once

// The engine's drawing database: tables (layers, line types, text styles, dimension styles),
// block definitions and model space, with the geometry operations on entities (scale,
// transform by a block reference, measure, extents, dimension geometry).

#include "cad/cad.h"

#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace cad::engine {

enum class Kind {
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

// One entity. Which fields apply depends on the kind:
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
using RecordPtr = std::shared_ptr<Record>;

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
    std::vector<RecordPtr> entities;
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
    std::vector<RecordPtr> model_space;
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
    RecordPtr make(Kind kind);
    // make() and append to model space.
    RecordPtr add(Kind kind);
    long long next_id() { return next_id_++; }
    void note_id(long long id);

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
std::vector<RecordPtr> dimension_geometry(const Record& dim, const DimStyleDef& style);

// Places the dimension-line point and the text position for a new dimension.
void layout_aligned(Record& dim, const Point& text_position, const DimStyleDef& style);
void layout_rotated(Record& dim, const Point& dim_line_point, const DimStyleDef& style);
// Where the measured text is drawn: above the dimension line at the text position's foot.
Point dimension_text_point(const Record& dim, const DimStyleDef& style);

void scale_record(Record& r, const Point& base, double factor);
// A copy of the record as the block reference places it (one level). A circle or arc under a
// non-uniform scale becomes an ellipse.
RecordPtr transformed_copy(const Record& r, const Xform& xf, double scale_x, double scale_y);

Extents extents_of(const Drawing& drawing, const Record& r, const Xform& xf = Xform{},
                   int depth = 0);
Extents model_extents(const Drawing& drawing);

QString entity_name(Kind kind);

} // namespace cad::engine
