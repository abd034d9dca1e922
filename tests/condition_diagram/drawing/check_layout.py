"""Reads a condition-diagram DXF with ezdxf and checks where its entities lie on the sheet.

usage: check_layout.py DRAWING TEMPLATE FRAME_BLOCK INSERT_X INSERT_Y COLUMN_COUNT [FONTS]
       check_layout.py --serve   (one JSON array of those arguments a line on standard input,
                                  one JSON report a line on standard output)

The first COLUMN_COUNT entities of model space are the column (the run adds them before the
frame's parts). The frame's boxes come from the template's frame block moved to the
insertion point: the inner border (the largest closed outline), the tables (the other closed
outlines) and the notes block qvd. Prints JSON:
  audit_errors   ezdxf's audit
  outside        column entities not inside the inner border
  too_close      column entities less than 5 mm from a table or the notes
  overlaps       pairs of texts (model space and dimension texts) whose boxes overlap, two
                 column labels side by side closer than WORD_GAP of their height
  texts          every model-space text
  dimension_texts  dimensions whose explicit text or drawn text is not their full-size
                   length (the measured length times the n of their style qv1-<n>, no
                   decimals), a diameter's after its sign
  crossed        dimension texts that a line, circle, arc, ellipse or polyline of model space
                 runs through, the lines of block references (the tray symbols) included, or
                 a line or arrowhead of any dimension: its extension lines, dimension line and
                 run-on lines; of the text's own dimension its extension lines, not its line
                 and arrowheads, which the text stands beside
  chain_texts    texts of the dimension chain (collinear dimension lines beside the shell)
                 not level with their own span (the text's middle past an end of its line) or
                 whose middle lies as near another dimension's line as its own; a skirt line
                 over the bottom head's counts as the same line
  texts_off_line dimension texts whose middle lies as near another dimension's line as its
                 own (the davit's and the diameters' too), each line as drawn, its run-on
                 lines past outside arrowheads too; a skirt line over the bottom head's counts
                 as the same line
  texts_by_lines dimension texts whose box comes nearer another dimension's line than its
                 own line (each line as drawn, as texts_off_line measures them): squeezed
                 between two lines, the text's edge by the other line reads with it; the
                 davit's marked "davit "
  base_width     the skirt base width's text not on its line: its middle as near the base
                 line's level as its own line's, where it reads on the base line, or its
                 middle neither beside the line as drawn (BASE_WIDTH_LIFT off it) nor level
                 with it past an end
  davit_texts    the davit's height text not beside its own line (its middle past an end)
  diameter_texts manhole and handhole diameter texts more than DIAMETER_REACH from their
                 circle, and circle sizes of which no circle has its diameter dimensioned
                 unless the nozzle table's manhole row gives the size
  diameters_read diameter texts without the diameter sign, with their middle not between the
                 lines above and below their circle (tray, tangent or skirt-base lines), or
                 nearer another text than a third of their height
  labels_crossed column labels (tray numbers, manhole labels, nozzle tags) that a line,
                 circle, arc, ellipse or polyline of model space runs through (the shell, the
                 heads, the nozzles, the manhole circles), a line of a tray symbol (plate,
                 weir, downcomer), or a dimension's line, extension line or arrowhead; not the
                 centre lines, which the labels stand beside by design. A label wholly inside
                 a circle is clear of it.
  small_labels   column labels under 1.8 mm high, or not 130 mm at full size where that
                 gives 1.8 mm or more on paper
  trays_far      tray numbers whose middle is not nearer their own tray line (the level of
                 their tray symbol) than any other tray line
  tags_astray    nozzle tags whose middle is not nearer their own nozzle's flange than any
                 other nozzle's, and pairs of tags on one side of the column that read in the
                 other order than their nozzles stand
  trays_between  tray numbers whose middle is more than half as far, by height, from their
                 own tray line as from a neighbour's
  labels_far     column labels more than LABEL_REACH from what they name: a tray number from
                 its tray line (wall to wall), a manhole label from its mark (the circle and
                 its centre line), a tag from its nozzle
  labels_past    column labels beyond the davit (at its height, further out than its leftmost
                 dimension), or
                 with another feature's dimension line (its line, run-on lines or arrowheads)
                 between them and what they name
  manholes_by_flanges  manhole labels whose middle is not clearly further from a nozzle's
                 flange than that nozzle's own tag's middle (FLANGE_MARGIN times as far at
                 least), so that the line reads as the manhole's nozzle
  trays_by_flanges  tray numbers outside the shell level with a side nozzle's flange (their box
                 across the flange's height) whose middle is nearer the flange than that
                 nozzle's own tag's middle, where the number reads as the nozzle's tag
  diameters_by_flanges  manhole diameter texts whose box stands nearer a nozzle's flange
                 than their own circle, or within half a text height of a nozzle's tag, where
                 they read as the nozzle's size
  labels_on_circles  manhole labels between two trays over their own circle (their box into
                 its disc), where they stand on its dimension line and arrows, though the
                 lanes beside the shell have room (in the top, bottom and skirt spaces the
                 nozzles, the davit and their tags may take it)
  labels_on_outside_arrows  column labels on the arrowheads LibreCAD turns outside a
                 diameter dimension whose line is shorter than 2.5 arrows: it draws them
                 outside the circle, each an arrow's length beyond its end of the line,
                 where it would land on a label beside the circle; the drawing keeps the
                 labels off that place also where the text is wider than the line (the
                 text LibreCAD pushes across the circle), and so does the check
  trays_on_diameters  tray numbers outside the shell with their middle in the box that the
                 diameter texts of manholes between two trays take (where two or more stand
                 alike beside their circles, the column they stand in; else where the one
                 stands), moved to another circle of its size between two trays that goes
                 without its own: there the number reads as that manhole's size among the
                 other manholes' ("Ø150" "Ø150" "10" "11"); inside the shell a number stands
                 where tray numbers stand, by its own line, and reads as one
  trays_past_post  tray numbers beyond the davit's post: at the height of the davit's height
                 dimension, their middle further out than the post's axis (where that
                 dimension starts)
  labels_beyond_tags  tray numbers and manhole labels level with a nozzle's flange (their box
                 across the flange's height) further out than that nozzle's tag, where they
                 read as its tag (two nozzles at one height have their tags side by side,
                 each nearer its own flange: tags_astray)

The column's labels are measured as wide as the wider of LibreCAD and the drawing's CJK font,
the Source Han Sans SC files in FONTS (the run folder's fonts/), draws each character: the
font's em 1/0.72 of the text height, as the program's own plot draws it, the wider of its
regular and bold advances.
"""
import json
import math
import os
import re
import struct
import sys

import ezdxf
from ezdxf import bbox

CLEARANCE = 5.0
TOL = 1e-6
# Width of a Latin character in heights: LibreCAD, the widest reader known, inks no text of
# the drawing wider (M one height with the space after it, N, T and 4 8/9, L and the other
# digits 7/9, a table cell such as "Ø219.0×8.0" 0.87 a character).
LATIN_ADVANCE = 0.875
# Two labels side by side are at least this many heights apart, to read as two words.
WORD_GAP = 0.5
# How far a diameter text may stand from its circle, paper mm.
DIAMETER_REACH = 8.0
# How far a dimension's arrowhead stands off its line either way, paper mm: a sixth of the
# 3 mm arrow.
ARROW_HALF_WIDTH = 0.5
# A dimension's arrow length, paper mm.
ARROW_SIZE = 3.0
# How far a label may stand from what it names, paper mm.
LABEL_REACH = 15.0
# How much further from a nozzle's flange than the nozzle's own tag a manhole label stands at
# least, so that the tag, not the label, reads as the nozzle's.
FLANGE_MARGIN = 1.25
# How far the middle of the base width's text stands off its line beside it, paper mm: the
# dimension text gap and half the 3.5 mm text height.
BASE_WIDTH_LIFT = 1.0 + 3.5 / 2
# A grouped chain text: n equal spans and their total.
GROUPED = re.compile(r"^(\d+)×([0-9.]+)=(\d+)$")


