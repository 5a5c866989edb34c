#!/usr/bin/python3
"""Makes workbooks with real producers (XlsxWriter, openpyxl, xlwt, Apache POI, LibreOffice; .xlsx and
.xls), converts each to the other format with tablinor-convert, and compares the two cell by cell with
independent readers: openpyxl for .xlsx, xlrd for .xls (POI's HPSF for the .xls document properties).
Values, formula cached results, formula texts, fonts, number formats, rich runs, merged cells, column
widths, row heights, hidden rows and columns, sheets (names, order, visibility) and properties.
Then odd workbooks from every producer (also exceljs and Gnumeric): print settings, a text past 32,767
characters, thousands of styles, protected sheets and workbooks; each one a peer opens, the converter
opens and converts to both formats with the same cells. And encrypted ones (LibreOffice's .xlsx and .xls,
POI's .xlsx, an agile package with its HMAC made here and checked by msoffcrypto-tool): they open with their
password to what the peer decrypts, and fail cleanly without it, with a wrong one, or once altered.
Usage: check_convert_producers.py TABLINOR_CONVERT WORK_DIR POI_CLASSPATH"""
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import time
import warnings
import xml.etree.ElementTree as ET
import zipfile

import agile_package

# Formulas through .xls (their texts, and their cached results in both formats): on once the .xls writer
# keeps formulas rather than blanks and the .xlsx writer gives them their cached values.
CHECK_XLS_FORMULAS = True

try:
    import msoffcrypto
    import msoffcrypto.exceptions
    import openpyxl
    import openpyxl.utils.datetime
    import openpyxl.worksheet.page
    import openpyxl.workbook.protection
    import uno
    import xlrd
    import xlsxwriter
    import xlwt
    from com.sun.star.beans import NamedValue, PropertyValue
except ImportError as e:
    sys.exit(f"missing Python package: {e} (Debian python3-openpyxl, python3-xlrd, python3-xlwt, "
             "python3-xlsxwriter, python3-uno, python3-msoffcrypto-tool)")

convert, work, poi_cp = sys.argv[1], sys.argv[2], sys.argv[3]
# openpyxl's notes on what it skips in the producers' files (headers it cannot parse, say) are no failures.
warnings.filterwarnings("ignore", category=UserWarning, module="openpyxl")
here = os.path.dirname(os.path.abspath(__file__))
failures = []
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
PROPERTY_KEYS = ("title", "subject", "author", "keywords", "comments", "category", "company", "manager")


def fail(where, message):
    failures.append(f"{where}: {message}")


# ---------------------------------------------------------------- producers

def xlsxwriter_book(path):
    wb = xlsxwriter.Workbook(path)
    wb.set_properties({"title": "XW title", "subject": "XW subject", "author": "XW author", "keywords": "a, b",
                       "comments": "first\nsecond", "category": "XW category", "company": "XW company",
                       "manager": "XW manager"})
    bold = wb.add_format({"bold": True, "font_name": "Times New Roman", "font_size": 14, "text_wrap": True})
    italic = wb.add_format({"italic": True})
    money = wb.add_format({"num_format": "#,##0.00"})
    chf = wb.add_format({"num_format": "CHF #,##0.00"})
    ws = wb.add_worksheet("XW data")
    ws.write(0, 0, "Title", bold)
    ws.write(0, 1, "Amount")
    for r in range(1, 60):
        ws.write_string(r, 0, f"Item {r} \u00e4\u4e2d")
        ws.write_number(r, 1, r * 3.25, money)
        ws.write_boolean(r, 2, r % 3 == 0)
        ws.write_formula(r, 3, f"B{r + 1}*2", None, r * 6.5)
    ws.write_rich_string(60, 0, "plain ", bold, "bold", " and ", italic, "italic")
    ws.write_formula(60, 1, "SUM(B2:B60)", money, sum(r * 3.25 for r in range(1, 60)))
    ws.write_formula(60, 2, '"n="&COUNT(B2:B60)', None, "n=59")
    ws.write_number(61, 1, 1234.5, chf)
    ws.merge_range(62, 0, 63, 2, "merged", bold)
    ws.set_column(0, 0, 30)
    ws.set_column(5, 5, 12, None, {"hidden": True})
    ws.set_row(2, 30)
    ws.set_row(4, None, None, {"hidden": True})
    ws.repeat_rows(0)
    other = wb.add_worksheet("Other")
    other.write(0, 0, "second sheet")
    other.write_formula(0, 1, "'XW data'!B2+1", None, 4.25)
    hidden = wb.add_worksheet("Hidden")
    hidden.write(0, 0, "hidden sheet")
    hidden.hide()
    other.activate()
    wb.close()
    return {(0, r, 3): f"B{r + 1}*2" for r in range(1, 60)}


