// Formula texts compiled into BIFF8 tokens: decoded again to the same text, token classes and jumps as the
// format wants them, and the formulas the format cannot hold refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "xls/formula/biff8_formula_decoder.h"
#include "xls/formula/biff8_formula_encoder.h"

namespace varnex {
namespace {

// A workbook of sheets "Sheet1", "My Sheet", "Sheet3" and "It's"; the names "Total" (workbook-wide, NAME 1)
// and "Local" (on "My Sheet", NAME 2). EXTERNSHEET entries are numbered as the encoder's references come.
class TBook : public TBiff8FormulaBook, public TBiff8FormulaNames {
public:
    std::vector<std::u16string> Sheets{u"Sheet1", u"My Sheet", u"Sheet3", u"It's"};
    mutable std::vector<biff8::TSheetSpan> Xti;

    int SheetIndex(std::u16string_view name) const override
    {
        for (size_t i = 0; i < Sheets.size(); ++i)
            if (Sheets[i] == name) return int(i);
        return -1;
    }
    uint32_t DefinedNameIndex(std::u16string_view name, int hostSheet) const override
    {
        if (name == u"Total") return 1;
        if (name == u"Local" && hostSheet == 1) return 2;
        return 0;
    }
    std::u16string ExternSheetText(uint16_t ixti) const override
    {
        if (ixti >= Xti.size()) return {};
        return biff8::SheetRangeText(Sheets[size_t(Xti[ixti].First)], Sheets[size_t(Xti[ixti].Last)]);
    }
    std::u16string DefinedNameText(uint32_t index) const override
    {
        return index == 1 ? u"Total" : index == 2 ? u"Local" : u"";
    }
    std::u16string ExternNameText(uint16_t, uint32_t) const override { return {}; }

    std::optional<biff8::TEncodedFormula> Encode(std::u16string_view text, int host = 0) const
    {
        auto f = biff8::EncodeFormula(text, host, *this);
        if (!f) return f;
        for (const auto& ref : f->SheetRefs) {
            Xti.push_back(ref.Sheets);
            f->SetExternSheetIndex(ref, uint16_t(Xti.size() - 1));
        }
        return f;
    }
    std::optional<std::u16string> RoundTrip(std::u16string_view text, int host = 0) const
    {
        auto f = Encode(text, host);
        if (!f) return std::nullopt;
        return biff8::DecodeFormula(f->Rgce, f->Rgcb, {}, this);
    }
};

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : bytes) {
        if (!s.empty()) s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

TEST(Biff8FormulaEncoder, DecodesToTheSameText)
{
    const TBook book;
    const char16_t* texts[] = {
        // operators, precedence and associativity
        u"=A1+B2*3",
        u"=(A1+B2)*3",
        u"=A1-B1-C1",
        u"=A1-(B1-C1)",
        u"=A1/B1/C1",
        u"=2^3^2",
        u"=2^(3^2)",
        u"=-A1^2",
        u"=-(A1^2)",
        u"=2^-A1",
        u"=+A1",
        u"=--A1",
        u"=A1%",
        u"=-A1%",
        u"=(A1+1)%",
        u"=A1&\"x\"&B1",
        u"=A1=B1",
        u"=A1<>B1",
        u"=A1<B1",
        u"=A1<=B1",
        u"=A1>B1",
        u"=A1>=B1",
        u"=A1&B1=C1",
        u"=1+2&3",
        u"=(A1+A2)/(A3-A4)",
        // references
        u"=$A$1+$A2+A$3",
        u"=SUM(A1:C3)",
        u"=SUM($A$1:B$2)",
        u"=SUM(A:A)",
        u"=SUM($A:$C)",
        u"=SUM(1:1)",
        u"=SUM($2:$5)",
        u"=IV65536",
        u"=Sheet1!A1",
        u"='My Sheet'!$B$2*2",
        u"=SUM('My Sheet'!A1:B2)",
        u"=SUM(Sheet1:Sheet3!A1)",
        u"=SUM('It''s'!A:A)",
        u"=SUM(Sheet3!1:3)",
        u"=SUM(A1:B2 B1:C3)",
        u"=SUM((A1,B1,C1:C2))",
        u"=SUM('My Sheet'!#REF!)",
        u"=A1:A3",
        u"=SUM(A1:INDEX(B1:B5,2))",
        // names
        u"=Total*2",
        u"=SUM(Total)",
        // constants
        u"=1.5",
        u"=65535",
        u"=65536",
        u"=1E+20",
        u"=0.001",
        u"=\"q\"\"uote\"",
        u"=\"h\u00e9llo \u20ac\"",
        u"=\"\"",
        u"=TRUE",
        u"=FALSE",
        u"=#N/A",
        u"=#DIV/0!",
        u"=ISERROR(#VALUE!)",
        u"=SUM({1,2;3,4})",
        u"=SUM({1,-2.5,\"a\",TRUE,#N/A})",
        u"={1;2;3}",
        // functions: fixed and variable argument counts, missing arguments, jumps, volatile ones
        u"=ABS(-A3)",
        u"=ROUND(C2/3,2)",
        u"=SUM()",
        u"=SUM(A1,B1,C1)",
        u"=IF(A1>1,\"big\",\"small\")",
        u"=IF(A1,B1)",
        u"=IF(A1,,1)",
        u"=IF(A1>1,IF(B1,1,2),SUM(C1:C3))",
        u"=CHOOSE(2,\"a\",\"b\",\"c\")",
        u"=VLOOKUP(A1,A1:C5,3,FALSE)",
        u"=NOW()",
        u"=RAND()*10",
        u"=OFFSET(A1,1,1)",
        u"=INDIRECT(\"A1\")",
        u"=TRUE()",
        u"=NA()",
        u"=SUMPRODUCT(A1:A3,C1:C3)",
        u"=SUMPRODUCT((A1:A3>1)*C1:C3)",
        u"=CONCATENATE(\"a\",B1,\"c\")",
        u"=SUBTOTAL(9,A1:A5)",
        u"=COUNTIF(A1:A5,\">=2\")",
        u"=PI()",
    };
    for (const char16_t* text : texts) {
        auto got = book.RoundTrip(text);
        ASSERT_TRUE(got.has_value()) << ToUtf8(text);
        EXPECT_EQ(ToUtf8(*got), ToUtf8(text));
    }
}

TEST(Biff8FormulaEncoder, AcceptsOtherSpellingsOfTheSameFormula)
{
    const TBook book;
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"= a1 + sum( b1 : b2 )", u"=A1+SUM(B1:B2)"},
        {u"=sum(a:a)", u"=SUM(A:A)"},
        {u"=1.50", u"=1.5"},
        {u"=A1:IV1", u"=1:1"},
        {u"=SUM(A1:A1048576)", u"=SUM(A:A)"},  // the larger grid's whole column
        {u"=SUM(A1:XFD1)", u"=SUM(1:1)"},
        {u"=true", u"=TRUE"},
        {u"=SUM((A1~B1))", u"=SUM((A1,B1))"},
        {u"=Local", u"=Local"},
    };
    for (const auto& [text, expected] : cases) {
        auto got = book.RoundTrip(text, 1);
        ASSERT_TRUE(got.has_value()) << ToUtf8(text);
        EXPECT_EQ(ToUtf8(*got), ToUtf8(expected)) << ToUtf8(text);
    }
}

