#!/usr/bin/python3
"""Formula cells of files made by other producers (XlsxWriter, openpyxl recalculated by LibreOffice, xlwt,
LibreOffice's own .xls), saved by the engine as .xls and .xlsx (through formula_resave), then checked with
independent readers: Apache POI reads the formula texts and cached results of our .xls, xlrd its values,
LibreOffice opens it, recalculates and must get the cached values back, openpyxl reads our .xlsx (formulas
and, with data_only, values). Formulas BIFF8 cannot hold must come back as their values, and are counted.

Usage: check_formula_write.py PATH_TO_formula_resave POI_CLASSPATH POI_DUMP_JAVA [WORK_DIR]
"""
import math
import os
import re
import sys

import openpyxl
import xlrd
import xlsxwriter
import xlwt

import formula_check_support as support

RESAVE, POI_CLASSPATH, POI_DUMP = sys.argv[1:4]
failures = []
# Functions whose value changes at each calculation.
VOLATILE = re.compile(r"\b(NOW|TODAY|RAND|OFFSET|INDIRECT|INFO|CELL)\(", re.I)


def resave(source, target):
    """Our engine's copy of source as target; the number of formulas it saved as values, or None."""
    result = support.run([RESAVE, source, target])
    if result.returncode != 0:
        failures.append(f"{source} -> {target}: {result.stderr.strip()}")
        return None
    return int(result.stdout.strip())


FORMULAS = [
    "A1+B1*2", "(A1+B1)*2", "-A1^2", "2^3^2", "A1&\"x\"", "A1=B1", "A1<>B1", "A1>=B1", "SUM(A1:A5)",
    "SUM(A1:A3,B1)", "IF(A1>1,\"big\",\"small\")", "CHOOSE(2,\"a\",\"b\",\"c\")", "VLOOKUP(A2,A1:B5,2,FALSE)",
    "ROUND(B2/3,2)", "1/0", "NA()", "ISERROR(1/0)", "'Other Sheet'!A1*2", "SUM('Other Sheet'!A1:B2)",
    "$A$1+$A2+A$3", "A1%", "--A1", "SUM((A1:A2,A4))", "SUM(A1:B3 B2:B5)", "SUM({1,2;3,4})", "SUM(Total)",
    "Total*2", "IF(A1,,1)", "A1*1E+20", "CONCATENATE(\"a\",B1,\"c\")", "INDEX(A1:B5,2,2)", "SUMPRODUCT(A1:A3,B1:B3)",
    "SUMIF(A1:A5,\">2\",B1:B5)", "COUNTIF(A1:A5,\">=2\")", "TEXT(A1,\"0.00\")", "DATE(2020,1,31)", "ROWS(A1:B5)",
    "A1-A2-A3", "A1-(A2-A3)", "2^-A1", "LEN(\"h\u00e9llo\")", "SUM('Other Sheet'!A:A)", "COUNTA(Third!1:1)",
    "SUM(Data:Third!A1)", "AND(A1>0,B1>0)", "IF(A1>100,\"\",\"x\")=\"x\"", "UPPER(\"q\"\"uote\")",
    # Newer functions, held through hidden names of their "_xlfn." names.
    "IFERROR(1/0,7)", "_xlfn.CONCAT(\"a\",\"b\")", "_xlfn.MAXIFS(A1:A5,B1:B5,\">2\")",
]
# Formulas BIFF8 cannot hold: references past its grid.
FALLBACKS = ["SUM(A1:A70000)", "XFD1+1"]


def fill(ws, other, third):
    for r in range(1, 6):
        ws.cell(r, 1, r)
        ws.cell(r, 2, r * 1.5)
        other.cell(r, 1, 10 * r)
        other.cell(r, 2, 20 * r)
        third.cell(r, 1, 100 * r)


