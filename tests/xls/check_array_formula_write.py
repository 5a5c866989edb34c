#!/usr/bin/python3
"""Array formulas saved by the engine as .xls, read by independent readers. The source is an XlsxWriter
workbook with array formulas (one cell, a column, a row, two dimensions, text results) beside ordinary
formulas copied down a column; LibreOffice calculates it and saves it as .xlsx and as .xls (where the copied
formulas become a shared formula). The engine saves both as .xls (through formula_resave), and then:
Apache POI sees every cell of each range as part of an array formula group with the range and formula text
of the source and the cached result expected; xlrd reads the same results; LibreOffice, told never to
recalculate on load, keeps every range and shows the stored results, and after a full recalculation
computes the same values. A copy whose stored result was altered tells whether LibreOffice showed the stored
results: the one here calculates .xls files on load whatever they say (its own too), and then the values it
shows on load are checked as its own results.
The engine's .xls saved as .xlsx again keeps each array formula with its range (openpyxl).

Usage: check_array_formula_write.py PATH_TO_formula_resave POI_CLASSPATH POI_ARRAY_DUMP_JAVA [WORK_DIR]
"""
import math
import os
import struct
import subprocess
import sys
import time

import openpyxl
import xlrd
import xlsxwriter
from xlrd import compdoc

import formula_check_support as support

RESAVE, POI_CLASSPATH, POI_DUMP = sys.argv[1:4]
failures = []

# Array formulas: range, formula, the values of its cells row by row (over A1:A5 = 1..5, B1:B5 = 10..50).
ARRAYS = [
    ("D1", "SUM(A1:A3*B1:B3)", [140]),
    ("E1:E3", "A1:A3*2", [2, 4, 6]),
    ("F1:H1", "TRANSPOSE(A1:A3)", [1, 2, 3]),
    ("E5:F6", "A1:B2*10", [10, 100, 20, 200]),
    ("H3:H4", 'A1:A2&"x"', ["1x", "2x"]),
    ("J1:J3", "IF(A1:A3>1,B1:B3,-B1:B3)", [-10, 20, 30]),
]
# Ordinary formulas: cell -> (formula, value); C1:C5 are copies of one formula down the column.
PLAIN = {"C%d" % r: ("A%d*2" % r, 2 * r) for r in range(1, 6)}
PLAIN.update({"I1": ("SUM(E1:E3)", 12), "I2": ("F1+G1+H1", 6), "E4": ("E3*2", 12)})
SHEET = "Data"
CONTROL_VALUE = 140.0  # D1's result, altered in the control copy

NEVER_RECALCULATE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>1</value></prop></item>
</oor:items>
"""


def cells_of(ref):
    """The A1 names of a range's cells, row by row."""
    first, _, last = ref.partition(":")
    (c1, r1), (c2, r2) = xlrd_ref(first), xlrd_ref(last or first)
    return [xlrd.formula.cellname(r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1)]


def xlrd_ref(name):
    col = row = 0
    for ch in name:
        if ch.isalpha():
            col = col * 26 + ord(ch.upper()) - 64
        else:
            row = row * 10 + int(ch)
    return col - 1, row - 1


# cell -> (array range or None, formula, value)
EXPECTED = {}
for ref, text, values in ARRAYS:
    for cell, value in zip(cells_of(ref), values):
        EXPECTED[cell] = (ref, text, value)
for cell, (text, value) in PLAIN.items():
    EXPECTED[cell] = (None, text, value)


def xlsxwriter_source(path):
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet(SHEET)
    for r in range(5):
        ws.write_number(r, 0, r + 1)
        ws.write_number(r, 1, 10 * (r + 1))
    for ref, text, _ in ARRAYS:
        ws.write_array_formula(ref, "{=" + text + "}")
    for cell, (text, _) in PLAIN.items():
        ws.write_formula(cell, "=" + text)
    wb.close()


def same_value(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12)
    return a == b


def canonical(text):
    return text.lstrip("=").replace(" ", "").upper()


def records(xls):
    """(id, data) of the workbook stream's records."""
    with open(xls, "rb") as f:
        stream = compdoc.CompDoc(f.read()).get_named_stream("Workbook")
    out, pos = [], 0
    while pos + 4 <= len(stream):
        rid, size = struct.unpack_from("<HH", stream, pos)
        out.append((rid, stream[pos + 4:pos + 4 + size]))
        pos += 4 + size
    return out


