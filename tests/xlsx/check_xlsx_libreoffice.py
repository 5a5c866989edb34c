#!/usr/bin/python3
"""Converts the sample workbooks to CSV with headless LibreOffice and checks the cells it read."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from libreoffice_csv import LibreOfficeCsv  # noqa: E402

office = LibreOfficeCsv(sys.argv[1])
check, convert, cell, failures = office.check, office.convert, office.cell, office.failures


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
