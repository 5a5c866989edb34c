// The fixed container of new .xls workbooks: its directory, property sets and CompObj, the layout a
// save gives it, and the timestamp refresh.
#include <gtest/gtest.h>

#include <chrono>

#include "base/errors.h"
#include "ole2_test_support.h"
#include "xls/container/fixed_container.h"
#include "xls/container/ole2_properties.h"
#include "xls/container/xls_container.h"

namespace varnex {
namespace {

using namespace ole2test;
using namespace std::chrono;

const system_clock::time_point kSaveTime = sys_days{2026y / May / 1} + 8h + 123ms;
constexpr std::uint64_t kSaveFileTime = 0x01DCD940824904B0ull;  // 2026-05-01 08:00:00.123 UTC

std::size_t SectorOffset(std::size_t sector) { return 512 + sector * 512; }

std::u16string EntryName(const TBytes& file, std::size_t entry)
{
    const std::size_t at = SectorOffset(2) + entry * 128;
    std::u16string name;
    for (std::size_t i = 0; i + 2 < GetUInt16Le(&file[at + 64]); i += 2)
        name += static_cast<char16_t>(GetUInt16Le(&file[at + i]));
    return name;
}

TEST(XlsContainer, DirectoryMatchesTheFixedTable)
{
    const TBytes file = MakeXlsContainer(kSaveTime);
    // Header, mini stream 0-1, directory 2-3, mini FAT 4, "Workbook" 5-12, FAT 13.
    ASSERT_EQ(file.size(), SectorOffset(14));
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 8, kOle2Signature));
    EXPECT_TRUE(std::all_of(file.begin() + 8, file.begin() + 24, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(GetUInt16Le(&file[24]), 0x3E);
    EXPECT_EQ(GetUInt16Le(&file[26]), 3);
    EXPECT_EQ(GetUInt16Le(&file[30]), 9);
    EXPECT_EQ(GetUInt16Le(&file[32]), 6);
    EXPECT_EQ(U32At(file, 56), 4096u);
    EXPECT_EQ(U32At(file, 44), 1u);
    EXPECT_EQ(U32At(file, 48), 2u);
    EXPECT_EQ(U32At(file, 60), 4u);
    EXPECT_EQ(U32At(file, 64), 1u);
    EXPECT_EQ(U32At(file, 72), 0u);

    struct TEntry {
        std::u16string Name;
        std::uint8_t Type, Colour;
        std::uint32_t Left, Right, Child, Start, Size;
    };
    const std::uint32_t no = kNoStream;
    const std::vector<TEntry> expected = {
        {u"Root Entry", 5, 0, no, no, 2, 0, 640},
        {u"Workbook", 2, 1, 4, no, no, 5, 4096},
        {u"\x0005SummaryInformation", 2, 1, 1, 3, no, 0, 200},
        {u"\x0005"
         u"DocumentSummaryInformation",
         2, 1, no, no, no, 4, 224},
        {u"\x0001"
         u"CompObj",
         2, 0, no, no, no, 8, 114},
        {u"", 0, 0, no, no, no, 0, 0},
        {u"", 0, 0, no, no, no, 0, 0},
        {u"", 0, 0, no, no, no, 0, 0},
    };
    const TBytes workbookClsid = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TEntry& e = expected[i];
        const std::size_t at = SectorOffset(2) + i * 128;
        EXPECT_EQ(EntryName(file, i), e.Name) << i;
        EXPECT_EQ(file[at + 66], e.Type) << i;
        EXPECT_EQ(file[at + 67], e.Colour) << i;
        EXPECT_EQ(U32At(file, at + 68), e.Left) << i;
        EXPECT_EQ(U32At(file, at + 72), e.Right) << i;
        EXPECT_EQ(U32At(file, at + 76), e.Child) << i;
        const TBytes clsid(file.begin() + at + 80, file.begin() + at + 96);
        EXPECT_EQ(clsid, i == 0 ? workbookClsid : TBytes(16, 0)) << i;
        EXPECT_EQ(GetUInt64Le(&file[at + 100]), 0u) << i;
        EXPECT_EQ(GetUInt64Le(&file[at + 108]), i == 0 ? 0x01D1BCCD02895FD0ull : 0u) << i;
        EXPECT_EQ(U32At(file, at + 116), e.Start) << i;
        EXPECT_EQ(U32At(file, at + 120), e.Size) << i;
    }
    // Mini FAT: mini sectors 0-3, 4-7 and 8-9 chained.
    const std::vector<std::uint32_t> miniFat = {1, 2, 3, kEndOfChain, 5, 6, 7, kEndOfChain, 9, kEndOfChain, kFreeSect};
    for (std::size_t i = 0; i < miniFat.size(); ++i) EXPECT_EQ(U32At(file, SectorOffset(4) + i * 4), miniFat[i]) << i;
    // The placeholder "Workbook" is zeros.
    EXPECT_TRUE(std::all_of(file.begin() + SectorOffset(5), file.begin() + SectorOffset(13),
                            [](std::uint8_t b) { return b == 0; }));
    // Saving into the container again gives the same layout.
    EXPECT_EQ(WriteStream(file, u"Workbook", {}), file);
}

TEST(XlsContainer, SummaryInformationBytes)
{
    const TBytes si = ReadStream(MakeXlsContainer(kSaveTime), u"\x0005SummaryInformation");
    ASSERT_EQ(si.size(), 200u);
    EXPECT_EQ(GetUInt16Le(&si[0]), 0xFFFE);
    EXPECT_EQ(GetUInt16Le(&si[2]), 0);
    EXPECT_EQ(U32At(si, 4), 0x00020106u);
    EXPECT_EQ(U32At(si, 24), 1u);
    const TBytes fmtid = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                          0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    EXPECT_EQ(TBytes(si.begin() + 28, si.begin() + 44), fmtid);
    EXPECT_EQ(U32At(si, 44), 48u);
    EXPECT_EQ(U32At(si, 48), 152u);
    EXPECT_EQ(U32At(si, 52), 7u);
    const std::uint32_t ids[] = {1, 4, 8, 18, 12, 13, 19};
    const std::uint32_t offsets[] = {64, 72, 84, 96, 120, 132, 144};
    const std::uint32_t types[] = {2, 30, 30, 30, 64, 64, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(U32At(si, 56 + i * 8), ids[i]);
        EXPECT_EQ(U32At(si, 60 + i * 8), offsets[i]);
        EXPECT_EQ(U32At(si, 48 + offsets[i]), types[i]) << ids[i];
    }
    EXPECT_EQ(GetUInt16Le(&si[48 + 68]), 1252);
    EXPECT_EQ(U32At(si, 48 + 76), 4u);
    EXPECT_EQ(U32At(si, 48 + 100), 16u);
    EXPECT_EQ(std::string(si.begin() + 48 + 104, si.begin() + 48 + 120), std::string("Microsoft Excel\0", 16));
    EXPECT_EQ(GetUInt64Le(&si[48 + 124]), kSaveFileTime);
    EXPECT_EQ(GetUInt64Le(&si[48 + 136]), kSaveFileTime);
    EXPECT_EQ(U32At(si, 48 + 148), 0u);
}

TEST(XlsContainer, PropertySetsReadBack)
{
    const TBytes file = MakeXlsContainer(kSaveTime);
    TMemoryStream input(file);
    TOle2File ole(input, false);
    TOle2Properties summary;
    ole.SelectStream(u"\x0005SummaryInformation", false);
    summary.Read(ole, 0);
    EXPECT_EQ(summary.Find(1)->Type, kVtUI2);
    EXPECT_EQ(summary.CodePage(), 1252u);
    EXPECT_EQ(summary.Find(4)->Text, u"");
    EXPECT_EQ(summary.Find(8)->Text, u"");
    EXPECT_EQ(summary.Find(18)->Text, u"Microsoft Excel");
    EXPECT_EQ(summary.Find(12)->Integer, static_cast<std::int64_t>(kSaveFileTime));
    EXPECT_EQ(summary.Find(13)->Integer, static_cast<std::int64_t>(kSaveFileTime));
    EXPECT_EQ(summary.Find(19)->Integer, 0);

    TOle2Properties document;
    ole.SelectStream(u"\x0005"
                     u"DocumentSummaryInformation",
                     false);
    EXPECT_EQ(ole.StreamSize(), 224u);
    document.Read(ole, 0);
    EXPECT_EQ(document.Properties().size(), 8u);
    EXPECT_EQ(document.Find(23)->Integer, 0x000C0000);
    for (std::uint32_t id : {11u, 16u, 19u, 22u}) {
        EXPECT_EQ(document.Find(id)->Type, kVtBool);
        EXPECT_EQ(document.Find(id)->Integer, 0);
    }
    const TOle2PropertyValue* parts = document.Find(13);
    ASSERT_EQ(parts->Items.size(), 1u);
    EXPECT_EQ(parts->Items[0].Text, u"Sheet1");
    const TOle2PropertyValue* headings = document.Find(12);
    ASSERT_EQ(headings->Items.size(), 2u);
    EXPECT_EQ(headings->Items[0].Text, u"Worksheets");
    EXPECT_EQ(headings->Items[1].Type, kVtI4);
    EXPECT_EQ(headings->Items[1].Integer, 1);
    EXPECT_EQ(ole.StreamPosition(), 224u);
}

TEST(XlsContainer, CompObjBytes)
{
    const TBytes compObj = ReadStream(MakeXlsContainer(kSaveTime), u"\x0001"
                                                                   u"CompObj");
    ASSERT_EQ(compObj.size(), 114u);
    EXPECT_EQ(U32At(compObj, 4), 0x00000A03u);
    const TBytes clsid = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(TBytes(compObj.begin() + 12, compObj.begin() + 28), clsid);
    std::size_t at = 28;
    for (const std::string& text :
         {std::string("Microsoft Office Excel 2003 Worksheet"), std::string("Biff8"), std::string("Excel.Sheet.8")}) {
        ASSERT_EQ(U32At(compObj, at), text.size() + 1) << text;
        EXPECT_EQ(std::string(compObj.begin() + at + 4, compObj.begin() + at + 4 + text.size()), text);
        EXPECT_EQ(compObj[at + 4 + text.size()], 0);
        at += 4 + text.size() + 1;
    }
    EXPECT_EQ(U32At(compObj, at), 0x71B239F4u);
    EXPECT_EQ(TBytes(compObj.begin() + at + 4, compObj.end()), TBytes(12, 0));
}

TEST(XlsContainer, RefreshChangesOnlyTheTwoTimestamps)
{
    const TBytes before = MakeXlsContainer(kSaveTime);
    const TBytes after = RefreshContainerTimestamps(before, kSaveTime + 24h + 5s);
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(i);
    }
    // Creation and last-saved values lie at 124 and 136 of the stream in mini sector 0, sector 0.
    ASSERT_FALSE(changed.empty());
    for (std::size_t i : changed) {
        const std::size_t offset = i - SectorOffset(0);
        EXPECT_TRUE((offset >= 172 && offset < 180) || (offset >= 184 && offset < 192)) << offset;
    }
    const std::uint64_t later = kSaveFileTime + (24ull * 3600 + 5) * 10000000ull;
    EXPECT_EQ(GetUInt64Le(&after[SectorOffset(0) + 172]), later);
    EXPECT_EQ(GetUInt64Le(&after[SectorOffset(0) + 184]), later);
    EXPECT_EQ(ToFileTime(system_clock::time_point{} + 1ms + 999us), 116444736000010000ull);
}

