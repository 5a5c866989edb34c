// Distributions, statistical tests and database functions: values known in closed form, inverses that
// undo their distributions, and the criteria range's rules.
#include <gtest/gtest.h>

#include <cmath>

#include "calc_test_book.h"
#include "workbook/formula/formula_address.h"

namespace varnex::testing {
namespace {

TFormulaResult N(double v) { return TFormulaResult::FromNumber(v); }
TFormulaResult S(std::u16string v) { return TFormulaResult::FromString(std::move(v)); }
TFormulaResult E(TFlxFormulaErrorValue v) { return TFormulaResult::FromError(v); }
constexpr auto kValue = TFlxFormulaErrorValue::ErrValue;
constexpr auto kNum = TFlxFormulaErrorValue::ErrNum;
constexpr auto kNA = TFlxFormulaErrorValue::ErrNA;
constexpr auto kDiv0 = TFlxFormulaErrorValue::ErrDiv0;

struct TCase {
    const char16_t* Formula;
    TFormulaResult Expected;
};

// Computes each formula in column Z of a book that fill() prepared, and compares within 1e-12 relative.
template <size_t N, class F>
void ExpectValues(const TCase (&cases)[N], F&& fill)
{
    TCalcTestBook book;
    fill(book);
    for (size_t row = 0; row < N; ++row)
        book.Set(formula::CellAddressText({static_cast<uint32_t>(row), 25}), std::u16string(cases[row].Formula));
    book.Recalculate();
    for (size_t row = 0; row < N; ++row) {
        const TCase& c = cases[row];
        const TFormulaResult got = book.Result(formula::CellAddressText({static_cast<uint32_t>(row), 25}));
        const std::string text(c.Formula, c.Formula + std::char_traits<char16_t>::length(c.Formula));
        ASSERT_EQ(static_cast<int>(got.Kind), static_cast<int>(c.Expected.Kind)) << text;
        if (got.Kind == TFormulaResultKind::Number)
            EXPECT_NEAR(got.Number, c.Expected.Number, 1e-12 * std::max(1.0, std::fabs(c.Expected.Number))) << text;
        else EXPECT_EQ(got, c.Expected) << text;
    }
}

const TCase kDistributions[] = {
    // Values in closed form.
    {u"=NORMSDIST(0)", N(0.5)},
    {u"=NORMDIST(1,0,1,FALSE)", N(std::exp(-0.5) / std::sqrt(2 * M_PI))},
    {u"=CHIDIST(3,2)", N(std::exp(-1.5))},  // two degrees of freedom: exp(-x/2)
    {u"=TDIST(1,1,2)", N(0.5)},             // one degree of freedom: the Cauchy distribution
    {u"=TINV(0.5,1)", N(1)},
    {u"=FDIST(1,5,5)", N(0.5)},
    {u"=BETADIST(0.5,2,2)", N(0.5)},
    {u"=GAMMADIST(2,1,1,TRUE)", N(1 - std::exp(-2.0))},
    {u"=EXPONDIST(0.2,10,TRUE)", N(1 - std::exp(-2.0))},
    {u"=WEIBULL(1,1,1,TRUE)", N(1 - std::exp(-1.0))},
    {u"=BINOMDIST(6,10,0.5,FALSE)", N(210.0 / 1024)},
    {u"=BINOMDIST(10,10,0.5,TRUE)", N(1)},
    {u"=POISSON(2,5,FALSE)", N(12.5 * std::exp(-5.0))},
    {u"=POISSON(1,5,TRUE)", N(6 * std::exp(-5.0))},
    {u"=HYPGEOMDIST(1,4,8,20)", N(8.0 * 220 / 4845)},
    {u"=NEGBINOMDIST(0,3,0.5)", N(0.125)},
    {u"=CRITBINOM(6,0.5,0.75)", N(4)},
    {u"=GAMMALN(5)", N(std::log(24.0))},
    {u"=FISHER(0.5)", N(std::atanh(0.5))},
    {u"=STANDARDIZE(42,40,1.5)", N(4.0 / 3)},
    {u"=CONFIDENCE(0.05,1,1)", N(1.959963984540054)},
    // Inverses undo their distributions, also far in the tails.
    {u"=NORMSINV(NORMSDIST(-7.5))", N(-7.5)},
    {u"=NORMINV(NORMDIST(3,1,2,TRUE),1,2)", N(3)},
    {u"=CHIINV(CHIDIST(7.3,5),5)", N(7.3)},
    {u"=CHIINV(CHIDIST(150,4),4)", N(150)},
    {u"=TINV(TDIST(2.5,7,2),7)", N(2.5)},
    {u"=FINV(FDIST(3.2,4,9),4,9)", N(3.2)},
    {u"=BETAINV(BETADIST(0.3,2,5),2,5)", N(0.3)},
    {u"=GAMMAINV(GAMMADIST(4,3,2,TRUE),3,2)", N(4)},
    {u"=LOGINV(LOGNORMDIST(2,0.5,1.2),0.5,1.2)", N(2)},
    {u"=_xlfn.T.INV(_xlfn.T.DIST(-1.2,6,TRUE),6)", N(-1.2)},
    {u"=_xlfn.F.INV(_xlfn.F.DIST(0.8,3,7,TRUE),3,7)", N(0.8)},
    // Arguments outside the domain.
    {u"=NORMDIST(1,0,0,TRUE)", E(kNum)},
    {u"=NORMSINV(0)", E(kNum)},
    {u"=CHIDIST(-1,2)", E(kNum)},
    {u"=CHIDIST(1,0.5)", E(kNum)},
    {u"=TDIST(1,2,3)", E(kNum)},
    {u"=BINOMDIST(11,10,0.5,TRUE)", E(kNum)},
    {u"=FISHER(1)", E(kNum)},
    {u"=GAMMALN(0)", E(kNum)},
    {u"=_xlfn.GAMMA(-2)", E(kNum)},
    {u"=NORMSDIST(\"x\")", E(kValue)},
    // Tests.
    {u"=CHITEST({10,20},{15,15})", N(std::erfc(std::sqrt(10.0 / 3) / M_SQRT2))},  // one degree of freedom
    {u"=CHITEST({1,2},{1;2})", E(kNA)},
    {u"=TTEST({1,2,3},{1,2,3},2,2)", N(1)},
    {u"=TTEST({1,2},{3,4},2,4)", E(kNum)},
    {u"=TTEST({1},{3},2,2)", E(kDiv0)},
    // Variances 1 and 4 with 2 and 2 degrees of freedom: F(2,2) puts 0.2 below 1/4; both tails: 0.4.
    {u"=FTEST({1,2,3},{2,4,6})", N(0.4)},
};

TEST(FunctionFamilies, DistributionsAndTests)
{
    ExpectValues(kDistributions, [](TCalcTestBook&) {});
}

// A database of trees in A1:C7 and criteria ranges beside it.
void FillTrees(TCalcTestBook& book)
{
    const char16_t* trees[] = {u"Apple", u"Pear", u"Cherry", u"Apple", u"Pear", u"Apple"};
    const double heights[] = {18, 12, 13, 14, 9, 8}, profits[] = {105, 96, 105, 75, 76.8, 45};
    book.Set(u"A1", u"Tree");
    book.Set(u"B1", u"Height");
    book.Set(u"C1", u"Profit");
    for (int i = 0; i < 6; ++i) {
        const std::u16string row = std::u16string(1, static_cast<char16_t>(u'2' + i));
        book.Set(u"A" + row, std::u16string(trees[i]));
        book.Set(u"B" + row, heights[i]);
        book.Set(u"C" + row, profits[i]);
    }
    // E1:F3: Apple taller than 10, or any Pear. H1:H2: names beginning with "Ch". J1:J3: an empty row.
    book.Set(u"E1", u"Tree");
    book.Set(u"F1", u"Height");
    book.Set(u"E2", u"Apple");
    book.Set(u"F2", u">10");
    book.Set(u"E3", u"Pear");
    book.Set(u"H1", u"tree");
    book.Set(u"H2", u"Ch");
    book.Set(u"J1", u"Profit");
    book.Set(u"J2", u">100");
    book.Set(u"L1", u"Nope");
    book.Set(u"L2", u"x");
}

const TCase kDatabase[] = {
    {u"=DSUM(A1:C7,\"Profit\",E1:F3)", N(105 + 96 + 75 + 76.8)},  // AND across a row, OR across rows
    {u"=DSUM(A1:C7,3,E1:F3)", N(105 + 96 + 75 + 76.8)},
    {u"=DCOUNT(A1:C7,,E1:F3)", N(4)},
    {u"=DCOUNTA(A1:C7,\"Tree\",J1:J2)", N(2)},
    {u"=DGET(A1:C7,\"Profit\",H1:H2)", N(105)},   // plain text matches what begins with it
    {u"=DGET(A1:C7,\"Tree\",J1:J2)", E(kNum)},    // two records
    {u"=DGET(A1:C7,\"Tree\",L1:L2)", E(kValue)},  // none: a field the database lacks
    {u"=DCOUNT(A1:C7,\"Profit\",J1:J3)", N(6)},   // an empty criteria row selects all
    {u"=DMAX(A1:C7,\"Height\",E1:F3)", N(18)},
    {u"=DMIN(A1:C7,\"Height\",E1:F3)", N(9)},
    {u"=DAVERAGE(A1:C7,\"Height\",E1:F3)", N((18 + 12 + 14 + 9) / 4.0)},
    {u"=DPRODUCT(A1:C7,\"Height\",J1:J2)", N(18 * 13)},
    {u"=DVARP(A1:C7,\"Height\",J1:J2)", N(6.25)},
    {u"=DSTDEV(A1:C7,\"Height\",H1:H2)", E(kDiv0)},
    {u"=DSUM(A1:C7,\"Nope\",E1:F3)", E(kValue)},
    {u"=DSUM(A1:C7,4,E1:F3)", E(kValue)},
    {u"=DSUM(A1:C7,\"Profit\",E1)", E(kValue)},  // criteria need a row of conditions
    {u"=DSUM(5,\"Profit\",E1:F3)", E(kValue)},
};

TEST(FunctionFamilies, DatabaseFunctionsSelectRecordsByCriteriaRows) { ExpectValues(kDatabase, FillTrees); }

const TCase kEngineering[] = {
    {u"=BIN2DEC(\"1111111111\")", N(-1)},  // ten digits are two's complement
    {u"=BIN2DEC(1100100)", N(100)},
    {u"=BIN2DEC(\"11111111111\")", E(kNum)},  // eleven digits
    {u"=BIN2DEC(\"102\")", E(kNum)},
    {u"=DEC2BIN(-512)", S(u"1000000000")},
    {u"=DEC2BIN(512)", E(kNum)},
    {u"=DEC2BIN(5,8)", S(u"00000101")},
    {u"=DEC2BIN(5,11)", E(kNum)},  // at most ten places
    {u"=DEC2BIN(5,2)", E(kNum)},
    {u"=DEC2HEX(-1)", S(u"FFFFFFFFFF")},
    {u"=HEX2DEC(\"8000000000\")", N(-549755813888)},
    {u"=HEX2BIN(\"1FF\")", S(u"111111111")},
    {u"=HEX2BIN(\"200\")", E(kNum)},
    {u"=OCT2HEX(\"7777777777\")", S(u"FFFFFFFFFF")},
    {u"=DELTA(2,2)", N(1)},
    {u"=GESTEP(-1)", N(0)},
    {u"=ERF(1)-ERF(0,1)", N(0)},
    {u"=ERFC(-1)", N(std::erfc(-1.0))},
    {u"=BESSELJ(-1,1)", N(-std::cyl_bessel_j(1.0, 1.0))},
    {u"=BESSELK(0,1)", E(kNum)},
    {u"=CONVERT(1,\"in\",\"mm\")", N(25.4)},
    {u"=CONVERT(-40,\"C\",\"F\")", N(-40)},
    {u"=CONVERT(1,\"Mibyte\",\"kibyte\")", N(1024)},
    {u"=CONVERT(1,\"km2\",\"m2\")", N(1e6)},  // a prefix squared
    {u"=CONVERT(1,\"ft\",\"l\")", E(kNA)},
    {u"=CONVERT(1,\"kft\",\"m\")", E(kNA)},  // no prefixes for feet
};

const TCase kCellInfo[] = {
    {u"=CELL(\"address\",B3)", S(u"$B$3")}, {u"=CELL(\"ADDRESS\",Sheet2!AA10:AB12)", S(u"Sheet2!$AA$10")},
    {u"=CELL(\"row\",C7:D9)", N(7)},        {u"=CELL(\"col\",C7:D9)", N(3)},
    {u"=CELL(\"contents\",A1)", S(u"x")},   {u"=CELL(\"type\",A1)", S(u"l")},
    {u"=CELL(\"type\",A2)", S(u"v")},       {u"=CELL(\"type\",A3)", S(u"b")},
    {u"=CELL(\"format\",A2)", S(u"G")},     {u"=CELL(\"width\",A2)", N(10)},  // the sheet's default width
    {u"=CELL(\"protect\",A2)", N(1)},       {u"=CELL(\"row\")", N(12)},       // the formula's own cell
    {u"=CELL(\"colour\",A1)", E(kValue)},   {u"=CELL(\"row\",5)", E(kValue)},
    {u"=INFO(\"numfile\")", N(2)},          {u"=INFO(\"recalc\")", S(u"Automatic")},
    {u"=INFO(\"system\")", S(u"pcdos")},    {u"=INFO(\"osversion\")", E(kNA)},
};

TEST(FunctionFamilies, CellAndInfo)
{
    ExpectValues(kCellInfo, [](TCalcTestBook& book) {
        book.AddSheet(u"Sheet2");
        book.Set(u"A1", u"x");
        book.Set(u"A2", 2.0);
    });
}

const TCase kMoreStatistics[] = {
    // Pairs by position; non-numbers drop their pair.
    {u"=CORREL({1,2,3},{2,4,6})", N(1)},
    {u"=SLOPE({2,4,\"x\",6},{1,2,9,3})", N(2)},
    {u"=INTERCEPT({3,5,7},{1,2,3})", N(1)},
    {u"=FORECAST(4,{3,5,7},{1,2,3})", N(9)},
    {u"=COVAR({1,2,3},{1,2,3})", N(2.0 / 3)},
    {u"=SUMXMY2({1,2},{3,5})", N(13)},
    {u"=CORREL({1,2},{1,2,3})", E(kNA)},
    {u"=SLOPE({1,2},{3,3})", E(kDiv0)},
    {u"=DEVSQ(1,2,3)", N(2)},
    {u"=HARMEAN(1,2,4)", N(3 / 1.75)},
    {u"=SKEW(1,2,3)", N(0)},
    {u"=TRIMMEAN({1,2,3,4,100},0.4)", N(3)},
    {u"=PERCENTRANK({1,2,3,4},2.5)", N(0.5)},
    {u"=PROB({1,2},{0.5,0.6},1)", E(kNum)},  // probabilities must add up to 1
    {u"=SUM(FREQUENCY({1,2,3,9},{2,5}))", N(4)},
    {u"=INDEX(FREQUENCY({1,2,3,9},{5,2}),1)", N(1)},  // counts come back in the bins' order
    {u"=PERMUT(5,2)", N(20)},
    {u"=_xlfn.PERCENTILE.EXC({4,1,3,2},0.3)", N(1.5)},  // rank 0.3 * (4 + 1)
    {u"=_xlfn.QUARTILE.EXC({1,2,3,4,5,6,7},3)", N(6)},
    {u"=_xlfn.PERCENTILE.EXC({1,2,3},0.8)", E(kNum)},  // rank 3.2 past the last
    {u"=INDEX(MMULT({1,2;3,4},{1;1}),2)", N(7)},
    {u"=MDETERM({2,0;0,3})", N(6)},
    {u"=SUM(MINVERSE({2,0;0,4}))", N(0.75)},
    {u"=MDETERM({1,2})", E(kValue)},
    // Investments, text, dates.
    {u"=ISPMT(0.1,1,2,100)", N(-5)},
    {u"=VDB(1000,0,4,0,4)", N(1000)},   // the whole life writes off everything
    {u"=VDB(1000,0,4,0,0.5)", N(250)},  // half of the first period's 500
    {u"=MIRR({-100,121},0.1,0.1)", N(0.21)},
    {u"=DOLLAR(1234.5)", S(u"$1,234.50")},
    {u"=ROMAN(1994)", S(u"MCMXCIV")},
    {u"=ASC(DBCS(\"Ab 1\"))", S(u"Ab 1")},
    {u"=DATEDIF(DATE(2020,1,31),DATE(2020,3,1),\"M\")", N(1)},
    {u"=DATEDIF(DATE(2020,1,31),DATE(2020,3,1),\"MD\")", N(1)},
    {u"=_xlfn.ISOWEEKNUM(DATE(2021,1,3))", N(53)},
    {u"=_xlfn.FLOOR.MATH(-5.5,2)", N(-6)},
    {u"=_xlfn.CEILING.MATH(-5.5,2)", N(-4)},
    {u"=SUM(_xlfn.SEQUENCE(3,2,10,-1))", N(45)},
    {u"=_xlfn.SEQUENCE(5000,5000)", E(kNum)},  // larger than an array may be
    {u"=_xlfn.TEXTBEFORE(\"a-b-c\",\"-\",2)", S(u"a-b")},
    {u"=_xlfn.TEXTAFTER(\"a-b-c\",\"-\",-1)", S(u"c")},
    {u"=_xlfn.TEXTAFTER(\"aXb\",\"x\",1,1)", S(u"b")},
    {u"=_xlfn.TEXTBEFORE(\"abc\",\"-\")", E(kNA)},
    {u"=_xlfn.TEXTBEFORE(\"abc\",\"-\",1,0,1)", S(u"abc")},
    {u"=_xlfn.TEXTBEFORE(\"abc\",\"-\",1,0,0,\"none\")", S(u"none")},
    {u"=_xlfn.NUMBERVALUE(\"1.234,5\",\",\",\".\")", N(1234.5)},
    {u"=_xlfn.FORMULATEXT(Z1)", S(u"=CORREL({1,2,3},{2,4,6})")},
    // Least-squares fits: y = 2x + 1 and y = 2^x exactly.
    {u"=INDEX(LINEST({1,9,5,7},{0,4,2,3}),1)", N(2)},
    {u"=INDEX(LINEST({1,9,5,7},{0,4,2,3}),2)", N(1)},
    {u"=INDEX(LINEST({1,9,5,7},{0,4,2,3},TRUE,TRUE),3,1)", N(1)},  // r squared
    {u"=INDEX(TREND({1,9,5,7},{0,4,2,3},{5,8}),2)", N(17)},
    {u"=INDEX(LOGEST({2,4,8},{1,2,3}),1)", N(2)},
    {u"=INDEX(GROWTH({2,4,8},{1,2,3},{4}),1)", N(16)},
    {u"=LINEST({1,2},{3,3})", E(kNum)},  // x without spread
    {u"=LOGEST({1,-2},{1,2})", E(kNum)},
};

TEST(FunctionFamilies, MoreStatisticsInvestmentsTextAndDates)
{
    ExpectValues(kMoreStatistics, [](TCalcTestBook&) {});
}

TEST(FunctionFamilies, SubtotalLeavesOutSubtotals)
{
    TCalcTestBook book;
    book.Set(u"A1", 1.0);
    book.Set(u"A2", 2.0);
    book.Set(u"A3", u"=SUBTOTAL(9,A1:A2)");
    book.Set(u"A4", u"=SUM(A1:A3)");
    book.Set(u"B1", u"=SUBTOTAL(9,A1:A4)");  // 1 + 2 + 6: A3 left out, A4 is a plain sum
    book.Set(u"B2", u"=SUBTOTAL(101,A1:A2)");
    book.Set(u"B3", u"=SUBTOTAL(12,A1:A2)");
    book.Book.Sheet(0).Cells.EnsureRow(1, 255).Record.Hidden = true;
    book.Set(u"B4", u"=SUBTOTAL(109,A1:A2)");  // row 2 hidden
    book.Set(u"B5", u"=SUBTOTAL(9,A1:A2)");
    book.Recalculate();
    EXPECT_EQ(book.Result(u"A3"), N(3));
    EXPECT_EQ(book.Result(u"B1"), N(9));
    EXPECT_EQ(book.Result(u"B3"), E(kValue));
    EXPECT_EQ(book.Result(u"B4"), N(1));
    EXPECT_EQ(book.Result(u"B5"), N(3));
}

TEST(FunctionFamilies, EngineeringFunctions)
{
    ExpectValues(kEngineering, [](TCalcTestBook&) {});
}

// A1:A5 ascending numbers with a repeat, B1:B5 texts, C1:C5 descending numbers; E1:F5 a table of names
// (one in two letter cases) and numbers.
void FillLookupData(TCalcTestBook& book)
{
    const double ascending[] = {5, 10, 10, 20, 40}, descending[] = {40, 20, 10, 10, 5}, numbers[] = {3, 1, 3, 2, 5};
    const char16_t* texts[] = {u"Pear", u"apple", u"Apple", u"fig", u"kiwi"};
    const char16_t* names[] = {u"b", u"a", u"B", u"c", u"a"};
    for (int i = 0; i < 5; ++i) {
        const std::u16string row(1, static_cast<char16_t>(u'1' + i));
        book.Set(u"A" + row, ascending[i]);
        book.Set(u"B" + row, std::u16string(texts[i]));
        book.Set(u"C" + row, descending[i]);
        book.Set(u"E" + row, std::u16string(names[i]));
        book.Set(u"F" + row, numbers[i]);
    }
}

const TCase kXMatch[] = {
    {u"=_xlfn.XMATCH(10,A1:A5)", N(2)},
    {u"=_xlfn.XMATCH(10,A1:A5,0,-1)", N(3)},  // from the last
    {u"=_xlfn.XMATCH(15,A1:A5,-1)", N(2)},    // the next smaller, the first of equal ones
    {u"=_xlfn.XMATCH(15,A1:A5,1)", N(4)},
    {u"=_xlfn.XMATCH(50,A1:A5,1)", E(kNA)},
    {u"=_xlfn.XMATCH(4,A1:A5,-1)", E(kNA)},
    {u"=_xlfn.XMATCH(\"APPLE\",B1:B5)", N(2)},
    {u"=_xlfn.XMATCH(\"a*\",B1:B5)", E(kNA)},  // wildcards only in match mode 2
    {u"=_xlfn.XMATCH(\"a*\",B1:B5,2)", N(2)},
    {u"=_xlfn.XMATCH(\"a*\",B1:B5,2,-1)", N(3)},
    {u"=_xlfn.XMATCH(\"?ear\",B1:B5,2)", N(1)},
    {u"=_xlfn.XMATCH(\"pear\",B1:B5,1)", N(1)},
    {u"=_xlfn.XMATCH(3,{1,2,3})", N(3)},
    // Binary searches, ascending and descending.
    {u"=_xlfn.XMATCH(20,A1:A5,0,2)", N(4)},
    {u"=_xlfn.XMATCH(10,A1:A5,0,2)", N(2)},
    {u"=_xlfn.XMATCH(25,A1:A5,-1,2)", N(4)},
    {u"=_xlfn.XMATCH(25,A1:A5,1,2)", N(5)},
    {u"=_xlfn.XMATCH(3,A1:A5,-1,2)", E(kNA)},
    {u"=_xlfn.XMATCH(50,A1:A5,-1,2)", N(5)},
    {u"=_xlfn.XMATCH(15,C1:C5,-1,-2)", N(3)},
    {u"=_xlfn.XMATCH(15,C1:C5,1,-2)", N(2)},
    {u"=_xlfn.XMATCH(5,C1:C5,0,-2)", N(5)},
    {u"=_xlfn.XMATCH(6,C1:C5,0,-2)", E(kNA)},
    // Modes out of range, wildcards in a binary search, a two-dimensional range, an error to look up.
    {u"=_xlfn.XMATCH(1,A1:A5,3)", E(kValue)},
    {u"=_xlfn.XMATCH(1,A1:A5,0,0)", E(kValue)},
    {u"=_xlfn.XMATCH(\"a*\",B1:B5,2,2)", E(kValue)},
    {u"=_xlfn.XMATCH(1,A1:C5)", E(kValue)},
    {u"=_xlfn.XMATCH(1/0,A1:A5)", E(kDiv0)},
    // XLOOKUP shares the search.
    {u"=_xlfn.XLOOKUP(25,A1:A5,C1:C5,,1,2)", N(5)},
    {u"=_xlfn.XLOOKUP(25,A1:A5,C1:C5,,3)", E(kValue)},
};

TEST(FunctionFamilies, XMatchSearchesByMatchAndSearchMode) { ExpectValues(kXMatch, FillLookupData); }

const TCase kDynamicArrays[] = {
    // UNIQUE: lines compared whole, texts without letter case, in the order they first appear.
    {u"=ROWS(_xlfn.UNIQUE(E1:E5))", N(3)},
    {u"=INDEX(_xlfn.UNIQUE(E1:E5),3)", S(u"c")},
    {u"=ROWS(_xlfn.UNIQUE(E1:F5))", N(4)},
    {u"=INDEX(_xlfn.UNIQUE(E1:E5,FALSE,TRUE),1)", S(u"c")},  // the only name met once
    {u"=COLUMNS(_xlfn.UNIQUE({1,1,2},TRUE))", N(2)},
    {u"=ROWS(_xlfn.UNIQUE({1,1,2},FALSE))", N(1)},  // one row
    {u"=_xlfn.UNIQUE({1;1},FALSE,TRUE)", E(kNA)},   // nothing met once
    // FILTER: rows by a column of conditions, columns by a row.
    {u"=ROWS(_xlfn._xlws.FILTER(E1:F5,F1:F5>1))", N(4)},
    {u"=INDEX(_xlfn._xlws.FILTER(E1:F5,F1:F5>1),3,1)", S(u"c")},
    {u"=SUM(_xlfn._xlws.FILTER(F1:F5,E1:E5=\"a\"))", N(6)},
    {u"=COLUMNS(_xlfn._xlws.FILTER({1,2,3},{TRUE,FALSE,2}))", N(2)},
    {u"=_xlfn._xlws.FILTER(E1:E5,F1:F5>5,\"none\")", S(u"none")},
    {u"=_xlfn._xlws.FILTER(E1:E5,F1:F5>5)", E(kNA)},
    {u"=_xlfn._xlws.FILTER(E1:E5,F1:F4>1)", E(kValue)},
    {u"=_xlfn._xlws.FILTER(E1:E5,F1:F5/(F1:F5-1)>0)", E(kDiv0)},
    {u"=_xlfn._xlws.FILTER(E1:E5,E1:E5)", E(kValue)},
    // SORT: by one or more positions, each ascending or descending; equal lines keep their order.
    {u"=INDEX(_xlfn._xlws.SORT(F1:F5),5)", N(5)},
    {u"=INDEX(_xlfn._xlws.SORT(F1:F5,1,-1),5)", N(1)},
    {u"=INDEX(_xlfn._xlws.SORT(E1:F5,{1,2},{1,-1}),1,2)", N(5)},
    {u"=INDEX(_xlfn._xlws.SORT(E1:F5,{1,2},{1,-1}),4,1)", S(u"B")},
    {u"=INDEX(_xlfn._xlws.SORT(E1:F5,2,-1),2,1)", S(u"b")},
    {u"=INDEX(_xlfn._xlws.SORT({3,1,2},1,1,TRUE),1,1)", N(1)},
    {u"=INDEX(_xlfn._xlws.SORT({\"b\",TRUE,2,\"A\"},1,1,TRUE),1,2)", S(u"A")},  // numbers, texts, booleans
    {u"=_xlfn._xlws.SORT(F1:F5,2)", E(kValue)},
    {u"=_xlfn._xlws.SORT(F1:F5,1,0)", E(kValue)},
    {u"=_xlfn._xlws.SORT(E1:F5,{1,2},{1,-1,1})", E(kValue)},
};

TEST(FunctionFamilies, UniqueFilterAndSortReturnArrays) { ExpectValues(kDynamicArrays, FillLookupData); }

TEST(FunctionFamilies, ArrayFormulasShowTheElementsOfDynamicArrays)
{
    TCalcTestBook book;
    FillLookupData(book);
    ASSERT_TRUE(book.SetArrayFormula(u"H1:H4", u"=_xlfn._xlws.SORT(_xlfn.UNIQUE(E1:E5))"));
    ASSERT_TRUE(book.SetArrayFormula(u"I1:J2", u"=_xlfn._xlws.FILTER(E1:F5,E1:E5=\"a\")"));
    book.Recalculate();
    EXPECT_EQ(book.Result(u"H1"), S(u"a"));
    EXPECT_EQ(book.Result(u"H2"), S(u"b"));
    EXPECT_EQ(book.Result(u"H3"), S(u"c"));
    EXPECT_EQ(book.Result(u"H4"), E(kNA));  // past the array
    EXPECT_EQ(book.Result(u"I2"), S(u"a"));
    EXPECT_EQ(book.Result(u"J1"), N(1));
    EXPECT_EQ(book.Result(u"J2"), N(5));
}

TEST(FunctionFamilies, AggregateLeavesOutWhatItsOptionsSay)
{
    TCalcTestBook book(2);
    book.Set(u"A1", 1.0);
    book.Set(u"A2", 2.0);
    book.Set(u"A3", u"=1/0");
    book.Set(u"A4", u"=SUBTOTAL(9,A1:A2)");
    book.Set(u"A5", 4.0);
    book.Book.Sheet(0).Cells.EnsureRow(4, 255).Record.Hidden = true;  // row 5
    book.Set(u"A6", u"=_xlfn.AGGREGATE(9,4,A1:A2)");
    // Column B: the formula, column C: the value expected.
    const std::pair<const char16_t*, TFormulaResult> cases[] = {
        {u"=_xlfn.AGGREGATE(9,0,A1:A6)", E(kDiv0)},  // the error counts
        {u"=_xlfn.AGGREGATE(9,4,A1:A6)", E(kDiv0)},
        {u"=_xlfn.AGGREGATE(9,2,A1:A6)", N(7)},  // 1 + 2 + 4: no error, no nested totals
        {u"=_xlfn.AGGREGATE(9,3,A1:A6)", N(3)},  // nor the hidden row
        {u"=_xlfn.AGGREGATE(9,6,A1:A6)", N(13)},
        {u"=_xlfn.AGGREGATE(9,7,A1:A6)", N(9)},
        {u"=_xlfn.AGGREGATE(9,,A1:A2,A5)", N(7)},  // options left out: 0
        {u"=_xlfn.AGGREGATE(4,6,A1:A6)", N(4)},
        {u"=_xlfn.AGGREGATE(2,4,A1:A6)", N(5)},  // COUNT skips the error
        {u"=_xlfn.AGGREGATE(3,5,A1:A6)", N(5)},  // COUNTA counts it
        {u"=_xlfn.AGGREGATE(1,7,A1:A6)", N(2.25)},
        {u"=_xlfn.AGGREGATE(12,6,A1:A6)", N(3)},
        {u"=_xlfn.AGGREGATE(14,6,A1:A6,2)", N(3)},
        {u"=_xlfn.AGGREGATE(15,3,A1:A6,1)", N(1)},
        {u"=_xlfn.AGGREGATE(14,6,A1:A2/{1;0},1)", N(1)},  // an array computed element by element
        {u"=_xlfn.AGGREGATE(14,4,A1:A2/{1;0},1)", E(kDiv0)},
        {u"=_xlfn.AGGREGATE(13,6,{1,2,2,3})", N(2)},
        {u"=_xlfn.AGGREGATE(16,6,{1,2,3,4},0.5)", N(2.5)},
        {u"=_xlfn.AGGREGATE(17,6,{1,2,3,4},1)", N(1.75)},
        {u"=_xlfn.AGGREGATE(18,6,{1,2,3,4},0.4)", N(2)},  // rank 0.4 * (4 + 1)
        {u"=_xlfn.AGGREGATE(19,6,{1,2,3,4},1)", N(1.25)},
        {u"=_xlfn.AGGREGATE(18,6,{1,2,3,4},0.1)", E(kNum)},  // rank below the first
        {u"=_xlfn.AGGREGATE(19,6,{1,2,3,4},4)", E(kNum)},
        {u"=_xlfn.AGGREGATE(14,6,A1:A6)", E(kValue)},  // k missing
        {u"=_xlfn.AGGREGATE(20,0,A1:A6)", E(kValue)},
        {u"=_xlfn.AGGREGATE(9,8,A1:A6)", E(kValue)},
        {u"=_xlfn.AGGREGATE(9,4,Sheet1:Sheet2!A1)", E(kValue)},  // 3-D
        {u"=SUBTOTAL(9,A1:A2,A6)", N(3)},                        // a nested AGGREGATE is left out
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        book.Set(formula::CellAddressText({static_cast<uint32_t>(i), 1}), std::u16string(cases[i].first));
    book.Recalculate();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::u16string& text = cases[i].first;
        EXPECT_EQ(book.Result(formula::CellAddressText({static_cast<uint32_t>(i), 1})), cases[i].second)
            << std::string(text.begin(), text.end());
    }
}

const TCase kNumberWords[] = {
    // The concise forms of ROMAN: each allows smaller numerals before a larger one.
    {u"=ROMAN(499,0)", S(u"CDXCIX")},
    {u"=ROMAN(499,1)", S(u"LDVLIV")},
    {u"=ROMAN(499,2)", S(u"XDIX")},
    {u"=ROMAN(499,3)", S(u"VDIV")},
    {u"=ROMAN(499,4)", S(u"ID")},
    {u"=ROMAN(499,FALSE)", S(u"ID")},
    {u"=ROMAN(499,TRUE)", S(u"CDXCIX")},
    {u"=ROMAN(1999,4)", S(u"MIM")},
    {u"=ROMAN(1990,1)", S(u"MLMXL")},
    {u"=ROMAN(45,1)", S(u"VL")},
    {u"=ROMAN(8,4)", S(u"VIII")},
    {u"=ROMAN(0,2)", S(u"")},
    {u"=ROMAN(10,5)", E(kValue)},
    // BAHTTEXT: baht and satang in Thai words.
    {u"=BAHTTEXT(1234)", S(u"หนึ่งพันสองร้อยสามสิบสี่บาทถ้วน")},
    {u"=BAHTTEXT(120.75)", S(u"หนึ่งร้อยยี่สิบบาทเจ็ดสิบห้าสตางค์")},
    {u"=BAHTTEXT(0.75)", S(u"เจ็ดสิบห้าสตางค์")},
    {u"=BAHTTEXT(0)", S(u"ศูนย์บาทถ้วน")},
    {u"=BAHTTEXT(21.01)", S(u"ยี่สิบเอ็ดบาทหนึ่งสตางค์")},
    {u"=BAHTTEXT(-11)", S(u"ลบสิบเอ็ดบาทถ้วน")},
    {u"=BAHTTEXT(1)", S(u"หนึ่งบาทถ้วน")},
    {u"=BAHTTEXT(2500000)", S(u"สองล้านห้าแสนบาทถ้วน")},
    {u"=BAHTTEXT(11000000)", S(u"สิบเอ็ดล้านบาทถ้วน")},
    {u"=BAHTTEXT(1.005)", S(u"หนึ่งบาทหนึ่งสตางค์")},  // rounded to satang
    {u"=BAHTTEXT(\"x\")", E(kValue)},
};

TEST(FunctionFamilies, RomanFormsAndBahtText)
{
    ExpectValues(kNumberWords, [](TCalcTestBook&) {});
}

}  // namespace
}  // namespace varnex::testing
