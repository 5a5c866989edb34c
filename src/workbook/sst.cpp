#include "workbook/sst.h"

#include "workbook/errors.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace varnex {

namespace {

constexpr uint32_t kChunkShift = 19;
constexpr uint32_t kChunkUnits = 1u << kChunkShift;  // characters per text chunk
constexpr uint32_t kMaxChunks = 1u << (32 - kChunkShift);
constexpr uint32_t kPageShift = 12;         // entries per page: 4096
constexpr uint32_t kPageSize = 1u << kPageShift;
constexpr uint32_t kWideBit = 0x80000000u;
constexpr uint32_t kNoRuns = 0xFFFFFFFFu;

uint64_t Mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint32_t HashOf(std::u16string_view text, std::span<const TSSTRun> runs) {
    uint64_t h = std::hash<std::u16string_view>()(text);
    for (const auto& run : runs) h = Mix64(h ^ ((uint64_t(run.FirstChar) << 32) | run.FontIndex));
    return static_cast<uint32_t>(Mix64(h));
}

bool AnyWide(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

}  // namespace

struct TSST::TEntry {
    uint32_t TextPos = 0;   // chunk << kChunkShift | offset
    uint32_t Length = 0;    // characters, kWideBit when a character needs 16 bits
    uint32_t RefCount = 0;  // 0: free slot
    uint32_t RunsRef = kNoRuns;  // index of the run-count header in Runs
};

struct TSST::TImpl {
    std::vector<std::unique_ptr<char16_t[]>> Chunks;
    uint32_t ChunkFill = kChunkUnits;  // forces a first chunk
    std::vector<TSSTRun> Runs;         // per rich entry: header {count, 0} then the runs
    std::vector<std::unique_ptr<TEntry[]>> Pages;
    std::vector<uint32_t> FreeSlots;   // most recently freed last
    // Open addressing with linear probing; the hash beside the slot keeps probes off the entries.
    struct TBucket {
        uint32_t Slot = kNoEntry;
        uint32_t Hash = 0;
    };
    std::vector<TBucket> Buckets;

    TImpl() { Buckets.resize(32); }  // room for 16 entries

