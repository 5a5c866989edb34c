#include <gtest/gtest.h>

#include <functional>

#include "base/errors.h"
#include "facade/xls_file.h"
#include "support/engine_error.h"
#include "support/temp_folder.h"

using namespace varnex;

namespace {

int CoreError(const std::function<void()>& call) { return varnex::testing::EngineErrorOf<TCoreError>(call); }
int AdapterError(const std::function<void()>& call) { return varnex::testing::EngineErrorOf<TAdapterError>(call); }

TFlxFormat BoldFormat(TXlsFile& xls)
{
    TFlxFormat f = xls.GetFormat(0);
    f.Font.Style = TFlxFontStyles::Bold;
    return f;
}

}  // namespace

TEST(Facade, CreateWithSheetCountOpensANewWorkbook)
{
    TXlsFile xls(1, true);
    EXPECT_EQ(xls.SheetCount(), 1);
    EXPECT_EQ(xls.ActiveSheet(), 1);
    EXPECT_EQ(xls.SheetName(), u"Sheet1");
    EXPECT_EQ(xls.GetCellVisibleFormat(1, 1), 0);
    EXPECT_TRUE(xls.AllowOverwritingFiles());
    EXPECT_EQ(xls.LastFileFormat(), TWorkbookFormat::Xls);
    EXPECT_TRUE(xls.FileName().empty());
}

