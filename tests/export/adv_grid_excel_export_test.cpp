#include "base/errors.h"
#include "export/adv_grid_excel_export.h"
#include "fake_grid.h"
#include "grid/comparison_grid.h"
#include "grid/markup_runs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace tablinor {
namespace {

using testing::TFakeGrid;
using varnex::TCellType;
using varnex::TExcelColor;
using varnex::TFlxBorderStyle;
using varnex::TFlxPatternStyle;
using varnex::TXlsFile;

constexpr TGridColor kAmber = 0x0014BEFF;
constexpr TGridColor kCrimson = 0x001E00C3;
constexpr TGridColor kGrey = 0x00ECECEC;

// A comparison grid as a load leaves it: a title row, side columns, a highlighted row and markup.
struct TLoadedGrid {
    TComparisonGrid Grid;
    bool Loading = false;

    TLoadedGrid()
    {
        Grid.SetOnGetCellBorder(ComparisonBorderRule(Loading));
        Grid.SetFont(QStringLiteral("Arial"), 10, 0x00585858);
        Grid.SetColCount(4);
        Grid.SetRowCount(4);
        Grid.SetFixedRows(1);
        const char* const texts[4][4] = {
            {"New", "Old", "Order", "Amount"},
            {"2", "2", "10410", "17.50"},
            {"3", "", "10411", "3<B><FONT color=\"#C3001E\">44</FONT></B>.50"},
            {"", "4", "=1+2", "line\r\nbreak"},
        };
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) Grid.SetCells(c, r, QString::fromUtf8(texts[r][c]));
        for (int r = 1; r < 4; ++r) {
            const bool a = !Grid.Cells(0, r).isEmpty();
            const bool b = !Grid.Cells(1, r).isEmpty();
            Grid.SetColors(0, r, a ? kAmber : kCrimson);
            Grid.SetFontColors(0, r, a ? 0x000000 : 0xFFFFFF);
            Grid.SetColors(1, r, b ? kCrimson : kAmber);
            Grid.SetFontColors(1, r, b ? 0xFFFFFF : 0x000000);
        }
        Grid.SetColors(2, 2, kGrey);
        Grid.SetColors(3, 2, kGrey);
        Grid.SetCells(3, 1, QString());
        Grid.SetColWidths(2, 66);
    }
};

struct TExported {
    TXlsFile Workbook{1, true};

    explicit TExported(TAdvGridExcelExport& exporter) { exporter.ExportSheet(Workbook); }

    QString Text(int row, int col) const
    {
        const auto value = Workbook.GetCellValue(row, col);
        return QString::fromStdU16String(value.String.Text);
    }
    varnex::TFlxFormat Format(int row, int col) const { return Workbook.GetFormat(Workbook.GetCellFormat(row, col)); }
};

TAdvGridExcelExport MainWindowExporter(const TComparisonGrid& grid)
{
    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    return exporter;
}

TEST(AdvGridExcelExport, WithoutAGridItRefusesAndWritesNothing)
{
    TAdvGridExcelExport exporter;
    TXlsFile workbook(1, true);
    try {
        exporter.ExportSheet(workbook);
        FAIL() << "no error";
    } catch (const TExportError& e) {
        EXPECT_STREQ(e.what(), "There is no AdvStringGrid attached.");
    }
    EXPECT_THROW(exporter.Export(QStringLiteral("/nonexistent-dir/never.xlsx")), TExportError);
}

