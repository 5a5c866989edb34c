#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/errors.h"
#include "xlsx/write/shared_strings_part.h"
#include "xlsx/write/style_elements.h"
#include "xlsx/write/styles_part.h"
#include "xlsx_package_support.h"
#include "xlsx_test_support.h"

namespace varnex {
namespace {

using testing::Body;
using testing::SaveToMemory;

std::string ToXml(const std::function<void(TXmlWriter&)>& write)
{
    TMemoryStream out;
    TXmlWriter xml(out);
    write(xml);
    xml.Flush();
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

bool Contains(const std::string& haystack, const std::string& needle)
{
    return haystack.find(needle) != std::string::npos;
}

TEST(StyleElements, Colors)
{
    TExcelColor alpha = TExcelColor::FromRGB(0x123456);
    alpha.RGB = 0x7F123456;
    const std::pair<TExcelColor, std::string> cases[] = {
        {TExcelColor::Automatic(TAutomaticColor::DefaultForeground), "<color auto=\"1\" />"},
        {TExcelColor::FromRGB(0xC3, 0x00, 0x1E), "<color rgb=\"FFC3001E\" />"},
        {TExcelColor::FromRGB(0x0000FF), "<color rgb=\"FF0000FF\" />"},
        {alpha, "<color rgb=\"7F123456\" />"},
        {TExcelColor::FromTheme(4, -0.25), "<color tint=\"-0.25\" theme=\"4\" />"},
        {TExcelColor::FromIndex(2), "<color indexed=\"9\" />"},
    };
    for (const auto& [color, xml] : cases)
        EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteColor(x, "color", color); }), xml);
}

TEST(StyleElements, FontChildrenInFixedOrder)
{
    TFlxFont font;
    font.Name = u"Courier New";
    font.Size20 = 230;
    font.Color = TExcelColor::FromRGB(0xFF0000);
    font.Style = TFlxFontStyles::Bold | TFlxFontStyles::Italic | TFlxFontStyles::StrikeOut |
                 TFlxFontStyles::Superscript | TFlxFontStyles::Subscript | TFlxFontStyles::Outline |
                 TFlxFontStyles::Shadow | TFlxFontStyles::Condense | TFlxFontStyles::Extend;
    font.Underline = TFlxUnderline::DoubleAccounting;
    font.Family = 3;
    font.CharSet = 1;
    font.Scheme = TFontScheme::Minor;
    const std::string children =
        "<b /><i /><strike /><condense /><extend /><outline /><shadow /><u val=\"doubleAccounting\" />"
        "<vertAlign val=\"subscript\" /><sz val=\"11.5\" /><color rgb=\"FFFF0000\" />";
    const std::string tail = " val=\"Courier New\" /><family val=\"3\" /><charset val=\"1\" /><scheme val=\"minor\" />";
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteFontChildren(x, font, false); }), children + "<name" + tail);
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteFontChildren(x, font, true); }), children + "<rFont" + tail);

    TFlxFont plain;
    plain.Underline = TFlxUnderline::Single;
    plain.Style = TFlxFontStyles::Superscript;
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteFontChildren(x, plain, false); }),
              "<u /><vertAlign val=\"superscript\" /><sz val=\"10\" /><color auto=\"1\" /><name val=\"Arial\" />");
}

TEST(StyleElements, FillsAndBorders)
{
    TFlxFillPattern gray;
    gray.Pattern = TFlxPatternStyle::Gray125;
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteFill(x, gray); }),
              "<fill><patternFill patternType=\"gray125\" /></fill>");
    TFlxFillPattern solid;
    solid.Pattern = TFlxPatternStyle::Solid;
    solid.FgColor = TExcelColor::FromRGB(0xFFFF00);
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteFill(x, solid); }),
              "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\" /></patternFill></fill>");

    TFlxBorders b;
    b.DiagonalStyle = TFlxDiagonalBorder::Both;
    b.Top.Style = TFlxBorderStyle::Thin;
    b.Top.Color = TExcelColor::FromRGB(0x000000);
    b.Diagonal.Style = TFlxBorderStyle::SlantDashDot;
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteBorder(x, b); }),
              "<border diagonalDown=\"1\" diagonalUp=\"1\"><left /><right /><top style=\"thin\"><color "
              "rgb=\"FF000000\" /></top>"
              "<bottom /><diagonal style=\"slantDashDot\"><color auto=\"1\" /></diagonal></border>");
}

