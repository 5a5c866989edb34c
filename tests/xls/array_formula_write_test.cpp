// Array formulas saved as .xls: each cell of the range a FORMULA pointing at the first cell, an ARRAY with the
// range and its expression after the first; read back as the same range, text and results of each cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/errors.h"
#include "biff8_read_support.h"
#include "biff8_test_support.h"
#include "facade/xls_file.h"
#include "support/engine_error.h"
#include "workbook/formula/formula_address.h"
#include "xls/biff8/biff8_workbook_stream.h"

namespace varnex::biff8test {
namespace {

namespace fs = std::filesystem;

TFormulaResult Num(double v) { return TFormulaResult::FromNumber(v); }
TFormulaResult Text(std::u16string s) { return TFormulaResult::FromString(std::move(s)); }

TArrayFormulaRange RangeOf(std::u16string_view text)
{
    const formula::TCellRange r = *formula::ParseCellRange(text);
    return {r.First.Row, r.Last.Row, static_cast<std::uint16_t>(r.First.Col), static_cast<std::uint16_t>(r.Last.Col)};
}

struct TArrayCase {
    const char16_t* Range;
    const char16_t* Formula;
    std::vector<TFormulaResult> Results;  // row by row
};

// Over A1:A3 = 1, 2, 3 and B1:B3 = 10, 20, 30.
const std::vector<TArrayCase>& ArrayCases()
{
    static const std::vector<TArrayCase> cases = {
        {u"D1", u"=SUM(A1:A3*B1:B3)", {Num(140)}},
        {u"E1:E3", u"=A1:A3*2", {Num(2), Num(4), Num(6)}},
        {u"F1:H1", u"=TRANSPOSE(A1:A3)", {Num(1), Num(2), Num(3)}},
        {u"E5:F6", u"=A1:B2*10", {Num(10), Num(100), Num(20), Num(200)}},
        {u"H3:H4", u"=A1:A2&\"x\"", {Text(u"1x"), Text(u"2x")}},  // text results: a STRING after the ARRAY
        {u"J1:J2", u"=A1:A2+RAND()*0", {Num(1), Num(2)}},         // volatile
    };
    return cases;
}

struct TPlain {
    const char16_t* Cell;
    const char16_t* Formula;
    TFormulaResult Result;
};

// Ordinary formulas beside and between the ranges.
const std::vector<TPlain>& Plains()
{
    static const std::vector<TPlain> cells = {
        {u"D2", u"=SUM(E1:E3)", Num(12)},
        {u"I1", u"=F1+G1", Num(3)},
        {u"E4", u"=E3*2", Num(12)},
        {u"G5", u"=A1:A3*2", Num(4)},  // not an array formula: the row's element of the column
    };
    return cells;
}

void SetFormula(TWorkbook& book, std::uint32_t row, std::uint16_t col, const std::u16string& text, TFormulaResult r)
{
    book.Sheet(0).Cells.SetFormulaCell(row, col, 0, text, std::move(r), 255, book.Globals.SST);
}

void MakeBook(TXlsFile& file)
{
    for (int r = 1; r <= 3; ++r) {
        file.SetCellValue(r, 1, TCellValue::FromNumber(r));
        file.SetCellValue(r, 2, TCellValue::FromNumber(10 * r));
    }
    TWorkbook& book = file.Workbook();
    for (const TArrayCase& a : ArrayCases()) {
        const TArrayFormulaRange range = RangeOf(a.Range);
        ASSERT_TRUE(book.Sheet(0).Cells.AddArrayFormula(range));
        std::size_t i = 0;
        for (std::uint32_t r = range.FirstRow; r <= range.LastRow; ++r)
            for (std::uint16_t c = range.FirstCol; c <= range.LastCol; ++c)
                SetFormula(book, r, c, a.Formula, a.Results[i++]);
    }
    for (const TPlain& p : Plains()) {
        const formula::TCellRange at = *formula::ParseCellRange(p.Cell);
        SetFormula(book, at.First.Row, static_cast<std::uint16_t>(at.First.Col), p.Formula, p.Result);
    }
    // Manual calculation without a calculation on save: the results stay as they were set.
    book.Globals.CalcOptions.Mode = 0;
    book.Globals.CalcOptions.SaveRecalc = false;
}

// An .xls read back holds every range with its text in each cell and each cell's result; the ordinary
// formulas stay outside any range.
void ExpectArrays(const TWorkbook& book, const std::string& where)
{
    const TCellList& cells = book.Sheet(0).Cells;
    EXPECT_EQ(cells.ArrayFormulas().size(), ArrayCases().size()) << where;
    for (const TArrayCase& a : ArrayCases()) {
        const TArrayFormulaRange range = RangeOf(a.Range);
        const TArrayFormulaRange* got = cells.ArrayFormulaAt(range.FirstRow, range.FirstCol);
        ASSERT_NE(got, nullptr) << where << " " << ToUtf8(a.Range);
        EXPECT_EQ(*got, range) << where << " " << ToUtf8(a.Range);
        std::size_t i = 0;
        for (std::uint32_t r = range.FirstRow; r <= range.LastRow; ++r) {
            for (std::uint16_t c = range.FirstCol; c <= range.LastCol; ++c, ++i) {
                const TCell* cell = cells.Find(r, c);
                ASSERT_TRUE(cell && cell->Kind == TCellKind::Formula) << where << " " << ToUtf8(a.Range);
                EXPECT_EQ(ToUtf8(cells.Formulas().Text(cell->FormulaIndex)), ToUtf8(a.Formula)) << where;
                EXPECT_EQ(cells.FormulaResult(cell->FormulaIndex), a.Results[i])
                    << where << " " << ToUtf8(a.Range) << " element " << i;
            }
        }
    }
    for (const TPlain& p : Plains()) {
        const formula::TCellRange at = *formula::ParseCellRange(p.Cell);
        const auto col = static_cast<std::uint16_t>(at.First.Col);
        EXPECT_EQ(cells.ArrayFormulaAt(at.First.Row, col), nullptr) << where << " " << ToUtf8(p.Cell);
        const TCell* cell = cells.Find(at.First.Row, col);
        ASSERT_TRUE(cell && cell->Kind == TCellKind::Formula) << where << " " << ToUtf8(p.Cell);
        EXPECT_EQ(ToUtf8(cells.Formulas().Text(cell->FormulaIndex)), ToUtf8(p.Formula)) << where;
        EXPECT_EQ(cells.FormulaResult(cell->FormulaIndex), p.Result) << where << " " << ToUtf8(p.Cell);
    }
}

class ArrayFormulaWrite : public ::testing::Test {
protected:
    fs::path FDir;
    void SetUp() override
    {
        FDir = fs::temp_directory_path() / ("array_formula_write_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }
    std::u16string Path(const std::string& name) const { return FromUtf8((FDir / name).string()); }
};

TEST_F(ArrayFormulaWrite, XlsRoundTripsKeepRangesTextsAndResults)
{
    TXlsFile out(1, true);
    MakeBook(out);
    out.Save(Path("book.xls"));
    EXPECT_EQ(out.FormulasSavedAsValues(), 0u);

    // .xls -> model -> .xls -> model.
    TXlsFile in(1, true);
    in.Open(Path("book.xls"));
    ExpectArrays(in.Workbook(), "read from .xls");
    in.Workbook().Globals.CalcOptions.SaveRecalc = false;
    in.Save(Path("again.xls"));
    TXlsFile again;
    again.Open(Path("again.xls"));
    ExpectArrays(again.Workbook(), ".xls saved again");

    // .xlsx -> .xls -> .xlsx.
    out.Save(Path("book.xlsx"));
    TXlsFile xlsx(1, true);
    xlsx.Open(Path("book.xlsx"));
    xlsx.Workbook().Globals.CalcOptions.SaveRecalc = false;
    xlsx.Save(Path("from_xlsx.xls"));
    TXlsFile xls(1, true);
    xls.Open(Path("from_xlsx.xls"));
    ExpectArrays(xls.Workbook(), ".xlsx saved as .xls");
    xls.Workbook().Globals.CalcOptions.SaveRecalc = false;
    xls.Save(Path("back.xlsx"));
    TXlsFile back;
    back.Open(Path("back.xlsx"));
    ExpectArrays(back.Workbook(), ".xls saved as .xlsx");
}

TEST(ArrayFormulaRecords, CellsPointAtTheFirstWhichTheArrayRecordFollows)
{
    TXlsFile file(1, true);
    MakeBook(file);
    const std::vector<TRecord> records =
        Written([&](IDataStream& out) { biff8::WriteWorkbookStream(out, file.Workbook(), {}); });
    std::vector<std::string> column;  // E1:E3 and the records after each
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].Id == 0x0006 && U16(records[i].Data, 2) == 4 && U16(records[i].Data, 0) <= 2) {
            column.push_back(Hex(records[i].Data));
            column.push_back(Names({records[i + 1]}) + " " + Hex(records[i + 1].Data));
        }
    ASSERT_EQ(column.size(), 6u);
    // Row, column, XF, cached 2, options (no calculation on load), chn, cce, PtgExp to E1.
    EXPECT_EQ(column[0], "00 00 04 00 0F 00 00 00 00 00 00 00 00 40 00 00 00 00 00 00 05 00 01 00 00 04 00");
    // The range E1:E3, options, unused, cce, then A1:A3 as an array operand, 2, times.
    EXPECT_EQ(column[1], "ARRAY 00 00 02 00 04 04 00 00 00 00 00 00 0D 00 65 00 00 02 00 00 C0 00 C0 1E 02 00 05");
    EXPECT_EQ(column[2], "01 00 04 00 0F 00 00 00 00 00 00 00 10 40 00 00 00 00 00 00 05 00 01 00 00 04 00");
    EXPECT_EQ(column[4], "02 00 04 00 0F 00 00 00 00 00 00 00 18 40 00 00 00 00 00 00 05 00 01 00 00 04 00");
    EXPECT_EQ(column[5].substr(0, 7), "FORMULA");

