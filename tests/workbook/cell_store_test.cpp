#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "base/errors.h"
#include "facade/xls_file.h"
#include "workbook/cell_list.h"
#include "workbook/sst.h"

using namespace varnex;

namespace {

TCellArray RowOf(std::initializer_list<uint16_t> cols)
{
    TCellArray cells;
    for (uint16_t c : cols) cells.push_back(TCell::MakeBlank(c, 0));
    return cells;
}

std::vector<uint16_t> Columns(const TCellList& list, uint32_t row)
{
    std::vector<uint16_t> cols;
    for (const auto& c : list.Row(row)->Cells) cols.push_back(c.Column);
    return cols;
}

}  // namespace

TEST(CellStore, InterpolationSearchFindsCellsAndInsertionPoints)
{
    struct TCase {
        TCellArray Cells;
        uint16_t Col;
        int Expected;  // position, or -(insertion position) - 1
    };
    const TCase cases[] = {
        {RowOf({}), 5, -1},
        {RowOf({0, 1, 2, 3}), 2, 2},
        {RowOf({0, 1, 2, 3}), 4, -5},
        {RowOf({3, 7, 100, 16383}), 16383, 3},
        {RowOf({3, 7, 100, 16383}), 0, -1},
        {RowOf({3, 7, 100, 16383}), 50, -3},
        {RowOf({3, 7, 100, 16383}), 7, 1},
        {RowOf({10, 20, 30, 40, 50, 60}), 35, -4},
        {RowOf({10, 20, 30, 40, 50, 60}), 10, 0},
        {RowOf({0, 2, 4, 6, 8, 10, 12}), 9, -6},
    };
    for (const auto& c : cases) EXPECT_EQ(TCellList::FindInRow(c.Cells, c.Col), c.Expected) << c.Col;
}

TEST(CellStore, CellsStaySortedWhateverTheWriteOrder)
{
    TCellList list;
    TSST sst;
    std::vector<uint16_t> order(300);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (uint16_t col : order) list.SetCell(0, TCell::MakeNumber(col * 3, 0, col), 255, sst);
    for (uint16_t col : order) list.SetCell(0, TCell::MakeNumber(col * 3, 1, -col), 255, sst);  // replace in place
    std::vector<uint16_t> cols = Columns(list, 0);
    EXPECT_EQ(cols.size(), 300u);
    EXPECT_TRUE(std::is_sorted(cols.begin(), cols.end()));
    const TCell* cell = list.Find(0, 30);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Number, -10);
    EXPECT_EQ(cell->FormatIndex, 1u);
    EXPECT_EQ(list.Find(0, 31), nullptr);
    EXPECT_EQ(list.Find(5, 0), nullptr);
}

TEST(CellStore, RowsAreDenseAndUntouchedRowsHaveNoRecord)
{
    TCellList list;
    TSST sst;
    list.SetCell(9, TCell::MakeBlank(0, 2), 300, sst);
    EXPECT_EQ(list.RowCount(), 10u);
    EXPECT_FALSE(list.Row(4)->HasRecord);
    EXPECT_TRUE(list.Row(9)->HasRecord);
    EXPECT_EQ(list.Row(9)->Record.Height, 300);
    EXPECT_EQ(list.Row(10), nullptr);
}

TEST(CellStore, CompactNumberMarks)
{
    const std::pair<double, bool> cases[] = {
        {0, true},          {1, true},         {-536870912, true},   {536870911, true},
        {536870912, true},  // a power of two has a short mantissa
        {536870913, false}, {0.5, true},       {1.25, true},         {12.34, true},
        {0.1, true},        {123456.78, true}, {0.123456789, false}, {3.14159265358979, false},
        {1e300, false},
    };
    for (const auto& [value, rk] : cases) {
        EXPECT_EQ(IsRKNumber(value), rk) << value;
        EXPECT_EQ((TCell::MakeNumber(0, 0, value).Flags & TCell::kCellIsRK) != 0, rk) << value;
    }
}

TEST(SharedStrings, EqualTextsShareOneEntryWithReferenceCounts)
{
    TXlsFile xls(1, false);
    for (int row = 1; row <= 1000; ++row) xls.SetCellValue(row, 1, TRichString(u"same"));
    const TSST& sst = xls.Workbook().Globals.SST;
    ASSERT_EQ(sst.Count(), 1u);
    EXPECT_EQ(sst.RefCount(0), 1000u);
    for (int row = 1; row <= 999; ++row) xls.SetCellValue(row, 1, TCellValue::FromNumber(row));
    EXPECT_EQ(sst.RefCount(0), 1u);
    xls.SetCellValue(1000, 1, TCellValue::Empty());
    EXPECT_EQ(sst.Count(), 0u);
}

