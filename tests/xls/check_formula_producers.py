#!/usr/bin/python3
"""Formula cells of .xls files made by xlwt and by LibreOffice, read by the engine's formula reader (through
xls_formula_dump) and compared with independent readers: the formula texts with what LibreOffice shows for
the same cells (each .xls converted to .xlsx by LibreOffice, its <f> texts read with openpyxl), the cached
results with what xlrd reads from the same .xls.

Usage: check_formula_producers.py PATH_TO_xls_formula_dump [WORK_DIR]
"""
import math
import os
import re
import shutil
import sys

import openpyxl
import xlrd
import xlwt
from openpyxl.utils import range_boundaries, get_column_letter
from openpyxl.workbook.defined_name import DefinedName
try:
    from openpyxl.worksheet.formula import ArrayFormula
except ImportError:  # openpyxl before 3.1 keeps array formulas in formula_attributes
    ArrayFormula = None

import formula_check_support as support  # noqa: E402 (beside this script, on its path)

DUMP = sys.argv[1]
failures = []


def convert(path, target, work):
    """path converted by LibreOffice to the format `target` ("xls", "xlsx") in work; the new path or None."""
    result, (out,) = support.convert([path], target, work)
    if result.returncode != 0 or not os.path.exists(out):
        failures.append(f"{path}: conversion to {target} failed: {result.stdout} {result.stderr}")
        return None
    return out


def xlwt_workbook(path):
    """An .xls written by xlwt: its formula compiler makes the tokens (no cached results)."""
    wb = xlwt.Workbook()
    data = wb.add_sheet("Data")
    other = wb.add_sheet("Other Sheet")
    for r in range(5):
        data.write(r, 0, r + 1)
        data.write(r, 1, f"t{r}")
        data.write(r, 2, (r + 1) * 1.5)
        other.write(r, 0, 10 * (r + 1))
        other.write(r, 1, 20 * (r + 1))
    formulas = [
        "A1+A2*3", "(A1+A2)*3", "-A1^2", "-(A1^2)", "2^3^2", "A1&\"x\"", "A1=A2", "A1<>A2", "A1<=A2",
        "SUM(A1:A3)", "SUM(A1:A3,C1)", "IF(A1>1,\"big\",\"small\")", "CHOOSE(2,\"a\",\"b\",\"c\")",
        "VLOOKUP(A1,A1:C5,3,FALSE)", "ROUND(C2/3,2)", "TRUE", "1/0", "NA()", "ISERROR(1/0)",
        "'Other Sheet'!A1*2", "SUM('Other Sheet'!A1:B2)", "$A$1+$A2+A$3", "AVERAGE(C1:C5)",
        "MAX(A1:A5)-MIN(A1:A5)", "COUNT(A1:C5)", "LEN(B1)", "UPPER(B2)", "A1*1.25", "A2/4",
        "INDEX(A1:C5,2,3)", "NOW()", "AND(TRUE,FALSE)", "OR(A1>2,A2>2)", "NOT(A1)", "MOD(7,3)",
        "ABS(-A3)", "\"q\"\"uote\"", "A1%", "SUM(A1:A3 A2:C2)",
    ]
    written = 0
    for i, text in enumerate(formulas):
        try:
            formula = xlwt.Formula(text)
        except Exception:  # xlwt's own parser refuses a few forms; those cells are simply not written
            continue
        data.write(i, 5, formula)
        written += 1
    wb.save(path)
    return written


