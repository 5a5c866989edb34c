// 8-bit text of older workbooks: CODEPAGE values and encoding names decoded through the C library.
#include "base/errors.h"
#include "base/windows_1252.h"
#include "support/engine_error.h"
#include "xls/codepage/code_page.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace varnex {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(CodePage, RecordValuesDecode)
{
    struct TCase {
        std::uint16_t CodePage;
        std::string_view Bytes;
        std::u16string_view Text;
    };
    const TCase cases[] = {
        {1252, "caf\xe9 \x80 \x93q\x94", u"caf\u00e9 \u20ac \u201cq\u201d"},
        {1250, "\x8a\xe8", u"\u0160\u010d"},
        {1251, "\xcf\xf0\xe8\xe2\xe5\xf2", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        {1253, "\xc1\xe2", u"\u0391\u03b2"},
        {1254, "\xd0\xfe", u"\u011e\u015f"},
        {1255, "\xf9\xec", u"\u05e9\u05dc"},
        {1256, "\xc7\xe1", u"\u0627\u0644"},
        {1257, "\xc0\xe0", u"\u0104\u0105"},
        {1258, "\xc3\xe3", u"\u0102\u0103"},
        {874, "\xa1\xd2", u"\u0e01\u0e32"},
        {932, "\x93\xfa\x96\x7b", u"\u65e5\u672c"},
        {936, "\xd6\xd0\xce\xc4", u"\u4e2d\u6587"},
        {949, "\xc7\xd1\xb1\xdb", u"\ud55c\uae00"},
        {950, "\xa4\xa4\xa4\xe5", u"\u4e2d\u6587"},
        {10000, "\x8e\xa5", u"\u00e9\u2022"},
        {32768, "\x8e", u"\u00e9"},
        {32769, "\xe9\x80", u"\u00e9\u20ac"},
        {367, "plain", u"plain"},
        {437, "\x82\xb0", u"\u00e9\u2591"},
        {850, "\x82\xd0", u"\u00e9\u00f0"},
        {1200, std::string_view("A\0\x3b\x04", 4), u"A\u043b"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DecodeCodePage(Bytes(c.Bytes), c.CodePage), c.Text) << c.CodePage;
    }
}

TEST(CodePage, UnknownValuesAndInvalidBytes)
{
    // A value that names no code page decodes as Windows-1252.
    EXPECT_EQ(CodePageEncodingName(4242), "");
    EXPECT_EQ(DecodeCodePage(Bytes("\xe9\x80"), 4242), u"\u00e9\u20ac");
    // Bytes the code page does not define, and a double-byte character cut off, become U+FFFD without
    // losing what follows.
    EXPECT_EQ(DecodeCodePage(Bytes("a\x81z"), 1252), u"a\ufffdz");
    EXPECT_EQ(DecodeCodePage(Bytes("\x80!"), 367), u"\ufffd!");
    EXPECT_EQ(DecodeCodePage(Bytes("\x93\xfa\x93"), 932), u"\u65e5\ufffd");
    EXPECT_EQ(DecodeCodePage(Bytes(std::string_view("A\0B", 3)), 1200), u"A\ufffd");
    EXPECT_EQ(DecodeCodePage({}, 932), u"");
    // Long texts go through the converter in pieces.
    const std::string longText(5000, '\xe9');
    EXPECT_EQ(DecodeCodePage(Bytes(longText), 1252), std::u16string(5000, u'\u00e9'));
}

// The table agrees with the converter on every byte the code page assigns, and keeps the others.
TEST(CodePage, Windows1252ByTable)
{
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::u16string byTable(all.size(), u'\0');
    EXPECT_EQ(DecodeWindows1252(Bytes(all), byTable.data()), byTable.data() + byTable.size());
    const std::u16string byConverter = DecodeCodePage(Bytes(all), 1252);
    ASSERT_EQ(byConverter.size(), byTable.size());
    for (std::size_t b = 0; b < byTable.size(); ++b)
        EXPECT_EQ(byTable[b], byConverter[b] == u'\ufffd' ? char16_t(b) : byConverter[b]) << b;
}

TEST(CodePage, EncodingNames)
{
    const TCodePageDecoder koi8(std::string_view("KOI8-R"));
    EXPECT_EQ(koi8.Decode(Bytes("\xf0\xd2\xc9")), u"\u041f\u0440\u0438");
    // A decoder is used for many texts; a broken text leaves no state behind for the next one.
    const TCodePageDecoder sjis(std::string_view("CP932"));
    EXPECT_EQ(sjis.Decode(Bytes("\x93")), u"\ufffd");
    EXPECT_EQ(sjis.Decode(Bytes("\x96\x7b")), u"\u672c");

    for (std::string_view name : {"NO-SUCH-ENCODING", "", "CP1252//TRANSLIT"})
        EXPECT_ENGINE_ERROR(TCodePageDecoder{name}, adapter_error::UnsupportedEncoding) << name;
}

}  // namespace
}  // namespace varnex
