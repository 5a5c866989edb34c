// Links of a sheet: the HLINK and SCREENTIP records written for them, and read back from them.
#include <gtest/gtest.h>

#include "biff8_read_support.h"
#include "biff8_test_support.h"
#include "xls/biff8/biff8_hyperlinks.h"
#include "xls/read/biff8_hyperlink_reader.h"

namespace varnex::biff8test {
namespace {

const TBytes kStdLink = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                         0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const TBytes kUrlMoniker = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                            0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const TBytes kFileMoniker = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
const TBytes kCompositeMoniker = {0x09, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// UTF-16 characters of an ASCII text, without a null.
TData& Wide(TData& d, const std::string& text)
{
    for (char c : text) d.U16(static_cast<std::uint8_t>(c));
    return d;
}

TBytes Cell(std::uint16_t row, std::uint16_t col) { return TData().U16(row).U16(row).U16(col).U16(col).B; }

THyperlink Link(THyperlinkKind kind, std::u16string target, std::u16string location = {},
                std::u16string description = {}, std::u16string tooltip = {})
{
    return THyperlink{{1, 2, 1, 2},      kind, std::move(target), std::move(location), std::move(description),
                      std::move(tooltip)};
}

// The data of an HLINK record on B2 holding the given flags and the parts after them.
TBytes LinkData(std::uint32_t flags, const TBytes& parts)
{
    return TData().Bytes(Cell(1, 1)).Bytes(kStdLink).U32(2).U32(flags).Bytes(parts).B;
}

TEST(Biff8Hyperlinks, AnAddressIsAUrlMonikerAfterItsDescription)
{
    const auto records = Written([](IDataStream& out) {
        biff8::WriteHyperlink(out, Link(THyperlinkKind::Url, u"http://a", u"p", u"d", u"tip"));
    });
    ASSERT_EQ(Names(records), "HLINK SCREENTIP");
    TData expected;
    expected.Bytes(TData().U16(1).U16(1).U16(2).U16(2).B).Bytes(kStdLink).U32(2).U32(0x1F);
    Wide(expected.U32(2), "d").U16(0);
    Wide(expected.Bytes(kUrlMoniker).U32(18), "http://a").U16(0);
    Wide(expected.U32(2), "p").U16(0);
    EXPECT_EQ(Hex(records[0].Data), Hex(expected.B));
    TData tip;
    tip.U16(0x0800).U16(1).U16(1).U16(2).U16(2);
    EXPECT_EQ(Hex(records[1].Data), Hex(Wide(tip, "tip").U16(0).B));
}

TEST(Biff8Hyperlinks, AFileIsAFileMonikerWithItsPathInFullWhenNotAscii)
{
    const auto records =
        Written([](IDataStream& out) { biff8::WriteHyperlink(out, Link(THyperlinkKind::LocalFile, u"d\u00e9.txt")); });
    ASSERT_EQ(Names(records), "HLINK");
    TData expected;
    expected.Bytes(TData().U16(1).U16(1).U16(2).U16(2).B).Bytes(kStdLink).U32(2).U32(0x01);
    expected.Bytes(kFileMoniker).U16(0).U32(7).Latin("d?.txt").U8(0).U16(0xFFFF).U16(0xDEAD).Zeros(20);
    expected.U32(6 + 12).U32(12).U16(3).U16(u'd').U16(0xE9);
    Wide(expected, ".txt");
    EXPECT_EQ(Hex(records[0].Data), Hex(expected.B));
}

TEST(Biff8Hyperlinks, RecordsOfOtherWritersAreRead)
{
    TData parents;
    parents.Bytes(kFileMoniker).U16(2).U32(6).Latin("a.txt").U8(0).U16(0xFFFF).U16(0xDEAD).Zeros(20).U32(0);
    TData asText;
    Wide(asText.U32(4), "x.y").U16(0);
    TData urlWithTail;  // newer writers add a class id, a version and flags after the address
    Wide(urlWithTail.Bytes(kUrlMoniker).U32(6 + 24), "ab").U16(0).Zeros(24);
    const struct {
        const char* Name;
        TBytes Data;
        THyperlinkKind Kind;
        std::u16string Target;
    } cases[] = {
        {"file moniker with parent folders", LinkData(0x01, parents.B), THyperlinkKind::LocalFile, u"..\\..\\a.txt"},
        {"moniker saved as text", LinkData(0x101, asText.B), THyperlinkKind::LocalFile, u"x.y"},
        {"address with a tail", LinkData(0x03, urlWithTail.B), THyperlinkKind::LocalFile, u"ab"},
    };
    for (const auto& c : cases) {
        const std::optional<THyperlink> link = biff8::ReadHyperlinkRecord(c.Data);
        ASSERT_TRUE(link) << c.Name;
        EXPECT_EQ(link->Kind, c.Kind) << c.Name;
        EXPECT_EQ(link->Target, c.Target) << c.Name;
        EXPECT_EQ(link->Range, (TCellRange{1, 1, 1, 1})) << c.Name;
    }
}

// Damaged data and links the model does not hold give no link; the sheet reader keeps those records.
TEST(Biff8Hyperlinks, DamagedOrForeignRecordsGiveNoLink)
{
    const auto records = Written([](IDataStream& out) {
        biff8::WriteHyperlink(out, Link(THyperlinkKind::Url, u"http://a", u"p", u"d"));
        biff8::WriteHyperlink(out, Link(THyperlinkKind::LocalFile, u"d\u00e9.txt"));
    });
    for (const TRecord& r : records) {
        ASSERT_TRUE(biff8::ReadHyperlinkRecord(r.Data));
        for (std::size_t n = 0; n < r.Data.size(); ++n)
            EXPECT_FALSE(biff8::ReadHyperlinkRecord(std::span(r.Data.data(), n))) << "cut at " << n;
    }
    TData hugeCount;
    hugeCount.U32(0xFFFFFFFF).U16(u'x');
    TData hugeUrl;
    hugeUrl.Bytes(kUrlMoniker).U32(0x7FFFFFFF).U16(u'x');
    const TBytes foreign[] = {
        LinkData(0x14, hugeCount.B),                                  // a description longer than the record
        LinkData(0x03, hugeUrl.B),                                    // an address longer than the record
        LinkData(0x03, TData().Bytes(kCompositeMoniker).Zeros(8).B),  // a moniker of monikers
        LinkData(0x80, TData().U32(1).U16(0).B),                      // a target frame
        LinkData(0x00, {}),                                           // neither a target nor a place
        TData().Bytes(Cell(2, 1)).Bytes(kStdLink).U32(2).U32(0x08).U32(1).U16(0).B,  // last row before the first
    };
    for (const TBytes& data : foreign) EXPECT_FALSE(biff8::ReadHyperlinkRecord(data)) << Hex(data);
}

TEST(Biff8Hyperlinks, ASheetKeepsTheLinksItCannotHoldAsTheyWere)
{
    TData url;
    Wide(url.Bytes(kUrlMoniker).U32(6), "ab").U16(0);
    const TBytes read = LinkData(0x03, url.B);
    const TBytes kept = LinkData(0x03, TData().Bytes(kCompositeMoniker).Zeros(8).B);
    TData tip;
    Wide(tip.U16(0x0800).Bytes(Cell(1, 1)), "t").U16(0);
    TStreamBytes s;
    s.Globals({"S"}).Bof(0x0010).Rec(0x01B8, read).Rec(0x0800, tip).Rec(0x01B8, kept).Rec(0x0800, tip).Eof();
    const auto wb = ReadStreamBytes(s.B);
    const TSheet& sheet = wb->Sheet(0);
    ASSERT_EQ(sheet.Hyperlinks.size(), 1u);
    EXPECT_EQ(sheet.Hyperlinks[0].Target, u"ab");
    EXPECT_EQ(sheet.Hyperlinks[0].Tooltip, u"t");
    const auto keptRecords = ParseRecords(sheet.KeptRecordsBeforeCells);
    ASSERT_EQ(Names(keptRecords), "HLINK SCREENTIP");
    EXPECT_EQ(keptRecords[0].Data, kept);
}

}  // namespace
}  // namespace varnex::biff8test
