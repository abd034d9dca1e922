# Writes the workbook fixtures of the VLE import test, all in one run: each line on standard
# input is a JSON object {"path": ..., "rows": [...]} (the first sheet's rows, null for an
# empty cell); the workbook is written in the format the path's extension names, and one line
# "ok" (or "error: ..." ) answers it on standard output. A second sheet with other values
# follows the first in both formats, so a reader that took anything but the first sheet would
# show.
#   .xlsx: written with openpyxl.
#   .xls:  a minimal BIFF8 workbook in a compound file, numbers as NUMBER records, texts
#          through the shared-string table; {"f": value} a FORMULA record with that saved
#          result (a text result in the STRING record after it), {"f": null} a text result
#          whose STRING record is missing. Optional keys of the job: "dim" [rows, columns]
#          the size the DIMENSIONS record declares (else the true one); "continued" true to
#          split every shared string across a CONTINUE record, its second half in 8-bit
#          characters where it can be; "damage" one of the hostile changes in DAMAGES;
#          "sheet" the first sheet's name (else "VLE"); "layout" the compound file's
#          directory (see layout_entries), else the workbook stream alone under the root.
#   "writer": "xlwt" writes the .xls with xlwt instead (numbers and texts only).
#
# The workbooks in data/ were saved by LibreOffice Calc 7.4 (Debian's libreoffice-calc-nogui
# and python3-uno), not by this script. data/libreoffice_password.xls holds the sheet "VLE"
# with x, y / 0.1, 0.2 / 0.5, 0.7 / 1, 1 and was saved with the password to open "vle" (its
# FILEPASS record names RC4 encryption), from a new Calc document driven over UNO:
#     doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (Hidden,))
#     ...fill sheet 0, named "VLE"...
#     doc.storeToURL(url, (FilterName="MS Excel 97", Password="vle"))
# The plain and protected workbooks libreoffice_plain.xls, libreoffice_structure*.xls,
# libreoffice_default_password.xls and cryptoapi_*.xls were written by
# make_protected_workbooks.py, whose header says how.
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

def sheet_stream(rows, sst, dim=None, damage=None):
    cells = b""
    last_row, last_col = 0, 0
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            last_row, last_col = max(last_row, r + 1), max(last_col, c + 1)
            if isinstance(v, dict):
                res, after = v["f"], b""
                if isinstance(res, (int, float)) and not isinstance(res, bool):
                    result = struct.pack("<d", float(res))
                else:
                    result = bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF])
                    if isinstance(res, str):
                        after = rec(0x0207, struct.pack("<HB", len(res), 1) + res.encode("utf-16-le"))
                rgce = bytes([0x1E]) + struct.pack("<H", 1)  # the constant 1; the result is what counts
                cells += rec(0x0006, struct.pack("<HHH", r, c, 15) + result
                             + struct.pack("<HIH", 0, 0, len(rgce)) + rgce) + after
            elif isinstance(v, str):
                if v not in sst:
                    sst.append(v)
                cells += rec(0x00FD, struct.pack("<HHHI", r, c, 15, sst.index(v)))
            else:
                cells += rec(0x0203, struct.pack("<HHHd", r, c, 15, float(v)))
    if dim is None:
        dim = (last_row, last_col)
    dimensions = rec(0x0200, struct.pack("<IIHHH", 0, dim[0], 0, min(dim[1], 0xFFFF), 0))
    if damage == "label count past its record":
        cells = rec(0x0204, struct.pack("<HHHHB", 0, 0, 15, 0xFFFF, 1) + "x".encode("utf-16-le")) + cells
    return bof(0x0010) + dimensions + cells + rec(0x000A)

def sst_record(sst, continued, damage):
    if damage == "shared string count past the table":
        sst = ["\u4e59" * 0xFFFF if i == len(sst) - 1 else s for i, s in enumerate(sst)]
    counts = struct.pack("<II", len(sst), len(sst))
    if not continued:
        body = b"".join(xlstr16(s) for s in sst)
        if damage == "shared string count past the table":
            body = body[:-0xFFFF * 2 + 10]  # the count stays, the characters are cut
        return rec(0x00FC, counts + body)
    # Each string's first half closes a record; the next CONTINUE record opens with the
    # option byte of the second half.
    out, body = b"", counts
    for s in sst:
        half = len(s) // 2
        body += xlstr16(s)[:3] + s[:half].encode("utf-16-le")
        out += rec(0x00FC if not out else 0x003C, body)
        rest = s[half:]
        if all(ord(ch) < 256 for ch in rest):
            body = b"\0" + rest.encode("latin-1")
        else:
            body = b"\1" + rest.encode("utf-16-le")
    return out + rec(0x003C if out else 0x00FC, body)