TEST(AdvGridExcelExport, OptionDefaultsAndTheMainWindowSettings)
{
    TAdvGridExcelExport exporter;
    const TExportOptions& o = exporter.ExportOptions();
    EXPECT_TRUE(o.CellSizes && o.Formulas && o.CellFormatting && o.WordWrapped && o.Images && o.Comments &&
                o.Checkboxes && o.ShowGridLines && o.CellMargins && o.PrintOptions && o.Outlines &&
                o.UseExcelStandardColorPalette);
    EXPECT_FALSE(o.CellsAsStrings || o.RawHTML || o.RawRTF || o.HiddenColumns || o.HiddenRows || o.HardBorders ||
                 o.ReadonlyCellsAsLocked || o.SummaryRowsBelowDetail);
    EXPECT_EQ(o.Hyperlinks, THyperlinkExportMode::FirstLink);
    EXPECT_EQ(exporter.LocationOptions().GridStartRow, 1);
    EXPECT_EQ(exporter.LocationOptions().XlsStartCol, 1);
    EXPECT_EQ(exporter.ImageMargin, QPoint(2, 2));
    EXPECT_EQ(TAdvGridExcelExport::Version(), QStringLiteral("2.17.1"));

    ApplyMainWindowExportSettings(exporter);
    EXPECT_FALSE(o.Formulas || o.Comments || o.UseExcelStandardColorPalette);
    EXPECT_TRUE(o.CellsAsStrings && o.HardBorders && o.CellSizes);
    EXPECT_EQ(exporter.LocationOptions().GridStartRow, 0);
    EXPECT_EQ(exporter.LocationOptions().GridStartCol, 0);
}

TEST(AdvGridExcelExport, ComparisonGridTextsAndRichRuns)
{
    TLoadedGrid loaded;
    auto exporter = MainWindowExporter(loaded.Grid);
    TExported out(exporter);
    EXPECT_EQ(out.Text(1, 1), QStringLiteral("New"));
    EXPECT_EQ(out.Text(1, 4), QStringLiteral("Amount"));
    EXPECT_EQ(out.Text(2, 3), QStringLiteral("10410"));
    EXPECT_EQ(out.Workbook.GetCellValue(2, 3).Kind, TCellType::String);  // never converted to a number
    EXPECT_EQ(out.Text(4, 3), QStringLiteral("=1+2"));
    EXPECT_EQ(out.Workbook.GetCellValue(4, 3).Kind, TCellType::String);
    EXPECT_EQ(out.Text(4, 4), QStringLiteral("line\nbreak"));

    const auto rich = out.Workbook.GetCellValue(3, 4).String;
    EXPECT_EQ(rich.Text, u"344.50");
    ASSERT_EQ(rich.Runs.size(), 2u);
    EXPECT_EQ(rich.Runs[0].FirstChar, 1);
    EXPECT_TRUE(rich.Runs[0].Font.Style & varnex::TFlxFontStyles::Bold);
    EXPECT_EQ(rich.Runs[0].Font.Color, TExcelColor::FromRGB(0xC3001E));
    EXPECT_EQ(rich.Runs[1].FirstChar, 3);
    EXPECT_FALSE(rich.Runs[1].Font.Style & varnex::TFlxFontStyles::Bold);
}

TEST(AdvGridExcelExport, CellsShowTheTextTheirWorkbookCellsHold)
{
    // The grid view draws the runs of SplitMarkupRuns; the exporter writes the rich text of the same markup.
    const char* const markups[] = {
        "a&nbsp;&nbsp;b",
        "x &amp; y &lt;&gt; &quot;q&quot;",
        "&#233;t&#xE9; &eacute;&euro;&copy;",
        "&nosuch; &amp",
        "one<BR>two",
        "  spaced   <B>out</B>  ",
        "<FONT color=\"#C3001E\">&#x1F600;</FONT>",
    };
    for (const char* markup : markups) {
        TComparisonGrid grid;
        grid.SetColCount(1);
        grid.SetRowCount(1);
        grid.SetCells(0, 0, QString::fromUtf8(markup));
        TAdvGridExcelExport exporter;
        exporter.SetAdvStringGrid(&grid);
        ApplyMainWindowExportSettings(exporter);
        TExported exported(exporter);
        QString shown;
        for (const TMarkupRun& run : SplitMarkupRuns(grid.Cells(0, 0)))
            shown += (run.LineBreak ? QStringLiteral("\n") : QString()) + run.Text;
        EXPECT_EQ(shown, exported.Text(1, 1)) << markup;
    }
}

