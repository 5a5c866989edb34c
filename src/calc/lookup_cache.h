// Exact-match lookups into one row or column of a range, indexed once per recalculation: a lookup
// over N cells from M formulas costs N + M instead of N·M.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "calc/calc_value.h"

namespace varnex {

// The key a value is found under: its type and its value, texts without letter case.
std::u16string LookupKey(const TCalcValue& value);

class TLookupCache {
public:
    using TIndex = std::unordered_map<std::u16string, uint32_t>;  // key -> first position
    // The index of one vector of cells (a column when vertical) of an area; nullptr when not yet built.
    const TIndex* Find(const TCalcArea& area, int vector, bool vertical) const;
    const TIndex& Store(const TCalcArea& area, int vector, bool vertical, TIndex index);
    // SUMIF with an equality criterion: the sums of the sum range grouped by the criteria range's keys.
    struct TSum {
        double Sum = 0;
        bool Failed = false;
        TCalcError Error = TCalcError::ErrNull;  // the first error met in the sum range for the key
    };
    using TSums = std::unordered_map<std::u16string, TSum>;
    const TSums* FindSums(const TCalcArea& criteria, const TCalcArea& sums) const;
    const TSums& StoreSums(const TCalcArea& criteria, const TCalcArea& sums, TSums index);
    void Clear()
    {
        FIndexes.clear();
        FSums.clear();
    }

private:
    struct TKeyHash {
        size_t operator()(const std::u16string& k) const noexcept { return std::hash<std::u16string>{}(k); }
    };
    static std::u16string AreaKey(const TCalcArea& area, int vector, bool vertical);
    std::unordered_map<std::u16string, std::unique_ptr<TIndex>, TKeyHash> FIndexes;
    std::unordered_map<std::u16string, std::unique_ptr<TSums>, TKeyHash> FSums;
};

}  // namespace varnex