DAMAGES = ["label count past its record", "shared string count past the table",
           "sheet name past its record", "shared string index past the table"]

def workbook(rows, dim=None, continued=False, damage=None, sheet="VLE"):
    sst = []
    sheets = [sheet_stream(rows, sst, dim, damage), sheet_stream([[99, 98]], sst)]
    if damage == "shared string index past the table":
        last = sheets[0].rfind(b"\xfd\x00\x0a\x00")
        sheets[0] = sheets[0][:last + 10] + struct.pack("<I", 70000) + sheets[0][last + 14:]
    xf = b"".join(rec(0x00E0, struct.pack("<HHHHHHIIH", 0, 0, 0xFFF5 if i < 15 else 1, 0x20, 0, 0, 0, 0, 0x20C0)) for i in range(16))
    sst_rec = sst_record(sst, continued, damage)

    def globals_(offsets):
        def name(n):  # ShortXLUnicodeString: 8-bit characters where they fit
            if all(ord(ch) < 256 for ch in n):
                return struct.pack("<BB", len(n), 0) + n.encode("latin-1")
            return struct.pack("<BB", len(n), 1) + n.encode("utf-16-le")
        bs = b"".join(rec(0x0085, struct.pack("<IBB", off, 0, 0) + name(n))
                      for off, n in zip(offsets, [sheet, "other"]))
        if damage == "sheet name past its record":
            bs = bs.replace(struct.pack("<BB", 3, 0) + b"VLE", struct.pack("<BB", 200, 1) + b"VLE", 1)
        return bof(0x0005) + rec(0x0042, struct.pack("<H", 1200)) + xf + bs + sst_rec + rec(0x000A)

    g = globals_([0, 0])
    offsets = [len(g), len(g) + len(sheets[0])]
    g = globals_(offsets)
    return g + sheets[0] + sheets[1]

NONE = 0xFFFFFFFF

