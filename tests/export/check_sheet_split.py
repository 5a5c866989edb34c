#!/usr/bin/env python3
"""Reports larger than a sheet, converted and read back by real readers.

A 1,100,000-row report becomes an .xlsx of two sheets and a 100,000-row report an .xls of two sheets:
openpyxl and xlrd find every data row once and in order, and the title row on top of each sheet; one
LibreOffice run opens both workbooks.
    check_sheet_split.py CONVERTER REPORT_GENERATOR WORK_DIR
"""
import os
import shutil
import subprocess
import sys

import openpyxl
import xlrd

convert, generate, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "config"))
env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
COLUMNS = 3  # the two side columns and one field: few cells, so the big report stays quick


def converted(rows, extension):
    report = os.path.join(work, f"report-{rows}.html")
    subprocess.run([generate, str(rows), str(COLUMNS), report], check=True)
    workbook = os.path.join(work, f"report-{rows}{extension}")
    run = subprocess.run([convert, "-o", workbook, report], env=env, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"converting {rows} rows failed: {run.stderr}")
    os.remove(report)
    if "(2 sheets)" not in run.stdout:
        sys.exit(f"the summary does not say two sheets were written: {run.stdout!r}")
    return workbook


def check_rows(name, sheets, expected_rows, limit):
    """`sheets`: (sheet name, rows as tuples) in order. The report's data row i carries line i + 1 in a
    side column (one side may be blank), so the lines read in order are 2, 3, ..."""
    if [s[0] for s in sheets] != ["Sheet1", "Sheet1 (2)"]:
        sys.exit(f"{name}: sheets {[s[0] for s in sheets]}")
    title = None
    line = 2
    for sheet_name, rows in sheets:
        count = 0
        for index, row in enumerate(rows):
            count += 1
            if index == 0:
                title = title or row
                if row != title:
                    sys.exit(f"{name}: {sheet_name} starts with {row}, not the title row {title}")
                continue
            sides = [str(v).strip() for v in row[:2] if v is not None and str(v).strip()]
            if not sides or int(sides[0]) != line:
                sys.exit(f"{name}: {sheet_name} row {index + 1} holds {row}, expected line {line}")
            line += 1
        if sheet_name == "Sheet1" and count != limit:
            sys.exit(f"{name}: the first sheet holds {count} rows, not the format's {limit}")
    if line - 2 != expected_rows:
        sys.exit(f"{name}: {line - 2} data rows read, {expected_rows} written")


big = converted(1_100_000, ".xlsx")
book = openpyxl.load_workbook(big, read_only=True)
check_rows("xlsx", [(ws.title, ws.iter_rows(values_only=True)) for ws in book.worksheets], 1_100_000, 1_048_576)
book.close()

small = converted(100_000, ".xls")
book = xlrd.open_workbook(small)
def xls_rows(sheet):
    return (tuple(sheet.row_values(r)) for r in range(sheet.nrows))


check_rows("xls", [(s.name, xls_rows(s)) for s in book.sheets()], 100_000, 65_536)

# One LibreOffice run opens both: each first sheet comes back as text with the format's row count.
lo = os.path.join(work, "lo")
run = subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{work}/profile",
                      "--convert-to", "csv", "--outdir", lo, big, small], capture_output=True, text=True)
for workbook, limit in ((big, 1_048_576), (small, 65_536)):
    csv = os.path.join(lo, os.path.splitext(os.path.basename(workbook))[0] + ".csv")
    if not os.path.exists(csv):
        sys.exit(f"LibreOffice did not open {workbook}: {run.stdout} {run.stderr}")
    with open(csv, encoding="utf-8", errors="replace") as f:
        lines = sum(1 for _ in f)
    if lines != limit:
        sys.exit(f"LibreOffice reads {lines} rows in the first sheet of {workbook}, not {limit}")
shutil.rmtree(work, ignore_errors=True)
print("sheet split: ok")