TEST(Facade, EveryOperationBeforeOpenFailsWithNoOpenFile)
{
    TXlsFile xls;
    EXPECT_FALSE(xls.AllowOverwritingFiles());
    EXPECT_EQ(xls.LastFileFormat(), TWorkbookFormat::Xls);
    const std::function<void()> calls[] = {
        [&] { xls.SheetName(); },
        [&] { xls.SetSheetName(u"x"); },
        [&] { xls.SetActiveSheet(1); },
        [&] { xls.SetCellValue(1, 1, TCellValue::FromNumber(1)); },
        [&] { xls.GetCellValue(1, 1); },
        [&] { xls.SetCellFromHtml(1, 1, u"<b>x</b>"); },
        [&] { xls.GetCellFormat(1, 1); },
        [&] { xls.GetCellVisibleFormat(1, 1); },
        [&] { xls.GetFormat(0); },
        [&] { xls.AddFormat(TFlxFormat{}); },
        [&] { xls.AddFont(TFlxFont{}); },
        [&] { xls.SetRowHeight(1, 300); },
        [&] { xls.SetColWidth(1, 3000); },
        [&] { xls.MergeCells(1, 1, 2, 2); },
        [&] { xls.SetShowGridLines(false); },
        [&] { xls.SetPrintScale(50); },
        [&] {
            xls.SetNamedRange(TNamedRange{u"Print_Titles", 1, u"=Sheet1!$1:$1"});
        },
        [&] { xls.SetStandardProperty(2, u"t"); },
        [&] { xls.DocumentProperties().SetStandardProperty(TPropertyId::Author, u"a"); },
        [&] { xls.NearestColorIndex(0xFF0000); },
        [&] { xls.Save(u"never.xlsx"); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(CoreError(calls[i]), 2) << "call " << i;
}

TEST(Facade, RangeChecksNameTheirParameter)
{
    TXlsFile xls(2, false);
    struct TCase {
        std::function<void()> Call;
        std::string Message;
    };
    const TCase cases[] = {
        {[&] { xls.NewFile(0); }, "Invalid value for parameter \"SheetCount\": 0 is not on the range 1 - 65531"},
        {[&] { xls.NewFile(65532); },
         "Invalid value for parameter \"SheetCount\": 65532 is not on the range 1 - 65531"},
        {[&] { xls.SetActiveSheet(3); }, "Invalid value for parameter \"ActiveSheet\": 3 is not on the range 1 - 2"},
        {[&] { xls.SetActiveSheet(0); }, "Invalid value for parameter \"ActiveSheet\": 0 is not on the range 1 - 2"},
        {[&] { xls.SetScreenScaling(99); },
         "Invalid value for parameter \"ScreenScaling\": 99 is not on the range 100 - 500"},
        {[&] { xls.SetScreenScaling(501); },
         "Invalid value for parameter \"ScreenScaling\": 501 is not on the range 100 - 500"},
    };
    for (const auto& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << "no error for: " << c.Message;
        } catch (const TCoreError& e) {
            EXPECT_EQ(e.Number(), core_error::ValueOutOfRange);
            EXPECT_EQ(e.what(), c.Message);
        }
    }
    // The failed NewFile kept the two-sheet workbook.
    EXPECT_EQ(xls.SheetCount(), 2);
}

TEST(Facade, NewFileWithSeveralSheetsSelectsTheFirst)
{
    TXlsFile xls(3, false);
    EXPECT_EQ(xls.SheetCount(), 3);
    EXPECT_EQ(xls.SheetName(), u"Sheet1");
    xls.SetActiveSheet(3);
    EXPECT_EQ(xls.SheetName(), u"Sheet3");
    EXPECT_EQ(xls.Workbook().Globals.ActiveTab, 2);
    xls.SetCellValue(1, 1, TCellValue::FromNumber(7));
    xls.SetActiveSheet(1);
    EXPECT_EQ(xls.GetCellValue(1, 1).Kind, TCellType::Empty);
}

TEST(Facade, RowAndColumnLimits)
{
    TXlsFile xls(1, false);
    xls.SetCellValue(1048576, 16384, TCellValue::FromNumber(1));
    EXPECT_EQ(xls.GetCellValue(1048576, 16384).Number, 1);
    struct TCase {
        int Row, Col, Error;
        std::string Message;
    };
    const TCase cases[] = {
        {1048577, 1, core_error::InvalidRowIndex, "Invalid row index: \"1048577\""},
        {0, 1, core_error::InvalidRowIndex, "Invalid row index: \"0\""},
        {1, 16385, core_error::InvalidColumnIndex, "Invalid column index: \"16385\""},
        {1, 0, core_error::InvalidColumnIndex, "Invalid column index: \"0\""},
    };
    for (const auto& c : cases) {
        try {
            xls.SetCellValue(c.Row, c.Col, TCellValue::FromNumber(1));
            ADD_FAILURE() << c.Message;
        } catch (const TCoreError& e) {
            EXPECT_EQ(e.Number(), c.Error);
            EXPECT_EQ(e.what(), c.Message);
        }
    }
    TXlsFile::SetBiff8Limits(true);
    EXPECT_EQ(CoreError([&] { xls.SetCellValue(65537, 1, TCellValue::FromNumber(1)); }), 3);
    EXPECT_EQ(CoreError([&] { xls.SetCellValue(1, 257, TCellValue::FromNumber(1)); }), 4);
    xls.SetCellValue(65536, 256, TCellValue::FromNumber(1));
    TXlsFile::SetBiff8Limits(false);
}

TEST(Facade, SheetNameCleanUp)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a/b:c", u"a_b.c"},
        {u"\\?[]*", u"_____"},
        {std::u16string(40, u'n'), std::u16string(31, u'n')},
        {u"x'", u"x_"},
        {u"", u" "},
        {u"'quoted'", u"'quoted_"},
        // Cut to 31 first, so an apostrophe at position 32 does not count.
        {std::u16string(31, u'k') + u"'", std::u16string(31, u'k')},
    };
    TXlsFile xls(1, false);
    for (const auto& [input, expected] : cases) {
        xls.SetSheetName(input);
        EXPECT_EQ(xls.SheetName(), expected);
    }
}

TEST(Facade, SheetNameClashKeepsTheOldName)
{
    TXlsFile xls(2, false);
    xls.SetActiveSheet(2);
    try {
        xls.SetSheetName(u"sheet1");
        FAIL();
    } catch (const TAdapterError& e) {
        EXPECT_EQ(e.Number(), adapter_error::SheetNameExists);
        EXPECT_STREQ(e.what(), "Sheet name already exists: \"sheet1\"");
    }
    EXPECT_EQ(xls.SheetName(), u"Sheet2");
    xls.SetSheetName(u"Sheet2");                                         // its own name is no clash
    EXPECT_EQ(AdapterError([&] { xls.SetSheetName(u"Sheet/1"); }), -1);  // "Sheet_1" is free
}

TEST(Facade, CellValuesRoundTrip)
{
    TXlsFile xls(1, false);
    TFlxFont red;
    red.Color = TExcelColor::FromRGB(0xFF0000);
    const TCellValue values[] = {
        TCellValue::FromNumber(3.25),
        TCellValue::FromBoolean(true),
        TCellValue::FromError(TFlxFormulaErrorValue::ErrDiv0),
        TCellValue::FromString(TRichString(u"plain")),
        TCellValue::FromString(TRichString(u"rich text", {TRTFRun{5, red}})),
        TCellValue::FromFormula(u"=A1+1"),
    };
    int col = 1;
    for (const auto& v : values) xls.SetCellValue(1, col++, v);
    col = 1;
    for (const auto& v : values) EXPECT_EQ(xls.GetCellValue(1, col++), v) << col;
    EXPECT_TRUE(xls.Modified());
    xls.SetCellValue(2, 1, TCellValue::FromDateTime(45000.5));
    EXPECT_EQ(xls.GetCellValue(2, 1), TCellValue::FromNumber(45000.5));
}

