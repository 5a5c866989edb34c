// Reading compound files: stream lookup, forward reads through the sector buffer and the chain cache,
// and the errors of broken files and of calls in the wrong mode.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "ole2_test_support.h"
#include "xls/container/fixed_container.h"

namespace varnex {
namespace {

using namespace ole2test;

// Engine error numbers that TOle2File raises for a broken compound file and for input that is not
// a compound file when plain files are not allowed.
constexpr int kFileInvalid = 4;
constexpr int kNotXls = 7;

// A file with a big "Workbook" of 3000 bytes... made of 6 sectors (1-6), a small stream and a storage.
struct TSample {
    // Sectors are numbered in the order AddChain is called: "Workbook" takes sectors 0-9 (5000
    // bytes / 512, rounded up), the mini stream 10, the mini FAT 11 and the directory 12, so Build
    // adds one FAT sector at 13.
    TCompoundBuilder Builder;
    std::uint32_t BookStart = 0;
    TBytes Book = Pattern(5000);
    TBytes Small = Pattern(300);

    TSample()
    {
        BookStart = Builder.AddChain(Book);
        TBytes mini = Small;
        // "Small" is padded to 320 bytes, five 64-byte mini sectors, and the root entry below
        // gives 320 as the mini stream size.
        mini.resize(320, 0);
        const std::uint32_t miniStream = Builder.AddChain(mini);
        TBytes miniFat(512, 0xFF);
        // The mini FAT links mini sectors 0 to 4 as one chain (0→1→2→3→4→end), which "Small"
        // starts at 0.
        for (std::uint32_t i = 0; i < 5; ++i) PutUInt32Le(&miniFat[i * 4], i + 1 < 5 ? i + 1 : kEndOfChain);
        Builder.FirstMiniFat = Builder.AddChain(miniFat);
        Builder.MiniFatCount = 1;
        // Root (type 5) has "Workbook" as its child, and "Workbook" has "Small" as its right
        // sibling; "Workbook" at 5000 bytes is at least the 4096 cutoff Build writes and is read
        // through the FAT, while "Small" at 300 is read through the mini stream.
        Builder.AddDirectory({TCompoundBuilder::Entry(u"Root Entry", 5, miniStream, 320, kNoStream, kNoStream, 1),
                              TCompoundBuilder::Entry(u"Workbook", 2, BookStart, 5000, kNoStream, 2),
                              TCompoundBuilder::Entry(u"Small", 2, 0, 300)});
    }
};

TEST(Ole2Read, StreamsAreFoundIgnoringCaseAndReadInPieces)
{
    TSample sample;
    TMemoryStream input(sample.Builder.Build());
    TOle2File ole(input, false);
    EXPECT_FALSE(ole.IsPlainFile());
    EXPECT_EQ(ole.StreamSize(), 0u);
    // The upper-case name still finds "Workbook", so names are matched without regard to case.
    ASSERT_TRUE(ole.SelectStream(u"WORKBOOK", false));
    EXPECT_EQ(ole.StreamSize(), 5000u);
    TBytes got(5000);
    // Pieces that cross sector boundaries, and a skip.
    ole.ReadBytes(got.data(), 7);
    ole.ReadBytes(got.data() + 7, 1000);
    // A null buffer skips bytes, so the position is 7 + 1000 + 993 = 2000 before the forward seek
    // to 2100.
    ole.ReadBytes(nullptr, 993);
    // The argument is a target position, not a distance, as the check below shows.
    ole.SeekForward(2100);
    EXPECT_EQ(ole.StreamPosition(), 2100u);
    ole.ReadBytes(got.data() + 2100, 2900);
    // Bytes 1007-2099 were skipped and hold no read data, so only the two read ranges are
    // compared.
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 1007, sample.Book.begin()));
    EXPECT_TRUE(std::equal(got.begin() + 2100, got.end(), sample.Book.begin() + 2100));
    // Seek may go backwards, unlike SeekForward.
    ole.Seek(10);
    std::uint8_t byte = 0;
    ole.ReadBytes(&byte, 1);
    EXPECT_EQ(byte, sample.Book[10]);

