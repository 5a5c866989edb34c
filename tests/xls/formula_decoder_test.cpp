// BIFF8 parsed expressions, hand-made token by token, decoded to formula text.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "formula_token_support.h"
#include "xls/formula/biff8_formula_decoder.h"
#include "xls/formula/biff8_functions.h"

namespace varnex {
namespace {

using namespace formulatest;

// Token builders: each returns the bytes of one token.
TBytes Num(double d) { return Cat({{0x1F}, Double(d)}); }
// Operators are one id byte with no operands of their own; the decoder takes them from values
// already pushed, which is why every case below lists operands before their operator (postfix
// order).
TBytes Op(uint8_t id) { return {id}; }
// The two high bits of the 16-bit column word: from the cases below, 0x4000 keeps the column
// relative (A$1) and 0x8000 keeps the row relative ($A1), so 0 gives $A$1.
constexpr uint16_t kRel = 0xC000;  // row and column relative
// The row is its own word, and the column is ORed with the relative flags into the second word, so
// the column must stay below 0x4000. Example: Ref(9, 27, 0) decodes as $AB$10. The default id 0x44
// is the one a value operand gets in the encoder tests.
TBytes Ref(uint16_t row, uint16_t col, uint16_t flags = kRel, uint8_t id = 0x44)
{
    return Cat({{id}, Le16(row), Le16(uint16_t(col | flags))});
}
// Both rows come first, then both column words with the same flags, so Area(0, 1, 0, 1) is A1:B2
// and Area(0, 2, 0, 0) is A1:A3. A last row of 0xFFFF or a column span of 0 to 0xFF turns into a
// whole-column or whole-row area.
TBytes Area(uint16_t r1, uint16_t r2, uint16_t c1, uint16_t c2, uint16_t flags = kRel, uint8_t id = 0x25)
{
    return Cat({{id}, Le16(r1), Le16(r2), Le16(uint16_t(c1 | flags)), Le16(uint16_t(c2 | flags))});
}
// The argument count comes from the function table, not the token, so Func(4) is refused as a
// variable function, and Func(19) takes none.
TBytes Func(uint16_t id) { return Cat({{0x41}, Le16(id)}); }
// Carries its own argument count; with function 0xFF the first popped "argument" is the name
// naming the function, so FuncVar(3, 0xFF) over a name and two values prints as a call with two
// arguments.
TBytes FuncVar(uint8_t argc, uint16_t id) { return Cat({{0x42, argc}, Le16(id)}); }
// Attribute token: flag byte, then a data word used by the cases below as a jump distance (0x02
// for IF's condition, 0x08 goto) or as the space count and kind (0x40). The flags 0x01 (volatile)
// and 0x10 (SUM shortcut) leave it at 0.
TBytes Attr(uint8_t flags, uint16_t data = 0) { return Cat({{0x19, flags}, Le16(data)}); }
// The length is one byte and the option byte 0 marks 8-bit characters, so s must hold 255
// characters at most.
TBytes Str8(const std::string& s)
{
    TBytes b{0x17, uint8_t(s.size()), 0x00};
    for (char c : s) b.push_back(uint8_t(c));
    return b;
}

// Names of a small workbook: sheets 0 "Sheet1", 1 "My Sheet", 2 "Sheet1:Sheet3"; name 1 "Total";
// external name (0, 1) "EDATE".
class TNames : public TBiff8FormulaNames {
public:
    // Index 2 names a span of sheets; any other unlisted index gives an empty text, which the
    // decoder prints as #REF!, per the "3-D ref of unknown sheet" case.
    std::u16string ExternSheetText(uint16_t ixti) const override
    {
        switch (ixti) {
        case 0: return biff8::QuoteSheetName(u"Sheet1");
        case 1: return biff8::QuoteSheetName(u"My Sheet");
        case 2: return biff8::SheetRangeText(u"Sheet1", u"Sheet3");
        default: return {};
        }
    }
    // Only index 1 resolves; the empty text for any other index makes the whole formula not
    // understood, as index 9 shows below.
    std::u16string DefinedNameText(uint32_t index) const override { return index == 1 ? u"Total" : u""; }
    // Only the pair (0, 1) resolves, so index 2 under sheet 0 is refused below.
    std::u16string ExternNameText(uint16_t ixti, uint32_t index) const override
    {
        return ixti == 0 && index == 1 ? u"EDATE" : u"";
    }
};

// One shared names source passed by pointer to each decode; passing null instead is tested
// separately at the end.
const TNames kNames;
// Row index 5 and column index 3 make D6; the flag says whether 3-D references are offsets from
// this host, which only the shared-formula test turns on.
constexpr biff8::TFormulaHost kHost{5, 3, false};  // D6

// A failed decode becomes a fixed marker, so refusals compare as strings in the same tables as
// successes.
std::string Decoded(const TBytes& rgce, const TBytes& rgcb = {}, biff8::TFormulaHost host = kHost)
{
    auto text = biff8::DecodeFormula(rgce, rgcb, host, &kNames);
    return text ? ToUtf8(*text) : "<not understood>";
}

// Rgcb defaults to empty so most rows give three fields; What labels the row in a failure message.
struct TCase {
    const char* What;
    TBytes Rgce;
    std::string Expected;
    TBytes Rgcb = {};
};

// Each case's expectation shows that parentheses come out only where precedence or associativity
// needs them, whether or not a parenthesis token (0x15) was present.
TEST(FormulaDecoder, OperatorsKeepPrecedenceWithMinimalParentheses)
{
    const TCase cases[] = {
        {"sum", Cat({Int(1), Int(2), Op(0x03)}), "=1+2"},
        {"unary minus binds before power", Cat({Int(2), Op(0x13), Int(2), Op(0x07)}), "=-2^2"},
        {"power under unary minus", Cat({Int(2), Int(2), Op(0x07), Op(0x13)}), "=-(2^2)"},
        {"paren kept", Cat({Int(1), Int(2), Op(0x03), Op(0x15), Int(3), Op(0x05)}), "=(1+2)*3"},
        {"paren added", Cat({Int(1), Int(2), Op(0x03), Int(3), Op(0x05)}), "=(1+2)*3"},
        {"no paren needed", Cat({Int(1), Int(2), Int(3), Op(0x05), Op(0x03)}), "=1+2*3"},
        {"left associative", Cat({Int(1), Int(2), Op(0x04), Int(3), Op(0x04)}), "=1-2-3"},
        {"right operand grouped", Cat({Int(1), Int(2), Int(3), Op(0x04), Op(0x04)}), "=1-(2-3)"},
        {"power chain", Cat({Int(2), Int(3), Op(0x07), Int(2), Op(0x07)}), "=2^3^2"},
        {"power right grouped", Cat({Int(2), Int(3), Int(2), Op(0x07), Op(0x07)}), "=2^(3^2)"},
        {"negative exponent", Cat({Int(2), Int(2), Op(0x13), Op(0x07)}), "=2^-2"},
        {"percent", Cat({Ref(0, 0), Op(0x14)}), "=A1%"},
        {"percent of a sum", Cat({Ref(0, 0), Int(1), Op(0x03), Op(0x14)}), "=(A1+1)%"},
        {"minus then percent", Cat({Ref(0, 0), Op(0x13), Op(0x14)}), "=-A1%"},
        {"percent then minus", Cat({Ref(0, 0), Op(0x14), Op(0x13)}), "=-(A1%)"},
        {"unary plus", Cat({Ref(0, 0), Op(0x12)}), "=+A1"},
        {"double minus", Cat({Ref(0, 0), Op(0x13), Op(0x13)}), "=--A1"},
        {"subtract a negation", Cat({Int(1), Int(2), Op(0x13), Op(0x04)}), "=1--2"},
        {"division", Cat({Int(6), Int(3), Op(0x06)}), "=6/3"},
        {"concat before compare", Cat({Ref(0, 0), Str8("x"), Op(0x08), Ref(1, 1), Op(0x0B)}), "=A1&\"x\"=B2"},
        {"compare inside concat", Cat({Ref(0, 0), Str8("x"), Ref(1, 1), Op(0x0B), Op(0x08)}), "=A1&(\"x\"=B2)"},
        {"comparisons",
         Cat({Int(1), Int(2), Op(0x09), Int(3), Op(0x0A), Int(4), Op(0x0C), Int(5), Op(0x0D), Int(6), Op(0x0E)}),
         "=1<2<=3>=4>5<>6"},
        {"range operator", Cat({Ref(0, 0), Ref(1, 1), Op(0x11)}), "=A1:B2"},
        {"intersection", Cat({Area(0, 1, 0, 1), Area(2, 3, 2, 3), Op(0x0F)}), "=A1:B2 C3:D4"},
        {"union in a function keeps its parentheses", Cat({Ref(0, 0), Ref(0, 1), Op(0x10), Op(0x15), FuncVar(1, 4)}),
         "=SUM((A1,B1))"},
        {"union in a function gets parentheses", Cat({Ref(0, 0), Ref(0, 1), Op(0x10), FuncVar(1, 4)}), "=SUM((A1,B1))"},
        {"union of three", Cat({Ref(0, 0), Ref(0, 1), Op(0x10), Ref(0, 2), Op(0x10), Op(0x15)}), "=(A1,B1,C1)"},
        {"union at the top", Cat({Ref(0, 0), Ref(0, 1), Op(0x10)}), "=(A1,B1)"},
        {"range binds before intersection", Cat({Ref(0, 0), Ref(1, 1), Area(1, 2, 1, 2), Op(0x0F), Op(0x11)}),
         "=A1:(B2 B2:C3)"},
    };
    // Every case uses the default host D6, which matters only to the RefN and AreaN rows
    // elsewhere.
    for (const TCase& c : cases) EXPECT_EQ(Decoded(c.Rgce), c.Expected) << c.What;
}

// The N-class tokens (0x2C, 0x2D) hold relative parts as signed offsets from the host D6: row
// 0xFFFF and column 0xFF read as -1 each, giving C5.
TEST(FormulaDecoder, ReferencesAndNames)
{
    const TCase cases[] = {
        {"relative", Ref(0, 0), "=A1"},
        {"absolute", Ref(9, 27, 0), "=$AB$10"},
        {"row absolute", Ref(0, 0, 0x4000), "=A$1"},
        {"column absolute", Ref(0, 0, 0x8000), "=$A1"},
        {"value class ref", Ref(2, 2, kRel, 0x24), "=C3"},
        {"array class ref", Ref(2, 2, kRel, 0x64), "=C3"},
        {"last cell", Ref(65535, 255, 0), "=$IV$65536"},
        {"area", Area(0, 1, 0, 1), "=A1:B2"},
        {"mixed area", Cat({{0x25}, Le16(0), Le16(9), Le16(0x0000), Le16(0xC001)}), "=$A$1:B10"},
        {"whole columns", Area(0, 0xFFFF, 0, 1, 0), "=$A:$B"},
        {"whole relative column", Area(0, 0xFFFF, 2, 2), "=C:C"},
        {"whole rows", Area(0, 2, 0, 0xFF, 0), "=$1:$3"},
        {"ref error", Cat({{0x2A}, Le32(0)}), "=#REF!"},
        {"area error", Cat({{0x2B}, Le32(0), Le32(0)}), "=#REF!"},
        {"RefN above and left of D6", Ref(0xFFFF, 0xFF, kRel, 0x2C), "=C5"},
        {"RefN below", Ref(2, 0, kRel, 0x2C), "=D8"},
        {"RefN absolute part", Ref(0, 1, 0x4000, 0x2C), "=E$1"},
        {"AreaN", Cat({{0x2D}, Le16(0), Le16(1), Le16(0xC000), Le16(0xC001)}), "=D6:E7"},
        {"3-D ref", Cat({{0x3A}, Le16(0), Le16(0), Le16(0)}), "=Sheet1!$A$1"},
        {"3-D ref quoted sheet", Cat({{0x5A}, Le16(1), Le16(4), Le16(0xC002)}), "='My Sheet'!C5"},
        {"3-D area over sheets", Cat({{0x3B}, Le16(2), Le16(0), Le16(1), Le16(kRel), Le16(kRel | 1)}),
         "=Sheet1:Sheet3!A1:B2"},
        {"3-D ref of unknown sheet", Cat({{0x3A}, Le16(7), Le16(0), Le16(0)}), "=#REF!"},
        {"3-D ref error", Cat({{0x3C}, Le16(0), Le32(0)}), "=Sheet1!#REF!"},
        {"3-D area error", Cat({{0x3D}, Le16(1), Le32(0), Le32(0)}), "='My Sheet'!#REF!"},
        {"defined name", Cat({{0x23}, Le32(1)}), "=Total"},
        {"name in arithmetic", Cat({{0x43}, Le32(1), Int(2), Op(0x05)}), "=Total*2"},
        {"add-in function through NameX", Cat({{0x39}, Le16(0), Le32(1), Ref(0, 0), Int(1), FuncVar(3, 0xFF)}),
         "=EDATE(A1,1)"},
        {"user function through a name", Cat({{0x23}, Le32(1), FuncVar(1, 0xFF)}), "=Total()"},
    };
    // An empty Rgcb is passed, so none of these cases may need data after the expression.
    for (const TCase& c : cases) EXPECT_EQ(Decoded(c.Rgce), c.Expected) << c.What;
}

// The column word 1 is relative here while row 0xFFFF has no row-relative bit.
TEST(FormulaDecoder, SharedFormulaThreeDReferencesAreRelativeToTheHost)
{
    // Relative to D6 the column offset 1 gives E, and row index 0xFFFF is one above row 6, giving
    // E5. Without that flag the same words read as plain indices: row 65535 is row 65536 and
    // column 1 is B.
    const TBytes rgce = Cat({{0x3A}, Le16(0), Le16(0xFFFF), Le16(kRel | 1)});
    EXPECT_EQ(Decoded(rgce, {}, {5, 3, true}), "=Sheet1!E5");
    EXPECT_EQ(Decoded(rgce, {}, {5, 3, false}), "=Sheet1!B65536");
}

// The CHOOSE row's jump table lists a count of 2 then three distances, and the IF row's jumps are
// distances in bytes; the decoder reads the tokens in order and its text drops these jumps.
TEST(FormulaDecoder, FunctionsConstantsAndAttributes)
{
    const TCase cases[] = {
        {"fixed function", Cat({Ref(0, 0), Func(24)}), "=ABS(A1)"},
        {"fixed two arguments", Cat({Num(1.25), Int(1), Func(27)}), "=ROUND(1.25,1)"},
        {"no arguments", Func(19), "=PI()"},
        {"variable function", Cat({Area(0, 2, 0, 0), Int(5), FuncVar(2, 4)}), "=SUM(A1:A3,5)"},
        {"empty argument list", FuncVar(0, 4), "=SUM()"},
        {"IF with its jumps",
         Cat({Ref(0, 0), Attr(0x02, 7), Int(1), Attr(0x08, 3), Int(2), Attr(0x08, 3), FuncVar(3, 1)}), "=IF(A1,1,2)"},
        {"CHOOSE with its jump table",
         Cat({Int(2), Cat({{0x19, 0x04}, Le16(2), Le16(6), Le16(13), Le16(20)}), Str8("a"), Attr(0x08, 9), Str8("b"),
              Attr(0x08, 2), FuncVar(3, 100)}),
         "=CHOOSE(2,\"a\",\"b\")"},
        {"SUM shortcut", Cat({Area(0, 2, 0, 0), Attr(0x10)}), "=SUM(A1:A3)"},
        {"volatile mark", Cat({Attr(0x01), Func(74)}), "=NOW()"},
        {"spaces dropped", Cat({Int(1), Attr(0x40, 0x0200), Int(2), Op(0x03)}), "=1+2"},
        {"line break dropped", Cat({Attr(0x40, 0x0106), Int(1)}), "=1"},
        {"missing argument", Cat({Ref(0, 0), Op(0x16), Int(1), FuncVar(3, 1)}), "=IF(A1,,1)"},
        {"string with quote", Str8("say \"hi\""), "=\"say \"\"hi\"\"\""},
        {"16-bit string", TBytes{0x17, 0x02, 0x01, 0xAC, 0x20, 0x41, 0x00},
         "=\"\u20AC"
         "A\""},
        {"empty string", Str8(""), "=\"\""},
        {"booleans", Cat({{0x1D, 0x01}, {0x1D, 0x00}, FuncVar(2, 36)}), "=AND(TRUE,FALSE)"},
        {"errors", Cat({{0x1C, 0x07}, {0x1C, 0x2A}, Op(0x03)}), "=#DIV/0!+#N/A"},
        {"number", Num(1.5), "=1.5"},
        {"large number", Num(1e20), "=1E+20"},
        {"small number", Num(0.001), "=0.001"},
        {"integer-valued number", Num(65536), "=65536"},
        {"whole int", Int(65535), "=65535"},
        {"mem func wraps a sub-expression", Cat({{0x29}, Le16(7), Ref(0, 0), Ref(1, 1), Op(0x11), FuncVar(1, 4)}),
         "=SUM(A1:B2)"},
        {"mem err skipped", Cat({{0x27}, Le32(0), Le16(0), Int(1)}), "=1"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Decoded(c.Rgce, c.Rgcb), c.Expected) << c.What;
}

TEST(FormulaDecoder, ArrayConstantsComeFromTheDataAfterTheExpression)
{
    // Array constant token 0x60; the bytes after its id carry nothing the cases rely on, since the
    // values come from Rgcb.
    const TBytes array{0x60, 0, 0, 0, 0, 0, 0, 0};
    // Two columns, two rows: 1, "a""b" / TRUE, #N/A.
    const TBytes values = Cat({{0x01},
                               Le16(1),
                               {0x01},
                               Double(1),
                               {0x02},
                               Le16(3),
                               {0x00, 'a', '"', 'b'},
                               {0x04, 0x01, 0, 0, 0, 0, 0, 0, 0},
                               {0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0}});
    // From this case, Rgcb opens with the column count minus one (one byte) and the row count
    // minus one (16-bit), then each element: 0x01 and a double, 0x02 and a 16-bit length, option
    // byte and characters, 0x04 or 0x10 and eight bytes of which the first holds the boolean or
    // error code.
    EXPECT_EQ(Decoded(Cat({array, FuncVar(1, 4)}), values), "=SUM({1,\"a\"\"b\";TRUE,#N/A})");
    // Two arrays take their values in order; a MemArea's areas sit before them.
    const TBytes memArea = Cat({{0x26}, Le32(0), Le16(7), Area(0, 1, 0, 1), Op(0x15)});
    // Two one-by-one arrays back to back: each header is 0 columns minus one and 0 rows minus one,
    // then one number.
    const TBytes two = Cat({{0x00}, Le16(0), {0x01}, Double(2), {0x00}, Le16(0), {0x01}, Double(3)});
    // The MemArea's area list comes first in Rgcb: a count of 1 and one 8-byte area, then the two
    // arrays' values in token order.
    EXPECT_EQ(Decoded(Cat({memArea, array, array, FuncVar(3, 4)}), Cat({Le16(1), TBytes(8, 0), two})),
              "=SUM((A1:B2),{2},{3})");
    // Each broken Rgcb fails the whole formula rather than yielding a partial array; the element
    // types 0x00 and 0x03 are refused.
    const TCase broken[] = {
        {"values missing", Cat({array}), "<not understood>", Cat({{0x00}, Le16(0)})},
        {"declared size beyond the data", Cat({array}), "<not understood>",
         Cat({{0xFF}, Le16(0xFFFF), {0x01}, Double(1)})},
        {"empty element", Cat({array}), "<not understood>", Cat({{0x00}, Le16(0), TBytes(9, 0)})},
        {"unknown element", Cat({array}), "<not understood>", Cat({{0x00}, Le16(0), {0x03}, TBytes(8, 0)})},
        {"no rgcb", Cat({array}), "<not understood>"},
    };
    for (const TCase& c : broken) EXPECT_EQ(Decoded(c.Rgce, c.Rgcb), c.Expected) << c.What;
}

// Every case here must come back empty rather than throw or read past the token bytes.
TEST(FormulaDecoder, WhatItCannotReadIsNotUnderstood)
{
    const TCase cases[] = {
        {"empty", {}, "<not understood>"},
        {"unknown token", Cat({Int(1), {0x18, 0x19}}), "<not understood>"},
        {"token beyond the classed range", TBytes{0x80}, "<not understood>"},
        {"truncated int", TBytes{0x1E, 0x01}, "<not understood>"},
        {"truncated string", TBytes{0x17, 0x05, 0x00, 'a'}, "<not understood>"},
        {"operator without operands", Op(0x03), "<not understood>"},
        {"two values left", Cat({Int(1), Int(2)}), "<not understood>"},
        {"unknown function", Func(0x7FFF), "<not understood>"},
        {"variable function through PtgFunc", Func(4), "<not understood>"},
        {"too many arguments for the stack", Cat({Int(1), FuncVar(2, 4)}), "<not understood>"},
        {"macro command", Cat({{0x42, 0x00}, Le16(0x8001)}), "<not understood>"},
        {"unknown error code", TBytes{0x1C, 0x33}, "<not understood>"},
        {"NaN", Num(std::numeric_limits<double>::quiet_NaN()), "<not understood>"},
        {"unknown name", Cat({{0x23}, Le32(9)}), "<not understood>"},
        {"unknown external name", Cat({{0x39}, Le16(0), Le32(2)}), "<not understood>"},
        {"shared formula anchor", Cat({{0x01}, Le16(0), Le16(0)}), "<not understood>"},
        {"data table anchor", Cat({{0x02}, Le16(0), Le16(0)}), "<not understood>"},
        {"choose table beyond the end", Cat({Int(1), {0x19, 0x04}, Le16(100)}), "<not understood>"},
        {"user function without its name", FuncVar(0, 0xFF), "<not understood>"},
    };
    // Rgcb is empty for every case, so the choose table at 100 can only point past the end.
    for (const TCase& c : cases) EXPECT_EQ(Decoded(c.Rgce, c.Rgcb), c.Expected) << c.What;
    // Without a names source, 3-D references are #REF! and names are not understood.
    EXPECT_EQ(biff8::DecodeFormula(Cat({{0x3A}, Le16(0), Le32(0)}), {}, kHost, nullptr), u"=#REF!");
    EXPECT_FALSE(biff8::DecodeFormula(Cat({{0x23}, Le32(1)}), {}, kHost, nullptr));
}

TEST(FormulaDecoder, DeepExpressionsUseNoRecursion)
{
    // One value wrapped by 3,000 parenthesis tokens; the result length 1 + 1 + 6000 is "=", "1"
    // and a pair of characters per wrap.
    TBytes rgce = Int(1);
    for (int i = 0; i < 3000; ++i) rgce.push_back(0x15);  // 3,000 nested parentheses
    const auto text = biff8::DecodeFormula(rgce, {}, kHost, &kNames);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 1u + 1 + 6000);
}

TEST(FormulaDecoder, TextsLongerThanTheSpreadsheetLimitAreNotUnderstood)
{
    // Postfix concatenation: each string after the first is followed by an & token joining it to
    // the running result.
    auto concatenation = [](int parts) {
        TBytes rgce;
        for (int i = 0; i < parts; ++i) {
            rgce = Cat({rgce, Str8(std::string(255, 'x'))});
            if (i) rgce.push_back(0x08);
        }
        return rgce;
    };
    const auto fits = biff8::DecodeFormula(concatenation(31), {}, kHost, &kNames);
    ASSERT_TRUE(fits);
    // Each part prints as 255 characters plus two quotes: 1 + 31 × 257 + 30 ampersands is 7998
    // characters, while 32 parts would reach 8256 and are refused below.
    EXPECT_EQ(fits->size(), 1u + 31 * 257 + 30);
    EXPECT_FALSE(biff8::DecodeFormula(concatenation(32), {}, kHost, &kNames));
}

TEST(FormulaText, SheetNamesAreQuotedWhenAFormulaCouldMisreadThem)
{
    // Names are quoted when they could read as a cell reference (A1, XFD100, R1C1, R, rc), start
    // with a digit, hold spaces or other punctuation, or are empty; ABCD1 stays bare because ABCD
    // is past the last column, and an apostrophe is doubled.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Sheet1", u"Sheet1"}, {u"My Sheet", u"'My Sheet'"},
        {u"It's", u"'It''s'"},  {u"2019", u"'2019'"},
        {u"A1", u"'A1'"},       {u"XFD100", u"'XFD100'"},
        {u"R1C1", u"'R1C1'"},   {u"R", u"'R'"},
        {u"rc", u"'rc'"},       {u"Data_2.x", u"Data_2.x"},
        {u"ABCD1", u"ABCD1"},   {u"a-b", u"'a-b'"},
        {u"Résumé", u"Résumé"}, {u"", u"''"},
    };
    for (const auto& [name, quoted] : cases) EXPECT_EQ(biff8::QuoteSheetName(name), quoted) << ToUtf8(name);
    // A span whose text needs quoting is quoted as one piece, and a span of one sheet prints as
    // that sheet alone.
    EXPECT_EQ(biff8::SheetRangeText(u"Jan", u"Mar"), u"Jan:Mar");
    EXPECT_EQ(biff8::SheetRangeText(u"Jan", u"Mar 2"), u"'Jan:Mar 2'");
    EXPECT_EQ(biff8::SheetRangeText(u"Jan", u"Jan"), u"Jan");
    // Columns are letters in base 26 with no zero digit: 0 is A, 26 is AA, and 16383 is XFD, the
    // larger grid's last column.
    EXPECT_EQ(biff8::ColumnText(0), u"A");
    EXPECT_EQ(biff8::ColumnText(25), u"Z");
    EXPECT_EQ(biff8::ColumnText(26), u"AA");
    EXPECT_EQ(biff8::ColumnText(16383), u"XFD");
}

TEST(FunctionTable, IsSortedAndConsistent)
{
    const auto all = biff8::Biff8Functions();
    ASSERT_GT(all.size(), 200u);
    // The table must be sorted by Id, which the pairwise check enforces, and both lookups must
    // return the address of the very entry, not a copy.
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& f = all[i];
        if (i) {
            EXPECT_LT(all[i - 1].Id, f.Id);
        }
        EXPECT_LE(f.MinArgs, f.MaxArgs) << f.Name;
        EXPECT_LE(f.MaxArgs, 30) << f.Name;
        // Return class must be one of R, V or A.
        EXPECT_NE(std::string_view("RVA").find(f.ReturnClass), std::string_view::npos) << f.Name;
        EXPECT_EQ(biff8::Biff8FunctionById(f.Id), &f);
        EXPECT_EQ(biff8::Biff8FunctionByName(std::u16string(f.Name.begin(), f.Name.end())), &f);
    }
    // Name lookup ignores case, as the lower-case "vlookup" finds id 102.
    const auto* vlookup = biff8::Biff8FunctionByName(u"vlookup");
    ASSERT_TRUE(vlookup);
    EXPECT_EQ(vlookup->Id, 102);
    // Parameter 1 is taken as a reference and parameter 3 as a value.
    EXPECT_EQ(vlookup->ParamClass(1), 'R');
    EXPECT_EQ(vlookup->ParamClass(3), 'V');
    EXPECT_FALSE(vlookup->FixedArgs());
    EXPECT_TRUE(biff8::Biff8FunctionByName(u"NOW")->Volatile);
    // Id 255 is the user-function slot, so it has no table entry; IFERROR is absent too.
    EXPECT_EQ(biff8::Biff8FunctionById(255), nullptr);
    EXPECT_EQ(biff8::Biff8FunctionByName(u"IFERROR"), nullptr);
}

}  // namespace
}  // namespace varnex
