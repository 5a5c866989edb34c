#!/usr/bin/python3
"""The proof table of formula texts (formula_proof_table.h) written by the engine as one .xls with the results
its calculation engine gives (through formula_proof_book), then read by other readers: LibreOffice opens the
.xls in one process, saves it as .xlsx (whose formula texts openpyxl reads) and recalculates it; xlrd reads the
cached results. Each text must be LibreOffice's, each cached result LibreOffice's own.

Where LibreOffice writes a formula otherwise than the table, the difference is one of the named spellings in
LIBREOFFICE_SPELLINGS, compared after both sides are put in that spelling; where it computes otherwise, the
cell is named in OTHER_RESULTS with the reason.

Usage: check_formula_proof.py PATH_TO_formula_proof_book [WORK_DIR]
"""
import math
import os
import re
import sys

import openpyxl
import xlrd

import formula_check_support as support

BOOK = sys.argv[1]

# Spellings in which LibreOffice's .xlsx departs from the table while meaning the same formula, as
# (pattern, replacement) put on both texts.
LIBREOFFICE_SPELLINGS = [
    (r"E\+0+(\d)", r"E+\1"),                                  # 1E+020: exponents with leading zeros
    (r"\b(TRUE|FALSE)\(\)", r"\1"),                          # TRUE(): the constants as function calls
    (r"\bNA\(\)", "#N/A"),                                     # NA(): the #N/A constant as the function
    (r"\$A(\$?\d+):\$IV(\$?\d+)", r"\1:\2"),                  # $A1:$IV1: whole rows as BIFF8's 256 columns
    (r"~", ","),                                                # the union operator written as "~"
    (r"(\w+):'([^']+)'!(\$?[A-Z]+\$?\d+):\3\b", r"'\1:\2'!\3"),  # Data:'Other Sheet'!A1:A1: sheet ranges
    (r",(?=[,)])", ",0"),                                       # IF(A1,0,1): a missing argument as 0
    (r"_xlfn\.BAHTTEXT\(", "BAHTTEXT("),                        # BAHTTEXT with the newer functions' prefix
]

# Formulas LibreOffice does not read, with the reason: neither text nor result is compared.
NOT_READ = {
    text: "LibreOffice 7.4 reads a formula of one error constant other than #N/A as Err:520"
    for text in ("=#NULL!", "=#DIV/0!", "=#VALUE!", "=#REF!", "=#NAME?", "=#NUM!")
}

# Formulas whose results LibreOffice does not compute as the workbook holds them, with the reason.
OTHER_RESULTS = {
    "=NOW()": "volatile: the time of each calculation",
    "=_xlfn.XLOOKUP(2,A1:A5,B1:B5)": "LibreOffice 7.4 does not know XLOOKUP (it came with 24.8)",
    "=_xlfn.XMATCH(3,A1:A5)": "LibreOffice 7.4 does not know XMATCH (it came with 24.8)",
    "=SUM(_xlfn.UNIQUE(A1:A5))": "LibreOffice 7.4 does not know UNIQUE (it came with 24.8)",
    "=SUM(_xlfn.FILTER(A1:A5,B1:B5>3))": "LibreOffice 7.4 does not know FILTER (it came with 24.8)",
    "=INDEX(_xlfn.SORT(A1:A5,1,-1),1)": "LibreOffice 7.4 does not know SORT (it came with 24.8)",
}
# Where the result of a comparison meets another comparison or "&", LibreOffice keeps TRUE as the number 1,
# ECMA-376 and OpenFormula (and the engine) as a value of its own type: "1TRUE", and TRUE above every number.
COMPARISON = re.compile(r"<>|<=|>=|=|<|>")


def booleans_as_numbers(text):
    operators = re.findall(r"<>|<=|>=|[=<>&]", text[1:])
    return len(operators) == 2 and any(COMPARISON.fullmatch(op) for op in operators)

