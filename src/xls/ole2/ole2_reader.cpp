#include "xls/ole2/ole2_reader.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/errors.h"

namespace varnex {

namespace {

[[noreturn]] void FileInvalid() { throw TAdapterError(adapter_error::FileInvalid); }

}  // namespace

TOle2Reader::TOle2Reader(TStream& input) : FInput(input), FBuffer(FInput, FHeader) {}

bool TOle2Reader::Open(bool allowPlainFile)
{
    FHeader.StartPosition = FInput.Position();
    std::size_t got = 0;
    while (got < kOle2HeaderFieldsSize) {
        std::size_t n = FInput.Read(FHeader.Bytes.data() + got, kOle2HeaderFieldsSize - got);
        if (n == 0) break;
        got += n;
    }
    if (got < kOle2HeaderFieldsSize || !FHeader.HasSignature()) {
        if (!allowPlainFile) throw TAdapterError(adapter_error::NotXls);
        FInput.Seek(FHeader.StartPosition);
        return false;
    }
    std::array<std::uint8_t, kOle2HeaderSize - kOle2HeaderFieldsSize> slots{};
    if (!ReadFully(FInput, slots.data(), slots.size())) FileInvalid();
    // Only 512-byte sectors and 64-byte mini sectors are read.
    if (FHeader.SectorShift() != 9 || FHeader.MiniSectorShift() != 6) FileInvalid();
    LoadFat(slots.data());
    LoadMiniFat();
    std::array<std::uint8_t, kOle2SectorSize> sector{};
    ReadOle2Sector(FInput, FHeader, FHeader.FirstDirectorySector(), sector.data());
    FRoot = TOle2Directory(sector.data());
    return true;
}

std::uint64_t TOle2Reader::InputSectorCount() const
{
    const std::int64_t bytes = FInput.Size() - FHeader.StartPosition - static_cast<std::int64_t>(kOle2HeaderSize);
    if (bytes <= 0) return 0;
    return (static_cast<std::uint64_t>(bytes) + kOle2SectorSize - 1) / kOle2SectorSize;
}

void TOle2Reader::AppendFatSector(std::uint32_t sector, std::size_t& pendingFree)
{
    // Free slots keep later FAT sectors at their positions; trailing ones add nothing that can be read.
    if (sector == kFreeSect) {
        pendingFree += kOle2LinksPerSector;
        return;
    }
    const std::uint64_t limit = (InputSectorCount() + kOle2HeaderDifatSlots + 1) * kOle2LinksPerSector;
    if (FFat.Count() + pendingFree + kOle2LinksPerSector > limit) FileInvalid();
    for (; pendingFree > 0; --pendingFree) FFat.Append(kFreeSect);
    std::array<std::uint8_t, kOle2SectorSize> bytes{};
    ReadOle2Sector(FInput, FHeader, sector, bytes.data());
    for (std::size_t i = 0; i < kOle2LinksPerSector; ++i) FFat.Append(GetUInt32Le(&bytes[i * 4]));
}

void TOle2Reader::LoadFat(const std::uint8_t* headerSlots)
{
    std::size_t pendingFree = 0;
    bool ended = false;
    for (std::size_t i = 0; i < kOle2HeaderDifatSlots && !ended; ++i) {
        const std::uint32_t slot = GetUInt32Le(headerSlots + i * 4);
        if (slot == kEndOfChain) ended = true;
        else AppendFatSector(slot, pendingFree);
    }
    const std::uint32_t difatCount = FHeader.DifatSectorCount();
    if (difatCount > 0) {
        if (difatCount > InputSectorCount()) FileInvalid();
        std::uint32_t difat = FHeader.FirstDifatSector();
        std::array<std::uint8_t, kOle2SectorSize> bytes{};
        for (std::uint32_t d = 0; d < difatCount; ++d) {
            if (difat >= kMaxRegSect) FileInvalid();
            ReadOle2Sector(FInput, FHeader, difat, bytes.data());
            for (std::size_t i = 0; i + 1 < kOle2LinksPerSector && !ended; ++i) {
                const std::uint32_t slot = GetUInt32Le(&bytes[i * 4]);
                if (slot == kEndOfChain) ended = true;
                else AppendFatSector(slot, pendingFree);
            }
            difat = GetUInt32Le(&bytes[kOle2SectorSize - 4]);
        }
    }
    std::vector<std::uint32_t> premarked{FHeader.FirstDirectorySector()};
    if (FHeader.DifatSectorCount() > 0) premarked.push_back(FHeader.FirstDifatSector());
    if (HasMiniFat()) premarked.push_back(FHeader.FirstMiniFatSector());
    FFat.CheckCycles(premarked);
}

// Some writers count a mini FAT sector in the header whose chain they never start: the chain decides.
bool TOle2Reader::HasMiniFat() const
{
    return FHeader.MiniFatSectorCount() > 0 && FHeader.FirstMiniFatSector() != kEndOfChain;
}

void TOle2Reader::LoadMiniFat()
{
    if (!HasMiniFat()) return;
    const std::uint32_t count = FHeader.MiniFatSectorCount();
    if (count > FFat.Count()) FileInvalid();
    std::uint32_t sector = FHeader.FirstMiniFatSector();
    if (sector >= FFat.Count() || FFat.IsBad(sector)) FileInvalid();
    std::array<std::uint8_t, kOle2SectorSize> bytes{};
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0) sector = FFat.Next(sector);
        ReadOle2Sector(FInput, FHeader, sector, bytes.data());
        for (std::size_t k = 0; k < kOle2LinksPerSector; ++k) FMiniFat.Append(GetUInt32Le(&bytes[k * 4]));
    }
    FMiniFat.CheckCycles({});
}