TEST(Facade, EmptyValuesStoreABlankOnlyWhenTheFormatDiffersFromTheDefault)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.Font.Style = TFlxFontStyles::Italic;
    int italic = xls.AddFormat(f);
    xls.SetCellValue(1, 1, TRichString(u""), italic);
    EXPECT_EQ(xls.GetCellFormat(1, 1), italic);
    EXPECT_EQ(xls.GetCellValue(1, 1).Kind, TCellType::Empty);

    xls.SetCellValue(1, 2, TCellValue::FromNumber(1));
    xls.SetCellValue(1, 2, TRichString(u""), 0);
    EXPECT_EQ(xls.GetCellFormat(1, 2), -1) << "the empty string with the default format removes the cell";
    xls.SetCellValue(1, 1, TCellValue::Empty(), 0);
    EXPECT_EQ(xls.GetCellFormat(1, 1), -1);
    EXPECT_EQ(xls.Workbook().Sheet(0).Cells.CellCount(), 0u);
}

TEST(Facade, NewCellsTakeTheExistingRowOrColumnFormat)
{
    TXlsFile xls(1, false);
    int bold = xls.AddFormat(BoldFormat(xls));
    TSheet& sheet = xls.Workbook().Sheet(0);
    sheet.Columns.SetColumn(2, 1000, bold, 0);  // column C
    xls.SetCellValue(1, 3, TCellValue::FromNumber(1));
    EXPECT_EQ(xls.GetCellFormat(1, 3), bold);
    EXPECT_EQ(xls.GetColFormat(3), bold);
    // A blank in the column's own format is no cell at all.
    xls.SetCellValue(2, 3, TCellValue::Empty(), bold);
    EXPECT_EQ(xls.GetCellFormat(2, 3), -1);
    EXPECT_EQ(xls.GetCellVisibleFormat(2, 3), bold);

    sheet.Cells.EnsureRow(4, 255).Record.FormatIndex = bold;  // row 5
    xls.SetCellValue(5, 1, TCellValue::FromNumber(2));
    EXPECT_EQ(xls.GetCellFormat(5, 1), bold);
    EXPECT_EQ(xls.GetRowFormat(5), bold);
    EXPECT_EQ(xls.GetRowFormat(6), -1);

    // Rewriting a cell without a format keeps its format.
    xls.SetCellValue(1, 1, TCellValue::FromNumber(1), bold);
    xls.SetCellValue(1, 1, TCellValue::FromNumber(2));
    EXPECT_EQ(xls.GetCellFormat(1, 1), bold);
}

TEST(Facade, VisibleFormatIsTheCellsElseTheRowsElseTheColumns)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.Font.Size20 = 240;
    const int rowFormat = xls.AddFormat(f);
    f.Font.Size20 = 280;
    const int colFormat = xls.AddFormat(f);
    f.Font.Size20 = 320;
    const int cellFormat = xls.AddFormat(f);
    TSheet& sheet = xls.Workbook().Sheet(0);
    sheet.Columns.SetColumn(1, 1000, colFormat, 0);                // column B
    sheet.Cells.EnsureRow(1, 255).Record.FormatIndex = rowFormat;  // row 2
    xls.SetCellValue(2, 2, TCellValue::FromNumber(1), cellFormat);
    xls.SetCellValue(3, 3, TCellValue::FromNumber(1));
    struct TCase {
        int Row, Col, Expected;
    };
    const TCase cases[] = {
        {2, 2, cellFormat}, {2, 1, rowFormat}, {2, 3, rowFormat}, {1, 2, colFormat},
        {3, 2, colFormat},  {3, 3, 0},         {1, 1, 0},
    };
    for (const TCase& c : cases) EXPECT_EQ(xls.GetCellVisibleFormat(c.Row, c.Col), c.Expected) << c.Row << "," << c.Col;
    EXPECT_THROW(xls.GetCellVisibleFormat(0, 1), TCoreError);
    EXPECT_THROW(xls.GetCellVisibleFormat(1, 16385), TCoreError);
}