UNO_SCRIPT = r'''
import os, subprocess, sys, time, uno
from com.sun.star.beans import PropertyValue
work, path, xlsx = sys.argv[1:4]
pipe = "formula_proof_%d" % os.getpid()
office = subprocess.Popen(["soffice", "-env:UserInstallation=file://%s/uno-profile" % work, "--headless",
                           "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe])
def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value
    return p
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.5)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                       (prop("Hidden", True),))
    doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(xlsx)), (prop("FilterName", "Calc MS Excel 2007 XML"),))
    doc.calculateAll()
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    for r in range(cursor.RangeAddress.EndRow + 1):
        cell = sheet.getCellByPosition(3, r)
        if cell.getError():
            print("\t".join([str(r + 1), "e", cell.getString()]))
        elif cell.FormulaResultType2 == 2:
            print("\t".join([str(r + 1), "s", cell.getString()]))
        else:
            print("\t".join([str(r + 1), "n", repr(cell.getValue())]))
    doc.close(True)
finally:
    try:
        desktop.terminate()
    except Exception:
        pass
    office.wait(timeout=60)
'''


def spelled(text):
    for pattern, replacement in LIBREOFFICE_SPELLINGS:
        text = re.sub(pattern, replacement, text)
    return text


def xlrd_result(cell):
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return ("e", xlrd.error_text_from_code[cell.value])
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return ("s", cell.value)
    if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_BOOLEAN):
        return ("n", float(cell.value))
    return ("s", "")


def same_result(a, b):
    if a[0] == "n" and b[0] == "n":
        return math.isclose(a[1], b[1], rel_tol=1e-12, abs_tol=1e-12)
    return a == b


def main():
    failures = []
    with support.work_folder(sys.argv[2] if len(sys.argv) > 2 else None, "formula-proof-") as work:
        xls = os.path.join(work, "proof.xls")
        written = support.run([BOOK, xls])
        if written.returncode != 0:
            sys.exit(f"the engine could not write the table: {written.stderr}")
        table = {int(row): text for row, text in (line.split("\t", 1) for line in written.stdout.splitlines())}
        lo_xlsx = os.path.join(work, "libreoffice.xlsx")
        script = os.path.join(work, "proof_uno.py")
        with open(script, "w") as f:
            f.write(UNO_SCRIPT)
        office = support.run(["/usr/bin/python3", script, work, xls, lo_xlsx], timeout=600)
        if office.returncode != 0 or not os.path.exists(lo_xlsx):
            sys.exit(f"LibreOffice could not read {xls}: {office.stderr[-800:]}")
        lo_results = {}
        for line in office.stdout.splitlines():
            row, kind, value = line.split("\t")
            lo_results[int(row)] = (kind, float(value) if kind == "n" else value)
        lo_texts = openpyxl.load_workbook(lo_xlsx)["Data"]
        cached = xlrd.open_workbook(xls).sheet_by_name("Data")
        spellings = boolean_results = 0
        for row, text in sorted(table.items()):
            if text in NOT_READ:
                continue
            theirs = lo_texts.cell(row, 4).value
            if theirs != text:
                if isinstance(theirs, str) and spelled(theirs) == spelled(text):
                    spellings += 1
                else:
                    failures.append(f"D{row}: LibreOffice reads {theirs!r}, the table has {text!r}")
            if text in OTHER_RESULTS:
                continue
            ours, lo = xlrd_result(cached.cell(row - 1, 3)), lo_results.get(row)
            if lo is not None and not same_result(ours, lo) and booleans_as_numbers(text):
                boolean_results += 1
            elif lo is None or not same_result(ours, lo):
                failures.append(f"D{row} {text}: xlrd reads the cached result {ours!r}, LibreOffice computes {lo!r}")
    for f in failures:
        print("FAIL", f)
    if failures:
        print(f"{len(failures)} differences")
        return 1
    print(f"{len(table)} formulas: LibreOffice reads every text but {len(NOT_READ)} it cannot read ({spellings} "
          f"in a named spelling of its own); xlrd's cached results are LibreOffice's but for {len(OTHER_RESULTS)} "
          f"named formulas and {boolean_results} where LibreOffice takes booleans as numbers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
