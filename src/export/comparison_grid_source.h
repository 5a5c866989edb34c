#pragma once

#include "export/exportable_grid.h"
#include "grid/comparison_grid.h"

namespace tablinor {

// The comparison grid as the exporter reads it: its effective look, its border rule, grid lines in
// both directions, word wrap on, everything aligned left and top.
class TComparisonGridSource final : public TExportableGrid {
public:
    explicit TComparisonGridSource(const TComparisonGrid& grid) : FGrid(grid)
    {
        TComparisonGridSource::ExportStarted();
    }

    int RowCount() const override { return FGrid.RowCount(); }
    int ColCount() const override { return FGrid.ColCount(); }
    int FixedRows() const override { return FGrid.FixedRows(); }
    int FixedCols() const override { return FGrid.FixedCols(); }
    QString CellText(int col, int row) const override { return FGrid.Cells(col, row); }
    QStringView CellTextView(int col, int row, QString&) const override { return FGrid.CellView(col, row); }
    int ColWidth(int col) const override { return FGrid.ColWidths(col); }
    int RowHeight(int row) const override { return FGrid.RowHeights(row); }

    TCellVisualProperties CellVisualProperties(int col, int row, bool fixed) const override;
    // Takes the grid's two fonts once per export.
    void ExportStarted() override;
    bool WordWrap() const override { return true; }
    void GetCellBorder(int col, int row, TGridPen& pen, unsigned& sides) const override;
    int GridLineWidth() const override { return FGrid.GridLineWidth(); }
    std::uint32_t GridLineColor() const override { return FGrid.GridLineColor(); }

private:
    const TComparisonGrid& FGrid;
    TGridFont FFont;
    TGridFont FFixedFont;
};

// A drawn font from a font given in points (or pixels) at 96 pixels per inch.
TGridFont GridFontOf(const QFont& font, std::uint32_t color);

}  // namespace tablinor
