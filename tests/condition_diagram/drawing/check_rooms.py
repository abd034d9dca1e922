"""Reads a condition-diagram DXF with ezdxf and checks one room of the column against the
clearances the form's check guards, full size.

usage: check_rooms.py DRAWING COLUMN_COUNT SCALE skirt H_CYLINDER R HA
       check_rooms.py DRAWING COLUMN_COUNT SCALE space TOP BOTTOM R

The first COLUMN_COUNT entities of model space are the column, drawn at 1:SCALE. Prints JSON,
each entry a list of what breaks its rule (empty where it holds):
  crossings   two outlines crossing (below the bottom tangent line for the skirt, between TOP and
              BOTTOM for a space)
skirt:
  opening     the skirt's opening (the circle below the tangent line) less than 20 mm from
              another outline or outside the skirt's walls
  label       its label "M<k>" less than 20 mm from an outline below the tangent line but its
              circle, or neither inside the walls nor left of the skirt
  diameter    its diameter text the same
  n1          N1's nozzle less than 20 mm over the base or from the anchor bolts
  found       what was found: the opening's centre and whether it has a diameter text
space:
  circles     a circle in the space less than 20 mm from the space's ends or 10 mm from a
              downcomer (the tray symbols' vertical lines)
  nozzles     the nozzles on either wall (outlines right and left of the shell) less than 20 mm
              from the space's ends or from each other
"""
import json
import os
import sys

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import outlines  # noqa: E402

CLEAR = 20.0
DOWNCOMER = 10.0
TOL = 0.1
LABEL = "文本"
# A label character's width in heights, as wide as the widest reader draws it.
UNITS = {"M": 0.854 / 0.72, "N": 0.749 / 0.72}


def label_box(e, k):
    h = e.dxf.char_height * k
    text = e.plain_text()
    w = sum(UNITS.get(c, 0.589 / 0.72 if c.isdigit() else 0.875) for c in text) * h
    x, y = e.dxf.insert.x * k, e.dxf.insert.y * k
    return (x, y - h, x + w, y)


def dimension_text_box(e, k):
    text = e.dxf.get("text", "")
    shown = text.replace("<>", "000").replace("%%c", "Ø") if text else "0000"
    h = 3.5 * k
    w = 0.875 * len(shown) * h
    m = e.dxf.text_midpoint
    return (m.x * k - w / 2, m.y * k - h / 2, m.x * k + w / 2, m.y * k + h / 2)


def describe(p):
    return repr(p)


def box_text(b):
    return "(%.1f,%.1f)-(%.1f,%.1f)" % b


def skirt(msp, count, k, Hc, R, Ha):
    tangent, base = -Hc, -Hc - Ha
    pieces = outlines.read(msp, count, k)
    below = [p for p in pieces if p.box[3] <= tangent + TOL and not p.tray]
    out = {"crossings": [], "opening": [], "label": [], "diameter": [], "n1": [], "found": []}
    for a, b, p in outlines.crossings(below, keep=lambda q: q[1] < tangent - TOL):
        out["crossings"].append("%s × %s at (%.1f,%.1f)" % (describe(a), describe(b), p[0], p[1]))
    circles = [p for p in below if p.kind == "CIRCLE"]
    if len(circles) != 1:
        out["opening"].append("%d circles in the skirt" % len(circles))
        return out
    opening = circles[0]
    (cx, cy), r = opening.circle
    others = [p for p in below if p is not opening]
    if cx - r < -R + CLEAR - TOL or cx + r > R - CLEAR + TOL:
        out["opening"].append("outside the walls: %s" % describe(opening))
    for p in others:
        d = outlines.distance(opening, p)
        if d < CLEAR - TOL:
            out["opening"].append("%.1f from %s" % (d, describe(p)))

    def keeps_clear(box, key, what):
        inside = box[0] >= -R + CLEAR - TOL and box[2] <= R - CLEAR + TOL
        left = box[2] <= -R - CLEAR + TOL
        if not (inside or left) or box[3] > tangent - CLEAR + TOL or box[1] < base + CLEAR - TOL:
            out[key].append("%s %s not in the skirt" % (what, box_text(box)))
        for p in others:
            d = outlines.box_distance(box, p)
            if d < CLEAR - TOL:
                out[key].append("%s %s %.1f from %s" % (what, box_text(box), d, describe(p)))

    # The opening's label: the skirt's opening is the column's last manhole mark, so its label
    # carries the highest number (the nearest label may be the bottom space's, just above the
    # tangent line).
    labels = [e for i, e in enumerate(msp) if i < count and e.dxftype() == "MTEXT" and
              e.dxf.layer == LABEL and e.plain_text().startswith("M") and
              e.plain_text()[1:].isdigit()]
    if labels:
        label = max(labels, key=lambda e: int(e.plain_text()[1:]))
        keeps_clear(label_box(label, k), "label", label.plain_text())
    else:
        out["label"].append("no label")
    diameter = None
    for i, e in enumerate(msp):
        if i >= count or e.dxftype() != "DIMENSION":
            continue
        p, q = e.dxf.defpoint2, e.dxf.defpoint3
        if abs(p.y * k - cy) < TOL and abs(q.y * k - cy) < TOL and \
                abs((p.x + q.x) / 2 * k - cx) < TOL and abs(abs(q.x - p.x) * k - 2 * r) < TOL:
            diameter = e
    if diameter is not None:
        keeps_clear(dimension_text_box(diameter, k), "diameter", "diameter text")
    out["found"] = [cx, cy + Hc, diameter is not None]
    # N1: the outlines right of the wall, but the anchor bolt's.
    def anchor(p):
        return p.kind == "LINE" and all(abs(y - base) < TOL or abs(y - base - 300) < TOL
                                        for _, y in p.points)
    right = [p for p in others if p.box[0] >= R - TOL and p.kind == "LINE" and
             p.box[2] > R + TOL]
    anchors = [p for p in others if anchor(p) and (p.box[0] >= R - TOL or p.box[2] <= -R + TOL)]
    n1 = [p for p in right if not anchor(p)]
    if not n1:
        out["n1"].append("no nozzle N1")
    else:
        lowest = min(n1, key=lambda p: p.box[1])
        if lowest.box[1] < base + CLEAR - TOL:
            out["n1"].append("%.1f over the base: %s" % (lowest.box[1] - base, describe(lowest)))
    for p in n1:
        for a in anchors:
            d = outlines.distance(p, a)
            if d < CLEAR - TOL:
                out["n1"].append("%.1f from the anchor bolt: %s, %s" % (d, describe(p),
                                                                         describe(a)))
    return out