def openpyxl_source(path):
    """Formulas without cached values; LibreOffice calculates them."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    other, third = wb.create_sheet("Other Sheet"), wb.create_sheet("Third")
    fill(ws, other, third)
    for i, text in enumerate(FORMULAS + FALLBACKS, start=1):
        ws.cell(i, 4, "=" + text)
    from openpyxl.workbook.defined_name import DefinedName
    wb.defined_names.append(DefinedName("Total", attr_text="Data!$A$1:$A$5"))
    wb.save(path)


def xlsxwriter_source(path, values):
    """Formulas with the cached values LibreOffice computed for the same formulas."""
    wb = xlsxwriter.Workbook(path)
    ws, other, third = wb.add_worksheet("Data"), wb.add_worksheet("Other Sheet"), wb.add_worksheet("Third")
    for r in range(5):
        ws.write_number(r, 0, r + 1)
        ws.write_number(r, 1, (r + 1) * 1.5)
        other.write_number(r, 0, 10 * (r + 1))
        other.write_number(r, 1, 20 * (r + 1))
        third.write_number(r, 0, 100 * (r + 1))
    wb.define_name("Total", "=Data!$A$1:$A$5")
    for i, text in enumerate(FORMULAS + FALLBACKS):
        v = values.get(("Data", f"D{i + 1}"))
        if v is None:
            ws.write_formula(i, 3, "=" + text)
        else:
            ws.write_formula(i, 3, "=" + text, None, v)
    wb.close()


def xlwt_source(path):
    wb = xlwt.Workbook()
    ws, other, third = wb.add_sheet("Data"), wb.add_sheet("Other Sheet"), wb.add_sheet("Third")
    for r in range(5):
        ws.write(r, 0, r + 1)
        ws.write(r, 1, (r + 1) * 1.5)
        other.write(r, 0, 10 * (r + 1))
        other.write(r, 1, 20 * (r + 1))
        third.write(r, 0, 100 * (r + 1))
    row = 0
    for text in FORMULAS:
        try:
            ws.write(row, 3, xlwt.Formula(text))
            row += 1
        except Exception:  # xlwt's own parser refuses a few forms
            pass
    wb.save(path)


def xlsx_cells(path):
    """(sheet, cell) -> (formula text, cached value) of an .xlsx, read by openpyxl."""
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    cells = {}
    for ws in formulas.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, str) and c.value.startswith("="):
                    cells[(ws.title, c.coordinate)] = (c.value, values[ws.title][c.coordinate].value)
    return cells


def poi_cells(xls):
    """(sheet, cell) -> (formula text, cached value) of an .xls, read by Apache POI."""
    result = support.run(["java", "-cp", POI_CLASSPATH, POI_DUMP, xls])
    if result.returncode != 0:
        failures.append(f"POI could not read {xls}: {result.stderr[-500:]}")
        return {}
    cells = {}
    for line in result.stdout.splitlines():
        sheet, ref, _, text, value = line.split("\t")  # the third field: the array formula range, if any
        kind, _, v = value.partition(":")
        cells[(sheet, ref)] = (text, float(v) if kind == "n" else True if value == "b:1" else False
                      if value == "b:0" else v if kind in ("s", "e") else None)
    return cells


def xlrd_values(xls):
    values = {}
    for key, cell in support.xlrd_cells(xls):
        values[key] = {xlrd.XL_CELL_NUMBER: lambda x: x, xlrd.XL_CELL_TEXT: lambda x: x,
                       xlrd.XL_CELL_BOOLEAN: bool, xlrd.XL_CELL_ERROR: lambda x: xlrd.error_text_from_code[x]
                       }.get(cell.ctype, lambda x: None)(cell.value)
    return values


def canonical(text):
    """A formula text with the spellings readers differ in made alike."""
    text = text.lstrip("=").replace("_xlfn.", "").replace(" ", "").upper()
    text = re.sub(r"(\d)\.0(?=\D|$)", r"\1", text)  # POI shows 2.0
    text = re.sub(r"1\.?0*E\+?0*20", "1E+20", text)
    text = text.replace("~", ",").replace("(A1:A2,A4)", "A1:A2,A4")  # POI drops a union's parentheses
    text = re.sub(r"\$A(\d+):\$IV(\d+)", r"\1:\2", text)  # POI's spelling of whole rows
    return text


def same_value(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12)
    return (a or "") == (b or "")


def check_formula(name, key, reader, got, source):
    """One formula read back by `reader`: its text and cached value (when the source has one) as the source's."""
    (got_text, got_value), (text, value) = got, source
    if canonical(got_text) != canonical(text):
        failures.append(f"{name} {key}: {reader} reads {got_text!r}, the source has {text!r}")
    if value is not None and not same_value(got_value, value):
        failures.append(f"{name} {key} {text}: {reader} reads cached {got_value!r}, the source has {value!r}")


def libreoffice_recalculated(paths, work):
    """path -> {(sheet, cell): value} after LibreOffice opened the .xls and recalculated everything."""
    script = os.path.join(work, "recalc.py")
    with open(script, "w") as f:
        f.write(RECALC_SCRIPT)
    result = support.run(["/usr/bin/python3", script, work] + paths)
    if result.returncode != 0:
        failures.append(f"LibreOffice recalculation failed: {result.stderr[-800:]}")
        return {}
    out = {}
    for line in result.stdout.splitlines():
        path, sheet, ref, kind, value = line.split("\t")
        out.setdefault(path, {})[(sheet, ref)] = float(value) if kind == "n" else value
    return out


