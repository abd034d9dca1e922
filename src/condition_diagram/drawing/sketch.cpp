/*
 * Each call fills a fresh entity and appends it, so call order is the order in which entities are
 * added to model space. Values are stored as given, with no checks, and fields a call doesn't set
 * keep their defaults. An append can reallocate the list, so references taken from entities()
 * don't survive the next call.
 */
#include "condition_diagram/drawing/sketch.h"

namespace condition_diagram {

void Sketch::line(Pt a, Pt b, const QString& layer) {
    Entity e;
    e.kind = EntityKind::Line;
    e.a = a;
    e.b = b;
    e.layer = layer;
    entities_.push_back(std::move(e));
}

void Sketch::circle(Pt centre, double radius, const QString& layer) {
    Entity e;
    e.kind = EntityKind::Circle;
    e.a = centre;
    e.radius = radius;
    e.layer = layer;
    entities_.push_back(std::move(e));
}

void Sketch::arc(Pt centre, double radius, double start_angle, double end_angle,
                 const QString& layer) {
    Entity e;
    e.kind = EntityKind::Arc;
    e.a = centre;
    e.radius = radius;
    e.start_angle = start_angle;
    e.end_angle = end_angle;
    e.layer = layer;
    entities_.push_back(std::move(e));
}

// The major axis is a vector from the centre, not a point: centre (0, -100) with axis (400, 0)
// ends at (400, -100). The angles alone set the sweep; nothing here limits it to half.
void Sketch::half_ellipse(Pt centre, Pt major_axis, double ratio, double start_angle,
                          double end_angle, const QString& layer) {
    Entity e;
    e.kind = EntityKind::Ellipse;
    e.a = centre;
    e.b = major_axis;
    e.ratio = ratio;
    e.start_angle = start_angle;
    e.end_angle = end_angle;
    e.layer = layer;
    entities_.push_back(std::move(e));
}

void Sketch::mtext(Pt at, const QString& text, double height, const QString& layer) {
    Entity e;
    e.kind = EntityKind::MText;
    e.a = at;
    e.text = text;
    e.height = height;
    e.layer = layer;
    entities_.push_back(std::move(e));
}

// Rotation stays 0 even for a sloping dimension; its direction comes from p1 and p2.
void Sketch::dim_aligned(Pt p1, Pt p2, Pt text_pos, const QString& layer) {
    Entity e;
    e.kind = EntityKind::DimAligned;
    e.a = p1;
    e.b = p2;
    e.c = text_pos;
    e.layer = layer;
    entities_.push_back(std::move(e));
}

void Sketch::dim_rotated(Pt p1, Pt p2, Pt line_pos, double angle, const QString& layer) {
    Entity e;
    e.kind = EntityKind::DimRotated;
    e.a = p1;
    e.b = p2;
    e.c = line_pos;
    e.rotation = angle;
    e.layer = layer;
    entities_.push_back(std::move(e));
}

// The name shares the text field with MText strings, so check kind before reading it. Layer stays
// empty, leaving the block on the current layer.
void Sketch::block(Pt at, const QString& name, double sx, double sy, double sz, double rotation) {
    Entity e;
    e.kind = EntityKind::BlockRef;
    e.a = at;
    e.text = name;
    e.sx = sx;
    e.sy = sy;
    e.sz = sz;
    e.rotation = rotation;
    entities_.push_back(std::move(e));
}

} // namespace condition_diagram