    // Selecting another stream starts it at position 0.
    ASSERT_TRUE(ole.SelectStream(u"small", false));
    EXPECT_EQ(ole.StreamPosition(), 0u);
    TBytes small(300);
    ole.ReadBytes(small.data(), 100);
    ole.ReadBytes(small.data() + 100, 200);
    EXPECT_EQ(small, sample.Small);
}

TEST(Ole2Read, MissingStreamsAndReadsPastTheEnd)
{
    TSample sample;
    TMemoryStream input(sample.Builder.Build());
    TOle2File ole(input, false);
    // With the second argument true a missing stream gives false; with false it raises kNotXls.
    EXPECT_FALSE(ole.SelectStream(u"Book", true));
    EXPECT_EQ(EngineErrorOf([&] { ole.SelectStream(u"Book", false); }), kNotXls);

    ole.SelectStream(u"Small", false);
    ole.ReadBytes(nullptr, 290);
    try {
        // 290 + 25 = 315 passes the 300-byte end by 15, the number carried in the error's
        // arguments.
        ole.ReadBytes(nullptr, 25);
        FAIL() << "read past the end";
    } catch (const TAdapterError& e) {
        EXPECT_EQ(e.Number(), adapter_error::EndOfStream);
        EXPECT_EQ(e.Args(), std::vector<std::u16string>{u"15"});
    }
    // Ten is behind the current position, and a backward SeekForward counts as a broken file; 301
    // is one byte past the end of "Small".
    EXPECT_EQ(EngineErrorOf([&] { ole.SeekForward(10); }), kFileInvalid);
    EXPECT_EQ(EngineErrorOf([&] { ole.SeekForward(301); }), adapter_error::EndOfStream);
}

TEST(Ole2Read, PlainFilesAreToldApartOnlyWhenAllowed)
{
    TBytes text(600, 'x');
    // Text, 40 zero bytes (shorter than a header) and an empty input must all count as plain when
    // allowed.
    for (const TBytes& bytes : {text, TBytes(40, 0), TBytes{}}) {
        TMemoryStream input(bytes);
        input.Seek(bytes.empty() ? 0 : 3);
        TOle2File plain(input, true);
        EXPECT_TRUE(plain.IsPlainFile());
        // Telling a plain file apart must put the input back where the caller left it.
        EXPECT_EQ(input.Position(), bytes.empty() ? 0 : 3);
        EXPECT_EQ(EngineErrorOf([&] { TOle2File strict(input, false); }), kNotXls);
    }
}

TEST(Ole2Read, ModeErrors)
{
    TMemoryStream input(FixedXlsContainer());
    TOle2File ole(input, false);
    ole.SelectStream(u"Workbook", false);
    try {
        // No stream was prepared for writing, so writes are rejected, and the message names the
        // selected stream.
        ole.WriteUInt16(1);
        FAIL() << "write in read mode";
    } catch (const TAdapterError& e) {
        EXPECT_EQ(e.Number(), adapter_error::InvalidStreamOperation);
        EXPECT_EQ(e.Message(), u"Invalid OLE Stream operation on stream: \"Workbook\"");
    }
    EXPECT_EQ(EngineErrorOf([&] { ole.FinishWrite(); }), adapter_error::InvalidStreamOperation);
    TMemoryStream output;
    // A write target must be an existing stream entry.
    EXPECT_EQ(EngineErrorOf([&] { ole.PrepareForWrite(output, u"Missing"); }), adapter_error::InvalidStreamOperation);
    // A storage or an entry only reachable outside the root's tree is no target.
    EXPECT_EQ(EngineErrorOf([&] { ole.PrepareForWrite(output, u"Root Entry"); }),
              adapter_error::InvalidStreamOperation);
    TMemoryStream output2;
    // Matched without regard to case; from here on the object is in write mode.
    ole.PrepareForWrite(output2, u"workbook");
    // In write mode selecting, preparing again and reading are all rejected until FinishWrite.
    EXPECT_EQ(EngineErrorOf([&] { ole.SelectStream(u"Workbook", false); }), adapter_error::InvalidStreamOperation);
    EXPECT_EQ(EngineErrorOf([&] { ole.PrepareForWrite(output2, u"Workbook"); }), adapter_error::InvalidStreamOperation);
    EXPECT_EQ(EngineErrorOf([&] { ole.ReadBytes(nullptr, 1); }), adapter_error::InvalidStreamOperation);
    // FinishWrite ends write mode, so a second FinishWrite or a later write fails.
    ole.FinishWrite();
    EXPECT_EQ(EngineErrorOf([&] { ole.FinishWrite(); }), adapter_error::InvalidStreamOperation);
    EXPECT_EQ(EngineErrorOf([&] { ole.WriteUInt32(1); }), adapter_error::InvalidStreamOperation);
}