TEST(Biff8FormulaEncoder, RefusesWhatTheFormatCannotHold)
{
    const TBook book;
    const std::u16string texts[] = {
        u"=IFERROR(A1,0)",        // newer than the format
        u"=_xlfn.CONCAT(A1,B1)",  // newer function as the .xlsx stores it
        u"=MYFUNC(1)",            // unknown function
        u"=Table1[Column]",       // structured reference
        u"=Table1[[#Totals],[Qty]]",
        u"=[1]Sheet1!A1",
        u"='[book.xlsx]Sheet1'!A1",
        u"=A65537",
        u"=IW1",
        u"=XFD1",
        u"=SUM(A1:A70000)",
        u"=SUM(A:IW)",
        u"=SUM(1:70000)",
        u"=Missing!A1",
        u"=Unknown*2",
        u"=Local",  // unknown sheet; names unknown or local to another sheet
        u"=ROUND(1)",
        u"=ABS(1,2)",
        u"=NOW(1)",                                  // wrong argument counts
        u"=\"" + std::u16string(256, u'x') + u"\"",  // text constant past 255 characters
        u"=SUM(A1",
        u"=A1+",
        u"=(A1",
        u"=A1 B1)",
        u"=\"open",
        u"={1,2;3}",
        u"=",
        u"",
        u"=#BAD!",
        u"=Missing!#REF!",
        u"=@A1",
        u"=1:A1",
        u"=\"a\":\"b\"",
    };
    for (const std::u16string& text : texts) EXPECT_FALSE(book.Encode(text).has_value()) << ToUtf8(text);
}

