"""Workbooks of formulas from openpyxl (no results), XlsxWriter (0 as every result, a full calculation asked
on load) and exceljs (no results) convert to .xlsx, .xls and .csv with the computed values: the .csv holds
them, openpyxl and xlrd read them as the stored results, and LibreOffice, told never to recalculate on
load, shows the same values as the converter's .csv. A control file whose stored result was altered shows
that LibreOffice did not recalculate.

    check_calc_outputs.py TABLINOR_CONVERT [WORK_FOLDER]
"""
import csv
import os
import shutil
import subprocess
import sys
import zipfile

import openpyxl
import xlrd
from openpyxl.utils.cell import coordinate_from_string, column_index_from_string
import xlsxwriter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xls"))
from formula_check_support import SOFFICE, run, work_folder  # noqa: E402

DATA = [("A1", 2), ("A2", 3), ("A3", "abc"), ("A4", 7.5)]
# Formula (without "=") -> the value a spreadsheet shows, as the .csv writes it.
FORMULAS = [
    ("A1*A2", "6"),
    ('A3&"!"', "abc!"),
    ("SUM(A1:A4)", "12.5"),
    ("A1>A2", "FALSE"),
    ("1/0", "#DIV/0!"),
    ("ROUND(A4/7,3)", "1.071"),
    ("VLOOKUP(3,A1:A2,1,FALSE)", "3"),
    ('IF(A1>1,"big","small")', "big"),
    ("DATE(2024,1,31)", "45322"),
    ("B1*10", "60"),  # reads another formula
    ('UPPER(LEFT(A3,2))&LEN(A3)', "AB3"),
    ("SUMPRODUCT(A1:A2,A1:A2)", "13"),
]

# Array formulas (openpyxl and XlsxWriter): range, formula, the values its cells show.
ARRAYS = [("D1:D2", "A1:A2*10", {"D1": "20", "D2": "30"}), ("E1", "SUM(A1:A2*A1:A2)", {"E1": "13"})]
ARRAY_CELLS = [cell for _, _, shown in ARRAYS for cell in shown]
ARRAY_VALUES = [value for _, _, shown in ARRAYS for value in shown.values()]

