#!/usr/bin/env bash
# Regenerates the workbooks other spreadsheet programs write, which the reader tests open.
# Needs LibreOffice (soffice), python3-xlsxwriter, python3-openpyxl and, when installed, Gnumeric (ssconvert).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# LibreOffice: a flat ODF spreadsheet with numbers, text, a bold span, a date and a coloured cell.
cat > "$work/libreoffice.fods" <<'FODS'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:color="#ff0000"/></style:style>
  <style:style style:name="ce1" style:family="table-cell"><style:text-properties fo:color="#0000ff" fo:font-style="italic"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Data">
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>Name</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="3.25"><text:p>3.25</text:p></table:table-cell>
    <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>plain <text:span text:style-name="T1">bold</text:span> <text:span text:style-name="T2">red</text:span></text:p></table:table-cell>
    <table:table-cell table:style-name="ce1" office:value-type="string"><text:p>blue italic &amp; more</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="-1E-3"><text:p>-0.001</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell/>
    <table:table-cell office:value-type="string"><text:p>after a gap</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <table:table table:name="Second">
   <table:table-row><table:table-cell office:value-type="string"><text:p>second sheet</text:p></table:table-cell></table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
FODS
(cd "$work" && HOME="$work" soffice --headless --convert-to xlsx libreoffice.fods >/dev/null 2>&1)
cp "$work/libreoffice.xlsx" "$here/libreoffice.xlsx"

# XlsxWriter, normal and constant-memory (inline strings) modes, and openpyxl.
/usr/bin/python3 - "$here" <<'PY'
import sys, datetime
import xlsxwriter, openpyxl
from openpyxl.styles import Font, PatternFill
out = sys.argv[1]
for name, options in (("xlsxwriter.xlsx", {}), ("xlsxwriter_constant_memory.xlsx", {"constant_memory": True})):
    wb = xlsxwriter.Workbook(out + "/" + name, options)
    ws = wb.add_worksheet("Sheet A")
    bold = wb.add_format({"bold": True, "font_color": "#336699"})
    red = wb.add_format({"font_color": "red"})
    ws.write(0, 0, "text")
    ws.write(0, 1, 12.5)
    ws.write(0, 2, True)
    ws.write(0, 3, "bold blue", bold)
    ws.write_rich_string(1, 0, "plain ", bold, "bold", " and ", red, "red")
    ws.write(1, 1, "  spaces  ")
    ws.write_formula(1, 2, "=B1*2", None, 25)
    ws.write(2, 0, "line\nbreak")
    ws.write_number(2, 1, 1e-20)
    ws.set_column(1, 1, 20)
    wb.close()
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Py"
ws["A1"] = "hello"
ws["B1"] = 42
ws["C1"] = False
ws["A2"] = "styled"
ws["A2"].font = Font(bold=True, color="FF00AA00")
ws["A2"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws["B2"] = 0.1
ws["D4"] = "far"
wb.create_sheet("Empty")
wb.save(out + "/openpyxl.xlsx")
PY

# Gnumeric, when it is installed.
if command -v ssconvert >/dev/null; then
  printf 'word,1.5\n"quoted, text",-2\n' > "$work/gnumeric.csv"
  ssconvert "$work/gnumeric.csv" "$here/gnumeric.xlsx" >/dev/null 2>&1
fi
ls -l "$here"/*.xlsx
