#pragma once
// Read side of a compound file: header, FAT, mini FAT, directory lookup and the selected stream.
#include <cstdint>
#include <functional>
#include <string>

#include "io/buffered_read_stream.h"
#include "xls/ole2/ole2_directory.h"
#include "xls/ole2/ole2_fat.h"
#include "xls/ole2/ole2_header.h"
#include "xls/ole2/sector_buffer.h"

namespace varnex {

class TOle2Reader {
public:
    explicit TOle2Reader(TStream& input);

    // Reads the header and the allocation tables; false when the input is no compound file and
    // allowPlainFile is set (the input is then back at its start).
    bool Open(bool allowPlainFile);

    bool SelectStream(const std::u16string& name);
    const std::u16string& SelectedName() const { return FSelectedName; }
    std::uint64_t Position() const { return FPosition; }
    std::uint64_t Size() const { return FHasSelection ? FSelected.Size() : 0; }
    void ReadBytes(std::uint8_t* buffer, std::size_t count);
    void SeekForward(std::uint64_t position);
    void Seek(std::uint64_t position) { FPosition = position; }
    void OverwriteBytes(const std::uint8_t* bytes, std::size_t count);

    TOle2Header& Header() { return FHeader; }
    TOle2FAT& Fat() { return FFat; }
    TStream& Input() { return FInput; }
    // Number of the directory entry of the root-level stream name, found through the directory tree.
    std::uint32_t FindRootLevelEntry(const std::u16string& name);
    // Calls visit with each directory sector's number and bytes, in chain order.
    void ForEachDirectorySector(const std::function<void(std::uint32_t, std::uint8_t*)>& visit);

private:
    void LoadFat(const std::uint8_t* headerSlots);
    void AppendFatSector(std::uint32_t sector, std::size_t& pendingFree);
    bool HasMiniFat() const;
    void LoadMiniFat();
    TOle2Directory Entry(std::uint32_t index);
    std::uint64_t InputSectorCount() const;
    void CheckReadRange(std::size_t count) const;
    // The sector holding the byte at the read position, its offset there and the bytes left in its unit.
    void Locate(std::uint32_t& sector, std::size_t& offset, std::size_t& available);

    TBufferedReadStream FInput;
    TOle2Header FHeader;
    TOle2FAT FFat;
    TOle2MiniFAT FMiniFat;
    TOle2Directory FRoot;
    TOle2Directory FSelected;
    std::u16string FSelectedName;
    bool FHasSelection = false;
    std::uint64_t FPosition = 0;
    TSectorBuffer FBuffer;
};

}  // namespace varnex
