#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tablinor {

// A colour as 0x00BBGGRR (red in the low byte).
using TGridColor = std::uint32_t;
// A cell colour: a colour or none (std::nullopt).
using TCellColor = std::optional<TGridColor>;

// Concrete values of the system colours the grid draws with.
inline constexpr TGridColor kSystemWindowColor = 0x00FFFFFF;
inline constexpr TGridColor kSystemWindowTextColor = 0x00000000;
inline constexpr TGridColor kSystemButtonFaceColor = 0x00F0F0F0;

// Raised when FixedRows/FixedCols would not stay below the matching count.
class TGridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The extra border of a cell decided by the border rule (only a top border exists).
struct TCellBorder {
    bool Top = false;
    int Width = 0;
    TGridColor Color = 0;
    bool operator==(const TCellBorder&) const = default;
};

// The look of a cell as drawn and exported.
struct TCellLook {
    QFont Font;
    TGridColor FontColor = 0;
    TGridColor Background = 0;
    bool Fixed = false;  // title row or title column
    TCellBorder Border;  // from the border rule
};

// What changed when the grid notifies its view.
struct TGridChange {
    bool Whole = true;  // redraw everything
    int Col = -1;       // the one cell to redraw when !Whole
    int Row = -1;
};

// The comparison grid: cells addressed (col, row) from 0, texts with inline markup,
// per-cell background and font colours, grid fonts, column widths and row heights.
class TComparisonGrid {
public:
    using TBorderRule = std::function<TCellBorder(const TComparisonGrid&, int col, int row)>;
    using TChangeHandler = std::function<void(const TGridChange&)>;

    TComparisonGrid();

    int ColCount() const { return FColCount; }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    int FixedRows() const { return FFixedRows; }
    int FixedCols() const { return FFixedCols; }
    void SetColCount(int count);
    void SetRowCount(int count);
    void SetFixedRows(int count);  // throws TGridError
    void SetFixedCols(int count);  // throws TGridError

    // Room for `count` rows, for a load that can tell about how many will come.
    void ReserveRows(int count) { FRows.reserve(static_cast<std::size_t>(std::max(count, 0))); }
    // Sets the texts of a row at once, as SetCells from the first column on: cell c is the part of
    // `text` from ends[c - 1] (0 for c = 0) to ends[c]; cells beyond the last column are dropped.
    void SetRowTexts(int row, QStringView text, const std::vector<quint32>& ends);

    QString Cells(int col, int row) const;
    QStringView CellView(int col, int row) const;  // valid until the next change of that row
    void SetCells(int col, int row, QStringView text);
    void SetCells(int col, int row, const QString& text) { SetCells(col, row, QStringView(text)); }
    TCellColor Colors(int col, int row) const;
    void SetColors(int col, int row, TCellColor color);
    TCellColor FontColors(int col, int row) const;
    void SetFontColors(int col, int row, TCellColor color);

    // Grid font of non-title cells; the size is in points.
    const QFont& Font() const { return FFont; }
    TGridColor FontColor() const { return FFontColor; }
    void SetFont(const QString& name, int pointSize, TGridColor color);
    const QFont& FixedFont() const { return FFixedFont; }
    TGridColor FixedFontColor() const { return kSystemWindowTextColor; }
    TGridColor FixedColor() const { return kSystemButtonFaceColor; }
    TGridColor Color() const { return kSystemWindowColor; }
    TGridColor GridLineColor() const { return 0x00C0C0C0; }
    int GridLineWidth() const { return 1; }
    int DefaultRowHeight() const { return 22; }
    int RowHeights(int row) const;  // pixels
    int ColWidths(int col) const;   // pixels; 0 outside the grid
    void SetColWidths(int col, int width);
    static constexpr int kDefaultColWidth = 64;

    // Widest cell of each column as drawn (markup rendered) + 8 + padding pixels.
    void AutoSizeColumns(bool includeFixedCols, int padding);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void ClearAll();

    void SetOnGetCellBorder(TBorderRule rule) { FBorderRule = std::move(rule); }
    TCellBorder CellBorder(int col, int row) const;
    void SetOnChanged(TChangeHandler handler) { FOnChanged = std::move(handler); }
    TCellLook EffectiveLook(int col, int row) const;
    bool IsFixedCell(int col, int row) const { return row < FFixedRows || col < FFixedCols; }

    // Frees the texts and colours of a row, leaving it blank: for a grid whose rows are read once, in
    // order, and not needed again (the converter's, once each row is exported).
    void ReleaseRow(int row);

    // Heap bytes held for cells (texts, offsets, colours), for the memory benchmark.
    std::size_t MemoryUsage() const;

private:
    struct TRow {
        QString Text;               // all cell texts back to back
        std::vector<quint32> Ends;  // end offset of each stored cell in Text
        std::vector<TCellColor> Backgrounds;
        std::vector<TCellColor> FontColors;
    };
    bool Inside(int col, int row) const;
    void Changed(const TGridChange& change);
    void ChangedCell(int col, int row) { Changed({false, col, row}); }
    static void TruncateRow(TRow& row, int cols);

    std::vector<TRow> FRows;
    std::vector<int> FColWidths;
    int FColCount = 1;
    int FFixedRows = 0;
    int FFixedCols = 0;
    int FUpdateCount = 0;
    bool FPending = false;
    QFont FFont;
    TGridColor FFontColor = kSystemWindowTextColor;
    QFont FFixedFont;
    TBorderRule FBorderRule;
    TChangeHandler FOnChanged;
};

// The main window's border rule: while not loading, a cell of row 2 or below whose
// background differs from the cell above gets a 2-pixel black top border.
TComparisonGrid::TBorderRule ComparisonBorderRule(const bool& loading);

}  // namespace tablinor
