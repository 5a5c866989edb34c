"""Builds workbooks of formulas without results (openpyxl), has the converter and LibreOffice compute them,
and compares every result: numbers within 1e-9 relative, texts, booleans and error kinds.

    check_calc_libreoffice.py TABLINOR_CONVERT [WORK_FOLDER]
"""
import datetime
import math
import os
import sys

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xls"))
from formula_check_support import convert, run, work_folder  # noqa: E402

# Where LibreOffice differs from ECMA-376 and OpenFormula; the converter follows those two
# standards. Formula -> why.
BOOLEANS_AS_NUMBERS = "LibreOffice keeps TRUE as the number 1, ECMA-376 and OpenFormula as a value of its own type"
OUT_OF_DOMAIN = "an argument outside the function's domain is #NUM!; LibreOffice gives #VALUE!"
INEXACT_UNIT = ("the unit's factor follows its exact definition (pound 0.45359237 kg, standard gravity, "
                "atmosphere 101325 Pa, international calorie and BTU, Julian light-year); LibreOffice uses older "
                "rounded constants")
CELL_WIDTH = ("the column's width in characters of the default font's digit, less the stored padding, rounded; "
              "LibreOffice measures its own rendering")
PARENTHESES = ("\"()\" marks formats with parentheses for positive or all values, not for negative ones only; "
               "LibreOffice marks any")
PERCENT_RANK = "the rank is cut to its significant digits (0.555 for 5/9); LibreOffice rounds it"
THAI_ONE = ("a one that ends a number after a hundreds or higher digit is said \"et\" as after a tens digit "
            "(101 is one hundred et); LibreOffice says \"nueng\"")
