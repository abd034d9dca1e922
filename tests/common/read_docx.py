# Reads a DOCX with python-docx and prints what the report writer promises, as JSON.
import json, sys
import docx
from docx.oxml.ns import qn

d = docx.Document(sys.argv[1])
paras = d.paragraphs
out = {"paragraphs": len(paras)}
if paras:
    runs = paras[0].runs
    out["runs"] = len(runs)
    if runs:
        r = runs[0]
        out["text"] = r.text
        rfonts = r._element.rPr.find(qn("w:rFonts"))
        out["ascii"] = rfonts.get(qn("w:ascii"))
        out["hAnsi"] = rfonts.get(qn("w:hAnsi"))
        out["eastAsia"] = rfonts.get(qn("w:eastAsia"))
        out["breaks"] = len(r._element.findall(qn("w:br")))
        out["tabs"] = len(r._element.findall(qn("w:tab")))
print(json.dumps(out, ensure_ascii=False))
