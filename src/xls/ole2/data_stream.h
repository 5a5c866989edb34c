#pragma once
// The sink the BIFF8 record writers write into: the "Workbook" stream of a compound file being
// saved, or a memory buffer in tests.
#include <cstddef>
#include <cstdint>

namespace varnex {

class IDataStream {
public:
    virtual ~IDataStream() = default;
    // Record identifier and data length, two little-endian 16-bit values.
    virtual void WriteRecordHeader(std::uint16_t id, std::uint16_t length) = 0;
    virtual void WriteUInt16(std::uint16_t value) = 0;
    virtual void WriteUInt32(std::uint32_t value) = 0;
    virtual void WriteBytes(const std::uint8_t* data, std::size_t count) = 0;
    // Bytes written to the stream so far.
    virtual std::uint64_t StreamPosition() const = 0;
};

}  // namespace varnex
