#!/usr/bin/python3
"""Converts the sample workbooks to CSV with headless LibreOffice and checks the cells it read."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

folder = sys.argv[1]
soffice = shutil.which("soffice") or shutil.which("libreoffice")
if not soffice:
    sys.exit("LibreOffice is not installed (Debian package libreoffice-calc-nogui)")

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def convert(name, work):
    # A private profile keeps parallel conversions from sharing (and locking) one user installation.
    profile = "file://" + os.path.join(work, "profile")
    result = subprocess.run(
        [soffice, f"-env:UserInstallation={profile}", "--headless", "--norestore",
         "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", work, os.path.join(folder, name)],
        capture_output=True, text=True, timeout=500)
    out = os.path.join(work, os.path.splitext(name)[0] + ".csv")
    if result.returncode != 0 or not os.path.exists(out):
        failures.append(f"{name}: conversion failed: {result.stdout} {result.stderr}")
        return None
    with open(out, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def cell(rows, ref):
    col = ord(ref[0]) - ord("A")
    row = int(ref[1:]) - 1
    return rows[row][col] if row < len(rows) and col < len(rows[row]) else None


with tempfile.TemporaryDirectory() as work:
    rows = convert("basic.xlsx", work)
    if rows is not None:
        expected = {
            "A1": "Name", "B1": "Value", "C1": "Note", "E1": "merged", "A2": "plain", "B2": "42",
            "C2": "  two spaces", "A3": 'amp & <lt> "q"', "B3": "-3.25", "C3": "TRUE",
            "A4": "l\u00ednea\nnueva \u20ac", "B4": "0.00001", "C4": "#DIV/0!", "A5": "normal bold red",
            "B5": "0.3", "A6": "_x0041_ literal", "B6": "12345678901",
        }
        for ref, value in expected.items():
            check(f"basic {ref}", cell(rows, ref), value)
    rows = convert("big.xlsx", work)
    if rows is not None:
        check("big rows", len(rows), 10000)
        check("big columns", {len(r) for r in rows}, {20})
        check("big A10000", cell(rows, "A10000"), "Row 10000")
        check("big B7", cell(rows, "B7"), "14.5")
        check("big K9999", cell(rows, "K9999"), "left RIGHT 9999")
        check("big long text", len(cell(rows, "T7000") or ""), 30000)
    rows = convert("empty.xlsx", work)
    if rows is not None:
        check("empty", [r for r in rows if any(r)], [])

for failure in failures:
    print("FAIL", failure)
print("LibreOffice checks:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
