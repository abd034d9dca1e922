# Writes the workbook fixtures of the VLE import test, all in one run: each line on standard
# input is a JSON object {"path": ..., "rows": [...]} (the first sheet's rows, null for an
# empty cell); the workbook is written in the format the path's extension names, and one line
# "ok" (or "error: ..." ) answers it on standard output. A second sheet with other values
# follows the first in both formats, so a reader that took anything but the first sheet would
# show.
#   .xlsx: written with openpyxl.
#   .xls:  a minimal BIFF8 workbook in a compound file, numbers as NUMBER records, texts
#          through the shared-string table.
import json, struct, sys
import openpyxl


def write_xlsx(path, rows):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "VLE"
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.cell(row=r + 1, column=c + 1, value=v)
    other = wb.create_sheet("other")
    other["A1"] = 99
    other["B1"] = 98
    wb.save(path)


def rec(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data

def bof(dt):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, dt, 0x0DBB, 0x07CC, 0, 0x06))

def xlstr16(s):  # XLUnicodeString, uncompressed UTF-16
    return struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")

def sheet_stream(rows, sst):
    cells = b""
    last_row, last_col = 0, 0
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            last_row, last_col = max(last_row, r + 1), max(last_col, c + 1)
            if isinstance(v, str):
                if v not in sst:
                    sst.append(v)
                cells += rec(0x00FD, struct.pack("<HHHI", r, c, 15, sst.index(v)))
            else:
                cells += rec(0x0203, struct.pack("<HHHd", r, c, 15, float(v)))
    dim = rec(0x0200, struct.pack("<IIHHH", 0, last_row, 0, last_col, 0))
    return bof(0x0010) + dim + cells + rec(0x000A)

def workbook(rows):
    sst = []
    sheets = [sheet_stream(rows, sst), sheet_stream([[99, 98]], sst)]
    xf = b"".join(rec(0x00E0, struct.pack("<HHHHHHIIH", 0, 0, 0xFFF5 if i < 15 else 1, 0x20, 0, 0, 0, 0, 0x20C0)) for i in range(16))
    sst_rec = rec(0x00FC, struct.pack("<II", len(sst), len(sst)) + b"".join(xlstr16(s) for s in sst))

    def globals_(offsets):
        names = [b"VLE", b"other"]
        bs = b"".join(rec(0x0085, struct.pack("<IBBBB", off, 0, 0, len(n), 0) + n)
                      for off, n in zip(offsets, names))
        return bof(0x0005) + rec(0x0042, struct.pack("<H", 1200)) + xf + bs + sst_rec + rec(0x000A)

    g = globals_([0, 0])
    offsets = [len(g), len(g) + len(sheets[0])]
    g = globals_(offsets)
    return g + sheets[0] + sheets[1]

def compound(stream):
    if len(stream) < 4096:  # keep it out of the mini stream
        stream += b"\0" * (4096 - len(stream))
    n = (len(stream) + 511) // 512
    fat = [0xFFFFFFFD, 0xFFFFFFFE] + [3 + i for i in range(n - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", 0xFFFFFFFF) * 108

    def entry(name, kind, child, start, size):
        raw = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), kind, 1 if name else 0)
                + struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child) + b"\0" * 16
                + struct.pack("<I", 0) + b"\0" * 16 + struct.pack("<III", start, size, 0))

    directory = (entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry("Workbook", 2, 0xFFFFFFFF, 2, len(stream))
                 + entry("", 0, 0xFFFFFFFF, 0, 0) * 2)
    body = struct.pack("<128I", *fat) + directory + stream.ljust(n * 512, b"\0")
    return header + body


def write_xls(path, rows):
    with open(path, "wb") as f:
        f.write(compound(workbook(rows)))


for line in sys.stdin:
    if not line.strip():
        continue
    try:
        job = json.loads(line)
        if job["path"].lower().endswith(".xls"):
            write_xls(job["path"], job["rows"])
        else:
            write_xlsx(job["path"], job["rows"])
        print("ok", flush=True)
    except Exception as e:  # the test reports the failed fixture and goes on
        print("error: %s" % e, flush=True)
