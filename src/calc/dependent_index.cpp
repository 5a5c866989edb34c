#include "calc/dependent_index.h"

#include <algorithm>

namespace varnex {

void TDependentIndex::Add(const TCalcArea& area, uint32_t formula)
{
    const int sheets = static_cast<int>(FColumns.size());
    const int firstSheet = std::max(area.FirstSheet, 0), lastSheet = std::min(area.LastSheet, sheets - 1);
    if (firstSheet > lastSheet || area.FirstRow > area.LastRow || area.FirstCol > area.LastCol) return;
    if (area.IsCell()) {
        FCells[CellKey(area.FirstSheet, area.FirstRow, area.FirstCol)].push_back(formula);
        return;
    }
    if (area.Cols() > kWideColumns || lastSheet - firstSheet >= kWideColumns) {
        FWide.push_back({area, formula});
        return;
    }
    for (int s = firstSheet; s <= lastSheet; ++s) {
        auto& columns = FColumns[s];
        if (columns.size() <= static_cast<size_t>(area.LastCol)) columns.resize(static_cast<size_t>(area.LastCol) + 1);
        for (int c = area.FirstCol; c <= area.LastCol; ++c) columns[c].push_back({area, formula});
    }
}

}  // namespace varnex