TEST(StyleElements, XfApplyAttributesAlignmentAndProtection)
{
    TXFRecord cell;
    cell.FormatId = 164;
    cell.BorderIndex = 2;
    cell.Parent = 0;
    cell.HAlignment = THFlxAlignment::Center;
    cell.VAlignment = TVFlxAlignment::Top;
    cell.WrapText = true;
    cell.Locked = false;
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteXf(x, cell, 5, 3, false); }),
              "<xf applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\" "
              "applyProtection=\"1\" fontId=\"5\" numFmtId=\"164\" fillId=\"3\" borderId=\"2\" xfId=\"0\">"
              "<alignment horizontal=\"center\" vertical=\"top\" wrapText=\"1\" /><protection locked=\"0\" /></xf>");

    TXFRecord style;
    style.IsStyle = true;
    style.LinkedStyle = {false, true, true, true, true, true, true};
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteXf(x, style, 0, 0, true); }),
              "<xf fontId=\"0\" numFmtId=\"0\" fillId=\"0\" borderId=\"0\" />");
    style.LinkedStyle.LinkedFill = false;
    EXPECT_EQ(ToXml([&](TXmlWriter& x) { xlsxw::WriteXf(x, style, 0, 0, true); }),
              "<xf applyFill=\"0\" fontId=\"0\" numFmtId=\"0\" fillId=\"0\" borderId=\"0\" />");
}

TEST(StylesPart, FontIdsSkipIndexFourAndFillsKeepGray125Second)
{
    TXlsFile file(1, true);
    TFlxFormat f = file.GetFormat(0);
    f.Font.Style = TFlxFontStyles::Bold;
    f.FillPattern.Pattern = TFlxPatternStyle::Solid;
    f.FillPattern.FgColor = TExcelColor::FromRGB(0x00FF00);
    const int xf = file.AddFormat(f);
    file.SetCellValue(1, 1, TCellValue::FromNumber(1), xf);
    const TWorkbookGlobals& g = file.Workbook().Globals;
    ASSERT_EQ(g.CellXFs[xf].FontIndex, 5);
    EXPECT_EQ(xlsxw::FontIdOf(g, 5), 4);
    EXPECT_EQ(xlsxw::FontIdOf(g, 99), 0);

    const std::string styles = Body(SaveToMemory(file)[u"xl/styles.xml"]);
    EXPECT_TRUE(Contains(styles, "<fills count=\"3\"><fill><patternFill patternType=\"none\" /></fill>"
                                 "<fill><patternFill patternType=\"gray125\" /></fill>"
                                 "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00FF00\" />"))
        << styles;
    EXPECT_TRUE(Contains(styles, "fontId=\"4\" numFmtId=\"0\" fillId=\"2\"")) << styles;
    EXPECT_TRUE(Contains(styles, "<font><b /><sz val=\"10\" />"));
}

