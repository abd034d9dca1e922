# Reads a stage diagram with ezdxf and prints, as JSON, what the worker drew on layer 0:
# the polylines' vertex counts, the lines per colour and the first line's end points.
import json, sys
import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
msp = doc.modelspace()
out = {"errors": len(auditor.errors), "polylines": [], "lines": {}, "first_line": None,
       "template_entities": 0}
for e in msp:
    if e.dxf.layer != "0":
        out["template_entities"] += 1
        continue
    kind = e.dxftype()
    if kind == "LWPOLYLINE":
        out["polylines"].append([len(e), e.dxf.color])
    elif kind == "POLYLINE":
        out["polylines"].append([len(list(e.vertices)), e.dxf.color])
    elif kind == "LINE":
        c = str(e.dxf.color)
        out["lines"][c] = out["lines"].get(c, 0) + 1
        if out["first_line"] is None and e.dxf.color == 2:
            out["first_line"] = [round(e.dxf.start.x, 4), round(e.dxf.start.y, 4),
                                 round(e.dxf.end.x, 4), round(e.dxf.end.y, 4)]
print(json.dumps(out))