# The CJK font's em against the text height, and the smallest label height on paper.
EM_PER_HEIGHT = 1 / 0.72
LEAST_LABEL = 1.8
LABEL_HEIGHT = 130.0


def latin_units(c):
    return LATIN_ADVANCE if ord(c) < 0x2E80 else 1.0


def font_advances(path):
    """The advance width of every BMP character of an OpenType font, in ems."""
    with open(path, "rb") as f:
        data = f.read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = off
    units = struct.unpack(">H", data[tables["head"] + 18:tables["head"] + 20])[0]
    metrics = struct.unpack(">H", data[tables["hhea"] + 34:tables["hhea"] + 36])[0]
    hmtx = tables["hmtx"]
    cmap = tables["cmap"]
    glyphs = {}
    for i in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
        _, _, off = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        o = cmap + off
        if struct.unpack(">H", data[o:o + 2])[0] != 4:
            continue
        n2 = struct.unpack(">H", data[o + 6:o + 8])[0]
        n = n2 // 2
        ends = struct.unpack(">%dH" % n, data[o + 14:o + 14 + n2])
        starts = struct.unpack(">%dH" % n, data[o + 16 + n2:o + 16 + 2 * n2])
        deltas = struct.unpack(">%dh" % n, data[o + 16 + 2 * n2:o + 16 + 3 * n2])
        ranges = o + 16 + 3 * n2
        offsets = struct.unpack(">%dH" % n, data[ranges:ranges + n2])
        for k in range(n):
            for ch in range(starts[k], min(ends[k], 0x2E7F) + 1):
                if offsets[k] == 0:
                    g = (ch + deltas[k]) & 0xFFFF
                else:
                    a = ranges + 2 * k + offsets[k] + 2 * (ch - starts[k])
                    g = struct.unpack(">H", data[a:a + 2])[0]
                    g = (g + deltas[k]) & 0xFFFF if g else 0
                glyphs.setdefault(ch, g)
        break

    def advance(g):
        g = min(g, metrics - 1)
        return struct.unpack(">H", data[hmtx + 4 * g:hmtx + 4 * g + 2])[0] / units

    return {ch: advance(g) for ch, g in glyphs.items() if g}


_FONTS = {}


def label_widths(fonts_dir):
    """Width of a label's character in heights: the wider of LibreCAD's and the CJK font's."""
    if fonts_dir not in _FONTS:
        cjk = {}
        for name in ("SourceHanSansSC-Regular.otf", "SourceHanSansSC-Bold.otf"):
            for ch, a in font_advances(os.path.join(fonts_dir, name)).items():
                cjk[ch] = max(cjk.get(ch, 0.0), a * EM_PER_HEIGHT)
        _FONTS[fonts_dir] = cjk
    cjk = _FONTS[fonts_dir]
    return lambda c: max(latin_units(c), cjk.get(ord(c), 0.0))


def text_box(text, height, x, y, attachment, rotation_deg, units=latin_units):
    """The box of a text, units(c) of its height per character (LATIN_ADVANCE for a Latin
    one and a full height for a CJK one unless told), lines 1.6 heights apart."""
    lines = text.replace("\\P", "\n").split("\n")
    w = max(sum(units(c) for c in line) for line in lines) * height
    h = height * (len(lines) * 1.6 - 0.6)
    if attachment:
        col, row = (attachment - 1) % 3, (attachment - 1) // 3
        x0, y0 = -w * col / 2.0, -h + h * row / 2.0
    else:
        x0, y0 = 0.0, 0.0
    a = math.radians(rotation_deg)
    cs, sn = math.cos(a), math.sin(a)
    xs, ys = [], []
    for dx in (x0, x0 + w):
        for dy in (y0, y0 + h):
            xs.append(x + dx * cs - dy * sn)
            ys.append(y + dx * sn + dy * cs)
    return [min(xs), min(ys), max(xs), max(ys)]


def mtext_of(e):
    return e.plain_text()


def box_of_text(e, dx=0.0, dy=0.0, units=latin_units):
    if e.dxftype() == "MTEXT":
        p = e.dxf.insert
        rot = e.get_rotation()
        return text_box(mtext_of(e), e.dxf.char_height, p.x + dx, p.y + dy,
                        e.dxf.get("attachment_point", 1), rot, units)
    p = e.dxf.insert
    return text_box(e.dxf.text, e.dxf.height, p.x + dx, p.y + dy, 0, e.dxf.get("rotation", 0.0))


def union(boxes):
    boxes = [b for b in boxes if b]
    if not boxes:
        return None
    return [min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes)]


def plain_box(e):
    b = bbox.extents([e])
    if not b.has_data:
        return None
    return [b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y]


def dimension_parts(doc, dim):
    """The dimension's geometry block: its texts and the box of everything."""
    block = doc.blocks.get(dim.dxf.geometry)
    texts, boxes = [], []
    for g in block:
        if g.dxftype() in ("MTEXT", "TEXT"):
            b = box_of_text(g)
            texts.append((mtext_of(g) if g.dxftype() == "MTEXT" else g.dxf.text, b))
            boxes.append(b)
        else:
            boxes.append(plain_box(g))
    return texts, union(boxes)


def entity_box(doc, e, units=latin_units):
    t = e.dxftype()
    if t in ("MTEXT", "TEXT"):
        return box_of_text(e, units=units)
    if t == "DIMENSION":
        return dimension_parts(doc, e)[1]
    return plain_box(e)


def overlap(a, b, gap=0.0, x_gap=None):
    xg = gap if x_gap is None else x_gap
    return (a[0] < b[2] + xg - TOL and b[0] < a[2] + xg - TOL and
            a[1] < b[3] + gap - TOL and b[1] < a[3] + gap - TOL)


def frame_boxes(tpl, frame_name, ix, iy):
    frame = tpl.blocks.get(frame_name)
    outlines = []
    notes = []
    for e in frame:
        if e.dxftype() == "LWPOLYLINE" and e.closed and e.dxf.layer == "设备轮廓线":
            pts = [(p[0] + ix, p[1] + iy) for p in e.get_points("xy")]
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            outlines.append([min(xs), min(ys), max(xs), max(ys)])
        elif e.dxftype() == "INSERT" and e.dxf.name == "qvd":
            q = e.dxf.insert
            notes.append(union([box_of_text(t, q.x + ix, q.y + iy)
                                for t in tpl.blocks.get("qvd")
                                if t.dxftype() in ("TEXT", "MTEXT")]))
    outlines.sort(key=lambda b: (b[2] - b[0]) * (b[3] - b[1]), reverse=True)
    return outlines[0], outlines[1:] + notes


def segments_of(e):
    """The drawn geometry of a model-space entity as straight pieces, curves flattened to
    within 0.01 drawing units; block references give their blocks' pieces."""
    t = e.dxftype()
    if t == "LINE":
        a, b = e.dxf.start, e.dxf.end
        return [((a.x, a.y), (b.x, b.y))]
    if t in ("CIRCLE", "ARC", "ELLIPSE"):
        pts = [(p.x, p.y) for p in e.flattening(0.01)]
        return list(zip(pts, pts[1:]))
    if t == "LWPOLYLINE":
        pts = [(p[0], p[1]) for p in e.get_points("xy")]
        if e.closed and pts:
            pts.append(pts[0])
        return list(zip(pts, pts[1:]))
    if t == "SOLID":
        pts = [(p.x, p.y) for p in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2)]
        return list(zip(pts, pts[1:] + pts[:1]))
    if t == "INSERT":
        out = []
        for v in e.virtual_entities():
            out.extend(segments_of(v))
        return out
    return []


