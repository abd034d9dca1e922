"""Reads a tray-layout DXF with ezdxf and prints what the tests check, as JSON.

usage: summarize_tray_dxf.py DRAWING [TEMPLATE FRAME_BLOCK]
"""
import json
import sys
from collections import Counter

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    msp = doc.modelspace()
    kinds = Counter()
    inserts = Counter()
    texts = []
    dimstyles = Counter()
    dim_text_heights = []
    circles = []
    for e in msp:
        t = e.dxftype()
        kinds[t + "|" + e.dxf.layer] += 1
        if t == "INSERT":
            inserts[e.dxf.name] += 1
        elif t in ("TEXT", "MTEXT"):
            texts.append(e.plain_text() if t == "MTEXT" else e.dxf.text)
        elif t == "DIMENSION":
            dimstyles[e.dxf.dimstyle] += 1
            ovr = e.override()
            h = ovr.get("dimtxt", None)
            if h is None:
                h = doc.dimstyles.get(e.dxf.dimstyle).dxf.dimtxt
            dim_text_heights.append(h)
        elif t == "CIRCLE":
            c = e.dxf.center
            circles.append([c.x, c.y, e.dxf.radius])
    out = {
        "audit_errors": len(auditor.errors),
        "kinds": kinds,
        "inserts": inserts,
        "texts": texts,
        "dimstyles": dimstyles,
        "dim_text_heights": dim_text_heights,
        "circles": circles,
    }
    if len(sys.argv) > 3:
        tpl = ezdxf.readfile(sys.argv[2])
        frame = tpl.blocks.get(sys.argv[3])
        left = Counter()
        for e in frame:
            left[e.dxftype() + "|" + e.dxf.layer] += 1
        out["frame_kinds"] = left
        out["template_msp"] = len(tpl.modelspace())
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