    std::size_t arrays = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Id != 0x0221) continue;
        ++arrays;
        const TBytes& a = records[i].Data;
        const TBytes& anchor = records[i - 1].Data;
        ASSERT_EQ(records[i - 1].Id, 0x0006);
        // The FORMULA before it is the range's first cell.
        EXPECT_EQ(U16(anchor, 0), U16(a, 0));
        EXPECT_EQ(U16(anchor, 2), a[4]);
        // The volatile J1:J2 is always recalculated, in its ARRAY and in its cells; no other is.
        const bool isVolatile = a[4] == 9;
        EXPECT_EQ(U16(a, 6), isVolatile ? 1 : 0);
        EXPECT_EQ(U16(anchor, 14), isVolatile ? 1 : 0);
        // Operands of a value context are array operands: SUM over A1:A3*B1:B3 is an array call of SUM.
        if (a[4] == 3) {
            EXPECT_EQ(Hex(TBytes(a.begin() + 14, a.end())),
                      "65 00 00 02 00 00 C0 00 C0 65 00 00 02 00 01 C0 01 C0 05 62 01 04 00");
        }
    }
    EXPECT_EQ(arrays, ArrayCases().size());
    // Every ordinary formula is written without a calculation on load.
    for (const TRecord& r : OfId(records, 0x0006)) EXPECT_EQ(U16(r.Data, 14) & ~1, 0) << Hex(r.Data);
}