def compound(entries):
    """A compound file of the directory `entries`, in directory order, each (name, type, left
    sibling, right sibling, child, stream bytes or None); entry 0 is the root."""
    start, body = 1 + (len(entries) + 3) // 4, b""
    dir_sectors = start - 1
    starts = []
    for e in entries:
        data = e[5]
        if data is None:
            starts.append((0xFFFFFFFE, 0))
            continue
        if len(data) < 4096:  # keep it out of the mini stream
            data += b"\0" * (4096 - len(data))
        starts.append((start + len(body) // 512, len(data)))
        body += data.ljust((len(data) + 511) // 512 * 512, b"\0")
    n = start + len(body) // 512
    assert n <= 128, "one allocation sector"
    fat = [0xFFFFFFFD] + [2 + i for i in range(dir_sectors - 1)] + [0xFFFFFFFE]
    for first, size in starts:
        if size:
            count = (size + 511) // 512
            fat += [first + 1 + i for i in range(count - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    header += struct.pack("<I", 0) + struct.pack("<I", 0xFFFFFFFF) * 108

    def entry(name, kind, left, right, child, first, size):
        raw = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (raw.ljust(64, b"\0") + struct.pack("<HBB", len(raw), kind, 1 if name else 0)
                + struct.pack("<III", left, right, child) + b"\0" * 16
                + struct.pack("<I", 0) + b"\0" * 16 + struct.pack("<III", first, size, 0))

    directory = b"".join(entry(*e[:5], *st) for e, st in zip(entries, starts))
    directory = directory.ljust(dir_sectors * 512, b"\0")
    return header + struct.pack("<128I", *fat) + directory + body

# The directory layouts of "layout": which entries the file holds besides the workbook (W).
#   "embedded first": an embedded object's storage, holding a workbook of its own, comes
#       before the root's own workbook stream in the directory.
#   "dual": the BIFF5 copy "Book" of the same sheet (texts in code page 1252, so Chinese
#       turns into "?") before the BIFF8 "Workbook", as a file saved for both formats holds.
#   "embedded only": the one workbook stream lies in an embedded storage.
#   "tree loops", "sibling out of range": the root's sibling tree is damaged.
def layout_entries(layout, stream, rows, job):
    root = lambda child: ("Root Entry", 5, NONE, NONE, child, None)
    if layout is None:
        return [root(1), ("Workbook", 2, NONE, NONE, NONE, stream)]
    if layout == "embedded first":
        embedded = workbook([["a", "b"], [9, 8], [7, 6]])
        return [root(3), ("MBD0004A3F2", 1, NONE, NONE, 2, None),
                ("Workbook", 2, NONE, NONE, NONE, embedded), ("Workbook", 2, 1, NONE, NONE, stream)]
    if layout == "dual":
        return [root(2), ("Book", 2, NONE, NONE, NONE, biff5_workbook(rows, job.get("sheet", "VLE"))),
                ("Workbook", 2, 1, NONE, NONE, stream)]
    if layout == "embedded only":
        return [root(1), ("MBD0004A3F2", 1, NONE, NONE, 2, None), ("Workbook", 2, NONE, NONE, NONE, stream)]
    if layout == "tree loops":
        return [root(1), ("Other", 2, NONE, 2, NONE, b"\0"), ("Workbook", 2, 1, NONE, NONE, stream)]
    if layout == "encrypted package":
        # An .xlsx saved with a password to open: the encryption's description beside the
        # encrypted zip (its length, then the ciphertext), no workbook stream.
        info = struct.pack("<HHI", 4, 4, 0x40) + b'<?xml version="1.0"?><encryption/>'
        package = struct.pack("<Q", 4096) + bytes(4096)
        return [root(1), ("EncryptionInfo", 2, NONE, 2, NONE, info),
                ("EncryptedPackage", 2, NONE, NONE, NONE, package)]
    if layout == "sibling out of range":
        return [root(1), ("Workbook", 2, NONE, 1000, NONE, stream)]
    raise ValueError("unknown layout " + layout)

def biff5_workbook(rows, sheet):
    """The BIFF5 copy: one worksheet of NUMBER and LABEL records, 8-bit texts in code page 1252."""
    bof5 = lambda dt: rec(0x0809, struct.pack("<HHHH", 0x0500, dt, 0x0DBB, 0x07CC))
    text = lambda s: s.encode("cp1252", errors="replace")
    cells = b""
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if isinstance(v, str):
                cells += rec(0x0204, struct.pack("<HHHH", r, c, 15, len(text(v))) + text(v))
            elif v is not None:
                cells += rec(0x0203, struct.pack("<HHHd", r, c, 15, float(v)))
    sheet_stream = bof5(0x0010) + cells + rec(0x000A)
    def globals_(offset):
        return (bof5(0x0005) + rec(0x0042, struct.pack("<H", 1252))
                + rec(0x0085, struct.pack("<IHB", offset, 0, len(text(sheet))) + text(sheet)) + rec(0x000A))
    return globals_(len(globals_(0))) + sheet_stream


def write_xls(path, rows, job):
    stream = workbook(rows, job.get("dim"), job.get("continued", False), job.get("damage"),
                      job.get("sheet", "VLE"))
    with open(path, "wb") as f:
        f.write(compound(layout_entries(job.get("layout"), stream, rows, job)))


def write_xlwt(path, rows):
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("VLE")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.add_sheet("other").write(0, 0, 99)
    wb.save(path)


for line in sys.stdin:
    if not line.strip():
        continue
    try:
        job = json.loads(line)
        if job.get("writer") == "xlwt":
            write_xlwt(job["path"], job["rows"])
        elif job["path"].lower().endswith(".xls"):
            write_xls(job["path"], job["rows"], job)
        else:
            write_xlsx(job["path"], job["rows"])
        print("ok", flush=True)
    except Exception as e:  # the test reports the failed fixture and goes on
        print("error: %s" % e, flush=True)
