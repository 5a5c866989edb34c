#include "export/comparison_grid_source.h"

#include "export/size_conversion.h"

#include <cmath>

namespace tablinor {

TGridFont GridFontOf(const QFont& font, std::uint32_t color)
{
    TGridFont result;
    result.Name = font.family();
    const int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                            : FontPixelsFromPoints(static_cast<int>(std::lround(font.pointSizeF())));
    result.Height = -pixels;
    result.PixelsPerInch = 96;
    result.Color = color;
    result.Bold = font.bold();
    result.Italic = font.italic();
    result.Underline = font.underline();
    result.StrikeOut = font.strikeOut();
    return result;
}

TCellVisualProperties TComparisonGridSource::CellVisualProperties(int col, int row, bool /*fixed*/) const
{
    const TCellLook look = FGrid.EffectiveLook(col, row);
    TCellVisualProperties result;
    result.Font = GridFontOf(look.Font, look.FontColor);
    result.BrushColor = look.Background;
    result.HAlign = TGridHAlign::Left;
    result.VAlign = TGridVAlign::Top;
    return result;
}

void TComparisonGridSource::GetCellBorder(int col, int row, TGridPen& pen, unsigned& sides) const
{
    const TCellBorder border = FGrid.CellBorder(col, row);
    if (!border.Top)
        return;
    sides |= SideTop;
    pen.Color = border.Color;
    pen.Width = border.Width;
}

} // namespace tablinor
