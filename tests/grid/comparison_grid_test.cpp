#include "grid/comparison_grid.h"
#include "grid/text_measure.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

using namespace tablinor;

TEST(ComparisonGrid, StartsAsTheVisibleGrid)
{
    TComparisonGrid grid;
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.ColWidths(0), 64);
    EXPECT_EQ(grid.RowHeights(1), 22);
    EXPECT_EQ(grid.Font().family(), "Arial");
    EXPECT_EQ(grid.Font().pointSize(), 10);
    EXPECT_EQ(grid.FixedFont().family(), "Tahoma");
    EXPECT_EQ(grid.FixedFont().pointSize(), 8);
    EXPECT_TRUE(grid.FixedFont().bold());
    EXPECT_EQ(grid.GridLineColor(), 0x00C0C0C0u);
}

TEST(ComparisonGrid, CountRules)
{
    TComparisonGrid grid;
    grid.SetRowCount(1);  // not above FixedRows 1: FixedRows drops first
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    EXPECT_EQ(grid.FixedRows(), 1);

    grid.SetRowCount(-5);
    EXPECT_EQ(grid.RowCount(), 1);
    grid.SetColCount(0);
    EXPECT_EQ(grid.ColCount(), 1);

    grid.SetColCount(3);
    grid.SetFixedCols(2);
    grid.SetColCount(2);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.ColWidths(1), 64);  // new columns take the default width
}

TEST(ComparisonGrid, FixedCountsMustStayBelowCounts)
{
    TComparisonGrid grid;
    grid.SetColCount(2);
    try {
        grid.SetFixedRows(2);
        FAIL() << "no error";
    } catch (const TGridError& e) {
        EXPECT_STREQ(e.what(), "Fixed row count must be less than row count");
    }
    try {
        grid.SetFixedCols(2);
        FAIL() << "no error";
    } catch (const TGridError& e) {
        EXPECT_STREQ(e.what(), "Fixed column count must be less than column count");
    }
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
}

TEST(ComparisonGrid, CellsAndColoursOutsideTheGrid)
{
    TComparisonGrid grid;
    grid.SetColCount(2);
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {100, 100}};
    for (const auto& [c, r] : outside) {
        grid.SetCells(c, r, "x");
        grid.SetColors(c, r, 0x123456);
        grid.SetFontColors(c, r, 0x123456);
        EXPECT_EQ(grid.Cells(c, r), "") << c << "," << r;
        EXPECT_EQ(grid.Colors(c, r), std::nullopt);
        EXPECT_EQ(grid.FontColors(c, r), std::nullopt);
    }
    // A write outside is dropped, not kept for a later grow.
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cells(0, 2), "");
}

TEST(ComparisonGrid, CellTextsAreIndependent)
{
    TComparisonGrid grid;
    grid.SetColCount(4);
    grid.SetCells(2, 1, "middle");
    grid.SetCells(0, 1, "first");
    grid.SetCells(3, 1, "last");
    grid.SetCells(2, 1, "mid");
    grid.SetCells(0, 1, "");
    EXPECT_EQ(grid.Cells(0, 1), "");
    EXPECT_EQ(grid.Cells(1, 1), "");
    EXPECT_EQ(grid.Cells(2, 1), "mid");
    EXPECT_EQ(grid.Cells(3, 1), "last");
    EXPECT_EQ(grid.Cells(2, 0), "");
    grid.SetColors(3, 1, 0x00ECECEC);
    grid.SetColors(3, 1, std::nullopt);
    EXPECT_EQ(grid.Colors(3, 1), std::nullopt);
    grid.SetColors(1, 1, 0);
    EXPECT_EQ(grid.Colors(1, 1), TCellColor(0));  // black is a colour, not none
}