// Ranges the format cannot hold as one array formula: a cell of the range that is no longer a formula of the
// range's text makes each cell a formula of its own; a formula the format cannot hold leaves the results.
TEST(ArrayFormulaRecords, RangesNotWrittenAsArrays)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromNumber(1));
    file.SetCellValue(2, 1, TCellValue::FromNumber(2));
    TWorkbook& book = file.Workbook();
    TCellList& cells = book.Sheet(0).Cells;
    ASSERT_TRUE(cells.AddArrayFormula(RangeOf(u"B1:B2")));
    SetFormula(book, 0, 1, u"=A1:A2*2", Num(2));
    SetFormula(book, 1, 1, u"=A2*3", Num(6));  // changed on its own
    ASSERT_TRUE(cells.AddArrayFormula(RangeOf(u"C1:C2")));
    SetFormula(book, 0, 2, u"=A1:A2*2", Num(2));  // C2 left out
    ASSERT_TRUE(cells.AddArrayFormula(RangeOf(u"D1:D2")));
    SetFormula(book, 0, 3, u"=A1:A70000*2", Num(2));
    SetFormula(book, 1, 3, u"=A1:A70000*2", Num(4));
    TMemoryDataStream out;
    EXPECT_EQ(biff8::WriteWorkbookStream(out, book, {}), 2u);
    const std::vector<TRecord> records = ParseRecords(out.Bytes);
    EXPECT_TRUE(OfId(records, 0x0221).empty());
    std::vector<std::string> formulas;
    for (const TRecord& r : OfId(records, 0x0006)) formulas.push_back(Hex(TBytes(r.Data.begin() + 20, r.Data.end())));
    // B1, C1 and B2 with their own expressions.
    ASSERT_EQ(formulas.size(), 3u);
    EXPECT_EQ(formulas[0], "0D 00 45 00 00 01 00 00 C0 00 C0 1E 02 00 05");
    EXPECT_EQ(formulas[1], formulas[0]);
    EXPECT_EQ(formulas[2], "09 00 44 01 00 00 C0 1E 03 00 05");
    const std::unique_ptr<TWorkbook> read = ReadStreamBytes(out.Bytes);
    EXPECT_TRUE(read->Sheet(0).Cells.ArrayFormulas().empty());
    const TCell* d1 = read->Sheet(0).Cells.Find(0, 3);
    const TCell* d2 = read->Sheet(0).Cells.Find(1, 3);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->Kind, TCellKind::Number);
    EXPECT_EQ(d1->Number, 2);
    EXPECT_EQ(d2->Number, 4);
}

// An array range whose cells pass the format's grid fails as any cell there does.
TEST(ArrayFormulaRecords, RangePastTheLastColumnFails)
{
    TXlsFile file(1, true);
    TWorkbook& book = file.Workbook();
    ASSERT_TRUE(book.Sheet(0).Cells.AddArrayFormula({0, 0, 255, 256}));
    SetFormula(book, 0, 255, u"=1", Num(1));
    SetFormula(book, 0, 256, u"=1", Num(1));
    EXPECT_ENGINE_ERROR(Written([&](IDataStream& out) { biff8::WriteWorkbookStream(out, book, {}); }),
                        adapter_error::InvalidColumn);
}

