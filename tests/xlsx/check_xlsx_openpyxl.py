#!/usr/bin/python3
"""Opens the sample workbooks with openpyxl and checks what it reads."""
import os
import sys

try:
    import openpyxl
except ImportError:
    sys.exit("openpyxl is not installed (Debian package python3-openpyxl)")

folder = sys.argv[1]
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def basic():
    wb = openpyxl.load_workbook(os.path.join(folder, "basic.xlsx"))
    check("sheet names", wb.sheetnames, ["Data", "Second"])
    ws = wb["Data"]
    values = {
        "A1": "Name", "B1": "Value", "C1": "Note", "A2": "plain", "B2": 42, "C2": "  two spaces",
        "A3": 'amp & <lt> "q"', "B3": -3.25, "C3": True, "A4": "l\u00ednea\nnueva \u20ac", "B4": 1e-05,
        "C4": "#DIV/0!", "A5": "normal bold red", "B5": 0.30000000000000004, "A6": "_x0041_ literal",
        "B6": 12345678901, "E1": "merged",
    }
    for ref, value in values.items():
        check(f"value {ref}", ws[ref].value, value)
    a1 = ws["A1"]
    check("A1 bold", a1.font.b, True)
    check("A1 font", (a1.font.name, a1.font.sz), ("Verdana", 12))
    check("A1 font colour", a1.font.color.rgb, "FFFFFFFF")
    check("A1 fill", (a1.fill.fill_type, a1.fill.fgColor.rgb), ("solid", "FF1F497D"))
    for side in ("left", "right", "top", "bottom"):
        border = getattr(a1.border, side)
        check(f"A1 border {side}", (border.style, border.color.rgb), ("thin", "FFC3001E"))
    check("A1 alignment", a1.alignment.horizontal, "center")
    b3 = ws["B3"]
    check("B3 italic underline", (b3.font.i, b3.font.u), (True, "single"))
    check("B3 number format", b3.number_format, "0.00")
    check("column A width", ws.column_dimensions["A"].width, 14.28515625)
    check("column B width", ws.column_dimensions["B"].width, 10)
    check("row 1 height", ws.row_dimensions[1].height, 30)
    check("merged", [str(r) for r in ws.merged_cells.ranges], ["E1:F1"])
    check("second sheet", wb["Second"]["A1"].value, "second sheet")
    props = wb.properties
    check("title", props.title, "Vudi Vazuzor")
    check("creator", props.creator, "Tablinor Html to Excel")
    check("last modified by", props.lastModifiedBy, "Tablinor Html to Excel")
    check("description", props.description, "Mode: Records\nLeft File: a.csv\nRight File: b.csv")


def big():
    wb = openpyxl.load_workbook(os.path.join(folder, "big.xlsx"))
    ws = wb.active
    check("big dimensions", (ws.max_row, ws.max_column), (10000, 20))
    check("big style count", len(wb._cell_styles) >= 5000, True)
    cells = 0
    fills = set()
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells += 1
            fills.add(cell.fill.fgColor.rgb)
    check("big cell count", cells, 200000)
    check("big distinct fills", len(fills), 5000)
    check("big A1", ws["A1"].value, "Row 1")
    check("big B7", ws["B7"].value, 14.5)
    check("big K9999", ws["K9999"].value, "left RIGHT 9999")
    check("big P2", ws["P2"].value, True)
    long_text = ws["T5000"].value
    check("big long text length", len(long_text), 30000)
    check("big long text start", long_text[:5], "5000x")


def empty():
    wb = openpyxl.load_workbook(os.path.join(folder, "empty.xlsx"))
    check("empty sheets", wb.sheetnames, ["Sheet1"])
    check("empty A1", wb.active["A1"].value, None)


for test in (basic, big, empty):
    try:
        test()
    except Exception as error:  # a reader that cannot open the file is a failure, not a crash of the check
        failures.append(f"{test.__name__}: {type(error).__name__}: {error}")

for failure in failures:
    print("FAIL", failure)
print("openpyxl checks:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