def libreoffice_workbook(path, work):
    """An .xls written by LibreOffice from an .xlsx made with openpyxl (shared and array formulas, names)."""
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "Data"
    other = wb.create_sheet("Other Sheet")
    third = wb.create_sheet("Third")
    for r in range(1, 6):
        data.cell(r, 1, r)
        data.cell(r, 2, f"t{r}")
        data.cell(r, 3, r * 1.5)
        other.cell(r, 1, 10 * r)
        other.cell(r, 2, 20 * r)
        third.cell(r, 1, 100 * r)
    formulas = [
        "=A1+A2*3", "=(A1+A2)*3", "=-A1^2", "=-(A1^2)", "=2^3^2", "=A1&\"x\"", "=A1=A2", "=A1<>A2",
        "=SUM(A1:A3)", "=SUM(A1:A3,C1)", "=IF(A1>1,\"big\",\"small\")", "=CHOOSE(2,\"a\",\"b\",\"c\")",
        "=VLOOKUP(A1,A1:C5,3,FALSE)", "=ROUND(C2/3,2)", "=TRUE()", "=1/0", "=NA()", "=ISERROR(1/0)",
        "='Other Sheet'!A1*2", "=SUM('Other Sheet'!A1:B2)", "=$A$1+$A2+A$3", "=A1%", "=+A1", "=--A1",
        "=SUM((A1:A2,A4))", "=SUM(A1:C3 B2:C5)", "=SUM({1,2;3,4})", "=SUM('Other Sheet'!A:A)",
        "=COUNTA(Third!1:1)", "=Total*2", "=SUM(Total)", "=IF(A1>1,\"\",\"x\")", "=A1*1E+20",
        "=A1*0.001", "=CONCATENATE(\"a\",B1,\"c\")", "=INDEX(A1:C5,2,3)", "=OFFSET(A1,1,1)",
        "=INDIRECT(\"A1\")", "=AND(TRUE,FALSE)", "=SUMPRODUCT(A1:A3,C1:C3)", "=IF(A1,,1)", "=MAX(A1:A5)-MIN(A1:A5)",
        "=\"q\"\"uote\"", "=LEN(\"h\u00e9llo\")", "=SUM(Data:Third!A1)", "=Third!A1+'Other Sheet'!B2",
        "=ISBLANK(D1)", "=A1>=A2", "=(A1+A2)/(A3-A4)", "=SUBTOTAL(9,A1:A5)", "=ROUND(-C2,0)",
        "=SUMIF(A1:A5,\">2\",C1:C5)", "=COUNTIF(A1:A5,\">=2\")", "=TEXT(A1,\"0.00\")", "=DATE(2020,1,31)",
        "=ROW()", "=COLUMN(C3)", "=ROWS(A1:C5)", "=A1-A2-A3", "=A1-(A2-A3)", "=A1/A2/A3", "=2^-A1",
    ]
    for i, text in enumerate(formulas, start=1):
        data.cell(i, 6, text)
    # A column of the same relative formula (LibreOffice writes such runs as shared formulas).
    for r in range(1, 41):
        data.cell(r, 8, f"=A{(r - 1) % 5 + 1}*2+C{(r - 1) % 5 + 1}")
        data.cell(r, 9, f"=H{r}+Third!A{(r - 1) % 5 + 1}")
    for anchor, ref, text in (("J1", "J1:J3", "=A1:A3*C1:C3"), ("K1", "K1:L2", "=TRANSPOSE(A1:B2)")):
        if ArrayFormula:
            data[anchor] = ArrayFormula(ref, text)
        else:
            data[anchor] = text
            data.formula_attributes[anchor] = {"t": "array", "ref": ref}
    wb.defined_names.append(DefinedName("Total", attr_text="Data!$A$1:$A$5"))
    source = os.path.join(work, "lo_source.xlsx")
    wb.save(source)
    made = convert(source, "xls", work)
    if made:
        shutil.move(made, path)
    return len(formulas) + 80 + 2


def dump(path):
    """(sheet, cell) -> (text, result) from the engine's formula reader."""
    result = support.run([DUMP, path], timeout=120)
    if result.returncode != 0:
        failures.append(f"{path}: dump failed: {result.stderr}")
        return {}
    return support.cell_lines(result.stdout)


def normalised(text):
    """A formula text with the differences of LibreOffice's display that do not change the meaning removed."""
    # LibreOffice shows the constants TRUE and FALSE as the functions TRUE() and FALSE().
    text = text.replace("TRUE()", "TRUE").replace("FALSE()", "FALSE")
    # Its .xlsx output writes the union operator as "~" and exponents with three digits (1E+020).
    text = re.sub(r'~(?=(?:[^"]*"[^"]*")*[^"]*$)', ",", text)
    text = re.sub(r"(\d)E([+-])0+(\d)", r"\1E\2\3", text)
    # It drops the sheet of an invalid 3-D reference (Sheet1!#REF!) and fills a missing argument with 0.
    text = re.sub(r"(?:'(?:[^']|'')*'|[\w.]+)!#REF!", "#REF!", text)
    text = re.sub(r"(?<=,)(?=[,)])|(?<=\()(?=,)", "0", text)
    return text


