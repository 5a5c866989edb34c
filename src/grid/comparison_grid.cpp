#include "grid/comparison_grid.h"

#include "grid/text_measure.h"

#include <algorithm>

namespace tablinor {

TComparisonGrid::TComparisonGrid()
    : FRows(2), FColWidths(1, kDefaultColWidth), FFixedRows(1), FFont(QStringLiteral("Arial"), 10),
      FFixedFont(QStringLiteral("Tahoma"), 8, QFont::Bold)
{
    // Cells are drawn without kerning, the way AutoSizeColumns measures them.
    FFont.setKerning(false);
    FFixedFont.setKerning(false);
}

bool TComparisonGrid::Inside(int col, int row) const
{
    return col >= 0 && row >= 0 && col < FColCount && row < RowCount();
}

void TComparisonGrid::Changed(const TGridChange& change)
{
    if (FUpdateCount > 0) {
        FPending = true;
        return;
    }
    if (FOnChanged) FOnChanged(change);
}

void TComparisonGrid::TruncateRow(TRow& row, int cols)
{
    const auto n = static_cast<std::size_t>(cols);
    if (row.Ends.size() > n) {
        row.Text.truncate(n == 0 ? 0 : row.Ends[n - 1]);
        row.Text.squeeze();
        row.Ends.resize(n);
    }
    if (row.Backgrounds.size() > n) row.Backgrounds.resize(n);
    if (row.FontColors.size() > n) row.FontColors.resize(n);
}

void TComparisonGrid::SetColCount(int count)
{
    count = std::max(count, 1);
    if (count <= FFixedCols) FFixedCols = count - 1;
    if (count < FColCount)
        for (TRow& row : FRows) TruncateRow(row, count);
    FColCount = count;
    FColWidths.resize(static_cast<std::size_t>(count), kDefaultColWidth);
    Changed({});
}

void TComparisonGrid::SetRowCount(int count)
{
    count = std::max(count, 1);
    if (count <= FFixedRows) FFixedRows = count - 1;
    FRows.resize(static_cast<std::size_t>(count));
    Changed({});
}

void TComparisonGrid::SetFixedRows(int count)
{
    if (count >= RowCount()) throw TGridError("Fixed row count must be less than row count");
    FFixedRows = std::max(count, 0);
    Changed({});
}

void TComparisonGrid::SetFixedCols(int count)
{
    if (count >= FColCount) throw TGridError("Fixed column count must be less than column count");
    FFixedCols = std::max(count, 0);
    Changed({});
}

QStringView TComparisonGrid::CellView(int col, int row) const
{
    if (!Inside(col, row)) return {};
    const TRow& r = FRows[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(col);
    if (c >= r.Ends.size()) return {};
    const quint32 begin = c == 0 ? 0 : r.Ends[c - 1];
    return QStringView(r.Text).mid(begin, r.Ends[c] - begin);
}

QString TComparisonGrid::Cells(int col, int row) const { return CellView(col, row).toString(); }

void TComparisonGrid::SetCells(int col, int row, QStringView text)
{
    if (!Inside(col, row)) return;
    TRow& r = FRows[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(col);
    if (c >= r.Ends.size()) {
        if (text.isEmpty()) return;
        if (r.Ends.empty()) r.Ends.reserve(static_cast<std::size_t>(FColCount));
        r.Ends.resize(c + 1, static_cast<quint32>(r.Text.size()));
    }
    const quint32 begin = c == 0 ? 0 : r.Ends[c - 1];
    const quint32 oldLength = r.Ends[c] - begin;
    if (c + 1 == r.Ends.size() && oldLength == 0) {
        // A row filled from left to right only appends; EndUpdate trims the spare capacity.
        r.Text.append(text);
        r.Ends[c] = static_cast<quint32>(r.Text.size());
        ChangedCell(col, row);
        return;
    }
    // Rebuilt at its exact size: rows are short and this keeps no spare capacity.
    QString rebuilt;
    rebuilt.reserve(r.Text.size() - oldLength + text.size());
    rebuilt.append(QStringView(r.Text).left(begin));
    rebuilt.append(text);
    rebuilt.append(QStringView(r.Text).mid(r.Ends[c]));
    r.Text = std::move(rebuilt);
    const qint64 delta = static_cast<qint64>(text.size()) - oldLength;
    for (std::size_t i = c; i < r.Ends.size(); ++i) r.Ends[i] = static_cast<quint32>(r.Ends[i] + delta);
    ChangedCell(col, row);
}

void TComparisonGrid::SetRowTexts(int row, QStringView text, const std::vector<quint32>& ends)
{
    if (row < 0 || row >= RowCount()) return;
    TRow& r = FRows[static_cast<std::size_t>(row)];
    // An empty cell after the last filled one is not stored, as SetCells does not store it.
    std::size_t count = std::min(ends.size(), static_cast<std::size_t>(FColCount));
    while (count > 0 && ends[count - 1] == (count == 1 ? 0 : ends[count - 2])) --count;
    r.Ends.assign(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(count));
    r.Text = text.left(count == 0 ? 0 : ends[count - 1]).toString();
    Changed({});
}

static TCellColor ColorAt(const std::vector<TCellColor>& colors, int col)
{
    const auto c = static_cast<std::size_t>(col);
    return c < colors.size() ? colors[c] : std::nullopt;
}

static void SetColorAt(std::vector<TCellColor>& colors, int col, TCellColor color)
{
    const auto c = static_cast<std::size_t>(col);
    if (c >= colors.size()) {
        if (!color) return;
        colors.resize(c + 1);
    }
    colors[c] = color;
}

TCellColor TComparisonGrid::Colors(int col, int row) const
{
    return Inside(col, row) ? ColorAt(FRows[static_cast<std::size_t>(row)].Backgrounds, col) : std::nullopt;
}

void TComparisonGrid::SetColors(int col, int row, TCellColor color)
{
    if (!Inside(col, row)) return;
    SetColorAt(FRows[static_cast<std::size_t>(row)].Backgrounds, col, color);
    ChangedCell(col, row);
}

TCellColor TComparisonGrid::FontColors(int col, int row) const
{
    return Inside(col, row) ? ColorAt(FRows[static_cast<std::size_t>(row)].FontColors, col) : std::nullopt;
}

void TComparisonGrid::SetFontColors(int col, int row, TCellColor color)
{
    if (!Inside(col, row)) return;
    SetColorAt(FRows[static_cast<std::size_t>(row)].FontColors, col, color);
    ChangedCell(col, row);
}

void TComparisonGrid::SetFont(const QString& name, int pointSize, TGridColor color)
{
    FFont.setFamily(name);
    if (pointSize > 0) FFont.setPointSize(pointSize);
    FFontColor = color;
    Changed({});
}

int TComparisonGrid::RowHeights(int row) const { return row >= 0 && row < RowCount() ? DefaultRowHeight() : 0; }

int TComparisonGrid::ColWidths(int col) const
{
    return col >= 0 && col < FColCount ? FColWidths[static_cast<std::size_t>(col)] : 0;
}

void TComparisonGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= FColCount) return;
    FColWidths[static_cast<std::size_t>(col)] = std::max(width, 0);
    Changed({});
}

void TComparisonGrid::AutoSizeColumns(bool includeFixedCols, int padding)
{
    // Twice the text offset, twice the grid line and 2.
    constexpr int kCellExtra = 8;
    TTextMeasure normal(FFont);
    TTextMeasure fixed(FFixedFont);
    const int first = includeFixedCols ? 0 : FFixedCols;
    std::vector<int> widest(static_cast<std::size_t>(FColCount), 0);
    for (int row = 0; row < RowCount(); ++row) {
        const int stored = static_cast<int>(FRows[static_cast<std::size_t>(row)].Ends.size());
        for (int col = first; col < std::min(stored, FColCount); ++col) {
            const QStringView text = CellView(col, row);
            if (text.isEmpty()) continue;
            int& w = widest[static_cast<std::size_t>(col)];
            w = std::max(w, (IsFixedCell(col, row) ? fixed : normal).Width(text));
        }
    }
    for (int col = first; col < FColCount; ++col)
        FColWidths[static_cast<std::size_t>(col)] = widest[static_cast<std::size_t>(col)] + kCellExtra + padding;
    Changed({});
}

void TComparisonGrid::BeginUpdate() { ++FUpdateCount; }

void TComparisonGrid::EndUpdate()
{
    if (FUpdateCount == 0) return;
    if (FUpdateCount == 1)
        for (TRow& row : FRows)
            if (row.Text.capacity() > row.Text.size()) row.Text.squeeze();
    if (--FUpdateCount == 0 && FPending) {
        FPending = false;
        Changed({});
    }
}

void TComparisonGrid::ReleaseRow(int row)
{
    if (row < 0 || row >= RowCount()) return;
    FRows[static_cast<std::size_t>(row)] = TRow();
}

void TComparisonGrid::ClearAll()
{
    for (TRow& row : FRows) {
        row.Text = QString();
        row.Ends = {};
    }
    Changed({});
}

TCellBorder TComparisonGrid::CellBorder(int col, int row) const
{
    return FBorderRule && Inside(col, row) ? FBorderRule(*this, col, row) : TCellBorder{};
}

TCellLook TComparisonGrid::EffectiveLook(int col, int row) const
{
    TCellLook look;
    if (IsFixedCell(col, row)) {
        look.Font = FFixedFont;
        look.FontColor = FixedFontColor();
        look.Background = FixedColor();
        look.Fixed = true;
    } else {
        look.Font = FFont;
        look.FontColor = FontColors(col, row).value_or(FFontColor);
        look.Background = Colors(col, row).value_or(Color());
    }
    look.Border = CellBorder(col, row);
    return look;
}

std::size_t TComparisonGrid::MemoryUsage() const
{
    // Each heap block is counted with the allocator's own bookkeeping of about 16 bytes.
    constexpr std::size_t kBlock = 16;
    const auto block = [](std::size_t bytes) { return bytes == 0 ? 0 : bytes + kBlock; };
    std::size_t bytes = FRows.capacity() * sizeof(TRow);
    for (const TRow& row : FRows) {
        if (!row.Text.isNull())
            bytes += block(sizeof(QArrayData) + static_cast<std::size_t>(row.Text.capacity() + 1) * sizeof(QChar));
        bytes += block(row.Ends.capacity() * sizeof(quint32));
        bytes += block(row.Backgrounds.capacity() * sizeof(TCellColor));
        bytes += block(row.FontColors.capacity() * sizeof(TCellColor));
    }
    return bytes;
}

TComparisonGrid::TBorderRule ComparisonBorderRule(const bool& loading)
{
    return [&loading](const TComparisonGrid& grid, int col, int row) {
        if (loading || row < 2 || grid.Colors(col, row - 1) == grid.Colors(col, row)) return TCellBorder{};
        return TCellBorder{true, 2, 0x00000000};
    };
}

}  // namespace tablinor
