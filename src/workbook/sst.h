#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace varnex {

// A formatting run of a shared string: from FirstChar on, font FontIndex (skipping 4) applies.
struct TSSTRun {
    uint32_t FirstChar = 0;
    uint32_t FontIndex = 0;
    bool operator==(const TSSTRun& o) const = default;
};

// Shared string table: a hash set of entries (text + runs) with reference counts.
// Entries live in slots; enumeration order is slot order, skipping free slots. A new entry takes
// the most recently freed slot, else a new slot at the end. Texts are kept in a chunked arena.
class TSST {
public:
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;

    TSST();
    ~TSST();
    TSST(const TSST&) = delete;
    TSST& operator=(const TSST&) = delete;
    TSST(TSST&&) noexcept;
    TSST& operator=(TSST&&) noexcept;

    // Finds or adds the entry; increments its reference count; returns its slot.
    // Runs must be sorted by FirstChar without duplicates.
    uint32_t Add(std::u16string_view text, std::span<const TSSTRun> runs = {});
    // Hash of a text without runs for AddPrepared; starts loading what its look-up reads, so that
    // the caller's work in between hides the wait.
    uint32_t PrepareAdd(std::u16string_view text) const;
    // Add of a text without runs, with the hash PrepareAdd gave for it.
    uint32_t AddPrepared(std::u16string_view text, uint32_t hash);
    // The slot the last add returned when its entry holds `text` without runs, else kNoEntry: a cell
    // that repeats its neighbour's text then needs no hashing, only AddRef.
    uint32_t LastAdded(std::u16string_view text) const;
    // Slot of an equal entry, or kNoEntry.
    uint32_t Find(std::u16string_view text, std::span<const TSSTRun> runs = {}) const;
    void AddRef(uint32_t slot);
    // Decrements the reference count; at 0 the entry is removed and its slot freed.
    void Release(uint32_t slot);
    void Clear();
    // Sizes the hash index for `count` entries, so that adding that many rehashes nothing.
    void Reserve(uint32_t count);

    // Number of live entries.
    uint32_t Count() const { return FLiveCount; }
    // Number of slots (live and free); enumerate slots 0..SlotCount()-1 and skip !IsUsed.
    uint32_t SlotCount() const { return FSlotCount; }
    bool IsUsed(uint32_t slot) const;
    std::u16string_view Text(uint32_t slot) const;
    std::span<const TSSTRun> Runs(uint32_t slot) const;
    uint32_t RefCount(uint32_t slot) const;
    // True when a character of the text needs 16 bits (is above 0xFF).
    bool Is16Bit(uint32_t slot) const;
    // Sum of the reference counts of all entries.
    uint64_t TotalRefCount() const;
    // Position of each slot in enumeration order (kNoEntry for free slots): what writers use as
    // the string index of a cell.
    std::vector<uint32_t> EnumerationIndexes() const;

private:
    struct TEntry;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    uint32_t FSlotCount = 0;
    uint32_t FLiveCount = 0;
    uint32_t FLastSlot = kNoEntry;
    const TEntry& EntryAt(uint32_t slot) const;
    uint32_t FindHashed(std::u16string_view text, std::span<const TSSTRun> runs, uint32_t hash) const;
    uint32_t AddHashed(std::u16string_view text, std::span<const TSSTRun> runs, uint32_t hash);
    TEntry& EntryAt(uint32_t slot);
};

}  // namespace varnex
