"""Reads workbooks through headless LibreOffice's CSV export, for the reader checks of the test suite."""
import csv
import os
import shutil
import subprocess
import sys


class LibreOfficeCsv:
    """Converts workbooks of one folder to CSV and collects the differences a check finds."""

    def __init__(self, folder):
        self.folder = folder
        self.soffice = shutil.which("soffice") or shutil.which("libreoffice")
        if not self.soffice:
            sys.exit("LibreOffice is not installed (Debian package libreoffice-calc-nogui)")
        self.failures = []

    def check(self, what, got, expected):
        if got != expected:
            self.failures.append(f"{what}: got {got!r}, expected {expected!r}")

    def convert(self, name, work):
        """The rows of the workbook's first sheet as LibreOffice shows them, or None when it fails."""
        # A private profile keeps parallel conversions from sharing (and locking) one user installation.
        profile = "file://" + os.path.join(work, "profile")
        result = subprocess.run(
            [self.soffice, f"-env:UserInstallation={profile}", "--headless", "--norestore",
             "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", work,
             os.path.join(self.folder, name)],
            capture_output=True, text=True, timeout=500)
        out = os.path.join(work, os.path.splitext(name)[0] + ".csv")
        if result.returncode != 0 or not os.path.exists(out):
            self.failures.append(f"{name}: conversion failed: {result.stdout} {result.stderr}")
            return None
        with open(out, newline="", encoding="utf-8") as f:
            return list(csv.reader(f))

    @staticmethod
    def cell(rows, ref):
        col = ord(ref[0]) - ord("A")
        row = int(ref[1:]) - 1
        return rows[row][col] if row < len(rows) and col < len(rows[row]) else None