def segment_crosses(box, a, b):
    """Whether the segment a-b runs through the inside of the box (Liang-Barsky clipping);
    a segment along an edge or touching a corner does not."""
    x1, y1, x2, y2 = box[0] + TOL, box[1] + TOL, box[2] - TOL, box[3] - TOL
    dx, dy = b[0] - a[0], b[1] - a[1]
    t0, t1 = 0.0, 1.0
    for p, q in ((-dx, a[0] - x1), (dx, x2 - a[0]), (-dy, a[1] - y1), (dy, y2 - a[1])):
        if abs(p) < 1e-12:
            if q <= 0:
                return False
        else:
            r = q / p
            if p < 0:
                t0 = max(t0, r)
            else:
                t1 = min(t1, r)
            if t0 >= t1:
                return False
    return True


def pieces_of(entities):
    """The straight pieces of the entities' drawn geometry, each with its bounding box and
    what it belongs to."""
    pieces = []
    for e in entities:
        for a, b in segments_of(e):
            pieces.append(([min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])],
                           a, b, "%s %s" % (e.dxftype(), e.dxf.layer)))
    return pieces


def crossing(text, box, pieces):
    """The fault line for the first piece that runs through the box, or None."""
    for bb, a, b, what in pieces:
        if overlap(bb, box) and segment_crosses(box, a, b):
            return "%s %s crossed by %s (%.2f,%.2f)-(%.2f,%.2f)" % (
                text, [round(v, 2) for v in box], what, a[0], a[1], b[0], b[1])
    return None


def own_line_piece(a, b, line):
    """Whether the piece a-b lies along the dimension line (the line itself, its run-on lines
    and its arrowheads, which stand no further off it than ARROW_HALF_WIDTH)."""
    e1, _, u = line
    n = (-u[1], u[0])
    return all(abs((p[0] - e1[0]) * n[0] + (p[1] - e1[1]) * n[1]) <= ARROW_HALF_WIDTH + TOL
               for p in (a, b))


def crossed_dimension_texts(doc, msp):
    """Dimension texts with a piece of the drawn geometry through them: of model space, or of
    any dimension's geometry block (extension lines, dimension lines, arrowheads), a text's own
    extension lines included, not its own dimension line and arrowheads."""
    pieces = pieces_of(msp)
    dims = [e for e in msp if e.dxftype() == "DIMENSION"]
    blocks = []
    for e in dims:
        drawn = [g for g in doc.blocks.get(e.dxf.geometry) if g.dxftype() not in ("MTEXT", "TEXT")]
        line = dimension_line(e)
        blocks.append([(p, own_line_piece(p[1], p[2], line)) for p in pieces_of(drawn)])
    out = []
    for i, e in enumerate(dims):
        lines = [p for j, block in enumerate(blocks) for p, own in block if not (own and j == i)]
        for s, box in dimension_parts(doc, e)[0]:
            fault = crossing(s, box, pieces) or crossing(s, box, lines)
            if fault:
                out.append(fault)
    return out


def crossed_labels(doc, msp, count, units):
    """The column's labels with a piece of the drawn outlines, the tray symbols or the
    dimensions' lines and arrowheads through them."""
    drawn = [e for e in msp if e.dxftype() != "DIMENSION" and e.dxf.layer != "中心线"]
    for e in msp:
        if e.dxftype() == "DIMENSION":
            drawn.extend(g for g in doc.blocks.get(e.dxf.geometry)
                         if g.dxftype() not in ("MTEXT", "TEXT"))
    pieces = pieces_of(drawn)
    out = []
    for e in msp[:count]:
        if e.dxftype() != "MTEXT":
            continue
        fault = crossing(mtext_of(e), box_of_text(e, units=units), pieces)
        if fault:
            out.append(fault)
    return out


def small_labels(msp, count, scale):
    """The column's labels not as high as they should be on paper."""
    want = max(LABEL_HEIGHT / scale, LEAST_LABEL)
    return ["%s %.3f, not %.3f" % (mtext_of(e), e.dxf.char_height, want)
            for e in msp[:count]
            if e.dxftype() == "MTEXT" and abs(e.dxf.char_height - want) > 1e-6]


def trays_far(msp, count, units):
    """Tray numbers nearer another tray line than their own: tray n is the n-th tray symbol
    drawn, and its line lies at the symbol's insertion point."""
    levels = [e.dxf.insert.y for e in msp[:count] if e.dxftype() == "INSERT"]
    out = []
    for e in msp[:count]:
        s = mtext_of(e) if e.dxftype() == "MTEXT" else ""
        if not s.isdigit() or not 1 <= int(s) <= len(levels):
            continue
        b = box_of_text(e, units=units)
        middle = (b[1] + b[3]) / 2
        own = abs(middle - levels[int(s) - 1])
        nearest = min((abs(middle - y), n + 1) for n, y in enumerate(levels) if n + 1 != int(s))\
            if len(levels) > 1 else None
        if nearest and nearest[0] <= own:
            out.append("%s at %.2f: %.2f from its line, %.2f from tray %d's" % (
                s, middle, own, nearest[0], nearest[1]))
    return out


def clamp_to(p, box):
    return (min(max(p[0], box[0]), box[2]), min(max(p[1], box[1]), box[3]))


def box_distance(p, box):
    q = clamp_to(p, box)
    return math.hypot(p[0] - q[0], p[1] - q[1])


def crosses_segment(a, b, c, d):
    """Whether the segments a-b and c-d cross, each through the inside of the other."""
    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    d1, d2 = side(c, d, a), side(c, d, b)
    d3, d4 = side(a, b, c), side(a, b, d)
    eps = 1e-9
    return ((d1 > eps and d2 < -eps) or (d1 < -eps and d2 > eps)) and \
        ((d3 > eps and d4 < -eps) or (d3 < -eps and d4 > eps))


def on_line(a, b, line):
    """Whether the piece a-b lies on the dimension line (the line or a run-on line)."""
    e1, _, u = line
    n = (-u[1], u[0])
    return all(abs((p[0] - e1[0]) * n[0] + (p[1] - e1[1]) * n[1]) <= 1e-4 for p in (a, b))


def column_labels(msp, count):
    """The column's labels with what each names: ("tray", n, level) for tray number n (the
    n-th tray symbol, its line at its insertion's level), ("manhole", circle, its diameter
    dimension, its centre line) for a manhole label (its circle, centre line and diameter
    dimension drawn right before it), ("tag", nozzle box, flange box) for a nozzle's tag (the
    nozzle's eight lines drawn right before it, the last four its flange)."""
    column = msp[:count]
    levels = [e.dxf.insert.y for e in column if e.dxftype() == "INSERT"]
    out = []
    for i, e in enumerate(column):
        if e.dxftype() != "MTEXT":
            continue
        s = mtext_of(e)
        if s.isdigit():
            if 1 <= int(s) <= len(levels):
                out.append((e, ("tray", int(s), levels[int(s) - 1])))
        elif re.match(r"^M\d+$", s):
            if i >= 3 and column[i - 3].dxftype() == "CIRCLE" and \
                    column[i - 1].dxftype() == "DIMENSION":
                out.append((e, ("manhole", column[i - 3], column[i - 1], column[i - 2])))
        elif i >= 8 and all(g.dxftype() == "LINE" for g in column[i - 8:i]):
            lines = [plain_box(g) for g in column[i - 8:i]]
            out.append((e, ("tag", union(lines), union(lines[4:]))))
    return out, levels


