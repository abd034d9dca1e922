/*
 * Turns the model space of a drawing into the bytes of a PDF. The page, the plot area and the
 * scale are worked out first, then the painter's origin is moved to the middle of the plotted box
 * and rotated. One Renderer draws the model space records in turn, mapping drawing units to device
 * units with y flipped. Inserts and dimensions go back through the same draw method, which carries
 * a transform, an inherited colour and a nesting depth. The painter's pen and brush are shared
 * state, so draw sets both before it paints.
 */
#include "cad/engine/plot.h"

#include "cad/engine/files.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>

namespace cad::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fixed colours come from the switch and the two ranges are computed; an index outside them, a
// negative one included, ends as black.
QColor aci_color(int index) {
    switch (index) {
    case 1:
        return QColor(255, 0, 0);
    case 2:
        return QColor(255, 255, 0);
    case 3:
        return QColor(0, 255, 0);
    case 4:
        return QColor(0, 255, 255);
    case 5:
        return QColor(0, 0, 255);
    case 6:
        return QColor(255, 0, 255);
    case 8:
        return QColor(128, 128, 128);
    case 9:
        return QColor(192, 192, 192);
    default:
        break;
    }
    if (index >= 10 && index <= 249) {
        // Ten indices share a hue, and hues lie 15 degrees apart. Index 34 gives hue 30 and shade
        // 4: even, so full saturation, with value 255 - 2 * 40 = 175.
        const int hue = ((index - 10) / 10) * 15;
        const int shade = (index - 10) % 10;
        return QColor::fromHsv(hue % 360, shade % 2 ? 128 : 255, 255 - (shade / 2) * 40);
    }
    if (index >= 250 && index <= 255) {
        // A grey ramp in steps of 40, from 51 at index 250 to 251 at index 255.
        const int g = 51 + (index - 250) * 40;
        return QColor(g, g, g);
    }
    return QColor(0, 0, 0); // 7 and anything else: black on white paper
}

// Holds references to the drawing and the painter, so both must outlive it.
struct Renderer {
    const Drawing& dwg;
    QPainter& p;
    bool mono;
    double scale;  // device units per drawing unit
    double ox, oy; // device point of drawing (0, 0) after the flip
    // In device units. It must stay above zero because apply_linetype divides by it.
    double pen_width;

    // Drawing y grows upwards and device y downwards, hence the minus. With scale 10, ox 100 and
    // oy 200, the point (3, 4) lands on (130, 160).
    QPointF dev(const Point& q) const { return QPointF(ox + q.x * scale, oy - q.y * scale); }

    QColor color_of(const Record& r, int block_color) const {
        if (mono) {
            return Qt::black;
        }
        int c = r.color;
        if (c == 0) {
            c = block_color;
        }
        if (c == 256 || c == 0) {
            const LayerDef* l = dwg.layer(r.layer);
            // The sign of a layer's colour is dropped, so -3 still plots green. An unknown layer
            // counts as 7, which is black.
            c = l ? std::abs(l->color) : 7;
        }
        return aci_color(c);
    }

    // Dashes of the entity's line type (its own or its layer's), in drawing units.
    void apply_linetype(QPen& pen, const Record& r) const {
        QString name = r.linetype;
        if (name.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0) {
            const LayerDef* l = dwg.layer(r.layer);
            name = l ? l->linetype : QString();
        }
        const LinetypeDef* lt = dwg.linetype(name);
        // Qt expects an even number of dash entries. An unknown line type or an unsuitable pattern
        // leaves the pen solid.
        if (!lt || lt->pattern.size() < 2 || lt->pattern.size() % 2 != 0) {
            return;
        }
        QVector<qreal> dashes;
        for (double d : lt->pattern) {
            // Qt measures dashes in pen widths, so a length of 5 at scale 10 with a pen of 4
            // becomes 12.5. The floor of 0.5 keeps zero-length entries visible, since flat caps
            // would draw nothing for them.
            const double units = std::fabs(d) * scale / pen_width;
            dashes << std::max(0.5, units);
        }
        pen.setDashPattern(dashes);
    }

    // Adds the curve c + A cos t + B sin t as short straight pieces. Each sample is transformed on
    // its own, so a circle in an unevenly scaled insert comes out as an ellipse.
    void ellipse_path(QPainterPath& path, const Point& c, const Point& A, const Point& B, double t0,
                      double t1, const Xform& xf) const {
        double span = t1 - t0;
        // An end at or before the start runs on past zero: 270 to 90 degrees gives -180, then 180.
        // Equal angles give a full turn.
        while (span <= 0) {
            span += 2 * kPi;
        }
        // A full turn gets 128 pieces and a quarter about 32, never fewer than 16.
        const int n = std::max(16, static_cast<int>(span / (2 * kPi) * 128));
        for (int i = 0; i <= n; ++i) {
            const double t = t0 + span * i / n;
            const Point q{c.x + A.x * std::cos(t) + B.x * std::sin(t),
                          c.y + A.y * std::cos(t) + B.y * std::sin(t), 0};
            const QPointF d = dev(xf.apply(q));
            if (i == 0) {
                path.moveTo(d);
            } else {
                path.lineTo(d);
            }
        }
    }

