// Which formula cells read a cell: the areas each formula reads, indexed by the cells they cover, so that a
// change finds the formulas to compute again without looking at the others.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "calc/calc_context.h"

namespace varnex {

class TDependentIndex {
public:
    explicit TDependentIndex(int sheets) : FColumns(static_cast<size_t>(sheets)) {}

    // Formula `formula` reads the cells of `area`.
    void Add(const TCalcArea& area, uint32_t formula);
    // Calls visit(formula) for each formula that reads `cell` (a formula reading it twice may come twice).
    template <class F>
    void ForEachReader(const TCellPosition& cell, F&& visit) const;

private:
    struct TEntry {
        TCalcArea Area;
        uint32_t Formula;
    };
    // Areas up to this many columns wide are filed under each of their columns, wider ones in one list.
    static constexpr int kWideColumns = 64;
    static uint64_t CellKey(int sheet, int row, int col)
    {
        return (static_cast<uint64_t>(sheet) << 40) | (static_cast<uint64_t>(row) << 14) | static_cast<uint64_t>(col);
    }

    std::unordered_map<uint64_t, std::vector<uint32_t>> FCells;  // single cells
    std::vector<std::vector<std::vector<TEntry>>> FColumns;      // per sheet, per column
    std::vector<TEntry> FWide;
};

template <class F>
void TDependentIndex::ForEachReader(const TCellPosition& cell, F&& visit) const
{
    if (auto it = FCells.find(CellKey(cell.Sheet, cell.Row, cell.Col)); it != FCells.end())
        for (uint32_t formula : it->second) visit(formula);
    if (cell.Sheet >= 0 && static_cast<size_t>(cell.Sheet) < FColumns.size()) {
        const auto& columns = FColumns[cell.Sheet];
        if (cell.Col >= 0 && static_cast<size_t>(cell.Col) < columns.size())
            for (const TEntry& e : columns[cell.Col])
                if (cell.Row >= e.Area.FirstRow && cell.Row <= e.Area.LastRow) visit(e.Formula);
    }
    for (const TEntry& e : FWide)
        if (e.Area.Contains(cell.Sheet, cell.Row, cell.Col)) visit(e.Formula);
}

}  // namespace varnex
