#include "export/cell_format_mapping.h"

#include "export/size_conversion.h"

#include <cstdlib>
#include <memory>

namespace tablinor {
namespace {

using varnex::TExcelColor;
using varnex::TFlxBorderStyle;
using varnex::TFlxFormat;
using varnex::TFlxOneBorder;
using varnex::TFlxPatternStyle;

TExcelColor ColorOf(std::uint32_t bgr) { return TExcelColor::FromRGB(BgrToRgb(bgr) & 0xFFFFFF); }

TExcelColor FittedColor(std::uint32_t bgr, const TPaletteFitter& fitColor)
{
    const TExcelColor color = ColorOf(bgr);
    if (fitColor) fitColor(color.RGB);
    return color;
}

void MapFont(const TGridFont& gridFont, varnex::TFlxFont& font, const TPaletteFitter& fitColor)
{
    namespace styles = varnex::TFlxFontStyles;
    font.Color = FittedColor(gridFont.Color, fitColor);
    font.Size20 = FontSize20FromPixels(-gridFont.Height, gridFont.PixelsPerInch);
    const std::u16string_view name(reinterpret_cast<const char16_t*>(gridFont.Name.utf16()),
                                   static_cast<std::size_t>(gridFont.Name.size()));
    if (font.Name != name) font.Name.assign(name);
    font.Scheme = varnex::TFontScheme::None;
    const auto setStyle = [&font](std::uint16_t bit, bool on) {
        font.Style = on ? (font.Style | bit) : (font.Style & ~bit);
    };
    setStyle(styles::Bold, gridFont.Bold);
    setStyle(styles::Italic, gridFont.Italic);
    setStyle(styles::StrikeOut, gridFont.StrikeOut);
    font.Underline = gridFont.Underline ? varnex::TFlxUnderline::Single : varnex::TFlxUnderline::None;
}

std::shared_ptr<const varnex::TExcelGradient> GradientOf(const TCellVisualProperties& look)
{
    auto gradient = std::make_shared<varnex::TExcelGradient>();
    gradient->Angle = look.GradientDirection == TGradientDirection::Horizontal ? 0.0 : 90.0;
    if (look.MirrorColor == kNoColor && look.MirrorColorTo == kNoColor) {
        gradient->Stops = {{0.0, ColorOf(look.BrushColor)}, {1.0, ColorOf(look.GradientEndColor)}};
    } else {
        const std::uint32_t mirror = look.MirrorColor != kNoColor ? look.MirrorColor : look.MirrorColorTo;
        const std::uint32_t mirrorTo = look.MirrorColorTo != kNoColor ? look.MirrorColorTo : look.MirrorColor;
        gradient->Stops = {{0.0, ColorOf(look.BrushColor)},
                           {0.4999, ColorOf(look.GradientEndColor)},
                           {0.5, ColorOf(mirror)},
                           {1.0, ColorOf(mirrorTo)}};
    }
    return gradient;
}

void MapFill(const TCellVisualProperties& look, varnex::TFlxFillPattern& fill, const TPaletteFitter& fitColor)
{
    if ((BgrToRgb(look.BrushColor) & 0xFFFFFF) == 0xFFFFFF) {
        fill.Pattern = TFlxPatternStyle::None;
    } else if (look.GradientEndColor == kNoColor) {
        fill.Pattern = TFlxPatternStyle::Solid;
        fill.FgColor = FittedColor(look.BrushColor, fitColor);
    } else {
        fill.Pattern = TFlxPatternStyle::Gradient;
        fill.Gradient = GradientOf(look);
    }
}

TFlxOneBorder ThinBorder(const TExcelColor& color) { return {TFlxBorderStyle::Thin, color}; }

struct TCellPens {
    TGridPen Top, Left, Right, Bottom;
    unsigned Sides = 0;
};

TCellPens AskBorders(const TCellFormatInput& cell)
{
    const TExportableGrid& grid = cell.Grid;
    TCellPens pens;
    cell.Grid.GetCellBorder(cell.GridCol, cell.GridRow, pens.Top, pens.Sides);
    pens.Left = pens.Right = pens.Bottom = pens.Top;
    if (grid.HasCellBorderProperties())
        grid.GetCellBorderProperties(cell.GridCol, cell.GridRow, pens.Left, pens.Top, pens.Right, pens.Bottom);
    if (cell.Options.HardBorders && grid.GridLineWidth() > 0) {
        const auto addSide = [&pens, &grid](unsigned side, TGridPen& pen) {
            if (!(pens.Sides & side)) {
                pens.Sides |= side;
                pen.Color = grid.GridLineColor();
            }
        };
        if (grid.VerticalGridLines()) {
            addSide(SideLeft, pens.Left);
            addSide(SideRight, pens.Right);
        }
        if (grid.HorizontalGridLines()) {
            addSide(SideTop, pens.Top);
            addSide(SideBottom, pens.Bottom);
        }
    }
    return pens;
}

TLookSide PenSide(const TGridPen& pen) { return {TLookSide::TSource::Pen, ColorOf(pen.Color)}; }
TLookSide NeighbourSide(const TExcelColor& color) { return {TLookSide::TSource::Neighbour, color}; }

void ReadBorders(const TCellFormatInput& cell, TMappedLook& look, TRowBorderArray& memory)
{
    const TCellPens pens = AskBorders(cell);
    const int col = cell.GridCol;
    const int span = cell.ColSpan;
    if (pens.Sides & SideTop) look.Top = PenSide(pens.Top);
    else if (memory[col].TopSet) look.Top = NeighbourSide(memory[col].TopColor);

    if (pens.Sides & SideLeft) look.Left = PenSide(pens.Left);
    else if (memory[col + span].LeftSet) look.Left = NeighbourSide(memory[col + span].LeftColor);

    const bool bottom = pens.Sides & SideBottom;
    if (bottom) look.Bottom = PenSide(pens.Bottom);
    for (int c = col; c <= col + span; ++c) {
        memory[c].TopSet = bottom;
        if (bottom) memory[c].TopColor = look.Bottom.Color;
    }

    const bool right = pens.Sides & SideRight;
    if (right) look.Right = PenSide(pens.Right);
    memory[col + span + 1].LeftSet = right;
    if (right) memory[col + span + 1].LeftColor = look.Right.Color;
}

void ApplySide(const TLookSide& side, TFlxOneBorder& border, const TPaletteFitter& fitColor)
{
    if (side.Source == TLookSide::TSource::Kept) return;
    if (side.Source == TLookSide::TSource::Pen && fitColor) fitColor(side.Color.RGB);
    border = ThinBorder(side.Color);
}

varnex::THFlxAlignment HorizontalOf(TGridHAlign align)
{
    switch (align) {
    case TGridHAlign::Left: return varnex::THFlxAlignment::Left;
    case TGridHAlign::Right: return varnex::THFlxAlignment::Right;
    case TGridHAlign::Center: return varnex::THFlxAlignment::Center;
    }
    return varnex::THFlxAlignment::General;
}

varnex::TVFlxAlignment VerticalOf(TGridVAlign align)
{
    switch (align) {
    case TGridVAlign::Top: return varnex::TVFlxAlignment::Top;
    case TGridVAlign::Center: return varnex::TVFlxAlignment::Center;
    case TGridVAlign::Bottom: break;
    }
    return varnex::TVFlxAlignment::Bottom;
}

}  // namespace

std::optional<std::uint8_t> RotationFromAngle(int angle)
{
    int a = angle < 0 ? (360 - std::abs(angle) % 360) % 360 : angle % 360;
    if (a <= 90) return static_cast<std::uint8_t>(a);
    if (a >= 270) return static_cast<std::uint8_t>(90 + (360 - a));
    return std::nullopt;
}

std::size_t TMappedLook::Hash() const
{
    std::size_t h = static_cast<std::size_t>(Visual.Font.Name.size());  // names seldom differ; equality compares them
    const auto mix = [&h](std::uint64_t value) { h = (h ^ value) * 0x100000001B3ull; };
    mix(static_cast<std::uint32_t>(Visual.Font.Height));
    mix(Visual.Font.Color);
    mix(Visual.Font.Bold | Visual.Font.Italic << 1 | Visual.Font.Underline << 2 | Visual.Font.StrikeOut << 3);
    mix(Visual.BrushColor);
    mix(Visual.GradientEndColor);
    for (const TLookSide* side : {&Top, &Left, &Bottom, &Right})
        mix(static_cast<std::uint64_t>(side->Source) << 32 | side->Color.RGB);
    mix(Rotation.value_or(0xFF) | Locked.value_or(false) << 8 | Wrap << 9);
    return h;
}

TMappedLook ReadMappedLook(const TCellFormatInput& cell, TRowBorderArray& borderMemory)
{
    const TExportableGrid& grid = cell.Grid;
    const bool fixed = cell.GridRow < grid.FixedRows() || cell.GridCol < grid.FixedCols();
    TMappedLook look;
    look.Visual = grid.CellVisualProperties(cell.GridCol, cell.GridRow, fixed);
    ReadBorders(cell, look, borderMemory);
    if (const auto angle = grid.RotationAngle(cell.GridCol, cell.GridRow)) look.Rotation = RotationFromAngle(*angle);
    if (cell.Options.ReadonlyCellsAsLocked) look.Locked = grid.IsReadOnly(cell.GridCol, cell.GridRow);
    look.Wrap = (grid.WordWrap() && cell.Options.WordWrapped) || cell.Text.contains(QLatin1Char('\n'));
    return look;
}

void ApplyMappedLook(const TMappedLook& look, TFlxFormat& format, const TPaletteFitter& fitColor)
{
    MapFont(look.Visual.Font, format.Font, fitColor);
    MapFill(look.Visual, format.FillPattern, fitColor);
    ApplySide(look.Top, format.Borders.Top, fitColor);
    ApplySide(look.Left, format.Borders.Left, fitColor);
    ApplySide(look.Bottom, format.Borders.Bottom, fitColor);
    ApplySide(look.Right, format.Borders.Right, fitColor);
    if (look.Rotation) format.Rotation = *look.Rotation;
    if (look.Locked) format.Locked = *look.Locked;
    if (look.Wrap) format.WrapText = true;
    format.HAlignment = HorizontalOf(look.Visual.HAlign);
    format.VAlignment = VerticalOf(look.Visual.VAlign);
}

void MapCellFormat(const TCellFormatInput& cell, TFlxFormat& format, TRowBorderArray& borderMemory,
                   const TPaletteFitter& fitColor)
{
    ApplyMappedLook(ReadMappedLook(cell, borderMemory), format, fitColor);
}

}  // namespace tablinor
