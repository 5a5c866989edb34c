#pragma once
// Write side of a compound file: copies a container except one stream's data, takes that stream's new
// bytes as they come and completes the file with the directory entry, header, DIFAT and FAT.
#include <cstdint>
#include <string>
#include <vector>

#include "io/stream.h"
#include "xls/ole2/ole2_directory.h"
#include "xls/ole2/ole2_header.h"

namespace varnex {

class TOle2Reader;

// Collects small writes into large ones and keeps the output position without asking the stream.
class TOle2OutputBuffer {
public:
    explicit TOle2OutputBuffer(TStream& output);
    void Write(const std::uint8_t* data, std::size_t count);
    void WriteZeros(std::size_t count);
    void WriteUInt32(std::uint32_t value);
    void Flush();
    void SeekTo(std::int64_t position);
    std::int64_t Position() const { return FPosition; }
    TStream& Output() { return FOutput; }

private:
    TStream& FOutput;
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition;
};

class TOle2Writer {
public:
    // Copies the container behind reader to output and gets ready to take the data of streamName.
    TOle2Writer(TOle2Reader& reader, TStream& output, const std::u16string& streamName);

    void Write(const std::uint8_t* data, std::size_t count);
    std::uint64_t Size() const { return FSize; }
    const std::u16string& StreamName() const { return FStreamName; }
    void Finish();

private:
    void CopyDirectory(TOle2Reader& reader, std::uint32_t target);
    void CopyChain(TOle2Reader& reader, TOle2Directory& entry, std::uint8_t* entryBytes);
    void CopyMiniFat(TOle2Reader& reader);
    // Appends a sector's link to the chain that prev (or, when there is none, the header) starts.
    void AppendChainedSector(std::uint32_t& prev, bool& first, void (TOle2Header::*setFirst)(std::uint32_t));
    void WriteDifatSectors(std::uint32_t firstFatSector, std::uint32_t fatCount, std::uint32_t difatCount);
    void WriteFatSectors(std::uint32_t streamSectors, std::uint32_t fatCount, std::uint32_t difatCount);

    TOle2OutputBuffer FOut;
    std::u16string FStreamName;
    TOle2Header FHeader;
    std::uint32_t FCutoff = 0;
    std::vector<std::uint32_t> FLinks;
    TOle2Directory FTarget;
    std::int64_t FTargetPosition = -1;
    std::uint32_t FStreamStart = 0;
    std::uint64_t FSize = 0;
    bool FFinished = false;
};

// Numbers of FAT sectors q and DIFAT sectors p for n sectors of data, directory and tables.
void ComputeOle2FatSize(std::uint64_t n, std::uint64_t& fatSectors, std::uint64_t& difatSectors);

}  // namespace varnex