def label_places(doc, msp, count, units):
    """The checks of where each label stands against what it names (see tags_astray,
    trays_between, labels_far and labels_past above)."""
    labels, levels = column_labels(msp, count)
    R = abs(msp[0].dxf.start.x) if count and msp[0].dxftype() == "LINE" else 0.0
    dims = [e for e in msp[:count] if e.dxftype() == "DIMENSION"]
    # The davit's dimensions are the drawing's only rotated ones.
    davit = union([dimension_parts(doc, e)[1] for e in dims if e.dimtype == 0])
    lines = []
    for e in dims:
        line = dimension_line(e)
        drawn = [g for g in doc.blocks.get(e.dxf.geometry) if g.dxftype() not in ("MTEXT", "TEXT")]
        # The line itself and its run-on lines, not the arrowheads' sides.
        lines.extend((e, a, b) for _, a, b, _ in pieces_of(drawn) if on_line(a, b, line))
    tags, trays_between, far, past = [], [], [], []
    flanges = [(e, what[2]) for e, what in labels if what[0] == "tag"]
    for e, what in labels:
        s = mtext_of(e)
        box = box_of_text(e, units=units)
        m = middle(box)
        own_dim = None
        if what[0] == "tray":
            n, y = what[1], what[2]
            q = (min(max(m[0], -R), R), y)
            own = abs(m[1] - y)
            for k in (n - 1, n + 1):
                if 1 <= k <= len(levels) and own > 0.5 * abs(m[1] - levels[k - 1]) + TOL:
                    trays_between.append("%s at %.2f: %.2f from its line, %.2f from tray %d's" % (
                        s, m[1], own, abs(m[1] - levels[k - 1]), k))
        elif what[0] == "manhole":
            c, own_dim = what[1], what[2]
            cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
            d = math.hypot(m[0] - cx, m[1] - cy)
            q = (cx + r * (m[0] - cx) / d, cy + r * (m[1] - cy) / d) if d > 0 else (cx + r, cy)
            # Or its centre line, whichever is nearer.
            a, b = what[3].dxf.start, what[3].dxf.end
            along = (min(max(m[0], min(a.x, b.x)), max(a.x, b.x)), cy)
            if math.hypot(m[0] - along[0], m[1] - along[1]) < math.hypot(m[0] - q[0],
                                                                             m[1] - q[1]):
                q = along
        else:
            q = clamp_to(m, what[1])
            own = box_distance(m, what[2])
            for other, flange in flanges:
                if other is not e and box_distance(m, flange) <= own + TOL:
                    tags.append("%s at %.2f,%.2f: %.2f from its flange, %.2f from %s's" % (
                        s, m[0], m[1], own, box_distance(m, flange), mtext_of(other)))
                    break
        p = clamp_to(q, box)
        gap = math.hypot(p[0] - q[0], p[1] - q[1])
        where = "%s %s" % (s, [round(v, 2) for v in box])
        if gap > LABEL_REACH + TOL:
            far.append("%s %.2f mm from what it names" % (where, gap))
        if davit and box[1] < davit[3] and davit[1] < box[3] and box[0] < davit[0] - TOL:
            past.append("%s beyond the davit (%.2f)" % (where, davit[0]))
        for dim, a, b in lines:
            if dim is not own_dim and crosses_segment(p, q, a, b):
                past.append("%s across the dimension line (%.2f,%.2f)-(%.2f,%.2f)" % (
                    where, a[0], a[1], b[0], b[1]))
                break
    # Tags on one side of the column read in the order their nozzles stand.
    sides = {}
    for e, what in labels:
        if what[0] != "tag":
            continue
        nozzle = what[1]
        side = "right" if nozzle[0] >= R - TOL else "left" if nozzle[2] <= -R + TOL else None
        if side:
            sides.setdefault(side, []).append(
                ((what[2][1] + what[2][3]) / 2, middle(box_of_text(e, units=units))[1],
                 mtext_of(e)))
    for members in sides.values():
        for a in members:
            for b in members:
                if a[0] > b[0] + TOL and a[1] < b[1] - TOL:
                    tags.append("%s under %s, its nozzle above" % (a[2], b[2]))
    return {"tags_astray": tags, "trays_between": trays_between, "labels_far": far,
            "labels_past": past}


def without_sign(text):
    """A dimension text without the diameter sign before its value (the DXF code %%c, which
    readers draw as "Ø")."""
    for sign in ("%%c", "%%C", "Ø", "∅"):
        if text.startswith(sign):
            return text[len(sign):]
    return text


def manholes_by_flanges(msp, count, units):
    """Manhole labels that stand as near a nozzle's flange as the nozzle's own tag, or
    nearer (a manhole and a nozzle at one height, the manhole's label beside the flange)."""
    labels, _ = column_labels(msp, count)
    tags = [(mtext_of(e), middle(box_of_text(e, units=units)), what[2])
            for e, what in labels if what[0] == "tag"]
    # A manhole label follows its circle and centre line, and its diameter dimension where
    # the drawing kept it.
    column = msp[:count]
    manholes = [e for i, e in enumerate(column)
                if e.dxftype() == "MTEXT" and re.match(r"^M\d+$", mtext_of(e)) and
                any(g.dxftype() == "CIRCLE" for g in column[max(0, i - 3):i])]
    out = []
    for e in manholes:
        m = middle(box_of_text(e, units=units))
        for tag, t, flange in tags:
            own = box_distance(t, flange)
            if box_distance(m, flange) < FLANGE_MARGIN * own - TOL:
                out.append("%s at %.2f,%.2f: %.2f from %s's flange, its tag %.2f" % (
                    mtext_of(e), m[0], m[1], box_distance(m, flange), tag, own))
    return out


def side_tags(msp, count, labels, units):
    """The shell's radius and the tags of the nozzles on the shell's sides (a head's nozzle
    points up or down), each with its box and its flange's box."""
    R = abs(msp[0].dxf.start.x) if count and msp[0].dxftype() == "LINE" else 0.0
    return R, [(e, box_of_text(e, units=units), what[2]) for e, what in labels
               if what[0] == "tag" and (what[2][0] >= R - TOL or what[2][2] <= -R + TOL)]


def tray_numbers(labels, units):
    """The tray numbers among the column's labels, each with its box and the box's middle."""
    for e, what in labels:
        if what[0] == "tray":
            box = box_of_text(e, units=units)
            yield e, box, middle(box)


def trays_by_flanges(msp, count, units):
    """Tray numbers that read as a nozzle's tag: outside the shell on the side of a nozzle,
    level with its flange (their box across the flange's height) and their middle nearer the
    flange than the nozzle's own tag's middle."""
    labels, _ = column_labels(msp, count)
    R, tags = side_tags(msp, count, labels, units)
    out = []
    for e, box, m in tray_numbers(labels, units):
        for tag, tbox, flange in tags:
            outside = box[0] >= R - TOL if flange[0] > 0 else box[2] <= -R + TOL
            level = box[1] < flange[3] - TOL and flange[1] < box[3] - TOL
            d, own = box_distance(m, flange), box_distance(middle(tbox), flange)
            if outside and level and d < own - TOL:
                out.append("%s %s level with %s's flange, %.2f from it, its tag %.2f" % (
                    mtext_of(e), [round(v, 2) for v in box], mtext_of(tag), d, own))
    return out


def box_gap(a, b):
    """The distance between two boxes, 0 where they touch or overlap."""
    dx = max(a[0] - b[2], 0.0, b[0] - a[2])
    dy = max(a[1] - b[3], 0.0, b[1] - a[3])
    return math.hypot(dx, dy)