TEST(Facade, RowHeightsAreCappedAndMarkedCustom)
{
    TXlsFile xls(1, false);
    xls.SetRowHeight(1, 9000);
    xls.SetRowHeight(2, 300);
    const TCellList& cells = xls.Workbook().Sheet(0).Cells;
    EXPECT_EQ(cells.Row(0)->Record.Height, 8192);
    EXPECT_TRUE(cells.Row(0)->Record.CustomHeight);
    EXPECT_EQ(xls.GetRowHeight(2), 300);
    EXPECT_EQ(xls.GetRowHeight(3), 255);
    xls.SetCellValue(4, 1, TCellValue::FromNumber(1));
    EXPECT_FALSE(cells.Row(3)->Record.CustomHeight);
    EXPECT_EQ(cells.Row(3)->Record.Height, 255);
}

TEST(Facade, ColumnWidthsSplitExistingRanges)
{
    TXlsFile xls(1, false);
    TSheet& sheet = xls.Workbook().Sheet(0);
    sheet.Columns.SetRange(TColInfo{0, 9, 2000, 3, TColInfoOptions::Hidden});
    xls.SetColWidth(5, 4000);  // 0-based 4
    const std::vector<TColInfo> expected = {
        {0, 3, 2000, 3, TColInfoOptions::Hidden},
        {4, 4, 4000, 3, TColInfoOptions::Hidden},
        {5, 9, 2000, 3, TColInfoOptions::Hidden},
    };
    EXPECT_EQ(sheet.Columns.Items(), expected);
    xls.SetColWidth(1, 2000);  // same width: nothing changes
    EXPECT_EQ(sheet.Columns.Items(), expected);
    xls.SetColWidth(20, 500);
    EXPECT_EQ(xls.GetColWidth(20), 500);
    EXPECT_EQ(xls.GetColWidth(21), 10 * 256);
    EXPECT_EQ(xls.GetColFormat(20), -1);
}

TEST(Facade, HiddenRowsAndColumns)
{
    TXlsFile xls(1, false);
    xls.SetRowHidden(3, true);
    xls.SetColHidden(2, true);
    EXPECT_TRUE(xls.GetRowHidden(3));
    EXPECT_FALSE(xls.GetRowHidden(2));
    EXPECT_TRUE(xls.GetColHidden(2));
    xls.SetColHidden(2, false);
    xls.SetRowHidden(3, false);
    EXPECT_FALSE(xls.GetColHidden(2));
    EXPECT_FALSE(xls.GetRowHidden(3));
}

TEST(Facade, SheetLevelOptions)
{
    TXlsFile xls(1, false);
    xls.MergeCells(1, 1, 2, 3);
    xls.SetShowGridLines(false);
    xls.SetPageHeader(u"&L&\"Arial,Bold\"Left");
    xls.SetPageFooter(u"&CPage &P of &N");
    xls.SetPrintLandscape(true);
    xls.SetPrintScale(80);
    xls.SetPrintHCentered(true);
    xls.SetOutlineSummaryRowsBelow(false);
    xls.SetOutlineSummaryColsRight(false);
    xls.SetRowOutlineLevel(2, 4, 9);
    const TSheet& sheet = xls.Workbook().Sheet(0);
    EXPECT_EQ(sheet.MergedCells, (std::vector<TCellRange>{{0, 0, 1, 2}}));
    EXPECT_FALSE(xls.ShowGridLines());
    EXPECT_EQ(xls.PageHeader(), u"&L&\"Arial,Bold\"Left");
    EXPECT_EQ(xls.PageFooter(), u"&CPage &P of &N");
    EXPECT_TRUE(xls.PrintLandscape());
    EXPECT_EQ(xls.PrintScale(), 80);
    EXPECT_EQ(sheet.PageSetup.Setup.Options & TPrinterSetup::kNoPrinterSettings, 0);
    EXPECT_TRUE(xls.PrintHCentered());
    EXPECT_FALSE(xls.OutlineSummaryRowsBelow());
    EXPECT_FALSE(xls.OutlineSummaryColsRight());
    EXPECT_EQ(xls.GetRowOutlineLevel(3), 7);
    EXPECT_EQ(xls.GetRowOutlineLevel(5), 0);

    for (int bad : {-1, 65536}) {
        try {
            xls.SetPrintScale(bad);
            FAIL();
        } catch (const TAdapterError& e) {
            EXPECT_EQ(e.Number(), adapter_error::PropertyIndexOutOfRange);
            EXPECT_EQ(e.what(), "The index \"" + std::to_string(bad) +
                                    "\" of the property \"PrintScale\" is not in the range 0-65535");
        }
    }
    EXPECT_EQ(xls.PrintScale(), 80);
}

