#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace condition_diagram {

// Template layers the drawing uses by name.
inline const QString kLayerOutline = QStringLiteral("设备轮廓线");
inline const QString kLayerCentre = QStringLiteral("中心线");
inline const QString kLayerDimension = QStringLiteral("标注");
inline const QString kLayerText = QStringLiteral("文本");
inline const QString kLayerHidden = QStringLiteral("虚线");

// Height of every tag and label of the diagram, full-size millimetres.
constexpr double kTextHeight = 130.0;

// A point of the condition-diagram frame: x to the right from the column axis, y upwards
// from the top tangent line, millimetres.
struct Pt {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A drawing step that cannot go on: its text says why (shown in the log).
class DrawingError : public std::runtime_error {
public:
    explicit DrawingError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

enum class EntityKind { Line, Circle, Arc, Ellipse, MText, DimAligned, DimRotated, BlockRef };

// One entity to add to model space, with the properties set on it right after adding.
//   Line:        a → b
//   Circle:      centre a, radius
//   Arc:         centre a, radius, start_angle → end_angle (radians, counter-clockwise)
//   Ellipse:     centre a, major-axis vector b, ratio, then start_angle and end_angle
//   MText:       insertion point a, width 0, text, then height
//   DimAligned:  extension-line origins a and b, text position c
//   DimRotated:  extension-line origins a and b, dimension-line location c, rotation
//   BlockRef:    insertion point a, block name in text, scales sx, sy, sz, rotation
// layer is set last; an empty layer leaves the entity on the drawing's current layer.
struct Entity {
    EntityKind kind = EntityKind::Line;
    Pt a, b, c;
    double radius = 0;
    double start_angle = 0;
    double end_angle = 0;
    double ratio = 0;
    double rotation = 0;
    double height = 0;
    double sx = 1, sy = 1, sz = 1;
    QString text;
    QString layer;
    // Dimensions: the text's middle placed at text_at instead of beside the dimension line.
    bool text_placed = false;
    Pt text_at;
};

// The entities of one drawing at full size, in the order they are added.
class Sketch {
public:
    void line(Pt a, Pt b, const QString& layer);
    void circle(Pt centre, double radius, const QString& layer);
    void arc(Pt centre, double radius, double start_angle, double end_angle, const QString& layer);
    void half_ellipse(Pt centre, Pt major_axis, double ratio, double start_angle, double end_angle,
                      const QString& layer);
    void mtext(Pt at, const QString& text, double height, const QString& layer);
    void dim_aligned(Pt p1, Pt p2, Pt text_pos, const QString& layer);
    void dim_rotated(Pt p1, Pt p2, Pt line_pos, double angle, const QString& layer);
    void block(Pt at, const QString& name, double sx, double sy, double sz, double rotation);

    const std::vector<Entity>& entities() const { return entities_; }
    std::vector<Entity>& entities() { return entities_; }
    std::size_t size() const { return entities_.size(); }

private:
    std::vector<Entity> entities_;
};

} // namespace condition_diagram