def diameter_dimensions(msp, count):
    """The column's diameter dimensions with their circles."""
    column = msp[:count]
    circles = [e for e in column if e.dxftype() == "CIRCLE"]
    out = []
    for e in column:
        if e.dxftype() != "DIMENSION":
            continue
        p, q = e.dxf.defpoint2, e.dxf.defpoint3
        ends = sorted([(p.x, p.y), (q.x, q.y)])
        for c in circles:
            cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
            if (abs(ends[0][0] - (cx - r)) < 1e-6 and abs(ends[1][0] - (cx + r)) < 1e-6 and
                    abs(ends[0][1] - cy) < 1e-6 and abs(ends[1][1] - cy) < 1e-6):
                out.append((e, c))
                break
    return out


def diameters_by_flanges(doc, msp, count, units):
    """Diameter texts that read as a nozzle's size: their box nearer a nozzle's flange than
    their own circle (box to disc), or within half their height of a nozzle's tag."""
    labels, _ = column_labels(msp, count)
    tags = [(mtext_of(e), box_of_text(e, units=units), what[2])
            for e, what in labels if what[0] == "tag"]
    out = []
    for e, c in diameter_dimensions(msp, count):
        cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
        for g in doc.blocks.get(e.dxf.geometry):
            if g.dxftype() not in ("MTEXT", "TEXT"):
                continue
            s = mtext_of(g) if g.dxftype() == "MTEXT" else g.dxf.text
            h = g.dxf.char_height if g.dxftype() == "MTEXT" else g.dxf.height
            box = box_of_text(g)
            q = clamp_to((cx, cy), box)
            own = max(0.0, math.hypot(q[0] - cx, q[1] - cy) - r)
            for tag, tbox, flange in tags:
                if box_gap(box, flange) <= own + TOL:
                    out.append("%s at %s: %.2f from %s's flange, %.2f from its circle" % (
                        s, [round(v, 2) for v in box], box_gap(box, flange), tag, own))
                elif overlap(box, tbox, h / 2):
                    out.append("%s at %s within half its height of the tag %s" % (
                        s, [round(v, 2) for v in box], tag))
    return out


def labels_on_circles(msp, count, units):
    """Manhole labels between two trays whose box reaches into their own circle's disc."""
    labels, levels = column_labels(msp, count)
    out = []
    for e, what in labels:
        if what[0] != "manhole":
            continue
        c = what[1]
        cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
        if not (any(y > cy for y in levels) and any(y < cy for y in levels)):
            continue
        box = box_of_text(e, units=units)
        q = clamp_to((cx, cy), box)
        if math.hypot(q[0] - cx, q[1] - cy) < r - TOL:
            out.append("%s %s over its circle at %.2f,%.2f" % (
                mtext_of(e), [round(v, 2) for v in box], cx, cy))
    return out


def labels_on_outside_arrows(doc, msp, count, units):
    """Column labels on the arrows LibreCAD draws outside a diameter dimension whose line is
    shorter than 2.5 arrows (and where its text is wider than its line, where the drawing
    keeps the labels off them too): beyond each end of the line, out to the arrow's length,
    an arrowhead's half width either way of it."""
    arrows = []
    for e, c in diameter_dimensions(msp, count):
        texts = dimension_parts(doc, e)[0]
        width = max((b[2] - b[0] for _, b in texts), default=0.0)
        cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
        if 2 * r >= width and 2 * r >= 2.5 * ARROW_SIZE:
            continue
        reach = ARROW_SIZE
        for box in ([cx - r - reach, cy - ARROW_HALF_WIDTH, cx - r, cy + ARROW_HALF_WIDTH],
                    [cx + r, cy - ARROW_HALF_WIDTH, cx + r + reach, cy + ARROW_HALF_WIDTH]):
            arrows.append(box)
    out = []
    for e in msp[:count]:
        if e.dxftype() != "MTEXT":
            continue
        box = box_of_text(e, units=units)
        for a in arrows:
            if overlap(box, a):
                out.append("%s %s on the arrow %s" % (
                    mtext_of(e), [round(v, 2) for v in box], [round(v, 2) for v in a]))
                break
    return out


def labels_beyond_tags(msp, count, units):
    """Tray numbers and manhole labels level with a nozzle's flange, their box across the
    flange's height, standing further out from the column than the nozzle's tag, where they
    read as the tag."""
    labels, _ = column_labels(msp, count)
    _, tags = side_tags(msp, count, labels, units)
    out = []
    for e, what in labels:
        if what[0] == "tag":
            continue
        box = box_of_text(e, units=units)
        m = middle(box)
        for tag, tbox, flange in tags:
            if not (box[1] < flange[3] - TOL and flange[1] < box[3] - TOL):
                continue
            t = middle(tbox)
            right = flange[0] > 0
            if (m[0] > t[0] + TOL) if right else (m[0] < t[0] - TOL):
                out.append("%s %s level with %s's flange, beyond its tag" % (
                    mtext_of(e), [round(v, 2) for v in box], mtext_of(tag)))
    return out


def trays_on_diameters(doc, msp, count, units):
    """Tray numbers where a diameter text of a manhole's space would stand: their middle in the
    box that the diameter texts of circles between two trays take, moved to another circle of
    its size between two trays that goes without its own (the other handholes' "Ø150" right of
    the shell: a tray number there reads as that manhole's size). Where two or more texts of a
    size stand alike beside their circles, their column is where that size's text stands; one
    that stands otherwise (nearer its circle by a feed's nozzle) marks no place of the others.
    A place where no diameter text of the circle could stand, its middle out of the circle's
    space or its box as near a nozzle's flange (the feed's handhole by N2), is no such place."""
    labels, levels = column_labels(msp, count)

    def between_trays(c):
        y = c.dxf.center.y
        return any(v > y for v in levels) and any(v < y for v in levels)

    offsets = []  # (radius, box relative to the circle's centre)
    shown = set()
    for e, c in diameter_dimensions(msp, count):
        shown.add(id(c))
        if not between_trays(c):
            continue
        cx, cy = c.dxf.center.x, c.dxf.center.y
        for _, b in dimension_parts(doc, e)[0]:
            offsets.append((c.dxf.radius, [b[0] - cx, b[1] - cy, b[2] - cx, b[3] - cy]))
    # Offsets alike to a hundredth of a millimetre, as the drawing places them.
    def key(rr, o):
        return (round(rr, 6),) + tuple(round(v, 2) for v in o)
    alike = {}
    for rr, o in offsets:
        alike[key(rr, o)] = alike.get(key(rr, o), 0) + 1
    for r0 in {rr for rr, _ in offsets}:
        mine = [(rr, o) for rr, o in offsets if rr == r0]
        if any(alike[key(rr, o)] >= 2 for rr, o in mine):
            offsets = [(rr, o) for rr, o in offsets if rr != r0 or alike[key(rr, o)] >= 2]
    # A circle whose diameter text stands elsewhere leaves that place to the numbers.
    circles = [e for e in msp[:count]
               if e.dxftype() == "CIRCLE" and between_trays(e) and id(e) not in shown]
    flanges = [what[2] for _, what in labels if what[0] == "tag"]

    def could_stand(c, o):
        """Whether a diameter text could stand at offset o of circle c: its middle in the
        circle's space and its box nearer the circle than every flange, as one must stand."""
        cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
        box = [cx + o[0], cy + o[1], cx + o[2], cy + o[3]]
        my = (box[1] + box[3]) / 2
        if not (max(v for v in levels if v < cy) < my < min(v for v in levels if v > cy)):
            return False
        q = clamp_to((cx, cy), box)
        own = max(0.0, math.hypot(q[0] - cx, q[1] - cy) - r)
        return all(box_gap(box, f) > own + TOL for f in flanges)

    # Inside the shell a number stands where tray numbers stand, beside its own tray line by
    # the plate, and reads as one; beyond the walls, in the column the diameter texts stand
    # in, it reads as a size.
    R = abs(msp[0].dxf.start.x) if count and msp[0].dxftype() == "LINE" else 0.0
    out = []
    for e, box, m in tray_numbers(labels, units):
        if R > 0 and -R < m[0] < R:
            continue
        for c in circles:
            cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
            if any(abs(rr - r) < 1e-6 and cx + o[0] < m[0] < cx + o[2] and
                   cy + o[1] < m[1] < cy + o[3] and could_stand(c, o) for rr, o in offsets):
                out.append("%s %s where the diameter text of the circle at %.2f,%.2f stands" % (
                    mtext_of(e), [round(v, 2) for v in box], cx, cy))
                break
    return out


