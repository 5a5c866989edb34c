#include "xlsx/zip/compress_stream.h"

#include <zlib.h>

#include "xlsx/zip/zip_errors.h"

namespace varnex {

namespace {
constexpr std::size_t OutputBufferSize = 1 << 16;
}

TXCompressStream::TXCompressStream(TStream& archive)
    : FArchive(archive), FDataStart(archive.Position()), FZ(std::make_unique<z_stream>()), FOutput(OutputBufferSize)
{
    *FZ = z_stream{};
    if (deflateInit2(FZ.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        FZ.reset();
        xlsxerr::Raise(xlsxerr::InternalError);
    }
    FZ->next_out = FOutput.data();
    FZ->avail_out = static_cast<uInt>(FOutput.size());
}

TXCompressStream::~TXCompressStream()
{
    if (FZ) deflateEnd(FZ.get());
}

std::size_t TXCompressStream::Read(void*, std::size_t)
{
    xlsxerr::Raise(xlsxerr::CantReadCompressStream);
}

void TXCompressStream::Seek(std::int64_t position)
{
    if (position != FUncompressed) xlsxerr::Raise(xlsxerr::CantSeekCompressStream);
}

void TXCompressStream::Deflate(int flush)
{
    for (;;) {
        int rc = deflate(FZ.get(), flush);
        if (rc == Z_STREAM_ERROR) xlsxerr::Raise(xlsxerr::InternalError);
        if (FZ->avail_out == 0 || (flush == Z_FINISH && rc == Z_STREAM_END)) {
            std::size_t n = FOutput.size() - FZ->avail_out;
            FArchive.Write(FOutput.data(), n);
            FZ->next_out = FOutput.data();
            FZ->avail_out = static_cast<uInt>(FOutput.size());
        }
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (FZ->avail_in == 0 && FZ->avail_out > 0)) return;
    }
}

void TXCompressStream::Write(const void* buffer, std::size_t count)
{
    if (FFinished) xlsxerr::Raise(xlsxerr::InternalError);
    const auto* p = static_cast<const Bytef*>(buffer);
    while (count > 0) {
        uInt chunk = static_cast<uInt>(count > (1u << 30) ? (1u << 30) : count);
        FZ->next_in = const_cast<Bytef*>(p);
        FZ->avail_in = chunk;
        Deflate(Z_NO_FLUSH);
        FCrc = static_cast<std::uint32_t>(crc32(FCrc, p, chunk));
        FUncompressed += chunk;
        p += chunk;
        count -= chunk;
    }
}

void TXCompressStream::Finish()
{
    if (FFinished) return;
    FFinished = true;
    FZ->next_in = nullptr;
    FZ->avail_in = 0;
    Deflate(Z_FINISH);
    deflateEnd(FZ.get());
    FZ.reset();
}

}  // namespace varnex