DIFFERENCES = {
    "=DAY(60)": "serial 60 is 1900-02-29 in the 1900 date system; LibreOffice counts from 1899-12-30 and "
                "has no such day",
    '="a"&TRUE': BOOLEANS_AS_NUMBERS,
    '="z"<TRUE': BOOLEANS_AS_NUMBERS + " (booleans sort after texts)",
    "=SUM(A1:A5)": BOOLEANS_AS_NUMBERS + " (a boolean in a range is skipped)",
    "=AVERAGE(A1:A5)": BOOLEANS_AS_NUMBERS + " (a boolean in a range is skipped)",
    "=COUNT(A1:A9)": BOOLEANS_AS_NUMBERS + " (a boolean in a range is not counted)",
    '=COUNTIF(A1:A9,"<3")': BOOLEANS_AS_NUMBERS + " (a boolean is no number for a criterion)",
    '=CONCATENATE("a",1,TRUE)': BOOLEANS_AS_NUMBERS,
    '=SUM(1,"4",TRUE)': "a number typed as text directly among the arguments counts; LibreOffice refuses it",
    "=SQRT(-1)": "the square root of a negative number is #NUM!; LibreOffice gives #VALUE!",
    "=SMALL(B1:B5,6)": "k past the count is #NUM!; LibreOffice gives #VALUE!",
    "=VLOOKUP(1,D1:E3,3,FALSE)": "a column past the table is #REF!; LibreOffice gives #VALUE!",
    "=NORMDIST(1,0,0,TRUE)": OUT_OF_DOMAIN,
    "=NORMSINV(1)": OUT_OF_DOMAIN,
    "=BINOMDIST(11,10,0.5,TRUE)": OUT_OF_DOMAIN,
    "=HYPGEOMDIST(5,4,8,20)": OUT_OF_DOMAIN,
    "=GAMMALN(0)": OUT_OF_DOMAIN,
    "=FISHER(1)": OUT_OF_DOMAIN,
    "=EXPONDIST(-1,10,TRUE)": "a negative x is #NUM!; LibreOffice gives 0",
    "=CHITEST(B1:B5,{1,2})": "ranges of different sizes are #N/A; LibreOffice gives #VALUE!",
    '=DGET(G1:I7,"Tree",P1:P2)': "more than one matching record is #NUM!; LibreOffice gives #VALUE!",
    '=DSUM(G1:I7,"Profit",T1:T2)': "a condition under a field name the database lacks matches no record; "
                                   "LibreOffice gives #VALUE!",
    '=DCOUNTA(G1:I7,"Profit",K1:L4)': "an empty row of a criteria range selects every record; LibreOffice "
                                      "skips it",
    '=DGET(G1:I7,"Profit",Y1:Y2)': "a text condition without an operator matches the texts beginning with it; "
                                   "LibreOffice matches whole cells",
    '=BIN2DEC("12")': OUT_OF_DOMAIN,
    "=DEC2BIN(512)": OUT_OF_DOMAIN,
    "=DEC2BIN(9,2)": OUT_OF_DOMAIN,
    "=BESSELY(-1,1)": OUT_OF_DOMAIN,
    '=CONVERT(2.5,"ft","sec")': "units of different quantities are #N/A; LibreOffice gives #VALUE!",
    '=CONVERT(1,"xyz","m")': "an unknown unit is #N/A; LibreOffice gives #VALUE!",
    "=BESSELK(1.5,1)": "LibreOffice's value is a polynomial approximation good to about 1e-8",
    '=CELL("width",AC1)': CELL_WIDTH,
    '=CELL("width",A1)': CELL_WIDTH,
    '=CELL("format",AB4)': "m/d/yyyy is the date format D4; LibreOffice gives G",
    '=CELL("format",AB8)': "h:mm is the time format D9; LibreOffice gives G",
    '=CELL("format",A1)': "the General format is G; LibreOffice gives F0",
    '=CELL("format",AB6)': PARENTHESES,
    '=CELL("parentheses",AB6)': PARENTHESES,
    '=INFO("numfile")': "the number of worksheets; LibreOffice counts open documents",
    "=CORREL(B1:B5,{3,2,4,5,6})": "ranges of as many values pair them in order whatever their shapes; "
                                  "LibreOffice gives #VALUE!",
    "=CORREL({1,2},{1,2,3})": "ranges of different sizes are #N/A; LibreOffice gives #VALUE!",
    "=PERCENTRANK({13,12,11,8,4,3,2,1,1,1},4)": PERCENT_RANK,
    "=PERCENTRANK({13,12,11,8,4,3,2,1,1,1},8,2)": PERCENT_RANK,
    "=PERCENTRANK({1,2},5)": "a value outside the sample is #N/A; LibreOffice gives #VALUE!",
    "=PERMUT(3,4)": OUT_OF_DOMAIN,
    "=ACOSH(0.5)": OUT_OF_DOMAIN,
    "=MINVERSE({1,2;2,4})": "a singular matrix has no inverse: #NUM!; LibreOffice gives #VALUE!",
    "=MIRR({1,2},0.1,0.1)": "cash flows without a payment out divide by zero: #DIV/0!; LibreOffice gives #VALUE!",
    "=VDB(2400,300,10,5,3)": OUT_OF_DOMAIN,
    "=LINEST({1,2},{3,3})": "x values without spread leave the fit undetermined: #NUM!; LibreOffice gives #VALUE!",
    '=_xlfn.NUMBERVALUE("3.5%")': "a trailing percent sign divides by 100; LibreOffice refuses it",
    '=DATEDIF(DATE(2003,1,1),DATE(2001,1,1),"Y")': OUT_OF_DOMAIN,
    '=DATEDIF(DATE(2020,1,31),DATE(2020,3,1),"MD")': "days since the last monthly anniversary, which a short month "
                                                     "moves to its last day (29 February); LibreOffice gives -1",
    '=DATEDIF(DATE(2001,1,1),DATE(2003,1,1),"W")': OUT_OF_DOMAIN,
    "=DOLLAR(-1234.567,-2)": "a negative amount is shown in parentheses, ($1,200); LibreOffice writes -$1,200",
    '=ASC("ＡＢＣ　１")': "the ideographic space becomes a space too; LibreOffice keeps it",
    "=SUBTOTAL(2,A1:A9)": BOOLEANS_AS_NUMBERS + " (a boolean in a range is not counted)",
    '=CONVERT(1,"lbm","kg")': INEXACT_UNIT,
    '=CONVERT(1,"atm","Pa")': INEXACT_UNIT,
    '=CONVERT(1,"HP","W")': INEXACT_UNIT,
    '=CONVERT(1,"BTU","J")': INEXACT_UNIT,
    '=CONVERT(1,"psi","Pa")': INEXACT_UNIT,
    '=CONVERT(1,"lbf","N")': INEXACT_UNIT,
    '=CONVERT(1,"sg","kg")': INEXACT_UNIT,
    '=CONVERT(1,"cal","J")': INEXACT_UNIT,
    '=CONVERT(1,"Torr","Pa")': INEXACT_UNIT,
    '=CONVERT(1,"ozm","g")': INEXACT_UNIT,
    '=CONVERT(1,"ly","m")': INEXACT_UNIT,
    "=_xlfn.AGGREGATE(9,2,A1:A9)": BOOLEANS_AS_NUMBERS + " (a boolean in a range is skipped)",
    "=_xlfn.AGGREGATE(2,6,A1:A9)": BOOLEANS_AS_NUMBERS + " (a boolean in a range is not counted)",
    "=_xlfn.AGGREGATE(18,6,B1:B5,0.1)": "a percentile below the first rank is outside the domain: #NUM!; "
                                        "LibreOffice gives #VALUE!",
    "=_xlfn.PERCENTILE.EXC({1,2,3},0.8)": OUT_OF_DOMAIN,
    '=SUM(_xlfn._xlws.FILTER(B1:B5,C1:C5="x"))': "LibreOffice 7.4 does not know FILTER (it came with 24.8) and "
                                                 "gives #VALUE! for it",
    "=ROMAN(499,FALSE)": "the form FALSE is the simplified form 4 (ID); LibreOffice takes it as 0",
    "=_xlfn.BAHTTEXT(101)": THAI_ONE,
    "=_xlfn.BAHTTEXT(1000001)": THAI_ONE,
}

# Functions the LibreOffice of the test machine does not have (it gives #NAME?).
NOT_IN_LIBREOFFICE = {"XLOOKUP", "DBCS", "XMATCH", "UNIQUE", "FILTER", "SORT"}

