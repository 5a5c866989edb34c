#!/usr/bin/python3
"""Compares the .xls and the .xlsx that the converter wrote for the same report: the .xls read with
xlrd (formatting_info=True), the .xlsx with openpyxl. Values, fonts, fills, borders, alignment, row
heights and column widths must agree cell by cell; the rich text runs of the .xls must carry the
highlight colour.
    check_export_xls_xlrd.py REPORT.xls REPORT.xlsx"""
import sys

try:
    import openpyxl
    import xlrd
except ImportError as e:
    sys.exit(f"{e.name} is not installed (Debian packages python3-xlrd and python3-openpyxl)")

xls_path, xlsx_path = sys.argv[1:3]
problems = []


def expect(what, got, wanted):
    if got != wanted:
        problems.append(f"{what}: got {got!r}, expected {wanted!r}")


book = xlrd.open_workbook(xls_path, formatting_info=True)
sheet = book.sheet_by_index(0)
ws = openpyxl.load_workbook(xlsx_path).active


def hex_rgb(index):
    rgb = book.colour_map.get(index)
    return None if rgb is None else "FF%02X%02X%02X" % rgb


def argb(color):
    return color.rgb if color is not None and color.type == "rgb" else None


BORDER_STYLES = {0: None, 1: "thin", 2: "medium", 3: "dashed", 4: "dotted", 5: "thick", 6: "double", 7: "hair"}
HORIZONTAL = {0: None, 1: "left", 2: "center", 3: "right"}
VERTICAL = {0: "top", 1: "center", 2: None, 3: "justify"}

expect("sheet names", book.sheet_names(), ws.parent.sheetnames)
expect("size", (sheet.nrows, sheet.ncols), (ws.max_row, ws.max_column))
rich_cells = 0
for r in range(ws.max_row):
    row_height = sheet.rowinfo_map[r].height if r in sheet.rowinfo_map else None
    want_height = ws.row_dimensions[r + 1].height
    expect(f"row {r + 1} height", row_height, None if want_height is None else round(want_height * 20))
    for c in range(ws.max_column):
        want = ws.cell(r + 1, c + 1)
        addr = want.coordinate
        got = sheet.cell_value(r, c) if c < sheet.ncols else ""
        expect(f"{addr} value", got, "" if want.value is None else want.value)
        xf = book.xf_list[sheet.cell_xf_index(r, c)]
        font = book.font_list[xf.font_index]
        expect(f"{addr} font", (font.name, font.height / 20, font.weight == 700, hex_rgb(font.colour_index)),
               (want.font.name, want.font.sz, bool(want.font.b), argb(want.font.color) or "FF000000"))
        fill = want.fill
        if fill.fill_type == "solid":
            expect(f"{addr} fill", (xf.background.fill_pattern, hex_rgb(xf.background.pattern_colour_index)),
                   (1, argb(fill.fgColor)))
        else:
            expect(f"{addr} fill", xf.background.fill_pattern, 0)
        for side in ("left", "right", "top", "bottom"):
            b = getattr(want.border, side)
            got_style = BORDER_STYLES.get(getattr(xf.border, f"{side}_line_style"))
            got_colour = hex_rgb(getattr(xf.border, f"{side}_colour_index")) if got_style else None
            expect(f"{addr} {side} border", (got_style, got_colour), (b.style, argb(b.color) if b.style else None))
        al = want.alignment
        expect(f"{addr} alignment", (HORIZONTAL.get(xf.alignment.hor_align), VERTICAL.get(xf.alignment.vert_align),
                                     bool(xf.alignment.text_wrapped)),
               (al.horizontal, al.vertical, bool(al.wrap_text)))
        runs = sheet.rich_text_runlist_map.get((r, c))
        if runs:
            rich_cells += 1
            colours = {hex_rgb(book.font_list[f].colour_index) for _, f in runs}
            expect(f"{addr} run colours include the highlight", "FFC3001E" in colours, True)
for c in range(ws.max_column):
    letter = openpyxl.utils.get_column_letter(c + 1)
    dim = ws.column_dimensions[letter]
    if dim.width and dim.customWidth:
        info = sheet.colinfo_map.get(c)
        expect(f"column {letter} width", info.width if info else None, round(dim.width * 256))
if rich_cells == 0:
    problems.append("no rich text cell found in the .xls")

if problems:
    print(f"{len(problems)} difference(s):\n  " + "\n  ".join(problems[:60]), file=sys.stderr)
    sys.exit(1)
print(f"ok: xlrd read {sheet.nrows} rows of the .xls as openpyxl reads the .xlsx ({rich_cells} rich cells)")
