#include "workbook/cell_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/errors.h"
#include "base/sheet_limits.h"
#include "workbook/sst.h"

namespace varnex {

namespace {

bool FitsRK30(double v)
{
    if (!(v >= -536870912.0 && v <= 536870911.0)) return false;
    return v == std::floor(v);
}

bool HasPlainRK(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return (bits & 0x3FFFFFFFFull) == 0;
}

void ReleaseValue(const TCell& cell, TSST& sst)
{
    if (cell.Kind == TCellKind::String) sst.Release(cell.SSTIndex);
}

}  // namespace

namespace {
bool GBiff8Limits = false;
}

void SetBiff8CellLimits(bool on) { GBiff8Limits = on; }
uint32_t MaxRowIndex() { return (GBiff8Limits ? kXlsMaxRows : kXlsxMaxRows) - 1; }
uint32_t MaxColIndex() { return GBiff8Limits ? 0xFF : 0x3FFF; }

bool IsRKNumber(double value)
{
    if (HasPlainRK(value) || FitsRK30(value)) return true;
    double scaled = value * 100.0;
    if (!std::isfinite(scaled)) return false;
    if (FitsRK30(scaled) && scaled / 100.0 == value) return true;
    if (HasPlainRK(scaled) && scaled / 100.0 == value) return true;
    return false;
}

TCell TCell::MakeBlank(uint16_t col, uint32_t xf)
{
    TCell c;
    c.Column = col;
    c.FormatIndex = xf;
    c.Kind = TCellKind::Blank;
    return c;
}

TCell TCell::MakeNumber(uint16_t col, uint32_t xf, double value)
{
    TCell c = MakeBlank(col, xf);
    c.Kind = TCellKind::Number;
    c.Number = value;
    c.Flags = IsRKNumber(value) ? kCellIsRK : 0;
    return c;
}

TCell TCell::MakeString(uint16_t col, uint32_t xf, uint32_t sstSlot)
{
    TCell c = MakeBlank(col, xf);
    c.Kind = TCellKind::String;
    c.SSTIndex = sstSlot;
    return c;
}

TCell TCell::MakeBoolean(uint16_t col, uint32_t xf, bool value)
{
    TCell c = MakeBlank(col, xf);
    c.Kind = TCellKind::Boolean;
    c.Boolean = value;
    return c;
}

TCell TCell::MakeError(uint16_t col, uint32_t xf, TFlxFormulaErrorValue value)
{
    TCell c = MakeBlank(col, xf);
    c.Kind = TCellKind::Error;
    c.Error = value;
    return c;
}

TCell TCell::MakeFormula(uint16_t col, uint32_t xf, uint32_t formulaIndex)
{
    TCell c = MakeBlank(col, xf);
    c.Kind = TCellKind::Formula;
    c.FormulaIndex = formulaIndex;
    return c;
}

TRow& TCellList::EnsureRow(uint32_t row, uint16_t defaultHeight)
{
    if (row > MaxRowIndex()) throw TAdapterError(adapter_error::InvalidRow, {ToU16(row)});
    if (row >= FRowCount) {
        while ((row >> kRowBlockShift) >= FRowBlocks.size())
            FRowBlocks.push_back(std::make_unique<TRow[]>(kRowBlockSize));
        for (uint32_t r = FRowCount; r <= row; ++r) RowAt(r).Record.Height = defaultHeight;
        FRowCount = row + 1;
    }
    TRow& entry = RowAt(row);
    if (!entry.HasRecord) {
        entry.HasRecord = true;
        entry.Record.Height = defaultHeight;
    }
    return entry;
}

int TCellList::FindInRow(const TCellArray& cells, uint16_t col)
{
    int lo = 0, hi = static_cast<int>(cells.size()) - 1;
    if (hi < 0) return -1;
    int p = std::min<int>(col, hi);
    while (lo <= hi) {
        int found = cells[p].Column;
        if (found == col) return p;
        if (found < col) {
            lo = p + 1;
            p += col - found;
        } else {
            hi = p - 1;
            p -= found - col;
        }
        p = std::clamp(p, lo, std::max(lo, hi));
    }
    return -lo - 1;
}

const TCell* TCellList::Find(uint32_t row, uint16_t col) const
{
    if (row >= FRowCount) return nullptr;
    const auto& cells = RowAt(row).Cells;
    int p = FindInRow(cells, col);
    return p >= 0 ? &cells[p] : nullptr;
}

void TCellList::SetCell(uint32_t row, const TCell& cell, uint16_t defaultHeight, TSST& sst)
{
    if (cell.Column > MaxColIndex()) throw TAdapterError(adapter_error::InvalidColumn, {ToU16(cell.Column)});
    TRow& entry = EnsureRow(row, defaultHeight);
    auto& cells = entry.Cells;
    int p = FindInRow(cells, cell.Column);
    if (p >= 0) {
        ReleaseValue(cells[p], sst);
        cells[p] = cell;
        return;
    }
    if (cells.capacity() == 0 && cells.get_allocator().Pool != FPool.get())
        cells = TCellArray(TCellAllocator(FPool.get()));
    if (cells.size() == cells.capacity())
        cells.reserve(cells.empty() ? std::max<size_t>(4, FLastRowSize) : cells.capacity() * 2);
    int at = -p - 1;
    if (at == static_cast<int>(cells.size())) cells.push_back(cell);
    else cells.insert(cells.begin() + at, cell);
    FLastRowSize = static_cast<uint32_t>(cells.size());
}

void TCellList::SetFormulaCell(uint32_t row, uint16_t col, uint32_t xf, std::u16string_view text,
                               const TFormulaResult& result, uint16_t defaultHeight, TSST& sst)
{
    if (!text.empty()) {
        if (col > MaxColIndex()) throw TAdapterError(adapter_error::InvalidColumn, {ToU16(col)});
        if (row > MaxRowIndex()) throw TAdapterError(adapter_error::InvalidRow, {ToU16(row)});
        const uint32_t index = AddFormula(text, result);
        SetCell(row, TCell::MakeFormula(col, xf, index), defaultHeight, sst);
        return;
    }
    switch (result.Kind) {
    case TFormulaResultKind::Number: SetCell(row, TCell::MakeNumber(col, xf, result.Number), defaultHeight, sst); break;
    case TFormulaResultKind::Boolean:
        SetCell(row, TCell::MakeBoolean(col, xf, result.Boolean), defaultHeight, sst);
        break;
    case TFormulaResultKind::Error: SetCell(row, TCell::MakeError(col, xf, result.Error), defaultHeight, sst); break;
    case TFormulaResultKind::String:
        if (!result.String.empty()) {
            const uint32_t slot = sst.Add(result.String);
            try {
                SetCell(row, TCell::MakeString(col, xf, slot), defaultHeight, sst);
            } catch (...) {
                sst.Release(slot);
                throw;
            }
            break;
        }
        [[fallthrough]];
    case TFormulaResultKind::Empty: SetCell(row, TCell::MakeBlank(col, xf), defaultHeight, sst); break;
    }
}

TCellList::TCellList(TCellList&& other) noexcept
    : FPool(std::move(other.FPool)), FRowBlocks(std::move(other.FRowBlocks)),
      FRowCount(std::exchange(other.FRowCount, 0)), FFormulas(std::move(other.FFormulas)),
      FArrayFormulas(std::move(other.FArrayFormulas)), FLastRowSize(other.FLastRowSize)
{}

TCellList& TCellList::operator=(TCellList&& other) noexcept
{
    if (this != &other) {
        FRowBlocks = std::move(other.FRowBlocks);
        FPool = std::move(other.FPool);
        FRowCount = std::exchange(other.FRowCount, 0);
        FFormulas = std::move(other.FFormulas);
        FArrayFormulas = std::move(other.FArrayFormulas);
        FLastRowSize = other.FLastRowSize;
    }
    return *this;
}

void TCellList::RemoveCell(uint32_t row, uint16_t col, TSST& sst)
{
    if (row >= FRowCount) return;
    auto& cells = RowAt(row).Cells;
    int p = FindInRow(cells, col);
    if (p < 0) return;
    ReleaseValue(cells[p], sst);
    cells.erase(cells.begin() + p);
}

uint64_t TCellList::CellCount() const
{
    uint64_t n = 0;
    for (uint32_t r = 0; r < FRowCount; ++r) n += RowAt(r).Cells.size();
    return n;
}

void TCellList::Clear(TSST& sst)
{
    for (uint32_t r = 0; r < FRowCount; ++r)
        for (const auto& c : RowAt(r).Cells) ReleaseValue(c, sst);
    FRowBlocks.clear();
    FPool = std::make_unique<TCellRowPool>();
    FRowCount = 0;
    FFormulas.Clear();
    FArrayFormulas.clear();
    FLastRowSize = 0;
}

bool TCellList::AddArrayFormula(const TArrayFormulaRange& range)
{
    if (range.FirstRow > range.LastRow || range.FirstCol > range.LastCol) return false;
    if (FArrayFormulas.size() >= kMaxArrayFormulas) return false;
    for (const TArrayFormulaRange& r : FArrayFormulas)
        if (range.FirstRow <= r.LastRow && r.FirstRow <= range.LastRow && range.FirstCol <= r.LastCol &&
            r.FirstCol <= range.LastCol)
            return false;
    FArrayFormulas.push_back(range);
    return true;
}

const TArrayFormulaRange* TCellList::ArrayFormulaAt(uint32_t row, uint16_t col) const
{
    for (const TArrayFormulaRange& range : FArrayFormulas)
        if (range.Contains(row, col)) return &range;
    return nullptr;
}

}  // namespace varnex
