#include "workbook/sst.h"

#include "base/errors.h"
#include "base/large_block.h"
#include "workbook/text_hash.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace varnex {

namespace {

constexpr uint32_t kChunkShift = 20;
constexpr uint32_t kChunkUnits = 1u << kChunkShift;  // characters per text chunk: 2 MB, one huge page
constexpr uint32_t kFirstChunkUnits = 1u << 15;      // small tables stay small
constexpr uint32_t kMaxChunks = 1u << (32 - kChunkShift);
constexpr uint32_t kPageShift = 12;  // entries per page: 4096
constexpr uint32_t kPageSize = 1u << kPageShift;
constexpr uint32_t kWideBit = 0x80000000u;
constexpr uint32_t kNoRuns = 0xFFFFFFFFu;
constexpr uint32_t kRunBlockShift = 16;
constexpr uint32_t kRunBlockUnits = 1u << kRunBlockShift;  // runs per block: 512 KB

uint32_t HashOf(std::u16string_view text, std::span<const TSSTRun> runs)
{
    uint64_t h = HashText(text);
    for (const auto& run : runs) h = HashMix64(h ^ ((uint64_t(run.FirstChar) << 32) | run.FontIndex));
    return static_cast<uint32_t>(h);
}

// Room for one more element, so that the push_back after a successful allocation cannot fail.
template <class TVector>
void ReserveOneMore(TVector& v)
{
    if (v.size() == v.capacity()) v.reserve(std::max<size_t>(8, v.size() * 2));
}

// Texts of one length; memcmp, where the char16_t traits compare one character at a time.
bool SameUnits(std::u16string_view a, std::u16string_view b)
{
    return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

bool AnyWide(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

}  // namespace

struct TSST::TEntry {
    uint32_t TextPos = 0;        // chunk << kChunkShift | offset
    uint32_t Length = 0;         // characters, kWideBit when a character needs 16 bits
    uint32_t RefCount = 0;       // 0: free slot
    uint32_t RunsRef = kNoRuns;  // block << kRunBlockShift | offset of the run-count header
};

struct TSST::TImpl {
    std::vector<TLargeBlock<char16_t>> Chunks;
    uint32_t ChunkCapacity = 0;
    uint32_t ChunkFill = 0;  // equal to the capacity: the next text starts a chunk
    // Per rich entry a header {count, 0} then the runs, in blocks that never move.
    std::vector<TSSTRun*> RunBlocks;
    TPiecePool RunBlockPool{kRunBlockUnits * sizeof(TSSTRun), 1};
    std::vector<TLargeBlock<TSSTRun>> LargeRunBlocks;  // blocks of one entry with very many runs
    uint32_t RunFill = kRunBlockUnits;                 // forces a first block
    uint32_t RunBlockCapacity = kRunBlockUnits;
    std::vector<TEntry*> Pages;
    TPiecePool PagePool{kPageSize * sizeof(TEntry), 2};
    std::vector<uint32_t> FreeSlots;  // most recently freed last
    // Open addressing with linear probing. Beside the buckets (slots) a byte per bucket holds 7 bits
    // of the hash, 0 when empty: a probe for a new text reads only that small array, which stays
    // in cache where the buckets of a large table do not.
    struct TBucket {
        uint32_t Slot = kNoEntry;
    };
    struct TBucketArray {
        TLargeBlock<TBucket> Data;
        TLargeBlock<uint8_t> Tags;
        size_t Count = 0;
        size_t size() const { return Count; }
        TBucket& operator[](size_t i) { return Data[i]; }
        const TBucket& operator[](size_t i) const { return Data[i]; }
        void swap(TBucketArray& other) noexcept
        {
            Data.swap(other.Data);
            Tags.swap(other.Tags);
            std::swap(Count, other.Count);
        }
        // Keeps the current arrays when the new ones cannot be had.
        void Reset(size_t count)
        {
            TLargeBlock<TBucket> data = MakeLargeBlock<TBucket>(count);
            TLargeBlock<uint8_t> tags = MakeLargeBlock<uint8_t>(count);
            std::uninitialized_fill_n(data.get(), count, TBucket{});
            std::memset(tags.get(), 0, count);
            Data = std::move(data);
            Tags = std::move(tags);
            Count = count;
        }
    };
    static uint8_t TagOf(uint32_t hash) { return static_cast<uint8_t>(0x80 | (hash >> 25)); }
    TBucketArray Buckets;

    TImpl() { Buckets.Reset(32); }  // room for 24 entries

    std::u16string_view Text(const TEntry& e) const
    {
        if ((e.Length & ~kWideBit) == 0) return {};
        const char16_t* base = Chunks[e.TextPos >> kChunkShift].get() + (e.TextPos & (kChunkUnits - 1));
        return {base, e.Length & ~kWideBit};
    }
    std::span<const TSSTRun> RunsOf(const TEntry& e) const
    {
        if (e.RunsRef == kNoRuns) return {};
        const TSSTRun* header = RunBlocks[e.RunsRef >> kRunBlockShift] + (e.RunsRef & (kRunBlockUnits - 1));
        return {header + 1, header->FirstChar};
    }
    uint32_t StoreRuns(std::span<const TSSTRun> runs)
    {
        const size_t units = runs.size() + 1;
        if (RunFill + units > RunBlockCapacity) {
            if (RunBlocks.size() >= (kNoRuns >> kRunBlockShift))
                throw TAdapterError(adapter_error::TooManyEntries, {ToU16(static_cast<long long>(RunBlocks.size()) + 1),
                                                                    ToU16(kNoRuns >> kRunBlockShift)});
            RunBlockCapacity = static_cast<uint32_t>(std::max<size_t>(units, kRunBlockUnits));
            ReserveOneMore(RunBlocks);
            ReserveOneMore(LargeRunBlocks);
            if (RunBlockCapacity > kRunBlockUnits) {
                LargeRunBlocks.push_back(MakeLargeBlock<TSSTRun>(RunBlockCapacity));
                RunBlocks.push_back(LargeRunBlocks.back().get());
            } else {
                RunBlocks.push_back(static_cast<TSSTRun*>(RunBlockPool.Allocate()));
            }
            RunFill = 0;
        }
        TSSTRun* header = RunBlocks.back() + RunFill;
        header[0] = {static_cast<uint32_t>(runs.size()), 0};
        std::copy(runs.begin(), runs.end(), header + 1);
        const uint32_t ref = (static_cast<uint32_t>(RunBlocks.size() - 1) << kRunBlockShift) | RunFill;
        RunFill += static_cast<uint32_t>(units);
        if (RunBlockCapacity > kRunBlockUnits) RunFill = RunBlockCapacity;  // a block of its own
        return ref;
    }
    uint32_t NewChunk(size_t units)
    {
        if (Chunks.size() >= kMaxChunks)
            throw TAdapterError(adapter_error::TooManyEntries,
                                {ToU16(static_cast<long long>(Chunks.size()) + 1), ToU16(kMaxChunks)});
        Chunks.push_back(MakeLargeBlock<char16_t>(units));
        return static_cast<uint32_t>(Chunks.size() - 1);
    }
    uint32_t StoreText(std::u16string_view text)
    {
        if (text.empty()) return 0;  // an empty text needs no room, and may come before any chunk
        if (text.size() > kChunkUnits) {
            uint32_t chunk = NewChunk(text.size());
            std::memcpy(Chunks.back().get(), text.data(), text.size() * 2);
            ChunkFill = ChunkCapacity;  // the next short text starts a fresh chunk
            return chunk << kChunkShift;
        }
        if (ChunkFill + text.size() > ChunkCapacity) {
            ChunkCapacity = Chunks.empty() && text.size() <= kFirstChunkUnits ? kFirstChunkUnits : kChunkUnits;
            NewChunk(ChunkCapacity);
            ChunkFill = 0;
        }
        uint32_t pos = (static_cast<uint32_t>(Chunks.size() - 1) << kChunkShift) | ChunkFill;
        if (!text.empty()) std::memcpy(Chunks.back().get() + ChunkFill, text.data(), text.size() * 2);
        ChunkFill += static_cast<uint32_t>(text.size());
        return pos;
    }
    TEntry& Entry(uint32_t slot) const { return Pages[slot >> kPageShift][slot & (kPageSize - 1)]; }
    uint32_t HashOfEntry(uint32_t slot) const { return HashOf(Text(Entry(slot)), RunsOf(Entry(slot))); }
    // Slot order reads the entries and their texts front to back.
    void Rehash(size_t bucketCount, uint32_t slotCount)
    {
        Buckets.Reset(bucketCount);
        for (uint32_t slot = 0; slot < slotCount; ++slot)
            if (Entry(slot).RefCount > 0) Place(slot, HashOfEntry(slot));
    }
    void AddPage()
    {
        ReserveOneMore(Pages);
        TEntry* page = static_cast<TEntry*>(PagePool.Allocate());
        std::uninitialized_fill_n(page, kPageSize, TEntry{});
        Pages.push_back(page);
    }
    void Place(uint32_t slot, uint32_t hash)
    {
        uint32_t mask = static_cast<uint32_t>(Buckets.size() - 1);
        uint32_t b = hash & mask;
        while (Buckets.Tags[b] != 0) b = (b + 1) & mask;
        Buckets[b] = TBucket{slot};
        Buckets.Tags[b] = TagOf(hash);
    }
};

TSST::TSST() : FImpl(std::make_unique<TImpl>()) {}
TSST::~TSST() = default;
TSST::TSST(TSST&&) noexcept = default;
TSST& TSST::operator=(TSST&&) noexcept = default;

const TSST::TEntry& TSST::EntryAt(uint32_t slot) const { return FImpl->Entry(slot); }
TSST::TEntry& TSST::EntryAt(uint32_t slot) { return FImpl->Entry(slot); }

uint32_t TSST::FindHashed(std::u16string_view text, std::span<const TSSTRun> runs, uint32_t hash) const
{
    const TImpl& impl = *FImpl;
    uint32_t mask = static_cast<uint32_t>(impl.Buckets.size() - 1);
    const uint8_t tag = TImpl::TagOf(hash);
    for (uint32_t b = hash & mask;; b = (b + 1) & mask) {
        const uint8_t probed = impl.Buckets.Tags[b];
        if (probed == 0) return kNoEntry;
        if (probed != tag) continue;
        const auto& bucket = impl.Buckets[b];
        const TEntry& e = EntryAt(bucket.Slot);
        if ((e.Length & ~kWideBit) != text.size() || !SameUnits(impl.Text(e), text)) continue;
        auto own = impl.RunsOf(e);
        if (own.size() == runs.size() && std::equal(own.begin(), own.end(), runs.begin())) return bucket.Slot;
    }
}

uint32_t TSST::Find(std::u16string_view text, std::span<const TSSTRun> runs) const
{
    return FindHashed(text, runs, HashOf(text, runs));
}

uint32_t TSST::Add(std::u16string_view text, std::span<const TSSTRun> runs)
{
    return AddHashed(text, runs, HashOf(text, runs));
}

uint32_t TSST::PrepareAdd(std::u16string_view text) const
{
    const uint32_t hash = HashOf(text, {});
    const TImpl& impl = *FImpl;
    __builtin_prefetch(impl.Buckets.Tags.get() + (hash & (impl.Buckets.size() - 1)));
    return hash;
}

uint32_t TSST::AddPrepared(std::u16string_view text, uint32_t hash) { return AddHashed(text, {}, hash); }

uint32_t TSST::AddHashed(std::u16string_view text, std::span<const TSSTRun> runs, uint32_t hash)
{
    uint32_t found = FindHashed(text, runs, hash);
    if (found != kNoEntry) {
        ++EntryAt(found).RefCount;
        FLastSlot = found;
        return found;
    }
    TImpl& impl = *FImpl;
    if ((FLiveCount + 1) * 4 > impl.Buckets.size() * 3) impl.Rehash(impl.Buckets.size() * 2, FSlotCount);
    uint32_t slot;
    if (!impl.FreeSlots.empty()) {
        slot = impl.FreeSlots.back();
        impl.FreeSlots.pop_back();
    } else {
        if ((FSlotCount >> kPageShift) >= impl.Pages.size()) impl.AddPage();
        slot = FSlotCount++;
    }
    TEntry& e = EntryAt(slot);
    e.TextPos = impl.StoreText(text);
    e.Length = static_cast<uint32_t>(text.size()) | (AnyWide(text) ? kWideBit : 0);
    e.RefCount = 1;
    e.RunsRef = kNoRuns;
    if (!runs.empty()) {
        e.RunsRef = impl.StoreRuns(runs);
    }
    impl.Place(slot, hash);
    ++FLiveCount;
    FLastSlot = slot;
    return slot;
}

uint32_t TSST::LastAdded(std::u16string_view text) const
{
    if (FLastSlot == kNoEntry) return kNoEntry;
    const TEntry& e = EntryAt(FLastSlot);
    if ((e.Length & ~kWideBit) != text.size() || e.RunsRef != kNoRuns || !SameUnits(FImpl->Text(e), text))
        return kNoEntry;
    return FLastSlot;
}

void TSST::Reserve(uint32_t count)
{
    TImpl& impl = *FImpl;
    size_t buckets = impl.Buckets.size();
    while (uint64_t(count) * 4 > uint64_t(buckets) * 3) buckets *= 2;
    if (buckets > impl.Buckets.size()) impl.Rehash(buckets, FSlotCount);
}

void TSST::AddRef(uint32_t slot)
{
    if (IsUsed(slot)) ++EntryAt(slot).RefCount;
}

void TSST::Release(uint32_t slot)
{
    if (!IsUsed(slot)) return;
    TEntry& e = EntryAt(slot);
    if (--e.RefCount > 0) return;
    TImpl& impl = *FImpl;
    // Backward-shift deletion keeps the linear probe chains intact.
    uint32_t mask = static_cast<uint32_t>(impl.Buckets.size() - 1);
    uint32_t b = HashOf(impl.Text(e), impl.RunsOf(e)) & mask;
    while (impl.Buckets[b].Slot != slot) b = (b + 1) & mask;
    uint32_t hole = b;
    for (uint32_t next = (hole + 1) & mask; impl.Buckets.Tags[next] != 0; next = (next + 1) & mask) {
        uint32_t home = impl.HashOfEntry(impl.Buckets[next].Slot) & mask;
        bool movable = (next > hole) ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable) {
            impl.Buckets[hole] = impl.Buckets[next];
            impl.Buckets.Tags[hole] = impl.Buckets.Tags[next];
            hole = next;
        }
    }
    impl.Buckets[hole] = TImpl::TBucket{};
    impl.Buckets.Tags[hole] = 0;
    e.RunsRef = kNoRuns;
    e.Length = 0;
    impl.FreeSlots.push_back(slot);
    --FLiveCount;
    if (slot == FLastSlot) FLastSlot = kNoEntry;
}

void TSST::Clear()
{
    FImpl = std::make_unique<TImpl>();
    FSlotCount = 0;
    FLiveCount = 0;
    FLastSlot = kNoEntry;
}

bool TSST::IsUsed(uint32_t slot) const { return slot < FSlotCount && EntryAt(slot).RefCount > 0; }

std::u16string_view TSST::Text(uint32_t slot) const
{
    if (!IsUsed(slot)) return {};
    return FImpl->Text(EntryAt(slot));
}

std::span<const TSSTRun> TSST::Runs(uint32_t slot) const
{
    if (!IsUsed(slot)) return {};
    return FImpl->RunsOf(EntryAt(slot));
}

uint32_t TSST::RefCount(uint32_t slot) const { return slot < FSlotCount ? EntryAt(slot).RefCount : 0; }

bool TSST::Is16Bit(uint32_t slot) const { return IsUsed(slot) && (EntryAt(slot).Length & kWideBit) != 0; }

uint64_t TSST::TotalRefCount() const
{
    uint64_t total = 0;
    for (uint32_t s = 0; s < FSlotCount; ++s) total += EntryAt(s).RefCount;
    return total;
}

std::vector<uint32_t> TSST::EnumerationIndexes() const
{
    std::vector<uint32_t> positions(FSlotCount, kNoEntry);
    uint32_t next = 0;
    for (uint32_t s = 0; s < FSlotCount; ++s)
        if (EntryAt(s).RefCount > 0) positions[s] = next++;
    return positions;
}

}  // namespace varnex
