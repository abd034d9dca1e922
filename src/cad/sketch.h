#pragma once

// The drawing record every drawing worker fills and plays: the entities of a drawing as plain
// data, in the order they reach model space, with the regenerations, waits and block
// explosions between them as steps of the same list. A worker computes its whole record
// before the CAD application is touched (so a bad input ends the run there and the geometry
// can be tested without an engine), then plays it onto the opened document:
//     cad::Sketch sketch;
//     sketch.line({0, 0, 0}, {0, -500, 0}, QStringLiteral("设备轮廓线"));
//     sketch.regen(false);
//     ...
//     cad::play(sketch, session);
// play() is the one place where the workers add entities, dimensions among them, to model
// space.

#include "cad/cad.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace cad {

// A drawing step that cannot go on, found while the record is computed: its text says why
// (the run writes it to its log).
class DrawingError : public std::runtime_error {
public:
    explicit DrawingError(const QString& what) : std::runtime_error(what.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The cause of a failed drawing run, as its board and log say it: a drawing error's text, a
// CAD error's message, another exception's text, or "未知错误" for anything else. A worker's
// failure path calls it from `catch (...)` with std::current_exception().
QString failure_text(std::exception_ptr failure);

enum class SketchKind {
    Line,
    Circle,
    Arc,
    Ellipse,
    MText,
    Polyline,
    DimAligned,
    DimRotated,
    BlockRef,
    Regen,   // a regeneration of the document
    Wait,    // a fixed wait, scaled by the application's pacing
    Explode, // every reference to a block exploded, then the references deleted
};

// One entry of the record, and what it carries:
//   Line:        a → b
//   Circle:      centre a, radius
//   Arc:         centre a, radius, start_angle → end_angle (radians, counter-clockwise)
//   Ellipse:     centre a, major-axis vector b, ratio, then start_angle and end_angle
//   MText:       insertion point a, width 0, text, then height
//   Polyline:    the points, in order
//   DimAligned:  extension-line origins a and b, text position c, override text in text
//   DimRotated:  extension-line origins a and b, dimension-line location c, rotation,
//                override text in text
// A dimension's override text is empty for its measured value; "<>" in it stands for that
// value ("29×450=<>").
//   BlockRef:    insertion point a, block name in text, scales sx, sy, sz, rotation
//   Regen:       all_viewports
//   Wait:        seconds
//   Explode:     block name in text
// An added entity then gets, in this order: its override text (a dimension with one), its
// text position (a dimension whose text is placed), its colour (unless 0), its layer (unless empty:
// the drawing's current layer), and its scaling by scale about scale_base (when given).
struct SketchEntity {
    SketchKind kind = SketchKind::Line;
    Point a, b, c;
    double radius = 0;
    double start_angle = 0;
    double end_angle = 0;
    double ratio = 0;
    double rotation = 0;
    double height = 0;
    double sx = 1, sy = 1, sz = 1;
    bool all_viewports = false;
    double seconds = 0;
    std::vector<Point> points;
    QString text;
    int color = 0;
    QString layer;
    std::optional<double> scale;
    Point scale_base;
    // Dimensions: the text's middle placed at text_at instead of beside the dimension line.
    bool text_placed = false;
    Point text_at;

    bool is_step() const {
        return kind == SketchKind::Regen || kind == SketchKind::Wait || kind == SketchKind::Explode;
    }
};

// The record of one drawing (or of one part of a drawing run), in the order it is played.
// The adding calls return the new entry, so that a caller can set its colour or scaling.
class Sketch {
public:
    SketchEntity& line(Point a, Point b, const QString& layer = {});
    SketchEntity& circle(Point centre, double radius, const QString& layer = {});
    SketchEntity& arc(Point centre, double radius, double start_angle, double end_angle,
                      const QString& layer = {});
    SketchEntity& half_ellipse(Point centre, Point major_axis, double ratio, double start_angle,
                               double end_angle, const QString& layer = {});
    SketchEntity& mtext(Point at, const QString& text, double height, const QString& layer = {});
    SketchEntity& polyline(std::vector<Point> points, const QString& layer = {});
    SketchEntity& dim_aligned(Point p1, Point p2, Point text_pos, const QString& layer = {});
    SketchEntity& dim_rotated(Point p1, Point p2, Point line_pos, double angle,
                              const QString& layer = {});
    SketchEntity& block(Point at, const QString& name, double sx, double sy, double sz,
                        double rotation);

    void regen(bool all_viewports);
    void wait(double seconds);
    void explode(const QString& block_name);

    const std::vector<SketchEntity>& entities() const { return entities_; }
    std::vector<SketchEntity>& entities() { return entities_; }
    std::size_t size() const { return entities_.size(); }
    bool empty() const { return entities_.empty(); }

private:
    SketchEntity& push(SketchKind kind, const QString& layer = {});

    std::vector<SketchEntity> entities_;
};

// Plays the record onto the session's document in its order: each entity added to model
// space with its properties set right after it, each step done where it stands. Throws
// Error for a failing call (an unknown layer or block among them) and when the engine
// gives no new entity; what was played before the failure stays in the document.
void play(const Sketch& sketch, const CadSession& session);
// Plays one entry the same way. A drawing of very many like entities (the holes of a tray)
// plays each as it is computed instead of holding all of them in a record first.
void play(const SketchEntity& entry, const CadSession& session);

} // namespace cad
