#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/errors.h"
#include "facade/xls_file.h"
#include "support/engine_error.h"

using namespace varnex;

TEST(Formats, SameFormatSharesOneEntryAndAChangedFontReusesBordersAndFills)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.FillPattern.Pattern = TFlxPatternStyle::Solid;
    f.FillPattern.FgColor = TExcelColor::FromRGB(0xFFCC00);
    f.Borders.Left.Style = TFlxBorderStyle::Thin;
    f.Borders.Left.Color = TExcelColor::FromRGB(0x123456);
    int first = xls.AddFormat(f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(xls.AddFormat(f), first);
    const TWorkbookGlobals& g = xls.Workbook().Globals;
    int borders = g.Borders.Count(), fills = g.Fills.Count();

    f.Font.Color = TExcelColor::FromRGB(0x0000FF);
    int second = xls.AddFormat(f);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(g.Borders.Count(), borders);
    EXPECT_EQ(g.Fills.Count(), fills);
    EXPECT_EQ(g.CellXFs[first].BorderIndex, g.CellXFs[second].BorderIndex);
    EXPECT_EQ(g.CellXFs[first].FillIndex, g.CellXFs[second].FillIndex);
    TFlxFormat stored = xls.GetFormat(second);
    EXPECT_EQ(stored.Font, f.Font);
    EXPECT_EQ(stored.Borders, f.Borders);
    EXPECT_EQ(stored.FillPattern.FgColor, f.FillPattern.FgColor);
}

TEST(Formats, AutomaticColoursOfTheWrongKindAreNormalised)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.Font.Color = TExcelColor::Automatic(TAutomaticColor::Foreground);
    f.Borders.Top.Style = TFlxBorderStyle::Thick;
    f.Borders.Top.Color = TExcelColor::Automatic(TAutomaticColor::Background);
    f.FillPattern.Pattern = TFlxPatternStyle::Solid;
    f.FillPattern.FgColor = TExcelColor::Automatic(TAutomaticColor::Foreground);
    f.FillPattern.BgColor = TExcelColor::Automatic(TAutomaticColor::Background);
    const TFlxFormat before = f;
    TFlxFormat stored = xls.GetFormat(xls.AddFormat(f));
    EXPECT_EQ(f, before) << "the caller's record is not changed";
    EXPECT_EQ(stored.Font.Color, TExcelColor::Automatic(TAutomaticColor::DefaultForeground));
    EXPECT_EQ(stored.Borders.Top.Color, TExcelColor::Automatic(TAutomaticColor::Foreground));
    EXPECT_EQ(stored.FillPattern.FgColor, TExcelColor::Automatic(TAutomaticColor::Background));
    EXPECT_EQ(stored.FillPattern.BgColor, TExcelColor::Automatic(TAutomaticColor::Foreground));

    // A format differing only in the kind of an automatic colour is the same format.
    TFlxFormat g = xls.GetFormat(0);
    g.Font.Color = TExcelColor::Automatic(TAutomaticColor::Automatic);
    TFlxFormat h = g;
    h.Font.Color = TExcelColor::Automatic(TAutomaticColor::TooltipText);
    EXPECT_EQ(xls.AddFormat(g), xls.AddFormat(h));
}

TEST(Formats, GradientFillsTakeTheFirstStopAndNeedAGradient)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.FillPattern.Pattern = TFlxPatternStyle::Gradient;
    int formats = xls.Workbook().Globals.CellXFs.Count();
    EXPECT_ENGINE_ERROR(xls.AddFormat(f), adapter_error::GradientWithoutData);
    EXPECT_EQ(xls.Workbook().Globals.CellXFs.Count(), formats);
    auto gradient = std::make_shared<TExcelGradient>();
    gradient->Angle = 90;
    gradient->Stops = {{0.0, TExcelColor::FromRGB(0x112233)}, {1.0, TExcelColor::FromRGB(0xFFFFFF)}};
    f.FillPattern.Gradient = gradient;
    TFlxFormat stored = xls.GetFormat(xls.AddFormat(f));
    EXPECT_EQ(stored.FillPattern.FgColor, TExcelColor::FromRGB(0x112233));
    EXPECT_EQ(stored.FillPattern.BgColor, TExcelColor::Automatic(TAutomaticColor::Foreground));
    ASSERT_TRUE(stored.FillPattern.Gradient);
    EXPECT_EQ(*stored.FillPattern.Gradient, *gradient);
}

