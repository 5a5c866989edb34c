#include "export/cell_sizes.h"

#include "export/size_conversion.h"

namespace tablinor {
namespace {

bool SheetShowsFormulas(const varnex::TXlsFile& workbook)
{
    const auto& sheet = workbook.Workbook().Sheet(workbook.ActiveSheet() - 1);
    return (sheet.Window.Options & varnex::TWindowOptions::kDisplayFormulas) != 0;
}

int DefaultDigitWidth(const varnex::TXlsFile& workbook)
{
    const varnex::TFlxFont font = workbook.GetStyleFormat(0).Font;
    return DigitZeroWidth(QString::fromStdU16String(font.Name), font.Size20,
                          font.Style == varnex::TFlxFontStyles::None);
}

void SetRowHeights(const TExportableGrid& grid, const TExportOptions& options, const TLocationOptions& location,
                   std::span<const TGridRowRange> rows, varnex::TXlsFile& workbook)
{
    const int dy = options.CellMargins ? 0 : grid.CellMarginY();
    int sheetRow = location.XlsStartRow;
    for (const TGridRowRange& range : rows) {
        for (int r = range.First; r < range.End; ++r) {
            if (grid.IsHiddenRow(r)) {
                if (!options.HiddenRows) continue;
                workbook.SetRowHidden(sheetRow, true);
            } else {
                workbook.SetRowHeight(
                    sheetRow, RowHeightTwips(grid.RowHeight(r), dy, workbook.HeightCorrection(), grid.DpiScale()));
            }
            ++sheetRow;
        }
    }
}

void SetColWidths(const TExportableGrid& grid, const TExportOptions& options, const TLocationOptions& location,
                  int colCount, varnex::TXlsFile& workbook)
{
    const int dx = options.CellMargins ? 0 : grid.CellMarginX();
    const double digit = DefaultDigitWidth(workbook);
    const bool formulas = SheetShowsFormulas(workbook);
    int sheetCol = location.XlsStartCol;
    for (int c = location.GridStartCol; c < colCount; ++c) {
        if (grid.IsHiddenCol(c)) {
            if (!options.HiddenColumns) continue;
            workbook.SetColHidden(sheetCol, true);
        }
        workbook.SetColWidth(sheetCol, ColumnWidthUnits(grid.ColWidth(c), dx, digit, formulas, grid.DpiScale()));
        ++sheetCol;
    }
}

}  // namespace

void SetCellSizes(const TExportableGrid& grid, const TExportOptions& options, const TLocationOptions& location,
                  std::span<const TGridRowRange> rows, int colCount, varnex::TXlsFile& workbook)
{
    SetRowHeights(grid, options, location, rows, workbook);
    SetColWidths(grid, options, location, colCount, workbook);
}

}  // namespace tablinor
