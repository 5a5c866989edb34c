// Streams written into the fixed container through PrepareForWrite and FinishWrite: the layout of the
// file, the allocation tables and the stream read back.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "ole2_test_support.h"
#include "xls/container/fixed_container.h"
#include "xls/ole2/ole2_writer.h"

namespace varnex {
namespace {

using namespace ole2test;

constexpr std::size_t kSector = 512;

std::size_t SectorOffset(std::size_t sector) { return kSector + sector * kSector; }

struct TLayoutCase {
    std::size_t StreamBytes;
    std::uint32_t StoredSize;  // size in the directory entry
    std::uint32_t StreamSectors;
    std::uint32_t FatSectors;
    std::uint32_t DifatSectors;
};

class Ole2WriteLayoutTest : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(Ole2WriteLayoutTest, SectorsTablesAndHeaderFollowTheStream)
{
    const TLayoutCase c = GetParam();
    const TBytes data = Pattern(c.StreamBytes);
    const TBytes file = WriteStream(FixedXlsContainer(), u"Workbook", data, 4099);

    const std::uint32_t n = 5 + c.StreamSectors;
    const std::uint32_t firstFat = n + c.DifatSectors;
    ASSERT_EQ(file.size(), SectorOffset(firstFat + c.FatSectors));
    // Header: mini stream 0-1, directory 2-3, mini FAT 4, stream from 5.
    EXPECT_EQ(U32At(file, 44), c.FatSectors);
    EXPECT_EQ(U32At(file, 48), 2u);
    EXPECT_EQ(U32At(file, 60), 4u);
    EXPECT_EQ(U32At(file, 64), 1u);
    EXPECT_EQ(U32At(file, 68), c.DifatSectors > 0 ? n : kEndOfChain);
    EXPECT_EQ(U32At(file, 72), c.DifatSectors);
    for (std::uint32_t i = 0; i < 109; ++i) {
        ASSERT_EQ(U32At(file, 76 + i * 4), i < c.FatSectors ? firstFat + i : kFreeSect) << "slot " << i;
    }
    // Directory entry 1 is "Workbook".
    const std::size_t entry = SectorOffset(2) + 128;
    EXPECT_EQ(U32At(file, entry + 116), 5u);
    EXPECT_EQ(U32At(file, entry + 120), c.StoredSize);
    EXPECT_EQ(U32At(file, entry + 124), 0u);

    // FAT: container links, the stream chain, DIFSECT, FATSECT, then free.
    auto link = [&](std::uint64_t i) {
        return U32At(file, SectorOffset(firstFat + static_cast<std::uint32_t>(i / 128)) + (i % 128) * 4);
    };
    const std::vector<std::uint32_t> head = {1, kEndOfChain, 3, kEndOfChain, kEndOfChain};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(link(i), head[i]) << i;
    for (std::uint32_t i = 5; i < n; ++i) ASSERT_EQ(link(i), i + 1 < n ? i + 1 : kEndOfChain) << i;
    for (std::uint32_t i = n; i < firstFat; ++i) EXPECT_EQ(link(i), kDifSect);
    for (std::uint32_t i = firstFat; i < firstFat + c.FatSectors; ++i) EXPECT_EQ(link(i), kFatSect);
    for (std::uint64_t i = firstFat + c.FatSectors; i < c.FatSectors * 128ull; ++i) ASSERT_EQ(link(i), kFreeSect);

    // DIFAT sectors: the FAT sector numbers after the header's 109, chained, the last ending the chain.
    for (std::uint32_t d = 0; d < c.DifatSectors; ++d) {
        const std::size_t at = SectorOffset(n + d);
        for (std::uint32_t s = 0; s < 127; ++s) {
            const std::uint32_t index = 109 + d * 127 + s;
            ASSERT_EQ(U32At(file, at + s * 4), index < c.FatSectors ? firstFat + index : kFreeSect);
        }
        EXPECT_EQ(U32At(file, at + 508), d + 1 < c.DifatSectors ? n + d + 1 : kEndOfChain);
    }

    // The stream's bytes, then zeros up to the stored size and the sector end.
    const std::size_t start = SectorOffset(5);
    ASSERT_TRUE(std::equal(data.begin(), data.end(), file.begin() + start));
    for (std::size_t i = start + data.size(); i < SectorOffset(n); ++i) ASSERT_EQ(file[i], 0) << i;