def trays_past_post(msp, count, units):
    """Tray numbers beyond the davit's post: at the post's height (from its foot, where the
    davit's height dimension starts, to the top of that dimension) with their middle further
    out than the post's axis."""
    labels, _ = column_labels(msp, count)
    posts = []
    for e in msp[:count]:
        if e.dxftype() != "DIMENSION" or e.dimtype != 0:
            continue
        a, b, u = dimension_line(e)
        if abs(u[0]) > 1e-9:
            continue
        foot = e.dxf.defpoint2
        posts.append((foot.x, min(a[1], b[1]), max(a[1], b[1])))
    out = []
    for e, box, m in tray_numbers(labels, units):
        for x, lo, hi in posts:
            if box[1] < hi - TOL and lo < box[3] - TOL and (m[0] - x) * (1 if x > 0 else -1) > 0:
                out.append("%s %s beyond the davit's post at %.2f" % (
                    mtext_of(e), [round(v, 2) for v in box], x))
    return out


def grouped_total(text, full):
    """Whether text is "n×S=T" of n equal spans S with T the measured length, the n spans
    adding up to it."""
    m = GROUPED.match(text)
    if not m:
        return False
    n, span, total = int(m.group(1)), float(m.group(2)), m.group(3)
    return n >= 2 and total == full and abs(n * span - float(total)) <= 0.5


def dimension_line(e):
    """The two ends of a dimension's line and its direction, in drawing units."""
    p, q, loc = e.dxf.defpoint2, e.dxf.defpoint3, e.dxf.defpoint
    if e.dimtype == 1:
        d = math.hypot(q.x - p.x, q.y - p.y)
        u = ((q.x - p.x) / d, (q.y - p.y) / d) if d > 0 else (1.0, 0.0)
    else:
        a = math.radians(e.dxf.get("angle", 0.0))
        u = (math.cos(a), math.sin(a))
    n = (-u[1], u[0])
    off = (loc.x - p.x) * n[0] + (loc.y - p.y) * n[1]
    e1 = (p.x + n[0] * off, p.y + n[1] * off)
    along = (loc.x - e1[0]) * u[0] + (loc.y - e1[1]) * u[1]
    return e1, (e1[0] + u[0] * along, e1[1] + u[1] * along), u


def point_segment(p, a, b):
    vx, vy = b[0] - a[0], b[1] - a[1]
    ll = vx * vx + vy * vy
    t = 0.0 if ll <= 0 else max(0.0, min(1.0, ((p[0] - a[0]) * vx + (p[1] - a[1]) * vy) / ll))
    return math.hypot(p[0] - a[0] - t * vx, p[1] - a[1] - t * vy)


def middle(box):
    return ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)


def chain_texts(doc, msp):
    """Texts of the vertical dimension chains (two or more dimension lines on one vertical)
    that stand beside another span or nearer another dimension line than their own."""
    dims = []
    for e in msp:
        if e.dxftype() != "DIMENSION":
            continue
        a, b, u = dimension_line(e)
        texts = dimension_parts(doc, e)[0]
        dims.append((e, a, b, u, texts))
    by_x = {}
    for i, (e, a, b, u, _) in enumerate(dims):
        if abs(u[0]) < 1e-9:
            by_x.setdefault(round(a[0], 6), []).append(i)
    out = []
    for members in by_x.values():
        if len(members) < 2:
            continue
        for i in members:
            e, a, b, u, texts = dims[i]
            lo, hi = min(a[1], b[1]), max(a[1], b[1])
            for s, box in texts:
                m = middle(box)
                own = point_segment(m, a, b)
                what = "%s [%.2f, %.2f] at %.2f,%.2f" % (s, lo, hi, m[0], m[1])
                if not lo - TOL <= m[1] <= hi + TOL:
                    out.append(what + " beside another span")
                    continue
                for j, (_, a2, b2, u2, _) in enumerate(dims):
                    if j == i:
                        continue
                    lo2, hi2 = min(a2[1], b2[1]), max(a2[1], b2[1])
                    # The skirt's line runs on over the bottom head's by design: one line.
                    if (abs(u2[0]) < 1e-9 and abs(a2[0] - a[0]) < 1e-6 and
                            lo2 < hi - TOL and lo < hi2 - TOL):
                        continue
                    other = point_segment(m, a2, b2)
                    if other <= own + TOL:
                        out.append(what + " as near the line %.2f,%.2f-%.2f,%.2f" % (
                            a2[0], a2[1], b2[0], b2[1]))
                        break
    return out


def drawn_line(doc, e):
    """The two ends of a dimension's line as it is drawn: the line between its extension
    lines and the run-on lines past them where the arrowheads stand outside, which a reader
    takes for one line."""
    a, b, u = dimension_line(e)
    n = (-u[1], u[0])
    s = [0.0, (b[0] - a[0]) * u[0] + (b[1] - a[1]) * u[1]]
    for g in doc.blocks.get(e.dxf.geometry):
        if g.dxftype() != "LINE":
            continue
        ends = [(p.x, p.y) for p in (g.dxf.start, g.dxf.end)]
        if all(abs((p[0] - a[0]) * n[0] + (p[1] - a[1]) * n[1]) <= TOL for p in ends):
            s.extend((p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1] for p in ends)
    lo, hi = min(s), max(s)
    return (a[0] + u[0] * lo, a[1] + u[1] * lo), (a[0] + u[0] * hi, a[1] + u[1] * hi), u


def texts_off_line(doc, msp):
    """Dimension texts whose middle lies as near another dimension's line as their own, so
    that a reader takes them for the other dimension's. Each line as drawn, with its run-on
    lines past outside arrowheads, which read as part of it; another on the same straight line
    as the text's own (the chain's) between its extension lines, as chain_texts measures it."""
    dims = []
    for e in msp:
        if e.dxftype() == "DIMENSION":
            a, b, u = dimension_line(e)
            da, db, _ = drawn_line(doc, e)
            dims.append((a, b, u, da, db, dimension_parts(doc, e)[0]))
    out = []
    for i, (a, b, u, da, db, texts) in enumerate(dims):
        for s, box in texts:
            m = middle(box)
            own = point_segment(m, da, db)
            for j, (a2, b2, u2, da2, db2, _) in enumerate(dims):
                if j == i:
                    continue
                ends = (a2, b2)
                # Collinear lines over a common stretch (the skirt's over the bottom head's)
                # read as one line.
                if (abs(u[0] * u2[1] - u[1] * u2[0]) < 1e-9 and
                        abs((a2[0] - a[0]) * u[1] - (a2[1] - a[1]) * u[0]) < 1e-6):
                    t = sorted(((p[0] - a[0]) * u[0] + (p[1] - a[1]) * u[1]) for p in (a2, b2))
                    s1, s2 = sorted((0.0, (b[0] - a[0]) * u[0] + (b[1] - a[1]) * u[1]))
                    if t[0] < s2 - TOL and s1 < t[1] - TOL:
                        continue
                else:
                    ends = (da2, db2)
                other = point_segment(m, *ends)
                if other <= own + TOL:
                    out.append("%s at %.2f,%.2f: %.2f from its line, %.2f from %.2f,%.2f-%.2f,%.2f"
                               % (s, m[0], m[1], own, other, ends[0][0], ends[0][1], ends[1][0],
                                  ends[1][1]))
                    break
    return out