TEST(StylesPart, ChangedPaletteWritesSixtyFourIndexedColors)
{
    TXlsFile file(1, true);
    EXPECT_FALSE(Contains(SaveToMemory(file)[u"xl/styles.xml"], "<colors>"));
    file.SetColorPalette(2, 0x123456);
    const std::string styles = SaveToMemory(file)[u"xl/styles.xml"];
    const std::size_t start = styles.find("<colors><indexedColors>");
    ASSERT_NE(start, std::string::npos);
    std::size_t count = 0;
    for (std::size_t at = start; (at = styles.find("<rgbColor ", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 64u);
    // Entry 2 appears at positions 1 and 9.
    std::string second = "<rgbColor rgb=\"FF123456\" />";
    std::size_t first = styles.find(second);
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(styles.find(second, first + 1), std::string::npos);
}

TEST(WorksheetPart, RowsColumnsAndEveryCellKind)
{
    TXlsFile file(1, true);
    file.SetCellValue(2, 2, TCellValue::FromNumber(12.75));
    file.SetCellValue(2, 3, TCellValue::FromNumber(0.1 + 0.2));
    file.SetCellValue(2, 4, TCellValue::FromNumber(std::nan("")));
    file.SetCellValue(2, 5, TCellValue::FromBoolean(true));
    file.SetCellValue(2, 6, TCellValue::FromError(TFlxFormulaErrorValue::ErrDiv0));
    file.SetCellValue(2, 27, TCellValue::FromNumber(-7));
    file.SetRowHeight(3, 255);   // the default height: no ht, even though fixed
    file.SetRowHeight(4, 9000);  // stored as 8192
    file.SetRowHeight(5, 300);
    file.SetColWidth(1, 3657);
    file.SetColWidth(2, 70000);
    file.MergeCells(7, 1, 7, 3);
    const std::string sheet = Body(SaveToMemory(file)[u"xl/worksheets/sheet1.xml"]);

    EXPECT_TRUE(Contains(sheet, "<dimension ref=\"B2:AA2\" />")) << sheet;
    EXPECT_TRUE(Contains(sheet, "<col min=\"1\" max=\"1\" width=\"14.28515625\" customWidth=\"1\" />"
                                "<col min=\"2\" max=\"2\" width=\"255\" customWidth=\"1\" />"))
        << sheet;
    EXPECT_TRUE(Contains(sheet, "<row r=\"2\"><c r=\"B2\"><v>12.75</v></c><c r=\"C2\"><v>0.30000000000000004</v></c>"
                                "<c r=\"D2\" t=\"e\"><v>#NUM!</v></c><c r=\"E2\" t=\"b\"><v>1</v></c>"
                                "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"AA2\"><v>-7</v></c></row>"))
        << sheet;
    EXPECT_TRUE(Contains(sheet, "<row r=\"3\" customHeight=\"1\" /><row r=\"4\" ht=\"409.6\" customHeight=\"1\" />"
                                "<row r=\"5\" ht=\"15\" customHeight=\"1\" />"))
        << sheet;
    EXPECT_TRUE(Contains(sheet, "<mergeCells><mergeCell ref=\"A7:C7\" /></mergeCells>")) << sheet;
}

TEST(WorksheetPart, AutoFilterBetweenTheCellsAndTheMergedRangesWithItsHiddenName)
{
    TXlsFile file(1, true);
    file.SetSheetName(u"It's");
    file.SetCellValue(1, 1, TCellValue::FromNumber(1));
    file.MergeCells(7, 1, 7, 3);
    file.SetAutoFilter(1, 1, 30, 28);
    auto parts = SaveToMemory(file);
    const std::string sheet = Body(parts[u"xl/worksheets/sheet1.xml"]);
    EXPECT_TRUE(Contains(sheet, "</sheetData><autoFilter ref=\"A1:AB30\" /><mergeCells>")) << sheet;
    const std::string workbook = Body(parts[u"xl/workbook.xml"]);
    EXPECT_TRUE(Contains(workbook, "<definedName name=\"_xlnm._FilterDatabase\" hidden=\"1\" localSheetId=\"0\">"
                                   "'It''s'!$A$1:$AB$30</definedName>"))
        << workbook;
}

TEST(WorksheetPart, EmptySheetAndPageSettings)
{
    TXlsFile file(1, true);
    std::string sheet = Body(SaveToMemory(file)[u"xl/worksheets/sheet1.xml"]);
    EXPECT_TRUE(Contains(sheet, "<dimension ref=\"A1\" />"));
    EXPECT_TRUE(Contains(sheet, "<sheetData />"));
    EXPECT_FALSE(Contains(sheet, "mergeCells"));
    EXPECT_FALSE(Contains(sheet, "headerFooter"));

    file.SetShowGridLines(false);
    file.SetPageHeader(u"&CTitle  ");
    file.SetPrintLandscape(true);
    file.SetPrintHCentered(true);
    sheet = Body(SaveToMemory(file)[u"xl/worksheets/sheet1.xml"]);
    EXPECT_TRUE(Contains(sheet, "<sheetView showGridLines=\"0\" tabSelected=\"1\"")) << sheet;
    EXPECT_TRUE(Contains(sheet, "<printOptions horizontalCentered=\"1\" />")) << sheet;
    EXPECT_TRUE(Contains(sheet, "orientation=\"landscape\"")) << sheet;
    EXPECT_TRUE(
        Contains(sheet, "<headerFooter><oddHeader xml:space=\"preserve\">&amp;CTitle  </oddHeader></headerFooter>"))
        << sheet;
}

TEST(SharedStringsPart, EntriesCountsRunsAndWhitespace)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u" lead")));
    file.SetCellValue(2, 1, TCellValue::FromString(TRichString(u" lead")));
    TFlxFont bold;
    bold.Style = TFlxFontStyles::Bold;
    TFlxFont red;
    red.Color = TExcelColor::FromRGB(0xFF0000);
    file.SetCellValue(3, 1, TRichString(u"abcdef", {{3, bold}}));
    file.SetCellValue(4, 1, TRichString(u"abcdef", {{3, red}}));
    file.SetCellValue(5, 1, TRichString(u"xy", {{0, bold}, {2, red}}));
    testing::TSavedPackage package = SaveToMemory(file);
    const std::string sst = Body(package[u"xl/sharedStrings.xml"]);
    EXPECT_EQ(
        sst,
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" uniqueCount=\"4\">"
        "<si><t xml:space=\"preserve\"> lead</t></si>"
        "<si><r><t>abc</t></r><r><rPr><b /><sz val=\"10\" /><color auto=\"1\" /><rFont val=\"Arial\" "
        "/></rPr><t>def</t></r></si>"
        "<si><r><t>abc</t></r><r><rPr><sz val=\"10\" /><color rgb=\"FFFF0000\" /><rFont val=\"Arial\" "
        "/></rPr><t>def</t></r></si>"
        "<si><r><rPr><b /><sz val=\"10\" /><color auto=\"1\" /><rFont val=\"Arial\" /></rPr><t>xy</t></r></si></sst>");
    const std::string sheet = Body(package[u"xl/worksheets/sheet1.xml"]);
    EXPECT_TRUE(Contains(sheet, "<c r=\"A2\" t=\"s\"><v>0</v></c>"));
    EXPECT_TRUE(Contains(sheet, "<c r=\"A5\" t=\"s\"><v>3</v></c>"));
}

