#pragma once
// The formula texts of a sheet with their last results, packed for sheets of a million formulas: a text whose
// characters all fit in a byte (nearly every formula) takes a byte a character, the others two, all in one
// pool; a result takes 16 bytes, its text (rare) kept aside. Formula cells point to their formula by index.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/cell_value.h"

namespace varnex {

class TFormulaStore {
public:
    uint32_t Count() const { return static_cast<uint32_t>(FTexts.size()); }
    bool Empty() const { return FTexts.empty(); }
    // Adds `prefix` followed by `text` as one formula text, with its cached result; returns its index.
    uint32_t Add(std::u16string_view prefix, std::u16string_view text, const TFormulaResult& result = {});
    uint32_t Add(std::u16string_view text, const TFormulaResult& result = {}) { return Add({}, text, result); }

    // The text of formula `index`: a view into the store, or into `buffer` when the store keeps it in bytes.
    // It stays valid until the store or the buffer changes.
    std::u16string_view Text(uint32_t index, std::u16string& buffer) const;
    std::u16string Text(uint32_t index) const;

    // The cached result of formula `index`; Empty when none was stored.
    TFormulaResultKind ResultKind(uint32_t index) const;
    TFormulaResult Result(uint32_t index) const;
    // Replaces the result of formula `index`, which must exist.
    void SetResult(uint32_t index, const TFormulaResult& result);

    void Clear();

private:
    // Where a text lies in the pool: offset, length in characters and whether it takes two bytes a character.
    struct TTextEntry {
        uint64_t Offset : 40;
        uint64_t Length : 23;
        uint64_t Wide : 1;
    };
    static constexpr uint64_t kLongText = (uint64_t(1) << 23) - 1;  // the length of a text kept aside

    struct TStoredResult {
        union {
            double Number;
            uint32_t TextSlot;  // String: its slot in FResultTexts
        };
        TFormulaResultKind Kind = TFormulaResultKind::Empty;
        uint8_t Small = 0;  // Boolean: 0 or 1; Error: the error code

        TStoredResult() : Number(0) {}
    };
    static_assert(sizeof(TStoredResult) == 16, "results must stay compact");

    void StoreResult(uint32_t index, const TFormulaResult& result);

    std::vector<TTextEntry> FTexts;
    std::vector<uint8_t> FPool;
    std::unordered_map<uint32_t, std::u16string> FLongTexts;  // texts too long for an entry, by index
    // Results by index; shorter than FTexts while the tail has none.
    std::vector<TStoredResult> FResults;
    std::vector<std::u16string> FResultTexts;
};

}  // namespace varnex
