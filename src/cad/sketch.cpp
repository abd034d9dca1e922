/*
 * Records drawing steps as a list of entries and later carries them out in a CAD session. The
 * Sketch methods only append through push; nothing reaches the application until play is called.
 * Playing handles regen, wait and explode entries as commands, while the others go through add and
 * then receive their shared properties. Entries run in the order recorded, and the first exception
 * ends the run with the earlier entries already carried out.
 */
#include "cad/sketch.h"

namespace cad {

// Rethrowing is the way to learn the type behind an exception_ptr. The handlers are tried from top
// to bottom; a null pointer or an exception of some other type ends at the fallback text.
QString failure_text(std::exception_ptr failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const DrawingError& e) {
        return e.text();
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
    }
    return QStringLiteral("未知错误");
}

// Returns the stored entry itself, so a caller can still set fields such as colour or scale on it.
SketchEntity& Sketch::push(SketchKind kind, const QString& layer) {
    SketchEntity& e = entities_.emplace_back();
    e.kind = kind;
    e.layer = layer;
    return e;
}

SketchEntity& Sketch::line(Point a, Point b, const QString& layer) {
    SketchEntity& e = push(SketchKind::Line, layer);
    e.a = a;
    e.b = b;
    return e;
}

SketchEntity& Sketch::circle(Point centre, double radius, const QString& layer) {
    SketchEntity& e = push(SketchKind::Circle, layer);
    e.a = centre;
    e.radius = radius;
    return e;
}

SketchEntity& Sketch::arc(Point centre, double radius, double start_angle, double end_angle,
                          const QString& layer) {
    SketchEntity& e = push(SketchKind::Arc, layer);
    e.a = centre;
    e.radius = radius;
    e.start_angle = start_angle;
    e.end_angle = end_angle;
    return e;
}

// The two angles decide how much of the ellipse is kept, so the result need not be half of one.
SketchEntity& Sketch::half_ellipse(Point centre, Point major_axis, double ratio, double start_angle,
                                   double end_angle, const QString& layer) {
    SketchEntity& e = push(SketchKind::Ellipse, layer);
    e.a = centre;
    e.b = major_axis;
    e.ratio = ratio;
    e.start_angle = start_angle;
    e.end_angle = end_angle;
    return e;
}

SketchEntity& Sketch::mtext(Point at, const QString& text, double height, const QString& layer) {
    SketchEntity& e = push(SketchKind::MText, layer);
    e.a = at;
    e.text = text;
    e.height = height;
    return e;
}

SketchEntity& Sketch::polyline(std::vector<Point> points, const QString& layer) {
    SketchEntity& e = push(SketchKind::Polyline, layer);
    e.points = std::move(points);
    return e;
}

SketchEntity& Sketch::dim_aligned(Point p1, Point p2, Point text_pos, const QString& layer) {
    SketchEntity& e = push(SketchKind::DimAligned, layer);
    e.a = p1;
    e.b = p2;
    e.c = text_pos;
    return e;
}

SketchEntity& Sketch::dim_rotated(Point p1, Point p2, Point line_pos, double angle,
                                  const QString& layer) {
    SketchEntity& e = push(SketchKind::DimRotated, layer);
    e.a = p1;
    e.b = p2;
    e.c = line_pos;
    e.rotation = angle;
    return e;
}

// The block's name is kept in text, the field add passes to InsertBlock.
SketchEntity& Sketch::block(Point at, const QString& name, double sx, double sy, double sz,
                            double rotation) {
    SketchEntity& e = push(SketchKind::BlockRef);
    e.a = at;
    e.text = name;
    e.sx = sx;
    e.sy = sy;
    e.sz = sz;
    e.rotation = rotation;
    return e;
}

void Sketch::regen(bool all_viewports) {
    push(SketchKind::Regen).all_viewports = all_viewports;
}

