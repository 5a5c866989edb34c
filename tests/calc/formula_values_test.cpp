// Formula results over a small fixed sheet: one line per formula, grouped by what they show.
#include <gtest/gtest.h>

#include <cmath>

#include "calc_test_book.h"
#include "workbook/formula/formula_address.h"

namespace varnex::testing {
namespace {

TFormulaResult N(double v) { return TFormulaResult::FromNumber(v); }
TFormulaResult S(std::u16string v) { return TFormulaResult::FromString(std::move(v)); }
TFormulaResult B(bool v) { return TFormulaResult::FromBoolean(v); }
TFormulaResult E(TFlxFormulaErrorValue v) { return TFormulaResult::FromError(v); }
constexpr auto kDiv0 = TFlxFormulaErrorValue::ErrDiv0;
constexpr auto kValue = TFlxFormulaErrorValue::ErrValue;
constexpr auto kRef = TFlxFormulaErrorValue::ErrRef;
constexpr auto kName = TFlxFormulaErrorValue::ErrName;
constexpr auto kNum = TFlxFormulaErrorValue::ErrNum;
constexpr auto kNA = TFlxFormulaErrorValue::ErrNA;
constexpr auto kNull = TFlxFormulaErrorValue::ErrNull;

struct TCase {
    const char16_t* Formula;
    TFormulaResult Expected;
};

// Sheet1: A1:A5 = 1, 2, 3, "4", TRUE; A6 empty; A7 "apple"; A8 "Banana"; A9 #DIV/0!
// B1:B5 = 10, 20, 30, 40, 50; C1:C5 = "x", "y", "x", "z", "x"; D1:E3 a lookup table (1 one, 2 two, 3 three).
// Sheet2 and Sheet3: A1 = 100 and 1000.
void FillSheet(TCalcTestBook& book)
{
    book.Set(u"A1", 1.0);
    book.Set(u"A2", 2.0);
    book.Set(u"A3", 3.0);
    book.Set(u"A4", u"4");
    book.Set(u"A5", true);
    book.Set(u"A7", u"apple");
    book.Set(u"A8", u"Banana");
    book.Set(u"A9", TFlxFormulaErrorValue::ErrDiv0);
    const char16_t* letters[] = {u"x", u"y", u"x", u"z", u"x"};
    for (int i = 0; i < 5; ++i) {
        const std::u16string row(1, static_cast<char16_t>(u'1' + i));
        book.Set(u"B" + row, 10.0 * (i + 1));
        book.Set(u"C" + row, std::u16string(letters[i]));
    }
    const char16_t* names[] = {u"one", u"two", u"three"};
    for (int i = 0; i < 3; ++i) {
        const std::u16string row(1, static_cast<char16_t>(u'1' + i));
        book.Set(u"D" + row, i + 1.0);
        book.Set(u"E" + row, std::u16string(names[i]));
    }
    book.Set(1, u"A1", 100.0);
    book.Set(2, u"A1", 1000.0);
}

const TCase kCases[] = {
    // Arithmetic, precedence and coercion of operands.
    {u"=1+2*3", N(7)},
    {u"=(1+2)*3", N(9)},
    {u"=2^3^2", N(64)},  // left to right
    {u"=-2^2", N(4)},    // unary minus binds first
    {u"=10%", N(0.1)},
    {u"=\"3\"+1", N(4)},
    {u"=A4+1", N(5)},       // text that reads as a number
    {u"=A5+1", N(2)},       // TRUE in arithmetic
    {u"=A6+1", N(1)},       // empty as 0
    {u"=A7+1", E(kValue)},  // text that does not
    {u"=1/0", E(kDiv0)},
    {u"=A9+1", E(kDiv0)},  // errors propagate
    {u"=\"1,000\"*2", N(2000)},
    {u"=\"50%\"*2", N(1)},
    {u"=0.1+0.2-0.3", N(0)},
    {u"=1&2", S(u"12")},
    {u"=\"a\"&TRUE", S(u"aTRUE")},
    {u"=A6&\"x\"", S(u"x")},  // empty as ""
    {u"=1/3&\"\"", S(u"0.333333333333333")},
    {u"=10^15&\"\"", S(u"1E+15")},
    {u"=123456789012345&\"\"", S(u"123456789012345")},
    // Comparison: letter case ignored, numbers < texts < booleans, empty as the other side's zero.
    {u"=\"abc\"=\"ABC\"", B(true)},
    {u"=\"a\"<\"B\"", B(true)},
    {u"=1<\"a\"", B(true)},
    {u"=\"z\"<TRUE", B(true)},
    {u"=A6=0", B(true)},
    {u"=A6=\"\"", B(true)},
    {u"=A6=FALSE", B(true)},
    {u"=0.1+0.2=0.3", B(true)},
    {u"=A9=1", E(kDiv0)},
    // SUM and + treat booleans and texts differently.
    {u"=SUM(A1:A5)", N(6)},         // "4" and TRUE in a range are skipped
    {u"=SUM(1,\"4\",TRUE)", N(6)},  // given directly they count
    {u"=SUM(A1:A9)", E(kDiv0)},
    {u"=SUM(\"x\")", E(kValue)},
    {u"=SUM(Sheet1:Sheet3!A1)", N(1101)},
    {u"=Sheet2!A1*2", N(200)},
    {u"=SUM(A1:A3 A2:B2)", N(2)},  // intersection
    {u"=SUM((A1,B1))", N(11)},     // union
    {u"=SUM(A1:A2 B3:B4)", E(kNull)},
    // Math.
    {u"=ROUND(2.5,0)", N(3)},
    {u"=ROUND(-2.5,0)", N(-3)},
    {u"=ROUND(1.005,2)", N(1.01)},
    {u"=ROUND(1234.5,-2)", N(1200)},
    {u"=ROUNDUP(1.21,1)", N(1.3)},
    {u"=ROUNDDOWN(-1.29,1)", N(-1.2)},
    {u"=INT(-1.5)", N(-2)},
    {u"=TRUNC(-1.59,1)", N(-1.5)},
    {u"=MOD(-3,2)", N(1)},
    {u"=MOD(3,-2)", N(-1)},
    {u"=MOD(1,0)", E(kDiv0)},
    {u"=ABS(-2)", N(2)},
    {u"=SQRT(-1)", E(kNum)},
    {u"=POWER(2,10)", N(1024)},
    {u"=CEILING(2.1,0.5)", N(2.5)},
    {u"=FLOOR(-2.5,-2)", N(-2)},
    {u"=PRODUCT(A1:A3)", N(6)},
    {u"=SUMPRODUCT(A1:A3,B1:B3)", N(140)},
    {u"=SUMPRODUCT((C1:C5=\"x\")*B1:B5)", N(90)},
    {u"=SUMPRODUCT({1,2;3,4},{1,1;1,1})", N(10)},
    {u"=SUMIF(C1:C5,\"x\",B1:B5)", N(90)},
    {u"=SUMIF(B1:B5,\">20\")", N(120)},
    {u"=SUMIF(C1:C5,\"<>x\",B1:B5)", N(60)},
    {u"=SUMIFS(B1:B5,C1:C5,\"x\",B1:B5,\">=30\")", N(80)},
    {u"=SUMIF(A7:A8,\"b*\",B1:B2)", N(20)},
    {u"=FACT(5)", N(120)},
    {u"=GCD(12,18)", N(6)},
    {u"=LCM(4,6)", N(12)},
    {u"=EVEN(3)", N(4)},
    {u"=ODD(2)", N(3)},
    // Logic.
    {u"=IF(A1>0,\"pos\",\"neg\")", S(u"pos")},
    {u"=IF(FALSE,1)", B(false)},
    {u"=IF(1/0,1,2)", E(kDiv0)},
    {u"=IF(TRUE,1/0,2)", E(kDiv0)},
    {u"=AND(TRUE,A1)", B(true)},
    {u"=AND(A1:A9)", E(kDiv0)},
    {u"=OR(FALSE,0)", B(false)},
    {u"=NOT(0)", B(true)},
    {u"=IFERROR(1/0,\"none\")", S(u"none")},
    {u"=IFERROR(A1,\"none\")", N(1)},
    {u"=IFNA(NA(),7)", N(7)},
    {u"=IFS(A1>5,\"big\",A1>0,\"small\")", S(u"small")},
    {u"=IFS(FALSE,1)", E(kNA)},
    {u"=SWITCH(2,1,\"a\",2,\"b\",\"other\")", S(u"b")},
    {u"=SWITCH(9,1,\"a\",\"other\")", S(u"other")},
    {u"=XOR(TRUE,TRUE,TRUE)", B(true)},
    // Statistics.
    {u"=AVERAGE(A1:A5)", N(2)},
    {u"=AVERAGEA(A1:A5)", N(1.4)},  // "4" as 0, TRUE as 1
    {u"=AVERAGE(A6:A7)", E(kDiv0)},
    {u"=COUNT(A1:A9)", N(3)},
    {u"=COUNTA(A1:A9)", N(8)},
    {u"=COUNTBLANK(A1:A9)", N(1)},
    {u"=COUNTIF(C1:C5,\"x\")", N(3)},
    {u"=COUNTIF(A1:A9,\"<3\")", N(2)},
    {u"=COUNTIFS(C1:C5,\"x\",B1:B5,\">10\")", N(2)},
    {u"=AVERAGEIF(C1:C5,\"x\",B1:B5)", N(30)},
    {u"=MAX(A1:A5,-1)", N(3)},
    {u"=MIN(B1:B5)", N(10)},
    {u"=MAXIFS(B1:B5,C1:C5,\"x\")", N(50)},
    {u"=MINIFS(B1:B5,C1:C5,\"x\",B1:B5,\">10\")", N(30)},
    {u"=MEDIAN(1,3,2,4)", N(2.5)},
    {u"=MODE(1,2,2,3)", N(2)},
    {u"=LARGE(B1:B5,2)", N(40)},
    {u"=SMALL(B1:B5,6)", E(kNum)},
    {u"=RANK(20,B1:B5)", N(4)},
    {u"=STDEV(2,4,4,4,5,5,7,9)", N(2.138089935299395)},
    {u"=STDEVP(2,4,4,4,5,5,7,9)", N(2)},
    {u"=VAR(1,2,3,4)", N(1.6666666666666667)},
    {u"=PERCENTILE(B1:B5,0.3)", N(22)},
    {u"=QUARTILE(B1:B5,1)", N(20)},
    // Text.
    {u"=LEFT(\"abc\",2)", S(u"ab")},
    {u"=RIGHT(\"abc\")", S(u"c")},
    {u"=MID(\"abcdef\",3,2)", S(u"cd")},
    {u"=MID(\"abc\",5,2)", S(u"")},
    {u"=LEN(A1:A3)", E(kValue)},  // no implicit intersection with the formula's row
    {u"=LEN(12.5)", N(4)},
    {u"=UPPER(\"straße\")", S(u"STRAßE")},  // ß has no one-letter capital
    {u"=LOWER(\"ÀB\")", S(u"àb")},
    {u"=PROPER(\"hello wORLD\")", S(u"Hello World")},
    {u"=TRIM(\"  a   b  \")", S(u"a b")},
    {u"=CONCATENATE(\"a\",1,TRUE)", S(u"a1TRUE")},
    {u"=CONCAT(C1:C3,\"!\")", S(u"xyx!")},
    {u"=TEXTJOIN(\"-\",TRUE,A6:A8)", S(u"apple-Banana")},
    {u"=FIND(\"b\",\"abcb\",3)", N(4)},
    {u"=FIND(\"B\",\"abc\")", E(kValue)},
    {u"=SEARCH(\"B\",\"abc\")", N(2)},
    {u"=SEARCH(\"b?d\",\"abcd\")", N(2)},
    {u"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", S(u"a+b+c")},
    {u"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", S(u"a-b+c")},
    {u"=REPLACE(\"abcdef\",2,3,\"X\")", S(u"aXef")},
    {u"=REPT(\"ab\",3)", S(u"ababab")},
    {u"=VALUE(\"1e3\")", N(1000)},
    {u"=VALUE(\"abc\")", E(kValue)},
    {u"=TEXT(1234.567,\"#,##0.00\")", S(u"1,234.57")},
    {u"=TEXT(0.25,\"0%\")", S(u"25%")},
    {u"=TEXT(45000,\"yyyy-mm-dd\")", S(u"2023-03-15")},
    {u"=EXACT(\"a\",\"A\")", B(false)},
    {u"=CHAR(65)", S(u"A")},
    {u"=CODE(\"a\")", N(97)},
    {u"=FIXED(1234.567,1)", S(u"1,234.6")},
    // Lookup and reference.
    {u"=VLOOKUP(2,D1:E3,2,FALSE)", S(u"two")},
    {u"=VLOOKUP(2.5,D1:E3,2)", S(u"two")},
    {u"=VLOOKUP(9,D1:E3,2,FALSE)", E(kNA)},
    {u"=VLOOKUP(1,D1:E3,3,FALSE)", E(kRef)},
    {u"=HLOOKUP(\"y\",C2:C2,1,FALSE)", S(u"y")},
    {u"=MATCH(\"b*\",A7:A8,0)", N(2)},
    {u"=MATCH(\"BANANA\",A7:A8,0)", N(2)},
    {u"=MATCH(25,B1:B5)", N(2)},
    {u"=MATCH(25,B1:B5,0)", E(kNA)},
    {u"=MATCH(35,{50,40,30,20},-1)", N(2)},
    {u"=INDEX(B1:B5,3)", N(30)},
    {u"=INDEX(D1:E3,2,2)", S(u"two")},
    {u"=SUM(INDEX(D1:E3,0,1))", N(6)},
    {u"=INDEX({1,2;3,4},2,1)", N(3)},
    {u"=LOOKUP(2.5,D1:D3,E1:E3)", S(u"two")},
    {u"=XLOOKUP(\"three\",E1:E3,D1:D3)", N(3)},
    {u"=XLOOKUP(\"none\",E1:E3,D1:D3,\"missing\")", S(u"missing")},
    {u"=XLOOKUP(25,B1:B5,C1:C5,,-1)", S(u"y")},
    {u"=SUM(OFFSET(A1,1,1,2,1))", N(50)},
    {u"=INDIRECT(\"B\"&2)", N(20)},
    {u"=SUM(INDIRECT(\"Sheet2!A1:A2\"))", N(100)},
    {u"=INDIRECT(\"nonsense!!\")", E(kRef)},
    {u"=ADDRESS(2,3)", S(u"$C$2")},
    {u"=ADDRESS(2,28,4,TRUE,\"My Sheet\")", S(u"'My Sheet'!AB2")},
    {u"=ADDRESS(2,3,2,FALSE)", S(u"R2C[3]")},
    {u"=CHOOSE(2,\"a\",\"b\")", S(u"b")},
    {u"=CHOOSE(3,\"a\",\"b\")", E(kValue)},
    {u"=ROW(B7)", N(7)},
    {u"=COLUMN(C1:D1)", N(3)},
    {u"=ROWS(A1:B5)", N(5)},
    {u"=COLUMNS({1,2,3})", N(3)},
    // Date and time (1900 system).
    {u"=DATE(2024,2,29)", N(45351)},
    {u"=DATE(2024,14,1)", N(45689)},  // months roll into years
    {u"=DATE(1900,3,1)", N(61)},
    {u"=DAY(60)", N(29)},  // the 1900 leap day
    {u"=MONTH(60)", N(2)},
    {u"=YEAR(45351)", N(2024)},
    {u"=WEEKDAY(1)", N(1)},
    {u"=WEEKDAY(45351,2)", N(4)},
    {u"=EDATE(DATE(2024,1,31),1)", N(45351)},
    {u"=EOMONTH(DATE(2023,1,15),1)", N(44985)},
    {u"=TODAY()", N(46000)},
    {u"=NOW()", N(46000.75)},
    {u"=HOUR(0.75)", N(18)},
    {u"=TIME(12,30,0)", N(0.5208333333333334)},
    {u"=\"2024-02-29\"+0", N(45351)},
    {u"=DATEVALUE(\"3/15/2023\")", N(45000)},
    {u"=DAYS(\"2024-03-01\",\"2024-02-01\")", N(29)},
    {u"=DAYS360(DATE(2024,1,31),DATE(2024,3,31))", N(60)},
    {u"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))", N(23)},
    // Information.
    {u"=ISNUMBER(A1)", B(true)},
    {u"=ISNUMBER(A4)", B(false)},
    {u"=ISTEXT(A4)", B(true)},
    {u"=ISBLANK(A6)", B(true)},
    {u"=ISERROR(A9)", B(true)},
    {u"=ISNA(NA())", B(true)},
    {u"=ISERR(NA())", B(false)},
    {u"=ISLOGICAL(A5)", B(true)},
    {u"=ISREF(A1)", B(true)},
    {u"=N(TRUE)", N(1)},
    {u"=TYPE(\"a\")", N(2)},
    {u"=ERROR.TYPE(1/0)", N(2)},
    // Financial.
    {u"=PMT(0.1,2,1000)", N(-576.1904761904761)},
    {u"=PMT(0,10,1000)", N(-100)},
    {u"=FV(0.05,10,-100)", N(1257.7892535548839)},
    {u"=PV(0.05,10,-100)", N(772.1734929184818)},
    {u"=NPER(0.1,-576.1904761904761,1000)", N(2)},
    {u"=IPMT(0.1,2,2,1000)", N(-52.38095238095238)},
    {u"=PPMT(0.1,2,2,1000)", N(-523.8095238095237)},
    {u"=IPMT(0.1,2,2,1000,0,1)", N(-47.61904761904762)},
    {u"=NPV(0.1,100,100)", N(173.55371900826447)},
    {u"=IRR({-100,60,60})", N(0.13066238629180732)},
    {u"=RATE(2,-576.1904761904761,1000)", N(0.1)},
    {u"=SLN(1000,100,9)", N(100)},
    {u"=DDB(1000,100,5,1)", N(400)},
    {u"=DB(1000,100,5,1)", N(369)},
    {u"=SYD(1000,100,5,1)", N(300)},
    // Unknown functions and names.
    {u"=NOSUCHFUNCTION(1)", E(kName)},
    {u"=undefined_name+1", E(kName)},
    {u"=_xlfn.CONCAT(\"a\",\"b\")", S(u"ab")},
};

TEST(FormulaValues, EachFormulaGivesItsValue)
{
    TCalcTestBook book(3);
    FillSheet(book);
    int row = 0;
    for (const TCase& c : kCases)
        book.Set(formula::CellAddressText({static_cast<uint32_t>(row++), 25}), std::u16string(c.Formula));
    book.Recalculate();
    row = 0;
    for (const TCase& c : kCases) {
        const TFormulaResult got = book.Result(formula::CellAddressText({static_cast<uint32_t>(row++), 25}));
        const std::string text(c.Formula, c.Formula + std::char_traits<char16_t>::length(c.Formula));
        EXPECT_EQ(static_cast<int>(got.Kind), static_cast<int>(c.Expected.Kind)) << text;
        if (got.Kind != c.Expected.Kind) continue;
        if (got.Kind == TFormulaResultKind::Number) {
            EXPECT_NEAR(got.Number, c.Expected.Number, 1e-9 * std::max(1.0, std::fabs(c.Expected.Number))) << text;
        } else {
            EXPECT_EQ(got, c.Expected) << text;
        }
    }
}

}  // namespace
}  // namespace varnex::testing
