#pragma once
// The formula texts of a sheet with their last results, packed for sheets of a million formulas: a text whose
// characters all fit in a byte (nearly every formula) takes a byte a character, the others two, all in blocks
// that never move; a result takes 16 bytes, and a text result points to one copy of its text, which the
// results that show the same text share.
#include <cstdint>
#include <memory>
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
    // Where a text lies in the blocks (block index times kBlockSize plus its place in the block), its length in
    // characters and whether it takes two bytes a character.
    struct TTextEntry {
        uint64_t Offset : 40;
        uint64_t Length : 23;
        uint64_t Wide : 1;
    };
    static constexpr size_t kBlockSize = size_t(1) << 18;
    // Texts longer than this are kept aside, each in a string of its own; all others fit in a block.
    static constexpr size_t kMaxBlockText = kBlockSize / 4;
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

    // The texts of text results, each kept once with the count of results showing it.
    class TResultTexts {
    public:
        uint32_t Acquire(const std::u16string& text);
        void Release(uint32_t slot);
        const std::u16string& Text(uint32_t slot) const { return *FTexts[slot]; }
        void Clear();

    private:
        std::unordered_map<std::u16string, uint32_t> FSlots;  // text -> slot
        std::vector<const std::u16string*> FTexts;            // slot -> its text, the key in FSlots
        std::vector<uint32_t> FUses;
        std::vector<uint32_t> FFree;
    };

    uint8_t* Room(size_t bytes);
    void StoreResult(uint32_t index, const TFormulaResult& result);

    std::vector<TTextEntry> FTexts;
    std::vector<std::unique_ptr<uint8_t[]>> FBlocks;
    size_t FBlockUsed = 0;                                    // bytes used in the last block
    std::unordered_map<uint32_t, std::u16string> FLongTexts;  // texts kept aside, by index
    // Results by index; shorter than FTexts while the tail has none.
    std::vector<TStoredResult> FResults;
    TResultTexts FResultTexts;
};

}  // namespace varnex