TEST(AdvGridExcelExport, ComparisonGridLook)
{
    TLoadedGrid loaded;
    auto exporter = MainWindowExporter(loaded.Grid);
    TExported out(exporter);

    const auto title = out.Format(1, 2);
    EXPECT_EQ(title.Font.Name, u"Tahoma");
    EXPECT_EQ(title.Font.Size20, 165);
    EXPECT_TRUE(title.Font.Style & varnex::TFlxFontStyles::Bold);
    EXPECT_EQ(title.FillPattern.Pattern, TFlxPatternStyle::Solid);
    EXPECT_EQ(title.FillPattern.FgColor, TExcelColor::FromRGB(0xF0F0F0));

    const auto data = out.Format(2, 3);
    EXPECT_EQ(data.Font.Name, u"Arial");
    EXPECT_EQ(data.Font.Size20, 195);
    EXPECT_EQ(data.Font.Color, TExcelColor::FromRGB(0x585858));
    EXPECT_EQ(data.FillPattern.Pattern, TFlxPatternStyle::None);
    EXPECT_TRUE(data.WrapText);
    EXPECT_EQ(data.HAlignment, varnex::THFlxAlignment::Left);
    EXPECT_EQ(data.VAlignment, varnex::TVFlxAlignment::Top);
    for (const auto* side : {&data.Borders.Left, &data.Borders.Right, &data.Borders.Top, &data.Borders.Bottom}) {
        EXPECT_EQ(side->Style, TFlxBorderStyle::Thin);
        EXPECT_EQ(side->Color, TExcelColor::FromRGB(0xC0C0C0));
    }

    const auto sideA = out.Format(2, 1);
    EXPECT_EQ(sideA.FillPattern.FgColor, TExcelColor::FromRGB(0xFFBE14));
    EXPECT_EQ(sideA.Font.Color, TExcelColor::FromRGB(0x000000));
    const auto sideB = out.Format(2, 2);
    EXPECT_EQ(sideB.FillPattern.FgColor, TExcelColor::FromRGB(0xC3001E));
    EXPECT_EQ(sideB.Font.Color, TExcelColor::FromRGB(0xFFFFFF));

    // Row 3 (grid row 2) is highlighted: its top border follows the rule, black; so does row 4's.
    const auto highlighted = out.Format(3, 3);
    EXPECT_EQ(highlighted.FillPattern.FgColor, TExcelColor::FromRGB(0xECECEC));
    EXPECT_EQ(highlighted.Borders.Top.Color, TExcelColor::FromRGB(0x000000));
    EXPECT_EQ(highlighted.Borders.Bottom.Color, TExcelColor::FromRGB(0xC0C0C0));
    EXPECT_EQ(out.Format(4, 3).Borders.Top.Color, TExcelColor::FromRGB(0x000000));
    EXPECT_EQ(out.Format(2, 3).Borders.Top.Color, TExcelColor::FromRGB(0xC0C0C0));  // row 1 never gets one

    // An empty cell keeps its borders as a blank; its value is empty.
    EXPECT_GE(out.Workbook.GetCellFormat(2, 4), 0);
    EXPECT_EQ(out.Workbook.GetCellValue(2, 4).Kind, TCellType::Empty);
}