RECALC_SCRIPT = r'''
import os, subprocess, sys, time, uno
from com.sun.star.beans import PropertyValue
work, paths = sys.argv[1], sys.argv[2:]
pipe = "formula_check_%d" % os.getpid()
office = subprocess.Popen(["soffice", "-env:UserInstallation=file://%s/uno-profile" % work, "--headless",
                           "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe])
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.5)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    hidden = PropertyValue(); hidden.Name = "Hidden"; hidden.Value = True
    for path in paths:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0, (hidden,))
        doc.calculateAll()
        for sheet in doc.Sheets:
            cursor = sheet.createCursor()
            cursor.gotoEndOfUsedArea(False)
            for r in range(cursor.RangeAddress.EndRow + 1):
                for c in range(cursor.RangeAddress.EndColumn + 1):
                    cell = sheet.getCellByPosition(c, r)
                    if not cell.getFormula().startswith("="):
                        continue
                    ref = cell.AbsoluteName.split(".")[-1].replace("$", "")
                    err = cell.getError()
                    if err:
                        print("\t".join([path, sheet.Name, ref, "e", str(err)]))
                    elif cell.FormulaResultType2 == 2:
                        print("\t".join([path, sheet.Name, ref, "s", cell.getString()]))
                    else:
                        print("\t".join([path, sheet.Name, ref, "n", repr(cell.getValue())]))
        doc.close(True)
finally:
    try:
        desktop.terminate()
    except Exception:
        pass
    office.wait(timeout=60)
'''


def check_xls_against(name, xls, source_cells, saved_as_values, lo_values):
    """Our .xls written from source_cells: POI's texts and cached values, xlrd's values of the cells saved
    as values, LibreOffice's recalculated values."""
    poi = poi_cells(xls)
    plain = xlrd_values(xls)
    fallbacks = 0
    for key, (text, value) in sorted(source_cells.items()):
        if key in poi:
            check_formula(name, key, "POI", poi[key], (text, value))
            lo = lo_values.get(key)
            if lo is not None and not VOLATILE.search(text) and isinstance(value, (int, float)) \
                    and not isinstance(value, bool) and isinstance(lo, float) and not same_value(lo, value):
                failures.append(f"{name} {key} {text}: LibreOffice recalculates {lo!r}, cached {value!r}")
        else:
            fallbacks += 1
            print(f"{name} {key}: saved as its value: {text}")
            if not same_value(plain.get(key), value):
                failures.append(f"{name} {key} {text}: saved as value {plain.get(key)!r}, expected {value!r}")
    if fallbacks != saved_as_values:
        failures.append(f"{name}: {fallbacks} formulas became values, the engine counted {saved_as_values}")
    print(f"{name}: {len(source_cells)} formulas, {fallbacks} saved as values")
    return fallbacks


def main():
    with support.work_folder(sys.argv[4] if len(sys.argv) > 4 else None, "formula-write-") as work:
        # Sources: openpyxl recalculated by LibreOffice (.xlsx and .xls), XlsxWriter with those values, xlwt.
        raw = os.path.join(work, "openpyxl_raw.xlsx")
        openpyxl_source(raw)
        lo_xlsx = support.convert([raw], "xlsx", work)[1][0]
        lo_xls = support.convert([lo_xlsx], "xls", work)[1][0]
        lo_cells = xlsx_cells(lo_xlsx)
        xw = os.path.join(work, "xlsxwriter.xlsx")
        xlsxwriter_source(xw, {k: v for k, (_, v) in lo_cells.items()})
        xlwt_file = os.path.join(work, "xlwt.xls")
        xlwt_source(xlwt_file)

        # .xlsx sources -> our .xls.
        written = {}
        for name, src in (("libreoffice.xlsx", lo_xlsx), ("xlsxwriter.xlsx", xw)):
            ours = os.path.join(work, "ours_" + name.replace(".xlsx", ".xls"))
            written[name] = (ours, src, resave(src, ours))
        # .xls sources -> our .xls and our .xlsx.
        for name, src in (("libreoffice.xls", lo_xls), ("xlwt.xls", xlwt_file)):
            ours = os.path.join(work, "ours_" + name.replace(".xls", "_again.xls"))
            written[name] = (ours, src, resave(src, ours))
        recalculated = libreoffice_recalculated([w[0] for w in written.values() if w[2] is not None], work)

        for name, (ours, src, count) in written.items():
            if count is None:
                continue
            if src.endswith(".xlsx"):
                source_cells = xlsx_cells(src)
            else:
                source_cells = {k: (t, v) for k, (t, v) in poi_cells(src).items()}
                if name == "xlwt.xls":  # xlwt stores no results
                    source_cells = {k: (t, None) for k, (t, _) in source_cells.items()}
            check_xls_against(name, ours, source_cells, count, recalculated.get(ours, {}))
            # And back to .xlsx: openpyxl reads every formula that was kept, text for text.
            back = ours.replace(".xls", "_back.xlsx")
            if resave(ours, back) is None:
                continue
            back_cells = xlsx_cells(back)
            poi = poi_cells(ours)
            for key in poi:
                if key not in back_cells:
                    failures.append(f"{name} {key}: formula lost on the way back to .xlsx")
                else:
                    check_formula(name, key, "openpyxl (.xlsx again)", back_cells[key], source_cells[key])
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("every formula kept or saved as its value")


main()
