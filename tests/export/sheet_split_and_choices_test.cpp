#include "export/adv_grid_excel_export.h"
#include "export/number_text.h"
#include "grid/comparison_grid.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tablinor {
namespace {

using varnex::TXlsFile;

// A report grid of a title row and `rows` data rows numbered in column 0, highlighted in sections.
struct TNumberedGrid {
    TComparisonGrid Grid;
    bool Loading = false;

    TNumberedGrid(int rows, int cols)
    {
        Grid.SetOnGetCellBorder(ComparisonBorderRule(Loading));
        Grid.SetColCount(cols);
        Grid.SetRowCount(rows + 1);
        Grid.SetFixedRows(1);
        for (int c = 0; c < cols; ++c) Grid.SetCells(c, 0, QStringLiteral("Title %1").arg(c));
        for (int r = 1; r <= rows; ++r) {
            Grid.SetCells(0, r, QString::number(r));
            if (r % 3 == 0) Grid.SetColors(0, r, 0x00ECECEC);
        }
        Grid.SetColWidths(0, 90);
    }
};

QString Text(const TXlsFile& workbook, int row, int col)
{
    return QString::fromStdU16String(workbook.GetCellValue(row, col).String.Text);
}

TAdvGridExcelExport Exporter(const TComparisonGrid& grid, TSheetLimits limits)
{
    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    exporter.SetSheetLimits(limits);
    return exporter;
}

TEST(SheetSplit, RowsBeyondASheetContinueUnderTheTitleRowWithTheSameLook)
{
    struct TCase {
        int rows;  // data rows
        int sheetRows;
        std::vector<int> rowsPerSheet;  // title row included
    };
    const TCase cases[] = {
        {4, 5, {5}},         // exactly one sheet
        {5, 5, {5, 2}},      // one row over
        {12, 5, {5, 5, 5}},  // 4 + 4 + 4
        {13, 5, {5, 5, 5, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rows);
        TNumberedGrid grid(c.rows, 3);
        std::vector<int> exportedRows;
        TAdvGridExcelExport exporter = Exporter(grid.Grid, {c.sheetRows, 256});
        exporter.OnRowExported = [&](int row) { exportedRows.push_back(row); };
        TXlsFile workbook(1, true);
        ASSERT_EQ(exporter.ExportSheet(workbook), static_cast<int>(c.rowsPerSheet.size()));
        ASSERT_EQ(workbook.SheetCount(), static_cast<int>(c.rowsPerSheet.size()));
        EXPECT_EQ(workbook.ActiveSheet(), 1);
        int next = 1;
        for (int s = 1; s <= workbook.SheetCount(); ++s) {
            workbook.SetActiveSheet(s);
            EXPECT_EQ(QString::fromStdU16String(workbook.SheetName()),
                      s == 1 ? QStringLiteral("Sheet1") : QStringLiteral("Sheet1 (%1)").arg(s));
            EXPECT_EQ(Text(workbook, 1, 1), QStringLiteral("Title 0"));
            for (int r = 2; r <= c.rowsPerSheet[static_cast<std::size_t>(s - 1)]; ++r)
                EXPECT_EQ(Text(workbook, r, 1), QString::number(next++)) << "sheet " << s << " row " << r;
            EXPECT_TRUE(Text(workbook, c.rowsPerSheet[static_cast<std::size_t>(s - 1)] + 1, 1).isEmpty());
        }
        EXPECT_EQ(next, c.rows + 1);
        // Every data row but the last is let go once the row under it is written.
        ASSERT_EQ(exportedRows.size(), static_cast<std::size_t>(std::max(c.rows - 1, 0)));
        for (std::size_t i = 0; i < exportedRows.size(); ++i) EXPECT_EQ(exportedRows[i], static_cast<int>(i) + 1);
    }
}

TEST(SheetSplit, AContinuedSheetHasTheFirstSheetsWidthsFormatsAndName)
{
    TNumberedGrid grid(7, 2);
    TAdvGridExcelExport exporter = Exporter(grid.Grid, {5, 256});
    TXlsFile workbook(1, true);
    workbook.SetSheetName(u"A name of exactly thirty-one ch");
    ASSERT_EQ(exporter.ExportSheet(workbook), 2);
    const int width = workbook.GetColWidth(1);
    const int titleFormat = workbook.GetCellFormat(1, 1);
    const int highlighted = workbook.GetCellFormat(4, 1);  // data row 3
    workbook.SetActiveSheet(2);
    EXPECT_EQ(workbook.SheetName(), u"A name of exactly thirty-on (2)");
    EXPECT_EQ(workbook.GetColWidth(1), width);
    EXPECT_EQ(workbook.GetCellFormat(1, 1), titleFormat);
    EXPECT_EQ(Text(workbook, 3, 1), QStringLiteral("6"));
    EXPECT_EQ(workbook.GetCellFormat(3, 1), highlighted);  // data row 6, highlighted the same way
}

TEST(SheetSplit, TooManyColumnsForTheFormatIsAnErrorNamingTheLimit)
{
    TNumberedGrid grid(2, 257);
    TAdvGridExcelExport exporter = Exporter(grid.Grid, SheetLimitsOf(QStringLiteral("report.xls")));
    TXlsFile workbook(1, true);
    try {
        exporter.ExportSheet(workbook);
        FAIL() << "no error";
    } catch (const TExportError& e) {
        EXPECT_STREQ(e.what(), "The report has 257 columns, but a sheet of this format holds at most 256; save it "
                               "as .xlsx, whose sheets hold 16384");
    }
    TNumberedGrid fits(2, 256);
    TAdvGridExcelExport fitting = Exporter(fits.Grid, SheetLimitsOf(QStringLiteral("report.xls")));
    EXPECT_EQ(fitting.ExportSheet(workbook), 1);
}

TEST(SheetSplit, TheFileNamePicksTheLimits)
{
    struct TCase {
        const char* name;
        int rows;
        int cols;
    };
    const TCase cases[] = {
        {"a.xls", 65536, 256},      {"a.XLT", 65536, 256},      {"a", 65536, 256},         {"a.xlsx", 1048576, 16384},
        {"a.XLSM", 1048576, 16384}, {"a.xltx", 1048576, 16384}, {"a.csv", 1048576, 16384},
    };
    for (const TCase& c : cases) {
        const TSheetLimits limits = SheetLimitsOf(QString::fromLatin1(c.name));
        EXPECT_EQ(limits.Rows, c.rows) << c.name;
        EXPECT_EQ(limits.Cols, c.cols) << c.name;
    }
}

TEST(WorkbookChoices, FrozenTitleRowAndFilterOnEverySheet)
{
    TNumberedGrid grid(7, 3);
    TAdvGridExcelExport exporter = Exporter(grid.Grid, {5, 256});
    exporter.ExportOptions().FreezeTitleRows = true;
    exporter.ExportOptions().AutoFilter = true;
    TXlsFile workbook(1, true);
    ASSERT_EQ(exporter.ExportSheet(workbook), 2);
    const int lastRows[] = {5, 4};
    for (int s = 1; s <= 2; ++s) {
        const auto& sheet = workbook.Workbook().Sheet(s - 1);
        EXPECT_TRUE(sheet.Window.FrozenPanes);
        EXPECT_EQ(sheet.Window.FrozenRows, 1);
        EXPECT_EQ(sheet.Window.FrozenCols, 0);
        ASSERT_TRUE(sheet.AutoFilter.has_value());
        EXPECT_EQ(*sheet.AutoFilter, (varnex::TCellRange{0, 0, lastRows[s - 1] - 1, 2}));
    }
    ASSERT_EQ(workbook.NamedRangeCount(), 2);
    EXPECT_EQ(workbook.GetNamedRange(1), (varnex::TNamedRange{u"\x0D", 1, u"=Sheet1!$A$1:$C$5", true}));
    EXPECT_EQ(workbook.GetNamedRange(2), (varnex::TNamedRange{u"\x0D", 2, u"='Sheet1 (2)'!$A$1:$C$4", true}));
}

TEST(WorkbookChoices, OffTheyLeaveTheSheetAsBefore)
{
    TNumberedGrid grid(3, 3);
    TAdvGridExcelExport exporter = Exporter(grid.Grid, {});
    TXlsFile workbook(1, true);
    exporter.ExportSheet(workbook);
    const auto& sheet = workbook.Workbook().Sheet(0);
    EXPECT_FALSE(sheet.Window.FrozenPanes);
    EXPECT_FALSE(sheet.AutoFilter.has_value());
    EXPECT_EQ(workbook.NamedRangeCount(), 0);
    EXPECT_EQ(workbook.GetCellValue(2, 1).Kind, varnex::TCellType::String);
}

TEST(WorkbookChoices, NumbersBecomeNumbersShownAsTheReportShowsThem)
{
    TNumberedGrid grid(3, 4);
    grid.Grid.SetCells(1, 1, QStringLiteral("1,234.50"));
    grid.Grid.SetCells(2, 1, QStringLiteral("3<B>44</B>.50"));  // a difference run stays text
    grid.Grid.SetCells(3, 1, QStringLiteral("2024-01-02"));
    grid.Grid.SetCells(0, 0, QStringLiteral("2024"));  // a title stays text
    TAdvGridExcelExport exporter = Exporter(grid.Grid, {});
    exporter.ExportOptions().NumbersAsNumbers = true;
    TXlsFile workbook(1, true);
    exporter.ExportSheet(workbook);
    const auto number = workbook.GetCellValue(2, 2);
    ASSERT_EQ(number.Kind, varnex::TCellType::Number);
    EXPECT_DOUBLE_EQ(number.Number, 1234.5);
    EXPECT_EQ(workbook.GetFormat(workbook.GetCellFormat(2, 2)).Format, u"#,##0.00");
    EXPECT_EQ(workbook.GetCellValue(2, 1).Kind, varnex::TCellType::Number);
    EXPECT_EQ(workbook.GetFormat(workbook.GetCellFormat(2, 1)).Format, u"0");
    EXPECT_NE(workbook.GetCellValue(2, 3).Kind, varnex::TCellType::Number);
    EXPECT_EQ(workbook.GetCellValue(2, 4).Kind, varnex::TCellType::String);
    EXPECT_EQ(workbook.GetCellValue(1, 1).Kind, varnex::TCellType::String);
    // The number keeps the look of a text cell of the same place, only the number format differs.
    varnex::TFlxFormat numberFormat = workbook.GetFormat(workbook.GetCellFormat(2, 2));
    numberFormat.Format.clear();
    EXPECT_EQ(numberFormat, workbook.GetFormat(workbook.GetCellFormat(2, 4)));
}

TEST(NumberText, WholeNumbersInTheReportsNotation)
{
    struct TCase {
        const char* text;
        bool number;
        double value;
        const char* code;
    };
    const TCase cases[] = {
        {"0", true, 0, "0"},
        {"42", true, 42, "0"},
        {"-17", true, -17, "0"},
        {"3.61", true, 3.61, "0.00"},
        {"0.5", true, 0.5, "0.0"},
        {"-0.250", true, -0.25, "0.000"},
        {"1,234", true, 1234, "#,##0"},
        {"12,345,678.9", true, 12345678.9, "#,##0.0"},
        {"007", false, 0, ""},   // an identifier
        {"1,23", false, 0, ""},  // not grouped by threes
        {"1234,567", false, 0, ""},
        {",123", false, 0, ""},
        {"1.", false, 0, ""},
        {".5", false, 0, ""},
        {"+5", false, 0, ""},
        {"1e5", false, 0, ""},
        {" 5", false, 0, ""},
        {"5%", false, 0, ""},
        {"2024-01-02", false, 0, ""},  // dates stay text
        {"01/02/2024", false, 0, ""},
        {"1.2.2024", false, 0, ""},
        {"1234567890123456", false, 0, ""},  // more digits than a number keeps
        {"", false, 0, ""},
        {"-", false, 0, ""},
    };
    for (const TCase& c : cases) {
        const auto read = ReadNumberText(QString::fromLatin1(c.text), {});
        ASSERT_EQ(read.has_value(), c.number) << c.text;
        if (!read) continue;
        EXPECT_DOUBLE_EQ(read->Value, c.value) << c.text;
        EXPECT_EQ(read->FormatCode, QString::fromLatin1(c.code).toStdU16String()) << c.text;
    }
    const auto european = ReadNumberText(u"1.234,5", {QLatin1Char(','), QLatin1Char('.')});
    ASSERT_TRUE(european.has_value());
    EXPECT_DOUBLE_EQ(european->Value, 1234.5);
    EXPECT_EQ(european->FormatCode, u"#,##0.0");
}

}  // namespace
}  // namespace tablinor