TEST(Formats, StyleFormatsAreRefused)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.IsStyle = true;
    EXPECT_ENGINE_ERROR(xls.AddFormat(f), core_error::StyleInAddFormat);
}

TEST(Formats, NumberFormatIds)
{
    TXlsFile xls(1, false);
    struct TCase {
        std::u16string Code;
        int Id;
    };
    const TCase cases[] = {
        {u"", 0},
        {u"0.00", 2},
        {u"@", 49},
        {u"0.000", 164},
        {u"#,##0.000", 165},
        {u"0.000", 164},
        {xls.Workbook().Globals.NumberFormats.Code(44), 44},  // the workbook's own currency format
    };
    for (const auto& c : cases) {
        TFlxFormat f = xls.GetFormat(0);
        f.Format = c.Code;
        int index = xls.AddFormat(f);
        EXPECT_EQ(xls.Workbook().Globals.CellXFs[index].FormatId, c.Id);
        EXPECT_EQ(xls.GetFormat(index).Format, c.Code);
    }
}

TEST(Formats, ParentStyleByNameDefaultsToNormal)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.Parent = u"Percent";
    EXPECT_EQ(xls.Workbook().Globals.CellXFs[xls.AddFormat(f)].Parent, 19);
    f.Parent = u"No such style";
    int unknown = xls.AddFormat(f);
    EXPECT_EQ(xls.Workbook().Globals.CellXFs[unknown].Parent, 0);
    EXPECT_EQ(xls.GetFormat(unknown).Parent, u"Normal");
}

TEST(Formats, LinkAutomaticallyComparesEachGroupWithTheParent)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.LinkedStyle = TLinkedStyle{};
    f.LinkedStyle.LinkAutomatically = true;
    f.HAlignment = THFlxAlignment::Center;
    const TXFRecord& xf = xls.Workbook().Globals.CellXFs[xls.AddFormat(f)];
    EXPECT_TRUE(xf.LinkedStyle.LinkedNumericFormat);
    EXPECT_FALSE(xf.LinkedStyle.LinkedFont) << "AddFont never returns the parent's stored font";
    EXPECT_FALSE(xf.LinkedStyle.LinkedAlignment);
    EXPECT_TRUE(xf.LinkedStyle.LinkedBorder);
    EXPECT_TRUE(xf.LinkedStyle.LinkedFill);
    EXPECT_TRUE(xf.LinkedStyle.LinkedProtection);
}

TEST(Formats, GetFormatOutsideTheListGivesFormatZero)
{
    TXlsFile xls(1, false);
    for (int index : {-1, 100000}) EXPECT_EQ(xls.GetFormat(index), xls.GetFormat(0));
    TFlxFormat zero = xls.GetFormat(0);
    EXPECT_EQ(zero.Font.Name, u"Arial");
    EXPECT_EQ(zero.Font.Size20, 200);
    EXPECT_EQ(zero.Font.Color, TExcelColor::Automatic(TAutomaticColor::DefaultForeground));
    EXPECT_EQ(zero.VAlignment, TVFlxAlignment::Bottom);
    EXPECT_TRUE(zero.Locked);
    EXPECT_EQ(zero.Parent, u"Normal");
    EXPECT_EQ(zero.FillPattern.Pattern, TFlxPatternStyle::None);
}

TEST(Fonts, StoredFontsAreNotReusedAndIndexFourIsSkipped)
{
    TXlsFile xls(1, false);
    TFlxFont arial;  // equal to the four stored fonts
    EXPECT_EQ(xls.AddFont(arial), 5);
    EXPECT_EQ(xls.AddFont(arial), 5);
    TFlxFont bold = arial;
    bold.Style = TFlxFontStyles::Bold;
    EXPECT_EQ(xls.AddFont(bold), 6);
    const TFontRecordList& fonts = xls.Workbook().Globals.Fonts;
    EXPECT_EQ(fonts.Count(), 6);
    EXPECT_EQ(fonts.ByIndex(6).Font, bold);
    EXPECT_EQ(TFontRecordList::PositionOfIndex(6), 5);
}