    TBytes expected = data;
    expected.resize(c.StoredSize, 0);
    EXPECT_EQ(ReadStream(file, u"Workbook"), expected);
    EXPECT_EQ(ReadStream(file, u"\x0005SummaryInformation"), FixedSummaryInformation());
    EXPECT_EQ(ReadStream(file, u"\x0001"
                               u"CompObj"),
              FixedCompObj());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Ole2WriteLayoutTest,
    ::testing::Values(TLayoutCase{10, 4096, 8, 1, 0},        // short stream padded to the cutoff as data
                      TLayoutCase{4097, 4097, 9, 1, 0},      // last sector zero-padded, not counted
                      TLayoutCase{62464, 62464, 122, 1, 0},  // FAT fills its only sector exactly
                      TLayoutCase{62465, 62465, 123, 2, 0},  // one byte more needs a second FAT sector
                      TLayoutCase{3000000, 3000000, 5860, 47, 0},
                      TLayoutCase{8000000, 8000000, 15625, 124, 1},     // more than 109 FAT sectors
                      TLayoutCase{16000000, 16000000, 31250, 247, 2}),  // a chain of two DIFAT sectors
    [](const ::testing::TestParamInfo<TLayoutCase>& info) { return "Bytes" + std::to_string(info.param.StreamBytes); });

TEST(Ole2FatSize, FixedPointCountsDifatAndFatSectorsThemselves)
{
    struct TCase {
        std::uint64_t N, Q, P;
    };
    // 127 links of each FAT sector serve other sectors; 127 slots of each DIFAT sector name FAT sectors.
    for (const TCase& c : {TCase{1, 1, 0}, TCase{127, 1, 0}, TCase{128, 2, 0}, TCase{13843, 109, 0},
                           TCase{13844, 110, 1}, TCase{29971, 236, 1}, TCase{29972, 237, 2}}) {
        std::uint64_t q = 0;
        std::uint64_t p = 0;
        ComputeOle2FatSize(c.N, q, p);
        EXPECT_EQ(q, c.Q) << c.N;
        EXPECT_EQ(p, c.P) << c.N;
        EXPECT_GE(q * 128, c.N + p + q);
    }
}

TEST(Ole2Write, RecordWritesCountBytesAndKeepLittleEndianOrder)
{
    TMemoryStream input(FixedXlsContainer());
    TMemoryStream output;
    TOle2File ole(input, false);
    ole.PrepareForWrite(output, u"Workbook");
    EXPECT_EQ(ole.StreamPosition(), 0u);
    ole.WriteRecordHeader(0x0809, 16);
    ole.WriteUInt16(0x0600);
    ole.WriteUInt32(0x11223344);
    const std::uint8_t bytes[] = {9, 8, 7, 6, 5};
    ole.WriteBytes(bytes, 2, 3);
    EXPECT_EQ(ole.StreamPosition(), 13u);
    ole.FinishWrite();
    const TBytes stream = ReadStream(output.Bytes(), u"Workbook");
    const TBytes expected = {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x44, 0x33, 0x22, 0x11, 7, 6, 5};
    ASSERT_EQ(stream.size(), 4096u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stream.begin()));
}

TEST(Ole2Write, FileStartingInsideTheOutputKeepsItsSectorsRelativeToItsStart)
{
    TMemoryStream input(FixedXlsContainer());
    TMemoryStream output;
    const TBytes prefix(300, 0xAB);
    output.Write(prefix.data(), prefix.size());
    TOle2File ole(input, false);
    ole.PrepareForWrite(output, u"Workbook");
    const TBytes data = Pattern(5000);
    ole.WriteBytes(data.data(), data.size());
    ole.FinishWrite();
    EXPECT_EQ(output.Position(), output.Size());

    TMemoryStream reread(output.Bytes());
    reread.Seek(300);
    TOle2File back(reread, false);
    back.SelectStream(u"workbook", false);
    TBytes got(5000);
    back.ReadBytes(got.data(), got.size());
    EXPECT_EQ(got, data);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), output.Bytes().begin()));
}

