#include <gtest/gtest.h>

#include "base/errors.h"

using namespace varnex;

TEST(EngineErrors, MessagesAreBuiltFromTheTableWithArguments)
{
    struct TCase {
        TErrorFamily Family;
        int Number;
        std::vector<std::u16string> Args;
        std::string Expected;
    };
    const TCase cases[] = {
        {TErrorFamily::Core, 2, {}, "There is no open file."},
        {TErrorFamily::Core, 3, {u"0"}, "Invalid row index: \"0\""},
        {TErrorFamily::Core,
         5,
         {u"SheetCount", u"0", u"1", u"65531"},
         "Invalid value for parameter \"SheetCount\": 0 is not on the range 1 - 65531"},
        {TErrorFamily::Core,
         6,
         {u"index", u"3"},
         "Invalid value for parameter \"index\": 3 There are no elements in the list."},
        {TErrorFamily::Adapter,
         31,
         {u"70000", u"PrintScale", u"0", u"65535"},
         "The index \"70000\" of the property \"PrintScale\" is not in the range 0-65535"},
        {TErrorFamily::Adapter, 35, {u"S\u00e9"}, "Sheet name already exists: \"S\xc3\xa9\""},
        {TErrorFamily::Adapter,
         65,
         {},
         "The file is not on any on the formats supported by Varnex (Excel 2 or newer, pxl, text or xlsx).\" "},
        {TErrorFamily::Adapter,
         1,
         {u"57", u"56"},
         "Too many entries for this kind of record (57 out of a maximum of 56)"},
        // The error of the one format without a reader names that format alone.
        {TErrorFamily::Adapter,
         adapter_error::XlsReadNotSupported,
         {},
         "Reading Pocket Excel workbooks (.pxl) is not supported."},
        // A missing argument leaves its placeholder.
        {TErrorFamily::Adapter, 37, {}, "Invalid Row ({0})"},
    };
    for (const auto& c : cases) {
        TEngineError e(c.Family, c.Number, c.Args);
        EXPECT_EQ(e.what(), c.Expected) << c.Number;
        EXPECT_EQ(e.Number(), c.Number);
    }
}

TEST(EngineErrors, FamiliesAreDistinctClassesWithTheirOwnNumbers)
{
    try {
        throw TAdapterError(adapter_error::ZeroBytes);
    } catch (const TCoreError&) {
        FAIL() << "an adapter error caught as core error";
    } catch (const TEngineError& e) {
        EXPECT_EQ(e.Number(), adapter_error::ZeroBytes);
        EXPECT_EQ(e.Family(), TErrorFamily::Adapter);
        EXPECT_STREQ(e.what(), "The file has zero bytes.");
    }
    EXPECT_TRUE(ErrorTemplate(TErrorFamily::Core, 84).empty());
}

TEST(EngineErrors, TableIsSortedSoLookupsFindEveryRow)
{
    for (int n : {1, 2, 3, 4, 5, 6, 26, 161, 165, 203}) EXPECT_FALSE(ErrorTemplate(TErrorFamily::Core, n).empty()) << n;
    for (int n : {0, 1, 4, 7, 13, 14, 16, 31, 35, 37, 38, 52, 65, 84, 85, 86, 88})
        EXPECT_FALSE(ErrorTemplate(TErrorFamily::Adapter, n).empty()) << n;
}

TEST(EngineErrors, Utf8ConversionRoundTripsSurrogatePairsAndReplacesBrokenUnits)
{
    std::u16string text = u"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");
}