def openpyxl_book(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Opx"
    wb.properties.title = "Opx title"
    wb.properties.creator = "Opx author"
    wb.properties.description = "Opx comments"
    wb.properties.subject = "Opx subject"
    wb.properties.keywords = "opx"
    wb.properties.category = "Opx category"
    ws["A1"] = "Name"
    ws["A1"].font = openpyxl.styles.Font(bold=True, size=12, name="DejaVu Sans")
    for r in range(2, 80):
        ws.cell(row=r, column=1, value=f"Name {r} \u00fc")
        c = ws.cell(row=r, column=2, value=r / 8)
        c.number_format = "0.00%"
        d = ws.cell(row=r, column=3, value=datetime.datetime(2024, 3, 5) + datetime.timedelta(days=r))
        d.number_format = "yyyy-mm-dd"
        ws.cell(row=r, column=4, value=(r % 2 == 0)).font = openpyxl.styles.Font(italic=True)
    ws.merge_cells("A81:C82")
    ws["A81"] = "merged"
    ws.column_dimensions["A"].width = 25
    ws.column_dimensions["E"].hidden = True
    ws.row_dimensions[3].height = 28
    ws.row_dimensions[6].hidden = True
    second = wb.create_sheet("Second")
    second["B2"] = "second sheet"
    second.sheet_state = "hidden"
    wb.save(path)
    return {}


def xlwt_book(path):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Xlwt data")
    bold = xlwt.easyxf("font: bold on, name Times New Roman, height 280")
    money = xlwt.easyxf("font: italic on", num_format_str="#,##0.00")
    for r in range(100):
        ws.write(r, 0, f"Text {r} \u00e9")
        ws.write(r, 1, r * 1.5 - 10, money)
        ws.write(r, 2, r % 3 == 0)
        ws.write(r, 3, xlwt.Formula(f"B{r + 1}*2"))
    ws.write(100, 0, "styled", bold)
    ws.write_merge(101, 102, 0, 2, "merged")
    ws.col(0).width = 7000
    ws.col(5).hidden = True
    ws.row(3).height = 600
    ws.row(3).height_mismatch = True
    ws.row(7).hidden = True
    second = wb.add_sheet("Second")
    second.write(0, 0, "second sheet")
    hidden = wb.add_sheet("Hidden")
    hidden.write(0, 0, "hidden sheet")
    hidden.visibility = 1
    wb.save(path)
    return {(0, r, 3): f"B{r + 1}*2" for r in range(100)}


def poi_book(directory):
    subprocess.run(["java", "-cp", poi_cp, os.path.join(here, "convert_producers_poi.java"), "make", directory],
                   check=True, timeout=300)
    formulas = {(0, r, 3): f"B{r + 1}*2" for r in range(1, 41)}
    formulas.update({(0, 41, 1): "SUM(B2:B41)", (1, 0, 1): "'POI data'!B2+1"})
    return formulas


LIBREOFFICE_FILTERS = {".xls": "MS Excel 97", ".xlsx": "Calc MS Excel 2007 XML"}


def uno_properties(type_name, pairs):
    values = []
    for name, value in pairs:
        p = NamedValue() if type_name == "NamedValue" else PropertyValue()
        p.Name, p.Value = name, value
        values.append(p)
    return uno.Any(f"[]com.sun.star.beans.{type_name}", tuple(values))


def libreoffice_store(jobs):
    """Every LibreOffice save of the check in one office process: (source, target, password) each; a password
    encrypts the target (.xls the RC4 way, .xlsx the standard way, the kind this office writes headless)."""
    profile = os.path.join(work, "lo_profile")
    pipe = f"tablinor_producers_{os.getpid()}"
    office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
                               "--norestore", f"--accept=pipe,name={pipe};urp;"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    desktop = None
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(240):
            try:
                context = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
                break
            except Exception:
                if office.poll() is not None:
                    raise
                time.sleep(0.5)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        for source, target, password in jobs:
            hidden = PropertyValue()
            hidden.Name, hidden.Value = "Hidden", True
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
                                               (hidden,))
            ext = os.path.splitext(target)[1]
            args = [("FilterName", LIBREOFFICE_FILTERS[ext])]
            if password and ext == ".xls":
                args.append(("Password", password))
            elif password:
                args.append(("EncryptionData", uno_properties("NamedValue", [("OOXPassword", password),
                                                                            ("CryptoType", "Standard")])))
            uno.invoke(doc, "storeToURL", (uno.systemPathToFileUrl(os.path.abspath(target)),
                                           uno_properties("PropertyValue", args)))
            doc.close(True)
    finally:
        try:
            if desktop is not None:
                desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            office.kill()