def intervals(pieces):
    """The height ranges of the nozzles among the pieces, each a run of overlapping ranges."""
    spans = sorted((p.box[1], p.box[3]) for p in pieces)
    out = []
    for lo, hi in spans:
        if out and lo <= out[-1][1] + TOL:
            out[-1][1] = max(out[-1][1], hi)
        else:
            out.append([lo, hi])
    return out


def space(msp, count, k, top, bottom, R):
    pieces = outlines.read(msp, count, k)
    out = {"crossings": [], "circles": [], "nozzles": []}
    inside = [p for p in pieces if p.box[1] < top - TOL and p.box[3] > bottom + TOL]
    for a, b, p in outlines.crossings(inside, keep=lambda q: bottom + TOL < q[1] < top - TOL):
        out["crossings"].append("%s × %s at (%.1f,%.1f)" % (describe(a), describe(b), p[0], p[1]))
    downcomers = [p for p in inside if p.tray and p.kind == "LINE" and
                  abs(p.points[0][0] - p.points[1][0]) < TOL]
    for c in inside:
        if c.kind != "CIRCLE":
            continue
        (cx, cy), r = c.circle
        if top - (cy + r) < CLEAR - TOL or (cy - r) - bottom < CLEAR - TOL:
            out["circles"].append("%s %.1f under the top, %.1f over the bottom" %
                                  (describe(c), top - cy - r, cy - r - bottom))
        for d in downcomers:
            gap = outlines.distance(c, d)
            if gap < DOWNCOMER - TOL:
                out["circles"].append("%s %.1f from the downcomer %s" % (describe(c), gap,
                                                                         describe(d)))
    for side in (1, -1):
        nozzles = [p for p in inside if not p.tray and p.kind == "LINE" and
                   min(side * p.box[0], side * p.box[2]) >= R - TOL and
                   p.box[1] >= bottom - TOL and p.box[3] <= top + TOL and
                   not (abs(p.box[0] - p.box[2]) < TOL and abs(abs(p.box[0]) - R) < TOL)]
        runs = intervals(nozzles)
        for lo, hi in runs:
            if top - hi < CLEAR - TOL or lo - bottom < CLEAR - TOL:
                out["nozzles"].append("%s nozzle %.1f–%.1f: %.1f under the top, %.1f over the "
                                      "bottom" % ("right" if side > 0 else "left", lo, hi,
                                                  top - hi, lo - bottom))
        for (lo1, hi1), (lo2, hi2) in zip(runs, runs[1:]):
            if lo2 - hi1 < CLEAR - TOL:
                out["nozzles"].append("nozzles %.1f apart" % (lo2 - hi1))
    return out


def main():
    doc = ezdxf.readfile(sys.argv[1])
    msp = doc.modelspace()
    count, k, mode = int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    values = [float(v) for v in sys.argv[5:]]
    out = skirt(msp, count, k, *values) if mode == "skirt" else space(msp, count, k, *values)
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
