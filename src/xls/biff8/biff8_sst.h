#pragma once
// The shared string table: SST with CONTINUE records, written through one record-sized buffer, then EXTSST.
#include <array>
#include <cstdint>
#include <vector>

#include "workbook/sst.h"
#include "xls/ole2/data_stream.h"

namespace varnex::biff8 {

// Data bytes per SST or CONTINUE record.
inline constexpr std::size_t kSstRecordData = 8223;

class TSstWriter {
public:
    explicit TSstWriter(IDataStream& out) : FOut(out) {}
    // SST and CONTINUE records for every live entry in enumeration order, then EXTSST.
    void Write(const TSST& sst);

private:
    struct TBucketStart {
        std::uint64_t Position;
        std::uint16_t Offset;
    };

    IDataStream& FOut;
    std::array<std::uint8_t, kSstRecordData> FBuffer{};
    std::size_t FUsed = 0;
    bool FFirstRecord = true;
    std::uint64_t FRecordStart = 0;
    std::vector<TBucketStart> FBuckets;

    std::size_t Free() const { return kSstRecordData - FUsed; }
    void Flush();
    void Put8(std::uint8_t v) { FBuffer[FUsed++] = v; }
    void Put16(std::uint16_t v);
    void Put32(std::uint32_t v);
    void WriteEntry(const TSST& sst, std::uint32_t slot, bool bucketStart);
    void WriteChars(std::u16string_view text, bool wide, std::size_t optionAt);
    void WriteExtSst(std::uint32_t stringsPerBucket);
};

// Strings per EXTSST bucket for a table of count entries.
std::uint32_t ExtSstBucketSize(std::uint32_t count);

}  // namespace varnex::biff8
