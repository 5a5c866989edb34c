// Deflate of large package parts: zlib's one stream at several levels, the same in pieces on worker
// threads, and libdeflate's whole-buffer compressor when it is installed. Prints time, size and the size
// against zlib's default level.   bench_deflate FILE... (e.g. a worksheet and the shared strings of a
// saved workbook: unzip -p book.xlsx xl/worksheets/sheet1.xml > sheet1.xml)
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "best_seconds.h"
#include "io/stream.h"
#include "xlsx/zip/piece_deflater.h"

#ifdef TABLINOR_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

std::size_t ZlibStream(const std::vector<std::uint8_t>& data, int level)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const std::size_t size = out.size() - z.avail_out;
    deflateEnd(&z);
    return size;
}

std::size_t Pieces(const std::vector<std::uint8_t>& data, int level, int threads, std::size_t piece)
{
    varnex::TMemoryStream out;
    varnex::TPieceDeflater deflater(out, {threads, level, piece});
    for (std::size_t at = 0; at < data.size(); at += 1 << 15)
        deflater.Write(data.data() + at, std::min<std::size_t>(1 << 15, data.size() - at));
    deflater.Finish();
    return out.Bytes().size();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_deflate FILE...\n");
        return 2;
    }
    for (int f = 1; f < argc; ++f) {
        std::ifstream in(argv[f], std::ios::binary);
        const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s: %.1f MB\n", argv[f], data.size() / 1e6);
        std::size_t reference = 0;
        const double referenceSeconds = BestSeconds(2, [&] { reference = ZlibStream(data, 6); });
        auto row = [&](const std::string& name, double seconds, std::size_t size) {
            std::printf("  %-34s %7.3f s %7.1f MB/s  %9zu bytes  size %+6.2f%%  time %5.2fx\n", name.c_str(), seconds,
                        data.size() / 1e6 / seconds, size, 100.0 * (double(size) / reference - 1),
                        seconds / referenceSeconds);
        };
        row("zlib level 6, one stream", referenceSeconds, reference);
        for (const int level : {1, 2, 3, 4, 5}) {
            std::size_t size = 0;
            const double s = BestSeconds(2, [&] { size = ZlibStream(data, level); });
            row("zlib level " + std::to_string(level) + ", one stream", s, size);
        }
        for (const int level : {6, 4, 3}) {
            for (const int threads : {1, 2}) {
                std::size_t size = 0;
                const double s = BestSeconds(2, [&] { size = Pieces(data, level, threads, std::size_t(1) << 18); });
                row("zlib level " + std::to_string(level) + ", 256 KB pieces, " + std::to_string(threads) + " thr", s,
                    size);
            }
        }
#ifdef TABLINOR_HAVE_LIBDEFLATE
        for (const int level : {1, 3, 4, 6}) {
            libdeflate_compressor* c = libdeflate_alloc_compressor(level);
            std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
            std::size_t size = 0;
            const double s = BestSeconds(
                2, [&] { size = libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()); });
            libdeflate_free_compressor(c);
            row("libdeflate level " + std::to_string(level) + ", whole buffer", s, size);
        }
#endif
    }
    return 0;
}