TEST(SharedStrings, ARepeatedTextFindsItsEntryAfterTheEntryWasFreedOrARichTwinAdded)
{
    TXlsFile xls(1, false);
    const TSST& sst = xls.Workbook().Globals.SST;
    TFlxFont bold;
    bold.Style = TFlxFontStyles::Bold;
    xls.SetCellValue(1, 1, TRichString(u"p"));
    xls.SetCellValue(1, 1, TCellValue::FromNumber(1));  // frees the entry just added
    xls.SetCellValue(1, 2, TRichString(u"q"));          // takes its slot
    xls.SetCellValue(1, 3, TRichString(u"p"));
    xls.SetCellValue(1, 4, TRichString(u"p", {TRTFRun{0, bold}}));
    xls.SetCellValue(1, 5, TRichString(u"p"));
    ASSERT_EQ(sst.Count(), 3u);
    const uint32_t plain = sst.Find(u"p");
    EXPECT_EQ(sst.RefCount(plain), 2u);
    EXPECT_EQ(sst.Text(sst.Find(u"q")), u"q");
    EXPECT_EQ(xls.GetCellValue(1, 5).String.Runs.size(), 0u);
    EXPECT_EQ(xls.GetCellValue(1, 4).String.Runs.size(), 1u);
}

TEST(SharedStrings, RunsAreSortedLaterDuplicateWinsAndFontsBecomeIndexes)
{
    TXlsFile xls(1, false);
    TFlxFont bold, italic, red;
    bold.Style = TFlxFontStyles::Bold;
    italic.Style = TFlxFontStyles::Italic;
    red.Color = TExcelColor::FromRGB(0xFF0000);
    xls.SetCellValue(1, 1, TRichString(u"abcdef", {TRTFRun{4, red}, TRTFRun{2, bold}, TRTFRun{2, italic}}));
    const TSST& sst = xls.Workbook().Globals.SST;
    auto runs = sst.Runs(0);
    ASSERT_EQ(runs.size(), 2u);
    int italicIndex = xls.AddFont(italic);
    int redIndex = xls.AddFont(red);
    EXPECT_EQ(runs[0], (TSSTRun{2, static_cast<uint32_t>(italicIndex)}));
    EXPECT_EQ(runs[1], (TSSTRun{4, static_cast<uint32_t>(redIndex)}));
    // Same text with other runs is another entry; same runs in another order is the same one.
    xls.SetCellValue(2, 1, TRichString(u"abcdef"));
    xls.SetCellValue(3, 1, TRichString(u"abcdef", {TRTFRun{2, italic}, TRTFRun{4, red}}));
    EXPECT_EQ(sst.Count(), 2u);
    EXPECT_EQ(sst.RefCount(0), 2u);
}

TEST(SharedStrings, FreedSlotsAreReusedLastFreedFirst)
{
    TSST sst;
    const std::u16string texts[] = {u"a", u"b", u"c", u"d"};
    for (const auto& t : texts) sst.Add(t);
    sst.Release(sst.Find(u"b"));
    sst.Release(sst.Find(u"d"));
    EXPECT_EQ(sst.Add(u"x"), 3u);  // d's slot, freed last
    EXPECT_EQ(sst.Add(u"y"), 1u);
    EXPECT_EQ(sst.Add(u"z"), 4u);
    std::vector<std::u16string> order;
    for (uint32_t s = 0; s < sst.SlotCount(); ++s)
        if (sst.IsUsed(s)) order.emplace_back(sst.Text(s));
    EXPECT_EQ(order, (std::vector<std::u16string>{u"a", u"y", u"c", u"x", u"z"}));
}

TEST(SharedStrings, EnumerationIndexesSkipFreeSlots)
{
    TSST sst;
    for (const char16_t* t : {u"a", u"b", u"c"}) sst.Add(t);
    sst.Release(1);
    EXPECT_EQ(sst.EnumerationIndexes(), (std::vector<uint32_t>{0, TSST::kNoEntry, 1}));
    EXPECT_EQ(sst.TotalRefCount(), 2u);
    EXPECT_FALSE(sst.Is16Bit(0));
    uint32_t wide = sst.Add(u"\u20ac");
    EXPECT_TRUE(sst.Is16Bit(wide));
}