TEST(Biff8FormulaEncoder, TokenClassesFollowTheFunctionTable)
{
    const TBook book;
    // A value operand: PtgRefV; a reference parameter: PtgAreaR; an array parameter: PtgAreaA.
    EXPECT_EQ(Hex(book.Encode(u"=A1*2")->Rgce), "44 00 00 00 C0 1E 02 00 05");
    EXPECT_EQ(Hex(book.Encode(u"=SUM(B1:B2)")->Rgce), "25 00 00 01 00 01 C0 01 C0 42 01 04 00");
    EXPECT_EQ(Hex(book.Encode(u"=SUMPRODUCT(A1:A2)")->Rgce), "65 00 00 01 00 00 C0 00 C0 42 01 E4 00");
    // A value function inside an array parameter evaluates its arguments as arrays.
    EXPECT_EQ(Hex(book.Encode(u"=SUMPRODUCT(ABS(A1:A2))")->Rgce), "65 00 00 01 00 00 C0 00 C0 61 18 00 42 01 E4 00");
    // A fixed-count function is PtgFunc; a 3-D reference gets its EXTERNSHEET index.
    EXPECT_EQ(Hex(book.Encode(u"=ABS('My Sheet'!$A$1)")->Rgce), "5A 00 00 00 00 00 00 41 18 00");
    // A defined name, an array constant with its values after the expression.
    auto arr = book.Encode(u"=SUM(Total,{1,\"a\"})");
    EXPECT_EQ(Hex(arr->Rgce), "23 01 00 00 00 60 00 00 00 00 00 00 00 42 02 04 00");
    EXPECT_EQ(Hex(arr->Rgcb), "01 00 00 01 00 00 00 00 00 00 F0 3F 02 01 00 00 61");
}

// The expression of an array formula is evaluated as an array: the operands a cell formula takes as single
// values become array operands, and so do the value functions over them; reference parameters stay references.
TEST(Biff8FormulaEncoder, ArrayFormulasTakeArrayOperands)
{
    const TBook book;
    const struct {
        const char16_t* Text;
        const char* Cell;
        const char* Array;
    } cases[] = {
        {u"=A1:A3*2", "45 00 00 02 00 00 C0 00 C0 1E 02 00 05", "65 00 00 02 00 00 C0 00 C0 1E 02 00 05"},
        {u"=SUM(A1:A2*B1:B2)", "45 00 00 01 00 00 C0 00 C0 45 00 00 01 00 01 C0 01 C0 05 42 01 04 00",
         "65 00 00 01 00 00 C0 00 C0 65 00 00 01 00 01 C0 01 C0 05 62 01 04 00"},
        {u"=SUM(B1:B2)", "25 00 00 01 00 01 C0 01 C0 42 01 04 00", "25 00 00 01 00 01 C0 01 C0 62 01 04 00"},
        {u"=ABS(A1)", "44 00 00 00 C0 41 18 00", "64 00 00 00 C0 61 18 00"},
        {u"=-(A1:A2)", "45 00 00 01 00 00 C0 00 C0 15 13", "65 00 00 01 00 00 C0 00 C0 15 13"},
        {u"=Total", "43 01 00 00 00", "63 01 00 00 00"},
    };
    for (const auto& c : cases) {
        const auto cell = biff8::EncodeFormula(c.Text, 0, book);
        const auto array = biff8::EncodeFormula(c.Text, 0, book, biff8::TFormulaKind::Array);
        ASSERT_TRUE(cell && array);
        EXPECT_EQ(Hex(cell->Rgce), c.Cell) << "cell formula";
        EXPECT_EQ(Hex(array->Rgce), c.Array) << "array formula";
        EXPECT_EQ(biff8::DecodeFormula(array->Rgce, array->Rgcb, {}, &book), std::u16string(c.Text));
    }
}

TEST(Biff8FormulaEncoder, IfAndChooseJumpPastTheirFunction)
{
    const TBook book;
    // Condition, AttrIf to the false branch, true branch, goto, false branch, goto, IF.
    EXPECT_EQ(Hex(book.Encode(u"=IF(A1,1,2)")->Rgce),
              "44 00 00 00 C0 19 02 07 00 1E 01 00 19 08 0A 00 1E 02 00 19 08 03 00 42 03 01 00");
    EXPECT_EQ(Hex(book.Encode(u"=IF(A1,1)")->Rgce), "44 00 00 00 C0 19 02 07 00 1E 01 00 19 08 03 00 42 02 01 00");
    // The jump table counts from its own start: past itself to each choice, and to the function.
    EXPECT_EQ(Hex(book.Encode(u"=CHOOSE(1,2,3)")->Rgce),
              "1E 01 00 19 04 02 00 06 00 0D 00 14 00 1E 02 00 19 08 0A 00 1E 03 00 19 08 03 00 42 03 64 00");
}

