// Formula cells saved as .xls (FORMULA with its cached result, or the cached value when the format cannot
// hold the formula) and as .xlsx (<f> with <v>), then read back by our readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/errors.h"
#include "biff8_test_support.h"
#include "facade/xls_file.h"
#include "xls/biff8/biff8_records.h"
#include "xls/biff8/biff8_workbook_stream.h"

namespace varnex::biff8test {
namespace {

namespace fs = std::filesystem;

class FormulaWrite : public ::testing::Test {
protected:
    fs::path FDir;
    void SetUp() override
    {
        FDir = fs::temp_directory_path() / ("formula_write_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }
    void TearDown() override { fs::remove_all(FDir); }
    std::u16string Path(const std::string& name) const { return FromUtf8((FDir / name).string()); }
};

TFormulaResult Num(double v) { return TFormulaResult::FromNumber(v); }
TFormulaResult Text(std::u16string s) { return TFormulaResult::FromString(std::move(s)); }

struct TFormulaCase {
    int Row, Col;
    std::u16string Formula;
    TFormulaResult Result;
};

// Formulas the format holds, with every kind of cached result, on sheet 1 ("Data") of a two-sheet book.
const std::vector<TFormulaCase>& KeptFormulas()
{
    static const std::vector<TFormulaCase> cases = {
        {1, 3, u"=A1+B1*2", Num(7)},
        {2, 3, u"=IF(A1>1,\"big\",\"small\")", Text(u"small")},
        {3, 3, u"=A1=B1", TFormulaResult::FromBoolean(false)},
        {4, 3, u"=1/0", TFormulaResult::FromError(TFlxFormulaErrorValue::ErrDiv0)},
        {5, 3, u"=SUM('Other Sheet'!A1:B2)+Total", Num(100)},
        {6, 3, u"=IF(A1,\"\",\"x\")", Text(u"")},
        {7, 3, u"=NOW()", Num(46000.5)},
        {8, 3, u"=SUM('Data:Other Sheet'!A1)", Num(11)},
        {9, 3, u"=SUM({1,2;3,4})", Num(10)},
        {10, 3, u"=REPT(\"ab\",3000)", Text(std::u16string(3000, u'a') + std::u16string(3000, u'\u0416'))},
        {11, 3, u"=A1", {}},  // never calculated
        // Formula cells between numbers and blanks stay out of MULRK and MULBLANK runs.
        {12, 2, u"=A12*2", Num(2)},
        // Newer functions, through hidden names of their "_xlfn." names.
        {13, 3, u"=IFERROR(1/0,2)", Num(2)},
        {14, 3, u"=_xlfn.CONCAT(\"a\",B1)", Text(u"a3")},
        {15, 3, u"=_xlfn.TEXTJOIN(\"-\",TRUE,A1:B1)", Text(u"1-3")},
    };
    return cases;
}

void MakeBook(TXlsFile& file)
{
    file.NewFile(2);
    file.SetActiveSheet(2);
    file.SetSheetName(u"Other Sheet");
    file.SetCellValue(1, 1, TCellValue::FromNumber(10));
    file.SetActiveSheet(1);
    file.SetSheetName(u"Data");
    file.SetCellValue(1, 1, TCellValue::FromNumber(1));
    file.SetCellValue(1, 2, TCellValue::FromNumber(3));
    file.SetNamedRange({u"Total", 0, u"=Data!$A$1:$A$5", false});
    file.SetCellValue(12, 1, TCellValue::FromNumber(1));
    file.SetCellValue(12, 3, TCellValue::FromNumber(3));
    for (const TFormulaCase& c : KeptFormulas())
        file.SetCellValue(c.Row, c.Col, TCellValue::FromFormula(c.Formula, c.Result));
    // Manual calculation without a calculation on save: the results stay as they were set.
    file.Workbook().Globals.CalcOptions.Mode = 0;
    file.Workbook().Globals.CalcOptions.SaveRecalc = false;
}

// An empty result is read back from .xls as an empty text: the format has no other mark for it.
TFormulaResult AsReadFromXls(const TFormulaResult& r) { return r.Kind == TFormulaResultKind::Empty ? Text(u"") : r; }

TEST_F(FormulaWrite, XlsKeepsFormulaTextsAndCachedResults)
{
    TXlsFile out;
    MakeBook(out);
    out.Save(Path("book.xls"));
    EXPECT_EQ(out.FormulasSavedAsValues(), 0u);

    TXlsFile in;
    in.Open(Path("book.xls"));
    for (const TFormulaCase& c : KeptFormulas()) {
        const TCellValue v = in.GetCellValue(c.Row, c.Col);
        ASSERT_EQ(v.Kind, TCellType::Formula) << ToUtf8(c.Formula);
        EXPECT_EQ(ToUtf8(v.Formula), ToUtf8(c.Formula));
        EXPECT_EQ(v.FormulaResult, AsReadFromXls(c.Result)) << ToUtf8(c.Formula);
    }
    EXPECT_EQ(in.GetCellValue(12, 1), TCellValue::FromNumber(1));
    EXPECT_EQ(in.GetCellValue(12, 3), TCellValue::FromNumber(3));
    EXPECT_EQ(in.Workbook().Globals.Names.size(), 1u);
}

TEST_F(FormulaWrite, XlsxKeepsFormulaTextsAndCachedResults)
{
    TXlsFile out;
    MakeBook(out);
    out.Save(Path("book.xlsx"));
    TXlsFile in;
    in.Open(Path("book.xlsx"));
    for (const TFormulaCase& c : KeptFormulas()) {
        const TCellValue v = in.GetCellValue(c.Row, c.Col);
        ASSERT_EQ(v.Kind, TCellType::Formula) << ToUtf8(c.Formula);
        EXPECT_EQ(ToUtf8(v.Formula), ToUtf8(c.Formula));
        EXPECT_EQ(v.FormulaResult, c.Result) << ToUtf8(c.Formula);
    }
    // .xlsx -> .xls -> .xlsx keeps every formula text and result.
    in.Save(Path("again.xls"));
    TXlsFile xls;
    xls.Open(Path("again.xls"));
    xls.Save(Path("again.xlsx"));
    TXlsFile back;
    back.Open(Path("again.xlsx"));
    for (const TFormulaCase& c : KeptFormulas()) {
        const TCellValue v = back.GetCellValue(c.Row, c.Col);
        EXPECT_EQ(ToUtf8(v.Formula), ToUtf8(c.Formula));
        EXPECT_EQ(v.FormulaResult, AsReadFromXls(c.Result)) << ToUtf8(c.Formula);
    }
}

TEST_F(FormulaWrite, FormulasTheFormatCannotHoldBecomeTheirValues)
{
    TXlsFile out(1, true);
    out.SetCellValue(1, 1, TCellValue::FromFormula(u"=IFERROR(1/0,2)", Num(2)));
    out.SetCellValue(2, 1, TCellValue::FromFormula(u"=_xlfn.CONCAT(\"a\",\"b\")", Text(u"ab")));
    out.SetCellValue(3, 1, TCellValue::FromFormula(u"=Table1[@Qty]>0", TFormulaResult::FromBoolean(true)));
    out.SetCellValue(
        4, 1, TCellValue::FromFormula(u"=SUM(A1:A70000)", TFormulaResult::FromError(TFlxFormulaErrorValue::ErrNA)));
    out.SetCellValue(5, 1, TCellValue::FromFormula(u"=[1]Sheet1!A1", {}));
    out.SetCellValue(6, 1, TCellValue::FromFormula(u"=A1*2", Num(4)));
    // Manual calculation without a calculation on save: the results stay as they were set.
    out.Workbook().Globals.CalcOptions.Mode = 0;
    out.Workbook().Globals.CalcOptions.SaveRecalc = false;
    out.Save(Path("values.xls"));
    EXPECT_EQ(out.FormulasSavedAsValues(), 3u);

    TXlsFile in;
    in.Open(Path("values.xls"));
    // Newer functions are held through hidden names of their "_xlfn." names and read back as they were written.
    EXPECT_EQ(ToUtf8(in.GetCellValue(1, 1).Formula), "=IFERROR(1/0,2)");
    EXPECT_EQ(ToUtf8(in.GetCellValue(2, 1).Formula), "=_xlfn.CONCAT(\"a\",\"b\")");
    EXPECT_EQ(in.GetCellValue(3, 1), TCellValue::FromBoolean(true));
    EXPECT_EQ(in.GetCellValue(4, 1), TCellValue::FromError(TFlxFormulaErrorValue::ErrNA));
    EXPECT_EQ(in.GetCellValue(5, 1), TCellValue::Empty());
    EXPECT_EQ(in.GetCellValue(6, 1), TCellValue::FromFormula(u"=A1*2", Num(4)));

    // A later save that keeps every formula reports none.
    out.SetCellValue(1, 1, TCellValue::FromNumber(2));
    out.SetCellValue(2, 1, TCellValue::FromNumber(2));
    out.SetCellValue(3, 1, TCellValue::FromNumber(2));
    out.SetCellValue(4, 1, TCellValue::FromNumber(2));
    out.SetCellValue(5, 1, TCellValue::FromNumber(2));
    out.Save(Path("kept.xls"));
    EXPECT_EQ(out.FormulasSavedAsValues(), 0u);
}

TEST(FormulaWriteRecords, TextResultFollowsItsFormulaAsString)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromFormula(u"=\"a\"&\"b\"", Text(u"ab")));
    file.SetCellValue(1, 2, TCellValue::FromFormula(u"=NOW()", Num(1)));
    std::vector<TRecord> records =
        Written([&](IDataStream& out) { biff8::WriteWorkbookStream(out, file.Workbook(), {}); });
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].Id == 0x0006) {
            cells.push_back(Hex(records[i].Data));
            if (i + 1 < records.size()) cells.push_back(biff8::RecordName(records[i + 1].Id).data());
        }
    ASSERT_EQ(cells.size(), 4u);
    // Row, column, XF, text result marker, options (the result is current: no calculation on load), chn, cce,
    // tokens; STRING after it.
    EXPECT_EQ(cells[0], "00 00 00 00 0F 00 00 00 00 00 00 00 FF FF 00 00 00 00 00 00 09 00 "
                        "17 01 00 61 17 01 00 62 08");
    EXPECT_EQ(cells[1], "STRING");
    // A volatile formula is recalculated always.
    EXPECT_EQ(cells[2].substr(42, 5), "01 00");
    // No defined names and no 3-D references: no SUPBOOK or EXTERNSHEET.
    for (const TRecord& r : records) EXPECT_NE(r.Id, 0x01AE);
}

