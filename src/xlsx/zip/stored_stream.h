#pragma once
// An entry stored without compression: a window of the archive stream.
#include <cstdint>

#include "io/stream.h"

namespace varnex {

class TStoredStream : public TStream {
public:
    enum class TMode { Read, Write };

    // Read mode serves exactly size bytes starting at dataStart; write mode appends at dataStart.
    TStoredStream(TStream& archive, std::int64_t dataStart, std::uint32_t size, TMode mode);

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return FPosition; }
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override { return FSize; }

    std::uint32_t Crc() const { return FCrc; }
    std::int64_t BytesWritten() const { return FSize; }

private:
    TStream& FArchive;
    std::int64_t FDataStart;
    std::int64_t FSize;
    std::int64_t FPosition = 0;
    TMode FMode;
    std::uint32_t FCrc = 0;
};

}  // namespace varnex