TEST(Colors, AutomaticKindsAndBuilders)
{
    const std::pair<TAutomaticColor, int> biff[] = {
        {TAutomaticColor::DefaultForeground, 0x7FFF},
        {TAutomaticColor::Foreground, 64},
        {TAutomaticColor::Background, 65},
        {TAutomaticColor::ChartForeground, 77},
        {TAutomaticColor::ChartBackground, 78},
        {TAutomaticColor::ChartNeutralLine, 79},
        {TAutomaticColor::TooltipText, 81},
        {TAutomaticColor::Automatic, 127},
    };
    for (const auto& [kind, number] : biff) {
        EXPECT_EQ(AutomaticColorBiffNumber(kind), number);
        EXPECT_EQ(AutomaticColorFromBiffNumber(number), kind);
    }
    EXPECT_EQ(TExcelColor::FromIndex(57), TExcelColor::Automatic(TAutomaticColor::Foreground));
    EXPECT_EQ(TExcelColor::FromIndex(3).ColorType, TColorType::Indexed);
    EXPECT_EQ(TExcelColor::FromRGB(0x102030, 5.0).Tint, 1.0);
    EXPECT_EQ(TExcelColor::FromRGB(0x102030, NAN).Tint, -1.0);
    EXPECT_TRUE(TExcelColor::FromSystemColor(0x1FFFFFFF).IsEmpty());
    EXPECT_EQ(TExcelColor::FromSystemColor(0x00332211).RGB, 0x112233u);
    EXPECT_ENGINE_ERROR(TExcelColor::FromTheme(12), core_error::InvalidColorValue);
}

TEST(Palette, NearestColourWithoutUsedEntries)
{
    TXlsFile xls(1, false);
    EXPECT_EQ(xls.NearestColorIndex(0xFF0000), 3);
    EXPECT_EQ(xls.NearestColorIndex(0x000000), 1);
    EXPECT_EQ(xls.NearestColorIndex(0xFE0101), 3);
    EXPECT_EQ(xls.NearestColorIndex(0x0000FF), 5);  // the first of two equal entries
    EXPECT_FALSE(xls.Workbook().Globals.Palette.Changed());
}

TEST(Palette, NearestColourTakesOverTheNearestUnusedEntry)
{
    TXlsFile xls(1, false);
    std::vector<bool> used(57, false);
    used[1] = used[2] = true;
    const uint32_t wanted = 0x7A1F3D;
    int entry = xls.NearestColorIndex(wanted, used);
    EXPECT_GE(entry, 3);
    EXPECT_EQ(xls.GetColorPalette(entry), wanted);
    EXPECT_TRUE(used[entry]);
    EXPECT_TRUE(xls.Workbook().Globals.Palette.Changed());
    EXPECT_EQ(xls.NearestColorIndex(wanted, used), entry);
    EXPECT_EQ(xls.NearestColorIndex(wanted), entry);

    // With every entry used the nearest entry is returned unchanged.
    std::vector<bool> all(57, true);
    TXlsFile other(1, false);
    EXPECT_EQ(other.NearestColorIndex(0xFE0000, all), 3);
    EXPECT_EQ(other.GetColorPalette(3), 0xFF0000u);
}

TEST(Palette, DistanceKeepsColoursOnTheirSideOfTheGreyAxis)
{
    // A dark greenish grey must not land on a reddish entry even when that one is closer in lightness.
    TLabColor wanted = RgbToLab(0x556655);
    for (int entry = 1; entry <= 56; ++entry) {
        TLabColor e = RgbToLab(StandardPaletteColor(entry));
        double d = LabDistance(wanted, e);
        if (wanted.A * e.A <= 0) {
            EXPECT_GE(d, 100000 * (wanted.A - e.A) * (wanted.A - e.A)) << entry;
        }
    }
    TLabColor white = RgbToLab(0xFFFFFF);
    EXPECT_NEAR(white.L, 100.0, 0.01);
    EXPECT_NEAR(white.A, 0.0, 0.01);
}

TEST(Palette, SetColorPaletteChecksTheEntry)
{
    TXlsFile xls(1, false);
    for (int bad : {0, 57}) {
        try {
            xls.SetColorPalette(bad, 0x123456);
            FAIL();
        } catch (const TAdapterError& e) {
            EXPECT_EQ(e.Number(), adapter_error::TooManyEntries);
            EXPECT_EQ(e.what(),
                      "Too many entries for this kind of record (" + std::to_string(bad) + " out of a maximum of 56)");
        }
    }
    xls.SetColorPalette(56, 0x123456);
    EXPECT_EQ(xls.GetColorPalette(56), 0x123456u);
}