TEST(SharedStringsPart, LengthLimit)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(std::u16string(32767, u'x'))));
    EXPECT_NO_THROW(SaveToMemory(file));
    file.SetCellValue(2, 1, TCellValue::FromString(TRichString(std::u16string(32768, u'y'))));
    // A longer text is kept in the model and cut to the limit in the file.
    const std::string strings = Body(SaveToMemory(file)[u"xl/sharedStrings.xml"]);
    EXPECT_TRUE(Contains(strings, "<t>" + std::string(32767, 'y') + "</t>"));
    EXPECT_FALSE(Contains(strings, std::string(32768, 'y')));
}

TEST(Package, WorkbookWithoutTextHasNoSharedStrings)
{
    TXlsFile file(2, true);
    file.SetCellValue(1, 1, TCellValue::FromNumber(1));
    testing::TSavedPackage package = SaveToMemory(file);
    EXPECT_FALSE(package.Has(u"xl/sharedStrings.xml"));
    EXPECT_FALSE(Contains(package[u"[Content_Types].xml"], "sharedStrings"));
    const std::string rels = Body(package[u"xl/_rels/workbook.xml.rels"]);
    EXPECT_FALSE(Contains(rels, "sharedStrings"));
    EXPECT_TRUE(Contains(rels, "<Relationship Id=\"flId5\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\""));
    EXPECT_TRUE(Contains(rels, "<Relationship Id=\"flId4\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""));
    EXPECT_TRUE(Contains(
        rels, "Id=\"flId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet2.xml\" />"));
}

TEST(WorkbookPart, PrintTitlesAndHiddenNames)
{
    TXlsFile file(1, true);
    file.SetNamedRange({std::u16string(1, u'\x07'), 1, u"='Sheet1'!$1:$2", false});
    file.SetNamedRange({u"Data", 0, u"=Sheet1!$A$1:$C$3", true});
    file.SetNamedRange({u"Empty", 0, u"=", false});
    const std::string workbook = Body(SaveToMemory(file)[u"xl/workbook.xml"]);
    EXPECT_TRUE(Contains(workbook,
                         "</sheets><definedNames>"
                         "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'Sheet1'!$1:$2</definedName>"
                         "<definedName name=\"Data\" hidden=\"1\">Sheet1!$A$1:$C$3</definedName>"
                         "</definedNames></workbook>"))
        << workbook;
}

TEST(DocumentProperties, CoreAndExtendedParts)
{
    TXlsFile file(2, true);
    std::string core = Body(SaveToMemory(file)[u"docProps/core.xml"]);
    EXPECT_TRUE(Contains(core, "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                               "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2019-03-07T14:05:09Z</dcterms:created>"
                               "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2019-03-07T14:05:09Z</dcterms:modified>"
                               "</cp:coreProperties>"))
        << core;

    file.SetStandardProperty(2, u"Vudi Vazuzor");
    file.SetStandardProperty(4, u"Tablinor Html to Excel");
    file.SetStandardProperty(6, u"Mode: x\nLeft File: a\nRight File: b");
    file.SetStandardProperty(10, u"ignored");
    file.SetStandardProperty(18, u"Other App");
    testing::TSavedPackage package = SaveToMemory(file);
    core = Body(package[u"docProps/core.xml"]);
    EXPECT_TRUE(Contains(core, "<dc:title>Vudi Vazuzor</dc:title><dc:creator>Tablinor Html to Excel</dc:creator>"
                               "<dc:description>Mode: x\nLeft File: a\nRight File: b</dc:description>"
                               "<cp:lastModifiedBy>Tablinor Html to Excel</cp:lastModifiedBy>"))
        << core;
    const std::string app = Body(package[u"docProps/app.xml"]);
    EXPECT_TRUE(Contains(app, "<Application>Other App</Application><DocSecurity>0</DocSecurity>")) << app;
    EXPECT_TRUE(Contains(app, "<vt:i4>2</vt:i4>"));
    EXPECT_TRUE(Contains(
        app,
        "<vt:vector baseType=\"lpstr\" size=\"2\"><vt:lpstr>Sheet1</vt:lpstr><vt:lpstr>Sheet2</vt:lpstr></vt:vector>"))
        << app;
    EXPECT_TRUE(Contains(app, "<AppVersion>06.0025</AppVersion></Properties>"));

    file.SetStandardProperty(8, u"Editor");
    EXPECT_TRUE(Contains(SaveToMemory(file)[u"docProps/core.xml"], "<cp:lastModifiedBy>Editor</cp:lastModifiedBy>"));
}

TEST(ThemePart, SystemColorsFollowTheMachine)
{
    TXlsFile file(1, true);
    TXlsxSaveOptions options = testing::FixedOptions();
    options.WindowColor = 0xF0F0F0;
    options.WindowTextColor = 0x101010;
    const std::string theme = SaveToMemory(file, options)[u"xl/theme/theme1.xml"];
    EXPECT_TRUE(Contains(theme, "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"101010\" /></a:dk1>"
                                "<a:lt1><a:sysClr val=\"window\" lastClr=\"F0F0F0\" /></a:lt1>"));
    EXPECT_TRUE(Contains(theme, "</a:lnStyleLst>\t\t\t<a:effectStyleLst>\r\n\t\t\t\t<a:effectStyle>\r\n"));
    EXPECT_TRUE(Contains(theme, "</a:effectStyleLst>\r\n<a:bgFillStyleLst>"));
}

}  // namespace
}  // namespace varnex