// Without a handler the exporter adds each look's format once; a handler that changes nothing must
// see the same sheet: values, format indexes, formats and palette.
TEST(AdvGridExcelExport, AHandlerThatChangesNothingGivesTheSameSheet)
{
    TLoadedGrid loaded;
    loaded.Grid.SetCells(2, 3, QStringLiteral("a &amp; b"));
    TFakeGrid fake(3, 4);  // without hard borders the border memory carries bottoms and rights on
    fake.BorderEvent = [](int col, int row, TGridPen& pen, unsigned& sides) {
        if ((col + row) % 2 == 0) {
            sides |= SideBottom | SideRight;
            pen = {0x0000FF, 1};
        }
    };
    fake.Brushes = {{{1, 1}, 0x00C0FFC0}, {{2, 2}, 0x00C0FFC0}};
    fake.Texts = {{{0, 1}, QStringLiteral("x")}, {{1, 1}, QStringLiteral("two\nlines")}, {{2, 2}, QStringLiteral("x")}};
    fake.Spans = {{{0, 2}, {true, true, 1, 0}}, {{1, 2}, {true, false, 0, 0}}};
    TAdvGridExcelExport fromComparison = MainWindowExporter(loaded.Grid);
    TAdvGridExcelExport fromFake;
    fromFake.SetGrid(&fake);
    fromFake.ExportOptions().UseExcelStandardColorPalette = false;
    for (TAdvGridExcelExport* exporter : {&fromComparison, &fromFake}) {
        TExported plain(*exporter);
        exporter->OnExportCell = [](TExportableGrid&, TExportCellEventArgs&) {};
        TExported handled(*exporter);
        exporter->OnExportCell = nullptr;
        EXPECT_EQ(plain.Workbook.Workbook().Globals.CellXFs.Count(),
                  handled.Workbook.Workbook().Globals.CellXFs.Count());
        for (int row = 1; row <= 5; ++row) {
            for (int col = 1; col <= 5; ++col) {
                EXPECT_EQ(plain.Workbook.GetCellValue(row, col), handled.Workbook.GetCellValue(row, col)) << row << col;
                const int xf = plain.Workbook.GetCellFormat(row, col);
                EXPECT_EQ(xf, handled.Workbook.GetCellFormat(row, col)) << row << col;
                if (xf >= 0) EXPECT_EQ(plain.Format(row, col), handled.Format(row, col)) << row << col;
            }
        }
        for (int index = 1; index <= 56; ++index)
            EXPECT_EQ(plain.Workbook.GetColorPalette(index), handled.Workbook.GetColorPalette(index)) << index;
    }
}

TEST(AdvGridExcelExport, SizesAndPalette)
{
    TLoadedGrid loaded;
    auto exporter = MainWindowExporter(loaded.Grid);
    TExported out(exporter);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(out.Workbook.GetRowHeight(row), 326) << row;
    EXPECT_EQ(out.Workbook.GetColWidth(1), 2341);
    EXPECT_EQ(out.Workbook.GetColWidth(3), 2414);

    const auto inPalette = [&out](std::uint32_t rgb) {
        for (int entry = 1; entry <= 56; ++entry)
            if (out.Workbook.GetColorPalette(entry) == rgb) return true;
        return false;
    };
    for (std::uint32_t rgb : {0xFFBE14u, 0xC3001Eu, 0xECECECu, 0xF0F0F0u, 0x585858u})
        EXPECT_TRUE(inPalette(rgb)) << std::hex << rgb;

    exporter.ExportOptions().UseExcelStandardColorPalette = true;
    TExported standard(exporter);
    EXPECT_FALSE(standard.Workbook.Workbook().Globals.Palette.Changed());
}

TEST(AdvGridExcelExport, DefaultLocationSkipsTheFirstRowAndColumnAndMapsTheRest)
{
    TLoadedGrid loaded;
    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&loaded.Grid);
    exporter.LocationOptions().XlsStartRow = 3;
    exporter.LocationOptions().XlsStartCol = 2;
    TExported out(exporter);
    // Grid (1, 1) lands on (3, 2); without CellsAsStrings the texts that read as numbers become numbers.
    EXPECT_EQ(out.Workbook.GetCellValue(3, 2).Number, 2.0);
    EXPECT_EQ(out.Workbook.GetCellValue(3, 3).Number, 10410.0);
    EXPECT_EQ(out.Workbook.GetCellValue(4, 4).Kind, TCellType::String);  // rich text stays text
    EXPECT_EQ(out.Workbook.GetCellFormat(2, 2), -1);
    EXPECT_EQ(out.Workbook.GetCellFormat(3, 1), -1);
    // Formulas are on by default: the "=" text becomes a formula.
    EXPECT_EQ(out.Workbook.GetCellValue(5, 3).Kind, TCellType::Formula);
}

