// Deflate in pieces on worker threads: one valid stream whose bytes do not depend on the thread count.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "xlsx/zip/piece_deflater.h"
#include "xlsx/zip/zippy_reader.h"
#include "xlsx/zip/zippy_writer.h"
#include "xlsx_test_support.h"

namespace varnex {
namespace {

constexpr std::size_t Piece = TDeflateSettings::MinPieceSize;

// Text with repeats near and far, as worksheet XML has.
std::string SampleText(std::size_t size, unsigned seed = 1)
{
    static const char* const words[] = {
        "<c r=\"", "\" s=\"3\" t=\"s\"><v>", "</v></c>", "<row r=\"", "oak", "pine", "12.5", "delivery",
        "&amp;",   "\xC3\xA9t\xC3\xA9"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < size) {
        text += words[rng() % 10];
        text += std::to_string(rng() % 5000);
    }
    text.resize(size);
    return text;
}

std::vector<std::uint8_t> Deflate(const std::string& data, int threads, std::uint32_t* crc = nullptr,
                                  std::size_t write = 4000)
{
    TMemoryStream out;
    TPieceDeflater deflater(out, {threads, 6, Piece});
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    for (std::size_t at = 0; at < data.size(); at += write) deflater.Write(p + at, std::min(write, data.size() - at));
    deflater.Finish();
    if (crc) *crc = deflater.Crc();
    EXPECT_EQ(deflater.UncompressedBytes(), static_cast<std::int64_t>(data.size()));
    return out.Bytes();
}

// Inflates a raw deflate stream that must end exactly at its last byte.
std::string Inflate(const std::vector<std::uint8_t>& deflated)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    std::string out(1 << 16, '\0');
    std::string result;
    z.next_in = const_cast<Bytef*>(deflated.data());
    z.avail_in = static_cast<uInt>(deflated.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        result.append(out.data(), out.size() - z.avail_out);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    EXPECT_EQ(rc, Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    inflateEnd(&z);
    return result;
}

TEST(PieceDeflater, SameBytesWithAnyThreadCountAndTheInputBack)
{
    // Sizes around the piece boundaries: the last piece may be empty, short or full.
    for (const std::size_t size :
         {std::size_t(0), std::size_t(1), Piece - 1, Piece, Piece + 1, 3 * Piece, 7 * Piece + 12345}) {
        SCOPED_TRACE(size);
        const std::string data = SampleText(size);
        std::uint32_t crc = 0;
        const std::vector<std::uint8_t> one = Deflate(data, 1, &crc);
        EXPECT_EQ(Inflate(one), data);
        EXPECT_EQ(crc, static_cast<std::uint32_t>(
                           crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))));
        for (const int threads : {2, 4}) {
            std::uint32_t threadedCrc = 0;
            EXPECT_EQ(Deflate(data, threads, &threadedCrc, 1 + size / 3), one) << threads << " threads";
            EXPECT_EQ(threadedCrc, crc);
        }
    }
}

TEST(PieceDeflater, EachPieceSeesTheBytesBeforeIt)
{
    // A 20 KB block repeated: with the previous 32 KB as dictionary no piece pays for the block again.
    const std::string block = SampleText(20000, 9);
    std::string data;
    while (data.size() < 10 * Piece) data += block;
    const std::size_t pieces = Deflate(data, 2).size();
    uLongf whole = compressBound(static_cast<uLong>(data.size()));
    std::vector<Bytef> buffer(whole);
    ASSERT_EQ(compress2(buffer.data(), &whole, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), 6),
              Z_OK);
    EXPECT_LT(pieces, whole + 10 * 600);
}

TEST(PieceDeflater, ArchiveEntryOfManyPiecesReadsBack)
{
    const std::string data = SampleText(5 * Piece + 7, 3);
    auto archive = [&](int threads) {
        TMemoryStream out;
        TZippyWriter zip;
        zip.SetStream(&out, false);
        zip.SetDeflateSettings({threads, 6, Piece});
        zip.NewEntry(u"xl/worksheets/sheet1.xml", TZippyWriter::Deflated).Write(data.data(), data.size());
        zip.NewEntry(u"small.xml", TZippyWriter::Deflated).Write("<a/>", 4);
        zip.Close();
        return out.Bytes();
    };
    const std::vector<std::uint8_t> bytes = archive(1);
    EXPECT_EQ(archive(3), bytes);
    auto in = std::make_unique<TMemoryStream>(bytes);
    TZippyReader zip;
    zip.Open(in.get(), false);
    EXPECT_EQ(testing::ReadAll(*zip.OpenEntry(u"xl/worksheets/sheet1.xml")), data);
    EXPECT_EQ(testing::ReadAll(*zip.OpenEntry(u"small.xml")), "<a/>");
}

}  // namespace
}  // namespace varnex
