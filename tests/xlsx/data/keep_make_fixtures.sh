#!/usr/bin/env bash
# Regenerates the workbooks whose extension lists, conditional formats, validations and themes the
# keep/re-save tests carry through a read and a save. Needs python3-xlsxwriter and LibreOffice (soffice).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$here/keep_xlsxwriter_extras.xlsx" <<'PY'
import sys
import xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1])
wb.set_custom_property("Checked by", "keep test")
ws = wb.add_worksheet("Extras")
for row in range(5):
    ws.write_row(row, 0, [row, row * 2, row * 3, "text %d" % row])
ws.conditional_format("A1:A5", {"type": "data_bar", "data_bar_2010": True})
ws.conditional_format("B1:B5", {"type": "cell", "criteria": ">", "value": 4, "format": wb.add_format({"bold": True})})
ws.add_sparkline("E1", {"range": "Extras!A1:C1"})
ws.data_validation("F1", {"validate": "integer", "criteria": "between", "minimum": 1, "maximum": 10})
ws.ignore_errors({"number_stored_as_text": "D1:D5"})
ws.protect()
wb.add_worksheet("Plain").write("A1", "plain")
wb.close()
PY
cp "$here/keep_xlsxwriter_extras.xlsx" "$work/keep_libreoffice_extras.xlsx"
mkdir "$work/out"
(cd "$work" && HOME="$work" soffice --headless --convert-to xlsx --outdir out keep_libreoffice_extras.xlsx >/dev/null 2>&1)
cp "$work/out/keep_libreoffice_extras.xlsx" "$here/keep_libreoffice_extras.xlsx"
ls -l "$here"/keep_*.xlsx