namespace varnex {
namespace {

// Links sit between the merged ranges and the page setup; each target is an external relationship
// of the sheet, written as data whatever characters it holds.
TEST(WorksheetPart, HyperlinksWithTheirTargetsInTheSheetRelationships)
{
    TXlsFile file(1, true);
    file.MergeCells(3, 1, 3, 2);
    file.AddHyperlink(1, 1,
                      THyperlink{{}, THyperlinkKind::Url, u"https://example.invalid/?a=1&b=\"<2>\"", {}, u"A & B", {}});
    file.AddHyperlink(2, 3, THyperlink{{}, THyperlinkKind::Url, u"", u"Sheet1!A1", {}, u"tip"});
    file.AddHyperlink(4, 1, THyperlink{{}, THyperlinkKind::LocalFile, u"a\x01\x1F\x7F.txt", u"", u"", u""});
    const auto package = SaveToMemory(file);
    const std::string sheet = Body(package[u"xl/worksheets/sheet1.xml"]);
    EXPECT_TRUE(Contains(sheet, "</mergeCells><hyperlinks>"
                                "<hyperlink ref=\"A1\" r:id=\"flId1\" display=\"A &amp; B\" />"
                                "<hyperlink ref=\"C2\" location=\"Sheet1!A1\" tooltip=\"tip\" />"
                                "<hyperlink ref=\"A4\" r:id=\"flId2\" /></hyperlinks><pageSetup"))
        << sheet;
    const std::string rels = Body(package[u"xl/worksheets/_rels/sheet1.xml.rels"]);
    const std::string type = "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\"";
    EXPECT_EQ(rels,
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"flId1\" " +
                  type +
                  " Target=\"https://example.invalid/?a=1&amp;b=&quot;&lt;2&gt;&quot;\" TargetMode=\"External\" />"
                  "<Relationship Id=\"flId2\" " +
                  type + " Target=\"a%01%1F%7F.txt\" TargetMode=\"External\" /></Relationships>");

    TXlsFile none(1, true);
    const auto plain = SaveToMemory(none);
    EXPECT_FALSE(Contains(Body(plain[u"xl/worksheets/sheet1.xml"]), "hyperlinks"));
    EXPECT_FALSE(plain.Has(u"xl/worksheets/_rels/sheet1.xml.rels"));
}

}  // namespace
}  // namespace varnex