class Office:
    """One LibreOffice process for every load and save of the check."""

    def __init__(self, work):
        import uno
        self.uno = uno
        profile = os.path.join(work, "profile")
        os.makedirs(os.path.join(profile, "user"), exist_ok=True)
        with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w", encoding="utf-8") as f:
            f.write(NEVER_RECALCULATE)
        pipe = "array_check_%d" % os.getpid()
        self.process = subprocess.Popen([support.SOFFICE, "-env:UserInstallation=file://" + profile, "--headless",
                                         "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe])
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(240):
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        if ctx is None:
            raise RuntimeError("LibreOffice did not start")
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    def prop(self, name, value):
        from com.sun.star.beans import PropertyValue
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    def load(self, path):
        return self.desktop.loadComponentFromURL(self.uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                                 (self.prop("Hidden", True),))

    def store(self, doc, path, filter_name):
        doc.storeToURL(self.uno.systemPathToFileUrl(os.path.abspath(path)), (self.prop("FilterName", filter_name),))

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        self.process.wait(timeout=120)


def shown_cells(doc):
    """cell -> (array range or None, value) of every formula cell of the sheet as LibreOffice shows it."""
    sheet = doc.Sheets.getByName(SHEET)
    out = {}
    for cell_name in EXPECTED:
        col, row = xlrd_ref(cell_name)
        cell = sheet.getCellByPosition(col, row)
        cursor = sheet.createCursorByRange(cell)
        # A cell outside any array stays a cell of its own, with no array formula.
        cursor.collapseToCurrentArray()
        ref = cursor.AbsoluteName.split(".")[-1].replace("$", "") if cursor.getArrayFormula() else None
        value = cell.getString() if cell.FormulaResultType2 == 2 else cell.getValue()
        out[cell_name] = (ref, value)
    return out


def check_libreoffice(name, shown, what, stored=None):
    for cell, (ref, _, value) in EXPECTED.items():
        value = stored.get(cell, value) if stored else value
        got_ref, got = shown.get(cell, (None, None))
        if got_ref != ref:
            failures.append(f"{name} {cell}: LibreOffice ({what}) sees array range {got_ref}, expected {ref}")
        if not same_value(got, value):
            failures.append(f"{name} {cell}: LibreOffice ({what}) shows {got!r}, expected {value!r}")


def poi_cells(xls):
    """cell -> (array range or None, formula text, cached value) as Apache POI reads an .xls."""
    result = support.run(["java", "-cp", POI_CLASSPATH, POI_DUMP, xls])
    if result.returncode != 0:
        failures.append(f"POI could not read {xls}: {result.stderr[-500:]}")
        return {}
    got = {}
    for line in result.stdout.splitlines():
        sheet, cell, ref, text, value = line.split("\t")
        kind, _, v = value.partition(":")
        got[cell] = (None if ref == "-" else ref.replace("$", ""), text, float(v) if kind == "n" else v)
    return got


def check_poi(name, xls, stored):
    got = poi_cells(xls)
    for cell, (ref, text, value) in EXPECTED.items():
        value = stored.get(cell, value)
        if cell not in got:
            failures.append(f"{name} {cell}: POI reads no formula")
            continue
        got_ref, got_text, got_value = got[cell]
        if got_ref != ref:
            failures.append(f"{name} {cell}: POI sees array range {got_ref}, expected {ref}")
        if canonical(got_text) != canonical(text):
            failures.append(f"{name} {cell}: POI reads {got_text!r}, expected {text!r}")
        if not same_value(got_value, value):
            failures.append(f"{name} {cell}: POI reads cached {got_value!r}, expected {value!r}")


def check_xlrd(name, xls, stored):
    sheet = xlrd.open_workbook(xls).sheet_by_name(SHEET)
    for cell, (_, _, value) in EXPECTED.items():
        value = stored.get(cell, value)
        col, row = xlrd_ref(cell)
        got = sheet.cell_value(row, col)
        if not same_value(got, value):
            failures.append(f"{name} {cell}: xlrd reads {got!r}, expected {value!r}")


def check_records(name, xls, arrays):
    """ARRAY records as many as the ranges, and no FORMULA asks a calculation on load."""
    recs = records(xls)
    count = sum(1 for rid, _ in recs if rid == 0x0221)
    if count != arrays:
        failures.append(f"{name}: {count} ARRAY records, expected {arrays}")
    for rid, data in recs:
        if rid == 0x0006 and struct.unpack_from("<H", data, 14)[0] & 0x0002:
            failures.append(f"{name}: a FORMULA at row {data[0]} column {data[2]} asks a calculation on load")


def check_xlsx_again(name, xlsx):
    ws = openpyxl.load_workbook(xlsx)[SHEET]
    for ref, text, _ in ARRAYS:
        anchor = ref.split(":")[0]
        attrs = ws.formula_attributes.get(anchor, {})
        if attrs.get("t") != "array" or attrs.get("ref") != ref or canonical(str(ws[anchor].value)) != canonical(text):
            failures.append(f"{name} {anchor}: .xlsx again holds {ws[anchor].value!r} {attrs}, expected {ref} {text}")


def resave(source, target):
    result = support.run([RESAVE, source, target])
    if result.returncode != 0:
        failures.append(f"{source} -> {target}: {result.stderr.strip()}")
        return False
    if result.stdout.strip() != "0":
        failures.append(f"{source} -> {target}: {result.stdout.strip()} formulas saved as values")
    return True


def altered_copy(xls, control, value):
    """A copy of our .xls whose stored result `value` (a number stored once) is value + 1."""
    with open(xls, "rb") as f:
        data = f.read()
    old, new = struct.pack("<d", value), struct.pack("<d", value + 1)
    if data.count(old) != 1:
        failures.append(f"{xls}: the stored {value} is not found once")
    with open(control, "wb") as f:
        f.write(data.replace(old, new))


def shown_on_load_and_recalculated(office, path, cell):
    doc = office.load(path)
    on_load = shown_cells(doc)[cell][1]
    doc.calculateAll()
    recalculated = shown_cells(doc)[cell][1]
    doc.close(True)
    return on_load, recalculated


def main():
    with support.work_folder(sys.argv[4] if len(sys.argv) > 4 else None, "array-formula-write-") as work:
        source = os.path.join(work, "xlsxwriter.xlsx")
        xlsxwriter_source(source)
        office = Office(work)
        try:
            # LibreOffice calculates the source and saves it as .xlsx and .xls.
            doc = office.load(source)
            doc.calculateAll()
            lo_xlsx, lo_xls = os.path.join(work, "libreoffice.xlsx"), os.path.join(work, "libreoffice.xls")
            office.store(doc, lo_xlsx, "Calc MS Excel 2007 XML")
            office.store(doc, lo_xls, "MS Excel 97")
            doc.close(True)
            shared = sum(1 for rid, _ in records(lo_xls) if rid == 0x04BC)
            print(f"LibreOffice's .xls: {shared} shared formula(s)")

            # The engine keeps the results a file stores; LibreOffice's .xls stores other ones for some cells
            # (a number for a text result of an array formula): those are what the copy must store.
            source_stored = {cell: v for cell, (_, _, v) in poi_cells(lo_xls).items()
                             if cell in EXPECTED and not same_value(v, EXPECTED[cell][2])}
            if source_stored:
                print(f"LibreOffice's .xls stores other results for {sorted(source_stored)}: {source_stored}")
            ours = {}
            for name, src in (("from .xlsx", lo_xlsx), ("from .xls", lo_xls)):
                target = os.path.join(work, "ours_" + name.split(".")[-1] + ".xls")
                if resave(src, target):
                    ours[name] = target
            # A copy with D1's stored result altered tells whether LibreOffice shows what an .xls stores or
            # calculates on load whatever the file says (as the one here does with every .xls, its own too).
            recalculates_on_load = False
            if "from .xlsx" in ours:
                control = os.path.join(work, "control-altered.xls")
                altered_copy(ours["from .xlsx"], control, CONTROL_VALUE)
                on_load, recalculated = shown_on_load_and_recalculated(office, control, "D1")
                recalculates_on_load = on_load == CONTROL_VALUE
                if on_load not in (CONTROL_VALUE, CONTROL_VALUE + 1) or recalculated != CONTROL_VALUE:
                    failures.append(f"control: LibreOffice shows {on_load} on load and {recalculated} recalculated")
                print("LibreOffice " + ("calculates this .xls on load: the values it shows on load are its own"
                                        if recalculates_on_load else "shows the stored results of this .xls"))
            for name, xls in ours.items():
                stored = source_stored if name == "from .xls" else {}
                check_records(name, xls, len(ARRAYS))
                check_poi(name, xls, stored)
                check_xlrd(name, xls, stored)
                doc = office.load(xls)
                check_libreoffice(name, shown_cells(doc), "on load", {} if recalculates_on_load else stored)
                doc.calculateAll()
                check_libreoffice(name, shown_cells(doc), "recalculated")
                doc.close(True)
                back = xls.replace(".xls", "_again.xlsx")
                if resave(xls, back):
                    check_xlsx_again(name, back)
        finally:
            office.close()
    for failure in failures:
        print(failure)
    print(f"{len(ARRAYS)} array formulas and {len(PLAIN)} ordinary formulas through .xls: "
          + ("FAILED" if failures else "ok"))
    sys.exit(1 if failures else 0)


main()