TEST(XlsContainer, RefreshLeavesOtherContainersAlone)
{
    // No summary information stream: unchanged.
    TCompoundBuilder plain;
    const std::uint32_t start = plain.AddChain(Pattern(4096));
    plain.AddDirectory({TCompoundBuilder::Entry(u"Root Entry", 5, kEndOfChain, 0, kNoStream, kNoStream, 1),
                        TCompoundBuilder::Entry(u"Workbook", 2, start, 4096)});
    const TBytes noSummary = plain.Build();
    EXPECT_EQ(RefreshContainerTimestamps(noSummary, kSaveTime), noSummary);

    // A creation time that is not a FILETIME stays.
    TBytes fixed = FixedXlsContainer();
    PutUInt32Le(&fixed[SectorOffset(0) + 48 + 120], kVtI4);
    const TBytes refreshed = RefreshContainerTimestamps(fixed, kSaveTime);
    EXPECT_EQ(GetUInt64Le(&refreshed[SectorOffset(0) + 172]), 0u);
    EXPECT_EQ(GetUInt64Le(&refreshed[SectorOffset(0) + 184]), kSaveFileTime);

    // A summary information stream that is no property set.
    TBytes broken = FixedXlsContainer();
    broken[SectorOffset(0)] = 0x00;
    EXPECT_ENGINE_ERROR(RefreshContainerTimestamps(broken, kSaveTime), adapter_error::CantReadProperties);
}

}  // namespace
}  // namespace varnex