# LibreOffice's calculation settings: formulas of .xlsx and .ods files are never recalculated on load.
# LibreOffice has no such setting for .xls and recalculates those files when it opens them; what it shows
# must still equal the converter's values.
NEVER_RECALCULATE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>1</value></prop></item>
</oor:items>
"""

EXCELJS = """
const ExcelJS = require('exceljs');
const [path, cells] = [process.argv[1], JSON.parse(process.argv[2])];
const book = new ExcelJS.Workbook();
const sheet = book.addWorksheet('Sheet1');
for (const [ref, value] of cells.data) sheet.getCell(ref).value = value;
for (const [ref, formula] of cells.formulas) sheet.getCell(ref).value = { formula };
book.xlsx.writeFile(path).catch((e) => { console.error(e); process.exit(1); });
"""


def formula_cells():
    return [("B%d" % (i + 1), f) for i, (f, _) in enumerate(FORMULAS)]


def write_openpyxl(path):
    book = openpyxl.Workbook()
    sheet = book.active
    for ref, value in DATA:
        sheet[ref] = value
    for ref, formula in formula_cells():
        sheet[ref] = "=" + formula
    for ref, formula, _ in ARRAYS:
        anchor = ref.split(":")[0]
        sheet[anchor] = "=" + formula
        sheet.formula_attributes[anchor] = {"t": "array", "ref": ref}  # openpyxl 3.0's array formulas
    book.save(path)


def write_xlsxwriter(path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet()
    for ref, value in DATA:
        sheet.write(ref, value)
    for ref, formula in formula_cells():
        sheet.write_formula(ref, "=" + formula)  # stores 0 as the result
    for ref, formula, _ in ARRAYS:
        sheet.write_array_formula(ref, "{=" + formula + "}")
    book.close()


def write_exceljs(path):
    import json
    cells = {"data": DATA, "formulas": formula_cells()}
    result = run(["node", "-e", EXCELJS, path, json.dumps(cells)])
    if result.returncode != 0:
        sys.exit("exceljs could not write %s: %s (npm ci in tests/js?)" % (path, result.stderr))


def csv_rows(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        return list(csv.reader(f))


def column_b(rows):
    return [row[1] if len(row) > 1 else "" for row in rows[:len(FORMULAS)]]


def array_cells(rows):
    """The values of the array formulas' cells in a .csv's rows."""
    out = []
    for ref in ARRAY_CELLS:
        letters, row = coordinate_from_string(ref)
        line = rows[row - 1] if row - 1 < len(rows) else []
        col = column_index_from_string(letters) - 1
        out.append(line[col] if col < len(line) else "")
    return out


def shown(value):
    """A stored result as the .csv shows it."""
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def stored_xlsx(path, refs):
    sheet = openpyxl.load_workbook(path, data_only=True).active
    return [shown(sheet[ref].value) for ref in refs]


def stored_xls(path, refs):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    out = []
    for ref in refs:
        letters, row = coordinate_from_string(ref)
        cell = sheet.cell(row - 1, column_index_from_string(letters) - 1)
        if cell.ctype == xlrd.XL_CELL_ERROR:
            out.append(xlrd.error_text_from_code[cell.value])
        elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
            out.append(shown(bool(cell.value)))
        else:
            out.append(shown(cell.value))
    return out


def altered_copy(source, target):
    """The .xlsx with the stored result of B1 changed from 6 to 7, formula kept."""
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                text = data.decode("utf-8")
                start = text.index('r="B1"')
                at = text.index("<v>6</v>", start)
                data = (text[:at] + "<v>7</v>" + text[at + len("<v>6</v>"):]).encode("utf-8")
            zout.writestr(item, data)


def main():
    convert_tool = sys.argv[1]
    failures = []
    expected = [value for _, value in FORMULAS]
    with work_folder(sys.argv[2] if len(sys.argv) > 2 else None, "calc_outputs_") as work:
        sources = {"openpyxl": write_openpyxl, "xlsxwriter": write_xlsxwriter, "exceljs": write_exceljs}
        for_libreoffice = []
        ours_csv = {}
        with_arrays_of = {"control-altered": True}
        for producer, write in sources.items():
            source = os.path.join(work, producer + ".xlsx")
            write(source)
            outputs = {ext: os.path.join(work, "%s-out-%s.%s" % (producer, ext, ext)) for ext in ("xlsx", "xls", "csv")}
            for ext, target in outputs.items():
                result = run([convert_tool, "-q", source, "-o", target])
                if result.returncode != 0:
                    failures.append("%s -> .%s: %s" % (producer, ext, result.stderr.strip()))
            with_arrays = producer != "exceljs"
            refs = [ref for ref, _ in formula_cells()] + (ARRAY_CELLS if with_arrays else [])
            want = expected + (ARRAY_VALUES if with_arrays else [])
            rows = csv_rows(outputs["csv"])
            got = {
                "csv": column_b(rows) + (array_cells(rows) if with_arrays else []),
                "stored in .xlsx (openpyxl)": stored_xlsx(outputs["xlsx"], refs),
                "stored in .xls (xlrd)": stored_xls(outputs["xls"], refs),
            }
            for what, values in got.items():
                if values != want:
                    failures.append("%s, %s: %s, expected %s" % (producer, what, values, want))
            for ext in ("xlsx", "xls"):
                for_libreoffice.append(outputs[ext])
                name = os.path.splitext(os.path.basename(outputs[ext]))[0]
                with_arrays_of[name] = with_arrays
                ours_csv[name] = got["csv"] if with_arrays_of[name] else got["csv"][:len(FORMULAS)]
        control = os.path.join(work, "control-altered.xlsx")
        altered_copy(os.path.join(work, "openpyxl-out-xlsx.xlsx"), control)
        for_libreoffice.append(control)

        profile = os.path.join(work, "profile")
        os.makedirs(os.path.join(profile, "user"), exist_ok=True)
        with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w", encoding="utf-8") as f:
            f.write(NEVER_RECALCULATE)
        outdir = os.path.join(work, "libreoffice")
        result = run([SOFFICE, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
                      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", outdir]
                     + for_libreoffice, timeout=600)
        for path in for_libreoffice:
            name = os.path.splitext(os.path.basename(path))[0]
            lo_csv = os.path.join(outdir, name + ".csv")
            if not os.path.exists(lo_csv):
                failures.append("LibreOffice did not convert %s: %s" % (name, result.stderr.strip()))
                continue
            lo_rows = csv_rows(lo_csv)
            shown_by_lo = column_b(lo_rows) + (array_cells(lo_rows) if with_arrays_of[name] else [])
            want = ["7"] + expected[1:] + ARRAY_VALUES if name == "control-altered" else ours_csv[name]
            if name.endswith("-xls"):
                # LibreOffice keeps a boolean as the number 1 or 0; a stored boolean result of an .xls shows
                # as that number in a cell of the General format.
                want = [{"TRUE": "1", "FALSE": "0"}.get(v, v) for v in want]
            if shown_by_lo != want:
                failures.append("LibreOffice shows %s for %s, the converter %s" % (shown_by_lo, name, want))
    for failure in failures:
        print(failure)
    print("%d producer(s) x 3 formats, %d formulas and %d array formulas each: %s" % (len(sources), len(FORMULAS), len(ARRAYS),
                                                                 "FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