// Does not pause here: the seconds pass when play reaches this entry, between the steps recorded
// before and after it.
void Sketch::wait(double seconds) {
    push(SketchKind::Wait).seconds = seconds;
}

void Sketch::explode(const QString& block_name) {
    push(SketchKind::Explode).text = block_name;
}

namespace {

// Adds one entity and sets the properties its kind takes right after adding.
EntityPtr add(const SketchEntity& e, ModelSpace& ms) {
    switch (e.kind) {
    case SketchKind::Line:
        return ms.AddLine(e.a, e.b);
    case SketchKind::Circle:
        return ms.AddCircle(e.a, e.radius);
    case SketchKind::Arc:
        return ms.AddArc(e.a, e.radius, e.start_angle, e.end_angle);
    case SketchKind::Ellipse: {
        // AddEllipse is given no angles, so they are set afterwards. A null result is passed on
        // for play to report.
        EntityPtr added = ms.AddEllipse(e.a, e.b, e.ratio);
        if (added) {
            added->SetStartAngle(e.start_angle);
            added->SetEndAngle(e.end_angle);
        }
        return added;
    }
    case SketchKind::MText: {
        EntityPtr added = ms.AddMText(e.a, 0, e.text);
        if (added)
            added->SetHeight(e.height);
        return added;
    }
    case SketchKind::Polyline:
        return ms.AddPolyline(points_variant(e.points));
    case SketchKind::DimAligned:
        return ms.AddDimAligned(e.a, e.b, e.c);
    case SketchKind::DimRotated:
        return ms.AddDimRotated(e.a, e.b, e.c, e.rotation);
    case SketchKind::BlockRef:
        return ms.InsertBlock(e.a, e.text, e.sx, e.sy, e.sz, e.rotation);
    // play handles these three kinds before it calls add, so they reach the throw below only if
    // that order is changed.
    case SketchKind::Regen:
    case SketchKind::Wait:
    case SketchKind::Explode:
        break;
    }
    throw Error(QStringLiteral("绘图记录的条目不是图元"));
}

} // namespace

// Carries out one entry. It can be called without the list version, so it checks the session
// itself before using the pointers. A command returns early and gets none of the property steps
// below.
void play(const SketchEntity& e, const CadSession& session) {
    if (!session.doc || !session.model_space)
        throw Error(QStringLiteral("没有打开的CAD文档"));
    switch (e.kind) {
    case SketchKind::Regen:
        session.doc->Regen(e.all_viewports);
        return;
    case SketchKind::Wait:
        cad_wait(session.app, e.seconds);
        return;
    case SketchKind::Explode:
        explode_and_delete(*session.doc, e.text);
        return;
    default:
        break;
    }
    const EntityPtr added = add(e, *session.model_space);
    if (!added)
        throw Error(QStringLiteral("CAD 引擎未返回新图元"));
    // Only dimensions take their text here. MText was given its text when it was added, and for a
    // block reference the field holds the block's name. An empty text leaves the dimension's own.
    const bool dimension = e.kind == SketchKind::DimAligned || e.kind == SketchKind::DimRotated;
    if (dimension && !e.text.isEmpty())
        added->SetTextString(e.text);
    if (e.text_placed)
        added->SetTextPosition(e.text_at);
    // Zero stands for no colour given, so it cannot be used to ask for colour 0.
    if (e.color != 0)
        added->SetColor(e.color);
    if (!e.layer.isEmpty())
        added->SetLayer(e.layer);
    // Scaling comes last, so it acts on the entity with its text and text position already set.
    if (e.scale)
        added->ScaleEntity(e.scale_base, *e.scale);
}

void play(const Sketch& sketch, const CadSession& session) {
    // Checked before the loop so that an empty sketch also fails without an open document.
    if (!session.doc || !session.model_space)
        throw Error(QStringLiteral("没有打开的CAD文档"));
    for (const SketchEntity& e : sketch.entities())
        play(e, session);
}

} // namespace cad
