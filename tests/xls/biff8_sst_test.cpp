// The shared string table: record splitting, 8/16-bit chunks, entry starts, runs and EXTSST.
#include <gtest/gtest.h>

#include "biff8_test_support.h"
#include "workbook/sst.h"
#include "xls/biff8/biff8_save_data.h"
#include "xls/biff8/biff8_sst.h"

namespace varnex::biff8test {
namespace {

using biff8::kSstRecordData;

std::vector<TRecord> WriteSst(const TSST& sst, std::size_t prefix = 0)
{
    TMemoryDataStream out;
    out.Bytes.assign(prefix, 0xEE);  // the table does not start at stream position 0
    biff8::TSstWriter(out).Write(sst);
    return ParseRecords(TBytes(out.Bytes.begin() + static_cast<std::ptrdiff_t>(prefix), out.Bytes.end()));
}

// The SST data with the CONTINUE headers removed, and the data bytes of each record.
TBytes Joined(const std::vector<TRecord>& records)
{
    TBytes all;
    for (const TRecord& r : records)
        if (r.Id != biff8::rid::EXTSST) all.insert(all.end(), r.Data.begin(), r.Data.end());
    return all;
}

TEST(Biff8Sst, EmptyTableIsEightZeroBytesAndExtSstHoldingEight)
{
    TSST sst;
    std::vector<TRecord> records = WriteSst(sst);
    EXPECT_EQ(Names(records), "SST EXTSST");
    EXPECT_EQ(Hex(records[0].Data), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(records[1].Data), "08 00");
}

TEST(Biff8Sst, HeaderCountsReferencesAndEntries)
{
    TSST sst;
    sst.Add(u"a");
    sst.Add(u"a");
    sst.Add(u"b");
    std::vector<TRecord> records = WriteSst(sst);
    EXPECT_EQ(Hex(records[0].Data), "03 00 00 00 02 00 00 00 01 00 00 61 01 00 00 62");
}

TEST(Biff8Sst, LongEightBitTextSpansThreeRecordsEachContinueStartingWithOptionZero)
{
    TSST sst;
    sst.Add(std::u16string(20000, u'x'));
    std::vector<TRecord> records = WriteSst(sst);
    ASSERT_EQ(Names(records), "SST CONTINUE CONTINUE EXTSST");
    EXPECT_EQ(records[0].Data.size(), kSstRecordData);
    EXPECT_EQ(records[1].Data.size(), kSstRecordData);
    EXPECT_EQ(records[1].Data[0], 0x00);
    EXPECT_EQ(records[2].Data[0], 0x00);
    // 8 header + 3 string header + 20000 characters + 2 option bytes.
    EXPECT_EQ(records[0].Data.size() + records[1].Data.size() + records[2].Data.size(), 8u + 3u + 20000u + 2u);
}

TEST(Biff8Sst, EightBitHalfContinuesEightBitUntilTheFirstWideCharacterAndEndsThatRecordThere)
{
    // The first record boundary falls inside the 8-bit first half.
    std::u16string text = std::u16string(14000, u'a') + std::u16string(3000, u'\u20AC');
    TSST sst;
    sst.Add(text);
    std::vector<TRecord> records = WriteSst(sst);
    ASSERT_EQ(Names(records), "SST CONTINUE CONTINUE EXTSST");
    EXPECT_EQ(records[0].Data[10], 0x00);
    EXPECT_EQ(records[0].Data.size(), kSstRecordData);
    std::size_t firstChars = kSstRecordData - 11;
    EXPECT_EQ(records[1].Data[0], 0x00) << "8-bit continuation";
    EXPECT_EQ(records[1].Data.size(), 1 + (14000 - firstChars)) << "ends at the first wide character";
    EXPECT_EQ(records[2].Data[0], 0x01);
    EXPECT_EQ(records[2].Data.size(), 1u + 3000u * 2);
}

TEST(Biff8Sst, RecordsReassembleIntoTheOriginalTexts)
{
    // Mixed texts crossing boundaries at every kind of position, decoded back chunk by chunk.
    TSST sst;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 400; ++i) {
        std::u16string t(static_cast<std::size_t>(37 + i * 13 % 500), static_cast<char16_t>(u'a' + i % 26));
        if (i % 3 == 0) t[t.size() / 2] = u'\u0416';
        texts.push_back(t);
        sst.Add(t);
    }
    std::vector<TRecord> records = WriteSst(sst);
    std::vector<TRecord> body(records.begin(), records.end() - 1);
    std::size_t rec = 0, pos = 8;
    auto byte = [&]() -> std::uint8_t {
        if (pos == body[rec].Data.size()) ++rec, pos = 0;
        return body[rec].Data[pos++];
    };
    for (const std::u16string& expected : texts) {
        std::size_t count = byte();
        count |= static_cast<std::size_t>(byte()) << 8;
        std::uint8_t options = byte();
        std::u16string got;
        while (got.size() < count) {
            if (pos == body[rec].Data.size()) {
                ++rec;
                pos = 0;
                options = byte();
            }
            char16_t c = byte();
            if (options & 1) c = static_cast<char16_t>(c | (byte() << 8));
            got += c;
        }
        ASSERT_EQ(got, expected);
    }
    for (std::size_t i = 0; i + 1 < body.size(); ++i) EXPECT_LE(body[i].Data.size(), kSstRecordData);
}

TEST(Biff8Sst, EntriesNeverStartInTheLast31BytesOfARecord)
{
    TSST sst;
    for (int i = 0; i < 3000; ++i)
        sst.Add(u"entry " + std::u16string(static_cast<std::size_t>(i % 40), u'z') + FromUtf8(std::to_string(i)));
    std::vector<TRecord> records = WriteSst(sst);
    for (std::size_t i = 0; i + 2 < records.size(); ++i)
        EXPECT_GE(records[i].Data.size(), kSstRecordData - 31) << "record " << i << " was cut early";
    bool sawEarlyFlush = false;
    for (std::size_t i = 0; i + 2 < records.size(); ++i) sawEarlyFlush |= records[i].Data.size() < kSstRecordData;
    EXPECT_TRUE(sawEarlyFlush) << "some record should end early so that an entry starts in the next one";
}

TEST(Biff8Sst, ExtSstBucketsPointAtTheirFirstEntries)
{
    struct TCase {
        std::uint32_t Count, PerBucket, Buckets;
    } cases[] = {{1000, 8, 125}, {1024, 9, 114}, {7, 8, 1}, {70000, 547, 128}};
    for (const TCase& c : cases) {
        TSST sst;
        for (std::uint32_t i = 0; i < c.Count; ++i) sst.Add(u"s" + FromUtf8(std::to_string(i)));
        TMemoryDataStream out;
        out.Bytes.assign(100, 0);
        biff8::TSstWriter(out).Write(sst);
        std::vector<TRecord> records = ParseRecords(TBytes(out.Bytes.begin() + 100, out.Bytes.end()));
        const TBytes& ext = records.back().Data;
        ASSERT_EQ(U16(ext, 0), c.PerBucket) << c.Count;
        ASSERT_EQ(ext.size(), 2 + 8 * c.Buckets) << c.Count;
        for (std::uint32_t b = 0; b < c.Buckets; ++b) {
            std::uint32_t position = U32(ext, 2 + 8 * b);
            std::uint16_t offset = U16(ext, 6 + 8 * b);
            std::string expected = "s" + std::to_string(b * c.PerBucket);
            // Entry at that stream position: character count, option byte, characters.
            ASSERT_EQ(out.Bytes[position], expected.size()) << c.Count << " bucket " << b;
            EXPECT_EQ(std::string(out.Bytes.begin() + position + 3,
                                  out.Bytes.begin() + position + 3 + static_cast<std::ptrdiff_t>(expected.size())),
                      expected);
            // The offset counts from the record header.
            auto it = std::find_if(records.begin(), records.end(),
                                   [&](const TRecord& r) { return r.Offset + 100 + offset == position; });
            EXPECT_NE(it, records.end()) << c.Count << " bucket " << b;
        }
    }
}

TEST(Biff8Sst, RichRunsFollowTheTextAndMayCrossARecord)
{
    TSST sst;
    std::vector<TSSTRun> runs;
    for (std::uint32_t i = 0; i < 1500; ++i) runs.push_back({i * 3, 5 + i % 3});
    sst.Add(std::u16string(5000, u'r'), runs);
    std::vector<TRecord> records = WriteSst(sst);
    ASSERT_EQ(Names(records), "SST CONTINUE EXTSST");
    EXPECT_EQ(records[0].Data[10], 0x08);  // option byte: runs, 8-bit
    EXPECT_EQ(U16(records[0].Data, 11), 1500);
    TBytes all = Joined(records);
    // 8 header + 5 string header + 5000 characters + 6000 run bytes; runs resume without an option byte.
    EXPECT_EQ(all.size(), 8u + 5u + 5000u + 6000u);
    EXPECT_EQ(records[1].Data.size() % 4, 0u);
    EXPECT_EQ(U16(all, all.size() - 4), 1499 * 3);
    EXPECT_EQ(U16(all, all.size() - 2), 5 + 1499 % 3);
}

TEST(Biff8Sst, TextLongerThan32767CharactersIsCutToTheLimit)
{
    TSST sst;
    sst.Add(std::u16string(32768, u'k'));
    const TBytes all = Joined(WriteSst(sst));
    // After the 8-byte header: the entry's character count, then its option byte and 8-bit characters.
    EXPECT_EQ(all[8] | (all[9] << 8), 32767);
    EXPECT_EQ(all.size(), 8u + 3u + 32767u + 3u);  // and the option bytes of three CONTINUE records
}

}  // namespace
}  // namespace varnex::biff8test