TEST(AdvGridExcelExport, MarkupAndEntitiesAsTheCellStoreSeesThem)
{
    TFakeGrid grid(1, 6);
    grid.Texts = {{{0, 1}, QStringLiteral("a < b > c")},
                  {{0, 2}, QStringLiteral("x &amp; y")},
                  {{0, 3}, QStringLiteral("<B>x</B> &amp; y")},
                  {{0, 4}, QString()},
                  {{0, 5}, QString()}};
    grid.Brushes = {{{0, 5}, 0x00ECECEC}};
    TAdvGridExcelExport exporter;
    exporter.SetGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    exporter.ExportOptions().HardBorders = false;
    TExported out(exporter);
    EXPECT_EQ(out.Text(2, 1), QStringLiteral("a c"));
    EXPECT_TRUE(out.Workbook.GetCellValue(2, 1).String.Runs.empty());
    // A text without tags is still markup: its references are decoded, its spacing kept.
    EXPECT_EQ(out.Text(3, 1), QStringLiteral("x & y"));
    const auto rich = out.Workbook.GetCellValue(4, 1).String;
    EXPECT_EQ(rich.Text, u"x & y");
    ASSERT_EQ(rich.Runs.size(), 2u);
    EXPECT_EQ(rich.Runs[0].FirstChar, 0);
    EXPECT_EQ(rich.Runs[1].FirstChar, 1);
    // Empty and coloured: a blank with its fill.
    ASSERT_GE(out.Workbook.GetCellFormat(6, 1), 0);
    EXPECT_EQ(out.Workbook.GetCellValue(6, 1).Kind, TCellType::Empty);
    EXPECT_EQ(out.Format(6, 1).FillPattern.FgColor, TExcelColor::FromRGB(0xECECEC));
    // Empty and white: no fill (it is still a blank, since its format is not format 0).
    EXPECT_EQ(out.Format(5, 1).FillPattern.Pattern, TFlxPatternStyle::None);
}

TEST(AdvGridExcelExport, EventsAndNotifications)
{
    TFakeGrid grid(2, 3);
    grid.Texts = {{{0, 1}, QStringLiteral("one")}, {{1, 2}, QStringLiteral("two")}};
    TAdvGridExcelExport exporter;
    exporter.SetGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    std::vector<TExportProgress> progress;
    exporter.OnProgress = [&progress](const TExportProgress& p) { progress.push_back(p); };
    exporter.OnExportCell = [](TExportableGrid&, TExportCellEventArgs& args) {
        if (args.GridCol == 0 && args.GridRow == 1) {
            EXPECT_EQ(args.XlsRow, 2);
            EXPECT_EQ(args.ExportType, TCellExportType::AsString);
            args.Value = varnex::TCellValue::FromNumber(42);
        }
        if (args.GridRow == 2 && args.GridCol == 1) args.Format.Font.Size20 = 400;
    };
    TExported out(exporter);
    EXPECT_EQ(grid.Events, "start;row0;row1;row2;end;");
    EXPECT_EQ(out.Workbook.GetCellValue(2, 1).Kind, TCellType::Number);
    EXPECT_EQ(out.Workbook.GetCellValue(2, 1).Number, 42.0);
    EXPECT_EQ(out.Format(3, 2).Font.Size20, 400);
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back().RowCount, 2);
    EXPECT_EQ(progress.back().RowOffset, 2);
}

