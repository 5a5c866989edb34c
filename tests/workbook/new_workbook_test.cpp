#include <gtest/gtest.h>

#include "facade/xls_file.h"
#include "workbook/new_workbook.h"
#include "workbook/number_format/builtin_formats.h"

using namespace varnex;

// Walks the whole state of a new workbook: a reader of the stored empty workbook must give the same.
TEST(NewWorkbook, GlobalsHoldTheStoredEmptyWorkbook)
{
    TXlsFile xls(1, false);
    const TWorkbookGlobals& g = xls.Workbook().Globals;

    ASSERT_EQ(g.Fonts.Count(), 4);
    for (int p = 0; p < 4; ++p) {
        const TFontRecord& font = g.Fonts.AtPosition(p);
        EXPECT_EQ(font.Font, TFlxFont{}) << p;
        EXPECT_EQ(font.Font.Name, u"Arial");
        EXPECT_EQ(font.Font.Size20, 200);
        EXPECT_FALSE(font.Reusable);
    }

    std::vector<int> ids;
    for (const auto& [id, code] : g.NumberFormats.Defined()) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{5, 6, 7, 8, 41, 42, 43, 44}));
    EXPECT_EQ(g.NumberFormats.Code(5), u"#,##0\\ \"\u20AC\";\\-#,##0\\ \"\u20AC\"");
    EXPECT_EQ(g.NumberFormats.Code(43),
              u"_-* #,##0.00\\ _\u20AC_-;\\-* #,##0.00\\ _\u20AC_-;_-* \"-\"??\\ _\u20AC_-;_-@_-");

    ASSERT_EQ(g.Borders.Count(), 1);
    EXPECT_EQ(g.Borders[0], TFlxBorders{});
    ASSERT_EQ(g.Fills.Count(), 1);
    EXPECT_EQ(g.Fills[0], TFlxFillPattern{});

    ASSERT_EQ(g.StyleXFs.Count(), 20);
    struct TStyleCase {
        int Index, Font, Format;
        bool LinkedFormat, LinkedFont;
    };
    const TStyleCase styleCases[] = {
        {0, 0, 0, true, true},    {1, 1, 0, false, true},   {2, 1, 0, false, true},   {3, 2, 0, false, true},
        {4, 2, 0, false, true},   {5, 0, 0, false, true},   {14, 0, 0, false, true},  {15, 1, 43, true, false},
        {16, 1, 41, true, false}, {17, 1, 44, true, false}, {18, 1, 42, true, false}, {19, 1, 9, true, false},
    };
    for (const auto& c : styleCases) {
        const TXFRecord& xf = g.StyleXFs[c.Index];
        EXPECT_TRUE(xf.IsStyle) << c.Index;
        EXPECT_EQ(xf.Parent, kStyleParent) << c.Index;
        EXPECT_EQ(xf.FontIndex, c.Font) << c.Index;
        EXPECT_EQ(xf.FormatId, c.Format) << c.Index;
        EXPECT_EQ(xf.LinkedStyle.LinkedNumericFormat, c.LinkedFormat) << c.Index;
        EXPECT_EQ(xf.LinkedStyle.LinkedFont, c.LinkedFont) << c.Index;
        EXPECT_TRUE(xf.Locked);
        EXPECT_EQ(xf.VAlignment, TVFlxAlignment::Bottom);
    }

    ASSERT_EQ(g.CellXFs.Count(), 1);
    const TXFRecord& cell = g.CellXFs[0];
    EXPECT_FALSE(cell.IsStyle);
    EXPECT_EQ(cell.Parent, 0);
    EXPECT_EQ(cell.FontIndex, 0);
    EXPECT_EQ(cell.FormatId, 0);
    EXPECT_EQ(cell.BorderIndex, 0);
    EXPECT_EQ(cell.FillIndex, 0);
    EXPECT_EQ(cell.HAlignment, THFlxAlignment::General);
    EXPECT_TRUE(cell.Locked);
    EXPECT_FALSE(cell.Hidden);

    ASSERT_EQ(g.Styles.Count(), 20);
    struct TNamedCase {
        std::u16string Name;
        int XF, Builtin, Level;
        bool Unwritten;
    };
    const TNamedCase styles[] = {
        {u"Normal", 0, 0, 0xFF, false},    {u"Comma", 15, 3, 0xFF, false},        {u"Comma [0]", 16, 6, 0xFF, false},
        {u"Currency", 17, 4, 0xFF, false}, {u"Currency [0]", 18, 7, 0xFF, false}, {u"Percent", 19, 5, 0xFF, false},
        {u"RowLevel_1", 1, 1, 0, true},    {u"ColLevel_1", 2, 2, 0, true},        {u"RowLevel_2", 3, 1, 1, true},
        {u"ColLevel_7", 14, 2, 6, true},
    };
    for (const auto& s : styles) {
        int index = g.Styles.Find(s.Name);
        ASSERT_GE(index, 0) << std::string(s.Name.begin(), s.Name.end());
        const TStyleRecord& r = g.Styles[index];
        EXPECT_EQ(r.StyleXF, s.XF);
        EXPECT_EQ(r.BuiltinId, s.Builtin);
        EXPECT_EQ(r.Level, s.Level);
        EXPECT_EQ(r.Unwritten, s.Unwritten);
    }

    EXPECT_FALSE(g.Palette.Changed());
    const std::pair<int, uint32_t> palette[] = {{1, 0x000000},  {2, 0xFFFFFF},  {3, 0xFF0000}, {8, 0x00FFFF},
                                                {15, 0xC0C0C0}, {16, 0x808080}, {56, 0x333333}};
    for (const auto& [entry, rgb] : palette) EXPECT_EQ(g.Palette.Color(entry), rgb) << entry;
    EXPECT_EQ(g.SST.Count(), 0u);
    EXPECT_FALSE(g.Dates1904);
    EXPECT_TRUE(g.Names.empty());
    EXPECT_EQ(g.Country, 34);
}

