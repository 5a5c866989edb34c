#include "workbook/formula_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnex;

namespace {

// Texts of every storage kind: one byte a character, two, empty, and longer than a block's share.
std::vector<std::u16string> Texts()
{
    return {
        u"=A1*2+B1",
        u"=\"caf\u00e9\"&A1",      // fits in bytes
        u"=\"\u20ac \u4e2d\"&A1",  // needs two bytes a character
        u"=\"\U0001F600\"",        // a surrogate pair
        u"",
        std::u16string(70000, u'x'),  // kept aside
        u"=" + std::u16string(8000, u'\u0416'),
    };
}

}  // namespace

TEST(FormulaStore, TextsComeBackAsTheyWentInAcrossBlocks)
{
    TFormulaStore store;
    std::vector<std::u16string> added;
    // Enough texts to fill several blocks, so that texts meet block ends.
    for (int round = 0; round < 400; ++round) {
        for (const std::u16string& text : Texts()) {
            const std::u16string t = text + std::u16string(static_cast<size_t>(round % 7), u'9');
            EXPECT_EQ(store.Add(t), added.size());
            added.push_back(t);
        }
    }
    const uint32_t prefixed = store.Add(u"=", u"SUM(A1:A3)");
    ASSERT_EQ(store.Count(), added.size() + 1);
    std::u16string buffer;
    for (uint32_t i = 0; i < added.size(); ++i) {
        ASSERT_EQ(store.Text(i, buffer), added[i]) << i;
        ASSERT_EQ(store.Text(i), added[i]) << i;
    }
    EXPECT_EQ(store.Text(prefixed), u"=SUM(A1:A3)");
    EXPECT_EQ(store.Text(store.Count()), u"");  // past the end
}

TEST(FormulaStore, ResultsOfEveryKindAndTextsSharedUntilReplaced)
{
    TFormulaStore store;
    for (int i = 0; i < 6; ++i) store.Add(u"=A1");
    EXPECT_EQ(store.ResultKind(0), TFormulaResultKind::Empty);
    store.SetResult(0, TFormulaResult::FromNumber(-2.5));
    store.SetResult(1, TFormulaResult::FromBoolean(true));
    store.SetResult(2, TFormulaResult::FromError(TFlxFormulaErrorValue::ErrDiv0));
    store.SetResult(3, TFormulaResult::FromString(u"high"));
    store.SetResult(4, TFormulaResult::FromString(u"high"));
    store.SetResult(5, TFormulaResult::FromString(u""));
    EXPECT_EQ(store.Result(0), TFormulaResult::FromNumber(-2.5));
    EXPECT_EQ(store.Result(1), TFormulaResult::FromBoolean(true));
    EXPECT_EQ(store.Result(2), TFormulaResult::FromError(TFlxFormulaErrorValue::ErrDiv0));
    EXPECT_EQ(store.Result(5), TFormulaResult::FromString(u""));
    // Replacing one of two results that share a text leaves the other its text.
    store.SetResult(3, TFormulaResult::FromString(u"low"));
    EXPECT_EQ(store.Result(3), TFormulaResult::FromString(u"low"));
    EXPECT_EQ(store.Result(4), TFormulaResult::FromString(u"high"));
    // A text no result shows any more is forgotten, and a new text may take its place.
    store.SetResult(4, TFormulaResult::FromNumber(1));
    store.SetResult(3, TFormulaResult::FromString(u"medium"));
    store.SetResult(0, TFormulaResult::FromString(u"high"));
    EXPECT_EQ(store.Result(0), TFormulaResult::FromString(u"high"));
    EXPECT_EQ(store.Result(3), TFormulaResult::FromString(u"medium"));
    EXPECT_EQ(store.Result(4), TFormulaResult::FromNumber(1));
    store.SetResult(0, TFormulaResult{});
    EXPECT_EQ(store.ResultKind(0), TFormulaResultKind::Empty);
    store.SetResult(99, TFormulaResult::FromNumber(1));  // no such formula: nothing happens
    EXPECT_EQ(store.ResultKind(99), TFormulaResultKind::Empty);

    store.Clear();
    EXPECT_TRUE(store.Empty());
    EXPECT_EQ(store.Add(u"=B2", TFormulaResult::FromString(u"x")), 0u);
    EXPECT_EQ(store.Result(0), TFormulaResult::FromString(u"x"));
}

TEST(FormulaStore, TextResultsReplacedManyTimesStayRight)
{
    TFormulaStore store;
    for (int i = 0; i < 1000; ++i) store.Add(u"=A1", TFormulaResult::FromString(u"start"));
    for (int round = 0; round < 50; ++round)
        for (uint32_t i = 0; i < 1000; ++i)
            store.SetResult(i, TFormulaResult::FromString(u"value " + std::u16string(1, char16_t(u'a' + round % 3))));
    for (uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(store.Result(i), TFormulaResult::FromString(u"value b")) << i;
}