TEST(ComparisonGrid, ShrinkAndGrowLeavesNothingBehind)
{
    TComparisonGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            grid.SetCells(c, r, "old");
            grid.SetColors(c, r, 0x00ECECEC);
            grid.SetFontColors(c, r, 0x00FFFFFF);
        }
    grid.SetRowCount(1);
    grid.SetColCount(1);
    grid.SetRowCount(4);
    grid.SetColCount(3);
    EXPECT_EQ(grid.Cells(0, 0), "old");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            if (r == 0 && c == 0) continue;
            EXPECT_EQ(grid.Cells(c, r), "") << c << "," << r;
            EXPECT_EQ(grid.Colors(c, r), std::nullopt);
            EXPECT_EQ(grid.FontColors(c, r), std::nullopt);
        }
}

TEST(ComparisonGrid, ClearAllEmptiesTextsKeepsCountsAndColours)
{
    TComparisonGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(5);
    grid.SetCells(2, 4, "x");
    grid.SetCells(0, 0, "t");
    grid.SetColors(2, 4, 0x11);
    grid.ClearAll();
    EXPECT_EQ(grid.Cells(2, 4), "");
    EXPECT_EQ(grid.Cells(0, 0), "");
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Colors(2, 4), TCellColor(0x11));
}

TEST(ComparisonGrid, UpdateBracketNotifiesOnceAtTheOutermostClose)
{
    TComparisonGrid grid;
    std::vector<TGridChange> changes;
    grid.SetOnChanged([&](const TGridChange& change) { changes.push_back(change); });

    grid.SetColors(0, 1, 0x10);  // outside a bracket: only that cell
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].Whole);
    EXPECT_EQ(changes[0].Col, 0);
    EXPECT_EQ(changes[0].Row, 1);

    changes.clear();
    grid.BeginUpdate();
    grid.BeginUpdate();
    grid.SetRowCount(10);
    grid.SetCells(0, 5, "a");
    grid.EndUpdate();
    EXPECT_TRUE(changes.empty());
    grid.EndUpdate();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].Whole);

    changes.clear();
    grid.BeginUpdate();
    grid.EndUpdate();  // nothing changed, nothing to redraw
    grid.EndUpdate();  // unbalanced close is harmless
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(grid.UpdateCount(), 0);
}

TEST(ComparisonGrid, BorderRule)
{
    TComparisonGrid grid;
    bool loading = false;
    grid.SetOnGetCellBorder(ComparisonBorderRule(loading));
    grid.SetColCount(4);
    grid.SetRowCount(6);
    const TCellBorder heavy{true, 2, 0x00000000};
    const TCellBorder none{};
    grid.SetColors(3, 0, 0x00ECECEC);  // title row differs from row 1
    grid.SetColors(3, 3, 0x00ECECEC);  // none above, grey here
    // row 4 none under grey; row 5 none under none; row 2 none under none.
    struct Case {
        int row;
        TCellBorder expected;
    } cases[] = {{0, none}, {1, none}, {2, none}, {3, heavy}, {4, heavy}, {5, none}};
    for (const Case& c : cases) EXPECT_EQ(grid.CellBorder(3, c.row), c.expected) << "row " << c.row;

    loading = true;
    EXPECT_EQ(grid.CellBorder(3, 3), none);
    loading = false;
    EXPECT_EQ(grid.EffectiveLook(3, 4).Border, heavy);
}

TEST(ComparisonGrid, EffectiveLook)
{
    TComparisonGrid grid;
    grid.SetColCount(3);
    grid.SetFont("Verdana", 12, 0x00585858);
    grid.SetColors(1, 1, 0x0014BEFF);
    grid.SetFontColors(1, 1, 0x00FFFFFF);
    grid.SetColors(1, 0, 0x0014BEFF);  // ignored for a title cell

    const TCellLook title = grid.EffectiveLook(1, 0);
    EXPECT_TRUE(title.Fixed);
    EXPECT_EQ(title.Font, grid.FixedFont());
    EXPECT_EQ(title.Background, grid.FixedColor());
    EXPECT_EQ(title.FontColor, grid.FixedFontColor());

    const TCellLook coloured = grid.EffectiveLook(1, 1);
    EXPECT_FALSE(coloured.Fixed);
    EXPECT_EQ(coloured.Font.family(), "Verdana");
    EXPECT_EQ(coloured.Font.pointSize(), 12);
    EXPECT_EQ(coloured.Background, 0x0014BEFFu);
    EXPECT_EQ(coloured.FontColor, 0x00FFFFFFu);

    const TCellLook plain = grid.EffectiveLook(2, 1);
    EXPECT_EQ(plain.Background, grid.Color());
    EXPECT_EQ(plain.FontColor, 0x00585858u);

    grid.SetFixedCols(1);
    EXPECT_TRUE(grid.EffectiveLook(0, 1).Fixed);
}

