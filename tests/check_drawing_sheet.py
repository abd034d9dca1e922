"""Reads a saved drawing with ezdxf and reports, as JSON, what makes a sheet unusable.

usage: check_drawing_sheet.py DRAWING border|limits

- "outside": entities that leave the drawing area: the frame's inner border (the largest
  closed polyline on the layer 设备轮廓线; "border") or the drawing limits ("limits");
- "overlaps": pairs of texts whose boxes overlap, dimension texts included;
- "in_title_block": drawn entities (everything but the frame's own lines and texts) that
  reach into the title block, the other closed polyline of 设备轮廓线 at the border's
  bottom-right corner ("border" only; "title_block" gives its box, null when none was found);
- "dimension_texts": dimensions whose explicit text, or the text of their geometry block, is
  not their full-size measurement (the measured length times the linear factor, in the
  style's decimals);
- "crossed_dimension_texts": dimension texts that a line, circle or arc of model space, or a
  line of a dimension's geometry block, runs through (dimension text, crossing entity);
- "misplaced_dimension_texts": dimension texts farther than two text heights from their own
  dimension line (unless that line is drawn on under them by a line of model space that runs
  on from its end), or not nearer their own dimension line than every other (text, distance
  to its own line, the nearer dimension's text, its distance);
- "dimension_crossings": dimension texts, dimension lines and their run-on lines that cross or
  touch another dimension's extension line, dimension line, arrowhead or run-on line (text,
  piece, the other's text, its piece);
- "chain_order": pairs of dimensions in a chain (parallel, sharing an extension-line origin,
  their spans on either side of it) whose texts do not stand in the order of their spans;
- "header_dimensions": where the header's $DIMTXT, $DIMASZ or $DIMGAP differs from what the
  dimensions of model space are drawn with (LibreCAD draws every dimension with the header's
  values);
- "audit_errors": the number of errors of ezdxf's audit.

A dimension's line is the stretch between its extension lines together with the tails of
arrows drawn outside them and the lines of model space that run on from its ends; another
dimension's line is its stretch and its run-on lines (a neighbour's arrow tails, on the same
line, are part of the chain, not another line). With the mode "header" only
"header_dimensions" is reported.

Text boxes are estimated from the text height and the style's width factor (ASCII characters
0.8, other characters 1.0 of the height wide), the attachment point and the rotation; ezdxf's
own text extents need fonts this machine may lack.
"""
import json
import math
import sys

import ezdxf
from ezdxf import bbox

EPS = 1e-6
FRAME_LAYER = "设备轮廓线"


def width_factor(doc, style_name):
    if style_name in doc.styles:
        return doc.styles.get(style_name).dxf.get("width", 1.0) or 1.0
    return 1.0


def text_width(s, height, wf):
    w = 0.0
    for ch in s:
        w += (0.8 if ord(ch) < 0x2E80 else 1.0) * height * wf
    return w


def rotated_box(x0, y0, w, h, angle, ox, oy):
    """The corners of the box (x0, y0)-(x0 + w, y0 + h) turned by angle around (ox, oy)."""
    c, s = math.cos(angle), math.sin(angle)
    out = []
    for px, py in ((x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h)):
        dx, dy = px - ox, py - oy
        out.append((ox + dx * c - dy * s, oy + dx * s + dy * c))
    return out


def mtext_box(doc, e):
    text = e.plain_text().replace("\n", " ")
    h = e.dxf.char_height
    w = text_width(text, h, width_factor(doc, e.dxf.style))
    ap = e.dxf.get("attachment_point", 1)
    col = (ap - 1) % 3  # 0 left, 1 centre, 2 right
    row = (ap - 1) // 3  # 0 top, 1 middle, 2 bottom
    ix, iy = e.dxf.insert.x, e.dxf.insert.y
    x0 = ix - w * col / 2
    y0 = iy - h * (2 - row) / 2
    if e.dxf.hasattr("text_direction"):
        d = e.dxf.text_direction
        angle = math.atan2(d.y, d.x)
    else:
        angle = math.radians(e.dxf.get("rotation", 0.0))
    return text, rotated_box(x0, y0, w, h, angle, ix, iy)


