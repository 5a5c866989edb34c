#!/usr/bin/env python3
"""The three workbook choices, read by real readers.

A generated report is converted without the choices and with --freeze-titles --filter --numbers, to
.xlsx and to .xls. openpyxl (.xlsx) and Apache POI HSSF (.xls; the installed POI cannot load its own
package schemas, so it reads no .xlsx here) must see a pane frozen below the title row,
the filter over the exported range, and numbers where the report shows whole numbers, displayed as
the report displays them (the texts of the plain conversion); LibreOffice opens all four.
    check_workbook_choices.py CONVERTER REPORT_GENERATOR WORK_DIR POI_CLASSPATH
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import zipfile

import openpyxl

convert, generate, work, poi_cp = sys.argv[1:5]
here = os.path.dirname(os.path.abspath(__file__))
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "config"))
env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
ROWS, COLUMNS = 200, 6  # fields 3 and 4 of the generated report are integers and decimals
LAST = f"{openpyxl.utils.get_column_letter(COLUMNS)}{ROWS + 1}"

report = os.path.join(work, "report.html")
subprocess.run([generate, str(ROWS), str(COLUMNS), report], check=True)
books = {}
for ext in (".xlsx", ".xls"):
    for kind, options in (("plain", []), ("choices", ["--freeze-titles", "--filter", "--numbers"])):
        path = os.path.join(work, f"{kind}-{ext[1:]}{ext}")  # LibreOffice's text of each gets its own name
        subprocess.run([convert, "-q", *options, "-o", path, report], env=env, check=True)
        books[kind, ext] = path

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


# The plain workbook's texts are what the report shows.
plain = openpyxl.load_workbook(books["plain", ".xlsx"]).active
shown = {(c.row - 1, c.column - 1): c.value or "" for row in plain.iter_rows() for c in row}
numbers = 0

# openpyxl: pane, filter, defined name, numbers with formats that show the report's text.
book = openpyxl.load_workbook(books["choices", ".xlsx"])
sheet = book.active
expect(sheet.freeze_panes == "A2", f"openpyxl: frozen pane at {sheet.freeze_panes}")
expect(sheet.auto_filter.ref == f"A1:{LAST}", f"openpyxl: filter over {sheet.auto_filter.ref}")
# openpyxl drops the reserved filter name as it loads, so the name is read from the package itself.
with zipfile.ZipFile(books["choices", ".xlsx"]) as package:
    workbook_xml = package.read("xl/workbook.xml").decode()
expect(f"<definedName name=\"_xlnm._FilterDatabase\" hidden=\"1\" localSheetId=\"0\">Sheet1!$A$1:"
       f"${LAST[0]}${ROWS + 1}</definedName>" in workbook_xml, f"no hidden filter name in {workbook_xml}")
for row in sheet.iter_rows():
    for c in row:
        text = shown.get((c.row - 1, c.column - 1), "")
        if isinstance(c.value, (int, float)) and not isinstance(c.value, bool):
            numbers += 1
            decimals = len(c.number_format.split(".")[1]) if "." in c.number_format else 0
            grouped = "," in c.number_format
            display = f"{c.value:,.{decimals}f}" if grouped else f"{c.value:.{decimals}f}"
            expect(display == text, f"openpyxl: {c.coordinate} shows {display} ({c.number_format}), report {text}")
            expect(c.row > 1, f"openpyxl: title cell {c.coordinate} became a number")
        else:
            expect((c.value or "") == text, f"openpyxl: {c.coordinate} holds {c.value!r}, report {text!r}")
expect(numbers >= ROWS, f"openpyxl: only {numbers} numbers")

# Apache POI.
run = subprocess.run(["java", "-cp", poi_cp, os.path.join(here, "workbook_choices_poi.java"),
                      books["choices", ".xls"]], capture_output=True, text=True)
if run.returncode != 0:
    sys.exit(f"POI failed: {run.stderr}")
for line in run.stdout.splitlines():
    seen = json.loads(line)
    name = "POI " + os.path.basename(seen["file"])
    expect(seen["frozen"] and seen["frozenRows"] == 1, f"{name}: pane {seen['frozen']} {seen['frozenRows']}")
    expect(["_FilterDatabase", 0, f"Sheet1!$A$1:${LAST[0]}${ROWS + 1}"] in seen["names"] or
           ["_xlnm._FilterDatabase", 0, f"Sheet1!$A$1:${LAST[0]}${ROWS + 1}"] in seen["names"],
           f"{name}: names {seen['names']}")
    kinds = 0
    for row, col, kind, text in seen["cells"]:
        kinds += kind == "NUMERIC"
        expect(text == shown.get((row, col), ""), f"{name}: ({row}, {col}) shows {text!r}, report "
                                                  f"{shown.get((row, col), '')!r}")
    expect(kinds == numbers, f"{name}: {kinds} numbers, openpyxl saw {numbers}")

# LibreOffice opens all four; its text of the choices workbooks is that of the plain ones.
lo = os.path.join(work, "lo")
subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{work}/profile",
                "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", lo,
                *[books[k] for k in sorted(books)]], capture_output=True)


def lo_rows(path):
    target = os.path.join(lo, os.path.splitext(os.path.basename(path))[0] + ".csv")
    if not os.path.exists(target):
        return None
    with open(target, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


for ext in (".xlsx", ".xls"):
    plain_rows = lo_rows(books["plain", ext])
    choice_rows = lo_rows(books["choices", ext])
    expect(plain_rows is not None and choice_rows is not None, f"LibreOffice did not open the {ext} workbooks")
    expect(plain_rows == choice_rows, f"LibreOffice shows the {ext} choices workbook differently")

if failures:
    print("\n".join(failures[:40]), file=sys.stderr)
    sys.exit(1)
shutil.rmtree(work, ignore_errors=True)
print("workbook choices: ok")