TEST(Palette, UsedColoursComeFromIndexedColoursOfCellFormats)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.Font.Color = TExcelColor::FromIndex(10);
    f.Borders.Left.Color = TExcelColor::FromIndex(11);  // style None: not counted
    f.Borders.Right.Style = TFlxBorderStyle::Thin;
    f.Borders.Right.Color = TExcelColor::FromIndex(12);
    f.FillPattern.Pattern = TFlxPatternStyle::Solid;
    f.FillPattern.FgColor = TExcelColor::FromIndex(13);
    f.FillPattern.BgColor = TExcelColor::FromIndex(14);  // solid: background not counted
    xls.AddFormat(f);
    f.FillPattern.Pattern = TFlxPatternStyle::DarkGrid;
    f.FillPattern.BgColor = TExcelColor::FromIndex(15);
    f.Font.Color = TExcelColor::FromRGB(0x00FF00);
    xls.AddFormat(f);
    std::vector<bool> used = xls.GetUsedPaletteColors();
    ASSERT_EQ(used.size(), 57u);
    std::vector<int> marked;
    for (int i = 1; i <= 56; ++i)
        if (used[i]) marked.push_back(i);
    EXPECT_EQ(marked, (std::vector<int>{10, 12, 13, 15}));
}

TEST(Formats, RepeatedAddFormatCreatesOneEntry)
{
    TXlsFile xls(1, false);
    TFlxFormat f = xls.GetFormat(0);
    f.Font.Style = TFlxFontStyles::Bold;
    int first = xls.AddFormat(f);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(xls.AddFormat(f), first);
    EXPECT_EQ(xls.Workbook().Globals.CellXFs.Count(), 2);
    EXPECT_EQ(xls.Workbook().Globals.Fonts.Count(), 5);
}

TEST(Formats, AddedAndExpandedFormatsBelongToTheirWorkbook)
{
    TXlsFile xls(1, false);
    TFlxFormat red = xls.GetFormat(0), blue = red;
    red.Font.Color = TExcelColor::FromRGB(0xFF0000);
    blue.Font.Color = TExcelColor::FromRGB(0x0000FF);
    // Alternating, repeated and returning formats each keep their own index.
    const int r = xls.AddFormat(red), b = xls.AddFormat(blue);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(xls.AddFormat(red), r);
        EXPECT_EQ(xls.AddFormat(red), r);
        EXPECT_EQ(xls.AddFormat(blue), b);
    }
    EXPECT_EQ(xls.GetFormat(b).Font.Color, blue.Font.Color);

    // A new workbook starts with no formats added: blue, added first now, gets red's old index.
    xls.NewFile(1);
    EXPECT_EQ(xls.AddFormat(blue), r);
    EXPECT_EQ(xls.Workbook().Globals.CellXFs.Count(), 2);
    EXPECT_EQ(xls.GetFormat(r).Font.Color, blue.Font.Color);

    // A workbook read from text keeps none of the earlier formats, expanded ones included: here the
    // earlier format 0 has a bold font, as one read from a file may have.
    xls.NewFile(1);
    TXFRecord boldFirst = xls.Workbook().Globals.CellXFs[0];
    TFlxFont bold;
    bold.Style = TFlxFontStyles::Bold;
    boldFirst.FontIndex = xls.AddFont(bold);
    xls.Workbook().Globals.CellXFs.Clear();
    xls.Workbook().Globals.CellXFs.Append(boldFirst);
    ASSERT_EQ(xls.GetFormat(0).Font.Style, TFlxFontStyles::Bold);
    const int boldRed = xls.AddFormat(red);
    const auto path = std::filesystem::temp_directory_path() / "varnex_formats_test_cells.txt";
    std::ofstream(path) << "a\tb\n";
    xls.Open(FromUtf8(path.string()), TWorkbookFormat::Text, u'\t', 1, 1, {}, TTextEncoding::Default, false);
    std::filesystem::remove(path);
    EXPECT_EQ(xls.Workbook().Globals.CellXFs.Count(), 1);
    EXPECT_EQ(xls.GetFormat(0).Font.Style, TFlxFontStyles::None);
    EXPECT_EQ(xls.AddFormat(red), boldRed);
    EXPECT_EQ(xls.Workbook().Globals.CellXFs.Count(), 2);
}