def text_box(doc, e):
    text = e.dxf.text
    h = e.dxf.height
    w = text_width(text, h, e.dxf.get("width", 1.0) * 1.0 or width_factor(doc, e.dxf.style))
    halign, valign = e.dxf.get("halign", 0), e.dxf.get("valign", 0)
    if halign == 0 and valign == 0:
        ox, oy = e.dxf.insert.x, e.dxf.insert.y
    else:
        p = e.dxf.get("align_point", e.dxf.insert)
        ox, oy = p.x, p.y
    x0 = ox - w * {0: 0, 1: 0.5, 2: 1, 4: 0.5}.get(halign, 0)
    y0 = oy - h * {0: 0, 1: 0, 2: 0.5, 3: 1}.get(valign, 0)
    return text, rotated_box(x0, y0, w, h, math.radians(e.dxf.get("rotation", 0.0)), ox, oy)


def polygon_overlap(a, b):
    """True when two convex polygons overlap by more than EPS (separating axes)."""
    for poly in (a, b):
        n = len(poly)
        for i in range(n):
            x1, y1 = poly[i]
            x2, y2 = poly[(i + 1) % n]
            nx, ny = y1 - y2, x2 - x1
            ln = math.hypot(nx, ny)
            if ln < EPS:
                continue
            nx, ny = nx / ln, ny / ln
            pa = [x * nx + y * ny for x, y in a]
            pb = [x * nx + y * ny for x, y in b]
            if max(pa) <= min(pb) + EPS or max(pb) <= min(pa) + EPS:
                return False
    return True


def sample_points(e):
    """Points along a line, circle, arc, polyline or solid, at most 0.25 drawing units apart."""
    t = e.dxftype()
    if t == "LINE":
        a, b = e.dxf.start, e.dxf.end
        n = max(1, int(math.dist((a.x, a.y), (b.x, b.y)) / 0.25))
        return [(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n) for i in range(n + 1)]
    if t in ("CIRCLE", "ARC"):
        c, r = e.dxf.center, e.dxf.radius
        if t == "CIRCLE":
            a0, a1 = 0.0, 360.0
        else:
            a0, a1 = e.dxf.start_angle, e.dxf.end_angle
            if a1 < a0:
                a1 += 360.0
        n = max(4, int(math.radians(a1 - a0) * r / 0.25))
        return [
            (c.x + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             c.y + r * math.sin(math.radians(a0 + (a1 - a0) * i / n)))
            for i in range(n + 1)
        ]
    if t in ("LWPOLYLINE", "POLYLINE", "SOLID"):
        box = bbox.extents([e])
        return [(box.extmin.x, box.extmin.y), (box.extmax.x, box.extmax.y)]
    box = bbox.extents([e])
    if not box.has_data:
        return []
    return [(box.extmin.x, box.extmin.y), (box.extmax.x, box.extmax.y)]