def segment_box_distance(a, b, box):
    """The distance between the segment a-b and the box, 0 where it runs into it."""
    if segment_crosses(box, a, b):
        return 0.0
    corners = [(box[0], box[1]), (box[2], box[1]), (box[2], box[3]), (box[0], box[3])]
    d = min(box_distance(p, box) for p in (a, b))
    return min([d] + [point_segment(c, a, b) for c in corners])


def texts_by_lines(doc, msp):
    """Dimension texts whose box stands nearer another dimension's line than its own, each
    line as drawn; collinear lines over a common stretch (the chain's, the skirt's over the
    bottom head's) read as one line, as in texts_off_line."""
    dims = []
    for e in msp:
        if e.dxftype() == "DIMENSION":
            a, b, u = dimension_line(e)
            da, db, _ = drawn_line(doc, e)
            dims.append((a, b, u, da, db, dimension_parts(doc, e)[0], e.dimtype == 0))
    out = []
    for i, (a, b, u, da, db, texts, davit) in enumerate(dims):
        for s, box in texts:
            own = segment_box_distance(da, db, box)
            for j, (a2, b2, u2, da2, db2, _, _) in enumerate(dims):
                if j == i:
                    continue
                if (abs(u[0] * u2[1] - u[1] * u2[0]) < 1e-9 and
                        abs((a2[0] - a[0]) * u[1] - (a2[1] - a[1]) * u[0]) < 1e-6):
                    continue
                other = segment_box_distance(da2, db2, box)
                if other < own - TOL:
                    out.append("%s%s %s: %.2f from its line, %.2f from %.2f,%.2f-%.2f,%.2f" % (
                        "davit " if davit else "", s, [round(v, 2) for v in box], own, other,
                        da2[0], da2[1], db2[0], db2[1]))
                    break
    return out


def base_width(doc, msp, count):
    """The skirt base width (the lowest level dimension across the axis that measures no
    circle) whose text stands as near the base line's level as its own line."""
    circles = {id(e) for e, _ in diameter_dimensions(msp, count)}
    found = None
    for e in msp[:count]:
        if e.dxftype() != "DIMENSION" or id(e) in circles:
            continue
        p, q = e.dxf.defpoint2, e.dxf.defpoint3
        if abs(p.y - q.y) < TOL and abs(p.x + q.x) < TOL and abs(p.x) > TOL:
            if found is None or p.y < found.dxf.defpoint2.y:
                found = e
    if found is None:
        return []
    base = found.dxf.defpoint2.y
    a, b, u = dimension_line(found)
    out = []
    for g in doc.blocks.get(found.dxf.geometry):
        if g.dxftype() not in ("MTEXT", "TEXT"):
            continue
        s = mtext_of(g) if g.dxftype() == "MTEXT" else g.dxf.text
        box = box_of_text(g)
        m = middle(box)
        if abs(m[1] - base) <= abs(m[1] - a[1]) + TOL:
            out.append("%s %s as near the base line at %.2f as its own" % (
                s, [round(v, 2) for v in box], base))
        # Beside its line, its middle over the line as drawn a text gap and half a height off
        # it; past an end, level with the line. Anywhere else (a lane under the line, under
        # an end) it reads with whatever stands there, not as the base's width.
        da, db, _ = drawn_line(doc, found)
        lo, hi = min(da[0], db[0]), max(da[0], db[0])
        off = abs(m[1] - a[1])
        over = lo - TOL <= m[0] <= hi + TOL
        if off > (BASE_WIDTH_LIFT if over else 0.0) + TOL:
            out.append("%s %s %.2f off its line at %.2f, %s" % (
                s, [round(v, 2) for v in box], off, a[1],
                "over it" if over else "past its end"))
    return out


def davit_texts(doc, msp):
    """The davit's height text (the vertical of its two rotated dimensions, the drawing's only
    rotated ones) not beside its own line: its middle past an end of the line, where it reads
    as the text of whatever stands there."""
    out = []
    for e in msp:
        if e.dxftype() != "DIMENSION" or e.dimtype != 0:
            continue
        a, b, u = dimension_line(e)
        if abs(u[0]) > 1e-9:
            continue
        lo, hi = min(a[1], b[1]), max(a[1], b[1])
        for s, box in dimension_parts(doc, e)[0]:
            m = middle(box)
            if not lo - TOL <= m[1] <= hi + TOL:
                out.append("%s at %.2f,%.2f past its line %.2f,%.2f-%.2f" % (
                    s, m[0], m[1], a[0], lo, hi))
    return out


def diameter_texts(doc, msp, count, scale, texts):
    """Diameter texts of the column's circles farther than DIAMETER_REACH from them, and
    circle sizes that no circle has its diameter dimensioned for while the nozzle table's
    manhole row does not give the size ("DN<diameter>") either."""
    circles = [e for e in msp[:count] if e.dxftype() == "CIRCLE"]
    dims = [e for e in msp[:count] if e.dxftype() == "DIMENSION"]
    out = []
    shown = set()
    for c in circles:
        cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
        for e in dims:
            p, q = e.dxf.defpoint2, e.dxf.defpoint3
            ends = sorted([(p.x, p.y), (q.x, q.y)])
            if (abs(ends[0][0] - (cx - r)) > 1e-6 or abs(ends[1][0] - (cx + r)) > 1e-6 or
                    abs(ends[0][1] - cy) > 1e-6 or abs(ends[1][1] - cy) > 1e-6):
                continue
            shown.add(round(r, 6))
            for s, box in dimension_parts(doc, e)[0]:
                dx = max(box[0] - cx, 0.0, cx - box[2])
                dy = max(box[1] - cy, 0.0, cy - box[3])
                gap = max(0.0, math.hypot(dx, dy) - r)
                if gap > DIAMETER_REACH + TOL:
                    out.append("%s %.2f mm from its circle at %.2f,%.2f" % (s, gap, cx, cy))
    # Crowded manholes may go without their own diameter; where none of a size has room, the
    # nozzle table's manhole row gives it.
    for r in sorted({round(c.dxf.radius, 6) for c in circles} - shown):
        if scale is None or "DN%.0f" % (2 * r * scale) not in texts:
            out.append("no circle of radius %.2f has its diameter" % r)
    return out