TEST(NewWorkbook, TheSheetHoldsTheTemplateDefaults)
{
    TXlsFile xls(1, false);
    ASSERT_EQ(xls.Workbook().SheetCount(), 1);
    EXPECT_EQ(xls.Workbook().Globals.Sheets[0].Name, u"Sheet1");
    EXPECT_EQ(xls.Workbook().Globals.Sheets[0].Visible, TXlsSheetVisible::Visible);
    const TSheet& sheet = xls.Workbook().Sheet(0);
    EXPECT_EQ(sheet.SheetType(), TSheetType::Worksheet);
    EXPECT_EQ(sheet.DefaultRowHeight, 255);
    EXPECT_EQ(sheet.DefaultColWidth, 10);
    EXPECT_EQ(sheet.Cells.RowCount(), 0u);
    EXPECT_TRUE(sheet.Columns.Items().empty());
    EXPECT_TRUE(sheet.Window.ShowGridLines);
    EXPECT_TRUE(sheet.Window.TabSelected);
    EXPECT_EQ(sheet.Window.Options, 0x06B6);
    EXPECT_EQ(sheet.Options.WsBool, 0x04C1);
    EXPECT_TRUE(sheet.Options.OutlineSummaryRowsBelow);
    EXPECT_TRUE(sheet.PageSetup.Header.empty());
    EXPECT_EQ(sheet.PageSetup.Setup.Scale, 255);
    EXPECT_EQ(sheet.PageSetup.Setup.Options, TPrinterSetup::kNoPrinterSettings);
    EXPECT_LT(sheet.PageSetup.LeftMargin, 0);
    EXPECT_FALSE(xls.PrintLandscape());
}

TEST(NewWorkbook, NewFileReplacesTheWholeModel)
{
    TXlsFile xls(1, false);
    xls.SetCellValue(1, 1, TRichString(u"text"));
    TFlxFormat f = xls.GetFormat(0);
    f.Format = u"0.000";
    xls.AddFormat(f);
    xls.SetColorPalette(3, 0x010203);
    xls.SetStandardProperty(2, u"title");
    xls.NewFile(1);
    const TWorkbookGlobals& g = xls.Workbook().Globals;
    EXPECT_EQ(g.SST.Count(), 0u);
    EXPECT_EQ(g.CellXFs.Count(), 1);
    EXPECT_EQ(g.Fonts.Count(), 4);
    EXPECT_FALSE(g.Palette.Changed());
    EXPECT_TRUE(xls.GetStandardProperty(2).empty());
    EXPECT_EQ(xls.GetCellValue(1, 1).Kind, TCellType::Empty);
    // The format cache went with the old model.
    EXPECT_EQ(xls.AddFormat(f), 1);
    EXPECT_EQ(g.NumberFormats.Find(u"0.000"), 164);
}

TEST(BuiltinFormats, TableAndLookup)
{
    const std::pair<int, std::u16string_view> cases[] = {
        {0, u""},
        {1, u"0"},
        {4, u"#,##0.00"},
        {13, u"# ?\?/??"},
        {22, u"m/d/yyyy h:mm"},
        {38, u"#,##0_);[Red](#,##0)"},
        {46, u"[h]:mm:ss"},
        {49, u"@"},
        {5, u""},
        {30, u""},
        {50, u""},
    };
    for (const auto& [id, code] : cases) EXPECT_EQ(BuiltinFormatCode(id), code) << id;
    EXPECT_EQ(BuiltinFormatId(u"0.00%"), 10);
    EXPECT_EQ(BuiltinFormatId(u""), 0);
    EXPECT_EQ(BuiltinFormatId(u"0.0"), -1);
    EXPECT_EQ(BuiltinFormatCode(14), ShortDatePattern());
}
