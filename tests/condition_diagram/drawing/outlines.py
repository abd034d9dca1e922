"""The outlines of a condition-diagram DXF as ezdxf reads them, for the tests that check one
outline against another: lines, arcs, half-ellipses and circles on the outline layer
"设备轮廓线", and the lines of the tray symbols (block references), each as a piece of straight
segments at full size (the drawing's paper millimetres times its scale).

    pieces = outlines.read(msp, count, scale)
    outlines.crossings(pieces, keep=lambda p: p[1] < tangent)   # [] when none cross
    outlines.distance(a, b)                                     # the least gap, 0 where they meet

Two outlines cross where a segment of one runs through a segment of the other; touching at an
end of either (a pipe standing on the head, a wall meeting the base) is not crossing, nor is
running along it (the skirt's wall over the head's straight flange).
"""
import math

OUTLINE = "设备轮廓线"
# How near an end of a piece a meeting counts as touching, full-size mm.
END_TOUCH = 0.5


class Piece:
    """One outline: its kind, its segments, its ends and, for a circle, its centre and
    radius; `tray` for the lines of a tray symbol."""

    def __init__(self, kind, points, closed=False, circle=None, tray=False, handle=""):
        self.kind = kind
        self.points = points
        self.segments = list(zip(points, points[1:]))
        if closed:
            self.segments.append((points[-1], points[0]))
        self.ends = [] if closed else [points[0], points[-1]]
        self.circle = circle
        self.tray = tray
        self.handle = handle
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def __repr__(self):
        x1, y1, x2, y2 = self.box
        return "%s %s (%.1f,%.1f)-(%.1f,%.1f)" % (self.kind, self.handle, x1, y1, x2, y2)


def _arc_points(cx, cy, r, a0, a1, n):
    sweep = (a1 - a0) % (2 * math.pi)
    if sweep <= 0:
        sweep += 2 * math.pi
    return [(cx + r * math.cos(a0 + sweep * i / n), cy + r * math.sin(a0 + sweep * i / n))
            for i in range(n + 1)]


def piece_of(e, k, tray=False):
    """The piece of one entity at full size (coordinates times k), or None."""
    t = e.dxftype()
    h = e.dxf.handle or ""
    if t == "LINE":
        a, b = e.dxf.start, e.dxf.end
        return Piece("LINE", [(a.x * k, a.y * k), (b.x * k, b.y * k)], tray=tray, handle=h)
    if t == "ARC":
        c = e.dxf.center
        return Piece("ARC", _arc_points(c.x * k, c.y * k, e.dxf.radius * k,
                                        math.radians(e.dxf.start_angle),
                                        math.radians(e.dxf.end_angle), 128), tray=tray, handle=h)
    if t == "CIRCLE":
        c = e.dxf.center
        r = e.dxf.radius * k
        pts = _arc_points(c.x * k, c.y * k, r, 0, 2 * math.pi, 512)[:-1]
        return Piece("CIRCLE", pts, closed=True, circle=((c.x * k, c.y * k), r), tray=tray,
                     handle=h)
    if t == "ELLIPSE":
        pts = [(p.x * k, p.y * k) for p in e.flattening(0.01)]
        return Piece("ELLIPSE", pts, tray=tray, handle=h)
    return None


def read(msp, count, scale):
    """The outlines among the first `count` entities of model space (the column's), at full
    size: the outline layer's lines, arcs, ellipses and circles, and the tray symbols' lines."""
    out = []
    for i, e in enumerate(msp):
        if i >= count:
            break
        if e.dxftype() == "INSERT":
            for v in e.virtual_entities():
                p = piece_of(v, scale, tray=True)
                if p:
                    out.append(p)
        elif e.dxf.layer == OUTLINE:
            p = piece_of(e, scale)
            if p:
                out.append(p)
    return out


def _side(p, q, r):
    return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])


def _meet(a, b, c, d):
    """Where the segments a-b and c-d cross through each other, or None (parallel or
    collinear segments do not cross)."""
    d1, d2 = _side(c, d, a), _side(c, d, b)
    d3, d4 = _side(a, b, c), _side(a, b, d)
    if ((d1 > 0 and d2 < 0) or (d1 < 0 and d2 > 0)) and \
            ((d3 > 0 and d4 < 0) or (d3 < 0 and d4 > 0)):
        t = d1 / (d1 - d2)
        return (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))
    return None


def _near_end(p, piece):
    return any(math.hypot(p[0] - e[0], p[1] - e[1]) <= END_TOUCH for e in piece.ends)


def _boxes_meet(a, b, gap=0.0):
    return a[0] <= b[2] + gap and b[0] <= a[2] + gap and a[1] <= b[3] + gap and b[1] <= a[3] + gap


def crossings(pieces, keep=lambda p: True):
    """Pairs of pieces that cross where keep(point) holds, with the point: [(a, b, point)]."""
    out = []
    for i, a in enumerate(pieces):
        for b in pieces[i + 1:]:
            if not _boxes_meet(a.box, b.box) or (a.tray and b.tray):
                continue
            for s in a.segments:
                hit = None
                for t in b.segments:
                    p = _meet(s[0], s[1], t[0], t[1])
                    if p and keep(p) and not _near_end(p, a) and not _near_end(p, b):
                        hit = p
                        break
                if hit:
                    out.append((a, b, hit))
                    break
    return out


def point_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy))


def segment_distance(a, b, c, d):
    if _meet(a, b, c, d):
        return 0.0
    return min(point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b),
               point_segment(d, a, b))


def distance(a, b):
    """The least gap between two pieces, 0 where they meet."""
    best = math.inf
    for s in a.segments:
        sb = (min(s[0][0], s[1][0]), min(s[0][1], s[1][1]), max(s[0][0], s[1][0]),
              max(s[0][1], s[1][1]))
        if not _boxes_meet(sb, b.box, best):
            continue
        for t in b.segments:
            best = min(best, segment_distance(s[0], s[1], t[0], t[1]))
    return best


def box_piece(box):
    """A text's box (x1, y1, x2, y2, full size) as a closed piece."""
    x1, y1, x2, y2 = box
    return Piece("BOX", [(x1, y1), (x2, y1), (x2, y2), (x1, y2)], closed=True)


def box_distance(box, piece):
    """The least gap between a box and a piece, 0 where the piece runs into the box."""
    x1, y1, x2, y2 = box
    for p in piece.points:
        if x1 <= p[0] <= x2 and y1 <= p[1] <= y2:
            return 0.0
    return distance(box_piece(box), piece)