TEST(Ole2Read, DestructorLeavesAnUnfinishedWriteAlone)
{
    TMemoryStream input(FixedXlsContainer());
    TMemoryStream output;
    {
        TOle2File ole(input, false);
        ole.PrepareForWrite(output, u"Workbook");
        // The object is destroyed without FinishWrite.
        ole.WriteUInt32(7);
    }
    // No header was written: what is there is not a compound file.
    TMemoryStream reread(output.Bytes());
    EXPECT_EQ(EngineErrorOf([&] { TOle2File back(reread, false); }), kNotXls);
}

// Broken files: each must fail with "Error reading Excel records. File invalid" where it is read.
struct TBrokenCase {
    const char* Name;
    // Changes one link or header field of the sample before it is built.
    std::function<void(TSample&)> Break;
    // True when the constructor already must fail; otherwise the failure must come while both
    // streams are read in full.
    bool FailsOnOpen;
};

class Ole2BrokenTest : public ::testing::TestWithParam<TBrokenCase> {};

TEST_P(Ole2BrokenTest, FailsWithFileInvalid)
{
    TSample sample;
    GetParam().Break(sample);
    const TBytes file = sample.Builder.Build();
    auto readAll = [&] {
        TMemoryStream input(file);
        TOle2File ole(input, false);
        if (GetParam().FailsOnOpen) return;
        for (const char16_t* name : {u"Workbook", u"Small"}) {
            ole.SelectStream(name, false);
            TBytes data(static_cast<std::size_t>(ole.StreamSize()));
            ole.ReadBytes(data.data(), data.size());
        }
    };
    if (GetParam().FailsOnOpen) {
        TMemoryStream input(file);
        // Plain files are allowed here, so a broken compound header must still raise kFileInvalid
        // rather than be taken as plain.
        EXPECT_EQ(EngineErrorOf([&] { TOle2File ole(input, true); }), kFileInvalid);
    } else {
        EXPECT_EQ(EngineErrorOf(readAll), kFileInvalid);
    }
}

// With BookStart 0: FAT entry 2 linking to itself, entries 1 and 3 both to 2, entry 1 to 5000 past
// the 14 sectors, the chain ending after 5 of 10 sectors, sector 0 marked free; mini FAT link of
// mini sector 2 set to 2; the directory sector 12 linking to itself; two mini FAT sectors claimed
// for a one-sector chain; a 4096-byte sector shift over 512-byte sectors; the directory at sector
// 900; and entry 1's size field (offset 128 + 120) set to 0x7FFFFFFF. Each case's Name becomes its
// test name.
INSTANTIATE_TEST_SUITE_P(
    Files, Ole2BrokenTest,
    ::testing::Values(
        TBrokenCase{"SelfLink", [](TSample& s) { s.Builder.Fat[s.BookStart + 2] = s.BookStart + 2; }, false},
        // Sectors 1 and 3 of "Workbook" both link to sector 2.
        TBrokenCase{"TwoLinksToOneSector", [](TSample& s) { s.Builder.Fat[s.BookStart + 3] = s.BookStart + 2; }, false},
        TBrokenCase{"LinkOutOfRange", [](TSample& s) { s.Builder.Fat[s.BookStart + 1] = 5000; }, false},
        TBrokenCase{"ChainEndsEarly", [](TSample& s) { s.Builder.Fat[s.BookStart + 4] = kEndOfChain; }, false},
        TBrokenCase{"FreeSectorInChain", [](TSample& s) { s.Builder.Fat[s.BookStart] = kFreeSect; }, false},
        TBrokenCase{"MiniChainSelfLink",
                    [](TSample& s) { PutUInt32Le(&s.Builder.Sectors[s.Builder.FirstMiniFat][8], 2); }, false},
        TBrokenCase{"DirectoryChainLoops",
                    [](TSample& s) { s.Builder.Fat[s.Builder.FirstDirectory] = s.Builder.FirstDirectory; }, false},
        TBrokenCase{"MiniFatLongerThanItsChain", [](TSample& s) { s.Builder.MiniFatCount = 2; }, true},
        TBrokenCase{"SectorSize4096", [](TSample& s) { s.Builder.SectorShift = 12; }, true},
        TBrokenCase{"DirectoryOutsideTheFile", [](TSample& s) { s.Builder.FirstDirectory = 900; }, true},
        TBrokenCase{
            "StreamLargerThanTheFile",
            [](TSample& s) { PutUInt32Le(&s.Builder.Sectors[s.Builder.FirstDirectory][128 + 120], 0x7FFFFFFF); },
            false}),
    [](const ::testing::TestParamInfo<TBrokenCase>& info) { return std::string(info.param.Name); });