    void text(const Record& r, const Xform& xf, const QColor& color) {
        const QString content = QString(r.text).replace(QLatin1String("\\P"), QLatin1String("\n"));
        const Point at = xf.apply(r.p1);
        // These unit vectors carry the surrounding transform: the direction of ux sets the angle
        // of the text, and the length of uy scales its height.
        const Point ux = xf.apply_vector(Point{std::cos(r.rotation), std::sin(r.rotation), 0});
        const Point uy = xf.apply_vector(Point{-std::sin(r.rotation), std::cos(r.rotation), 0});
        const double h = r.height * std::hypot(uy.x, uy.y) * scale;
        // Written as a negation so that a NaN height is rejected too.
        if (!(h > 0.05) || content.isEmpty()) {
            return;
        }
        // The text style's width factor narrows the characters as AutoCAD draws them.
        const TextStyleDef* style = dwg.text_style(r.style);
        const double width_factor =
            style && style->width_factor > 0.0 && std::isfinite(style->width_factor)
                ? style->width_factor
                : 1.0;
        QFont font(QStringLiteral("Source Han Sans SC"));
        // The text height is taken as 0.72 of the font's pixel size, so h of 36 gives 50. Qt needs
        // a pixel size above zero, hence the minimum of 1.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(h / 0.72))));
        p.setFont(font);
        p.setPen(color);
        const QFontMetricsF fm(font);
        const QStringList lines = content.split(QLatin1Char('\n'));
        double w = 0;
        for (const QString& l : lines) {
            w = std::max(w, fm.horizontalAdvance(l));
        }
        const double line_step = h * 1.6;
        const double block_h = h + line_step * (lines.size() - 1);
        double x0 = 0, top = -h; // baseline of the first line at y 0 (device, y down)
        if (r.kind == Kind::MText) {
            // Attachments 1 to 9 run row by row from the top left. 5 gives column 1 and row 1,
            // which moves the block back by half its width and half its height; 9 moves it by the
            // whole of both.
            const int col = (r.attachment - 1) % 3, row = (r.attachment - 1) / 3;
            x0 = -w * col / 2.0;
            top = -block_h * row / 2.0;
        }
        p.save();
        const QPointF d = dev(at);
        p.translate(d);
        // QPainter turns clockwise for positive angles, the drawing counterclockwise.
        p.rotate(-std::atan2(ux.y, ux.x) * 180.0 / kPi);
        // Scaling after the rotation narrows along the baseline. It also applies to x0, which was
        // measured from unscaled widths, so the alignment still holds.
        p.scale(width_factor, 1.0);
        for (int i = 0; i < lines.size(); ++i) {
            const double base = top + h + line_step * i;
            p.drawText(QPointF(x0, base), lines.at(i));
        }
        p.restore();
    }

    // Draws one record, with xf taking its coordinates to model space. block_color is used by
    // records of colour 0, and depth counts the inserts around this one.
    void draw(const Record& r, const Xform& xf, int block_color, int depth) {
        const QColor color = color_of(r, block_color);
        QPen pen(color);
        pen.setWidthF(pen_width);
        // Wider caps would lengthen each dash into the gap after it.
        pen.setCapStyle(Qt::FlatCap);
        apply_linetype(pen, r);
        p.setPen(pen);
        // A Solid leaves its fill on the painter; without this reset the next closed path would be
        // filled as well.
        p.setBrush(Qt::NoBrush);
        switch (r.kind) {
        case Kind::Line:
            p.drawLine(dev(xf.apply(r.p1)), dev(xf.apply(r.p2)));
            break;
        case Kind::Point:
            p.drawPoint(dev(xf.apply(r.p1)));
            break;
        case Kind::Polyline: {
            QPainterPath path;
            for (size_t i = 0; i < r.vertices.size(); ++i) {
                const QPointF d = dev(xf.apply(r.vertices[i]));
                if (i == 0) {
                    path.moveTo(d);
                } else {
                    path.lineTo(d);
                }
            }
            if (r.closed) {
                path.closeSubpath();
            }
            p.drawPath(path);
            break;
        }
        case Kind::Solid: {
            QPolygonF poly;
            // The fourth corner goes before the third because the corners are stored in zigzag
            // order; taken as numbered, the outline would cross itself.
            poly << dev(xf.apply(r.p1)) << dev(xf.apply(r.p2)) << dev(xf.apply(r.p4))
                 << dev(xf.apply(r.p3));
            p.setBrush(color);
            p.drawPolygon(poly);
            break;
        }
        case Kind::Circle:
        case Kind::Arc: {
            QPainterPath path;
            ellipse_path(path, r.p1, Point{r.radius, 0, 0}, Point{0, r.radius, 0},
                         r.kind == Kind::Arc ? r.start : 0.0, r.kind == Kind::Arc ? r.end : 2 * kPi,
                         xf);
            p.drawPath(path);
            break;
        }
        case Kind::Ellipse: {
            QPainterPath path;
            // The minor axis is the major one turned 90 degrees and shortened by the ratio: (4, 0)
            // at 0.5 gives (0, 2).
            ellipse_path(path, r.p1, r.p2, Point{-r.p2.y * r.ratio, r.p2.x * r.ratio, 0}, r.start,
                         r.end, xf);
            p.drawPath(path);
            break;
        }
        case Kind::Text:
        case Kind::MText:
            text(r, xf, color);
            break;
        case Kind::DimAligned:
        case Kind::DimRotated: {
            const DimStyleDef* st = dwg.dim_style(r.style);
            const DimStyleDef fallback;
            const int own = r.color == 256 ? -1 : r.color;
            for (Record& g : dimension_geometry(r, st ? *st : fallback)) {
                // Colour 0 makes each piece take the colour passed to draw, which is the
                // dimension's own, or 256 to fall back on the layer.
                g.color = 0;
                draw(g, xf, own < 0 ? 256 : own, depth);
            }
            break;
        }
        case Kind::Insert: {
            const BlockDef* b = dwg.block(r.name);
            // The depth limit ends the recursion when a block contains itself, directly or through
            // others.
            if (!b || depth > 16) {
                break;
            }
            const Xform inner = Xform::for_insert(r, b->base).then(xf);
            // Each level has its own child, so a nested insert cannot overwrite the record in use
            // here.
            Record child;
            for (const Ref& ref : b->entities.refs()) {
                b->entities.load(ref, child);
                draw(child, inner, r.color, depth + 1);
            }
            break;
        }
        }
    }
};

} // namespace

