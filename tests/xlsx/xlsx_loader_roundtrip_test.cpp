#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <tuple>

#include "base/errors.h"
#include "facade/xls_file.h"

using namespace varnex;

namespace {

std::string U8(std::u16string_view s) { return ToUtf8(s); }

// The first difference between two models, or empty when they are equal.
class TModelDiff {
public:
    std::string Compare(const TXlsFile& a, const TXlsFile& b)
    {
        const TWorkbookGlobals& x = a.Workbook().Globals;
        const TWorkbookGlobals& y = b.Workbook().Globals;
        FA = &x.Fonts;
        FB = &y.Fonts;
        Check(x.Fonts.Count() == y.Fonts.Count(), "font count");
        for (int i = 0; i < std::min(x.Fonts.Count(), y.Fonts.Count()); ++i)
            Check(x.Fonts.AtPosition(i).Font == y.Fonts.AtPosition(i).Font, "font " + std::to_string(i));
        Check(x.NumberFormats.Defined() == y.NumberFormats.Defined(), "number formats");
        // Formats are compared expanded: the writer may add the fills every file needs, which shifts fill indexes.
        Check(x.CellXFs.Count() == y.CellXFs.Count(), "cell format count");
        for (int i = 0; i < std::min(x.CellXFs.Count(), y.CellXFs.Count()); ++i)
            Check(a.GetFormat(i) == b.GetFormat(i), "cell format " + std::to_string(i));
        Check(x.StyleXFs.Count() == y.StyleXFs.Count(), "style format count");
        for (int i = 0; i < std::min(x.StyleXFs.Count(), y.StyleXFs.Count()); ++i)
            Check(a.GetStyleFormat(i) == b.GetStyleFormat(i), "style format " + std::to_string(i));
        Check(WrittenStyles(x) == WrittenStyles(y), "styles");
        Check(x.Sheets.size() == y.Sheets.size(), "sheet count");
        for (std::size_t i = 0; i < std::min(x.Sheets.size(), y.Sheets.size()); ++i) {
            Check(x.Sheets[i].Name == y.Sheets[i].Name && x.Sheets[i].Visible == y.Sheets[i].Visible, "sheet entry");
            CompareSheet(a.Workbook().Sheet(int(i)), b.Workbook().Sheet(int(i)), x.SST, y.SST);
        }
        Check(x.ActiveTab == y.ActiveTab, "active tab");
        Check(x.Dates1904 == y.Dates1904, "date system");
        Check(x.Names == y.Names, "names");
        Check(x.SST.Count() == y.SST.Count(), "string count");
        Check(x.Palette.Changed() == y.Palette.Changed(), "palette changed");
        for (int e = 1; e <= kPaletteSize; ++e)
            Check(x.Palette.Color(e) == y.Palette.Color(e), "palette " + std::to_string(e));
        return FFirst;
    }

private:
    // Name, style format and built-in number of the styles a file carries.
    static std::vector<std::tuple<std::u16string, int, int>> WrittenStyles(const TWorkbookGlobals& g)
    {
        std::vector<std::tuple<std::u16string, int, int>> styles;
        for (int i = 0; i < g.Styles.Count(); ++i)
            if (!g.Styles[i].Unwritten)
                styles.emplace_back(g.Styles[i].Name, g.Styles[i].StyleXF, g.Styles[i].BuiltinId);
        return styles;
    }
    void Check(bool same, const std::string& what)
    {
        if (!same && FFirst.empty()) FFirst = what;
    }
    // Runs with their fonts expanded: equal fonts may sit at different indexes after a read.
    static std::vector<std::pair<std::uint32_t, TFlxFont>> Runs(const TSST& sst, std::uint32_t slot,
                                                                const TFontRecordList* fonts)
    {
        std::vector<std::pair<std::uint32_t, TFlxFont>> runs;
        for (const TSSTRun& run : sst.Runs(slot))
            runs.emplace_back(run.FirstChar, fonts->ByIndex(static_cast<int>(run.FontIndex)).Font);
        return runs;
    }
    void CompareSheet(const TSheet& s, const TSheet& t, const TSST& xs, const TSST& ys)
    {
        Check(s.Cells.RowCount() == t.Cells.RowCount(), "row count");
        for (std::uint32_t r = 0; r < std::min(s.Cells.RowCount(), t.Cells.RowCount()); ++r) {
            const TRow* p = s.Cells.Row(r);
            const TRow* q = t.Cells.Row(r);
            const std::string where = "row " + std::to_string(r + 1);
            Check(p->HasRecord == q->HasRecord, where + " presence");
            if (!p->HasRecord || !q->HasRecord) continue;
            Check(p->Record.Height == q->Record.Height && p->Record.CustomHeight == q->Record.CustomHeight &&
                      p->Record.Hidden == q->Record.Hidden && p->Record.OutlineLevel == q->Record.OutlineLevel &&
                      p->Record.FormatIndex == q->Record.FormatIndex,
                  where + " record");
            Check(p->Cells.size() == q->Cells.size(), where + " cell count");
            for (std::size_t c = 0; c < std::min(p->Cells.size(), q->Cells.size()); ++c) {
                const TCell& u = p->Cells[c];
                const TCell& v = q->Cells[c];
                const std::string cell = where + " cell " + std::to_string(u.Column + 1);
                Check(u.Column == v.Column && u.Kind == v.Kind && u.FormatIndex == v.FormatIndex, cell);
                if (u.Kind == TCellKind::Number)
                    Check(u.Number == v.Number || (u.Number != u.Number && v.Number != v.Number), cell + " number");
                if (u.Kind == TCellKind::Boolean) Check(u.Boolean == v.Boolean, cell + " boolean");
                if (u.Kind == TCellKind::Error) Check(u.Error == v.Error, cell + " error");
                if (u.Kind == TCellKind::Formula)
                    Check(s.Cells.Formulas().Text(u.FormulaIndex) == t.Cells.Formulas().Text(v.FormulaIndex),
                          cell + " formula");
                if (u.Kind == TCellKind::String)
                    Check(xs.Text(u.SSTIndex) == ys.Text(v.SSTIndex) &&
                              Runs(xs, u.SSTIndex, FA) == Runs(ys, v.SSTIndex, FB),
                          cell + " string");
            }
        }
        Check(s.Columns.Items() == t.Columns.Items(), "columns");
        Check(s.MergedCells == t.MergedCells, "merged cells");
        Check(s.DefaultRowHeight == t.DefaultRowHeight, "default row height");
        Check(s.Window.ShowGridLines == t.Window.ShowGridLines && s.Window.TabSelected == t.Window.TabSelected &&
                  s.Window.FrozenPanes == t.Window.FrozenPanes && s.Window.FrozenRows == t.Window.FrozenRows &&
                  s.Window.FrozenCols == t.Window.FrozenCols,
              "window");
        Check(s.Options.OutlineSummaryRowsBelow == t.Options.OutlineSummaryRowsBelow &&
                  s.Options.OutlineSummaryColsRight == t.Options.OutlineSummaryColsRight,
              "outline options");
        const TPageSetup& p = s.PageSetup;
        const TPageSetup& q = t.PageSetup;
        Check(p.Header == q.Header && p.Footer == q.Footer, "header and footer");
        Check(p.HCentered == q.HCentered && p.Landscape() == q.Landscape() && p.Setup.Scale == q.Setup.Scale,
              "page setup");
    }