FORMULAS = [
    "=1+2*3", "=(1+2)*3", "=2^3^2", "=-2^2", "=10%", '="3"+1', "=A4+1", "=A5+1", "=A6+1", "=A7+1", "=1/0",
    "=A9+1", '="1,000"*2', '="50%"*2', "=0.1+0.2-0.3", "=1&2", '="a"&TRUE', '=A6&"x"', '=1/3&""',
    '=123456789012345&""', '="abc"="ABC"', '="a"<"B"', '=1<"a"', '="z"<TRUE', "=A6=0", '=A6=""', "=A6=FALSE",
    "=0.1+0.2=0.3", "=A9=1",
    "=SUM(A1:A5)", '=SUM(1,"4",TRUE)', "=SUM(A1:A9)", "=SUM(Sheet1:Sheet3!A1)", "=Sheet2!A1*2",
    "=SUM(A1:A3 A2:B2)", "=SUM((A1,B1))",
    "=ROUND(2.5,0)", "=ROUND(-2.5,0)", "=ROUND(1.005,2)", "=ROUND(1234.5,-2)", "=ROUNDUP(1.21,1)",
    "=ROUNDDOWN(-1.29,1)", "=INT(-1.5)", "=TRUNC(-1.59,1)", "=MOD(-3,2)", "=MOD(3,-2)", "=MOD(1,0)", "=ABS(-2)",
    "=SQRT(-1)", "=POWER(2,10)", "=CEILING(2.1,0.5)", "=FLOOR(-2.5,-2)", "=PRODUCT(A1:A3)",
    "=SUMPRODUCT(A1:A3,B1:B3)", '=SUMPRODUCT((C1:C5="x")*B1:B5)', "=SUMPRODUCT({1,2;3,4},{1,1;1,1})",
    '=SUMIF(C1:C5,"x",B1:B5)', '=SUMIF(B1:B5,">20")', '=SUMIF(C1:C5,"<>x",B1:B5)',
    '=SUMIFS(B1:B5,C1:C5,"x",B1:B5,">=30")', '=SUMIF(A7:A8,"b*",B1:B2)', "=FACT(5)", "=GCD(12,18)",
    "=LCM(4,6)", "=EVEN(3)", "=ODD(2)", "=SIN(1)", "=EXP(2)", "=LN(10)", "=LOG(8,2)",
    '=IF(A1>0,"pos","neg")', "=IF(FALSE,1)", "=IF(1/0,1,2)", "=AND(TRUE,A1)", "=AND(A1:A9)", "=OR(FALSE,0)",
    "=NOT(0)", '=IFERROR(1/0,"none")', "=_xlfn.IFNA(NA(),7)", '=_xlfn.IFS(A1>5,"big",A1>0,"small")',
    '=_xlfn.SWITCH(2,1,"a",2,"b","other")', "=_xlfn.XOR(TRUE,TRUE,TRUE)",
    "=AVERAGE(A1:A5)", "=AVERAGEA(A1:A5)", "=AVERAGE(A6:A7)", "=COUNT(A1:A9)", "=COUNTA(A1:A9)",
    "=COUNTBLANK(A1:A9)", '=COUNTIF(C1:C5,"x")', '=COUNTIF(A1:A9,"<3")', '=COUNTIFS(C1:C5,"x",B1:B5,">10")',
    '=AVERAGEIF(C1:C5,"x",B1:B5)', "=MAX(A1:A5,-1)", "=MIN(B1:B5)", '=_xlfn.MAXIFS(B1:B5,C1:C5,"x")',
    '=_xlfn.MINIFS(B1:B5,C1:C5,"x",B1:B5,">10")', "=MEDIAN(1,3,2,4)", "=MODE(1,2,2,3)", "=LARGE(B1:B5,2)",
    "=SMALL(B1:B5,6)", "=RANK(20,B1:B5)", "=STDEV(2,4,4,4,5,5,7,9)", "=STDEVP(2,4,4,4,5,5,7,9)",
    "=VAR(1,2,3,4)", "=PERCENTILE(B1:B5,0.3)", "=QUARTILE(B1:B5,1)", "=AVEDEV(1,2,3,4)", "=GEOMEAN(2,8)",
    '=LEFT("abc",2)', '=RIGHT("abc")', '=MID("abcdef",3,2)', '=MID("abc",5,2)', "=LEN(12.5)",
    '=LOWER("ÀB")', '=PROPER("hello wORLD")', '=TRIM("  a   b  ")', '=CONCATENATE("a",1,TRUE)',
    '=_xlfn.CONCAT(C1:C3,"!")', '=_xlfn.TEXTJOIN("-",TRUE,A6:A8)', '=FIND("b","abcb",3)', '=FIND("B","abc")',
    '=SEARCH("B","abc")', '=SEARCH("b?d","abcd")', '=SUBSTITUTE("a-b-c","-","+")',
    '=SUBSTITUTE("a-b-c","-","+",2)', '=REPLACE("abcdef",2,3,"X")', '=REPT("ab",3)', '=VALUE("1e3")',
    '=VALUE("abc")', '=TEXT(1234.567,"#,##0.00")', '=TEXT(0.25,"0%")', '=TEXT(45000,"yyyy-mm-dd")',
    '=EXACT("a","A")', "=CHAR(65)", '=CODE("a")', "=FIXED(1234.567,1)",
    "=VLOOKUP(2,D1:E3,2,FALSE)", "=VLOOKUP(2.5,D1:E3,2)", "=VLOOKUP(9,D1:E3,2,FALSE)",
    "=VLOOKUP(1,D1:E3,3,FALSE)", '=MATCH("b*",A7:A8,0)', '=MATCH("BANANA",A7:A8,0)', "=MATCH(25,B1:B5)",
    "=MATCH(25,B1:B5,0)", "=MATCH(35,{50,40,30,20},-1)", "=INDEX(B1:B5,3)", "=INDEX(D1:E3,2,2)",
    "=SUM(INDEX(D1:E3,0,1))", "=INDEX({1,2;3,4},2,1)", "=LOOKUP(2.5,D1:D3,E1:E3)",
    '=_xlfn.XLOOKUP("three",E1:E3,D1:D3)', "=SUM(OFFSET(A1,1,1,2,1))", '=INDIRECT("B"&2)',
    '=SUM(INDIRECT("Sheet2!A1:A2"))', "=ADDRESS(2,3)", '=ADDRESS(2,28,4,TRUE,"My Sheet")',
    '=CHOOSE(2,"a","b")', "=ROW(B7)", "=COLUMN(C1:D1)", "=ROWS(A1:B5)", "=COLUMNS({1,2,3})",
    "=DATE(2024,2,29)", "=DATE(2024,14,1)", "=DATE(1900,3,1)", "=DAY(60)", "=MONTH(60)", "=YEAR(45351)",
    "=WEEKDAY(1)", "=WEEKDAY(45351,2)", "=EDATE(DATE(2024,1,31),1)", "=EOMONTH(DATE(2023,1,15),1)",
    "=HOUR(0.75)", "=TIME(12,30,0)", '="2024-02-29"+0', '=DATEVALUE("3/15/2023")',
    "=DAYS360(DATE(2024,1,31),DATE(2024,3,31))", "=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))",
    "=ISNUMBER(A1)", "=ISNUMBER(A4)", "=ISTEXT(A4)", "=ISBLANK(A6)", "=ISERROR(A9)", "=ISNA(NA())",
    "=ISERR(NA())", "=ISLOGICAL(A5)", "=ISREF(A1)", "=N(TRUE)", '=TYPE("a")', "=ERROR.TYPE(1/0)",
    "=PMT(0.1,2,1000)", "=PMT(0,10,1000)", "=FV(0.05,10,-100)", "=PV(0.05,10,-100)",
    "=NPER(0.1,-576.1904761904761,1000)", "=IPMT(0.1,2,2,1000)", "=PPMT(0.1,2,2,1000)",
    "=IPMT(0.1,2,2,1000,0,1)", "=NPV(0.1,100,100)", "=IRR({-100,60,60})", "=RATE(2,-576.1904761904761,1000)",
    "=SLN(1000,100,9)", "=DDB(1000,100,5,1)", "=DB(1000,100,5,1)", "=SYD(1000,100,5,1)",
    "=NORMDIST(42,40,1.5,TRUE)", "=NORMDIST(42,40,1.5,FALSE)", "=NORMDIST(1,0,0,TRUE)", "=NORMSDIST(-8)",
    "=NORMINV(0.908789,40,1.5)", "=NORMSINV(1E-300)", "=NORMSINV(0.975)", "=NORMSINV(1)",
    "=_xlfn.NORM.DIST(1,0,1,FALSE)", "=_xlfn.NORM.S.DIST(1.333,TRUE)", "=_xlfn.NORM.INV(0.3,2,3)",
    "=_xlfn.NORM.S.INV(0.999999)", "=STANDARDIZE(42,40,1.5)", "=LOGNORMDIST(4,3.5,1.2)",
    "=_xlfn.LOGNORM.DIST(4,3.5,1.2,FALSE)", "=LOGINV(0.039084,3.5,1.2)", "=EXPONDIST(0.2,10,TRUE)",
    "=EXPONDIST(0.2,10,FALSE)", "=EXPONDIST(-1,10,TRUE)", "=WEIBULL(105,20,100,TRUE)",
    "=WEIBULL(105,20,100,FALSE)", "=POISSON(2,5,FALSE)", "=POISSON(2,5,TRUE)", "=POISSON(30,2.5,TRUE)",
    "=BINOMDIST(6,10,0.5,FALSE)", "=BINOMDIST(6,10,0.3,TRUE)", "=BINOMDIST(11,10,0.5,TRUE)",
    "=CRITBINOM(6,0.5,0.75)", "=CRITBINOM(100,0.3,0.999)", "=NEGBINOMDIST(10,5,0.25)",
    "=_xlfn.NEGBINOM.DIST(10,5,0.25,TRUE)", "=HYPGEOMDIST(1,4,8,20)", "=_xlfn.HYPGEOM.DIST(1,4,8,20,TRUE)",
    "=HYPGEOMDIST(5,4,8,20)", "=GAMMADIST(10.00001131,9,2,FALSE)", "=GAMMADIST(10.00001131,9,2,TRUE)",
    "=GAMMADIST(50,3,2,TRUE)", "=GAMMAINV(0.068094,9,2)", "=GAMMAINV(0.999,0.5,1)", "=GAMMALN(4.5)",
    "=GAMMALN(0)", "=_xlfn.GAMMA(0.5)", "=BETADIST(2,8,10,1,3)", "=BETADIST(0.2,0.5,0.5)",
    "=_xlfn.BETA.DIST(2,8,10,FALSE,1,3)", "=BETAINV(0.685470581,8,10,1,3)", "=BETAINV(0.01,2,30)",
    "=CHIDIST(18.307,10)", "=CHIDIST(200,3)", "=CHIINV(0.050001,10)", "=CHIINV(1E-10,2)",
    "=_xlfn.CHISQ.DIST(0.5,1,TRUE)", "=_xlfn.CHISQ.DIST(2,3,FALSE)", "=_xlfn.CHISQ.INV(0.93,1)",
    "=TDIST(1.96,60,2)", "=TDIST(1.96,60,1)", "=TDIST(12,3,1)", "=TINV(0.05464,60)", "=TINV(1E-6,4)",
    "=_xlfn.T.DIST(-1.5,7,TRUE)", "=_xlfn.T.DIST(0.7,4,FALSE)", "=_xlfn.T.DIST.RT(-1,3)",
    "=_xlfn.T.INV(0.75,2)", "=_xlfn.T.INV.2T(0.5,10)", "=FDIST(15.2069,6,4)", "=FDIST(0.3,2,9)",
    "=FINV(0.01,6,4)", "=FINV(0.9,3,30)", "=_xlfn.F.DIST(15.2069,6,4,TRUE)", "=_xlfn.F.DIST(1.5,6,4,FALSE)",
    "=_xlfn.F.INV(0.01,6,4)", "=FISHER(0.75)", "=FISHERINV(0.972955)", "=FISHER(1)",
    "=CONFIDENCE(0.05,2.5,50)", "=_xlfn.CONFIDENCE.T(0.05,1,50)", "=_xlfn.CONFIDENCE.T(0.05,1,1)",
    "=CHITEST({58,35;11,25;10,23},{45.35,47.65;17.56,18.44;16.09,16.91})", "=CHITEST(B1:B5,{12;18;33;41;46})", "=CHITEST(B1:B5,{1,2})",
    "=TTEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},2,1)", "=TTEST(B1:B5,{12,18,33,41,47},1,2)",
    "=TTEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},2,3)", "=FTEST({6,7,9,15,21},{20,28,31,38,40})",
    "=ZTEST({3,6,7,8,6,5,4,2,1,9},4)", "=ZTEST({3,6,7,8,6,5,4,2,1,9},6,2)", "=_xlfn.PHI(0.75)",
    "=_xlfn.GAUSS(2)",
    '=DSUM(G1:I7,"Profit",K1:L3)', "=DAVERAGE(G1:I7,3,K1:L3)", '=DCOUNT(G1:I7,"Height",N1:N2)',
    "=DCOUNT(G1:I7,,K1:L3)", '=DCOUNTA(G1:I7,"tree",P1:P2)', '=DGET(G1:I7,"Tree",P1:P2)',
    '=DGET(G1:I7,"Tree",V1:W2)', '=DGET(G1:I7,"Tree",X1:X2)', '=DMAX(G1:I7,"Profit",N1:N2)',
    '=DMIN(G1:I7,"Profit",N1:N2)', '=DPRODUCT(G1:I7,"Height",K1:L3)', '=DSTDEV(G1:I7,"Profit",K1:L3)',
    '=DSTDEVP(G1:I7,"Profit",K1:L3)', '=DVAR(G1:I7,"Height",N1:N2)', '=DVARP(G1:I7,"Height",N1:N2)',
    '=DSUM(G1:I7,"Profit",R1)', '=DSUM(G1:I7,"Profit",T1:T2)', '=DSUM(G1:I7,"Nope",K1:L3)',
    '=DAVERAGE(G1:I7,"Profit",X1:X2)', '=DMAX(G1:I7,"Profit",X1:X2)', "=DSUM(G1:I7,4,K1:L3)",
    '=DCOUNTA(G1:I7,"Profit",K1:L4)', '=DGET(G1:I7,"Profit",Y1:Y2)',
    '=BIN2DEC("1100100")', '=BIN2DEC("1111111111")', "=BIN2DEC(101)", '=BIN2DEC("12")', '=HEX2DEC("FFFFFFFF9C")',
    '=HEX2DEC("a5")', '=OCT2DEC("7777777533")', "=DEC2BIN(9,4)", "=DEC2BIN(-100)", "=DEC2BIN(512)",
    "=DEC2BIN(9,2)", "=DEC2HEX(100,4)", "=DEC2HEX(-54)", "=DEC2OCT(58,3)", '=BIN2HEX("11111011",4)',
    '=BIN2OCT("1110")', '=HEX2BIN("F",8)', '=HEX2BIN("FFFFFFFE00")', '=HEX2OCT("FFFFFFFF00")', '=OCT2BIN("3")',
    '=OCT2HEX("7777777533")', "=DELTA(5,4)", "=DELTA(0.5,0.5)", "=GESTEP(-4,-5)", "=GESTEP(5)", "=ERF(0.745)",
    "=ERF(0,1.5)", "=ERFC(1)", "=_xlfn.ERF.PRECISE(-1)", "=BESSELJ(1.9,2)", "=BESSELJ(-2.5,1)",
    "=BESSELY(2.5,1)", "=BESSELI(1.5,1)", "=BESSELK(1.5,1)", "=BESSELY(-1,1)", '=CONVERT(1,"lbm","kg")',
    '=CONVERT(68,"F","C")', '=CONVERT(2.5,"ft","sec")', '=CONVERT(6,"tsp","tbs")', '=CONVERT(1,"in","cm")',
    '=CONVERT(100,"ft2","m2")', '=CONVERT(1,"gal","l")', '=CONVERT(1,"mi","km")', '=CONVERT(1,"hr","ms")',
    '=CONVERT(1,"atm","Pa")', '=CONVERT(1,"HP","W")', '=CONVERT(1,"BTU","J")', '=CONVERT(1,"kibyte","bit")',
    '=CONVERT(300,"K","Rank")', '=CONVERT(1,"cm3","l")', '=CONVERT(1,"psi","Pa")', '=CONVERT(1,"lbf","N")',
    '=CONVERT(1,"sg","kg")', '=CONVERT(1,"kn","m/s")', '=CONVERT(1,"cal","J")', '=CONVERT(1,"Nmi","m")',
    '=CONVERT(1,"yr","day")', '=CONVERT(1,"Torr","Pa")', '=CONVERT(1,"ozm","g")', '=CONVERT(1,"uk_gal","l")',
    '=CONVERT(1,"ly","m")', '=CONVERT(1,"Pica","in")', '=CONVERT(1,"xyz","m")',
    '=CELL("address",B3)', '=CELL("address",Sheet2!C4)', '=CELL("col",D1:E3)', '=CELL("row",D2)',
    '=CELL("contents",A7)', '=CELL("type",A6)', '=CELL("type",A7)', '=CELL("type",A1)', '=CELL("width",AC1)',
    '=CELL("width",A1)', '=CELL("format",AB1)', '=CELL("format",AB2)', '=CELL("format",AB3)', '=CELL("format",AB4)',
    '=CELL("format",AB5)', '=CELL("format",AB6)', '=CELL("format",AB7)', '=CELL("format",AB8)', '=CELL("format",A1)',
    '=CELL("parentheses",AB6)', '=CELL("color",AB7)', '=CELL("protect",A1)', '=CELL("nonsense",A1)',
    '=INFO("numfile")', '=INFO("recalc")',
    "=CORREL(B1:B5,{3;2;4;5;6})", "=CORREL(B1:B5,{3,2,4,5,6})", "=PEARSON({9,7,5,3,1},{10,6,1,5,3})", "=RSQ({2,3,9,1,8},{6,5,11,7,5})",
    "=COVAR(B1:B5,{3;2;4;5;6})", "=_xlfn.COVARIANCE.S({2,4,8},{5,11,12})", "=SLOPE({2,3,9,1,8,7,5},{6,5,11,7,5,4,4})",
    "=INTERCEPT({2,3,9,1,8},{6,5,11,7,5})", "=STEYX({2,3,9,1,8,7,5},{6,5,11,7,5,4,4})",
    "=FORECAST(30,{6,7,9,15,21},{20,28,31,38,40})", "=SUMXMY2({2,3,9,1,8,7,5},{6,5,11,7,5,4,4})",
    "=SUMX2MY2({2,3,9},{6,5,11})", "=SUMX2PY2(B1:B3,{1;2;3})", "=CORREL({1,2},{1,2,3})", "=SLOPE({1,2},{3,3})",
    "=DEVSQ(4,5,8,7,11,4,3)", "=HARMEAN(4,5,8,7,11,4,3)", "=KURT(3,4,5,2,3,4,5,6,4,7)",
    "=SKEW(3,4,5,2,3,4,5,6,4,7)", "=_xlfn.SKEW.P(3,4,5,2,3,4,5,6,4,7)", "=TRIMMEAN({4,5,6,7,2,3,4,5,1,2,3},0.2)",
    "=PERCENTRANK({13,12,11,8,4,3,2,1,1,1},2)", "=PERCENTRANK({13,12,11,8,4,3,2,1,1,1},4)",
    "=PERCENTRANK({13,12,11,8,4,3,2,1,1,1},8,2)", "=PERCENTRANK({1,2},5)", "=PROB({0,1,2,3},{0.2,0.3,0.1,0.4},2)",
    "=PROB({0,1,2,3},{0.2,0.3,0.1,0.4},1,3)", "=INDEX(FREQUENCY({79,85,78,85,50,81,95,88,97},{70,79,89}),3)",
    "=SUM(FREQUENCY(B1:B5,{25,45}))", "=PERMUT(100,3)", "=PERMUT(3,4)", "=VARPA(A1:A5)", "=STDEVPA(1,3,TRUE)",
    "=ASINH(-2.5)", "=ACOSH(10)", "=ATANH(0.76159416)", "=ACOSH(0.5)", "=INDEX(MMULT({1,3;7,2},{2,0;0,2}),2,1)",
    "=MDETERM({1,3,8,5;1,3,6,1;1,1,1,0;7,3,10,2})", "=MDETERM({3,6;1,1})", "=INDEX(MINVERSE({4,-1;2,0}),1,2)",
    "=SUM(MINVERSE({1,2,1;3,4,-1;0,2,0}))", "=MINVERSE({1,2;2,4})", '=MMULT({1,2},{"a";1})',
    "=MIRR({-120000,39000,30000,21000,37000,46000},0.1,0.12)", "=MIRR({-120000,39000,30000,21000},0.1,0.12)",
    "=MIRR({1,2},0.1,0.1)", "=ISPMT(0.1/12,1,36,8000000)", "=VDB(2400,300,120,0,1)", "=VDB(2400,300,10,0,0.875,1.5)",
    "=VDB(2400,300,10,6,10)", "=VDB(2400,300,10,6,10,2,TRUE)", "=VDB(2400,300,10,2.5,4.5)", "=VDB(2400,300,10,5,3)",
    "=DOLLAR(1234.567,2)", "=DOLLAR(-1234.567,-2)", "=DOLLAR(0.123,4)", '=LENB("abc")', '=LEFTB("abc",2)',
    '=FINDB("c","abc")', '=ASC("ＡＢＣ　１")', '=DBCS("AB 1")', '=HYPERLINK("http://x.example","site")',
    '=HYPERLINK("http://x.example")', "=ROMAN(499)", "=ROMAN(3999)", "=ROMAN(0)", "=ROMAN(4000)",
    "=SUBTOTAL(9,B1:B5)", "=SUBTOTAL(1,B1:B5)", "=SUBTOTAL(109,B1:B5)", "=SUBTOTAL(2,A1:A9)", "=SUBTOTAL(12,B1:B5)",
    "=SUBTOTAL(9,AD1:AD3)", "=_xlfn.ISOWEEKNUM(DATE(2012,3,9))", "=_xlfn.ISOWEEKNUM(DATE(2021,1,1))",
    "=_xlfn.ISOWEEKNUM(DATE(2020,12,31))", '=DATEDIF(DATE(2001,1,1),DATE(2003,1,1),"Y")',
    '=DATEDIF(DATE(2001,6,1),DATE(2002,8,15),"D")', '=DATEDIF(DATE(2001,6,1),DATE(2002,8,15),"YD")',
    '=DATEDIF(DATE(2001,6,20),DATE(2002,8,15),"MD")', '=DATEDIF(DATE(2020,1,31),DATE(2020,3,1),"MD")', '=DATEDIF(DATE(2001,6,20),DATE(2002,8,15),"YM")',
    '=DATEDIF(DATE(2001,6,20),DATE(2002,8,15),"m")', '=DATEDIF(DATE(2003,1,1),DATE(2001,1,1),"Y")',
    '=DATEDIF(DATE(2001,1,1),DATE(2003,1,1),"W")', "=_xlfn.CEILING.MATH(-5.5,2,-1)", "=_xlfn.CEILING.MATH(24.3,5)",
    "=_xlfn.CEILING.MATH(-8.1,2)", "=_xlfn.FLOOR.MATH(-8.1,2)", "=_xlfn.FLOOR.MATH(-5.5,2,-1)",
    "=_xlfn.FLOOR.MATH(24.3,-5)",
    '=_xlfn.NUMBERVALUE("2.500,27",",",".")', '=_xlfn.NUMBERVALUE("3.5%")', '=_xlfn.NUMBERVALUE(" 1 000 ","."," ")',
    '=_xlfn.NUMBERVALUE("1.2.3")', "=_xlfn.FORMULATEXT(A9)", "=_xlfn.FORMULATEXT(A1)",
    "=INDEX(LINEST({1,9,5,7},{0,4,2,3}),1)", "=INDEX(LINEST({1,9,5,7},{0,4,2,3}),2)",
    "=INDEX(LINEST(B1:B3,D1:D3),1)", "=INDEX(LINEST({3;5;8;9;12},{1,2;2,1;3,5;4,2;5,7}),1,2)",
    "=INDEX(LINEST({3;5;8;9;12},{1,2;2,1;3,5;4,2;5,7},TRUE,TRUE),2,1)",
    "=INDEX(LINEST({3;5;8;9;12},{1,2;2,1;3,5;4,2;5,7},TRUE,TRUE),3,1)",
    "=INDEX(LINEST({3;5;8;9;12},{1,2;2,1;3,5;4,2;5,7},TRUE,TRUE),4,1)",
    "=INDEX(LINEST({3;5;8;9;12},{1,2;2,1;3,5;4,2;5,7},TRUE,TRUE),5,2)",
    "=INDEX(LINEST({3;5;8;9;12},{1,2;2,1;3,5;4,2;5,7},FALSE,TRUE),2,1)",
    "=INDEX(LOGEST({33100;47300;69000;102000;150000;220000},{11;12;13;14;15;16}),1)",
    "=INDEX(TREND({1,9,5,7},{0,4,2,3},{5,8}),2)", "=SUM(TREND({1,9,5,7}))",
    "=INDEX(GROWTH({33100;47300;69000;102000;150000;220000},{11;12;13;14;15;16},{17;18}),2)",
    "=INDEX(TREND({3;5;8;9;12},{1,2;2,1;3,5;4,2;5,7},{6,1}),1)", "=LINEST({1,2},{3,3})",
    "=_xlfn.AGGREGATE(9,6,B1:B5)", "=_xlfn.AGGREGATE(9,2,A1:A9)", "=_xlfn.AGGREGATE(9,4,A1:A9)",
    "=_xlfn.AGGREGATE(3,6,A1:A9)", "=_xlfn.AGGREGATE(2,6,A1:A9)", "=_xlfn.AGGREGATE(14,6,A1:A9,2)",
    "=_xlfn.AGGREGATE(15,4,A1:A9,1)", "=_xlfn.AGGREGATE(9,0,AD1:AD3)", "=_xlfn.AGGREGATE(9,4,AD1:AD3)",
    "=_xlfn.AGGREGATE(9,5,AF20:AF23)", "=_xlfn.AGGREGATE(9,4,AF20:AF23)", "=_xlfn.AGGREGATE(4,3,AF20:AF23)",
    "=SUBTOTAL(109,AF20:AF23)", "=_xlfn.AGGREGATE(16,6,B1:B5,0.3)", "=_xlfn.AGGREGATE(17,6,B1:B5,3)",
    "=_xlfn.AGGREGATE(18,6,B1:B5,0.3)", "=_xlfn.AGGREGATE(19,6,B1:B5,1)", "=_xlfn.AGGREGATE(18,6,B1:B5,0.1)",
    "=_xlfn.AGGREGATE(12,6,B1:B5)", "=_xlfn.AGGREGATE(7,6,B1:B5)", "=_xlfn.AGGREGATE(13,6,{1,2,2,3})",
    "=_xlfn.AGGREGATE(14,6,B1:B5/(C1:C5=\"x\"),2)", "=_xlfn.AGGREGATE(20,6,B1:B5)", "=_xlfn.AGGREGATE(14,6,B1:B5)",
    "=_xlfn.AGGREGATE(9,8,B1:B5)", "=_xlfn.PERCENTILE.EXC(B1:B5,0.25)", "=_xlfn.QUARTILE.EXC(B1:B5,3)",
    "=_xlfn.PERCENTILE.EXC({1,2,3},0.8)",
    # LibreOffice 7.4 reads BAHTTEXT from .xlsx only under the "_xlfn." prefix; the engine takes it either way.
    "=_xlfn.BAHTTEXT(1234)", "=_xlfn.BAHTTEXT(120.75)", "=_xlfn.BAHTTEXT(0.75)", "=_xlfn.BAHTTEXT(0)",
    "=_xlfn.BAHTTEXT(-21.01)", "=_xlfn.BAHTTEXT(101)", "=_xlfn.BAHTTEXT(1000001)", "=_xlfn.BAHTTEXT(11000000)",
    "=_xlfn.BAHTTEXT(2500000.5)", "=_xlfn.BAHTTEXT(10.1)", "=_xlfn.BAHTTEXT(1E+15)", '=_xlfn.BAHTTEXT("x")',
    "=ROMAN(499,1)", "=ROMAN(499,2)", "=ROMAN(499,3)", "=ROMAN(499,4)", "=ROMAN(499,FALSE)", "=ROMAN(1999,1)",
    "=ROMAN(1990,1)", "=ROMAN(1990,3)", "=ROMAN(3999,2)", "=ROMAN(45,1)", "=ROMAN(949,2)", "=ROMAN(1498,4)",
    "=ROMAN(10,5)",
    "=_xlfn.XMATCH(30,B1:B5)", "=_xlfn.XMATCH(25,B1:B5,1)", "=_xlfn.XMATCH(25,B1:B5,-1,2)",
    '=_xlfn.XMATCH("t*",E1:E3,2)', "=ROWS(_xlfn.UNIQUE(C1:C5))", '=SUM(_xlfn._xlws.FILTER(B1:B5,C1:C5="x"))',
    "=INDEX(_xlfn._xlws.SORT(B1:B5,1,-1),1)",
]