namespace {

int Advance(QFont font, const QString& text, bool bold = false)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    font = ScreenFont(font);
    font.setBold(bold || font.bold());
    return QFontMetrics(font, &device).horizontalAdvance(text);
}

}  // namespace

TEST(ComparisonGrid, AutoSizeMeasuresCellsAsDrawn)
{
    TComparisonGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    const QString word = QStringLiteral("Mississippi");
    grid.SetCells(0, 1, "<B><FONT color=\"#C3001E\">" + word + "</FONT></B>");
    grid.SetCells(1, 0, "Title of column one");
    grid.SetCells(1, 2, "short");
    grid.SetCells(2, 1, "ab&amp;cd");
    grid.AutoSizeColumns(true, 5);

    const int boldWord = Advance(grid.Font(), word, true);
    EXPECT_GT(boldWord, Advance(grid.Font(), word));  // measured bold, not plain
    EXPECT_EQ(grid.ColWidths(0), boldWord + 13);
    EXPECT_EQ(grid.ColWidths(1), Advance(grid.FixedFont(), "Title of column one") + 13);
    EXPECT_EQ(grid.ColWidths(2), Advance(grid.Font(), "ab&cd") + 13);

    TComparisonGrid empty;
    empty.AutoSizeColumns(true, 5);
    EXPECT_EQ(empty.ColWidths(0), 13);
}

TEST(ComparisonGrid, AutoSizeCanLeaveTitleColumns)
{
    TComparisonGrid grid;
    grid.SetColCount(2);
    grid.SetFixedCols(1);
    grid.SetCells(0, 1, "a long text in a title column");
    grid.SetCells(1, 1, "x");
    grid.AutoSizeColumns(false, 0);
    EXPECT_EQ(grid.ColWidths(0), 64);
    EXPECT_EQ(grid.ColWidths(1), Advance(grid.Font(), "x") + 8);
}

TEST(TextMeasure, AgreesWithWholeStringMeasurement)
{
    const QString texts[] = {
        "AVATAR To Wa Ty",  // kerning pairs
        "10410 3.50 17.50 Brûlerie Mézières",
        "Ελληνικά и кириллица",
        "e\u0301 combining accent",
        "soft\u00ADhyphen",
        "数据比较 mixed",
        "مرحبا",
        "tab\there",
    };
    for (const QFont& font : {TComparisonGrid().Font(), TComparisonGrid().FixedFont(), QFont("DejaVu Serif", 11)}) {
        TTextMeasure measure(font);
        for (const QString& text : texts)
            EXPECT_EQ(measure.Width(text), Advance(font, text))
                << text.toStdString() << " in " << font.family().toStdString();
    }
}

// A text whose only markup is character references is measured line by line after decoding.
TEST(TextMeasure, MeasuresReferencesDecodedLineByLine)
{
    const struct {
        const char* text;
        QStringList lines;  // as drawn
    } cases[] = {
        {"a&amp;b", {"a&b"}},
        {"a&amp;b\nlonger &lt;line&gt;", {"a&b", "longer <line>"}},
        {"x&#10;wide wide", {"x", "wide wide"}},
        {"&nbsp;&nbsp;caf&eacute; &amp;", {u"\u00A0\u00A0caf\u00E9 &"_qs}},
        {"a &lt; b < c", {"a < b < c"}},  // a lone "<" is no tag
    };
    const QFont font = TComparisonGrid().Font();
    TTextMeasure measure(font);
    for (const auto& c : cases) {
        int widest = 0;
        for (const QString& line : c.lines) widest = std::max(widest, Advance(font, line));
        EXPECT_EQ(measure.Width(QString::fromUtf8(c.text)), widest) << c.text;
    }
}
