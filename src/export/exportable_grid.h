#pragma once

#include "export/color_conversion.h"
#include "export/grid_print_settings.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tablinor {

enum class TGridHAlign { Left, Right, Center };

enum class TGridVAlign { Top, Center, Bottom };

enum class TGradientDirection { Horizontal, Vertical };

// A drawn font: `Height` is negative for a character height in pixels, as the platform stores it.
struct TGridFont {
    QString Name = QStringLiteral("Arial");
    int Height = -13;
    int PixelsPerInch = 96;
    std::uint32_t Color = 0;  // 0x00BBGGRR
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TGridFont&) const = default;
};

// How a cell is drawn on screen; colours are 0x00BBGGRR, kNoColor where a colour is absent.
struct TCellVisualProperties {
    TGridFont Font;
    std::uint32_t BrushColor = 0xFFFFFF;
    std::uint32_t GradientEndColor = kNoColor;
    std::uint32_t MirrorColor = kNoColor;
    std::uint32_t MirrorColorTo = kNoColor;
    TGradientDirection GradientDirection = TGradientDirection::Vertical;
    TGridHAlign HAlign = TGridHAlign::Left;
    TGridVAlign VAlign = TGridVAlign::Top;
    bool operator==(const TCellVisualProperties&) const = default;
};

struct TGridPen {
    std::uint32_t Color = 0;
    int Width = 1;
};

enum TCellSide : unsigned { SideTop = 1, SideLeft = 2, SideRight = 4, SideBottom = 8 };

struct TCellSpan {
    bool Merged = false;      // the cell lies in a merged range
    bool IsBaseCell = false;  // the top-left cell of that range
    int ColSpan = 0;          // extra columns covered to the right
    int RowSpan = 0;          // extra rows covered below
};

// The grid as the exporter reads it. A grid implements what it has; the defaults describe a grid
// without hidden rows or columns, merged cells, objects, outlines or custom borders.
class TExportableGrid {
public:
    virtual ~TExportableGrid() = default;

    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    virtual int FixedRows() const = 0;
    virtual int FixedCols() const = 0;

    virtual int HiddenRowCount() const { return 0; }
    virtual int HiddenColCount() const { return 0; }
    virtual bool IsHiddenRow(int /*row*/) const { return false; }
    virtual bool IsHiddenCol(int /*col*/) const { return false; }
    // Real column index of displayed column `col`.
    virtual int RealColIndex(int col) const { return col; }
    // Displayed row used for cell access when hidden rows are exported.
    virtual int DisplayRowIndex(int row) const { return row; }

    // The stored text of a cell (real column, displayed row); may carry inline markup.
    virtual QString CellText(int col, int row) const = 0;
    // CellText as a view, valid while the grid is unchanged; `storage` may hold the text.
    virtual QStringView CellTextView(int col, int row, QString& storage) const
    {
        storage = CellText(col, row);
        return storage;
    }
    virtual TCellSpan CellSpan(int /*col*/, int /*row*/) const { return {}; }

    virtual int ColWidth(int col) const = 0;
    virtual int RowHeight(int row) const = 0;
    virtual double DpiScale() const { return 1.0; }
    virtual int CellMarginX() const { return 0; }
    virtual int CellMarginY() const { return 0; }

    virtual TGridPrintSettings PrintSettings() const { return {}; }

    // Outline node level 0 to 7 of a row, or -1 when the row starts no node; the span counts its rows.
    virtual int NodeLevel(int /*row*/) const { return -1; }
    virtual int NodeSpan(int /*row*/) const { return 0; }

    virtual bool HasComment(int /*col*/, int /*row*/) const { return false; }
    virtual QString Comment(int /*col*/, int /*row*/) const { return {}; }
    virtual bool IsReadOnly(int /*col*/, int /*row*/) const { return false; }

    virtual void ExportStarted() {}
    virtual void ExportRow(int /*row*/) {}
    virtual void ExportEnded() {}

    // The look of a cell as drawn; `fixed` marks a cell in a fixed row or column.
    virtual TCellVisualProperties CellVisualProperties(int col, int row, bool fixed) const = 0;
    virtual std::optional<int> RotationAngle(int /*col*/, int /*row*/) const { return std::nullopt; }
    virtual bool WordWrap() const { return false; }

    // The grid's border event: the sides that get a border, with the pen to draw them.
    virtual void GetCellBorder(int /*col*/, int /*row*/, TGridPen& /*pen*/, unsigned& /*sides*/) const {}
    // The border-property event, when the grid has one: it may change the four pens.
    virtual bool HasCellBorderProperties() const { return false; }
    virtual void GetCellBorderProperties(int /*col*/, int /*row*/, TGridPen& /*left*/, TGridPen& /*top*/,
                                         TGridPen& /*right*/, TGridPen& /*bottom*/) const
    {}
    virtual int GridLineWidth() const { return 1; }
    virtual bool VerticalGridLines() const { return true; }
    virtual bool HorizontalGridLines() const { return true; }
    virtual std::uint32_t GridLineColor() const { return 0xC0C0C0; }

    virtual bool URLShow() const { return false; }
    // A grid whose number format type is the spreadsheet kind hands its float format to the cells.
    virtual bool HasSpreadsheetFloatFormat() const { return false; }
    virtual QString FloatFormat(int /*col*/, int /*row*/) const { return {}; }
};

}  // namespace tablinor