    std::u16string_view Text(const TEntry& e) const {
        const char16_t* base = Chunks[e.TextPos >> kChunkShift].get() + (e.TextPos & (kChunkUnits - 1));
        return {base, e.Length & ~kWideBit};
    }
    std::span<const TSSTRun> RunsOf(const TEntry& e) const {
        if (e.RunsRef == kNoRuns) return {};
        return {Runs.data() + e.RunsRef + 1, Runs[e.RunsRef].FirstChar};
    }
    uint32_t NewChunk(size_t units) {
        if (Chunks.size() >= kMaxChunks) throw TAdapterError(1, {ToU16(static_cast<long long>(Chunks.size()) + 1), ToU16(kMaxChunks)});
        Chunks.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        return static_cast<uint32_t>(Chunks.size() - 1);
    }
    uint32_t StoreText(std::u16string_view text) {
        if (text.size() > kChunkUnits) {
            uint32_t chunk = NewChunk(text.size());
            std::memcpy(Chunks.back().get(), text.data(), text.size() * 2);
            ChunkFill = kChunkUnits;  // the next short text starts a fresh chunk
            return chunk << kChunkShift;
        }
        if (ChunkFill + text.size() > kChunkUnits) {
            NewChunk(kChunkUnits);
            ChunkFill = 0;
        }
        uint32_t pos = (static_cast<uint32_t>(Chunks.size() - 1) << kChunkShift) | ChunkFill;
        if (!text.empty()) std::memcpy(Chunks.back().get() + ChunkFill, text.data(), text.size() * 2);
        ChunkFill += static_cast<uint32_t>(text.size());
        return pos;
    }
    void Rehash(size_t bucketCount) {
        std::vector<TBucket> old;
        old.swap(Buckets);
        Buckets.resize(bucketCount);
        for (const auto& bucket : old)
            if (bucket.Slot != kNoEntry) Place(bucket.Slot, bucket.Hash);
    }
    void Place(uint32_t slot, uint32_t hash) {
        uint32_t mask = static_cast<uint32_t>(Buckets.size() - 1);
        uint32_t b = hash & mask;
        while (Buckets[b].Slot != kNoEntry) b = (b + 1) & mask;
        Buckets[b] = TBucket{slot, hash};
    }
};

TSST::TSST() : FImpl(std::make_unique<TImpl>()) {}
TSST::~TSST() = default;
TSST::TSST(TSST&&) noexcept = default;
TSST& TSST::operator=(TSST&&) noexcept = default;

const TSST::TEntry& TSST::EntryAt(uint32_t slot) const { return FImpl->Pages[slot >> kPageShift][slot & (kPageSize - 1)]; }
TSST::TEntry& TSST::EntryAt(uint32_t slot) { return FImpl->Pages[slot >> kPageShift][slot & (kPageSize - 1)]; }

uint32_t TSST::FindHashed(std::u16string_view text, std::span<const TSSTRun> runs, uint32_t hash) const {
    const TImpl& impl = *FImpl;
    uint32_t mask = static_cast<uint32_t>(impl.Buckets.size() - 1);
    for (uint32_t b = hash & mask;; b = (b + 1) & mask) {
        const auto& bucket = impl.Buckets[b];
        if (bucket.Slot == kNoEntry) return kNoEntry;
        if (bucket.Hash != hash) continue;
        const TEntry& e = EntryAt(bucket.Slot);
        if ((e.Length & ~kWideBit) != text.size() || impl.Text(e) != text) continue;
        auto own = impl.RunsOf(e);
        if (own.size() == runs.size() && std::equal(own.begin(), own.end(), runs.begin())) return bucket.Slot;
    }
}

uint32_t TSST::Find(std::u16string_view text, std::span<const TSSTRun> runs) const {
    return FindHashed(text, runs, HashOf(text, runs));
}

uint32_t TSST::Add(std::u16string_view text, std::span<const TSSTRun> runs) {
    uint32_t hash = HashOf(text, runs);
    uint32_t found = FindHashed(text, runs, hash);
    if (found != kNoEntry) {
        ++EntryAt(found).RefCount;
        return found;
    }
    TImpl& impl = *FImpl;
    if ((FLiveCount + 1) * 4 > impl.Buckets.size() * 3) impl.Rehash(impl.Buckets.size() * 2);
    uint32_t slot;
    if (!impl.FreeSlots.empty()) {
        slot = impl.FreeSlots.back();
        impl.FreeSlots.pop_back();
    } else {
        slot = FSlotCount++;
        if ((slot >> kPageShift) >= impl.Pages.size()) impl.Pages.push_back(std::make_unique<TEntry[]>(kPageSize));
    }
    TEntry& e = EntryAt(slot);
    e.TextPos = impl.StoreText(text);
    e.Length = static_cast<uint32_t>(text.size()) | (AnyWide(text) ? kWideBit : 0);
    e.RefCount = 1;
    e.RunsRef = kNoRuns;
    if (!runs.empty()) {
        e.RunsRef = static_cast<uint32_t>(impl.Runs.size());
        impl.Runs.push_back({static_cast<uint32_t>(runs.size()), 0});
        impl.Runs.insert(impl.Runs.end(), runs.begin(), runs.end());
    }
    impl.Place(slot, hash);
    ++FLiveCount;
    return slot;
}

void TSST::Reserve(uint32_t count) {
    TImpl& impl = *FImpl;
    size_t buckets = impl.Buckets.size();
    while (uint64_t(count) * 4 > uint64_t(buckets) * 3) buckets *= 2;
    if (buckets > impl.Buckets.size()) impl.Rehash(buckets);
}

void TSST::AddRef(uint32_t slot) {
    if (IsUsed(slot)) ++EntryAt(slot).RefCount;
}

void TSST::Release(uint32_t slot) {
    if (!IsUsed(slot)) return;
    TEntry& e = EntryAt(slot);
    if (--e.RefCount > 0) return;
    TImpl& impl = *FImpl;
    // Backward-shift deletion keeps the linear probe chains intact.
    uint32_t mask = static_cast<uint32_t>(impl.Buckets.size() - 1);
    uint32_t b = HashOf(impl.Text(e), impl.RunsOf(e)) & mask;
    while (impl.Buckets[b].Slot != slot) b = (b + 1) & mask;
    uint32_t hole = b;
    for (uint32_t next = (hole + 1) & mask; impl.Buckets[next].Slot != kNoEntry; next = (next + 1) & mask) {
        uint32_t home = impl.Buckets[next].Hash & mask;
        bool movable = (next > hole) ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable) {
            impl.Buckets[hole] = impl.Buckets[next];
            hole = next;
        }
    }
    impl.Buckets[hole] = TImpl::TBucket{};
    e.RunsRef = kNoRuns;
    e.Length = 0;
    impl.FreeSlots.push_back(slot);
    --FLiveCount;
}

void TSST::Clear() {
    FImpl = std::make_unique<TImpl>();
    FSlotCount = 0;
    FLiveCount = 0;
}

bool TSST::IsUsed(uint32_t slot) const { return slot < FSlotCount && EntryAt(slot).RefCount > 0; }

std::u16string_view TSST::Text(uint32_t slot) const {
    if (!IsUsed(slot)) return {};
    return FImpl->Text(EntryAt(slot));
}

std::span<const TSSTRun> TSST::Runs(uint32_t slot) const {
    if (!IsUsed(slot)) return {};
    return FImpl->RunsOf(EntryAt(slot));
}

uint32_t TSST::RefCount(uint32_t slot) const { return slot < FSlotCount ? EntryAt(slot).RefCount : 0; }

bool TSST::Is16Bit(uint32_t slot) const { return IsUsed(slot) && (EntryAt(slot).Length & kWideBit) != 0; }

uint64_t TSST::TotalRefCount() const {
    uint64_t total = 0;
    for (uint32_t s = 0; s < FSlotCount; ++s) total += EntryAt(s).RefCount;
    return total;
}

std::vector<uint32_t> TSST::EnumerationIndexes() const {
    std::vector<uint32_t> positions(FSlotCount, kNoEntry);
    uint32_t next = 0;
    for (uint32_t s = 0; s < FSlotCount; ++s)
        if (EntryAt(s).RefCount > 0) positions[s] = next++;
    return positions;
}

size_t TSST::OverheadBytes() const {
    const TImpl& impl = *FImpl;
    return impl.Pages.size() * kPageSize * sizeof(TEntry) + impl.Buckets.capacity() * sizeof(TImpl::TBucket) +
           impl.Runs.capacity() * sizeof(TSSTRun) + impl.FreeSlots.capacity() * 4;
}

}  // namespace varnex
