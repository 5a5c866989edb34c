#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "workbook/flx_borders.h"
#include "workbook/flx_fill_pattern.h"

namespace varnex {

// Deduplicated list of values.
template <typename T, typename Hash>
class TCountedList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const T& operator[](int index) const { return FItems[index]; }
    int FindOrAdd(const T& value)
    {
        auto it = FMap.find(value);
        if (it != FMap.end()) return it->second;
        int index = Count();
        FItems.push_back(value);
        FMap.emplace(value, index);
        return index;
    }
    int Find(const T& value) const
    {
        auto it = FMap.find(value);
        return it == FMap.end() ? -1 : it->second;
    }
    void Clear()
    {
        FItems.clear();
        FMap.clear();
    }

private:
    std::vector<T> FItems;
    std::unordered_map<T, int, Hash> FMap;
};

using TBorderList = TCountedList<TFlxBorders, TFlxBordersHash>;
using TPatternList = TCountedList<TFlxFillPattern, TFlxFillPatternHash>;

}  // namespace varnex