def libreoffice_view(xls, work):
    """(sheet, cell) -> formula text as LibreOffice shows the .xls, through its .xlsx."""
    xlsx = convert(xls, "xlsx", work)
    if not xlsx:
        return {}
    formulas = openpyxl.load_workbook(xlsx)
    view = {}
    for ws in formulas.worksheets:
        anchors = {}
        for coord, attrs in getattr(ws, "formula_attributes", {}).items():
            if attrs.get("t") == "array":
                anchors[attrs["ref"]] = ws[coord].value
        for row in ws.iter_rows():
            for c in row:
                v = c.value
                if ArrayFormula and isinstance(v, ArrayFormula):
                    anchors[v.ref] = v.text
                elif isinstance(v, str) and v.startswith("="):
                    view[(ws.title, c.coordinate)] = v
        # Every cell of an array formula's range shows the array's text.
        for ref, text in anchors.items():
            c1, r1, c2, r2 = range_boundaries(ref)
            for r in range(r1, r2 + 1):
                for c in range(c1, c2 + 1):
                    coord = f"{get_column_letter(c)}{r}"
                    view[(ws.title, coord)] = text if text.startswith("=") else "=" + text
    return view


def xlrd_values(xls):
    """(sheet, cell) -> the cached value xlrd reads, in the dump's notation."""
    values = {}
    for key, cell in support.xlrd_cells(xls):
        if cell.ctype == xlrd.XL_CELL_NUMBER:
            v = f"n:{cell.value!r}"
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            v = "s:" + cell.value.replace("\n", "\\n").replace("\t", "\\t")
        elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
            v = f"b:{int(cell.value)}"
        elif cell.ctype == xlrd.XL_CELL_ERROR:
            v = "e:" + xlrd.error_text_from_code[cell.value]
        else:
            v = "empty"
        values[key] = v
    return values


def same_value(ours, theirs):
    if ours.startswith("n:") and theirs.startswith("n:"):
        return math.isclose(float(ours[2:]), float(theirs[2:]), rel_tol=1e-15, abs_tol=1e-300)
    # xlrd shows an empty text result as an empty text.
    return ours == theirs or (ours == "s:" and theirs in ("empty", "s:"))


def compare(name, xls, work, minimum):
    ours = dump(xls)
    theirs = libreoffice_view(xls, work)
    values = xlrd_values(xls)
    if len(theirs) < minimum:
        failures.append(f"{name}: LibreOffice shows only {len(theirs)} formulas, expected at least {minimum}")
    compared = 0
    for key, text in sorted(theirs.items()):
        if key not in ours:
            failures.append(f"{name} {key}: formula {text!r} not read")
            continue
        got, value = ours[key]
        if normalised(got) != normalised(text):
            failures.append(f"{name} {key}: read {got!r}, LibreOffice shows {text!r}")
        compared += 1
        if not same_value(value, values.get(key, "empty")):
            failures.append(f"{name} {key} {text}: cached {value!r}, xlrd reads {values.get(key)!r}")
    for key in sorted(set(ours) - set(theirs)):
        failures.append(f"{name} {key}: read formula {ours[key][0]!r} that LibreOffice does not show")
    print(f"{name}: {compared} formula cells compared")


def main():
    with support.work_folder(sys.argv[2] if len(sys.argv) > 2 else None, "formula-producers-") as work:
        xlwt_file = os.path.join(work, "xlwt_formulas.xls")
        written = xlwt_workbook(xlwt_file)
        compare("xlwt", xlwt_file, work, written)
        lo_file = os.path.join(work, "libreoffice_formulas.xls")
        minimum = libreoffice_workbook(lo_file, work)
        if os.path.exists(lo_file):
            compare("libreoffice", lo_file, work, minimum)
    if failures:
        print("\n".join(failures))
        sys.exit(1)


main()