// The options of a FORMULA: always calculated when volatile, and marked when its cell is aligned as a fill or
// centred across the selection; never a calculation on load.
TEST(FormulaWriteRecords, OptionsFollowTheFormulaAndItsAlignment)
{
    const struct {
        const char16_t* Formula;
        THFlxAlignment Alignment;
        std::uint16_t Options;
    } cases[] = {
        {u"=1+1", THFlxAlignment::General, 0x0000},          {u"=1+1", THFlxAlignment::Fill, 0x0004},
        {u"=1+1", THFlxAlignment::CenterContinuous, 0x0004}, {u"=1+1", THFlxAlignment::Center, 0x0000},
        {u"=RAND()", THFlxAlignment::General, 0x0001},       {u"=RAND()", THFlxAlignment::Fill, 0x0005},
    };
    TXlsFile file(1, true);
    TWorkbook& book = file.Workbook();
    std::uint32_t row = 0;
    for (const auto& c : cases) {
        TXFRecord format;
        format.HAlignment = c.Alignment;
        const int xf = book.Globals.CellXFs.Append(format);
        book.Sheet(0).Cells.SetFormulaCell(row++, 0, static_cast<std::uint32_t>(xf), c.Formula, Num(1), 255,
                                           book.Globals.SST);
    }
    const std::vector<TRecord> formulas =
        OfId(Written([&](IDataStream& out) { biff8::WriteWorkbookStream(out, book, {}); }), 0x0006);
    ASSERT_EQ(formulas.size(), std::size(cases));
    for (std::size_t i = 0; i < formulas.size(); ++i)
        EXPECT_EQ(U16(formulas[i].Data, 14), cases[i].Options) << ToUtf8(cases[i].Formula) << " case " << i;
}

}  // namespace
// Hostile formula texts each cost only their own cell: saved as its cached value, never a crash or a hang,
// whatever the depth of the chain or nesting they describe.
TEST_F(FormulaWrite, HostileFormulasBecomeTheirValues)
{
    auto repeat = [](std::u16string_view s, size_t n) {
        std::u16string out;
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::u16string texts[] = {
        u"=1" + repeat(u"+1", 99999),                               // 100,000-term chain
        u"=" + repeat(u"(", 100000) + u"1" + repeat(u")", 100000),  // 100,000 nested parentheses
        u"=\"" + repeat(u"x", 8191) + u"\"",                        // 8,193 characters
        u"=SUM(" + repeat(u"1,", 99999) + u"1)",                    // 100,000 arguments
        u"=" + repeat(u"-", 100000) + u"1",                         // deep unary chain
        u"={" + repeat(u"1,", 99999) + u"1}",                       // huge array constant
        u"=1" + repeat(u"+1", 4000),                                // within the text limit, past the record's
    };
    // Deep but within every limit: written, and read back to the same text.
    const std::u16string kept[] = {u"=" + repeat(u"-", 8000) + u"1",
                                   u"=" + repeat(u"SUM(", 60) + u"1" + repeat(u")", 60)};
    TXlsFile out(1, true);
    int row = 1;
    for (const std::u16string& text : texts) out.SetCellValue(row++, 1, TCellValue::FromFormula(text, Num(7)));
    for (const std::u16string& text : kept) out.SetCellValue(row++, 1, TCellValue::FromFormula(text, Num(7)));
    // Manual calculation without a calculation on save: the results stay as they were set.
    out.Workbook().Globals.CalcOptions.Mode = 0;
    out.Workbook().Globals.CalcOptions.SaveRecalc = false;
    out.Save(Path("hostile.xls"));
    EXPECT_EQ(out.FormulasSavedAsValues(), std::size(texts));
    TXlsFile in;
    in.Open(Path("hostile.xls"));
    for (int r = 1; r <= int(std::size(texts)); ++r) EXPECT_EQ(in.GetCellValue(r, 1), TCellValue::FromNumber(7)) << r;
    for (const std::u16string& text : kept)
        EXPECT_EQ(in.GetCellValue(row - int(std::size(kept)) + int(&text - kept), 1).Formula, text);
}

}  // namespace varnex::biff8test