TEST(AdvGridExcelExport, PrintOptions)
{
    TFakeGrid grid(2, 3);
    TAdvGridExcelExport exporter;
    exporter.SetGrid(&grid);
    TExported plain(exporter);
    EXPECT_TRUE(plain.Workbook.PageHeader().empty());
    EXPECT_TRUE(plain.Workbook.PageFooter().empty());
    EXPECT_EQ(plain.Workbook.PrintScale(), 100);
    EXPECT_FALSE(plain.Workbook.PrintLandscape());
    EXPECT_TRUE(plain.Workbook.PrintHCentered());
    EXPECT_TRUE(plain.Workbook.ShowGridLines());
    EXPECT_FALSE(plain.Workbook.OutlineSummaryRowsBelow());
    EXPECT_EQ(plain.Workbook.NamedRangeCount(), 0);

    grid.Print.Landscape = true;
    grid.Print.RepeatFixedRows = true;
    grid.Print.PageNumberPosition = TPrintPosition::BottomCenter;
    exporter.ExportOptions().ShowGridLines = false;
    TExported printed(exporter);
    EXPECT_TRUE(printed.Workbook.PrintLandscape());
    EXPECT_EQ(printed.Workbook.PageFooter(), u"&C&10&\"Arial\" &P ");
    EXPECT_FALSE(printed.Workbook.ShowGridLines());
    ASSERT_EQ(printed.Workbook.NamedRangeCount(), 1);
    EXPECT_EQ(printed.Workbook.GetNamedRange(1).Name, std::u16string(1, u'\x07'));
    EXPECT_EQ(printed.Workbook.GetNamedRange(1).Formula, u"=Sheet1!$1:$1");
}

TEST(AdvGridExcelExport, FirstHyperlinkOfACell)
{
    const struct {
        const char* Text;
        bool UrlShow;
        const char* Address;  // nullptr: no link
        THyperLinkType Type;
    } cases[] = {
        {"see <a href=\"http://example.invalid/x\">this</a> page", false, "http://example.invalid/x",
         THyperLinkType::URL},
        {"<b>x</b><A  href \t= \"file:///tmp/a.txt\">a</A> <a href=\"http://second\">", false, "file:///tmp/a.txt",
         THyperLinkType::LocalFile},
        {"<a  HREF=\"http://upper\">only the first a tag counts</a><a href=\"http://x\">", false, nullptr,
         THyperLinkType::URL},
        {"<a href='http://x'>quoted singly</a>", false, nullptr, THyperLinkType::URL},
        {"<a name=\"x\">no href</a>", false, nullptr, THyperLinkType::URL},
        {"https://example.invalid", false, nullptr, THyperLinkType::URL},
        {"https://example.invalid", true, "https://example.invalid", THyperLinkType::URL},
        {"www.example.invalid", true, "www.example.invalid", THyperLinkType::URL},
        {"File://share/doc", true, "File://share/doc", THyperLinkType::LocalFile},
        {"plain text", true, nullptr, THyperLinkType::URL},
    };
    for (const auto& c : cases) {
        const auto link = FindHyperlink(QString::fromUtf8(c.Text), c.UrlShow);
        if (!c.Address) {
            EXPECT_FALSE(link) << c.Text;
            continue;
        }
        ASSERT_TRUE(link) << c.Text;
        EXPECT_EQ(link->Address, QString::fromUtf8(c.Address));
        EXPECT_EQ(link->LinkType, c.Type) << c.Text;
    }
    const auto described = FindHyperlink(QString::fromUtf8(cases[0].Text), false);
    EXPECT_EQ(described->Description, QStringLiteral("see this page"));
}

