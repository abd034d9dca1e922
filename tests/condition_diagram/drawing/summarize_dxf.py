"""Reads a condition-diagram DXF with ezdxf and prints what the tests check, as JSON.

usage: summarize_dxf.py DRAWING [TEMPLATE FRAME_BLOCK]
"""
import json
import sys
from collections import Counter

import ezdxf
from ezdxf import bbox


def box(b):
    if not b.has_data:
        return None
    return [b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y]


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    msp = doc.modelspace()
    kinds = Counter()
    inserts = Counter()
    texts = []
    labels = []
    dimstyles = Counter()
    aligned = []
    dimension_texts = []
    for e in msp:
        t = e.dxftype()
        kinds[t + "|" + e.dxf.layer] += 1
        if t == "INSERT":
            inserts[e.dxf.name] += 1
        elif t in ("TEXT", "MTEXT"):
            s = e.plain_text() if t == "MTEXT" else e.dxf.text
            texts.append(s)
            if t == "MTEXT" and e.dxf.layer == "文本":
                labels.append([s, e.dxf.char_height])
        elif t == "DIMENSION":
            dimstyles[e.dxf.dimstyle] += 1
            dimension_texts.append(e.dxf.get("text", ""))
            if e.dimtype == 1:  # aligned
                p, q = e.dxf.defpoint2, e.dxf.defpoint3
                aligned.append([p.x, p.y, q.x, q.y])
    out = {
        "audit_errors": len(auditor.errors),
        "kinds": kinds,
        "inserts": inserts,
        "texts": texts,
        "labels": labels,
        "dimstyles": dimstyles,
        "aligned": aligned,
        "dimension_texts": dimension_texts,
        "extents": box(bbox.extents(msp, fast=True)),
    }
    if len(sys.argv) > 3:
        tpl = ezdxf.readfile(sys.argv[2])
        frame = tpl.blocks.get(sys.argv[3])
        out["frame_extents"] = box(bbox.extents(frame, fast=True))
        # What the frame leaves in model space once it and its qvd references are exploded.
        left = Counter()
        for e in frame:
            if e.dxftype() == "INSERT" and e.dxf.name == "qvd":
                for q in tpl.blocks.get("qvd"):
                    left[q.dxftype() + "|" + q.dxf.layer] += 1
            else:
                left[e.dxftype() + "|" + e.dxf.layer] += 1
        out["frame_kinds"] = left
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