TEST(Facade, NamedRangesReturnTheirOneBasedIndex)
{
    TXlsFile xls(1, false);
    EXPECT_EQ(CoreError([&] { xls.GetNamedRange(1); }), 6);
    EXPECT_EQ(xls.SetNamedRange({u"Print_Titles", 1, u"=Sheet1!$1:$1"}), 1);
    EXPECT_EQ(xls.SetNamedRange({u"Other", 0, u"=Sheet1!$A$1"}), 2);
    EXPECT_EQ(xls.SetNamedRange({u"Print_Titles", 1, u"=Sheet1!$1:$2"}), 1);
    EXPECT_EQ(xls.NamedRangeCount(), 2);
    EXPECT_EQ(xls.GetNamedRange(1).Formula, u"=Sheet1!$1:$2");
}

TEST(Facade, CorrectionsIgnoreValuesOutsideTheirRange)
{
    TXlsFile xls;
    for (double bad : {0.0, 2.0, -1.0}) {
        xls.SetHeightCorrection(bad);
        xls.SetWidthCorrection(bad);
    }
    EXPECT_EQ(xls.HeightCorrection(), 1.0);
    EXPECT_EQ(xls.WidthCorrection(), 1.0);
    xls.SetHeightCorrection(1.5);
    xls.SetWidthCorrection(0.5);
    EXPECT_EQ(xls.HeightCorrection(), 1.5);
    EXPECT_EQ(xls.WidthCorrection(), 0.5);
    EXPECT_EQ(xls.ScreenScaling(), 100);
    xls.SetScreenScaling(500);
    EXPECT_EQ(xls.ScreenScaling(), 500);
}

TEST(Facade, ReplaceWorkbookInstallsAReadModel)
{
    TXlsFile xls(1, false);
    xls.SetCellValue(1, 1, TCellValue::FromNumber(1));
    xls.SetStandardProperty(2, u"old");

    auto read = std::make_unique<TWorkbook>();
    EXPECT_EQ(AdapterError([&] { xls.ReplaceWorkbook(std::move(read), TWorkbookFormat::Xlsx, u"x.xlsx"); }),
              adapter_error::FileInvalid);
    EXPECT_EQ(xls.GetCellValue(1, 1).Number, 1) << "a failed hand-over keeps the old model";

    struct TCase {
        int ActiveTab, ExpectedSheet;
    };
    for (const auto& c : {TCase{1, 2}, TCase{7, 1}, TCase{-1, 1}}) {
        auto wb = std::make_unique<TWorkbook>();
        wb->AddSheet(std::make_unique<TWorkSheet>(), u"First");
        wb->AddSheet(std::make_unique<TWorkSheet>(), u"Second");
        wb->Globals.CellXFs.Append(TXFRecord{});
        wb->Globals.ActiveTab = c.ActiveTab;
        xls.ReplaceWorkbook(std::move(wb), TWorkbookFormat::Xlsm, u"/tmp/in.xlsm");
        EXPECT_EQ(xls.ActiveSheet(), c.ExpectedSheet);
        EXPECT_EQ(xls.LastFileFormat(), TWorkbookFormat::Xlsm);
        EXPECT_EQ(xls.FileName(), u"/tmp/in.xlsm");
        EXPECT_FALSE(xls.FileProps().Core.has_value());
        EXPECT_EQ(xls.GetCellValue(1, 1).Kind, TCellType::Empty);
    }
}

class FacadeFiles : public varnex::testing::TTempFolderTest {};

TEST_F(FacadeFiles, PrecisionAsDisplayedSurvivesBothFormats)
{
    for (const char* name : {"precision.xlsx", "precision.xls"}) {
        for (bool fullPrecision : {false, true}) {
            TXlsFile file(1, true);
            file.Workbook().Globals.CalcOptions.FullPrecision = fullPrecision;
            file.Save(Path(name));
            TXlsFile read;
            read.Open(Path(name));
            EXPECT_EQ(read.Workbook().Globals.CalcOptions.FullPrecision, fullPrecision) << name;
        }
    }
}
