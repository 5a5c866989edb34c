#!/usr/bin/python3
"""Converts the real workbooks of ../shared/real-files to .xlsx with the converter and with LibreOffice (one
process for all), then compares what openpyxl reads from both: sheet names and cell values. The folder is not
part of the project; without it the check is skipped.

Usage: check_real_files.py TABLINOR_CONVERT REAL_FILES_DIR WORK_DIR
"""
import datetime
import os
import shutil
import subprocess
import sys
import warnings

import openpyxl

SKIP = 77  # the CTest skip code

converter, folder, work = sys.argv[1:4]
if not os.path.isdir(folder):
    print("no real files in", folder)
    sys.exit(SKIP)
soffice = shutil.which("soffice") or shutil.which("libreoffice")
if not soffice:
    sys.exit("LibreOffice is not installed (Debian package libreoffice-calc-nogui)")
shutil.rmtree(work, ignore_errors=True)
ours_dir, peer_dir = os.path.join(work, "ours"), os.path.join(work, "peer")
os.makedirs(ours_dir)
os.makedirs(peer_dir)
names = sorted(n for n in os.listdir(folder) if n.lower().endswith((".xls", ".xlsx")))
failures = []

for name in names:
    out = os.path.join(ours_dir, os.path.splitext(name)[0] + ".xlsx")
    run = subprocess.run([converter, "-q", os.path.join(folder, name), "-o", out], capture_output=True, text=True,
                         timeout=300)
    if run.returncode != 0:
        failures.append(f"{name}: the converter failed: {run.stderr.strip()}")
    elif len(run.stderr.strip().splitlines()) > 1:
        failures.append(f"{name}: more than one warning line: {run.stderr!r}")

# One LibreOffice process converts them all.
subprocess.run([soffice, f"-env:UserInstallation=file://{work}/profile", "--headless", "--norestore",
                "--convert-to", "xlsx", "--outdir", peer_dir] + [os.path.join(folder, n) for n in names],
               capture_output=True, text=True, timeout=900)


def cells(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        book = openpyxl.load_workbook(path, data_only=True)
    sheets = {}
    for sheet in book.worksheets:
        sheets[sheet.title] = {c.coordinate: c.value for row in sheet.iter_rows() for c in row
                               if c.value is not None and c.value != ""}
    return sheets


def cached_errors(path):
    """Formula cells whose cached result is an error: LibreOffice may compute those afresh (ATAN2(0,0) gives 0
    there, #DIV/0! in the file), so they are the one named difference the comparison leaves out."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        formulas = openpyxl.load_workbook(path)
    values = cells(path)
    return {(sheet.title, c.coordinate) for sheet in formulas.worksheets for row in sheet.iter_rows() for c in row
            if c.data_type == "f" and str(values.get(sheet.title, {}).get(c.coordinate, "")).startswith("#")}


def same(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))
    if isinstance(a, datetime.datetime) and isinstance(b, datetime.datetime):
        return abs((a - b).total_seconds()) < 1
    return a == b


for name in names:
    stem = os.path.splitext(name)[0] + ".xlsx"
    ours, peer = os.path.join(ours_dir, stem), os.path.join(peer_dir, stem)
    if not os.path.exists(ours):
        continue
    try:
        mine = cells(ours)
    except Exception as e:  # openpyxl refusing our file is the fault this check looks for
        failures.append(f"{name}: openpyxl cannot open the converted file: {e}")
        continue
    if not os.path.exists(peer):
        print(f"{name}: LibreOffice gave nothing to compare with (an encrypted file, say); converted only")
        continue
    theirs = cells(peer)
    masked = cached_errors(ours)
    if list(mine) != list(theirs):
        failures.append(f"{name}: sheets {list(mine)} against {list(theirs)}")
    values = sum(len(v) for v in theirs.values())
    differing = [f"{sheet}!{ref}: {mine.get(sheet, {}).get(ref)!r:.40} against {theirs[sheet].get(ref)!r:.40}"
                 for sheet in theirs for ref in sorted(set(mine.get(sheet, {})) | set(theirs[sheet]))
                 if (sheet, ref) not in masked and not same(mine.get(sheet, {}).get(ref), theirs[sheet].get(ref))]
    if differing:
        failures.append(f"{name}: {len(differing)} of {values} values differ, first {differing[:3]}")
    else:
        print(f"{name}: {len(theirs)} sheet(s), {values} values as LibreOffice shows them")

for failure in failures:
    print("FAIL", failure)
print("real files:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
