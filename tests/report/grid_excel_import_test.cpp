#include "grid/comparison_grid.h"
#include "report/grid_excel_import.h"

#include "facade/xls_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace tablinor;

namespace {

const QString kBook = QStringLiteral(TABLINOR_TEST_DATA "/titles/titles_openpyxl.xlsx");

std::vector<QString> Row(const TComparisonGrid& grid, int row)
{
    std::vector<QString> cells;
    for (int c = 0; c < grid.ColCount(); ++c) cells.push_back(grid.Cells(c, row));
    return cells;
}

}  // namespace

TEST(ImportedCellText, LineBreaksBecomeCrLfAndControlsAreTrimmed)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\n\nb", "a\r\n\r\nb"},
        {QString::fromUtf16(u" \t\x01x y\n "), "x y"},
        {"\n", ""},
        {QString::fromUtf16(u"\u00A0x\u00A0"), QString::fromUtf16(u"\u00A0x\u00A0")},  // above code 32
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ImportedCellText(in), out) << in.toStdString();
}

TEST(GridExcelImport, ActiveSheetIntoAGridSizedToItsUsedRange)
{
    TComparisonGrid grid;
    grid.SetColCount(20);
    grid.SetRowCount(20);
    grid.SetCells(19, 19, "old");
    TAdvGridExcelImport import(grid);
    import.Import(kBook);
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(Row(grid, 0), (std::vector<QString>{"Report of items", "", "", "", "", ""}));
    EXPECT_EQ(Row(grid, 1), (std::vector<QString>(6)));
    EXPECT_EQ(Row(grid, 3), (std::vector<QString>{"apple", "1", "2", "3", "4", ""}));
    EXPECT_EQ(Row(grid, 4), (std::vector<QString>{"pear", "5", "6", "7", "", ""}));
}

TEST(GridExcelImport, SheetNumberLocationAndOptions)
{
    {
        TComparisonGrid grid;
        TAdvGridExcelImport import(grid);
        import.Import(kBook, 1);  // the first sheet, not the active one
        EXPECT_EQ(grid.ColCount(), 8);
        EXPECT_EQ(grid.RowCount(), 1);
        EXPECT_EQ(grid.Cells(7, 0), "note8");
    }
    {
        // Sheet row 3 and column B land at grid row 1 and column 2.
        TComparisonGrid grid;
        TAdvGridExcelImport import(grid);
        import.Location() = {1, 2, 3, 2};
        import.ImportOptions().IgnoreNumericFormat = true;
        import.Import(kBook);
        EXPECT_EQ(grid.RowCount(), 4);
        EXPECT_EQ(grid.ColCount(), 7);
        EXPECT_EQ(Row(grid, 1), (std::vector<QString>{"", "", "12.5", "45356", "Padded", "TRUE", "3"}));
        EXPECT_EQ(Row(grid, 2)[2], "1");
    }
    {
        // Without clearing or resizing, the grid keeps its size and other texts.
        TComparisonGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(2);
        grid.SetCells(2, 1, "kept");
        grid.SetCells(0, 1, "overwritten?");
        TAdvGridExcelImport import(grid);
        import.ImportOptions().ClearCells = false;
        import.ImportOptions().ResizeGrid = false;
        import.Import(kBook);
        EXPECT_EQ(Row(grid, 0), (std::vector<QString>{"Report of items", "", ""}));
        EXPECT_EQ(Row(grid, 1), (std::vector<QString>{"overwritten?", "", "kept"}));
    }
}

TEST(GridExcelImport, RowLimitReadsOnlyTheFirstRows)
{
    TComparisonGrid grid;
    TAdvGridExcelImport import(grid);
    import.SetRowLimit(3);
    import.Import(kBook);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(0, 2), "Name");
    EXPECT_EQ(grid.Cells(0, 3), "");
}

TEST(GridExcelImport, NumbersAndDatesFollowTheLocale)
{
    varnex::TFormatLocale locale;
    locale.DecimalSeparator.assign(1, u',');
    TComparisonGrid grid;
    TAdvGridExcelImport import(grid);
    import.SetFormatLocale(locale);
    import.Import(kBook);
    EXPECT_EQ(grid.Cells(1, 2), "12,50");
    EXPECT_EQ(grid.Cells(2, 2), "2024-03-05");
}

TEST(GridExcelImport, FormulaCellsShowTheirValuesComputedWhereTheFileHasNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formulas.xlsx"));
    {
        varnex::TXlsFile xls(1, true);
        // Manual calculation without a calculation on save: the file keeps the formulas without results.
        xls.Workbook().Globals.CalcOptions.Mode = 0;
        xls.Workbook().Globals.CalcOptions.SaveRecalc = false;
        varnex::TFlxFormat twoDecimals = xls.GetFormat(0);
        twoDecimals.Format = u"0.00";
        const int format = xls.AddFormat(twoDecimals);
        xls.SetCellValue(1, 1, varnex::TCellValue::FromNumber(2));
        xls.SetCellValue(1, 2, varnex::TCellValue::FromFormula(u"=A1/3"), format);
        xls.SetCellValue(1, 3, varnex::TCellValue::FromFormula(u"=A1&\"x\""));
        xls.SetCellValue(1, 4, varnex::TCellValue::FromFormula(u"=1/0"));
        xls.SetCellValue(1, 5, varnex::TCellValue::FromFormula(u"=A1", varnex::TFormulaResult::FromString(u"kept")));
        xls.Save(path.toStdU16String());
    }
    TComparisonGrid grid;
    TAdvGridExcelImport import(grid);
    import.Import(path);
    EXPECT_EQ(Row(grid, 0), (std::vector<QString>{"2", "0.67", "2x", "#DIV/0!", "kept"}));
    import.ImportOptions().Formulas = false;
    import.Import(path);
    EXPECT_EQ(Row(grid, 0), (std::vector<QString>{"2", "", "", "", ""}));
}