# ---------------------------------------------------------------- odd workbooks

# Past the 32,767 characters a cell of either format is said to hold: kept in .xlsx, cut in .xls.
LONG_TEXT = ("long text " * 4000)[:40000]
TEXT_LIMIT = 32767
PASSWORD = "s\u00e9cret 7"


def odd_format(r, tag):
    """One of 150 distinct number formats: .xls holds no more than 219 of its own."""
    return f'0.{"0" * (r % 150 % 9 + 1)}" {tag}{r % 150}"'


def xlsxwriter_odd(path):
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("XW odd")
    ws.set_landscape()
    ws.set_paper(8)
    ws.set_margins(left=0.05, right=3.0, top=0, bottom=2.5)
    ws.fit_to_pages(1, 0)
    ws.set_header("&CPage &P of &N")
    for r in range(2500):
        style = wb.add_format({"num_format": odd_format(r, "x"), "font_size": 6 + r % 30, "bold": r % 2 == 0,
                               "font_name": "DejaVu Sans" if r % 3 else "Liberation Serif"})
        ws.write_number(r, 0, r + 0.25, style)
        ws.write_string(r, 1, f"row {r}")
    ws.protect("sheet password", {"format_cells": True})
    wb.add_worksheet("Other").write(0, 0, "not protected")
    wb.close()