TEST(Biff8FormulaEncoder, VolatileFormulasStartWithAttrSemi)
{
    const TBook book;
    auto f = book.Encode(u"=NOW()+Sheet3!A1");
    ASSERT_TRUE(f.has_value());
    EXPECT_TRUE(f->Volatile);
    EXPECT_EQ(Hex(f->Rgce), "19 01 00 00 41 4A 00 5A 00 00 00 00 00 C0 03");
    ASSERT_EQ(f->SheetRefs.size(), 1u);
    EXPECT_EQ(f->SheetRefs[0].Offset, 8u);
    EXPECT_EQ(f->SheetRefs[0].Sheets, (biff8::TSheetSpan{2, 2}));
    EXPECT_FALSE(book.Encode(u"=A1")->Volatile);
}

// Newer functions go through hidden NAME records of their "_xlfn." names, numbered after the defined names,
// and read back to the text they came from.
class TBookWithFunctionNames : public TBook {
public:
    mutable std::vector<std::u16string> Functions;
    uint32_t FunctionNameIndex(std::u16string_view name) const override
    {
        auto it = std::find(Functions.begin(), Functions.end(), name);
        if (it == Functions.end()) it = Functions.insert(it, std::u16string(name));
        return uint32_t(3 + (it - Functions.begin()));
    }
    std::u16string DefinedNameText(uint32_t index) const override
    {
        return index >= 3 && index - 3 < Functions.size() ? Functions[index - 3] : TBook::DefinedNameText(index);
    }
};

TEST(Biff8FormulaEncoder, NewerFunctionsGoThroughHiddenNames)
{
    const TBookWithFunctionNames book;
    const char16_t* texts[] = {
        u"=IFERROR(A1/B1,0)",
        u"=_xlfn.CONCAT(A1,\"x\",B1:B3)",
        u"=_xlfn.IFS(A1>1,\"a\",TRUE,\"b\")",
        u"=_xlfn.XLOOKUP(A1,B:B,C:C)",
        u"=_xlfn.TEXTJOIN(\",\",TRUE,A1:A3)",
        u"=SUM(_xlfn.MAXIFS(A:A,B:B,\">1\"),Total)",
        u"=_xlfn.AGGREGATE(14,6,A1:A3/(B1:B3>1),2)",
        u"=_xlfn.XMATCH(A1,B:B,-1,2)",
        u"=SUM(_xlfn.UNIQUE(A1:A3),_xlfn.FILTER(A1:A3,B1:B3>1))",
        u"=_xlfn.SORT(A1:B3,2,-1,FALSE)",
        u"=BAHTTEXT(A1)&ROMAN(A1,3)&DATESTRING(A1)&NUMBERSTRING(A1,2)",
    };
    for (const char16_t* text : texts) {
        auto got = book.RoundTrip(text);
        ASSERT_TRUE(got.has_value()) << ToUtf8(text);
        EXPECT_EQ(ToUtf8(*got), ToUtf8(text));
    }
    // PtgName of the function's name (reference class), the arguments, PtgFuncVar of 255 with one more argument.
    EXPECT_EQ(Hex(book.Encode(u"=IFERROR(1,0)")->Rgce), "23 03 00 00 00 1E 01 00 1E 00 00 42 03 FF 00");
    EXPECT_EQ(ToUtf8(book.Functions[0]), "_xlfn.IFERROR");
}

// Hostile texts end in a refusal (the cell keeps its value) or tokens that decode to the same text.
TEST(Biff8FormulaEncoder, HostileTextsAreRefusedOrKept)
{
    const TBook book;
    auto repeat = [](std::u16string_view s, size_t n) {
        std::u16string out;
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::u16string refused[] = {
        u"=1" + repeat(u"+1", 99999),        u"=" + repeat(u"(", 100000) + u"1" + repeat(u")", 100000),
        u"=\"" + repeat(u"x", 8191) + u"\"", u"=SUM(" + repeat(u"1,", 99999) + u"1)",
        u"=" + repeat(u"-", 100000) + u"1",  u"={" + repeat(u"1,", 99999) + u"1}",
        u"=1" + repeat(u"+1", 4000),         u"=SUM(" + repeat(u"1,", 30) + u"1)",
    };
    for (const std::u16string& text : refused)
        EXPECT_FALSE(book.Encode(text).has_value()) << ToUtf8(text.substr(0, 20));
    const std::u16string kept[] = {u"=" + repeat(u"-", 8000) + u"1",
                                   u"=" + repeat(u"(", 250) + u"1" + repeat(u")", 250),
                                   u"={" + repeat(u"1;", 800) + u"1}"};
    for (const std::u16string& text : kept) EXPECT_EQ(book.RoundTrip(text), text) << ToUtf8(text.substr(0, 20));
}

}  // namespace
}  // namespace varnex
