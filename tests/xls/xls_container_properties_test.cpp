// Reading property sets: the user-defined section with its names, code page decoding and bad headers.
#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.h"
#include "ole2_test_support.h"
#include "xls/container/fixed_container.h"
#include "xls/container/ole2_properties.h"

namespace varnex {
namespace {

using namespace ole2test;

void Put32(TBytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Document summary information with an empty first section and a user-defined second section whose
// property 2 holds text (at most 8 bytes) in codePage.
TBytes UserDefinedSet(std::uint16_t byteOrder = 0xFFFE, std::uint32_t codePage = 1252,
                      const TBytes& text = {0x80, ' ', '5', 0})
{
    TBytes s = {static_cast<std::uint8_t>(byteOrder), static_cast<std::uint8_t>(byteOrder >> 8), 0, 0};
    Put32(s, 0x00020106);
    s.resize(24, 0);
    Put32(s, 2);
    s.resize(28 + 16, 0x11);
    Put32(s, 68);
    s.resize(68 - 4, 0x22);
    Put32(s, 96);
    // Section 0 at 68: size, one property (code page).
    Put32(s, 16);
    Put32(s, 1);
    Put32(s, 1);
    Put32(s, 16);
    Put32(s, 2);
    Put32(s, 1252);
    s.resize(96, 0);
    // Section 1 at 96: code page, dictionary {2: "Owner"}, property 2 = "<euro> 5", property 3 = VT_R8 2.5.
    const std::size_t start = s.size();
    Put32(s, 0);  // size, not used by the reader
    Put32(s, 4);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> table = {{0, 40}, {1, 64}, {2, 72}, {3, 88}};
    for (const auto& [id, offset] : table) {
        Put32(s, id);
        Put32(s, offset);
    }
    Put32(s, 1);
    Put32(s, 2);
    Put32(s, 6);
    for (char c : std::string("Owner")) s.push_back(static_cast<std::uint8_t>(c));
    s.push_back(0);
    s.resize(start + 64, 0);
    Put32(s, 2);
    Put32(s, codePage);
    Put32(s, 30);
    Put32(s, static_cast<std::uint32_t>(text.size()));
    s.insert(s.end(), text.begin(), text.end());
    s.resize(start + 88, 0);
    Put32(s, 5);
    const double value = 2.5;
    std::uint64_t raw;
    std::memcpy(&raw, &value, 8);
    Put32(s, static_cast<std::uint32_t>(raw));
    Put32(s, static_cast<std::uint32_t>(raw >> 32));
    return s;
}

TEST(Ole2Properties, UserDefinedSectionWithNamesAndCodePage)
{
    const TBytes file = WriteStream(FixedXlsContainer(), u"Workbook", UserDefinedSet());
    TMemoryStream input(file);
    TOle2File ole(input, false);
    ole.SelectStream(u"Workbook", false);
    TOle2Properties properties;
    properties.Read(ole, 1);
    EXPECT_EQ(properties.SectionCount(), 2u);
    EXPECT_EQ(properties.Fmtid(1)[0], 0x22);
    EXPECT_EQ(properties.Names().at(2), u"Owner");
    EXPECT_EQ(properties.Find(2)->Text, u"\u20AC 5");
    EXPECT_DOUBLE_EQ(properties.Find(3)->Number, 2.5);
    EXPECT_EQ(properties.Find(1)->Type, kVtUI2);
}

// Texts are decoded by the code page of their section.
TEST(Ole2Properties, TextsInTheSectionsCodePage)
{
    const TBytes cyrillic = {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0};
    const TBytes file = WriteStream(FixedXlsContainer(), u"Workbook", UserDefinedSet(0xFFFE, 1251, cyrillic));
    TMemoryStream input(file);
    TOle2File ole(input, false);
    ole.SelectStream(u"Workbook", false);
    TOle2Properties properties;
    properties.Read(ole, 1);
    EXPECT_EQ(properties.CodePage(), 1251u);
    EXPECT_EQ(properties.Find(2)->Text, u"\u041f\u0440\u0438\u0432\u0435\u0442");
}

TEST(Ole2Properties, CodePages)
{
    EXPECT_EQ(DecodePropertyText(std::string("a\x80\x9F\xE9\0zz", 7), 1252), u"a\u20AC\u0178\u00E9");
    EXPECT_EQ(DecodePropertyText("caf\xC3\xA9", 65001), u"caf\u00E9");
    EXPECT_EQ(DecodePropertyText(std::string("A\0\x01\x04\0\0", 6), 1200), u"A\u0401");
}

TEST(Ole2Properties, BadHeadersAndTruncatedSets)
{
    struct TCase {
        TBytes Set;
        int Error;
    };
    TBytes noSections = UserDefinedSet();
    noSections[24] = 0;
    TBytes hugeCount = UserDefinedSet();
    PutUInt32Le(&hugeCount[96 + 4], 0x10000000);
    for (const TCase& c :
         {TCase{UserDefinedSet(0xFEFF), adapter_error::CantReadProperties},
          TCase{noSections, adapter_error::CantReadProperties}, TCase{hugeCount, adapter_error::FileInvalid}}) {
        const TBytes file = WriteStream(FixedXlsContainer(), u"Workbook", c.Set);
        TMemoryStream input(file);
        TOle2File ole(input, false);
        ole.SelectStream(u"Workbook", false);
        TOle2Properties properties;
        EXPECT_EQ(EngineErrorOf([&] { properties.Read(ole, 1); }), c.Error);
    }
    // A stream shorter than the header.
    TMemoryStream input(FixedXlsContainer());
    TOle2File ole(input, false);
    ole.SelectStream(u"\x0005SummaryInformation", false);
    ole.ReadBytes(nullptr, 190);
    TOle2Properties properties;
    EXPECT_EQ(EngineErrorOf([&] { properties.Read(ole, 0); }), adapter_error::CantReadProperties);
}

}  // namespace
}  // namespace varnex
