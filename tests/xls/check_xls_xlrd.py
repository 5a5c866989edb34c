#!/usr/bin/python3
"""Opens the sample .xls workbooks with xlrd (formatting_info=True) and checks values, fonts, fills,
borders, alignment, sizes, rich text runs, merged cells and print titles."""
import os
import sys

try:
    import xlrd
except ImportError:
    sys.exit("xlrd is not installed (Debian package python3-xlrd)")

folder = sys.argv[1]
failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def rgb(book, index):
    return book.colour_map.get(index)


def xf_of(book, sheet, row, col):
    return book.xf_list[sheet.cell_xf_index(row, col)]


def font_of(book, sheet, row, col):
    return book.font_list[xf_of(book, sheet, row, col).font_index]


def check_basic():
    book = xlrd.open_workbook(os.path.join(folder, "basic.xls"), formatting_info=True)
    check("sheet names", book.sheet_names(), ["Data", "Second \u00dcbersicht"])
    sheet = book.sheet_by_index(0)
    values = {
        (0, 0): "Name", (0, 1): "Value", (0, 2): "Note", (0, 4): "merged", (1, 0): "plain", (1, 1): 42.0,
        (1, 2): "wrapped text in a green cell", (2, 0): 'amp & <lt> "q"', (2, 1): -3.25, (2, 2): 1,
        (3, 0): "l\u00ednea\nnueva \u20ac", (3, 1): 0.00001, (3, 2): 7, (4, 0): "normal bold blue", (4, 1): 0.3,
        (5, 1): 12345678901.0, (6, 1): 1.0 / 3, (6, 3): 40.0, (6, 7): 80.0, (7, 0): "peach",
    }
    for (r, c), v in values.items():
        check(f"basic value {r},{c}", sheet.cell_value(r, c), v)
    check("bool type", sheet.cell_type(2, 2), xlrd.XL_CELL_BOOLEAN)
    check("error type", sheet.cell_type(3, 2), xlrd.XL_CELL_ERROR)
    check("blank type", sheet.cell_type(5, 3), xlrd.XL_CELL_BLANK)

    header_font = font_of(book, sheet, 0, 0)
    check("header font name", header_font.name, "Verdana")
    check("header font weight", header_font.weight, 700)
    check("header font height", header_font.height, 240)
    check("header font colour", rgb(book, header_font.colour_index), (255, 255, 255))
    header_xf = xf_of(book, sheet, 0, 0)
    check("header fill pattern", header_xf.background.fill_pattern, 1)
    check("header fill colour", rgb(book, header_xf.background.pattern_colour_index), (0x1F, 0x49, 0x7D))
    check("header borders", (header_xf.border.left_line_style, header_xf.border.top_line_style,
                             header_xf.border.right_line_style, header_xf.border.bottom_line_style), (1, 1, 1, 1))
    check("header border colour", rgb(book, header_xf.border.top_colour_index), (0, 0, 0))
    check("header centred", header_xf.alignment.hor_align, 2)

    wrap_xf = xf_of(book, sheet, 1, 2)
    check("wrap", wrap_xf.alignment.text_wrapped, 1)
    check("top aligned", wrap_xf.alignment.vert_align, 0)
    check("green fill", rgb(book, wrap_xf.background.pattern_colour_index), (0xCC, 0xFF, 0xCC))
    wrap_font = font_of(book, sheet, 1, 2)
    check("italic courier", (wrap_font.name, wrap_font.italic, wrap_font.height), ("Courier New", 1, 220))
    check("dark red font", rgb(book, wrap_font.colour_index), (0xC0, 0x00, 0x00))
    check("blank keeps its format", xf_of(book, sheet, 5, 5).alignment.text_wrapped, 1)

    peach_xf = xf_of(book, sheet, 7, 0)
    check("peach fill", rgb(book, peach_xf.background.pattern_colour_index), (0xFF, 0xCC, 0x99))
    check("peach bottom border", (peach_xf.border.bottom_line_style, rgb(book, peach_xf.border.bottom_colour_index)),
          (2, (0, 0, 0xFF)))

    runs = sheet.rich_text_runlist_map.get((4, 0))
    check("rich run positions", [p for p, _ in runs or []], [7, 12])
    if runs:
        check("bold run", book.font_list[runs[0][1]].weight, 700)
        check("blue run", rgb(book, book.font_list[runs[1][1]].colour_index), (0, 0, 0xFF))

    check("merged", sheet.merged_cells, [(0, 2, 4, 6)])
    check("row height", sheet.rowinfo_map[1].height, 600)
    check("column A width", sheet.colinfo_map[0].width, 3657)
    check("column C width", sheet.colinfo_map[2].width, 6000)
    titles = [n for n in book.name_obj_list if n.builtin and n.name == "Print_Titles"]
    check("print titles names", len(titles), 1)
    if titles:
        check("print titles scope", titles[0].scope, 0)
        # Rows 1 and column A: a union of two areas, which xlrd keeps as raw formula bytes.
        check("print titles formula", titles[0].raw_formula[:3], b"\x29\x17\x00")
    check("second sheet", book.sheet_by_index(1).cell_value(0, 0), "on sheet two")


def check_strings():
    book = xlrd.open_workbook(os.path.join(folder, "strings.xls"))
    sheet = book.sheet_by_index(0)
    check("string rows", sheet.nrows, 35000)
    for r in (0, 1, 999, 20000, 34999):
        check(f"row text {r}", sheet.cell_value(r, 0), f"Row {r + 1}")
        check(f"repeat text {r}", sheet.cell_value(r, 1), f"Repeat {(r + 1) % 1000}")
    check("long 8-bit", sheet.cell_value(0, 2), "x" * 20000)
    check("mixed", sheet.cell_value(1, 2), "a" * 9000 + "\u0416" * 9000 + "end")
    check("wide", sheet.cell_value(2, 2), "".join(chr(0x4E00 + i % 500) for i in range(12000)))
    check("longest", sheet.cell_value(3, 2), "m" * 32767)


def check_empty():
    book = xlrd.open_workbook(os.path.join(folder, "empty.xls"), formatting_info=True)
    check("empty sheets", book.sheet_names(), ["Sheet1"])
    check("empty rows", book.sheet_by_index(0).nrows, 0)
    check("empty fonts", len(book.font_list), 4)
    check("empty xfs", len(book.xf_list), 21)


for step in (check_basic, check_strings, check_empty):
    try:
        step()
    except Exception as e:  # a reader exception is a failure of the file, reported with the step
        failures.append(f"{step.__name__}: {type(e).__name__}: {e}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("xlrd read every sample as expected")
