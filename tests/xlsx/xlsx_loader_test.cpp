#include <gtest/gtest.h>

#include <tuple>

#include "base/errors.h"
#include "facade/format_io.h"
#include "facade/xls_file.h"
#include "xlsx/package/package_reader.h"
#include "xlsx/read/cell_reference.h"
#include "xlsx_loader_package.h"
#include "xlsx_test_support.h"

using namespace varnex;
using namespace varnex::testing;

namespace {

void Load(TXlsFile& file, const std::vector<std::uint8_t>& bytes)
{
    TMemoryStream stream(bytes);
    ASSERT_TRUE(ReadPackage(file, stream, true, u"book.xlsx"));
}

void Load(TXlsFile& file, const TMiniPackage& package) { Load(file, package.Bytes()); }

std::string Describe(const TCellValue& v)
{
    switch (v.Kind) {
    case TCellType::Empty: return "empty";
    case TCellType::Number: return "n:" + std::to_string(v.Number);
    case TCellType::String: return "s:" + ToUtf8(v.String.Text);
    case TCellType::Boolean: return v.Boolean ? "b:1" : "b:0";
    case TCellType::Error: return "e:" + std::to_string(static_cast<int>(v.Error));
    case TCellType::Formula: return "f:" + ToUtf8(v.Formula);
    default: return "other";
    }
}

}  // namespace

TEST(XlsxLoader, ReadsCellsOfEveryType)
{
    TMiniPackage package;
    package.SharedStrings = "<si><t>first</t></si><si><t>second</t></si>";
    package.SheetData =
        "<row r=\"5\"><c r=\"D9\" t=\"s\"><v>1</v></c><c><v>2.5</v></c><c t=\"b\"><v>true</v></c></row>"
        "<row><c t=\"e\"><v>#DIV/0!</v></c><c t=\"str\"><v>plain</v></c><c t=\"d\"><v>2024-02-29T12:00:00</v></c>"
        "<c r=\"$g6\" s=\"3\"/><c r=\"h6\" t=\"inlineStr\"/><c r=\"I6\" t=\"inlineStr\"><is><t>in&amp;line</t></is></c>"
        "<c r=\"J6\" t=\"n\"><v>-1E-3</v></c><c r=\"K6\"><f>1+1</f><v>2</v></c><c r=\"L6\" t=\"s\"><v></v></c></row>";
    TXlsFile file;
    Load(file, package);
    struct TCase {
        int row, col;
        std::string value;
        int format;
    } cases[] = {
        {5, 4, "s:second", 0},  {5, 5, "n:2.500000", 0},     {5, 6, "b:1", 0},     {6, 1, "e:7", 0},
        {6, 2, "s:plain", 0},   {6, 3, "n:45351.500000", 0}, {6, 7, "empty", 3},   {6, 8, "empty", 0},
        {6, 9, "s:in&line", 0}, {6, 10, "n:-0.001000", 0},   {6, 11, "f:=1+1", 0}, {6, 12, "empty", 0},
        {1, 1, "empty", -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Describe(file.GetCellValue(c.row, c.col)), c.value) << c.row << "," << c.col;
        EXPECT_EQ(file.GetCellFormat(c.row, c.col), c.format) << c.row << "," << c.col;
    }
    EXPECT_EQ(file.LastFileFormat(), TWorkbookFormat::Xlsx);
    EXPECT_EQ(file.FileName(), u"book.xlsx");
}