TEST(SharedStrings, ManyEntriesSurviveGrowthAndRemoval)
{
    TSST sst;
    auto text = [](int i) {
        return u"s" + std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(i % 7, u'x') + char16_t(0x100 + i);
    };
    for (int i = 0; i < 5000; ++i) sst.Add(text(i));
    for (int i = 0; i < 5000; i += 2) sst.Release(sst.Find(text(i)));
    for (int i = 0; i < 5000; ++i) {
        uint32_t slot = sst.Find(text(i));
        if (i % 2 == 0) EXPECT_EQ(slot, TSST::kNoEntry) << i;
        else ASSERT_NE(slot, TSST::kNoEntry) << i;
    }
    EXPECT_EQ(sst.Count(), 2500u);
    std::u16string longText(600000, u'L');
    uint32_t slot = sst.Add(longText);
    EXPECT_EQ(sst.Text(slot), longText);
    std::u16string hugeText(1100000, u'H');  // longer than a text chunk
    uint32_t huge = sst.Add(hugeText);
    EXPECT_EQ(sst.Text(huge), hugeText);
    EXPECT_EQ(sst.Text(sst.Add(u"after")), u"after");
    EXPECT_EQ(sst.Text(sst.Find(text(1))), text(1));
}

TEST(SharedStrings, RunsOfManyRichEntriesAndOfOneWithVeryManyRunsStayIntact)
{
    TSST sst;
    auto runsOf = [](uint32_t i, uint32_t count) {
        std::vector<TSSTRun> runs;
        for (uint32_t k = 0; k < count; ++k) runs.push_back({k, (i + k) % 9});
        return runs;
    };
    auto textOf = [](uint32_t i) {
        return u"rich " + std::u16string(1, char16_t(u'a' + i % 26)) + std::u16string(i / 26 + 1, u'x');
    };
    std::vector<uint32_t> slots;
    for (uint32_t i = 0; i < 30000; ++i) slots.push_back(sst.Add(textOf(i), runsOf(i, 3)));
    const std::u16string longText(70001, u'r');
    const auto manyRuns = runsOf(1, 70000);
    const uint32_t many = sst.Add(longText, manyRuns);
    const uint32_t after = sst.Add(u"after", runsOf(2, 2));
    for (uint32_t i = 0; i < 30000; i += 997) {
        const auto runs = sst.Runs(slots[i]);
        EXPECT_TRUE(std::ranges::equal(runs, runsOf(i, 3))) << i;
    }
    EXPECT_TRUE(std::ranges::equal(sst.Runs(many), manyRuns));
    EXPECT_TRUE(std::ranges::equal(sst.Runs(after), runsOf(2, 2)));
    EXPECT_EQ(sst.Find(textOf(29999), runsOf(29999, 3)), slots[29999]);
}

TEST(SharedStrings, AnEmptyTextCanBeTheFirstEntryAndReservingKeepsEntries)
{
    TSST sst;
    const uint32_t empty = sst.Add(u"");
    EXPECT_EQ(sst.Text(empty), u"");
    EXPECT_EQ(sst.Find(u""), empty);
    const uint32_t a = sst.Add(u"a");
    sst.Reserve(100000);
    EXPECT_EQ(sst.Find(u"a"), a);
    EXPECT_EQ(sst.Find(u""), empty);
    for (int i = 0; i < 1000; ++i)
        sst.Add(u"n" + std::u16string(1, char16_t(u'0' + i % 10)) + std::u16string(i / 10, u'x'));
    EXPECT_EQ(sst.Count(), 1002u);
}