def openpyxl_odd(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Opx odd"
    ws["A1"] = LONG_TEXT
    ws["B1"] = "after the long text"
    setup = ws.page_setup
    setup.orientation, setup.paperSize = "landscape", 9
    setup.horizontalDpi, setup.verticalDpi = 4294967292, 600
    setup.fitToWidth, setup.fitToHeight = 1, 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_margins = openpyxl.worksheet.page.PageMargins(left=0.05, right=4, top=0, bottom=2)
    for r in range(2, 2002):
        c = ws.cell(row=r, column=1, value=r * 1.5)
        c.font = openpyxl.styles.Font(name="DejaVu Sans", size=6 + r % 30, bold=r % 2 == 0,
                                      color=f"{r * 2654435761 % 0xFFFFFF:06X}")
        c.number_format = odd_format(r, "u")
        ws.cell(row=r, column=2, value=f"row {r}")
    ws.protection.sheet = True
    ws.protection.password = "sheet password"
    wb.security = openpyxl.workbook.protection.WorkbookProtection(workbookPassword="book", lockStructure=True)
    wb.create_sheet("Second")["A1"] = "second sheet"
    wb.save(path)


def xlwt_odd(path):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Xlwt odd")
    ws.portrait = False
    ws.paper_size_code = 8
    ws.fit_num_pages, ws.fit_width_to_pages, ws.fit_height_to_pages = 1, 1, 0
    ws.left_margin, ws.top_margin = 0.05, 3.0
    for r in range(1500):
        style = xlwt.easyxf(f"font: height {120 + r % 400}, bold {'on' if r % 2 else 'off'}",
                            num_format_str=odd_format(r, "w"))
        ws.write(r, 0, r + 0.75, style)
        ws.write(r, 1, f"row {r}")
    ws.protect, ws.password = True, "sheet password"
    wb.protect = True
    wb.add_sheet("Second").write(0, 0, "second sheet")
    wb.save(path)


def exceljs_odd(path):
    subprocess.run(["node", os.path.join(here, "..", "js", "make_odd_exceljs.js"), path], check=True, timeout=120)


def gnumeric_save(source, target):
    kind = "Gnumeric_Excel:excel_biff8" if target.endswith(".xls") else "Gnumeric_Excel:xlsx2"
    subprocess.run(["ssconvert", f"--export-type={kind}", source, target], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)


def run_convert_noted(args, stdin=None):
    """The converter's exit status and what it said on standard error."""
    done = subprocess.run([convert, "-q"] + args, capture_output=True, text=True, input=stdin, timeout=120)
    return done.returncode, done.stderr.strip()


def cut_texts(model):
    cut = dict(model)
    cut["cells"] = {k: v[:TEXT_LIMIT] if isinstance(v, str) else v for k, v in model["cells"].items()}
    return cut


def check_odd(made, names, too_many_formats):
    """Each odd workbook a peer opens: converted to both formats, the same sheets and cells, and the same fonts
    and number formats, as the peers read them. A text past the limit is cut, and the warning says so. A book
    with more number formats than .xls holds fails to convert to .xls, with that error and no file."""
    compared = 0
    for name in names:
        source = os.path.join(made, name)
        try:
            want = read(source, {})
        except Exception as e:  # a producer's file its own peer cannot open is no test of the converter
            fail(name, f"the peer does not open it: {type(e).__name__}: {e}")
            continue
        long_texts = sum(1 for v in want["cells"].values() if isinstance(v, str) and len(v) > TEXT_LIMIT)
        for ext in (".xlsx", ".xls"):
            target = os.path.join(work, "odd_" + name.replace(".", "_") + ext)
            status, said = run_convert_noted([source, "-o", target])
            if ext == ".xls" and name in too_many_formats:
                if status != 1 or "too many custom numeric formats" not in said or os.path.exists(target):
                    fail(name, f"to {ext}: exit {status}, {said!r}")
                continue
            if status != 0:
                fail(name, f"to {ext}: exit {status}: {said}")
                continue
            cut = long_texts > 0
            if cut and f"{long_texts} text(s) longer than 32,767 characters were cut" not in said:
                fail(name, f"to {ext}: the warning does not count the {long_texts} long text(s): {said!r}")
            try:
                got = read(target, {})
            except Exception as e:
                fail(name, f"to {ext}: the peer does not open the output: {type(e).__name__}: {e}")
                continue
            expected = cut_texts(want) if cut else want
            if expected["sheets"] != got["sheets"]:
                fail(name, f"to {ext}: sheets {expected['sheets']} became {got['sheets']}")
            for key, value in expected["cells"].items():
                if not same_value(value, got["cells"].get(key)):
                    fail(name, f"to {ext}: cell {key}: {str(value)[:40]!r} became {str(got['cells'].get(key))[:40]!r}")
            for key, style in want["styles"].items():
                mine = got["styles"].get(key)
                compared_fields = 4 if style[3] is not None else 2
                if mine is None or style[:compared_fields] != mine[:compared_fields] or \
                        not same_format(style[4], mine[4]):
                    fail(name, f"to {ext}: cell {key}: style {style} became {mine}")
            compared += 1
    return compared


# ---------------------------------------------------------------- encrypted workbooks

def peer_decrypted(path, password, plain):
    """What msoffcrypto-tool decrypts, integrity checked where the file has one: the peer's view."""
    with open(path, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        office.load_key(password=password)
        with open(plain, "wb") as out:
            if path.endswith(".xlsx"):
                office.decrypt(out, verify_integrity=True)
            else:
                office.decrypt(out)


def check_encrypted(made, names):
    compared = 0
    for name in names:
        source = os.path.join(made, name)
        ext = os.path.splitext(name)[1]
        plain = os.path.join(work, "peer_" + name)
        try:
            peer_decrypted(source, PASSWORD, plain)
            want = read(plain, {})
        except Exception as e:
            fail(name, f"the peer does not decrypt it: {type(e).__name__}: {e}")
            continue
        target = os.path.join(work, "decrypted_" + name.replace(".", "_") + ".xlsx")
        # The password on the command line, and once read from standard input.
        for args, stdin in ((["--password", PASSWORD], None), (["--password", "-"], PASSWORD + "\n")):
            status, said = run_convert_noted(args + [source, "-o", target], stdin)
            if status != 0:
                fail(name, f"with its password ({args[1]}): exit {status}: {said}")
                continue
            got = read(target, {})
            if want["sheets"] != got["sheets"]:
                fail(name, f"sheets {want['sheets']} became {got['sheets']}")
            for key, value in want["cells"].items():
                if not same_value(value, got["cells"].get(key)):
                    fail(name, f"cell {key}: {str(value)[:40]!r} became {str(got['cells'].get(key))[:40]!r}")
            os.remove(target)
        # Without the password (the formats' default is tried) and with a wrong one: the one clear error of an
        # encrypted .xls, exit status 1 and no output.
        for args in ([], ["--password", "S\u00e9cret 7"]):
            status, said = run_convert_noted(args + [source, "-o", target])
            if status != 1 or "Invalid password to open or create a file." not in said or os.path.exists(target):
                fail(name, f"with {args or 'no password'}: exit {status}, {said!r}")
        compared += 1
    return compared


def check_altered(source):
    """A byte of the agile package changed after it was saved: the integrity check refuses it, as the peer's."""
    altered = os.path.join(work, "altered.xlsx")
    with open(source, "rb") as f:
        data = bytearray(f.read())
    # A byte near the end of the EncryptedPackage stream, the last in the file: its size is the package's
    # eight-byte size field, then whole blocks, and its last sector is filled up to 512 bytes.
    with open(source, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        stream_size = office.file.get_size("EncryptedPackage")
    data[len(data) - (-stream_size % 512) - 100] ^= 0x01
    with open(altered, "wb") as f:
        f.write(data)
    try:
        peer_decrypted(altered, PASSWORD, os.path.join(work, "altered_plain.xlsx"))
        fail("altered agile package", "the peer's integrity check passed it: the test alters nothing")
    except msoffcrypto.exceptions.InvalidKeyError:
        pass
    target = os.path.join(work, "altered_out.xlsx")
    status, said = run_convert_noted(["--password", PASSWORD, altered, "-o", target])
    if status != 1 or "does not pass its integrity check" not in said or os.path.exists(target):
        fail("altered agile package", f"exit {status}, {said!r}")


# ---------------------------------------------------------------- readers

def empty_model():
    return {"sheets": [], "cells": {}, "formulas": {}, "styles": {}, "runs": {}, "merges": set(), "widths": {},
            "heights": {}, "hidden_rows": set(), "hidden_cols": set(), "props": {}, "print_rows": {}}


def xlsx_runs(path):
    """Runs of the shared strings: (first character, bold, italic) per string, read from the XML."""
    with zipfile.ZipFile(path) as z:
        if "xl/sharedStrings.xml" not in z.namelist():
            return []
        root = ET.fromstring(z.read("xl/sharedStrings.xml"))
    strings = []
    for si in root.findall(f"{{{MAIN}}}si"):
        runs, at = [], 0
        for r in si.findall(f"{{{MAIN}}}r"):
            props = r.find(f"{{{MAIN}}}rPr")
            bold = props is not None and props.find(f"{{{MAIN}}}b") is not None and \
                props.find(f"{{{MAIN}}}b").get("val", "1") not in ("0", "false")
            italic = props is not None and props.find(f"{{{MAIN}}}i") is not None and \
                props.find(f"{{{MAIN}}}i").get("val", "1") not in ("0", "false")
            runs.append((at, bold, italic))
            at += len(r.findtext(f"{{{MAIN}}}t") or "")
        strings.append(runs)
    return strings


def xlsx_app_properties(path):
    with zipfile.ZipFile(path) as z:
        if "docProps/app.xml" not in z.namelist():
            return {}
        text = z.read("docProps/app.xml").decode("utf-8")
    found = {}
    for key, element in (("company", "Company"), ("manager", "Manager")):
        m = re.search(rf"<(?:\w+:)?{element}>([^<]*)</", text)
        if m:
            found[key] = m.group(1)
    return found


def cell_number(value):
    if isinstance(value, bool):
        return value
    if isinstance(value, (datetime.datetime, datetime.date)):
        return float(openpyxl.utils.datetime.to_excel(value))
    if isinstance(value, datetime.time):
        return float(openpyxl.utils.datetime.to_excel(value))
    if isinstance(value, (int, float)):
        return float(value)
    return value


def read_xlsx(path):
    m = empty_model()
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    shared = xlsx_runs(path)
    # Which cells hold which shared string, for the runs.
    with zipfile.ZipFile(path) as z:
        sheet_parts = sorted(n for n in z.namelist() if re.match(r"xl/worksheets/sheet\d+\.xml$", n))
    for s, ws in enumerate(formulas.worksheets):
        m["sheets"].append((ws.title, ws.sheet_state))
        wv = values.worksheets[s]
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                key = (s, c.row - 1, c.column - 1)
                if isinstance(c.value, str) and c.data_type == "f":
                    m["formulas"][key] = c.value[1:]
                    cached = wv.cell(row=c.row, column=c.column).value
                    if cached is not None:
                        m["cells"][key] = cell_number(cached)
                else:
                    m["cells"][key] = cell_number(c.value)
                f = c.font
                m["styles"][key] = (bool(f.b), bool(f.i), float(f.sz or 11), f.name, c.number_format)
        if ws.print_title_rows:
            first, last = ws.print_title_rows.replace("$", "").split(":")
            m["print_rows"][s] = (int(first) - 1, int(last) - 1)
        for rng in ws.merged_cells.ranges:
            m["merges"].add((s, rng.min_row - 1, rng.max_row - 1, rng.min_col - 1, rng.max_col - 1))
        for dim in ws.column_dimensions.values():
            if dim.min is None:
                continue
            for col in range(dim.min, dim.max + 1):
                if dim.customWidth and dim.width:
                    m["widths"][(s, col - 1)] = float(dim.width)
                if dim.hidden:
                    m["hidden_cols"].add((s, col - 1))
        for r, dim in ws.row_dimensions.items():
            if dim.hidden:
                m["hidden_rows"].add((s, r - 1))
    # Runs per cell: the worksheet XML names the shared string of each cell.
    with zipfile.ZipFile(path) as z:
        for s, part in enumerate(sheet_parts):
            root = ET.fromstring(z.read(part))
            # Only a height set by hand is the workbook's; others are what the last program measured.
            # A fixed row at the default height carries no ht: it has the sheet's default height.
            fmt = root.find(f"{{{MAIN}}}sheetFormatPr")
            default = float(fmt.get("defaultRowHeight", "15")) if fmt is not None else 15.0
            for row in root.iter(f"{{{MAIN}}}row"):
                if row.get("customHeight") in ("1", "true"):
                    m["heights"][(s, int(row.get("r")) - 1)] = float(row.get("ht") or default)
            for c in root.iter(f"{{{MAIN}}}c"):
                if c.get("t") != "s":
                    continue
                index = int(c.findtext(f"{{{MAIN}}}v"))
                if index < len(shared) and shared[index]:
                    ref = openpyxl.utils.cell.coordinate_from_string(c.get("r"))
                    col = openpyxl.utils.cell.column_index_from_string(ref[0])
                    m["runs"][(s, ref[1] - 1, col - 1)] = shared[index]
    p = formulas.properties
    m["props"] = {"title": p.title, "subject": p.subject, "author": p.creator, "keywords": p.keywords,
                  "comments": p.description, "category": p.category}
    m["props"].update(xlsx_app_properties(path))
    return m


def read_xls(path, props):
    m = empty_model()
    book = xlrd.open_workbook(path, formatting_info=True)
    states = {0: "visible", 1: "hidden", 2: "veryHidden"}
    for s in range(book.nsheets):
        sh = book.sheet_by_index(s)
        m["sheets"].append((sh.name, states[sh.visibility]))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                key = (s, r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    m["cells"][key] = cell.value
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    m["cells"][key] = bool(cell.value)
                elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    m["cells"][key] = float(cell.value)
                else:
                    m["cells"][key] = "#error"
                xf = book.xf_list[sh.cell_xf_index(r, c)]
                font = book.font_list[xf.font_index]
                # Bold is the weight: the flag bit xlrd also offers is one that writers may leave clear.
                m["styles"][key] = (font.weight >= 700, bool(font.italic), font.height / 20.0, font.name,
                                    book.format_map[xf.format_key].format_str)
                runs = sh.rich_text_runlist_map.get((r, c))
                if runs:
                    listed = [(0, font.weight >= 700, bool(font.italic))] if runs[0][0] > 0 else []
                    listed += [(at, book.font_list[f].weight >= 700, bool(book.font_list[f].italic)) for at, f in runs]
                    m["runs"][key] = listed
        for rlo, rhi, clo, chi in sh.merged_cells:
            m["merges"].add((s, rlo, rhi - 1, clo, chi - 1))
        for c, info in sh.colinfo_map.items():
            m["widths"][(s, c)] = info.width / 256.0
            if info.hidden:
                m["hidden_cols"].add((s, c))
        for r, info in sh.rowinfo_map.items():
            if info.height_mismatch:
                m["heights"][(s, r)] = info.height / 20.0
            if info.hidden:
                m["hidden_rows"].add((s, r))
    for name in book.name_obj_list:
        # Only a name marked built in is the print titles a spreadsheet uses.
        if name.builtin and name.name == "Print_Titles" and name.result is not None:
            for ref in name.result.value:
                m["print_rows"][name.scope] = (ref.coords[2], ref.coords[3] - 1)
    m["props"] = props.get(os.path.abspath(path), {})
    return m


def xls_properties(paths):
    if not paths:
        return {}
    out = subprocess.run(["java", "-cp", poi_cp, os.path.join(here, "convert_producers_poi.java"), "props"] +
                         [os.path.abspath(p) for p in paths], check=True, capture_output=True, text=True,
                         timeout=300).stdout
    found = {}
    for line in out.splitlines():
        record = json.loads(line)
        found[record.pop("file")] = record
    return found


def read(path, props):
    return read_xls(path, props) if path.endswith(".xls") else read_xlsx(path)


# ---------------------------------------------------------------- comparison

BUILTIN_SYNONYMS = {"mm-dd-yy": "m/d/yy", "general": "general", "0%": "0%"}


def same_format(a, b):
    norm = lambda f: BUILTIN_SYNONYMS.get((f or "General").lower(), (f or "General").lower()).replace("\\", "")
    return norm(a) == norm(b)


def same_value(a, b):
    # openpyxl gives None for a formula's empty cached text, which xlrd gives as ''.
    if a in ("", None) and b in ("", None):
        return True
    if isinstance(a, float) and isinstance(b, float):
        return abs(a - b) <= 1e-9 * max(1.0, abs(a))
    return a == b and type(a) is type(b)


def compare(where, source, converted, formulas_expected, through_xls, xlsx_target, formula_keys=frozenset()):
    if source["sheets"] != converted["sheets"]:
        fail(where, f"sheets {source['sheets']} became {converted['sheets']}")
    formula_cells = set(source["formulas"]) | set(formulas_expected) | set(converted["formulas"]) | formula_keys
    for key, value in source["cells"].items():
        if key in formula_cells and not CHECK_XLS_FORMULAS:
            continue
        got = converted["cells"].get(key)
        if not same_value(value, got):
            fail(where, f"cell {key}: {value!r} became {got!r}")
    for key, style in source["styles"].items():
        got = converted["styles"].get(key)
        if got is None:
            if not (key in formula_cells and through_xls and not CHECK_XLS_FORMULAS):
                fail(where, f"cell {key}: style {style} lost")
            continue
        # A font without a name or size (openpyxl writes such) leaves both to the reader.
        compared = 4 if style[3] is not None else 2
        if style[:compared] != got[:compared] or not same_format(style[4], got[4]):
            fail(where, f"cell {key}: style {style} became {got}")
    for key, runs in source["runs"].items():
        if converted["runs"].get(key) != runs:
            fail(where, f"cell {key}: runs {runs} became {converted['runs'].get(key)}")
    if source["merges"] != converted["merges"]:
        fail(where, f"merged cells {sorted(source['merges'])} became {sorted(converted['merges'])}")
    for key, width in source["widths"].items():
        got = converted["widths"].get(key)
        if got is None or abs(got - width) > 0.75:
            fail(where, f"column {key}: width {width} became {got}")
    for key, height in source["heights"].items():
        got = converted["heights"].get(key)
        if got is None or abs(got - height) > 0.6:
            fail(where, f"row {key}: height {height} became {got}")
    for name in ("hidden_rows", "hidden_cols"):
        if not source[name] <= converted[name]:
            fail(where, f"{name} {sorted(source[name])} became {sorted(converted[name])}")
    if source["print_rows"] != converted["print_rows"]:
        fail(where, f"print title rows {source['print_rows']} became {converted['print_rows']}")
    for key in PROPERTY_KEYS:
        want = source["props"].get(key)
        if want and converted["props"].get(key) != want:
            fail(where, f"property {key} {want!r} became {converted['props'].get(key)!r}")
    # Formula texts: .xls holds no text an independent reader gives, so they are checked in .xlsx.
    if xlsx_target and (not through_xls or CHECK_XLS_FORMULAS):
        for key, text in {**{k: v for k, v in source["formulas"].items()}, **formulas_expected}.items():
            got = converted["formulas"].get(key)
            if got is None or got.replace(" ", "").upper() != text.replace(" ", "").upper():
                fail(where, f"formula {key}: {text!r} became {got!r}")


def run_convert(args):
    done = subprocess.run([convert, "-q"] + args, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        fail(" ".join(args), f"exit {done.returncode}: {done.stderr.strip()}")
        return False
    return True


def main():
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    made = os.path.join(work, "made")
    os.makedirs(made)
    expected = {
        "xlsxwriter.xlsx": xlsxwriter_book(os.path.join(made, "xlsxwriter.xlsx")),
        "openpyxl.xlsx": openpyxl_book(os.path.join(made, "openpyxl.xlsx")),
        "xlwt.xls": xlwt_book(os.path.join(made, "xlwt.xls")),
    }
    expected["poi.xls"] = poi_book(made)
    at = lambda name: os.path.join(made, name)
    # Odd workbooks, from every producer; Gnumeric saves the openpyxl one in both formats.
    xlsxwriter_odd(at("xlsxwriter_odd.xlsx"))
    openpyxl_odd(at("openpyxl_odd.xlsx"))
    xlwt_odd(at("xlwt_odd.xls"))
    exceljs_odd(at("exceljs_odd.xlsx"))
    subprocess.run(["java", "-cp", poi_cp, os.path.join(here, "convert_producers_poi.java"), "odd", made],
                   check=True, timeout=300)
    gnumeric_save(at("openpyxl_odd.xlsx"), at("gnumeric_odd.xls"))
    gnumeric_save(at("xlwt_odd.xls"), at("gnumeric_odd.xlsx"))
    # LibreOffice writes both formats: the XlsxWriter book as .xls, the xlwt book as .xlsx, the odd ones
    # the same way, and encrypted ones of both formats.
    libreoffice_store([(at("xlsxwriter.xlsx"), at("libreoffice.xls"), None),
                       (at("xlwt.xls"), at("libreoffice.xlsx"), None),
                       (at("openpyxl_odd.xlsx"), at("libreoffice_odd.xls"), None),
                       (at("xlwt_odd.xls"), at("libreoffice_odd.xlsx"), None),
                       (at("xlsxwriter.xlsx"), at("libreoffice_encrypted.xls"), PASSWORD),
                       (at("openpyxl_odd.xlsx"), at("libreoffice_encrypted.xlsx"), PASSWORD)])
    expected["libreoffice.xls"] = expected["xlsxwriter.xlsx"]
    expected["libreoffice.xlsx"] = expected["xlwt.xls"]
    subprocess.run(["java", "-cp", poi_cp, os.path.join(here, "convert_producers_poi.java"), "encrypt", PASSWORD,
                    at("xlsxwriter.xlsx"), at("poi_encrypted.xlsx")], check=True, timeout=300)
    with open(at("openpyxl.xlsx"), "rb") as f:
        agile = agile_package.encrypt(PASSWORD, 100000, f.read())
    with open(at("agile_encrypted.xlsx"), "wb") as f:
        f.write(agile)

    pairs = []
    for name in sorted(expected):
        source = os.path.join(made, name)
        target_ext = ".xlsx" if name.endswith(".xls") else ".xls"
        target = os.path.join(work, name.replace(".", "_") + target_ext)
        if not run_convert([source, "-o", target]):
            continue
        pairs.append((name, source, target))
        # An .xls saved as .xls again keeps its compound file, its property sets rewritten over it.
        if target_ext == ".xlsx":
            again = os.path.join(work, name.replace(".", "_") + "_again.xls")
            if run_convert([source, "-o", again]):
                pairs.append((name + " again", source, again))
        # And back: an .xlsx through .xls returns to .xlsx.
        if target_ext == ".xls":
            back = os.path.join(work, name.replace(".", "_") + "_back.xlsx")
            if run_convert([target, "-o", back]):
                pairs.append((name + " and back", source, back))
    props = xls_properties([p for _, s, t in pairs for p in (s, t) if p.endswith(".xls")])
    # xlrd does not tell formula cells from values: the .xlsx made from an .xls names them.
    formula_keys = {}
    for name, source, target in pairs:
        if source.endswith(".xls") and target.endswith(".xlsx"):
            try:
                formula_keys[name] = frozenset(read_xlsx(target)["formulas"])
            except Exception:
                pass
    for name, source, target in pairs:
        base = name.split(" ")[0]
        through_xls = target.endswith(".xls") or name.endswith("and back") or name.endswith("again")
        try:
            compare(f"{name} -> {os.path.basename(target)}", read(source, props), read(target, props),
                    expected[base], through_xls, target.endswith(".xlsx"), formula_keys.get(base, frozenset()))
        except Exception as e:  # a reader refusing the file is a failure too
            fail(name, f"{type(e).__name__}: {e}")
    odd = check_odd(made, ["xlsxwriter_odd.xlsx", "openpyxl_odd.xlsx", "xlwt_odd.xls", "exceljs_odd.xlsx",
                           "poi_odd.xls", "gnumeric_odd.xls", "gnumeric_odd.xlsx", "libreoffice_odd.xls",
                           "libreoffice_odd.xlsx"], {"poi_odd.xls"})
    encrypted = check_encrypted(made, ["libreoffice_encrypted.xls", "libreoffice_encrypted.xlsx",
                                       "poi_encrypted.xlsx", "agile_encrypted.xlsx"])
    check_altered(at("agile_encrypted.xlsx"))
    if failures:
        print("\n".join(failures[:200]))
        print(f"{len(failures)} differences")
        return 1
    print(f"{len(pairs)} conversions compared, {odd} of odd workbooks, {encrypted} encrypted workbooks opened")
    return 0


if __name__ == "__main__":
    sys.exit(main())