// The first link of each marked-up cell is written with the cell, and a saved workbook of either format
// holds it.
TEST(AdvGridExcelExport, LinksOfCellsAreWrittenToBothFormats)
{
    TComparisonGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    grid.SetFixedRows(1);
    grid.SetCells(0, 0, QStringLiteral("Title"));
    grid.SetCells(1, 1, QStringLiteral("see <a href=\"https://example.invalid/o?id=1\">order</a>"));
    grid.SetCells(0, 2, QStringLiteral("<b>no link</b>"));
    grid.SetCells(1, 2, QStringLiteral("<a href=\"file:///srv/share/a.txt\">file</a>"));
    auto exporter = MainWindowExporter(grid);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"links.xlsx", "links.xls"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        exporter.Export(path);
        varnex::TXlsFile workbook;
        workbook.Open(path.toStdU16String());
        const std::vector<varnex::THyperlink>& links = workbook.Hyperlinks();
        ASSERT_EQ(links.size(), 2u) << name;
        EXPECT_EQ(links[0].Range, (varnex::TCellRange{1, 1, 1, 1})) << name;
        EXPECT_EQ(links[0].Target, u"https://example.invalid/o?id=1") << name;
        EXPECT_EQ(links[0].Kind, varnex::THyperlinkKind::Url) << name;
        EXPECT_EQ(links[0].Description, u"see order") << name;
        EXPECT_EQ(links[1].Range, (varnex::TCellRange{2, 1, 2, 1})) << name;
        EXPECT_EQ(links[1].Kind, varnex::THyperlinkKind::LocalFile) << name;
        // The old format keeps a file link as its path.
        EXPECT_EQ(links[1].Target,
                  std::string(name).ends_with(".xls") ? u"/srv/share/a.txt" : u"file:///srv/share/a.txt")
            << name;
    }
}

}  // namespace
}  // namespace tablinor

namespace tablinor {
namespace {

TEST(AdvGridExcelExportFile, ExportsReplacesAndNamesTheSheet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    TComparisonGrid grid;  // the start-up grid: one column, a title row and one empty row
    auto exporter = MainWindowExporter(grid);
    exporter.Export(path);
    {
        varnex::TXlsFile workbook;
        workbook.Open(path.toStdU16String());
        EXPECT_EQ(workbook.SheetName(), u"Sheet1");
        EXPECT_EQ(workbook.GetColWidth(1), 2341);
    }
    grid.SetCells(0, 0, QStringLiteral("Title"));
    exporter.Export(path, QStringLiteral("Report"));
    varnex::TXlsFile workbook;
    workbook.Open(path.toStdU16String());
    EXPECT_EQ(workbook.SheetName(), u"Report");
    EXPECT_EQ(workbook.GetCellValue(1, 1).String.Text, u"Title");

    EXPECT_THROW(exporter.Export(dir.filePath(QStringLiteral("missing/grid.xlsx"))), varnex::TEngineError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace tablinor

namespace tablinor {
namespace {

TEST(AdvGridExcelExport, MergedCellsHiddenColumnsAndOutlines)
{
    TFakeGrid grid(2, 5);  // plus a hidden third column, which a grid counts apart
    grid.Texts = {{{0, 1}, QStringLiteral("base")}, {{1, 1}, QStringLiteral("covered")}};
    grid.Spans = {{{0, 1}, {true, true, 1, 1}},
                  {{1, 1}, {true, false, 0, 0}},
                  {{0, 2}, {true, false, 0, 0}},
                  {{1, 2}, {true, false, 0, 0}}};
    grid.HiddenCols = {2};
    grid.NodeRow = 1;
    TAdvGridExcelExport exporter;
    exporter.SetGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    {
        TExported out(exporter);
        const auto& merged = out.Workbook.Workbook().Sheet(0).MergedCells;
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(out.Text(2, 1), QStringLiteral("base"));
        EXPECT_EQ(out.Workbook.GetCellValue(2, 2).Kind, TCellType::Empty);  // covered: its text is not written
        EXPECT_EQ(out.Workbook.GetRowOutlineLevel(3), 1);
        EXPECT_EQ(out.Workbook.GetRowOutlineLevel(4), 1);
        EXPECT_EQ(out.Workbook.GetRowOutlineLevel(5), 0);
        EXPECT_FALSE(out.Workbook.GetColHidden(3));  // the hidden column is skipped for its size
    }
    exporter.ExportOptions().HiddenColumns = true;
    exporter.ExportOptions().Outlines = false;
    TExported out(exporter);
    EXPECT_TRUE(out.Workbook.GetColHidden(3));
    EXPECT_EQ(out.Workbook.GetColWidth(3), 2341);
    EXPECT_EQ(out.Workbook.GetRowOutlineLevel(3), 0);
}

}  // namespace
}  // namespace tablinor