QByteArray plot_pdf_bytes(const Drawing& dwg) {
    const PlotSettings& ps = dwg.plot;
    double paper_w = ps.paper_width > 0 ? ps.paper_width : 297.0;
    double paper_h = ps.paper_height > 0 ? ps.paper_height : 210.0;
    // Brings negative rotations into 0 to 3 as well: -1 becomes 3.
    const int quarter = ((ps.rotation % 4) + 4) % 4;
    const bool turned = quarter == 1 || quarter == 3;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quenvard"));
        writer.setResolution(600);
        // The size is given upright and the orientation turns it: 297 x 210 becomes 210 x 297 in
        // landscape.
        const QPageSize size(QSizeF(std::min(paper_w, paper_h), std::max(paper_w, paper_h)),
                             QPageSize::Millimeter);
        const bool landscape = paper_w > paper_h;
        writer.setPageLayout(QPageLayout(size,
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        const double dev_w = writer.width(), dev_h = writer.height();
        const double per_mm = dev_w / paper_w;
        const double margin = 7.5 * per_mm;

        Extents area;
        if (ps.plot_type == 2) {
            area.add(dwg.limits_min.x, dwg.limits_min.y);
            area.add(dwg.limits_max.x, dwg.limits_max.y);
        } else {
            area = model_extents(dwg);
        }
        if (!area.valid) {
            area.add(0, 0);
            area.add(1, 1);
        }
        double aw = area.max_x - area.min_x, ah = area.max_y - area.min_y;
        // A lone vertical line has no width, which would make the scale below divide by zero.
        if (!(aw > 0)) {
            aw = 1;
        }
        if (!(ah > 0)) {
            ah = 1;
        }
        // Rotation turns the drawing on the page: fit the turned box.
        const double box_w = turned ? ah : aw, box_h = turned ? aw : ah;
        const double avail_w = dev_w - 2 * margin, avail_h = dev_h - 2 * margin;
        // The tighter side decides. An area of 100 x 50 on 297 x 210 paper has 282 x 195 mm free,
        // so it gets 2.82 mm per unit, not 3.9.
        const double scale = std::min(avail_w / box_w, avail_h / box_h);
        const double used_w = box_w * scale, used_h = box_h * scale;
        const double left = ps.center ? (dev_w - used_w) / 2 : margin;
        // Device y grows downwards, so an uncentred plot sits in the lower left corner.
        const double top = ps.center ? (dev_h - used_h) / 2 : dev_h - margin - used_h;

        // Rotation is about the middle of the box, so the renderer's offsets below put the centre
        // of the area at the origin. For an area of 100 x 50 from (0, 0) at scale 2 they are -100
        // and 50, which takes (50, 25) to (0, 0).
        painter.translate(left + used_w / 2, top + used_h / 2);
        painter.rotate(-90.0 * quarter);
        Renderer r{dwg,
                   painter,
                   ps.style_sheet.compare(QLatin1String("monochrome.ctb"), Qt::CaseInsensitive) ==
                       0,
                   scale,
                   -(area.min_x + aw / 2) * scale,
                   (area.min_y + ah / 2) * scale,
                   std::max(1.0, 0.25 * per_mm)};
        Record rec;
        for (const Ref& ref : dwg.model_space.refs()) {
            dwg.model_space.load(ref, rec);
            r.draw(rec, Xform{}, 7, 0);
        }
        painter.end();
    }
    buffer.close();
    return bytes;
}

void plot_pdf(const Drawing& drawing, const QString& path) {
    write_whole_file(path, plot_pdf_bytes(drawing), QStringLiteral("PDF文件"));
}

} // namespace cad::engine