def build(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Sheet1"
    for i, v in enumerate([1, 2, 3, "4", True, None, "apple", "Banana", "#DIV/0!"], start=1):
        if v == "#DIV/0!":
            sheet.cell(i, 1, "=1/0")
        elif v is not None:
            sheet.cell(i, 1, v)
    for i, (b, c) in enumerate(zip([10, 20, 30, 40, 50], "xyxzx"), start=1):
        sheet.cell(i, 2, b)
        sheet.cell(i, 3, c)
    for i, name in enumerate(["one", "two", "three"], start=1):
        sheet.cell(i, 4, i)
        sheet.cell(i, 5, name)
    database = [("Tree", "Height", "Profit"), ("Apple", 18, 105), ("Pear", 12, 96), ("Cherry", 13, 105),
                ("Apple", 14, 75), ("Pear", 9, 76.8), ("Apple", 8, 45)]
    for i, record in enumerate(database, start=1):
        for j, v in enumerate(record):
            sheet.cell(i, 7 + j, v)  # G:I
    criteria = {"K1": "Tree", "L1": "Height", "K2": "Apple", "L2": ">10", "K3": "Pear", "N1": "Tree", "N2": "A*",
                "P1": "Profit", "P2": ">=100", "R1": "Tree", "T1": "Nope", "T2": "x", "V1": "Profit", "V2": ">=100",
                "W1": "Height", "W2": ">15", "X1": "Tree", "X2": "Plum", "Y1": "Tree", "Y2": "Ch"}
    for address, v in criteria.items():
        sheet[address] = v
    formats = ["0.00", "0%", "#,##0", "m/d/yyyy", "0.00E+00", "#,##0_);(#,##0)", "0.0;[Red]-0.0", "h:mm"]
    for i, code in enumerate(formats, start=1):
        sheet.cell(i, 28, 1.5).number_format = code  # AB
    sheet.column_dimensions["AC"].width = 20
    for row, v in enumerate(["=SUBTOTAL(9,B1:B2)", 5, 7], start=1):
        sheet.cell(row, 30, v)  # AD: a subtotal the totals below leave out
    for row, v in enumerate([1, 2, 3, 4], start=20):
        sheet.cell(row, 32, v)  # AF20:AF23, row 22 hidden
    sheet.row_dimensions[22].hidden = True
    for value, title in [(100, "Sheet2"), (1000, "Sheet3")]:
        book.create_sheet(title).cell(1, 1, value)
    for row, formula in enumerate(FORMULAS, start=1):
        sheet.cell(row, 26, formula)  # column Z
    book.save(path)


def values(path):
    book = openpyxl.load_workbook(path, data_only=True)
    sheet = book["Sheet1"]
    out = []
    for row in range(1, len(FORMULAS) + 1):
        v = sheet.cell(row, 26).value
        if isinstance(v, datetime.datetime):
            v = (v - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
        out.append(v)
    return out


def same(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a is b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12)
    return (a or "") == (b or "")


# "Precision as displayed": each formula's value kept as its format shows it. (formula, format) per row of
# column A.
ROUNDED = [("=1/3", "0.00"), ("=A1*3", "General"), ("=1234.5678", "0.0%"), ("=-2.5", "0"), ("=123456", "0.0E+00"),
           ("=2/3", "General")]


def build_rounded(path):
    book = openpyxl.Workbook()
    sheet = book.active
    for row, (formula, code) in enumerate(ROUNDED, start=1):
        sheet.cell(row, 1, formula).number_format = code
    book.calculation.fullPrecision = False
    book.save(path)


def rounded_values(path):
    sheet = openpyxl.load_workbook(path, data_only=True).active
    return [sheet.cell(row, 1).value for row in range(1, len(ROUNDED) + 1)]


def compare(formulas, ours, theirs):
    """Prints each disagreement; returns how many are not known differences."""
    failures = 0
    for formula, a, b in zip(formulas, ours, theirs):
        if same(a, b):
            if formula in DIFFERENCES:
                print(f"note: {formula} now agrees with LibreOffice ({a!r})")
            continue
        if b == "#NAME?" and any(f in formula for f in NOT_IN_LIBREOFFICE):
            print(f"not in LibreOffice: {formula}: ours {a!r}")
            continue
        if formula in DIFFERENCES:
            print(f"known difference: {formula}: ours {a!r}, LibreOffice {b!r} ({DIFFERENCES[formula]})")
            continue
        print(f"FAIL: {formula}: ours {a!r}, LibreOffice {b!r}")
        failures += 1
    return failures


def main():
    convert_program = sys.argv[1]
    with work_folder(sys.argv[2] if len(sys.argv) > 2 else None, "calc-lo-") as work:
        sources = [os.path.join(work, "formulas.xlsx"), os.path.join(work, "rounded.xlsx")]
        build(sources[0])
        build_rounded(sources[1])
        ours = [os.path.join(work, "ours-" + os.path.basename(p)) for p in sources]
        for source, target in zip(sources, ours):
            result = run([convert_program, "-q", source, "-o", target])
            if result.returncode != 0:
                sys.exit(f"the converter failed: {result.stderr}")
        lo_result, theirs = convert(sources, "xlsx", work)
        if not all(os.path.exists(p) for p in theirs):
            sys.exit(f"LibreOffice did not convert: {lo_result.stderr}")
        failures = compare(FORMULAS, values(ours[0]), values(theirs[0]))
        failures += compare([f + " (as displayed)" for f, _ in ROUNDED], rounded_values(ours[1]),
                            rounded_values(theirs[1]))
        print(f"{len(FORMULAS) + len(ROUNDED)} formulas compared, {failures} disagree")
        sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
