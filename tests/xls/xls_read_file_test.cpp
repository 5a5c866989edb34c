// Opening .xls files: our own writer's output read back, the stream choice in the compound file and
// the open dispatch.
#include "base/errors.h"
#include "biff8_read_support.h"
#include "facade/xls_file.h"
#include "ole2_test_support.h"
#include "support/engine_error.h"
#include "support/temp_folder.h"
#include "workbook/new_workbook.h"
#include "xls/read/xls_workbook_reader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace varnex::biff8test {
namespace {

namespace fs = std::filesystem;

class XlsReadFile : public varnex::testing::TTempFolderTest {
protected:
    void WriteFile(const std::string& name, const TBytes& bytes) const
    {
        std::ofstream out(FDir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

using varnex::testing::EngineErrorOf;

// A compound file holding the given root-level streams, each padded to leave the mini stream alone.
TBytes Compound(const std::vector<std::pair<std::u16string, TBytes>>& streams)
{
    ole2test::TCompoundBuilder b;
    std::vector<TBytes> entries;
    entries.push_back(ole2test::TCompoundBuilder::Entry(u"Root Entry", 5, kEndOfChain, 0, kNoStream, kNoStream,
                                                        streams.empty() ? kNoStream : 1));
    for (std::size_t i = 0; i < streams.size(); ++i) {
        TBytes data = streams[i].second;
        if (data.size() < 4096) data.resize(4096, 0);
        const std::uint32_t start = b.AddChain(data);
        // Names must be given in ascending directory order: each entry is the right sibling of the one
        // before.
        const std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNoStream;
        entries.push_back(ole2test::TCompoundBuilder::Entry(streams[i].first, 2, start,
                                                            static_cast<std::uint32_t>(data.size()), kNoStream, right));
    }
    b.AddDirectory(entries);
    return b.Build();
}

TBytes SmallWorkbook(const std::string& sheet, double value)
{
    TStreamBytes s;
    s.Globals({sheet});
    s.Bof(0x10).Number(0, 0, value).Eof();
    return s.B;
}

TEST_F(XlsReadFile, OwnWriterRoundTrip)
{
    TXlsFile out(1, true);
    TRichString rich(u"Bold and plain");
    TFlxFont bold;
    bold.Style = TFlxFontStyles::Bold;
    rich.Runs = {{0, bold}, {4, TFlxFont{}}};
    TFlxFormat dateFormat = out.GetFormat(0);
    dateFormat.Format = u"yyyy-mm-dd";
    dateFormat.Font.Style = TFlxFontStyles::Italic;
    dateFormat.FillPattern.Pattern = TFlxPatternStyle::Solid;
    dateFormat.FillPattern.FgColor = TExcelColor::FromIndex(5);
    dateFormat.Borders.Bottom.Style = TFlxBorderStyle::Thin;
    const int dateXF = out.AddFormat(dateFormat);
    out.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"Name")));
    out.SetCellValue(1, 2, rich);
    out.SetCellValue(2, 1, TCellValue::FromNumber(12.5));
    out.SetCellValue(2, 2, TCellValue::FromNumber(45000.25), dateXF);
    out.SetCellValue(3, 1, TCellValue::FromBoolean(true));
    out.SetCellValue(3, 2, TCellValue::FromError(TFlxFormulaErrorValue::ErrRef));
    out.SetCellValue(4, 3, TCellValue::FromString(TRichString(u"\u4E2D\u6587 text")));
    out.SetCellValue(70000 > TXlsFile::MaxRow() ? 100 : 60000, 5, TCellValue::FromNumber(-3));
    out.SetColWidth(2, 5000);
    out.SetRowHeight(2, 600);
    out.MergeCells(6, 1, 7, 2);
    out.SetSheetName(u"Values");
    out.Save(Path("own.xls"));

    TXlsFile in;
    in.Open(Path("own.xls"));
    EXPECT_EQ(in.LastFileFormat(), TWorkbookFormat::Xls);
    EXPECT_EQ(in.SheetName(), u"Values");
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 5; ++c) {
            EXPECT_EQ(in.GetCellValue(r, c), out.GetCellValue(r, c)) << r << "," << c;
            EXPECT_EQ(in.GetFormat(in.GetCellFormat(r, c)), out.GetFormat(out.GetCellFormat(r, c))) << r << "," << c;
        }
    EXPECT_EQ(in.GetCellValue(60000, 5), TCellValue::FromNumber(-3));
    EXPECT_EQ(in.GetColWidth(2), out.GetColWidth(2));
    EXPECT_EQ(in.GetRowHeight(2), 600);
    EXPECT_EQ(in.Workbook().Sheet(0).MergedCells, out.Workbook().Sheet(0).MergedCells);