TEST(Ole2Write, ContainerWithoutMiniStreamChainsEveryDirectorySector)
{
    // Root without mini stream: the first directory sector is written at sector 0, the second after
    // the big stream listed in it.
    TCompoundBuilder b;
    const TBytes other = Pattern(5000);
    const std::uint32_t otherStart = b.AddChain(other);
    const std::uint32_t oldBook = b.AddChain(TBytes(4096, 0x55));
    b.AddDirectory({TCompoundBuilder::Entry(u"Root Entry", 5, kEndOfChain, 0, kNoStream, kNoStream, 1),
                    TCompoundBuilder::Entry(u"Workbook", 2, oldBook, 4096, kNoStream, 4),
                    TCompoundBuilder::Entry(u"", 0, 0, 0), TCompoundBuilder::Entry(u"", 0, 0, 0),
                    TCompoundBuilder::Entry(u"Other", 2, otherStart, 5000)});
    const TBytes data = Pattern(6000);
    const TBytes file = WriteStream(b.Build(), u"Workbook", data);

    EXPECT_EQ(U32At(file, 48), 0u);
    EXPECT_EQ(U32At(file, 64), 0u);
    const std::size_t fat = SectorOffset(U32At(file, 76));
    // Sector 0 directory, 1-10 "Other", 11 directory, stream from 12.
    EXPECT_EQ(U32At(file, fat + 0), 11u);
    EXPECT_EQ(U32At(file, fat + 11 * 4), kEndOfChain);
    EXPECT_EQ(ReadStream(file, u"Other"), other);
    EXPECT_EQ(ReadStream(file, u"Workbook"), data);
}

TEST(Ole2Write, StoragesAndTheirStreamsSurviveASave)
{
    // A read workbook as container: a storage holding a big and a small stream, beside the target.
    TCompoundBuilder b;
    const TBytes big = Pattern(9000);
    const TBytes small = Pattern(100);
    TBytes mini = small;
    mini.resize(128, 0);
    const std::uint32_t bigStart = b.AddChain(big);
    const std::uint32_t miniStream = b.AddChain(mini);
    TBytes miniFat(512, 0xFF);
    PutUInt32Le(&miniFat[0], 1);
    PutUInt32Le(&miniFat[4], kEndOfChain);
    b.FirstMiniFat = b.AddChain(miniFat);
    b.MiniFatCount = 1;
    const std::uint32_t oldBook = b.AddChain(Pattern(20000));
    b.AddDirectory({TCompoundBuilder::Entry(u"Root Entry", 5, miniStream, 128, kNoStream, kNoStream, 1),
                    TCompoundBuilder::Entry(u"Workbook", 2, oldBook, 20000, kNoStream, 2),
                    TCompoundBuilder::Entry(u"_VBA_PROJECT_CUR", 1, 0, 0, kNoStream, kNoStream, 3),
                    TCompoundBuilder::Entry(u"dir", 2, 0, 100, kNoStream, 4),
                    TCompoundBuilder::Entry(u"Module1", 2, bigStart, 9000)});
    const TBytes data = Pattern(7000);
    const TBytes file = WriteStream(b.Build(), u"Workbook", data);
    EXPECT_EQ(ReadStream(file, u"Workbook"), data);
    EXPECT_EQ(ReadStream(file, u"Module1"), big);
    EXPECT_EQ(ReadStream(file, u"DIR"), small);
    TMemoryStream input(file);
    TOle2File ole(input, false);
    EXPECT_TRUE(ole.SelectStream(u"_vba_project_cur", false));
    EXPECT_EQ(ole.StreamSize(), 0u);
}

// Fails like a full disk once more than Limit bytes would be written.
class TFullDiskStream : public TMemoryStream {
public:
    explicit TFullDiskStream(std::size_t limit) : FLimit(limit) {}
    void Write(const void* buffer, std::size_t count) override
    {
        if (static_cast<std::size_t>(Position()) + count > FLimit)
            throw TAdapterError(adapter_error::FileWriteFailed, {u"out.xls", u"disk full"});
        TMemoryStream::Write(buffer, count);
    }

private:
    std::size_t FLimit;
};

TEST(Ole2Write, FullDiskRaisesTheSinkErrorWherever)
{
    const TBytes data = Pattern(200000);
    for (std::size_t limit : {0u, 3000u, 70000u, 150000u, 203000u}) {
        TFullDiskStream output(limit);
        TMemoryStream input(FixedXlsContainer());
        auto save = [&] {
            TOle2File ole(input, false);
            ole.PrepareForWrite(output, u"Workbook");
            for (std::size_t i = 0; i < data.size(); i += 100) ole.WriteBytes(data.data() + i, 100);
            ole.FinishWrite();
        };
        EXPECT_EQ(EngineErrorOf(save), adapter_error::FileWriteFailed) << limit;
    }
}

}  // namespace
}  // namespace varnex
