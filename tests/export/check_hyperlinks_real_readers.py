"""A report whose cells hold links is converted to .xlsx and .xls, and the .xls back to .xlsx; openpyxl,
LibreOffice (the .xls saved as .xlsx, then read by openpyxl) and POI must find each link at its cell.
Usage: check_hyperlinks_real_readers.py CONVERTER SOURCE_DIR WORK_DIR POI_CLASSPATH"""
import os
import shutil
import subprocess
import sys

import openpyxl

converter, source, work, classpath = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

LINKS = {  # cell -> (address, link text)
    "I4": ("https://example.invalid/orders?id=10412", "order 10412"),
    "I9": ("file:///srv/exports/orders-2026-12.csv", "the export"),
    "I14": ("mailto:desk@example.invalid", "write to the desk"),
}
# The old format keeps a file link as its path.
XLS_ADDRESS = {"I9": "/srv/exports/orders-2026-12.csv"}

with open(os.path.join(source, "examples", "comparison-report.html"), encoding="utf-8") as f:
    report = f.read()
marker = '<td class="DataItem">Rush&nbsp;order</td>'
for address, text in LINKS.values():
    assert marker in report
    report = report.replace(marker, f'<td class="DataItem"><a href="{address}">{text}</a></td>', 1)
html = os.path.join(work, "linked.html")
with open(html, "w", encoding="utf-8") as f:
    f.write(report)

problems = []


def run(args):
    result = subprocess.run(args, capture_output=True, text=True, timeout=240)
    if result.returncode != 0:
        problems.append(f"{' '.join(args)}: exit {result.returncode}: {result.stderr.strip()}")
    return result.stdout


def expect(what, got, wanted):
    if got != wanted:
        problems.append(f"{what}: got {got!r}, expected {wanted!r}")


def openpyxl_links(path):
    sheet = openpyxl.load_workbook(path).active
    return {c.coordinate: c.hyperlink.target for row in sheet.iter_rows() for c in row if c.hyperlink is not None}


xlsx, xls = os.path.join(work, "linked.xlsx"), os.path.join(work, "linked.xls")
again = os.path.join(work, "from-xls.xlsx")
run([converter, html, "-o", xlsx])
run([converter, html, "-o", xls])
run([converter, xls, "-o", again])

wanted = {cell: address for cell, (address, _) in LINKS.items()}
wanted_xls = {cell: XLS_ADDRESS.get(cell, address) for cell, address in wanted.items()}
expect("openpyxl .xlsx", openpyxl_links(xlsx), wanted)
expect("openpyxl .xlsx converted from .xls", openpyxl_links(again), wanted_xls)

office = os.path.join(work, "office")
run(["soffice", f"-env:UserInstallation=file://{work}/lo-profile", "--headless", "--convert-to", "xlsx",
     "--outdir", office, xls])
office_links = openpyxl_links(os.path.join(office, "linked.xlsx"))
for cell, address in wanted_xls.items():
    # LibreOffice saves a path relative to the file it writes.
    got = office_links.get(cell, "")
    if got.startswith("../"):
        got = os.path.normpath(os.path.join(office, got))
    expect(f"LibreOffice {cell}", got, address)

poi = run(["java", "-cp", classpath, os.path.join(source, "tests", "export", "hyperlinks_poi.java"), xls])
poi_links = {line.split("\t")[0]: line.split("\t")[2] for line in poi.splitlines() if line.count("\t") == 2}
expect("POI", poi_links, wanted_xls)

if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)
print("ok: openpyxl, LibreOffice and POI found", len(wanted), "links")
