#pragma once
// Write-only raw-deflate stream over the archive; keeps the CRC-32 and the uncompressed count.
//
// Given a reusable entry of an earlier archive, the stream first only compares what it is given with
// that entry's content. When everything written equals it, Finish copies the entry's compressed bytes
// instead of compressing again (a workbook re-saved unchanged costs a read, not a deflate); at the
// first difference it compresses the equal part again from the earlier entry and goes on as usual.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "io/stream.h"
#include "xlsx/zip/piece_deflater.h"
#include "xlsx/zip/reusable_entry.h"

namespace varnex {

class TXCompressStream : public TStream {
public:
    explicit TXCompressStream(TStream& archive, const TDeflateSettings& settings = {});
    TXCompressStream(TStream& archive, const TReusableEntry& earlier, const TDeflateSettings& settings = {});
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

    // Complete once Finish returned.
    std::uint32_t Crc() const { return FCrc; }
    std::int64_t UncompressedBytes() const { return FUncompressed; }
    std::int64_t DataStart() const { return FDataStart; }
    // True once Finish copied the earlier entry's bytes.
    bool Reused() const { return FReused; }

private:
    void Compress(const std::uint8_t* p, std::size_t count);
    bool MatchesEarlier(const std::uint8_t* p, std::size_t count);
    void StopComparing();
    void CopyEarlier();
    // Reads count bytes of `from` through the comparison buffer, handing each piece to consume.
    template <class TConsume>
    void ReadInPieces(TStream& from, std::int64_t count, TConsume consume);

    TStream& FArchive;
    std::int64_t FDataStart;
    std::unique_ptr<TPieceDeflater> FDeflater;
    std::uint32_t FCrc = 0;
    std::int64_t FUncompressed = 0;
    bool FFinished = false;
    std::optional<TReusableEntry> FEarlier;  // set while the content still equals the earlier entry
    std::unique_ptr<TStream> FEarlierContent;
    std::vector<std::uint8_t> FCompare;
    bool FReused = false;
};

}  // namespace varnex
