#pragma once
// Write-only raw-deflate stream over the archive; keeps the CRC-32 and the uncompressed count.
#include <cstdint>
#include <memory>
#include <vector>

#include "xlsx/zip/stream.h"

typedef struct z_stream_s z_stream;

namespace varnex {

class TXCompressStream : public TStream {
public:
    explicit TXCompressStream(TStream& archive);
    ~TXCompressStream() override;
    TXCompressStream(const TXCompressStream&) = delete;
    TXCompressStream& operator=(const TXCompressStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return FUncompressed; }
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override { return FUncompressed; }

    // Ends the deflate stream and writes its remaining output.
    void Finish();

    std::uint32_t Crc() const { return FCrc; }
    std::int64_t UncompressedBytes() const { return FUncompressed; }
    std::int64_t DataStart() const { return FDataStart; }

private:
    void Deflate(int flush);

    TStream& FArchive;
    std::int64_t FDataStart;
    std::unique_ptr<z_stream> FZ;
    std::vector<std::uint8_t> FOutput;
    std::uint32_t FCrc = 0;
    std::int64_t FUncompressed = 0;
    bool FFinished = false;
};

}  // namespace varnex
