#!/usr/bin/python3
"""Builds tests/workbook/data/number_format_cases.tsv, the displayed-text table of the number format tests.

Every (value, format code) case is written into a workbook with openpyxl, converted to CSV by LibreOffice
headless with "save cell contents as shown", and the shown text becomes the expected text. Where
LibreOffice departs from the common spreadsheet behaviour, OVERRIDES gives the expected text we follow and
why; such rows keep LibreOffice's text in their own column.

Usage: /usr/bin/python3 tests/tools/number_format_cases.py [output.tsv]
       /usr/bin/python3 tests/tools/number_format_cases.py --check   (exit 1 when the committed table is stale)
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "workbook", "data", "number_format_cases.tsv")

# (value, format code) groups; 1900 date system unless listed in CASES_1904.
CASES = [
    # General
    (0, "General"), (1, "General"), (-1, "General"), (0.1, "General"), (0.5, "General"),
    (1.5, "General"), (-2.25, "General"), (123456789, "General"), (12345678901, "General"),
    (123456789012, "General"), (-123456789012, "General"), (1e15, "General"), (1.23456789e20, "General"),
    (1e100, "General"), (0.000123456789, "General"), (0.0000123456789, "General"), (0.00001, "General"),
    (1e-10, "General"), (1.5e-10, "General"), (3.14159265358979, "General"), (2 / 3, "General"),
    (-2 / 3, "General"), (0.1 + 0.2, "General"), (1234567.891, "General"), (99999999999, "General"),
    (99999999999.5, "General"), (1e-5, "General"), (0.000012, "General"), (-0.000123456789, "General"),
    (1e11, "General"), (100000, "General"), (1.1e11, "General"), (5e-324, "General"),
    # Digit placeholders, decimals and rounding
    (0, "0"), (0.5, "0"), (1.5, "0"), (2.5, "0"), (-0.5, "0"), (-1.5, "0"), (-0.4, "0"),
    (1234.5678, "0.00"), (1.005, "0.00"), (2.675, "0.00"), (1.045, "0.0"), (-1.005, "0.00"),
    (0.125, "0.00"), (0.375, "0.00"), (1.0000000000000002, "0.000000000000000"),
    (0.1 + 0.2, "0.00000000000000000"), (123456789012345678, "0"), (1e20, "0"),
    (5, "000"), (-5, "000"), (12345, "000"), (0.5, "#"), (0, "#"), (0.5, "#.##"), (5, "#.##"),
    (5, "0."), (0.25, "#.00"), (0.25, "0.#"), (1.2, "0.0#"), (1.234, "0.0#"), (1.2, "0.##0"),
    (1.25, "?.??"), (12.5, "??.??"), (1.5, "0.0?"), (0.5, "?"), (7, "00.00"), (-7, "00.00"),
    (1234567, "#,##0"), (1234567.891, "#,##0.00"), (-1234567.891, "#,##0.00"), (999.5, "#,##0"),
    (0, "#,##0"), (12, "#,###"), (0, "#,###"), (5, "0,000"), (1234567, "#,"), (1234567, "#,##0,"),
    (1234567, "0.0,,"), (1234567890, "#,##0,,"), (500, "#,"), (1234, "0,0"), (123456, "00,000,000"),
    (123456789, "0.00,,\" M\""), (1234567, "#,##0.00,\"K\""),
    (123456789, "000-00-0000"), (5551234, "###-####"), (1234, "0\"-\"00"), (12, "0 0"),
    (1234.5, "#,##0.00 \"EUR\""), (12, "\"Total: \"0"), (12, "0\\%"), (3, "\\#0"),
    (12, "\"a;b\"0"), (-12, "\"a;b\"0"), (5, "0\"\\\""),
    # Percent
    (0.1234, "0%"), (0.1234, "0.00%"), (-0.5, "0%"), (1, "0%"), (0.005, "0%"), (0.0005, "0.0%"),
    (0.5, "%0"), (0.1234, "#,##0.0%"),
    # Scientific
    (12345, "0.00E+00"), (0.00012345, "0.00E+00"), (-12345, "0.00E+00"), (0, "0.00E+00"),
    (12345, "0.00E-00"), (0.00012345, "0.00E-00"), (12345, "0E+0"), (1.5, "0.0E+0"),
    (12345, "##0.0E+0"), (1234, "##0.0E+0"), (123456, "##0.0E+0"), (0.0012345, "##0.0E+0"),
    (0.00012345, "##0.0E+0"), (1e100, "0.00E+00"), (1e-100, "0.00E+00"), (999999, "0.00E+00"),
    (12345, "#0.0E+0"), (123456, "#0.0E+0"), (12345, "00.00E+00"), (1.2345e-5, "0.000E+0"),
    (9.9999, "0.0E+0"), (12345, "0.00E+000"), (123, "0E+00"),
    # Fractions
    (1.5, "# ?/?"), (0.5, "# ?/?"), (2, "# ?/?"), (0, "# ?/?"), (-1.25, "# ?/?"), (3.14159, "# ?/?"),
    (3.14159, "# ??/??"), (3.14159, "# ???/???"), (0.333333, "# ?/?"), (0.999, "# ?/?"),
    (0.05, "# ?/?"), (1.5, "?/?"), (3.14159, "??/??"), (1.3, "# ?/8"), (1.3, "# ?/16"),
    (0.125, "# ?/8"), (2.9999, "# ?/8"), (1.25, "# ??/100"), (0.7, "0 ?/?"), (0.7, "# ?/4"),
    (12.3456, "# ??/??"), (-0.5, "?/?"), (5.75, "0 0/0"), (0.0001, "# ?/?"),
    (10.5, "# ?/2"),
    # Sections and conditions
    (5, "0;(0)"), (-5, "0;(0)"), (0, "0;(0)"), (5, "0;-0;\"zero\""), (0, "0;-0;\"zero\""),
    (-5, "0;-0;\"zero\""), (-5, "0;0"), (5, "\"pos\";\"neg\";\"zero\";\"text\""),
    (-5, "\"pos\";\"neg\";\"zero\";\"text\""), (0, "\"pos\";\"neg\";\"zero\";\"text\""),
    (-1234.5, "#,##0.00;[Red]-#,##0.00"), (-1234.5, "#,##0.00;[Red](#,##0.00)"), (1234.5, "[Blue]#,##0.00"),
    (5, "[Color10]0.0"), (-5, "[Red]0.0"), (150, "[>100]\"big\";0"), (50, "[>100]\"big\";0"),
    (-10, "[<=-5]\"low\";0"), (-3, "[<=-5]\"low\";0"), (150, "[>100]0;[<0]\"n\"0;\"mid\"0"),
    (-7, "[>100]0;[<0]\"n\"0;\"mid\"0"), (50, "[>100]0;[<0]\"n\"0;\"mid\"0"),
    (-7, "[<-5]0;0"), (-7, "[>=100]0.0;[<=-5]0.00;0"), (3, "[>=100]0.0;[<=-5]0.00;0"), (-3, "[>=100]0.0;[<=-5]0.00;0"),
    (-0.001, "0.00"), (-0.001, "0.00;(0.00)"), (-0.4, "0;-0;\"z\""), (0, "0;-0"), (5, ";;;"),
    (-5, "0;"), (0, "0;0;"), (5, "0.0;-0.0;0"), (-0.04, "0.0;-0.0;\"zero\""),
    (1234, "[$$-409]#,##0.00"), (1234, "[$€-407] #,##0.00"), (1234, "#,##0.00 [$€-407]"),
    (1234.5, "\"$\"#,##0.00"), (-1234.5, "\"$\"#,##0.00"), (-1234.5, "$#,##0.00;($#,##0.00)"),
    (1234.5, "$#,##0"), (5, "+0;-0;0"), (5, "0 _)"), (1234, "#,##0 _$"), (5, "_(0_)"), (-5, "_(* #,##0_);_(* (#,##0);_(* \"-\"_)"),
    (5, "_(* #,##0_);_(* (#,##0);_(* \"-\"_)"), (0, "_(* #,##0_);_(* (#,##0);_(* \"-\"_)"),
    (1234.5, "_(\"$\"* #,##0.00_)"), (5, "**0"), (5, "0*-"),
    (5, "@"), (5, "General;-General"), (-5, "General;-General"), (-5, "[Red]General"),
    (0.5, "General\" x\""), (5, "0 \"items\""), (1, "\"yes\";\"yes\";\"no\""),
    # Dates (1900 system)
    (45000, "yyyy-mm-dd"), (45000, "m/d/yyyy"), (45000, "d-mmm-yy"), (45000, "d-mmm"), (45000, "mmm-yy"),
    (45000, "mmmm d, yyyy"), (45000, "dddd, mmmm dd, yyyy"), (45000, "ddd dd/mm/yy"), (45000, "mmmmm"),
    (45000, "yy"), (45000, "yyy"), (45000, "y"), (45000, "d"), (45000, "dd"), (45000, "m"), (45000, "mm"),
    (44927, "dddd"), (44928, "ddd"), (44929, "mmmm"), (44960, "mmmmm yyyy"), (45291, "yyyy-mm-dd"),
    (36526, "yyyy-mm-dd"), (2958465, "yyyy-mm-dd"), (61, "yyyy-mm-dd"), (1, "yyyy-mm-dd"), (60, "yyyy-mm-dd"),
    (59, "yyyy-mm-dd"), (0, "yyyy-mm-dd"), (32, "d mmm yyyy"), (45000.75, "yyyy-mm-dd hh:mm"),
    (45000, "dd.mm.yyyy"), (45000, "\"Date: \"yyyy"), (45000, "[$-409]mmmm d, yyyy"), (45000, "mmm d\\, yyyy"),
    # Times
    (0.5, "h:mm"), (0.5, "hh:mm:ss"), (0.75, "h:mm AM/PM"), (0.25, "h:mm AM/PM"), (0, "h:mm AM/PM"),
    (0.5, "h:mm AM/PM"), (0.999, "h:mm:ss AM/PM"), (0.75, "h:mm a/p"), (0.25, "h:mm A/P"), (0.75, "hh AM/PM"),
    (0.5208333333, "h:mm"), (0.6, "h:mm:ss"), (0.123456, "h:mm:ss"), (0.123456, "mm:ss"),
    (0.123456, "mm:ss.0"), (0.123456, "h:mm:ss.00"), (0.123456, "h:mm:ss.000"), (0.999999, "h:mm:ss"),
    (0.9999999, "h:mm:ss"), (0.99999999, "hh:mm:ss.00"), (0.5000058, "h:mm:ss"), (0.5000052, "h:mm:ss"),
    (0.50000575, "h:mm"), (0.0104166667, "h:mm"), (1.5, "[h]:mm:ss"), (2.75, "[h]:mm"), (0.0625, "[mm]:ss"),
    (1.0625, "[m]"), (0.01, "[s]"), (1.5, "[ss]"), (100.25, "[h]"), (-0.5, "[h]:mm"), (0.5, "h \"h\" m \"m\""),
    (0.5104166667, "h:m"), (0.5104166667, "hh:mm"), (0.3451, "h:mm:ss AM/PM"), (45000.3451, "m/d/yyyy h:mm"),
    (45000.3451, "m/d/yy h:mm:ss AM/PM"), (45000.3451, "yyyy-mm-dd\"T\"hh:mm:ss"),
    (0.5104166667, "m"), (0.5104166667, "h m"), (0.5104166667, "m:ss"), (0.5104166667, "mm:ss"),
    (0.5104166667, "[h]:mm:ss.0"), (45000.999999, "yyyy-mm-dd hh:mm:ss"), (0.0000115, "h:mm:ss.0"),
    (0.5, "AM/PM h"), (-1, "yyyy-mm-dd"), (3000000, "yyyy-mm-dd"), (-0.25, "h:mm"), (0, "?/?"), (0.5, "h am/pm"), (0.25, "hh:mm AM/PM"), (0.75, "h:mm:ss a/p"),
    # Built-in codes
    (1234.5, "0"), (1234.5, "0.00"), (1234.5, "#,##0"), (1234.5, "#,##0.00"), (0.123, "0%"),
    (0.123, "0.00%"), (1234.5, "0.00E+00"), (1.25, "# ?/?"), (1.37, "# ??/??"), (45000, "d-mmm-yy"),
    (0.5, "h:mm AM/PM"), (0.5, "h:mm:ss AM/PM"), (0.5, "h:mm"), (0.5, "h:mm:ss"),
    (1234, "#,##0 _$;-#,##0 _$"), (-1234, "#,##0 _$;-#,##0 _$"), (-1234, "#,##0 _$;[Red]-#,##0 _$"),
    (1234.5, "#,##0.00 _$;-#,##0.00 _$"), (-1234.5, "#,##0.00 _$;[Red]-#,##0.00 _$"),
    (0.0123, "mm:ss"), (1.25, "[h]:mm:ss"),
    # Combinations seen in real files
    (2500000, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0"), (2500, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0"),
    (25, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0"), (-25, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0"),
    (-1234567, "#,##0;(#,##0)"), (-0.1234, "0.0%;-0.0%"), (-0.1234, "0.0%;(0.0%)"), (0, "0.00;;"), (-3, "0.00;;"),
    (1234567.5, "#,##0.0,"), (0.256, "0.0%,"), (60, "dddd"), (61, "dddd"), (1, "dddd"), (45000.5, "ddd h AM/PM"),
    (45000, "yyyymmdd"), (45000.25, "hh\hmm"), (12345.678, "\$#,##0.00"), (-12345.678, "#,##0.00_);[Red](#,##0.00)"),
    (12345.678, "#,##0.00_);[Red](#,##0.00)"), (0.000001234, "0.00E+00"), (1.5, "0.0 \"h\""), (1e15 + 0.3, "#,##0.0"),
    (123.456, "0000.0000"), (-123.456, "\-0.0"), (7.5, "# ?/2"), (0.999, "0.00"), (9.995, "0.00"), (99.95, "#,##0.0"), (0.0123, "mm:ss.0"), (1234.5, "##0.0E+0"), (1234.5, "@"),
]

CASES_1904 = [
    (0, "yyyy-mm-dd"), (1, "yyyy-mm-dd"), (43538, "yyyy-mm-dd"), (43538.5, "m/d/yyyy h:mm"),
    (366, "d mmmm yyyy"), (1.5, "[h]:mm"), (0, "dddd"), (59, "yyyy-mm-dd"), (60, "yyyy-mm-dd"),
]

# LibreOffice texts that differ from the common spreadsheet behaviour: (value, code, date1904) -> (expected, why).
GENERAL_WIDTH = "General shows at most 11 characters (sign not counted), switching to scientific"
LEAP_1900 = "the 1900 system counts 1900-02-29 as serial 60, so serials before 61 are one day later"
SECOND_ROUNDING = "times are rounded to the nearest shown second (or fraction of it), not truncated"
FILL_ONCE = "a *x fill repeats in a cell; as plain text the character is written once"
NEGATIVE_ZERO = "a negative value that rounds to zero keeps its minus sign in a one-section format"
SPACE_ONCE = "_x leaves one space in plain text; LibreOffice gives as many spaces as x is wide ($ makes two)"
OUT_OF_CALENDAR = "a date or time before serial 0 or after 9999-12-31 shows as a run of # characters"
OVERRIDES = {
    (123456789012, "General", False): ("1.23457E+11", GENERAL_WIDTH),
    (-123456789012, "General", False): ("-1.23457E+11", GENERAL_WIDTH),
    (1e15, "General", False): ("1E+15", GENERAL_WIDTH),
    (1.23456789e20, "General", False): ("1.23457E+20", GENERAL_WIDTH),
    (0.0000123456789, "General", False): ("1.23457E-05", GENERAL_WIDTH),
    (3.14159265358979, "General", False): ("3.141592654", GENERAL_WIDTH),
    (2 / 3, "General", False): ("0.666666667", GENERAL_WIDTH),
    (-2 / 3, "General", False): ("-0.666666667", GENERAL_WIDTH),
    (0.000123456789, "General", False): ("0.000123457", GENERAL_WIDTH),
    (-0.000123456789, "General", False): ("-0.000123457", GENERAL_WIDTH),
    (99999999999.5, "General", False): ("1E+11", GENERAL_WIDTH),
    (1e11, "General", False): ("1E+11", GENERAL_WIDTH),
    (1.1e11, "General", False): ("1.1E+11", GENERAL_WIDTH),
    (-0.4, "0", False): ("-0", NEGATIVE_ZERO),
    (-0.001, "0.00", False): ("-0.00", NEGATIVE_ZERO),
    (5, "**0", False): ("*5", FILL_ONCE),
    (5, "0*-", False): ("5-", FILL_ONCE),
    (-5, "_(* #,##0_);_(* (#,##0);_(* \"-\"_)", False): ("  (5)", FILL_ONCE),
    (5, "_(* #,##0_);_(* (#,##0);_(* \"-\"_)", False): ("  5 ", FILL_ONCE),
    (0, "_(* #,##0_);_(* (#,##0);_(* \"-\"_)", False): ("  - ", FILL_ONCE),
    (1234.5, "_(\"$\"* #,##0.00_)", False): (" $ 1,234.50 ", FILL_ONCE),
    (1, "yyyy-mm-dd", False): ("1900-01-01", LEAP_1900),
    (60, "yyyy-mm-dd", False): ("1900-02-29", LEAP_1900),
    (59, "yyyy-mm-dd", False): ("1900-02-28", LEAP_1900),
    (0, "yyyy-mm-dd", False): ("1900-01-00", LEAP_1900),
    (32, "d mmm yyyy", False): ("1 Feb 1900", LEAP_1900),
    (45000, "y", False): ("23", "a lone y is a two-digit year"),
    (45000, "yyy", False): ("2023", "yyy is a four-digit year"),
    (0.25, "h:mm A/P", False): ("6:00 A", "A/P keeps the letter case written in the code"),
    (0.999, "h:mm:ss AM/PM", False): ("11:58:34 PM", SECOND_ROUNDING),
    (0.5208333333, "h:mm", False): ("12:30", SECOND_ROUNDING),
    (0.123456, "h:mm:ss", False): ("2:57:47", SECOND_ROUNDING),
    (0.123456, "mm:ss", False): ("57:47", SECOND_ROUNDING),
    (0.999999, "h:mm:ss", False): ("0:00:00", SECOND_ROUNDING),
    (0.9999999, "h:mm:ss", False): ("0:00:00", SECOND_ROUNDING),
    (0.99999999, "hh:mm:ss.00", False): ("00:00:00.00", SECOND_ROUNDING),
    (0.5000058, "h:mm:ss", False): ("12:00:01", SECOND_ROUNDING),
    (0.3451, "h:mm:ss AM/PM", False): ("8:16:57 AM", SECOND_ROUNDING),
    (45000.3451, "m/d/yy h:mm:ss AM/PM", False): ("3/15/23 8:16:57 AM", SECOND_ROUNDING),
    (45000.3451, "yyyy-mm-dd\"T\"hh:mm:ss", False): ("2023-03-15T08:16:57", SECOND_ROUNDING),
    (0.0000115, "h:mm:ss.0", False): ("0:00:01.0", SECOND_ROUNDING),
    (0.0123, "mm:ss", False): ("17:43", SECOND_ROUNDING),
    (1234, "#,##0 _$", False): ("1,234  ", SPACE_ONCE),
    (5, "#.##", False): ("5.", "the decimal point is kept when no decimal digit is shown"),
    (5, "0.", False): ("5.", "the decimal point is kept when no decimal digit is shown"),
    (0.5104166667, "m", False): ("1", LEAP_1900),
    (1234, "#,##0 _$;-#,##0 _$", False): ("1,234  ", SPACE_ONCE),
    (-1234, "#,##0 _$;-#,##0 _$", False): ("-1,234  ", SPACE_ONCE),
    (-1234, "#,##0 _$;[Red]-#,##0 _$", False): ("-1,234  ", SPACE_ONCE),
    (1234.5, "#,##0.00 _$;-#,##0.00 _$", False): ("1,234.50  ", SPACE_ONCE),
    (-1234.5, "#,##0.00 _$;[Red]-#,##0.00 _$", False): ("-1,234.50  ", SPACE_ONCE),
    (-1, "yyyy-mm-dd", False): ("########", OUT_OF_CALENDAR),
    (3000000, "yyyy-mm-dd", False): ("########", OUT_OF_CALENDAR),
    (-0.25, "h:mm", False): ("########", OUT_OF_CALENDAR),
    (-0.5, "[h]:mm", False): ("########", OUT_OF_CALENDAR),
}


def write_workbook(path, cases, date1904):
    wb = openpyxl.Workbook()
    if date1904:
        wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    for row, (value, code) in enumerate(cases, start=1):
        cell = ws.cell(row=row, column=1, value=value)
        cell.number_format = code
    wb.save(path)


def convert_to_csv(xlsx, outdir):
    profile = tempfile.mkdtemp(prefix="numfmt_lo_profile_")
    try:
        subprocess.run(
            ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
             "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true", "--outdir", outdir, xlsx],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    csv_path = os.path.join(outdir, os.path.splitext(os.path.basename(xlsx))[0] + ".csv")
    with open(csv_path, newline="", encoding="utf-8") as f:
        return [row[0] if row else "" for row in csv.reader(f)]


def shown_texts(cases, date1904, workdir):
    name = "cases1904" if date1904 else "cases1900"
    xlsx = os.path.join(workdir, name + ".xlsx")
    write_workbook(xlsx, cases, date1904)
    texts = convert_to_csv(xlsx, workdir)
    texts += [""] * (len(cases) - len(texts))
    return texts


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def table_lines(rows):
    lines = ["# value\tformat code\tdate system\texpected\tLibreOffice\twhy they differ\n"]
    lines += ["\t".join(escape(field) for field in row) + "\n" for row in rows]
    return lines


def main():
    check = len(sys.argv) > 1 and sys.argv[1] == "--check"
    out = sys.argv[1] if len(sys.argv) > 1 and not check else DEFAULT_OUT
    if shutil.which("soffice") is None:
        sys.exit("soffice (LibreOffice) is not installed; it gives the expected texts")
    workdir = tempfile.mkdtemp(prefix="numfmt_cases_")
    try:
        rows = []
        for date1904, cases in ((False, CASES), (True, CASES_1904)):
            for (value, code), shown in zip(cases, shown_texts(cases, date1904, workdir)):
                expected, why = OVERRIDES.get((value, code, date1904), (shown, ""))
                rows.append((repr(float(value)), code, "1904" if date1904 else "1900", expected, shown, why))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    lines = table_lines(rows)
    if check:
        with open(out, encoding="utf-8", newline="\n") as f:
            committed = f.readlines()
        stale = [line for line in lines if line not in committed] + [line for line in committed if line not in lines]
        for line in stale:
            print("differs: " + line.rstrip("\n"))
        sys.exit(1 if stale else 0)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.writelines(lines)
    print(f"{len(rows)} cases written to {out}")


if __name__ == "__main__":
    main()