void TOle2Reader::ForEachDirectorySector(const std::function<void(std::uint32_t, std::uint8_t*)>& visit)
{
    std::array<std::uint8_t, kOle2SectorSize> bytes{};
    std::uint32_t sector = FHeader.FirstDirectorySector();
    for (std::size_t visited = 0;; ++visited) {
        // The cycle check makes every chain end; this only guards a table too short to hold it.
        if (visited > FFat.Count()) FileInvalid();
        ReadOle2Sector(FInput, FHeader, sector, bytes.data());
        visit(sector, bytes.data());
        const std::uint32_t next = FFat.Follow(sector);
        if (next == kEndOfChain) break;
        sector = next;
    }
}

bool TOle2Reader::SelectStream(const std::u16string& name)
{
    bool found = false;
    TOle2Directory entry;
    ForEachDirectorySector([&](std::uint32_t, std::uint8_t* bytes) {
        for (std::size_t i = 0; i < 4 && !found; ++i) {
            TOle2Directory candidate(bytes + i * kOle2DirEntrySize);
            if (Ole2NamesEqual(candidate.Name(), name)) {
                entry = candidate;
                found = true;
            }
        }
    });
    if (!found) return false;
    // No stream of a well-formed file is larger than the file that holds it.
    if (entry.Size() > static_cast<std::uint64_t>(FInput.Size())) FileInvalid();
    FSelected = entry;
    FSelectedName = entry.Name();
    FHasSelection = true;
    FPosition = 0;
    return true;
}

TOle2Directory TOle2Reader::Entry(std::uint32_t index)
{
    const std::uint32_t sector = FFat.Walk(FHeader.FirstDirectorySector(), index / 4);
    std::array<std::uint8_t, kOle2SectorSize> bytes{};
    ReadOle2Sector(FInput, FHeader, sector, bytes.data());
    return TOle2Directory(&bytes[(index % 4) * kOle2DirEntrySize]);
}

std::uint32_t TOle2Reader::FindRootLevelEntry(const std::u16string& name)
{
    std::set<std::uint32_t> visited;
    std::uint32_t node = FRoot.Child();
    while (node != kNoStream) {
        if (!visited.insert(node).second) FileInvalid();
        const TOle2Directory entry = Entry(node);
        const int order = CompareOle2Names(name, entry.Name());
        if (order == 0) {
            if (entry.Type() != static_cast<std::uint8_t>(TOle2EntryType::Stream)) break;
            return node;
        }
        node = order < 0 ? entry.LeftSibling() : entry.RightSibling();
    }
    throw TAdapterError(adapter_error::InvalidStreamOperation, {name});
}

void TOle2Reader::CheckReadRange(std::size_t count) const
{
    const std::uint64_t end = FPosition + count;
    if (end > Size() || end < FPosition)
        throw TAdapterError(adapter_error::EndOfStream, {ToU16(static_cast<long long>(end - Size()))});
}

void TOle2Reader::Locate(std::uint32_t& sector, std::size_t& offset, std::size_t& available)
{
    if (FSelected.Size() >= FHeader.MiniStreamCutoff()) {
        sector = FFat.Walk(FSelected.StartSector(), FPosition >> 9);
        offset = static_cast<std::size_t>(FPosition & (kOle2SectorSize - 1));
        available = kOle2SectorSize - offset;
        return;
    }
    const std::uint32_t miniSector = FMiniFat.Walk(FSelected.StartSector(), FPosition >> 6);
    const std::uint64_t miniOffset = static_cast<std::uint64_t>(miniSector) * 64 + (FPosition & 63);
    if (miniOffset >= FRoot.Size()) FileInvalid();
    sector = FFat.Walk(FRoot.StartSector(), miniOffset >> 9);
    offset = static_cast<std::size_t>(miniOffset & (kOle2SectorSize - 1));
    available = 64 - static_cast<std::size_t>(FPosition & 63);
}

void TOle2Reader::ReadBytes(std::uint8_t* buffer, std::size_t count)
{
    CheckReadRange(count);
    if (buffer == nullptr) {
        FPosition += count;
        return;
    }
    while (count > 0) {
        std::uint32_t sector = 0;
        std::size_t offset = 0;
        std::size_t available = 0;
        Locate(sector, offset, available);
        const std::size_t n = std::min(count, available);
        const std::uint8_t* data = FBuffer.Load(sector);
        std::copy(data + offset, data + offset + n, buffer);
        buffer += n;
        count -= n;
        FPosition += n;
    }
}

void TOle2Reader::SeekForward(std::uint64_t position)
{
    if (position < FPosition) FileInvalid();
    const std::uint64_t distance = position - FPosition;
    if (FPosition + distance > Size()) {
        throw TAdapterError(adapter_error::EndOfStream, {ToU16(static_cast<long long>(position - Size()))});
    }
    FPosition = position;
}

void TOle2Reader::OverwriteBytes(const std::uint8_t* bytes, std::size_t count)
{
    CheckReadRange(count);
    while (count > 0) {
        std::uint32_t sector = 0;
        std::size_t offset = 0;
        std::size_t available = 0;
        Locate(sector, offset, available);
        const std::size_t n = std::min(count, available);
        FBuffer.Load(sector);
        FBuffer.Modify(offset, bytes, n);
        FBuffer.Flush();
        bytes += n;
        count -= n;
        FPosition += n;
    }
}

}  // namespace varnex
