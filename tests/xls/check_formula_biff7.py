#!/usr/bin/python3
"""Formulas of a BIFF7 workbook written by Gnumeric's ssconvert, converted to .xlsx by the engine (through
formula_resave): every formula must come out as its text, as the source workbook has it, with the cached
result xlrd reads from the BIFF7 file.

Usage: check_formula_biff7.py PATH_TO_formula_resave [WORK_DIR]
"""
import math
import os
import subprocess
import sys

import openpyxl
import xlrd
from openpyxl.workbook.defined_name import DefinedName

import formula_check_support as support

RESAVE = sys.argv[1]

# Formula texts as the source has them; each must come back unchanged.
FORMULAS = [
    # Arithmetic, comparison, text and their precedence.
    "A1+B1*2", "(A1+B1)*2", "A1-A2-A3", "A1-(A2-A3)", "2^3", "A1/4", "-A1", "A1%", "A1&\"x\"", "A1=A2",
    "A1<>A2", "A1<=A2", "A1>=A2", "A1<A2", "A1>A2",
    # References: relative, absolute and mixed, areas, whole columns and rows, union and intersection.
    "$A$1+$A2+A$3", "SUM(A1:B3)", "SUM($A$1:$A$5)", "SUM(A:A)", "SUM(1:1)", "SUM(A1:B3 B2:B5)",
    "SUM((A1,A3))",
    # 3-D references to another sheet and over a range of sheets, names.
    "'Other Sheet'!A1*2", "SUM('Other Sheet'!A1:A3)", "SUM(Data:Third!A1)", "SUM(Total)",
    # Constants: strings, booleans, errors, numbers, arrays.
    "\"h\u00e9llo\"", "TRUE", "NOT(FALSE)", "ISERROR(#N/A)", "1.5", "SUM({1,2;3,4})",
    # Functions with fixed and variable arguments, optional and missing ones, nested.
    "ABS(-A2)", "ROUND(B2/3,2)", "PI()", "SUM(A1:A3,B1)", "IF(A1>1,\"big\",\"small\")", "IF(A1,,1)",
    "CHOOSE(2,\"a\",\"b\",\"c\")", "VLOOKUP(A2,A1:B5,2,FALSE)", "MAX(A1:A5)-MIN(A1:A5)", "LEN(UPPER(\"ab\"))",
    "INDEX(A1:B5,2,2)", "SUMIF(A1:A5,\">2\",B1:B5)",
]


def source_workbook(path):
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "Data"
    other = wb.create_sheet("Other Sheet")
    for r in range(1, 6):
        data.cell(r, 1, r)
        data.cell(r, 2, r * 1.5)
        other.cell(r, 1, 10 * r)
    wb.create_sheet("Third")["A1"] = 100
    for i, text in enumerate(FORMULAS, start=1):
        data.cell(i, 4, "=" + text)
    wb.defined_names.append(DefinedName("Total", attr_text="Data!$A$1:$A$5"))
    wb.save(path)


def same_value(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and not isinstance(a, bool):
        return math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12)
    return a == b


def xlrd_value(cell):
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return bool(cell.value)
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code[cell.value]
    return cell.value


def main():
    failures = []
    with support.work_folder(sys.argv[2] if len(sys.argv) > 2 else None, "formula-biff7-") as work:
        source = os.path.join(work, "source.xlsx")
        biff7 = os.path.join(work, "gnumeric_biff7.xls")
        ours = os.path.join(work, "ours.xlsx")
        source_workbook(source)
        subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff7", source, biff7], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        book = xlrd.open_workbook(biff7)
        if book.biff_version not in (50, 70):
            failures.append(f"the file is BIFF {book.biff_version}, not BIFF5/7")
        result = support.run([RESAVE, biff7, ours])
        if result.returncode != 0:
            sys.exit(f"the engine could not convert {biff7}: {result.stderr}")
        if result.stdout.strip() != "0":
            failures.append(f"{result.stdout.strip()} formulas were saved as values")
        formulas = openpyxl.load_workbook(ours)["Data"]
        values = openpyxl.load_workbook(ours, data_only=True)["Data"]
        cached = book.sheet_by_name("Data")
        for i, text in enumerate(FORMULAS, start=1):
            got = formulas.cell(i, 4).value
            if got != "=" + text:
                failures.append(f"D{i}: {got!r}, the source has {'=' + text!r}")
            value, expected = values.cell(i, 4).value, xlrd_value(cached.cell(i - 1, 3))
            if not same_value(value, expected):
                failures.append(f"D{i} {text}: cached {value!r}, xlrd reads {expected!r} from the BIFF7 file")
    for f in failures:
        print("FAIL", f)
    if failures:
        return 1
    print(f"{len(FORMULAS)} formulas of a BIFF7 file kept as text")
    return 0


if __name__ == "__main__":
    sys.exit(main())
