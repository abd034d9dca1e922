# Writes an XLSX fixture with openpyxl: argv[1] the path, argv[2] the first sheet's rows as
# JSON (null for an empty cell). A second sheet with other values follows, so a reader that
# took anything but the first sheet would show.
import json, sys
import openpyxl

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "VLE"
for r, row in enumerate(json.loads(sys.argv[2])):
    for c, v in enumerate(row):
        if v is not None:
            ws.cell(row=r + 1, column=c + 1, value=v)
other = wb.create_sheet("other")
other["A1"] = 99
other["B1"] = 98
wb.save(sys.argv[1])
