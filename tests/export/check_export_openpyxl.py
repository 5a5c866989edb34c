"""Opens the converted example workbook with openpyxl and checks what that reader sees exactly:
fractional font sizes, fills, borders, row heights and the title row."""
import sys

import openpyxl

problems = []


def expect(what, got, wanted):
    if got != wanted:
        problems.append(f"{what}: got {got!r}, expected {wanted!r}")


wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
expect("sheets", wb.sheetnames, ["Sheet1"])
expect("size", (ws.max_row, ws.max_column), (33, 9))
expect("titles", [c.value for c in ws[1]],
       ["New", "Old", "Order", "Customer", "Product", "Quantity", "Unit price", "Amount", "Comment"])
title = ws["C1"]
expect("title font", (title.font.name, title.font.sz, title.font.b), ("Tahoma", 8.25, True))
expect("title fill", (title.fill.fill_type, title.fill.fgColor.rgb), ("solid", "FFF0F0F0"))
data = ws["C2"]
expect("data font", (data.font.name, data.font.sz, data.font.b, data.font.color.rgb),
       ("Arial", 9.75, False, "FF585858"))
expect("data value", data.value, "10410")
expect("side A fill", ws["A2"].fill.fgColor.rgb, "FFFFBE14")
expect("side B fill", ws["B2"].fill.fgColor.rgb, "FFC3001E")
expect("highlight fill", ws["D2"].fill.fgColor.rgb, "FFECECEC")
for side in ("left", "right", "top", "bottom"):
    border = getattr(data.border, side)
    expect(f"C2 {side} border", (border.style, border.color.rgb), ("thin", "FFC0C0C0"))
ruled = ws["C5"].border.top  # the first row of the second section
expect("rule border", (ruled.style, ruled.color.rgb), ("thin", "FF000000"))
expect("alignment", (data.alignment.horizontal, data.alignment.vertical, data.alignment.wrap_text),
       ("left", "top", True))
for row in range(1, 34):
    expect(f"row {row} height", ws.row_dimensions[row].height, 16.3)
expect("references decoded in a plain cell", ws["D2"].value, "Harlow & Finch")

if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)
print("ok: openpyxl read", ws.max_row, "rows")