def closed_rects(msp, layer):
    out = []
    for e in msp.query("LWPOLYLINE POLYLINE"):
        if e.dxf.layer != layer or not e.is_closed:
            continue
        box = bbox.extents([e])
        out.append((box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
    out.sort(key=lambda r: (r[2] - r[0]) * (r[3] - r[1]), reverse=True)
    return out


def inside(p, area):
    return area[0] - EPS <= p[0] <= area[2] + EPS and area[1] - EPS <= p[1] <= area[3] + EPS


def strictly_inside(p, area):
    return area[0] + EPS < p[0] < area[2] - EPS and area[1] + EPS < p[1] < area[3] - EPS


def dim_format(value, dec):
    return "%.*f" % (dec, value)


def _point_in_convex(p, poly):
    sign = 0
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        cross = (x2 - x1) * (p[1] - y1) - (y2 - y1) * (p[0] - x1)
        if abs(cross) <= EPS:
            continue
        s = 1 if cross > 0 else -1
        if sign and s != sign:
            return False
        sign = s
    return True


def _segment_distance(p, a, b):
    vx, vy = b[0] - a[0], b[1] - a[1]
    ll = vx * vx + vy * vy
    t = 0.0 if ll < EPS * EPS else max(0.0, min(1.0, ((p[0] - a[0]) * vx + (p[1] - a[1]) * vy) / ll))
    return math.hypot(p[0] - a[0] - t * vx, p[1] - a[1] - t * vy)


def _circle_crosses(centre, r, poly):
    """True when the circle's curve passes through the inside of a convex polygon."""
    if _point_in_convex(centre, poly):
        near = 0.0
    else:
        near = min(_segment_distance(centre, poly[i], poly[(i + 1) % len(poly)])
                   for i in range(len(poly)))
    far = max(math.hypot(x - centre[0], y - centre[1]) for x, y in poly)
    return near < r - EPS and far > r + EPS


def _arc_segments(e):
    c, r = e.dxf.center, e.dxf.radius
    a0, a1 = e.dxf.start_angle, e.dxf.end_angle
    if a1 < a0:
        a1 += 360.0
    n = max(8, int(math.radians(a1 - a0) * 90))
    pts = [(c.x + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
            c.y + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
    return list(zip(pts, pts[1:]))


def crossed_dimension_texts(doc, msp):
    """Dimension texts run through by a line, circle or arc of model space or by a line of a
    dimension's geometry block: (text, crossing entity) pairs."""
    dim_texts = []  # (text, corners, box)
    segments = []  # (label, a, b)
    circles = []  # (label, centre, radius)
    for e in msp:
        t = e.dxftype()
        label = "%s %s" % (t, e.dxf.handle)
        if t == "DIMENSION":
            for g in e.get_geometry_block() or []:
                if g.dxftype() == "MTEXT":
                    s, corners = mtext_box(doc, g)
                    xs, ys = [p[0] for p in corners], [p[1] for p in corners]
                    dim_texts.append((s, corners, (min(xs), min(ys), max(xs), max(ys))))
                elif g.dxftype() == "LINE":
                    segments.append((label + " line", (g.dxf.start.x, g.dxf.start.y),
                                     (g.dxf.end.x, g.dxf.end.y)))
        elif t == "LINE":
            segments.append((label, (e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)))
        elif t == "CIRCLE":
            circles.append((label, (e.dxf.center.x, e.dxf.center.y), e.dxf.radius))
        elif t == "ARC":
            for a, b in _arc_segments(e):
                segments.append((label, a, b))
    out = []
    for s, corners, box in dim_texts:
        for label, a, b in segments:
            if max(a[0], b[0]) < box[0] or min(a[0], b[0]) > box[2] or \
                    max(a[1], b[1]) < box[1] or min(a[1], b[1]) > box[3]:
                continue
            if polygon_overlap([a, b], corners):
                out.append([s, label])
        for label, c, r in circles:
            if c[0] + r < box[0] or c[0] - r > box[2] or c[1] + r < box[1] or c[1] - r > box[3]:
                continue
            if _circle_crosses(c, r, corners):
                out.append([s, label])
    return out


def _polygon_segment_distance(poly, a, b):
    if polygon_overlap([a, b], poly) or _point_in_convex(a, poly):
        return 0.0
    d = min(_segment_distance(p, a, b) for p in poly)
    for i in range(len(poly)):
        p, q = poly[i], poly[(i + 1) % len(poly)]
        d = min(d, _segment_distance(a, p, q), _segment_distance(b, p, q))
    return d


class _DimLine:
    """A dimension's text and its dimension line along the unit vector u from e1 (t = 0)."""

    def __init__(self, doc, e):
        p1, p2, e2 = e.dxf.defpoint2, e.dxf.defpoint3, e.dxf.defpoint
        if e.dimtype == 1:
            ux, uy = p2.x - p1.x, p2.y - p1.y
        else:
            a = math.radians(e.dxf.get("angle", 0.0))
            ux, uy = math.cos(a), math.sin(a)
        ln = math.hypot(ux, uy) or 1.0
        self.u = (ux / ln, uy / ln)
        t1 = (p1.x - e2.x) * self.u[0] + (p1.y - e2.y) * self.u[1]
        self.o = (e2.x + t1 * self.u[0], e2.y + t1 * self.u[1])  # e1
        self.span = sorted((0.0, -t1))
        self.own = list(self.span)  # with the arrows' tails
        self.full = list(self.span)  # with the run-on lines
        self.origins = [(p1.x, p1.y), (p2.x, p2.y)]
        self.text = None
        # The drawn pieces: extension lines, the pieces on the dimension line (the line and the
        # arrows' tails), the arrowheads and the run-on lines of model space.
        self.extension_lines, self.line_pieces, self.arrows, self.run_ons = [], [], [], []
        for g in e.get_geometry_block() or []:
            if g.dxftype() == "MTEXT":
                s, corners = mtext_box(doc, g)
                self.text = (s, corners, g.dxf.char_height)
            elif g.dxftype() == "LINE":
                piece = [(g.dxf.start.x, g.dxf.start.y), (g.dxf.end.x, g.dxf.end.y)]
                if self._extend(self.own, g.dxf.start, g.dxf.end, touching=False):
                    self.line_pieces.append(piece)
                else:
                    self.extension_lines.append(piece)
            elif g.dxftype() == "SOLID":
                corners = []
                for v in g.vertices():
                    if not any(math.dist((v.x, v.y), c) < EPS for c in corners):
                        corners.append((v.x, v.y))
                self.arrows.append(corners)

    def along(self, p):
        return (p[0] - self.o[0]) * self.u[0] + (p[1] - self.o[1]) * self.u[1]

    def off(self, p):
        return abs(-(p[0] - self.o[0]) * self.u[1] + (p[1] - self.o[1]) * self.u[0])

    def _extend(self, interval, a, b, touching):
        a, b = (a.x, a.y), (b.x, b.y)
        if self.off(a) > 1e-6 or self.off(b) > 1e-6:
            return False
        ta, tb = sorted((self.along(a), self.along(b)))
        if touching and not any(abs(t - end) < 1e-6 for t in (ta, tb) for end in self.span):
            return False
        interval[0], interval[1] = min(interval[0], ta), max(interval[1], tb)
        return True

    def run_on(self, line):
        if self._extend(self.full, line.dxf.start, line.dxf.end, touching=True):
            self.own[0], self.own[1] = min(self.own[0], self.full[0]), max(self.own[1], self.full[1])
            self.run_ons.append([(line.dxf.start.x, line.dxf.start.y),
                                 (line.dxf.end.x, line.dxf.end.y)])

    def point(self, t):
        return (self.o[0] + t * self.u[0], self.o[1] + t * self.u[1])

    def distance(self, corners, interval):
        return _polygon_segment_distance(corners, self.point(interval[0]), self.point(interval[1]))


def dimension_lines(doc, msp):
    dims = [_DimLine(doc, e) for e in msp.query("DIMENSION")]
    for line in msp.query("LINE"):
        for d in dims:
            d.run_on(line)
    return [d for d in dims if d.text is not None]


def _segments_cross(a, b, c, d):
    def orient(p, q, r):
        v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
        return 0 if abs(v) <= EPS * EPS else (1 if v > 0 else -1)
    return orient(a, b, c) * orient(a, b, d) < 0 and orient(c, d, a) * orient(c, d, b) < 0


def _edges(shape):
    if len(shape) == 2:
        return [(shape[0], shape[1])]
    return [(shape[i], shape[(i + 1) % len(shape)]) for i in range(len(shape))]


def _shape_distance(p, q):
    """The distance between two shapes, each a segment (two points) or a convex polygon."""
    for shape, other in ((p, q), (q, p)):
        if len(other) > 2 and any(_point_in_convex(v, other) for v in shape):
            return 0.0
    d = float("inf")
    for a, b in _edges(p):
        for c, e in _edges(q):
            if _segments_cross(a, b, c, e):
                return 0.0
            d = min(d, _segment_distance(a, c, e), _segment_distance(b, c, e),
                    _segment_distance(c, a, b), _segment_distance(e, a, b))
    return d


def _shortened(seg, by):
    """The segment with by taken off each end (a point where it is shorter than that)."""
    (ax, ay), (bx, by_) = seg
    ln = math.hypot(bx - ax, by_ - ay)
    if ln <= 2 * by:
        m = ((ax + bx) / 2, (ay + by_) / 2)
        return [m, m]
    ux, uy = (bx - ax) / ln, (by_ - ay) / ln
    return [(ax + ux * by, ay + uy * by), (bx - ux * by, by_ - uy * by)]


def dimension_crossings(doc, msp, gap=0.25):
    """Dimension texts, dimension lines and run-on lines that cross or touch (come nearer than
    gap) another dimension's extension line, dimension line, arrowhead or run-on line:
    (text, which piece, the other dimension's text, which of its pieces). A line's ends are
    left out by gap, where it meets its own extension lines and a chained neighbour's; the
    pieces on a neighbour's dimension line, where the two share one line, are part of the
    chain."""
    dims = dimension_lines(doc, msp)
    out = []
    for d in dims:
        s, corners, _ = d.text
        own = [("text", corners), ("line", _shortened([d.point(d.span[0]), d.point(d.span[1])], gap))]
        own += [("run-on", _shortened(r, gap)) for r in d.run_ons]
        for other in dims:
            if other is d:
                continue
            same_line = abs(d.u[0] * other.u[1] - d.u[1] * other.u[0]) < 1e-9 and \
                d.off(other.o) < 1e-6
            theirs = [("extension line", x) for x in other.extension_lines]
            if not same_line:
                theirs += [("dimension line", x) for x in other.line_pieces]
                theirs += [("arrowhead", x) for x in other.arrows]
                theirs += [("run-on", x) for x in other.run_ons]
            for kind, shape in own:
                for other_kind, other_shape in theirs:
                    if _shape_distance(shape, other_shape) < gap:
                        out.append([s, kind, other.text[0], other_kind])
                        break
    return out


def misplaced_dimension_texts(doc, msp):
    """Dimension texts away from their own dimension line or nearer another's."""
    dims = dimension_lines(doc, msp)
    out = []
    for d in dims:
        s, corners, h = d.text
        own = d.distance(corners, d.own)
        ts = [d.along(p) for p in corners]
        under = d.full[0] - 1e-6 <= min(ts) and max(ts) <= d.full[1] + 1e-6
        if not (d.distance(corners, d.span) <= 2 * h or (under and own <= 2 * h)):
            out.append([s, round(own, 3), "", None])
            continue
        for other in dims:
            if other is d:
                continue
            theirs = other.distance(corners, other.full)
            if theirs <= own + 1e-9:
                out.append([s, round(own, 3), other.text[0], round(theirs, 3)])
    return out


def chain_order(doc, msp):
    """Chained dimensions whose texts stand in another order than their spans."""
    dims = dimension_lines(doc, msp)
    out = []
    for i, a in enumerate(dims):
        for b in dims[i + 1:]:
            if abs(a.u[0] * b.u[1] - a.u[1] * b.u[0]) > 1e-9:
                continue
            shared = [p for p in a.origins for q in b.origins if math.dist(p, q) < 1e-6]
            if not shared:
                continue
            # Along a's line, from the shared origin: the spans' middles and the texts'.
            base = a.along(shared[0])
            mid_a, mid_b = (sum(a.along(p) for p in d.origins) / 2 - base for d in (a, b))
            if mid_a * mid_b >= 0:
                continue  # both spans on one side: not a chain
            text_a, text_b = (sum(a.along(p) for p in d.text[1]) / len(d.text[1]) for d in (a, b))
            if (text_a - text_b) * (mid_a - mid_b) <= 0:
                out.append([a.text[0], b.text[0]])
    return out


def header_dimensions(doc, msp):
    """Where the header's dimension settings differ from those the dimensions are drawn with."""
    out = []
    header = doc.header
    for e in msp.query("DIMENSION"):
        style = doc.dimstyles.get(e.dxf.dimstyle)
        ovr = e.override()
        drawn = {"$DIMTXT": ovr.get("dimtxt", style.dxf.get("dimtxt", 2.5)),
                 "$DIMASZ": ovr.get("dimasz", style.dxf.get("dimasz", 2.5)),
                 "$DIMGAP": ovr.get("dimgap", style.dxf.get("dimgap", 0.625))}
        for g in e.get_geometry_block() or []:
            if g.dxftype() == "MTEXT":
                drawn["$DIMTXT"] = g.dxf.char_height
        for name, value in drawn.items():
            given = header.get(name, None)
            if given is None or abs(given - value) > 1e-9:
                out.append([e.dxf.handle, name, given, value])
    return out


def main():
    doc = ezdxf.readfile(sys.argv[1])
    mode = sys.argv[2]
    msp = doc.modelspace()
    if mode == "header":
        json.dump({"header_dimensions": header_dimensions(doc, msp)}, sys.stdout)
        return
    report = {"audit_errors": len(doc.audit().errors), "outside": [], "overlaps": [],
              "in_title_block": [], "dimension_texts": []}

    if mode == "border":
        rects = closed_rects(msp, FRAME_LAYER)
        area = rects[0]
        corner = (area[2], area[1])
        titles = [r for r in rects[1:]
                  if abs(r[2] - corner[0]) < 1e-6 and abs(r[1] - corner[1]) < 1e-6]
        title = titles[0] if titles else None
        report["title_block"] = title
        sheet_edges = closed_rects(msp, "0")
        sheet_edge = sheet_edges[0] if sheet_edges else None
    else:
        lo, hi = doc.header["$LIMMIN"], doc.header["$LIMMAX"]
        area = (lo[0], lo[1], hi[0], hi[1])
        title = None
        sheet_edge = None

    texts = []  # (label, corners)
    for e in msp:
        t = e.dxftype()
        label = "%s %s" % (t, e.dxf.handle)
        if t == "MTEXT":
            s, corners = mtext_box(doc, e)
            texts.append((s, corners, e.dxf.layer == "文本"))
            pts = corners
        elif t == "TEXT":
            s, corners = text_box(doc, e)
            texts.append((s, corners, e.dxf.layer == "文本"))
            pts = corners
        elif t == "DIMENSION":
            pts = []
            block = e.get_geometry_block()
            shown = None
            for g in block or []:
                if g.dxftype() == "MTEXT":
                    s, corners = mtext_box(doc, g)
                    texts.append((s, corners, False))
                    pts.extend(corners)
                    shown = s
                else:
                    pts.extend(sample_points(g))
            style = doc.dimstyles.get(e.dxf.dimstyle)
            ovr = e.override()
            lfac = ovr.get("dimlfac", style.dxf.get("dimlfac", 1.0))
            dec = ovr.get("dimdec", style.dxf.get("dimdec", 0))
            want = dim_format(e.get_measurement() * lfac, dec)
            # The value is the dimension's explicit text (a viewer that ignores the linear
            # factor shows that), and its geometry block shows the same.
            given = e.dxf.get("text", "")
            if given in ("", "<>") or given.replace("<>", want) != want or shown != want:
                report["dimension_texts"].append([label, given, shown, want])
        else:
            pts = sample_points(e)
        if t in ("LWPOLYLINE", "POLYLINE") and sheet_edge is not None:
            box = bbox.extents([e])
            if (abs(box.extmin.x - sheet_edge[0]) < 1e-6 and abs(box.extmax.x - sheet_edge[2]) < 1e-6
                    and abs(box.extmin.y - sheet_edge[1]) < 1e-6
                    and abs(box.extmax.y - sheet_edge[3]) < 1e-6):
                continue  # the sheet's edge lies outside its border by design
        for p in pts:
            if not inside(p, area):
                report["outside"].append([label, round(p[0], 3), round(p[1], 3)])
                break
        if title is not None:
            frame_part = (t in ("LWPOLYLINE", "POLYLINE")) or (t == "MTEXT" and e.dxf.layer == "文本")
            if t == "LINE" and e.dxf.layer == "0" and all(inside(p, title) for p in pts):
                frame_part = True  # a rule of the title block's table
            if not frame_part:
                if t in ("MTEXT", "TEXT"):
                    hit = polygon_overlap(pts, rotated_box(title[0], title[1], title[2] - title[0],
                                                           title[3] - title[1], 0, 0, 0))
                else:
                    hit = any(strictly_inside(p, title) for p in pts)
                if hit:
                    report["in_title_block"].append(label)

    for i in range(len(texts)):
        for j in range(i + 1, len(texts)):
            if polygon_overlap(texts[i][1], texts[j][1]):
                report["overlaps"].append([texts[i][0], texts[j][0]])
    report["crossed_dimension_texts"] = crossed_dimension_texts(doc, msp)
    report["misplaced_dimension_texts"] = misplaced_dimension_texts(doc, msp)
    report["chain_order"] = chain_order(doc, msp)
    report["dimension_crossings"] = dimension_crossings(doc, msp)
    report["header_dimensions"] = header_dimensions(doc, msp)
    json.dump(report, sys.stdout, ensure_ascii=False)


main()
