#pragma once
// The fields of a compound file header that reading and writing use, kept as the original bytes.
#include <array>
#include <cstdint>

#include "xls/ole2/ole2_bytes.h"

namespace varnex {

class TOle2Header {
public:
    std::array<std::uint8_t, kOle2HeaderFieldsSize> Bytes{};
    // Position in the stream where the compound file begins; sector numbers are relative to it.
    std::int64_t StartPosition = 0;

    bool HasSignature() const;
    std::uint32_t SectorShift() const { return GetUInt16Le(&Bytes[30]); }
    std::uint32_t MiniSectorShift() const { return GetUInt16Le(&Bytes[32]); }
    std::uint32_t MiniStreamCutoff() const { return GetUInt32Le(&Bytes[56]); }

    std::uint32_t FirstDirectorySector() const { return GetUInt32Le(&Bytes[48]); }
    std::uint32_t FirstMiniFatSector() const { return GetUInt32Le(&Bytes[60]); }
    std::uint32_t MiniFatSectorCount() const { return GetUInt32Le(&Bytes[64]); }
    std::uint32_t FirstDifatSector() const { return GetUInt32Le(&Bytes[68]); }
    std::uint32_t DifatSectorCount() const { return GetUInt32Le(&Bytes[72]); }

    void SetFatSectorCount(std::uint32_t value) { PutUInt32Le(&Bytes[44], value); }
    void SetFirstDirectorySector(std::uint32_t value) { PutUInt32Le(&Bytes[48], value); }
    void SetFirstMiniFatSector(std::uint32_t value) { PutUInt32Le(&Bytes[60], value); }
    void SetFirstDifatSector(std::uint32_t value) { PutUInt32Le(&Bytes[68], value); }
    void SetDifatSectorCount(std::uint32_t value) { PutUInt32Le(&Bytes[72], value); }

    // Stream position of sector n (sector size 512).
    std::int64_t SectorPosition(std::uint32_t sector) const;
};

}  // namespace varnex
