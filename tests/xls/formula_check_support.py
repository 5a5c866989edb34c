"""What the formula checks of .xls files share: LibreOffice conversions, the tab-separated cell lines of the
dump tools, xlrd's cells and the work folder."""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile

import xlrd

SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")
if not SOFFICE:
    sys.exit("LibreOffice is not installed (Debian package libreoffice-calc-nogui)")

FILTERS = {"xls": "xls:MS Excel 97", "xlsx": "xlsx:Calc MS Excel 2007 XML"}


def run(args, timeout=300, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kw)


def convert(paths, target, work):
    """LibreOffice's conversions of the files to `target` ("xls" or "xlsx") in one run: the run's result and
    the paths the converted files get (a failed conversion leaves its path missing)."""
    # A private profile keeps parallel conversions from sharing (and locking) one user installation.
    profile = "file://" + os.path.join(work, "profile")
    outdir = os.path.join(work, "out-" + target)
    os.makedirs(outdir, exist_ok=True)
    result = run([SOFFICE, f"-env:UserInstallation={profile}", "--headless", "--norestore", "--convert-to",
                  FILTERS[target], "--outdir", outdir] + list(paths))
    return result, [os.path.join(outdir, os.path.splitext(os.path.basename(p))[0] + "." + target) for p in paths]


def cell_lines(text):
    """(sheet, cell) -> (formula text, value) from a dump tool's lines "sheet TAB cell TAB text TAB value"."""
    cells = {}
    for line in text.splitlines():
        sheet, ref, formula, value = line.split("\t")
        cells[(sheet, ref)] = (formula, value)
    return cells


def xlrd_cells(xls):
    """((sheet, cell), xlrd cell) for every cell of the used area of every sheet of an .xls."""
    book = xlrd.open_workbook(xls)
    for sh in book.sheets():
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                yield (sh.name, xlrd.formula.cellname(r, c)), sh.cell(r, c)


@contextlib.contextmanager
def work_folder(given, prefix):
    """The given folder, kept; without one a new temporary folder, removed afterwards."""
    work = given or tempfile.mkdtemp(prefix=prefix)
    os.makedirs(work, exist_ok=True)
    try:
        yield work
    finally:
        if not given:
            shutil.rmtree(work, ignore_errors=True)
