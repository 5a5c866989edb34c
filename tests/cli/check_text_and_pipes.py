#!/usr/bin/python3
"""The converter's text output read back by independent readers, and its pipes.
1. A workbook with awkward cells (separators, quotes, line breaks, non-ASCII text, formatted numbers)
   is converted to .csv, .csv with ';' and .tsv; Python's csv module, LibreOffice (every column imported
   as text) and the engine itself (converting the text back to text) must read the same cells.
2. A report and a workbook go through a pipe both ways (- as input, -o - as output) and must give the
   bytes of the file road, for .xlsx, .xls and .csv.
Usage: check_text_and_pipes.py TABLINOR_CONVERT WORK_DIR"""
import csv
import io
import os
import shutil
import subprocess
import sys

try:
    import openpyxl
    import xlsxwriter
except ImportError as e:
    sys.exit(f"missing Python package: {e} (Debian python3-openpyxl, python3-xlsxwriter)")

convert, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
here = os.path.dirname(os.path.abspath(__file__))
example = os.path.join(here, "..", "..", "examples", "comparison-report.html")
env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", QT_QPA_PLATFORM="offscreen")
failures = []

# What each cell shows; the workbook stores numbers as numbers with these formats.
ROWS = [
    ["name", "amount", "note", "when"],
    ["Tea, green", 1234.5, 'say "hi"', 45000],
    ["two\nlines", -0.25, "gr\u00fc\u00dfe \u65e5\u672c \U0001F600", None],
    ["semi;colon", 3, "tab\there", 45000.5],
    [None, None, None, None],
    ["  spaced  ", 1e-7, "'quote", "=not a formula"],
]
SHOWN = [
    ["name", "amount", "note", "when"],
    ["Tea, green", "1,234.50", 'say "hi"', "2023-03-15"],
    ["two\nlines", "-0.25", "gr\u00fc\u00dfe \u65e5\u672c \U0001F600", ""],
    ["semi;colon", "3.00", "tab\there", "2023-03-15"],
    ["", "", "", ""],
    ["  spaced  ", "0.00", "'quote", "=not a formula"],
]


def fail(where, message):
    failures.append(f"{where}: {message}")


def run(args, stdin=None):
    done = subprocess.run([convert] + args, input=stdin, capture_output=True, env=env, cwd=work)
    if done.returncode != 0:
        fail(" ".join(args), f"exit {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done


def make_book(path):
    wb = xlsxwriter.Workbook(path, {"strings_to_formulas": False})
    money = wb.add_format({"num_format": "#,##0.00"})
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    ws = wb.add_worksheet("Data")
    for r, row in enumerate(ROWS):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, str):
                ws.write_string(r, c, value)
            else:
                ws.write_number(r, c, value, date if c == 3 else money if c == 1 else None)
    wb.add_worksheet("Second").write_string(0, 0, "on the second sheet")
    wb.close()


def same_cell(value, shown):
    """Whether a cell the engine read from text holds what was shown."""
    if value is None:
        return shown == ""
    if isinstance(value, (int, float)):
        try:
            return float(shown.replace(",", "")) == value
        except ValueError:
            return False
    return value == shown


def read_text(path, delimiter):
    with open(path, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f, delimiter=delimiter, strict=True)]


def libreoffice_cells(path, separator_code, name):
    """LibreOffice's text import with every column as text, saved as .xlsx and read with openpyxl."""
    out = os.path.join(work, "lo-" + name)
    os.makedirs(out, exist_ok=True)
    columns = "/".join(f"{c}/2" for c in range(1, 6))
    profile = "file://" + os.path.join(work, "lo-profile")
    subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless", "--infilter=CSV:"
                    f"{separator_code},34,76,1,{columns}", "--convert-to", "xlsx", "--outdir", out, path],
                   capture_output=True, timeout=120, check=True)
    book = openpyxl.load_workbook(os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".xlsx"))
    return [["" if v is None else str(v) for v in row] for row in book.active.iter_rows(values_only=True)]


