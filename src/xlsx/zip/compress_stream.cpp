#include "xlsx/zip/compress_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "xlsx/zip/decompress_stream.h"

namespace varnex {

namespace {
constexpr std::size_t OutputBufferSize = 1 << 16;
}

TXCompressStream::TXCompressStream(TStream& archive, const TDeflateSettings& settings)
    : FArchive(archive), FDataStart(archive.Position()), FDeflater(std::make_unique<TPieceDeflater>(archive, settings))
{}

TXCompressStream::TXCompressStream(TStream& archive, const TReusableEntry& earlier, const TDeflateSettings& settings)
    : TXCompressStream(archive, settings)
{
    FEarlier = earlier;
    FEarlierContent = std::make_unique<TXDecompressStream>(*earlier.Archive, earlier.DataStart, earlier.CompressedSize,
                                                           earlier.UncompressedSize, earlier.Name);
    FCompare.resize(OutputBufferSize);
}

TXCompressStream::~TXCompressStream() = default;

std::size_t TXCompressStream::Read(void*, std::size_t) { RaiseAdapterError(adapter_error::CantReadCompressStream); }

void TXCompressStream::Seek(std::int64_t position)
{
    if (position != FUncompressed) RaiseAdapterError(adapter_error::CantSeekCompressStream);
}

void TXCompressStream::Write(const void* buffer, std::size_t count)
{
    if (FFinished) RaiseAdapterError(adapter_error::InternalError);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    if (FEarlier) {
        if (MatchesEarlier(p, count)) {
            FCrc = static_cast<std::uint32_t>(crc32(FCrc, p, static_cast<uInt>(count)));
            FUncompressed += static_cast<std::int64_t>(count);
            return;
        }
        StopComparing();
    }
    Compress(p, count);
}

void TXCompressStream::Compress(const std::uint8_t* p, std::size_t count)
{
    FDeflater->Write(p, count);
    FUncompressed += static_cast<std::int64_t>(count);
}

bool TXCompressStream::MatchesEarlier(const std::uint8_t* p, std::size_t count)
{
    if (FUncompressed + static_cast<std::int64_t>(count) > FEarlier->UncompressedSize) return false;
    try {
        while (count > 0) {
            const std::size_t piece = std::min(count, FCompare.size());
            if (!ReadFully(*FEarlierContent, FCompare.data(), piece) || std::memcmp(FCompare.data(), p, piece) != 0)
                return false;
            p += piece;
            count -= piece;
        }
    } catch (const std::exception&) {
        return false;  // an earlier entry that cannot be read is simply not reused
    }
    return true;
}

template <class TConsume>
void TXCompressStream::ReadInPieces(TStream& from, std::int64_t count, TConsume consume)
{
    for (std::int64_t left = count; left > 0;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(FCompare.size())));
        if (!ReadFully(from, FCompare.data(), piece)) RaiseAdapterError(adapter_error::InternalError);
        consume(FCompare.data(), piece);
        left -= static_cast<std::int64_t>(piece);
    }
}

// Compresses again the part that matched, read once more from the earlier entry, then carries on as
// an ordinary deflate stream.
void TXCompressStream::StopComparing()
{
    const std::int64_t matched = FUncompressed;
    const TReusableEntry earlier = *FEarlier;
    FEarlier.reset();
    FEarlierContent = std::make_unique<TXDecompressStream>(*earlier.Archive, earlier.DataStart, earlier.CompressedSize,
                                                           earlier.UncompressedSize, earlier.Name);
    FCrc = 0;
    FUncompressed = 0;
    ReadInPieces(*FEarlierContent, matched, [this](const std::uint8_t* p, std::size_t n) { Compress(p, n); });
    FEarlierContent.reset();
}

void TXCompressStream::CopyEarlier()
{
    TStream& source = *FEarlier->Archive;
    source.Seek(FEarlier->DataStart);
    ReadInPieces(source, FEarlier->CompressedSize,
                 [this](const std::uint8_t* p, std::size_t n) { FArchive.Write(p, n); });
    FReused = true;
}

void TXCompressStream::Finish()
{
    if (FFinished) return;
    if (FEarlier) {
        // Equal content and a checksum that agrees: the earlier compressed bytes stand for it.
        if (FUncompressed == FEarlier->UncompressedSize && FCrc == FEarlier->Crc) {
            FEarlierContent.reset();
            CopyEarlier();
            FEarlier.reset();
            FFinished = true;
            FDeflater.reset();
            return;
        }
        StopComparing();
    }
    FFinished = true;
    FDeflater->Finish();
    FCrc = FDeflater->Crc();
    FDeflater.reset();
}

}  // namespace varnex
