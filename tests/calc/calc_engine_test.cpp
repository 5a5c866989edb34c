// The recalculation as a whole: order, circular references, names, budget and what the summary counts.
#include <gtest/gtest.h>

#include <string>

#include "calc_test_book.h"

namespace varnex::testing {
namespace {

std::u16string Text(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string A(int row) { return Text("A" + std::to_string(row)); }

TEST(CalcEngine, ComputesEachCellAfterTheCellsItReads)
{
    TCalcTestBook book;
    // Each cell reads the one below it, so the sheet order is the wrong order.
    for (int row = 1; row < 100; ++row) book.Set(A(row), Text("=A" + std::to_string(row + 1) + "+1"));
    book.Set(A(100), 1.0);
    book.Set(u"B1", u"=SUM(A1:A100)");
    const TRecalcSummary summary = book.Recalculate();
    EXPECT_EQ(book.Result(u"A1"), TFormulaResult::FromNumber(100));
    EXPECT_EQ(book.Result(u"B1"), TFormulaResult::FromNumber(5050));
    EXPECT_EQ(summary.Computed, 100u);
    EXPECT_EQ(summary.Errors, 0u);
}

TEST(CalcEngine, AMillionDeepChainNeedsNoDeepStack)
{
    TCalcTestBook book;
    constexpr int kRows = 1'000'000;
    book.Set(u"A1", u"=A2+1");
    for (int row = 2; row < kRows; ++row) book.Set(A(row), Text("=A" + std::to_string(row + 1) + "+1"));
    book.Set(A(kRows), 0.0);
    const TRecalcSummary summary = book.Recalculate();
    EXPECT_EQ(book.Result(u"A1"), TFormulaResult::FromNumber(kRows - 1));
    EXPECT_EQ(summary.Computed, static_cast<uint64_t>(kRows - 1));
}

TEST(CalcEngine, KeepsStoredResultsUnlessAskedForAll)
{
    TCalcTestBook book;
    book.Set(u"A1", 2.0);
    book.Book.Sheet(0).Cells.SetFormulaCell(1, 0, 0, u"=A1*2", TFormulaResult::FromNumber(99), 255,
                                            book.Book.Globals.SST);
    book.Set(u"A3", u"=A2+1");
    EXPECT_EQ(book.Recalculate().Computed, 1u);
    EXPECT_EQ(book.Result(u"A2"), TFormulaResult::FromNumber(99));
    EXPECT_EQ(book.Result(u"A3"), TFormulaResult::FromNumber(100));
    EXPECT_EQ(book.Recalculate(true).Computed, 2u);
    EXPECT_EQ(book.Result(u"A2"), TFormulaResult::FromNumber(4));
    EXPECT_EQ(book.Result(u"A3"), TFormulaResult::FromNumber(5));
}

TEST(CalcEngine, CircularReferencesGiveAnErrorAndNameTheirCells)
{
    TCalcTestBook book;
    book.Set(u"A1", u"=B1+1");
    book.Set(u"B1", u"=C1+1");
    book.Set(u"C1", u"=A1+1");
    book.Set(u"D1", u"=D1");             // reads itself
    book.Set(u"E1", u"=IFERROR(A1,7)");  // only depends on the cycle
    book.Set(u"F1", u"=SUM(F2:F3)");
    book.Set(u"F2", u"=F1");
    const TRecalcSummary summary = book.Recalculate();
    for (const char16_t* cell : {u"A1", u"B1", u"C1", u"D1", u"F1", u"F2"})
        EXPECT_EQ(book.Result(cell), TFormulaResult::FromError(kCircularError)) << std::u16string(cell).size();
    EXPECT_EQ(book.Result(u"E1"), TFormulaResult::FromNumber(7));
    ASSERT_EQ(summary.Circular.size(), 6u);
    EXPECT_EQ(CellPositionText(book.Book, summary.Circular[0]), u"Sheet1!A1");
    EXPECT_EQ(CellPositionText(book.Book, summary.Circular[5]), u"Sheet1!F2");
}

TEST(CalcEngine, IteratesCircularReferencesWhenTheWorkbookAsks)
{
    TCalcTestBook book;
    book.Book.Globals.CalcOptions.Iteration = true;
    book.Book.Globals.CalcOptions.Count = 100;
    book.Book.Globals.CalcOptions.Delta = 1e-12;
    // x = 1 + x/2 converges to 2.
    book.Set(u"A1", u"=1+A1/2");
    book.Set(u"B1", u"=A1*10");
    const TRecalcSummary summary = book.Recalculate();
    EXPECT_NEAR(book.Result(u"A1").Number, 2.0, 1e-9);
    EXPECT_NEAR(book.Result(u"B1").Number, 20.0, 1e-8);
    EXPECT_TRUE(summary.Circular.empty());
}

TEST(CalcEngine, DynamicReferencesWaitForTheCellsTheyReach)
{
    TCalcTestBook book;
    book.Set(u"A1", u"=INDIRECT(\"B\"&1)*2");
    book.Set(u"B1", u"=C1+1");
    book.Set(u"C1", 4.0);
    book.Set(u"D1", u"=SUM(OFFSET(B1,0,0,1,2))");
    book.Set(u"E1", u"=INDIRECT(\"E1\")");  // a cycle found only while computing
    const TRecalcSummary summary = book.Recalculate();
    EXPECT_EQ(book.Result(u"A1"), TFormulaResult::FromNumber(10));
    EXPECT_EQ(book.Result(u"D1"), TFormulaResult::FromNumber(9));
    EXPECT_EQ(book.Result(u"E1"), TFormulaResult::FromError(kCircularError));
    EXPECT_EQ(summary.Circular.size(), 1u);
}

TEST(CalcEngine, DefinedNamesOfWorkbookAndSheet)
{
    TCalcTestBook book(2);
    book.Set(0, u"A1", 5.0);
    book.Set(1, u"A1", 7.0);
    book.Book.Globals.Names.push_back({u"Rate", 0, u"=Sheet1!$A$1", false});
    book.Book.Globals.Names.push_back({u"Rate", 2, u"=Sheet2!$A$1", false});  // Sheet2's own
    book.Book.Globals.Names.push_back({u"Twice", 0, u"=Rate*2", false});
    book.Book.Globals.Names.push_back({u"Loop1", 0, u"=Loop2", false});
    book.Book.Globals.Names.push_back({u"Loop2", 0, u"=Loop1", false});
    book.Set(0, u"B1", u"=rate+1");
    book.Set(1, u"B1", u"=Rate+1");
    book.Set(0, u"B2", u"=Twice");
    book.Set(0, u"B3", u"=Loop1");
    book.Book.Globals.Names.push_back({u"One", 0, u"=One+Two", false});
    book.Book.Globals.Names.push_back({u"Two", 0, u"=Two*One", false});
    book.Set(0, u"B5", u"=One+Two");
    book.Set(0, u"A2", u"=B1*0+3");  // a formula the name reads would be computed first
    book.Book.Globals.Names.push_back({u"Later", 0, u"=Sheet1!$A$2", false});
    book.Set(0, u"B4", u"=Later*2");
    book.Recalculate();
    EXPECT_EQ(book.Result(0, u"B1"), TFormulaResult::FromNumber(6));
    EXPECT_EQ(book.Result(1, u"B1"), TFormulaResult::FromNumber(8));
    EXPECT_EQ(book.Result(0, u"B2"), TFormulaResult::FromNumber(10));
    EXPECT_EQ(book.Result(0, u"B3"), TFormulaResult::FromError(TFlxFormulaErrorValue::ErrName));
    EXPECT_EQ(book.Result(0, u"B4"), TFormulaResult::FromNumber(6));
    EXPECT_EQ(book.Result(0, u"B5"), TFormulaResult::FromError(TFlxFormulaErrorValue::ErrName));
}

TEST(CalcEngine, ASpentBudgetEndsTheRecalculationWithErrors)
{
    TCalcTestBook book;
    book.Budget = 10'000;
    for (int row = 1; row <= 200; ++row) book.Set(A(row), u"=SUM(B:B)+COUNT(C1:C1000)");
    for (int row = 1; row <= 1000; ++row) book.Set(u"B" + A(row).substr(1), 1.0);
    const TRecalcSummary summary = book.Recalculate();
    EXPECT_TRUE(summary.BudgetSpent);
    EXPECT_EQ(summary.Computed, 200u);
    EXPECT_EQ(book.Result(A(200)), TFormulaResult::FromError(TFlxFormulaErrorValue::ErrNum));
}

TEST(CalcEngine, CountsUnknownFunctionsAndUnreadableFormulas)
{
    TCalcTestBook book;
    book.Set(u"A1", u"=FOO(1)+FOO(2)");
    book.Set(u"A2", u"=bar()");
    book.Set(u"A3", u"=1+");
    const TRecalcSummary summary = book.Recalculate();
    EXPECT_EQ(summary.UnknownFunctionCalls, 3u);
    EXPECT_EQ(summary.UnknownFunctions, (std::vector<std::u16string>{u"FOO", u"BAR"}));
    EXPECT_EQ(summary.Unparsed, 1u);
    EXPECT_EQ(summary.Computed, 2u);
    EXPECT_EQ(summary.Errors, 2u);
}

TEST(CalcEngine, ArrayArgumentsWorkElementByElement)
{
    TCalcTestBook book;
    for (int row = 1; row <= 4; ++row) book.Set(A(row), static_cast<double>(row));
    book.Set(u"B1", u"=SUMPRODUCT(LEN(A1:A4&\"ab\"))");
    book.Set(u"B2", u"=SUMPRODUCT((A1:A4>1)*(A1:A4<4))");
    book.Set(u"B3", u"=INDEX(A1:A4*10,3)");
    book.Set(u"B4", u"=SUM({1,2;3,4}*2)");
    book.Recalculate();
    EXPECT_EQ(book.Result(u"B1"), TFormulaResult::FromNumber(12));
    EXPECT_EQ(book.Result(u"B2"), TFormulaResult::FromNumber(2));
    EXPECT_EQ(book.Result(u"B3"), TFormulaResult::FromNumber(30));
    EXPECT_EQ(book.Result(u"B4"), TFormulaResult::FromNumber(20));
}

TEST(CalcEngine, RepeatedLookupsIntoOneRangeAgreeWithASearch)
{
    TCalcTestBook book(2);
    for (int row = 1; row <= 500; ++row) {
        book.Set(1, A(row), static_cast<double>(row * 3));
        book.Set(1, u"B" + A(row).substr(1), Text("v" + std::to_string(row)));
    }
    for (int row = 1; row <= 300; ++row)
        book.Set(0, A(row), Text("=VLOOKUP(" + std::to_string(row) + ",Sheet2!A:B,2,FALSE)"));
    book.Recalculate();
    for (int row = 1; row <= 300; ++row) {
        const TFormulaResult r = book.Result(0, A(row));
        if (row % 3 == 0) EXPECT_EQ(r, TFormulaResult::FromString(Text("v" + std::to_string(row / 3)))) << row;
        else EXPECT_EQ(r, TFormulaResult::FromError(TFlxFormulaErrorValue::ErrNA)) << row;
    }
}

// A book whose formulas read A1 in every way a formula can (directly, through others, in an area, from
// another sheet, through a name) beside formulas that do not read it, and a volatile one.
void FillReadersOfA1(TCalcTestBook& book, double a1)
{
    book.Book.Globals.Names.push_back({u"Twice", 0, u"=Sheet1!$A$1*2", false});
    book.Set(0, u"A1", a1);
    for (int row = 2; row <= 6; ++row) book.Set(0, A(row), static_cast<double>(row));
    book.Set(0, u"B1", u"=A1*2");
    book.Set(0, u"B2", u"=B1+1");
    book.Set(0, u"B3", u"=SUM(A1:A6)");
    book.Set(0, u"B4", u"=Sheet2!A1+1");
    book.Set(1, u"A1", u"=Sheet1!B2*10");
    book.Set(0, u"B5", u"=Twice");
    book.Set(0, u"C1", u"=A2*3");
    book.Set(0, u"C2", u"=SUM(A2:A6)");
    book.Set(0, u"C3", u"=NOW()");
    book.Set(0, u"C4", u"=C3+1");
    book.Set(0, u"C5", u"=SUM(D:D)+COUNT(9:9)");
}

void ExpectSameResults(const TCalcTestBook& book, const TCalcTestBook& expected)
{
    for (int sheet = 0; sheet < 2; ++sheet)
        for (const char16_t* cell : {u"A1", u"B1", u"B2", u"B3", u"B4", u"B5", u"C1", u"C2", u"C3", u"C4", u"C5"})
            EXPECT_EQ(book.Result(sheet, cell), expected.Result(sheet, cell))
                << sheet << " " << static_cast<char>(cell[0]) << static_cast<char>(cell[1]);
}

TEST(CalcEngine, AfterAChangeComputesOnlyTheFormulasThatReadIt)
{
    TCalcTestBook book(2);
    FillReadersOfA1(book, 1.0);
    TCalcEngine engine(book.Book);
    EXPECT_EQ(engine.Recalculate(book.Request()).Computed, 11u);

    book.Set(0, u"A1", 10.0);
    engine.MarkChanged({0, 0, 0});
    // B1, B2, B3, B5, Sheet2!A1 and B4 read A1; NOW() and C4 are computed by every recalculation.
    EXPECT_EQ(engine.Recalculate(book.Request()).Computed, 8u);
    TCalcTestBook expected(2);
    FillReadersOfA1(expected, 10.0);
    expected.Recalculate();
    ExpectSameResults(book, expected);

    // A changed formula is computed itself, then its readers; without volatile formulas nothing else is.
    book.Set(0, u"B1", u"=A1*3");
    engine.MarkChanged({0, 0, 1});
    TRecalcRequest request = book.Request();
    request.Volatile = false;
    EXPECT_EQ(engine.Recalculate(request).Computed, 4u);
    expected.Set(0, u"B1", u"=A1*3");
    expected.Recalculate(true);
    ExpectSameResults(book, expected);

    // Marks are forgotten once computed; a change to an empty cell no formula reads computes nothing.
    engine.MarkChanged({0, 50, 50});
    EXPECT_EQ(engine.Recalculate(request).Computed, 0u);
    engine.MarkAllChanged();
    EXPECT_EQ(engine.Recalculate(request).Computed, 11u);
}

TEST(CalcEngine, AChangeReachesTheReadersOfAPendingFormulaAndOfACycle)
{
    TCalcTestBook book;
    book.Set(u"A1", 1.0);
    book.Book.Sheet(0).Cells.SetFormulaCell(0, 1, 0, u"=C1*2", TFormulaResult::FromNumber(99), 255,
                                            book.Book.Globals.SST);
    book.Set(u"C1", u"=A1+1");  // no result yet: B1, which reads it, is computed again
    book.Set(u"D1", u"=E1+A1");
    book.Set(u"E1", u"=D1");
    TCalcEngine engine(book.Book);
    const TRecalcSummary summary = engine.Recalculate(book.Request());
    EXPECT_EQ(summary.Computed, 4u);
    EXPECT_EQ(book.Result(u"B1"), TFormulaResult::FromNumber(4));
    EXPECT_EQ(summary.Circular.size(), 2u);
    book.Set(u"A1", 5.0);
    engine.MarkChanged({0, 0, 0});
    const TRecalcSummary again = engine.Recalculate(book.Request());
    EXPECT_EQ(again.Computed, 4u);
    EXPECT_EQ(book.Result(u"B1"), TFormulaResult::FromNumber(12));
    EXPECT_EQ(book.Result(u"D1"), TFormulaResult::FromError(kCircularError));
}

void SetArrayFormula(TCalcTestBook& book, std::u16string_view range, const std::u16string& text)
{
    ASSERT_TRUE(book.SetArrayFormula(range, text));
}

TEST(CalcEngine, ArrayFormulasFillTheirRangeElementByElement)
{
    TCalcTestBook book;
    for (int row = 1; row <= 3; ++row) {
        book.Set(A(row), static_cast<double>(row));
        book.Set(u"C" + A(row).substr(1), static_cast<double>(10 * row));
    }
    SetArrayFormula(book, u"B1:B3", u"=A1:A3*2");
    SetArrayFormula(book, u"D1", u"=SUM(A1:A3*C1:C3)");     // one cell: the sum of the products
    SetArrayFormula(book, u"E1:F2", u"=TRANSPOSE(A1:A2)");  // a row repeated down the range
    SetArrayFormula(book, u"G1:G4", u"=A1:A3");             // a reference; the fourth cell is past it
    SetArrayFormula(book, u"H1:I1", u"=7");                 // a single value fills the range
    book.Set(u"J1", u"=B3+SUM(B1:B3)");                     // reads the cells of the range
    book.Set(u"J2", u"=A2:A3*2");                           // an ordinary formula intersects the range
    const TRecalcSummary summary = book.Recalculate();
    const std::vector<std::pair<const char16_t*, TFormulaResult>> expected = {
        {u"B1", TFormulaResult::FromNumber(2)},  {u"B2", TFormulaResult::FromNumber(4)},
        {u"B3", TFormulaResult::FromNumber(6)},  {u"D1", TFormulaResult::FromNumber(140)},
        {u"E1", TFormulaResult::FromNumber(1)},  {u"F1", TFormulaResult::FromNumber(2)},
        {u"E2", TFormulaResult::FromNumber(1)},  {u"F2", TFormulaResult::FromNumber(2)},
        {u"G3", TFormulaResult::FromNumber(3)},  {u"G4", TFormulaResult::FromError(TFlxFormulaErrorValue::ErrNA)},
        {u"H1", TFormulaResult::FromNumber(7)},  {u"I1", TFormulaResult::FromNumber(7)},
        {u"J1", TFormulaResult::FromNumber(18)}, {u"J2", TFormulaResult::FromNumber(4)},
    };
    for (const auto& [cell, result] : expected)
        EXPECT_EQ(book.Result(cell), result) << static_cast<char>(cell[0]) << static_cast<char>(cell[1]);
    EXPECT_EQ(summary.Computed, 16u);  // every cell of the ranges, and J1, J2
    EXPECT_EQ(summary.Errors, 1u);

    // A change to a cell the array reads computes the array again, and the formulas that read its cells.
    TCalcEngine engine(book.Book);
    book.Set(u"A3", 5.0);
    engine.MarkChanged({0, 2, 0});
    TRecalcRequest request = book.Request();
    request.Volatile = false;
    engine.Recalculate(request);
    EXPECT_EQ(book.Result(u"B3"), TFormulaResult::FromNumber(10));
    EXPECT_EQ(book.Result(u"J1"), TFormulaResult::FromNumber(26));
    EXPECT_EQ(book.Result(u"D1"), TFormulaResult::FromNumber(200));
}

TEST(CalcEngine, VolatileFunctionsUseTheClockAndSeed)
{
    TCalcTestBook book;
    book.Set(u"A1", u"=RAND()");
    book.Set(u"A2", u"=RANDBETWEEN(1,6)");
    book.Book.Globals.Dates1904 = true;
    book.Set(u"A3", u"=TODAY()");
    book.Set(u"A4", u"=DATE(1904,1,2)");
    book.Recalculate();
    const double r = book.Result(u"A1").Number;
    EXPECT_TRUE(r >= 0 && r < 1);
    const double d = book.Result(u"A2").Number;
    EXPECT_TRUE(d >= 1 && d <= 6 && d == static_cast<int>(d));
    EXPECT_EQ(book.Result(u"A3"), TFormulaResult::FromNumber(46000 - 1462));
    EXPECT_EQ(book.Result(u"A4"), TFormulaResult::FromNumber(1));
}

}  // namespace
}  // namespace varnex::testing
