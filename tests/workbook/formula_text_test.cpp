// Formula text parsed into the tree and printed back: the one grammar, its canonical spellings and the
// bounds every hostile text ends in.
#include <gtest/gtest.h>

#include <string>

#include "base/utf.h"
#include "workbook/formula/formula_address.h"
#include "workbook/formula/formula_text.h"

namespace varnex::formula {
namespace {

std::string RoundTrip(std::u16string_view text)
{
    TFormulaTree tree;
    const TFormulaOutcome outcome = ParseFormula(text, tree);
    if (!outcome.Ok()) return "problem " + std::to_string(int(outcome.Problem));
    return ToUtf8(PrintFormula(tree));
}

TEST(FormulaText, PrintsWhatItParsed)
{
    const char16_t* texts[] = {
        u"=A1+B2*3",
        u"=(A1+B2)*3",
        u"=A1-B1-C1",
        u"=A1-(B1-C1)",
        u"=2^3^2",
        u"=-A1^2",
        u"=2^-A1",
        u"=--A1",
        u"=A1%",
        u"=-A1%",
        u"=(A1+1)%",
        u"=A1&\"x\"&B1",
        u"=A1<>B1",
        u"=A1<=B1",
        u"=A1>=B1",
        u"=A1&B1=C1",
        u"=$A$1+$A2+A$3",
        u"=SUM(A1:C3)",
        u"=SUM($A:$C)",
        u"=SUM($2:$5)",
        u"=XFD1048576",
        u"=Sheet1!A1",
        u"='My Sheet'!$B$2*2",
        u"=SUM(Sheet1:Sheet3!A1)",
        u"=SUM('It''s'!A:A)",
        u"=SUM(Sheet3!1:3)",
        u"=SUM(A1:B2 B1:C3)",
        u"=SUM((A1,B1,C1:C2))",
        u"=SUM('My Sheet'!#REF!)",
        u"=SUM(A1:INDEX(B1:B5,2))",
        u"=Total*2",
        u"=Sheet1!Local",
        u"=1.5",
        u"=1E+20",
        u"=\"q\"\"uote\"",
        u"=\"\"",
        u"=TRUE",
        u"=#N/A",
        u"=SUM({1,-2.5,\"a\",TRUE,#N/A})",
        u"={1;2;3}",
        u"=SUM()",
        u"=IF(A1,,1)",
        u"=IF(A1,)",
        u"=NOW()",
        u"=_xlfn.CONCAT(A1,B1)",
        u"=IFERROR(A1,0)",
        u"=_xlfn.XLOOKUP(A1,B:B,C:C)",
        u"=_xlfn.XMATCH(A1,B:B,1,2)",
        u"=_xlfn.AGGREGATE(14,6,A1:A5/(B1:B5>0),2)",
        u"=_xlfn.UNIQUE(A1:B5,FALSE,TRUE)",
        u"=_xlfn.FILTER(A1:A5,B1:B5>1,\"\")",
        u"=_xlfn.SORT(A1:B5,{1,2},-1)",
        u"=_xlfn._xlws.SORT(A1:A5)",
        u"=BAHTTEXT(A1)&ROMAN(499,4)&DATESTRING(A1)&NUMBERSTRING(A1,1)",
        u"=MYUDF(1)",
        u"=Table1[Col]",
        u"=SUM(Table1[[#This Row],[A]])",
        u"=[1]Sheet1!A1",
        u"='[1]My Sheet'!A1",
        u"='Sheet 1:Sheet 3'!A1",
        u"=SUM((A1:A3>1)*C1:C3)",
        u"=LOG10(100)",
        u"=A1:B2:C3",
    };
    for (const char16_t* text : texts) EXPECT_EQ(RoundTrip(text), ToUtf8(text));
}

TEST(FormulaText, PrintsOtherSpellingsCanonically)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"= a1 + sum( b1 : b2 )", u"=A1+SUM(B1:B2)"},
        {u"=sum(a:a)", u"=SUM(A:A)"},
        {u"=xmatch(1,a:a)", u"=_xlfn.XMATCH(1,A:A)"},
        {u"=Aggregate(9,4,a1:a2)", u"=_xlfn.AGGREGATE(9,4,A1:A2)"},
        {u"=1.50", u"=1.5"},
        {u"=true", u"=TRUE"},
        {u"=SUM((A1~B1))", u"=SUM((A1,B1))"},
        {u"=concat(1)", u"=_xlfn.CONCAT(1)"},
        {u"=_xlfn.SUM(1)", u"=SUM(1)"},
        {u"=.5", u"=0.5"},
        {u"=#n/a", u"=#N/A"},
        // Text that would read back as something else without its space or quotes keeps them.
        {u"=aU :A", u"=aU :A"},
        {u"=S!e :G", u"=S!e :G"},
        {u"=x :Sheet1!A1", u"=x :Sheet1!A1"},
        {u"=C7 :S!A1", u"=C7 :S!A1"},
        {u"='....t'!A1", u"='....t'!A1"},
        {u"=A (B1)", u"=A (B1)"},
        {u"='[1]It''s'!A1", u"='[1]It''s'!A1"},
        {u"='[1]Sheet1:Sheet3'!A1", u"='[1]Sheet1:Sheet3'!A1"},
        {u"='[]S'!A1", u"='[]S'!A1"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(RoundTrip(text), ToUtf8(expected)) << ToUtf8(text);
}

TEST(FormulaText, RefusesWhatIsNotAFormula)
{
    const char16_t* texts[] = {u"=",       u"=1+",    u"=(1",   u"=1)",     u"=SUM(1",   u"=A1,B1", u"={1,2;3}",
                               u"=\"open", u"=#FOO!", u"={A1}", u"=1 +* 2", u"=Sheet1!", u"='x'",   u"=Table1[Col"};
    for (const char16_t* text : texts)
        EXPECT_NE(RoundTrip(text).rfind("problem", 0), std::string::npos) << ToUtf8(text);
}

// Each hostile text ends in its own problem, without recursion, whatever its shape.
TEST(FormulaText, HostileTextsEndInAProblem)
{
    auto repeat = [](std::u16string_view s, size_t n) {
        std::u16string out;
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::pair<std::u16string, TFormulaProblem> cases[] = {
        {u"=1" + repeat(u"+1", 99999), TFormulaProblem::TooLong},
        {u"=" + repeat(u"(", 100000) + u"1" + repeat(u")", 100000), TFormulaProblem::TooLong},
        {u"=" + repeat(u"(", 300) + u"1" + repeat(u")", 300), TFormulaProblem::TooDeeplyNested},
        {u"=" + repeat(u"SUM(", 70) + u"1" + repeat(u")", 70), TFormulaProblem::TooDeeplyNested},
        {u"=\"" + repeat(u"x", 8192) + u"\"", TFormulaProblem::TooLong},
        {u"=\"" + repeat(u"x", 256) + u"\"", TFormulaProblem::TextConstantTooLong},
        {u"=SUM(" + repeat(u"1,", 100000) + u"1)", TFormulaProblem::TooLong},
        {u"=SUM(" + repeat(u"1,", 300) + u"1)", TFormulaProblem::TooManyArguments},
        {u"=" + repeat(u"-", 100000) + u"1", TFormulaProblem::TooLong},
        {u"={" + repeat(u"1,", 100000) + u"1}", TFormulaProblem::TooLong},
    };
    for (const auto& [text, problem] : cases) {
        TFormulaTree tree;
        EXPECT_EQ(ParseFormula(text, tree).Problem, problem) << ToUtf8(text.substr(0, 20));
        EXPECT_TRUE(tree.Empty());
    }
    // Within the length limit, long chains and deep unary runs parse and print back.
    for (const std::u16string& text : {u"=1" + repeat(u"+1", 4000), u"=" + repeat(u"-", 8000) + u"1",
                                       u"={" + repeat(u"1,", 4000) + u"1}", u"=" + repeat(u"A1 ", 2000) + u"A1"}) {
        EXPECT_EQ(RoundTrip(text), ToUtf8(text));
    }
}

TEST(FormulaAddress, ParsesAndPrintsCellsSheetsAndErrors)
{
    EXPECT_EQ(ParseCellAddress(u"$B$3"), (TCellAddress{2, 1, true, true}));
    EXPECT_EQ(ParseCellAddress(u"xfd1048576"), (TCellAddress{1048575, 16383, false, false}));
    EXPECT_FALSE(ParseCellAddress(u"XFE1"));
    EXPECT_FALSE(ParseCellAddress(u"A1048577"));
    EXPECT_FALSE(ParseCellAddress(u"A0"));
    EXPECT_FALSE(ParseCellAddress(u"A1 "));
    EXPECT_EQ(ToUtf8(CellAddressText({0, 26, true, false})), "AA$1");
    EXPECT_EQ(ToUtf8(QuoteSheetName(u"Sheet1")), "Sheet1");
    EXPECT_EQ(ToUtf8(QuoteSheetName(u"It's")), "'It''s'");
    EXPECT_EQ(ToUtf8(QuoteSheetName(u"A1")), "'A1'");
    EXPECT_EQ(ToUtf8(QuoteSheetName(u"R1C1")), "'R1C1'");
    EXPECT_EQ(ToUtf8(QuoteSheetName(u"2024")), "'2024'");
    EXPECT_EQ(ToUtf8(SheetRangeText(u"A b", u"C")), "'A b:C'");
    EXPECT_EQ(ErrorFromText(u"#div/0!"), TFlxFormulaErrorValue::ErrDiv0);
    EXPECT_EQ(ToUtf8(ErrorText(TFlxFormulaErrorValue::ErrName)), "#NAME?");
    EXPECT_FALSE(ErrorFromCode(0x30));
}

}  // namespace
}  // namespace varnex::formula