// A sheet of another producer: a shared formula, an array formula and an ordinary formula read, written again
// and read back; the shared formula's cells become formulas of their own, the array keeps its range.
TEST(ArrayFormulaRecords, SharedArrayAndOrdinaryFormulasSideBySide)
{
    const auto formula = [](TStreamBytes& s, std::uint16_t row, std::uint16_t col, double v, const TBytes& rgce) {
        s.Rec(0x0006,
              TData().U16(row).U16(col).U16(1).F64(v).U16(0).U32(0).U16(std::uint16_t(rgce.size())).Bytes(rgce));
    };
    const auto exp = [](std::uint16_t row, std::uint16_t col) { return TData().U8(0x01).U16(row).U16(col).B; };
    TStreamBytes s;
    s.Globals({"Data"});
    s.Bof(0x0010);
    for (std::uint16_t r = 0; r < 3; ++r) s.Number(r, 0, r + 1);
    // B1:B3 =A1*2 shared (PtgRefN one column to the left), C1:C3 {=A1:A3*10}, D1 =B1+C3.
    for (std::uint16_t r = 0; r < 3; ++r) {
        formula(s, r, 1, 2.0 * (r + 1), exp(0, 1));
        if (r == 0)
            s.Rec(0x04BC,
                  TData().U16(0).U16(2).U8(1).U8(1).U8(0).U8(3).U16(9).U8(0x4C).U16(0).U16(0xC0FF).U8(0x1E).U16(2).U8(
                      0x05));
        formula(s, r, 2, 10.0 * (r + 1), exp(0, 2));
        if (r == 0)
            s.Rec(0x0221, TData()
                              .U16(0)
                              .U16(2)
                              .U8(2)
                              .U8(2)
                              .U16(0)
                              .U32(0)
                              .U16(13)
                              .U8(0x65)
                              .U16(0)
                              .U16(2)
                              .U16(0xC000)
                              .U16(0xC000)
                              .U8(0x1E)
                              .U16(10)
                              .U8(0x05));
    }
    formula(s, 0, 3, 32, TData().U8(0x44).U16(0).U16(0xC001).U8(0x44).U16(2).U16(0xC002).U8(0x03).B);
    s.Eof();

    const auto check = [](const TWorkbook& book, const std::string& where) {
        const TCellList& cells = book.Sheet(0).Cells;
        ASSERT_EQ(cells.ArrayFormulas().size(), 1u) << where;
        EXPECT_EQ(cells.ArrayFormulas()[0], RangeOf(u"C1:C3")) << where;
        for (std::uint32_t r = 0; r < 3; ++r) {
            const TCell* shared = cells.Find(r, 1);
            const TCell* array = cells.Find(r, 2);
            ASSERT_TRUE(shared && array && shared->Kind == TCellKind::Formula && array->Kind == TCellKind::Formula);
            EXPECT_EQ(ToUtf8(cells.Formulas().Text(shared->FormulaIndex)), "=A" + std::to_string(r + 1) + "*2")
                << where;
            EXPECT_EQ(cells.FormulaResult(shared->FormulaIndex), Num(2.0 * (r + 1))) << where;
            EXPECT_EQ(ToUtf8(cells.Formulas().Text(array->FormulaIndex)), "=A1:A3*10") << where;
            EXPECT_EQ(cells.FormulaResult(array->FormulaIndex), Num(10.0 * (r + 1))) << where;
        }
        const TCell* plain = cells.Find(0, 3);
        ASSERT_TRUE(plain && plain->Kind == TCellKind::Formula);
        EXPECT_EQ(ToUtf8(cells.Formulas().Text(plain->FormulaIndex)), "=B1+C3") << where;
        EXPECT_EQ(cells.FormulaResult(plain->FormulaIndex), Num(32)) << where;
    };
    const std::unique_ptr<TWorkbook> read = ReadStreamBytes(s.B);
    check(*read, "read");
    TMemoryDataStream out;
    biff8::WriteWorkbookStream(out, *read, {});
    check(*ReadStreamBytes(out.Bytes), "written again");

    // A read cut short after two rows keeps the part of the range above the cut.
    const std::unique_ptr<TWorkbook> cut = ReadStreamBytes(s.B, 2);
    ASSERT_EQ(cut->Sheet(0).Cells.ArrayFormulas().size(), 1u);
    EXPECT_EQ(cut->Sheet(0).Cells.ArrayFormulas()[0], RangeOf(u"C1:C2"));
}

}  // namespace
}  // namespace varnex::biff8test
