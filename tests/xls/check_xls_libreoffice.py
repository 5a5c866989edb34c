#!/usr/bin/python3
"""Converts the sample .xls workbooks to CSV with headless LibreOffice and checks the cells it read."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from libreoffice_csv import LibreOfficeCsv  # noqa: E402

office = LibreOfficeCsv(sys.argv[1])
check, convert, cell, failures = office.check, office.convert, office.cell, office.failures


with tempfile.TemporaryDirectory() as work:
    rows = convert("basic.xls", work)
    if rows is not None:
        expected = {
            "A1": "Name", "B1": "Value", "C1": "Note", "E1": "merged", "A2": "plain", "B2": "42",
            "C2": "wrapped text in a green cell", "A3": 'amp & <lt> "q"', "B3": "-3.25",
            "A4": "l\u00ednea\nnueva \u20ac", "B4": "0.00001", "C4": "#DIV/0!", "A5": "normal bold blue",
            "B5": "0.3", "B6": "12345678901", "D7": "40", "H7": "80", "A8": "peach",
        }
        for ref, value in expected.items():
            check(f"basic {ref}", cell(rows, ref), value)
        # LibreOffice shows a boolean of an .xls file as its number unless the cell has a boolean format.
        check("basic C3", cell(rows, "C3") in ("TRUE", "1"), True)
    rows = convert("strings.xls", work)
    if rows is not None:
        check("strings rows", len(rows), 35000)
        check("strings A35000", cell(rows, "A35000"), "Row 35000")
        check("strings B2000", cell(rows, "B2000"), "Repeat 0")
        check("strings C1", cell(rows, "C1"), "x" * 20000)
        check("strings C2", cell(rows, "C2"), "a" * 9000 + "\u0416" * 9000 + "end")
        check("strings C4", len(cell(rows, "C4") or ""), 32767)
    rows = convert("empty.xls", work)
    if rows is not None:
        check("empty", rows in ([], [[]]), True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("LibreOffice read every sample as expected")