    std::string FFirst;
    const TFontRecordList* FA = nullptr;
    const TFontRecordList* FB = nullptr;
};

std::u16string TempFile(const char* name)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tablinor_roundtrip_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove(path);
    const std::string s = path.string();
    return std::u16string(s.begin(), s.end());
}

// Saves, reads back and compares.
std::string RoundTrip(TXlsFile& file, const char* name)
{
    const std::u16string path = TempFile(name);
    file.Save(path);
    TXlsFile back;
    back.Open(path);
    const std::string diff = TModelDiff().Compare(file, back);
    std::filesystem::remove(std::filesystem::path(U8(path)));
    return diff;
}

TFlxFont Font(const char16_t* name, int size, std::uint16_t style, TExcelColor color)
{
    TFlxFont font;
    font.Name = name;
    font.Size20 = size;
    font.Style = style;
    font.Color = color;
    return font;
}

}  // namespace

TEST(XlsxLoaderRoundTrip, NewWorkbookReadsBackEqual)
{
    TXlsFile file(1, true);
    EXPECT_EQ(RoundTrip(file, "new.xlsx"), "");
}

TEST(XlsxLoaderRoundTrip, FilledWorkbookReadsBackEqual)
{
    TXlsFile file(2, true);
    TFlxFormat format = file.GetFormat(0);
    format.Font = Font(u"Verdana", 240, TFlxFontStyles::Bold, TExcelColor::FromRGB(0x336699));
    format.FillPattern.Pattern = TFlxPatternStyle::Solid;
    format.FillPattern.FgColor = TExcelColor::FromIndex(12);
    format.Borders.Left.Style = TFlxBorderStyle::Thin;
    format.Borders.Left.Color = TExcelColor::FromRGB(0x102030);
    format.Borders.Bottom.Style = TFlxBorderStyle::Double;
    format.HAlignment = THFlxAlignment::Center;
    format.VAlignment = TVFlxAlignment::Top;
    format.WrapText = true;
    format.Format = u"0.000";
    const int xf = file.AddFormat(format);
    file.SetCellValue(1, 1, TCellValue::FromNumber(3.25), xf);
    file.SetCellValue(1, 2, TCellValue::FromString(TRichString(u"  spaced\ttext\r\nwith _x0041_ & <markup>  ")));
    file.SetCellValue(2, 1, TCellValue::FromBoolean(true));
    file.SetCellValue(2, 2, TCellValue::FromError(TFlxFormulaErrorValue::ErrNA));
    file.SetCellValue(3, 3, TCellValue::FromNumber(-1.0 / 3.0));
    file.SetCellValue(4, 1, TCellValue::FromNumber(1e-300));
    file.SetCellValue(4, 2, TCellValue::FromFormula(u"=SUM(A1:A4)&\"<x>\""));
    file.SetCellValue(5, 16384, TCellValue::FromString(TRichString(u"last column \U0001F600")));
    file.SetCellValue(1048576, 1, TCellValue::FromNumber(42));
    TRichString rich(u"plain bold red");
    rich.Runs.push_back(
        {6, Font(u"Arial", 200, TFlxFontStyles::Bold, TExcelColor::Automatic(TAutomaticColor::DefaultForeground))});
    rich.Runs.push_back({11, Font(u"Arial", 200, TFlxFontStyles::None, TExcelColor::FromRGB(0xFF0000))});
    file.SetCellValue(6, 1, rich);
    file.SetCellFromHtml(7, 1, u"<B>bold</B> and <FONT color=\"#00FF00\">green</FONT>");
    file.SetCellValue(8, 2, TCellValue::Empty(), xf);
    file.SetRowHeight(2, 500);
    file.SetRowHidden(3, true);
    file.SetRowOutlineLevel(4, 5, 2);
    file.SetColWidth(2, 3657);
    file.SetColHidden(4, true);
    file.MergeCells(10, 1, 11, 3);
    file.SetShowGridLines(false);
    file.SetPageHeader(u"&CReport &D");
    file.SetPageFooter(u"&RPage &P of &N");
    file.SetPrintLandscape(true);
    file.SetPrintScale(75);
    file.SetPrintHCentered(true);
    file.SetOutlineSummaryRowsBelow(false);
    file.SetNamedRange(TNamedRange{u"Print_Titles", 1, u"=Sheet1!$1:$1"});
    file.SetSheetName(u"Data");
    file.NearestColorIndex(0x123456, *std::make_unique<std::vector<bool>>(57, false));
    file.SetActiveSheet(2);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"second sheet")));
    EXPECT_EQ(RoundTrip(file, "filled.xlsx"), "");
}

TEST(XlsxLoaderRoundTrip, ReSavingAReadFileGivesTheSameModel)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"x")));
    const std::u16string first = TempFile("first.xlsx");
    file.Save(first);
    TXlsFile read;
    read.SetAllowOverwritingFiles(true);
    read.Open(first);
    EXPECT_EQ(RoundTrip(read, "second.xlsx"), "");
    std::filesystem::remove(std::filesystem::path(U8(first)));
}