TEST(XlsxLoader, FormulaCellsKeepTheirTextAndSharedFollowersAreShifted)
{
    TMiniPackage package;
    package.SheetData = "<row r=\"1\"><c r=\"A1\"><f>SUM(B1:C1)*2</f><v>6</v></c>"
                        "<c r=\"B1\" t=\"str\"><f>\"B1 &amp; \"&amp;A1</f><v>B1 &amp; 6</v></c>"
                        "<c r=\"C1\"><f t=\"shared\" ref=\"C1:D3\" si=\"0\">A1+$A1+A$1+$A$1+Data!B2+'My "
                        "B1'!B1+LOG10(A1)</f><v>1</v></c>"
                        "<c r=\"D1\"><f t=\"shared\" si=\"0\"/><v>1</v></c>"
                        "<c r=\"E1\" t=\"b\"><f>TRUE()</f><v>1</v></c>"
                        "<c r=\"F1\"><f t=\"array\" ref=\"F1:F2\">A1:A2*2</f><v>12</v></c></row>"
                        "<row r=\"3\"><c r=\"D3\"><f t=\"shared\" si=\"0\"/><v>1</v></c>"
                        "<c r=\"E3\"><f t=\"shared\" ref=\"E3:E4\" si=\"1\">E2-A2</f><v>0</v></c></row>"
                        "<row r=\"4\"><c r=\"E4\"><f t=\"shared\" si=\"1\"/><v>0</v></c></row>";
    TXlsFile file;
    Load(file, package);
    const struct {
        int row, col;
        std::string value;
    } cases[] = {
        {1, 1, "f:=SUM(B1:C1)*2"},
        {1, 2, "f:=\"B1 & \"&A1"},  // the reference inside the string stays
        {1, 3, "f:=A1+$A1+A$1+$A$1+Data!B2+'My B1'!B1+LOG10(A1)"},
        {1, 4, "f:=B1+$A1+B$1+$A$1+Data!C2+'My B1'!C1+LOG10(B1)"},
        {3, 4, "f:=B3+$A3+B$1+$A$1+Data!C4+'My B1'!C3+LOG10(B3)"},
        {1, 5, "f:=TRUE()"},
        {1, 6, "f:=A1:A2*2"},
        {3, 5, "f:=E2-A2"},
        {4, 5, "f:=E3-A3"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(file.GetCellValue(c.row, c.col)), c.value) << c.row << "," << c.col;
}

TEST(XlsxLoader, ArrayFormulasKeepTheirRangeAndGiveItsCellsTheirText)
{
    TMiniPackage package;
    package.SheetData = "<row r=\"1\"><c r=\"B1\"><f t=\"array\" ref=\"B1:C2\">A1:B2*2</f><v>2</v></c>"
                        "<c r=\"C1\"><v>4</v></c></row>"
                        "<row r=\"2\"><c r=\"B2\"><v>6</v></c><c r=\"D2\"><v>1</v></c></row>"
                        "<row r=\"3\"><c r=\"B3\"><v>1</v></c>"
                        // A range that does not start at its cell, and one over the first, are not kept.
                        "<c r=\"C3\"><f t=\"array\" ref=\"A1:C3\">1</f></c><c r=\"D3\"><f t=\"array\" "
                        "ref=\"D3:D4\">B1:B2</f></c></row>";
    TXlsFile file;
    Load(file, package);
    const struct {
        int row, col;
        std::string value;
    } cases[] = {
        {1, 2, "f:=A1:B2*2"}, {1, 3, "f:=A1:B2*2"}, {2, 2, "f:=A1:B2*2"}, {2, 4, "n:1.000000"},
        {3, 2, "n:1.000000"}, {3, 3, "f:=1"},       {3, 4, "f:=B1:B2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(file.GetCellValue(c.row, c.col)), c.value) << c.row << "," << c.col;
    EXPECT_EQ(file.GetCellValue(1, 3).FormulaResult, TFormulaResult::FromNumber(4));
    const auto& arrays = file.Workbook().Sheet(0).Cells.ArrayFormulas();
    EXPECT_EQ(arrays, (std::vector<TArrayFormulaRange>{{0, 1, 1, 2}, {2, 3, 3, 3}}));
}

TEST(XlsxLoader, ShiftsRelativeReferencesOfSharedFormulas)
{
    const struct {
        const char16_t* formula;
        std::int64_t rows;
        int cols;
        const char16_t* shifted;
    } cases[] = {
        {u"A1+B2", 1, 1, u"B2+C3"},
        {u"Z9*AA10", 0, 1, u"AA9*AB10"},
        {u"$B$2+$B2+B$2", 3, 3, u"$B$2+$B5+E$2"},
        {u"A1-1", -1, 0, u"#REF!-1"},
        {u"A1", 0, -1, u"#REF!"},
        {u"SUM(A1:A3)", 2, 0, u"SUM(A3:A5)"},
        {u"\"A1\"&'Sheet A1'!A1&\"x\"\"A1\"", 1, 0, u"\"A1\"&'Sheet A1'!A2&\"x\"\"A1\""},
        // The text is printed again from its tree: a number constant as the module writes it.
        {u"ATAN2(A1,1.5E3)+TRUE", 1, 1, u"ATAN2(B2,1500)+TRUE"},
        {u"XFD1+A1048576", 0, 0, u"XFD1+A1048576"},
        {u"XFD1", 0, 1, u"#REF!"},
        {u"Data!A1+'My B1'!B1:C2", 2, 0, u"Data!A3+'My B1'!B3:C4"},
        {u"Data!A2", -2, 0, u"Data!#REF!"},
        {u"SUM(B:B,$C:C,2:2)", 1, 1, u"SUM(C:C,$C:D,3:3)"},
        {u"B:B", 5, -2, u"#REF!"},
        // Text the module does not read is not guessed at.
        {u"SUM(A1", 1, 1, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(ShiftFormulaReferences(c.formula, c.rows, c.cols)), ToUtf8(c.shifted)) << ToUtf8(c.formula);
}

TEST(XlsxLoader, InlineStringsBecomeSharedStringsAndReferencesAreCounted)
{
    TMiniPackage package;
    package.SharedStrings = "<si><t>shared</t></si><si><t>unused</t></si>";
    package.SheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                        "<c r=\"C1\" t=\"inlineStr\"><is><t>shared</t></is></c></row>";
    TXlsFile file;
    Load(file, package);
    const TSST& sst = file.Workbook().Globals.SST;
    ASSERT_EQ(sst.Count(), 1u);
    EXPECT_EQ(sst.TotalRefCount(), 3u);
}

TEST(XlsxLoader, ReadsRichRunsAndFontProperties)
{
    TMiniPackage package;
    package.SharedStrings =
        "<si><t>ab</t><r><rPr><b/><sz val=\"11.5\"/><color rgb=\"FF112233\"/><rFont "
        "val=\"Calibri\"/><u/></rPr><t>cd</t></r>"
        "<r><t>ef</t></r><r><rPr><b val=\"0\"/><u val=\"none\"/><i val=\"on\"/><vertAlign val=\"superscript\"/></rPr>"
        "<t xml:space=\"preserve\">g\r\nh</t></r><r><rPr><b/></rPr><t></t></r><rPh><t>x</t></rPh></si>";
    package.SheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    TXlsFile file;
    Load(file, package);
    const TCellValue value = file.GetCellValue(1, 1);
    EXPECT_EQ(value.String.Text, u"abcdefg\nh");
    ASSERT_EQ(value.String.Runs.size(), 2u);  // "ef" joins the run before it; the empty last run is dropped
    const TRTFRun& bold = value.String.Runs[0];
    EXPECT_EQ(bold.FirstChar, 2);
    EXPECT_EQ(bold.Font.Name, u"Calibri");
    EXPECT_EQ(bold.Font.Size20, 230);
    EXPECT_EQ(bold.Font.Style, TFlxFontStyles::Bold);
    EXPECT_EQ(bold.Font.Underline, TFlxUnderline::Single);
    EXPECT_EQ(bold.Font.Color, TExcelColor::FromRGB(0x112233));
    const TRTFRun& italic = value.String.Runs[1];
    EXPECT_EQ(italic.FirstChar, 6);
    EXPECT_EQ(italic.Font.Style, TFlxFontStyles::Italic | TFlxFontStyles::Superscript);
    EXPECT_EQ(italic.Font.Underline, TFlxUnderline::None);
}

TEST(XlsxLoader, ReadsStylesAsTheInverseOfTheWriter)
{
    TMiniPackage package;
    package.Styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts>"
        "<fonts><font><sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><name val=\"Arial\"/></font>"
        "<font/><font/><font><i/><color theme=\"3\" tint=\"-0.5\"/><name val=\"Verdana\"/></font></fonts>"
        "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"10\"/><bgColor "
        "indexed=\"64\"/></patternFill></fill></fills>"
        "<borders><border><left/><right/><top/><bottom/><diagonal/></border>"
        "<border diagonalUp=\"1\"><left style=\"thin\"><color rgb=\"FFFF0000\"/></left><bottom style=\"double\"><color "
        "auto=\"1\"/></bottom></border></borders>"
        "<cellStyleXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs><xf/><xf numFmtId=\"164\" fontId=\"4\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" "
        "applyFill=\"true\">"
        "<alignment horizontal=\"centerContinuous\" vertical=\"top\" wrapText=\"1\" textRotation=\"90\" indent=\"2\"/>"
        "<protection locked=\"0\" hidden=\"1\"/></xf><xf fontId=\"3\"><alignment horizontal=\"bogus\"/></xf></cellXfs>"
        "<cellStyles><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<colors><indexedColors><rgbColor rgb=\"FF000000\"/><rgbColor/><rgbColor/><rgbColor/><rgbColor/><rgbColor/>"
        "<rgbColor/><rgbColor/><rgbColor rgb=\"FF010203\"/></indexedColors></colors></styleSheet>";
    TXlsFile file;
    Load(file, package);
    const TFlxFormat linked = file.GetFormat(0);
    EXPECT_TRUE(linked.LinkedStyle.LinkedFont);  // applyFont absent on a cell format: the font follows the style
    const TFlxFormat own = file.GetFormat(1);
    EXPECT_FALSE(own.LinkedStyle.LinkedFont);
    EXPECT_FALSE(own.LinkedStyle.LinkedFill);
    EXPECT_TRUE(own.LinkedStyle.LinkedBorder);
    EXPECT_EQ(own.Format, u"0.000");
    EXPECT_EQ(own.Font.Name, u"Verdana");  // fontId 4 is the model's font 5
    EXPECT_EQ(own.Font.Color, TExcelColor::FromTheme(3, -0.5));
    EXPECT_EQ(own.FillPattern.Pattern, TFlxPatternStyle::Solid);
    EXPECT_EQ(own.FillPattern.FgColor, TExcelColor::FromIndex(3));
    EXPECT_EQ(own.Borders.Left.Style, TFlxBorderStyle::Thin);
    EXPECT_EQ(own.Borders.Left.Color, TExcelColor::FromRGB(0xFF0000));
    EXPECT_EQ(own.Borders.Bottom.Style, TFlxBorderStyle::Double);
    EXPECT_EQ(own.Borders.DiagonalStyle, TFlxDiagonalBorder::DiagUp);
    EXPECT_EQ(own.HAlignment, THFlxAlignment::CenterContinuous);
    EXPECT_EQ(own.VAlignment, TVFlxAlignment::Top);
    EXPECT_TRUE(own.WrapText);
    EXPECT_EQ(own.Rotation, 90);
    EXPECT_EQ(own.Indent, 2);
    EXPECT_FALSE(own.Locked);
    EXPECT_TRUE(own.Hidden);
    const TFlxFormat third = file.GetFormat(2);
    EXPECT_EQ(third.HAlignment, THFlxAlignment::General);
    EXPECT_EQ(file.Workbook().Globals.CellXFs[2].FontIndex, 3);  // fontId 3 stays font 3
    EXPECT_EQ(file.GetColorPalette(1), 0x010203u);
}

TEST(XlsxLoader, ReadsRowsColumnsAndSheetSettings)
{
    TMiniPackage package;
    package.SheetBefore =
        "<sheetPr><outlinePr summaryBelow=\"0\"/></sheetPr><dimension ref=\"A1:B2\"/>"
        "<sheetViews><sheetView showGridLines=\"0\" tabSelected=\"1\" workbookViewId=\"0\">"
        "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"12.75\"/>"
        "<cols><col min=\"2\" max=\"2\" width=\"14.28515625\" customWidth=\"1\"/><col min=\"0\" max=\"3\" width=\"5\"/>"
        "<col min=\"4\" max=\"5\" hidden=\"1\" style=\"1\"/></cols>";
    package.SheetData =
        "<row r=\"2\" ht=\"30\" customHeight=\"1\" hidden=\"1\" outlineLevel=\"2\"><c r=\"A2\"><v>1</v></c></row>";
    package.SheetExtra =
        "<mergeCells count=\"2\"><mergeCell ref=\"A1:B$2\"/><mergeCell ref=\"nonsense\"/></mergeCells>"
        "<printOptions horizontalCentered=\"1\"/><pageMargins left=\"0.5\" right=\"0.5\" top=\"1\" bottom=\"1\" "
        "header=\"0.3\" footer=\"0.3\"/>"
        "<pageSetup orientation=\"landscape\" scale=\"80\"/><headerFooter><oddHeader>&amp;CPage &amp;P</oddHeader>"
        "<oddFooter>left_x000D_</oddFooter></headerFooter>";
    TXlsFile file;
    Load(file, package);
    const TSheet& sheet = file.Workbook().Sheet(0);
    EXPECT_EQ(file.GetColWidth(2), 3657);
    const TColInfo* b = sheet.Columns.Find(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FormatIndex, kNoFormat);
    EXPECT_EQ(sheet.Columns.Find(4)->FormatIndex, 1);
    EXPECT_EQ(sheet.Columns.Find(0), nullptr);  // a col with min below 1 is ignored
    EXPECT_TRUE(file.GetColHidden(5));
    EXPECT_EQ(file.GetRowHeight(2), 600);
    EXPECT_TRUE(file.GetRowHidden(2));
    EXPECT_EQ(file.GetRowOutlineLevel(2), 2);
    EXPECT_EQ(sheet.DefaultRowHeight, 255);
    EXPECT_FALSE(file.ShowGridLines());
    EXPECT_TRUE(sheet.Window.FrozenPanes);
    EXPECT_EQ(sheet.Window.FrozenRows, 1);
    EXPECT_FALSE(file.OutlineSummaryRowsBelow());
    ASSERT_EQ(sheet.MergedCells.size(), 1u);
    EXPECT_EQ(sheet.MergedCells[0], (TCellRange{0, 0, 1, 1}));
    EXPECT_TRUE(file.PrintHCentered());
    EXPECT_TRUE(file.PrintLandscape());
    EXPECT_EQ(file.PrintScale(), 80);
    EXPECT_EQ(file.PageHeader(), u"&CPage &P");
    EXPECT_EQ(file.PageFooter(), u"left\r");
}

TEST(XlsxLoader, RowLimitStopsEachWorksheetAtTheFirstRowBeyondIt)
{
    TMiniPackage package;
    package.SharedStrings = "<si><t>top</t></si><si><t>deep</t></si>";
    package.SheetData = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row><row r=\"3\"><c r=\"B3\"><v>3</v></c></row>"
                        "<row r=\"4\"><c t=\"s\"><v>1</v></c></row><row r=\"9\"><c><v>9</v></c></row>";
    package.SheetExtra = "<mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>";
    for (const auto& [limit, lastRow, merged] : {std::tuple{3, 3, 0u}, std::tuple{0, 0, 0u}, std::tuple{-1, 9, 1u}}) {
        TXlsFile file;
        file.SetReadRowLimit(limit);
        Load(file, package);
        const TSheet& sheet = file.Workbook().Sheet(0);
        EXPECT_EQ(sheet.Cells.RowCount(), static_cast<std::uint32_t>(lastRow)) << limit;
        EXPECT_EQ(sheet.MergedCells.size(), merged) << limit;
        if (limit == 3) {
            EXPECT_EQ(Describe(file.GetCellValue(1, 1)), "s:top");
            EXPECT_EQ(Describe(file.GetCellValue(3, 2)), "n:3.000000");
            EXPECT_EQ(Describe(file.GetCellValue(4, 1)), "empty");
            EXPECT_EQ(file.Workbook().Globals.SST.Count(), 1u);  // only the strings the read rows use
        }
    }
}

TEST(XlsxLoader, RowLimitedReadsResolveStringsAfterTheRowsAndCheckTheirIndexes)
{
    TMiniPackage package;
    package.SharedStrings = "<si><t>a</t></si><si><t>b</t></si><si><t>c</t></si>";
    // B1 is written twice: the later number wins over the earlier string.
    package.SheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                        "<c r=\"B1\"><v>7</v></c><c r=\"C1\" t=\"s\" s=\"1\"><v>2</v></c></row>";
    TXlsFile file;
    file.SetReadRowLimit(5);
    Load(file, package);
    EXPECT_EQ(Describe(file.GetCellValue(1, 1)), "s:c");
    EXPECT_EQ(Describe(file.GetCellValue(1, 2)), "n:7.000000");
    EXPECT_EQ(Describe(file.GetCellValue(1, 3)), "s:c");
    EXPECT_EQ(file.GetCellFormat(1, 3), 1);
    EXPECT_EQ(file.Workbook().Globals.SST.RefCount(file.Workbook().Globals.SST.Find(u"c")), 2u);
    EXPECT_EQ(file.Workbook().Globals.SST.Find(u"a"), TSST::kNoEntry);

    package.SheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>";
    TXlsFile outside;
    outside.SetReadRowLimit(5);
    TMemoryStream stream(package.Bytes());
    EXPECT_ENGINE_ERROR(ReadPackage(outside, stream, true, u"book.xlsx"), adapter_error::FileInvalid);
}

TEST(XlsxLoader, ReadsWorkbookPartAndActiveSheet)
{
    TMiniPackage package;
    package.WorkbookInner = "<workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"1\"/></bookViews>"
                            "<sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" "
                            "sheetId=\"2\" r:id=\"rId2\" state=\"hidden\"/>"
                            "<sheet name=\"Three\" sheetId=\"3\"/></sheets>"
                            "<definedNames><definedName name=\"_xlnm.Print_Titles\" "
                            "localSheetId=\"0\">One!$1:$1</definedName></definedNames>";
    package.SheetData = "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>1904-01-02</v></c></row>";
    TXlsFile file;
    Load(file, package);
    ASSERT_EQ(file.SheetCount(), 3);
    EXPECT_EQ(file.ActiveSheet(), 2);
    EXPECT_EQ(file.SheetName(), u"Two");
    EXPECT_EQ(file.Workbook().Globals.Sheets[1].Visible, TXlsSheetVisible::Hidden);
    EXPECT_EQ(file.Workbook().Sheet(2).Cells.CellCount(), 0u);  // a sheet without relationship is empty
    file.SetActiveSheet(1);
    EXPECT_EQ(file.GetCellValue(1, 1).Number, 1.0);  // 1904 date system
    ASSERT_EQ(file.NamedRangeCount(), 1);
    EXPECT_EQ(file.GetNamedRange(1).Formula, u"=One!$1:$1");
    EXPECT_EQ(file.GetNamedRange(1).SheetIndex, 1);
    // Built-in names get the one-character code the .xls writer marks as built in.
    EXPECT_EQ(file.GetNamedRange(1).Name, std::u16string(1, u'\x07'));

    package.WorkbookInner =
        "<bookViews><workbookView activeTab=\"7\"/></bookViews><sheets>"
        "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/></sheets>";
    package.SheetBefore = "<sheetViews><sheetView tabSelected=\"1\"/></sheetViews>";
    TXlsFile outOfRange;
    Load(outOfRange, package);
    EXPECT_EQ(outOfRange.ActiveSheet(), 1);
    EXPECT_TRUE(outOfRange.Workbook().Sheet(0).Window.TabSelected);
    EXPECT_FALSE(outOfRange.Workbook().Sheet(1).Window.TabSelected);
}

TEST(XlsxLoader, ReadsDocumentProperties)
{
    TMiniPackage package;
    package.Core =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
        "<dc:title>Vudi Vazuzor</dc:title><dc:creator>me</dc:creator><dc:description>Mode: x\r\nLeft File: "
        "a</dc:description>"
        "<cp:lastModifiedBy>you</cp:lastModifiedBy><dcterms:created>2024-01-01T00:00:00Z</dcterms:created>"
        "<title>not in the core namespace</title></cp:coreProperties>";
    TXlsFile file;
    Load(file, package);
    ASSERT_TRUE(file.FileProps().Core.has_value());
    const TCoreFileProps& core = *file.FileProps().Core;
    EXPECT_EQ(core.Title, u"Vudi Vazuzor");
    EXPECT_EQ(core.Author, u"me");
    EXPECT_EQ(core.Comments, u"Mode: x\nLeft File: a");
    EXPECT_EQ(core.LastSavedBy, u"you");
    EXPECT_EQ(core.Created, u"2024-01-01T00:00:00Z");
    EXPECT_FALSE(core.CreatedSet);
}

TEST(XlsxLoader, StrictPackagesSetTheStrictFlag)
{
    TMiniPackage package;
    package.Strict = true;
    package.SheetData = "<row r=\"3\"><c r=\"B3\"><v>7</v></c></row>";
    TXlsFile file;
    Load(file, package);
    EXPECT_TRUE(file.StrictXml());
    EXPECT_EQ(file.GetCellValue(3, 2).Number, 7.0);
}

TEST(XlsxLoader, ResolvesMarkupCompatibilityBranches)
{
    const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                           "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
    TMiniPackage package;
    // In the workbook (level 1) a choice that needs a 2010 namespace is not taken.
    package.WorkbookInner =
        "<mc:AlternateContent " + mc +
        "><mc:Choice Requires=\"x14\"><sheets><sheet name=\"Wrong\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "</mc:Choice></mc:AlternateContent>"
        "<mc:AlternateContent " +
        mc +
        "><mc:Choice Requires=\"x14\"><bookViews/></mc:Choice><mc:Fallback><sheets>"
        "<sheet name=\"Right\" sheetId=\"1\" r:id=\"rId1\"/></sheets></mc:Fallback></mc:AlternateContent>";
    // In a worksheet (level 3) the same choice is taken and the fallback skipped.
    package.SheetData = "<mc:AlternateContent " + mc +
                        "><mc:Choice Requires=\"x14\"><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></mc:Choice>"
                        "<mc:Fallback><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></mc:Fallback></mc:AlternateContent>"
                        "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row>";
    TXlsFile file;
    Load(file, package);
    ASSERT_EQ(file.SheetCount(), 1);
    EXPECT_EQ(file.SheetName(), u"Right");
    EXPECT_EQ(file.GetCellValue(1, 1).Number, 1.0);
    EXPECT_EQ(file.GetCellValue(2, 1).Number, 3.0);
}

TEST(XlsxLoader, ResolvesRelationshipTargets)
{
    EXPECT_EQ(TPackageReader::ResolveTarget(u"/xl/workbook.xml", u"worksheets/sheet1.xml"),
              u"/xl/worksheets/sheet1.xml");
    EXPECT_EQ(TPackageReader::ResolveTarget(u"/xl/worksheets/sheet1.xml", u"../drawings/drawing1.xml"),
              u"/xl/drawings/drawing1.xml");
    EXPECT_EQ(TPackageReader::ResolveTarget(u"/xl/workbook.xml", u"/xl/styles.xml"), u"/xl/styles.xml");
    EXPECT_EQ(TPackageReader::ResolveTarget(u"/", u"xl/workbook.xml"), u"/xl/workbook.xml");
    EXPECT_EQ(TPackageReader::ResolveTarget(u"/xl/workbook.xml", u"../../../../etc/passwd"), u"/etc/passwd");
    EXPECT_EQ(TPackageReader::RelationshipPartName(u"/xl/workbook.xml"), u"/xl/_rels/workbook.xml.rels");
    EXPECT_EQ(TPackageReader::RelationshipPartName(u""), u"/_rels/.rels");
}

TEST(XlsxLoader, NotAZipIsLeftForTheNextFormatWhenCheckingTheSignature)
{
    TMemoryStream stream(std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e'});
    TXlsFile file;
    EXPECT_FALSE(ReadPackage(file, stream, true));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_ENGINE_ERROR(ReadPackage(file, stream, false), adapter_error::InvalidZipFile);
}