def check_readers():
    book = os.path.join(work, "book.xlsx")
    make_book(book)
    run(["-q", book, "-o", "book.csv"])
    run(["-q", book, "--csv-separator", ";", "-o", "semi.csv"])
    run(["-q", book, "-o", "book.tsv"])
    for name, delimiter, code in (("book.csv", ",", 44), ("semi.csv", ";", 59), ("book.tsv", "\t", 9)):
        path = os.path.join(work, name)
        raw = open(path, "rb").read()
        if not raw.endswith(b"\r\n") or raw.startswith(b"\xef\xbb\xbf"):
            fail(name, "lines must end in CR LF and the text must have no byte-order mark")
        cells = read_text(path, delimiter)
        if cells != SHOWN:
            fail(name + " (Python csv)", f"{cells} != {SHOWN}")
        if shutil.which("soffice"):
            office = libreoffice_cells(path, code, name.replace(".", "-"))
            if office != SHOWN:
                fail(name + " (LibreOffice)", f"{office} != {SHOWN}")
        # The engine reads the text back as values: a text it takes for a number ("3.00") is that number.
        back = name.replace(".", "-back.") + ".xlsx"
        run(["-q", name, "-o", back])
        engine = [list(row) for row in
                  openpyxl.load_workbook(os.path.join(work, back)).active.iter_rows(values_only=True)]
        if len(engine) != len(SHOWN) or not all(len(e) == len(s) and all(map(same_cell, e, s))
                                                for e, s in zip(engine, SHOWN)):
            fail(name + " (engine)", f"{engine} != {SHOWN}")
    if b"\ttab\there" in open(os.path.join(work, "book.tsv"), "rb").read():
        fail("book.tsv", "a tab inside a field must be quoted")
    run(["-q", book, "--all-sheets", "-o", "sheets.csv"])
    if sorted(f for f in os.listdir(work) if f.startswith("sheets")) != ["sheets-Data.csv", "sheets-Second.csv"]:
        fail("--all-sheets", str(sorted(os.listdir(work))))
    elif read_text(os.path.join(work, "sheets-Second.csv"), ",") != [["on the second sheet"]]:
        fail("--all-sheets", "the second sheet's file")


def check_pipes():
    report = os.path.join(work, "report.html")
    shutil.copy(example, report)
    book = os.path.join(work, "book.xlsx")
    for source in (report, book):
        data = open(source, "rb").read()
        for fmt in ("xlsx", "xls", "csv"):
            road = os.path.join(work, f"road-{fmt}.{fmt}")
            run(["-q", source, "-o", road])
            expected = open(road, "rb").read()
            both = run(["-", "-o", "-", "--to", fmt], stdin=data)
            if both.stdout != expected:
                fail(f"{os.path.basename(source)} | {fmt} |", "the pipe's bytes differ from the file road's")
            if fmt == "xlsx" and run(["-"], stdin=data).stdout != expected:
                fail(f"{os.path.basename(source)} | xlsx (default) |", "differs from the file road")
            out_only = run([source, "-o", "-", "--to", fmt])
            if out_only.stdout != expected:
                fail(f"{os.path.basename(source)} -o - --to {fmt}", "differs from the file road")
            in_only = run(["-q", "-", "-o", f"in-{fmt}.{fmt}"], stdin=data)
            if open(os.path.join(work, f"in-{fmt}.{fmt}"), "rb").read() != expected:
                fail(f"- -o in.{fmt}", "differs from the file road")
    head = subprocess.run(f"'{convert}' - -o - --to csv < '{book}' | head -1", shell=True, capture_output=True,
                          env=env)
    if head.stdout != b"name,amount,note,when\r\n":
        fail("| head", repr(head.stdout))


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
check_readers()
check_pipes()
for f in failures:
    print(f)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