    // Saved again, the file reads the same.
    in.Save(Path("again.xls"));
    TXlsFile again;
    again.Open(Path("again.xls"));
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 5; ++c) EXPECT_EQ(again.GetCellValue(r, c), out.GetCellValue(r, c));
}

// Records the model does not interpret are saved back as they were read, continuations included; an
// embedded chart inside a sheet is skipped without ending the sheet.
TEST_F(XlsReadFile, UninterpretedRecordsSurviveASave)
{
    const TBytes recalcId = TStreamBytes().Rec(0x01C1, TData().U16(0x01C1).U16(0).U32(152511)).B;
    const TBytes protect = TStreamBytes().Rec(0x0012, TData().U16(1)).B;
    const TBytes afterWindow = TStreamBytes()
                                   .Rec(0x01B0, TData().U16(1).U16(0).Zeros(12))
                                   .Rec(0x003C, TData().U32(0xDEADBEEF))
                                   .Rec(0x00A0, TData().U16(3).U16(2))
                                   .B;
    TStreamBytes s;
    s.Globals({"Kept"}, recalcId);
    s.Bof(0x0010);
    s.B.insert(s.B.end(), protect.begin(), protect.end());
    s.Number(0, 0, 1.5);
    s.Rec(0x00EC, TData().Zeros(8)).Rec(0x005D, TData().Zeros(26));  // the chart's drawing and object
    s.Bof(0x0020).Rec(0x1002, TData().Zeros(16)).Eof();
    s.Number(1, 0, 2.5);
    s.Rec(0x023E, TData().U16(0x06B6).Zeros(16));
    s.B.insert(s.B.end(), afterWindow.begin(), afterWindow.end());
    s.Eof();
    WriteFile("kept.xls", Compound({{u"Workbook", s.B}}));

    TXlsFile in;
    in.Open(Path("kept.xls"));
    EXPECT_EQ(in.GetCellValue(2, 1).Number, 2.5);
    auto expectKept = [&](const TXlsFile& f) {
        EXPECT_EQ(f.Workbook().Globals.KeptRecords, recalcId);
        EXPECT_EQ(f.Workbook().Sheet(0).KeptRecordsBeforeCells, protect);
        EXPECT_EQ(f.Workbook().Sheet(0).KeptRecordsAfterCells, afterWindow);
    };
    expectKept(in);
    in.Save(Path("again.xls"));
    TXlsFile again;
    again.Open(Path("again.xls"));
    expectKept(again);
    EXPECT_EQ(again.GetCellValue(1, 1).Number, 1.5);
}

// Reading what NewFile saves gives back the state of the stored empty workbook.
TEST_F(XlsReadFile, EmptyWorkbookReadsAsTheTemplate)
{
    TXlsFile out(1, true);
    out.Save(Path("empty.xls"));
    TXlsFile in;
    in.Open(Path("empty.xls"));
    TWorkbook expected;
    BuildEmptyWorkbook(expected, TExcelFileFormat::v2003);
    const TWorkbookGlobals& g = in.Workbook().Globals;
    const TWorkbookGlobals& e = expected.Globals;
    ASSERT_EQ(g.Fonts.Count(), e.Fonts.Count());
    for (int i = 0; i < g.Fonts.Count(); ++i) EXPECT_EQ(g.Fonts.AtPosition(i).Font, e.Fonts.AtPosition(i).Font);
    EXPECT_EQ(g.NumberFormats.Defined(), e.NumberFormats.Defined());
    ASSERT_EQ(g.StyleXFs.Count(), e.StyleXFs.Count());
    for (int i = 0; i < g.StyleXFs.Count(); ++i) EXPECT_EQ(g.StyleXFs[i], e.StyleXFs[i]) << "style XF " << i;
    ASSERT_EQ(g.CellXFs.Count(), e.CellXFs.Count());
    EXPECT_EQ(g.CellXFs[0], e.CellXFs[0]);
    ASSERT_EQ(g.Styles.Count(), e.Styles.Count());
    for (int i = 0; i < e.Styles.Count(); ++i) {
        const int at = g.Styles.Find(e.Styles[i].Name);
        ASSERT_GE(at, 0) << "style " << i;
        EXPECT_EQ(g.Styles[at].StyleXF, e.Styles[i].StyleXF);
        EXPECT_EQ(g.Styles[at].BuiltinId, e.Styles[i].BuiltinId);
        EXPECT_EQ(g.Styles[at].Level, e.Styles[i].Level);
        EXPECT_EQ(g.Styles[at].Unwritten, e.Styles[i].Unwritten);
    }
    EXPECT_EQ(in.SheetCount(), 1);
    EXPECT_EQ(in.SheetName(), u"Sheet1");
    EXPECT_TRUE(in.Workbook().Sheet(0).Window.TabSelected);
}