TEST(Ole2Read, TruncatedHeaderAndDifatErrors)
{
    TBytes file = TSample().Builder.Build();
    // 200 bytes are less than the 512-byte header, which fails even when plain files are allowed.
    TBytes cut(file.begin(), file.begin() + 200);
    TMemoryStream short1(cut);
    EXPECT_EQ(EngineErrorOf([&] { TOle2File ole(short1, true); }), kFileInvalid);

    // A DIFAT sector is announced but the header names none.
    PutUInt32Le(&file[72], 1);
    PutUInt32Le(&file[68], kEndOfChain);
    // Header DIFAT slots 1-108 are freed so only slot 0, the single FAT sector, stays named.
    for (std::size_t i = 1; i < 109; ++i) PutUInt32Le(&file[76 + i * 4], kFreeSect);
    TMemoryStream broken(file);
    EXPECT_EQ(EngineErrorOf([&] { TOle2File ole(broken, false); }), kFileInvalid);
}

TEST(Ole2Read, TreeCycleFailsPrepareForWrite)
{
    TSample sample;
    // "Workbook" is the root's child and its right sibling is "Small"; make "Small" point back.
    PutUInt32Le(&sample.Builder.Sectors[sample.Builder.FirstDirectory][256 + 72], 1);
    TMemoryStream input(sample.Builder.Build());
    TMemoryStream output;
    TOle2File ole(input, false);
    // A name that is in no entry makes the lookup visit the whole tree, where the cycle must be
    // caught as a broken file rather than reported as a missing target.
    EXPECT_EQ(EngineErrorOf([&] { ole.PrepareForWrite(output, u"Zzzzzzzzzz"); }), kFileInvalid);
}

TEST(Ole2Read, OverwriteBytesChangesTheInputInPlace)
{
    TSample sample;
    TMemoryStream input(sample.Builder.Build());
    {
        TOle2File ole(input, false);
        ole.SelectStream(u"Small", false);
        ole.SeekForward(60);
        const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // Crosses a mini sector boundary at 64.
        ole.OverwriteBytes(bytes, 8);
        // 60 + 8 = 68 after crossing from mini sector 0 into mini sector 1.
        EXPECT_EQ(ole.StreamPosition(), 68u);
        ole.SelectStream(u"Workbook", false);
        ole.SeekForward(510);
        // Bytes 510-513 cross from "Workbook" sector 0 into sector 1.
        ole.OverwriteBytes(bytes, 4);
    }
    TBytes small = ReadStream(input.Bytes(), u"Small");
    TBytes book = ReadStream(input.Bytes(), u"Workbook");
    TBytes expectedSmall = sample.Small;
    TBytes expectedBook = sample.Book;
    // The overwritten bytes are 1 to 8 at 60 and 1 to 4 at 510, everything else unchanged.
    for (int i = 0; i < 8; ++i) expectedSmall[60 + i] = static_cast<std::uint8_t>(i + 1);
    for (int i = 0; i < 4; ++i) expectedBook[510 + i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(small, expectedSmall);
    EXPECT_EQ(book, expectedBook);
    // Overwriting changes bytes in place and leaves the input's size as built.
    EXPECT_EQ(input.Size(), static_cast<std::int64_t>(sample.Builder.Build().size()));
}

}  // namespace
}  // namespace varnex