def diameters_read(doc, msp, count, units):
    """Diameter texts that do not read as their circle's diameter: without the diameter sign,
    with their middle not between the lines above and below their circle (tray lines, tangent
    lines, the skirt's base), or nearer another text than a third of their height."""
    column = msp[:count]
    levels = [e.dxf.insert.y for e in column if e.dxftype() == "INSERT"]
    spans = [e for e in column if e.dxftype() == "LINE" and e.dxf.layer == "设备轮廓线" and
             abs(e.dxf.start.y - e.dxf.end.y) < TOL]
    texts = []  # (owner, box) of every text on the sheet
    for i, e in enumerate(msp):
        t = e.dxftype()
        if t in ("TEXT", "MTEXT"):
            texts.append((i, box_of_text(e, units=units if i < count and t == "MTEXT"
                                         else latin_units)))
        elif t == "DIMENSION":
            texts.extend((i, b) for _, b in dimension_parts(doc, e)[0])
    out = []
    for c in (e for e in column if e.dxftype() == "CIRCLE"):
        cx, cy, r = c.dxf.center.x, c.dxf.center.y, c.dxf.radius
        lines = levels + [s.dxf.start.y for s in spans
                          if min(s.dxf.start.x, s.dxf.end.x) <= cx - r + TOL and
                          max(s.dxf.start.x, s.dxf.end.x) >= cx + r - TOL]
        above = min((y for y in lines if y > cy + TOL), default=math.inf)
        below = max((y for y in lines if y < cy - TOL), default=-math.inf)
        for i, e in enumerate(msp[:count]):
            if e.dxftype() != "DIMENSION":
                continue
            p, q = e.dxf.defpoint2, e.dxf.defpoint3
            ends = sorted([(p.x, p.y), (q.x, q.y)])
            if (abs(ends[0][0] - (cx - r)) > 1e-6 or abs(ends[1][0] - (cx + r)) > 1e-6 or
                    abs(ends[0][1] - cy) > 1e-6 or abs(ends[1][1] - cy) > 1e-6):
                continue
            for g in doc.blocks.get(e.dxf.geometry):
                if g.dxftype() not in ("MTEXT", "TEXT"):
                    continue
                s = mtext_of(g) if g.dxftype() == "MTEXT" else g.dxf.text
                box = box_of_text(g)
                h = g.dxf.char_height if g.dxftype() == "MTEXT" else g.dxf.height
                m = middle(box)
                what = "%s at %.2f,%.2f (circle at %.2f,%.2f)" % (s, m[0], m[1], cx, cy)
                if not s.startswith(("Ø", "∅")):
                    out.append(what + " without the diameter sign")
                if not below + TOL < m[1] < above - TOL:
                    out.append(what + " outside its space %.2f..%.2f" % (below, above))
                for j, b in texts:
                    if j != i and overlap(box, b, h / 3):
                        out.append(what + " less than a third of its height from %s" %
                                   [round(v, 2) for v in b])
                        break
    return out


_TEMPLATES = {}


def check(args):
    path, tpl_path, frame_name = args[0], args[1], args[2]
    ix, iy, count = float(args[3]), float(args[4]), int(args[5])
    fonts = args[6] if len(args) > 6 else os.path.join(os.path.dirname(os.path.dirname(
        os.path.abspath(tpl_path))), "fonts")
    units = label_widths(fonts)
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if tpl_path not in _TEMPLATES:
        _TEMPLATES[tpl_path] = ezdxf.readfile(tpl_path)
    tpl = _TEMPLATES[tpl_path]
    border, keepouts = frame_boxes(tpl, frame_name, ix, iy)
    msp = list(doc.modelspace())
    scales = {int(e.dxf.dimstyle.split("-")[1]) for e in msp if e.dxftype() == "DIMENSION"}
    scale = next(iter(scales)) if len(scales) == 1 else None

    outside, too_close = [], []
    column_boxes = []
    for i, e in enumerate(msp[:count]):
        b = entity_box(doc, e, units)
        if b is None:
            continue
        column_boxes.append(b)
        what = "%d %s %s %s" % (i, e.dxftype(), e.dxf.layer, [round(v, 2) for v in b])
        if (b[0] < border[0] - TOL or b[1] < border[1] - TOL or
                b[2] > border[2] + TOL or b[3] > border[3] + TOL):
            outside.append(what)
        for k in keepouts:
            if overlap(b, k, CLEARANCE):
                too_close.append(what + " near " + str([round(v, 2) for v in k]))

    texts, text_boxes, dimension_texts = [], [], []
    for i, e in enumerate(msp):
        t = e.dxftype()
        if t in ("TEXT", "MTEXT"):
            s = mtext_of(e) if t == "MTEXT" else e.dxf.text
            texts.append(s)
            # The column's labels keep a word's gap between them; the tables' cells their own.
            label = i < count and t == "MTEXT"
            text_boxes.append((s, box_of_text(e, units=units if label else latin_units),
                               e.dxf.char_height if label else None))
        elif t == "DIMENSION":
            parts, _ = dimension_parts(doc, e)
            text_boxes.extend((s, b, None) for s, b in parts)
            p, q = e.dxf.defpoint2, e.dxf.defpoint3
            if e.dimtype == 1:
                length = math.hypot(q.x - p.x, q.y - p.y)
            else:
                a = math.radians(e.dxf.get("angle", 0.0))
                length = abs((q.x - p.x) * math.cos(a) + (q.y - p.y) * math.sin(a))
            full = "%.0f" % (length * int(e.dxf.dimstyle.split("-")[1]))
            shown = [e.dxf.get("text", "")] + [s for s, _ in parts]
            if any(without_sign(s) != full and not grouped_total(s, full) for s in shown):
                dimension_texts.append("%s shows %s" % (full, shown))
    overlaps = []
    for i in range(len(text_boxes)):
        for j in range(i + 1, len(text_boxes)):
            hi, hj = text_boxes[i][2], text_boxes[j][2]
            x_gap = WORD_GAP * min(hi, hj) if hi and hj else 0.0
            if overlap(text_boxes[i][1], text_boxes[j][1], x_gap=x_gap):
                overlaps.append("%s %s / %s %s" % (
                    text_boxes[i][0], [round(v, 2) for v in text_boxes[i][1]],
                    text_boxes[j][0], [round(v, 2) for v in text_boxes[j][1]]))

    report = {
        "audit_errors": len(auditor.errors),
        "border": border,
        "keepouts": keepouts,
        "column_extents": union(column_boxes),
        "outside": outside,
        "too_close": too_close,
        "overlaps": overlaps,
        "texts": texts,
        "dimension_texts": dimension_texts,
        "crossed": crossed_dimension_texts(doc, msp),
        "labels_crossed": crossed_labels(doc, msp, count, units),
        "small_labels": small_labels(msp, count, scale) if scale is not None
        else ["dimension styles %s" % sorted(scales)],
        "trays_far": trays_far(msp, count, units),
        "chain_texts": chain_texts(doc, msp),
        "diameter_texts": diameter_texts(doc, msp, count, scale, texts),
        "texts_off_line": texts_off_line(doc, msp),
        "texts_by_lines": texts_by_lines(doc, msp),
        "davit_texts": davit_texts(doc, msp),
        "base_width": base_width(doc, msp, count),
        "diameters_read": diameters_read(doc, msp, count, units),
    }
    report.update(label_places(doc, msp, count, units))
    report["manholes_by_flanges"] = manholes_by_flanges(msp, count, units)
    report["trays_by_flanges"] = trays_by_flanges(msp, count, units)
    report["diameters_by_flanges"] = diameters_by_flanges(doc, msp, count, units)
    report["labels_beyond_tags"] = labels_beyond_tags(msp, count, units)
    report["labels_on_circles"] = labels_on_circles(msp, count, units)
    report["labels_on_outside_arrows"] = labels_on_outside_arrows(doc, msp, count, units)
    report["trays_on_diameters"] = trays_on_diameters(doc, msp, count, units)
    report["trays_past_post"] = trays_past_post(msp, count, units)
    return report


def main():
    if sys.argv[1:] == ["--serve"]:
        for line in sys.stdin:
            json.dump(check(json.loads(line)), sys.stdout, ensure_ascii=False)
            sys.stdout.write("\n")
            sys.stdout.flush()
    else:
        json.dump(check(sys.argv[1:]), sys.stdout, ensure_ascii=False)


main()