TEST_F(XlsReadFile, StreamChoice)
{
    // "WORKBOOK" in capitals is found.
    WriteFile("upper.xls", Compound({{u"WORKBOOK", SmallWorkbook("Upper", 1)}}));
    TXlsFile upper;
    upper.Open(Path("upper.xls"));
    EXPECT_EQ(upper.SheetName(), u"Upper");

    // With both streams, "Workbook" is read.
    WriteFile("both.xls", Compound({{u"Book", TBytes(64, 0xEE)}, {u"Workbook", SmallWorkbook("Both", 2)}}));
    TXlsFile both;
    both.Open(Path("both.xls"));
    EXPECT_EQ(both.GetCellValue(1, 1), TCellValue::FromNumber(2));

    // A BIFF8 workbook under "Book" is read by the same reader.
    WriteFile("book8.xls", Compound({{u"Book", SmallWorkbook("Book8", 3)}}));
    TXlsFile book8;
    book8.Open(Path("book8.xls"), TWorkbookFormat::Xls, u'\t', 1, 1, {}, TTextEncoding::Default, false);
    EXPECT_EQ(book8.SheetName(), u"Book8");

    // A BIFF5 book under "Book" goes to the older-format loader.
    TStreamBytes biff5;
    biff5.Bof(0x0005, 0x0500).Rec(0x0085, TBytes{0, 0, 0, 0, 0, 0, 4, 'O', 'l', 'd', '5'}).Eof();
    biff5.Bof(0x0010, 0x0500).Number(0, 0, 5, 0).Eof();
    WriteFile("book5.xls", Compound({{u"Book", biff5.B}}));
    TXlsFile book5;
    book5.Open(Path("book5.xls"));
    EXPECT_EQ(book5.SheetName(), u"Old5");
    EXPECT_EQ(book5.GetCellValue(1, 1), TCellValue::FromNumber(5));

    // Neither stream: the explicit format fails with error 7; automatic detection goes on and finds nothing.
    WriteFile("none.xls", Compound({{u"Other", TBytes(16, 1)}}));
    TXlsFile none;
    EXPECT_EQ(EngineErrorOf([&] {
                  none.Open(Path("none.xls"), TWorkbookFormat::Xls, u'\t', 1, 1, {}, TTextEncoding::Default, false);
              }),
              7);
    EXPECT_EQ(EngineErrorOf([&] { none.Open(Path("none.xls")); }), 65);

    // Explicit .xls on a file that is no compound file.
    WriteFile("plain.xls", TBytes(600, 'x'));
    EXPECT_EQ(EngineErrorOf([&] {
                  none.Open(Path("plain.xls"), TWorkbookFormat::Xls, u'\t', 1, 1, {}, TTextEncoding::Default, false);
              }),
              7);
}

// A failed read leaves the workbook that was open before.
TEST_F(XlsReadFile, FailedReadKeepsTheOpenWorkbook)
{
    TStreamBytes bad;
    bad.Globals({"A"});
    bad.Bof(0x10).Rec(0x023E, TBytes(12, 0)).Eof();
    WriteFile("bad.xls", Compound({{u"Workbook", bad.B}}));
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromNumber(42));
    EXPECT_EQ(EngineErrorOf([&] { file.Open(Path("bad.xls")); }), 4);
    EXPECT_EQ(file.GetCellValue(1, 1), TCellValue::FromNumber(42));
}

}  // namespace
}  // namespace varnex::biff8test