TEST(SharedStrings, RandomAddsAndReleasesAgreeWithASimpleModel)
{
    // A small pool in a small table: long probe chains, wrap-around and many removals that shift
    // entries back, checked against a plain map and the last-freed-first slot order.
    std::mt19937 rng(5);
    TSST sst;
    std::map<std::u16string, std::pair<uint32_t, uint32_t>> model;  // text -> slot, count
    std::vector<uint32_t> freed;
    uint32_t slots = 0;
    auto textOf = [](uint32_t i) {
        return u"t" + std::u16string(i % 5, u'x') + char16_t(u'a' + i % 26) + char16_t(0x100 + i);
    };
    for (int step = 0; step < 20000; ++step) {
        const std::u16string text = textOf(rng() % 60);
        auto it = model.find(text);
        if (rng() % 2 || it == model.end()) {
            uint32_t expected;
            if (it != model.end()) {
                expected = it->second.first;
            } else if (!freed.empty()) {
                expected = freed.back();
                freed.pop_back();
            } else {
                expected = slots++;
            }
            ASSERT_EQ(sst.Add(text), expected) << step;
            auto& entry = model[text];
            entry = {expected, entry.second + 1};
        } else {
            sst.Release(it->second.first);
            if (--it->second.second == 0) {
                freed.push_back(it->second.first);
                model.erase(it);
            }
        }
        if (step % 97 == 0) {
            for (uint32_t i = 0; i < 60; ++i) {
                auto m = model.find(textOf(i));
                ASSERT_EQ(sst.Find(textOf(i)), m == model.end() ? TSST::kNoEntry : m->second.first) << step;
                if (m != model.end()) {
                    ASSERT_EQ(sst.RefCount(m->second.first), m->second.second);
                }
            }
        }
    }
    EXPECT_EQ(sst.Count(), model.size());
}

TEST(CellStore, IndexesBeyondTheLimitsFailWithoutChangingTheStore)
{
    TCellList list;
    TSST sst;
    struct TCase {
        uint32_t Row;
        uint16_t Col;
        int Error;
        std::string Message;
    };
    const TCase cases[] = {
        {0x100000, 0, adapter_error::InvalidRow, "Invalid Row (1048576)"},
        {0, 0x4000, adapter_error::InvalidColumn, "Invalid Column (16384)"},
    };
    for (const auto& c : cases) {
        try {
            list.SetCell(c.Row, TCell::MakeBlank(c.Col, 0), 255, sst);
            ADD_FAILURE() << c.Message;
        } catch (const TAdapterError& e) {
            EXPECT_EQ(e.Number(), c.Error);
            EXPECT_EQ(e.what(), c.Message);
        }
    }
    EXPECT_EQ(list.RowCount(), 0u);
    list.SetCell(0xFFFFF, TCell::MakeBlank(0x3FFF, 0), 255, sst);
    EXPECT_EQ(list.CellCount(), 1u);
}

// Rows of every size, grown, shrunk and moved with their list, keep their own cells.
TEST(CellStore, RowsOfAnySizeKeepTheirCellsThroughRemovalsMovesAndClear)
{
    TSST sst;
    TCellList list;
    const auto width = [](uint32_t row) { return static_cast<uint16_t>(row % 90 + 1); };
    for (uint32_t row = 0; row < 3000; ++row)
        for (uint16_t col = 0; col < width(row); ++col)
            list.SetCell(row, TCell::MakeNumber(col, 0, row * 1000.0 + col), 255, sst);
    for (uint32_t row = 0; row < 3000; row += 3)
        for (uint16_t col = 0; col < width(row); col += 2) list.RemoveCell(row, col, sst);
    for (uint32_t row = 0; row < 3000; row += 3)
        for (uint16_t col = 0; col < width(row); col += 2)
            list.SetCell(row, TCell::MakeNumber(col, 0, -1.0 * col), 255, sst);

    TCellList moved(std::move(list));
    TCellList assigned;
    assigned.SetCell(5, TCell::MakeNumber(1, 0, 1), 255, sst);
    assigned = std::move(moved);
    EXPECT_EQ(list.RowCount(), 0u);
    uint64_t cells = 0;
    for (uint32_t row = 0; row < 3000; ++row) {
        const TRow* entry = assigned.Row(row);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->Cells.size(), width(row)) << row;
        for (uint16_t col = 0; col < width(row); ++col) {
            const double expected = row % 3 == 0 && col % 2 == 0 ? -1.0 * col : row * 1000.0 + col;
            EXPECT_EQ(entry->Cells[col].Column, col);
            EXPECT_EQ(entry->Cells[col].Number, expected) << row << ' ' << col;
        }
        cells += width(row);
    }
    EXPECT_EQ(assigned.CellCount(), cells);

    assigned.Clear(sst);
    EXPECT_EQ(assigned.CellCount(), 0u);
    assigned.SetCell(2, TCell::MakeNumber(3, 0, 7), 255, sst);
    EXPECT_EQ(assigned.Find(2, 3)->Number, 7);
}
