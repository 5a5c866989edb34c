#include "grid/comparison_grid.h"
#include "report/report_errors.h"
#include "report/report_parser.h"

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

using namespace tablinor;

namespace {

const QDate kToday(2026, 12, 13);

// A report around the given title and data lines.
std::vector<QString> Report(const QStringList& rows, const QStringList& titles = {"<td>&nbsp;</td>", "<td></td>",
                                                                                  "<td>Key</td>", "<td>Value</td>"})
{
    QStringList lines{"<html>",
                      "<head><title>x</title></head>",
                      "<body>",
                      "Produced: 12/11/2026 09:30<br/>",
                      "Mode:&nbsp; Differences &nbsp;",
                      "Left file: /no/such/left.csv",
                      "Right file: /no/such/right.csv",
                      "<table>",
                      "<tr>"};
    lines += titles;
    lines += "</tr>";
    lines += rows;
    lines += {"</table>", "</body>", "</html>"};
    return {lines.begin(), lines.end()};
}

QStringList Row(const QString& trClass, const QStringList& cells)
{
    QStringList lines{trClass.isEmpty() ? "<tr>" : "<tr class=\"" + trClass + "\">"};
    for (const QString& cell : cells) lines += "<td class=\"DataItem\">" + cell + "</td>";
    lines += "</tr>";
    return lines;
}

struct Parsed {
    TComparisonGrid grid;
    TComparisonGrid titles;
    tyHeader header;
    TReportLines lines;
    std::vector<QString> captions;
    int headerRead = 0;
};

void Parse(Parsed& p, std::vector<QString> lines, const tyConfig& config = DefaultConfig(),
           TReportParser parser = TReportParser(QLocale(QLocale::English, QLocale::UnitedKingdom), kToday))
{
    p.lines = TReportLines(std::move(lines));
    TReportProgress progress;
    progress.Caption = [&p](const QString& caption) { p.captions.push_back(caption); };
    progress.HeaderRead = [&p] { ++p.headerRead; };
    parser.Parse(p.lines, config, {p.grid, p.titles, p.header}, progress);
}

QStringList RowTexts(const TComparisonGrid& grid, int row)
{
    QStringList texts;
    for (int c = 0; c < grid.ColCount(); ++c) texts += grid.Cells(c, row);
    return texts;
}

}  // namespace

TEST(ReportParser, ReadsHeaderTitlesAndRows)
{
    Parsed p;
    Parse(p, Report(Row("", {"1", "1", "k1", "v&nbsp;1 "}) + Row("", {"2", "", "k2", "v2"})));
    EXPECT_EQ(p.header.Mode, "Differences");
    EXPECT_EQ(p.header.LeftFile, "/no/such/left.csv");
    EXPECT_EQ(p.header.RightFile, "/no/such/right.csv");
    EXPECT_DOUBLE_EQ(p.header.Produced, 46338 + 9.5 / 24);  // 12 November 2026 09:30
    EXPECT_EQ(p.headerRead, 1);

    EXPECT_EQ(p.grid.ColCount(), 4);
    EXPECT_EQ(p.grid.RowCount(), 3);
    EXPECT_EQ(p.grid.FixedRows(), 1);
    EXPECT_EQ(RowTexts(p.grid, 0), (QStringList{"New", "Old", "Key", "Value"}));
    EXPECT_EQ(RowTexts(p.grid, 1), (QStringList{"1", "1", "k1", "v 1"}));
    EXPECT_EQ(RowTexts(p.grid, 2), (QStringList{"2", "", "k2", "v2"}));
    EXPECT_EQ(p.grid.UpdateCount(), 0);
    // What followed the table is left in the list.
    const std::vector<QString> rest = p.lines.Remaining();
    EXPECT_EQ(QStringList(rest.begin(), rest.end()), (QStringList{"</table>", "</body>", "</html>"}));
    const QString title = "Tablinor Html to Excel ";
    EXPECT_EQ(p.captions, (std::vector<QString>{title + " - Reading line: 1", title + " - Reading line: 2", title}));
}

TEST(ReportParser, TitleCells)
{
    tyConfig config = DefaultConfig();
    config.TitleA = "Mine";
    config.TitleB = "Theirs";
    Parsed p;
    Parse(p,
          Report({}, {"<TD class=\"T\">&nbsp;</td>", "<td>  </td>", "<td>Amount&nbsp;</td>", "<td>&nbsp;</td>",
                      "<td>no close", "<td>A<b>b</b></td>", "<th>not a cell</th>", "<td>x</td></tr>"}),
          config);
    // The line holding both "<td" and "</tr>" ends the row without a cell.
    EXPECT_EQ(RowTexts(p.grid, 0), (QStringList{"Mine", "Theirs", "Amount", "", "", "A<b>b"}));
}

TEST(ReportParser, DataCells)
{
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"<td class=\"DataItem\">plain</td>", "plain"},
        {"<TD>upper</TD>", "upper"},
        {"<td>&nbsp;&nbsp;x&nbsp;</td>", "x"},
        {"<td>Smith &amp; Sons &lt;3</td>", "Smith &amp; Sons &lt;3"},
        {"<td>no closing tag here", ""},
        {"<td>a<span class=\"DataSegSigDiff\">b</span>c</td>", "a<B><FONT color=\"#C3001E\">b</FONT></B>c"},
        {"<td>a<SPAN CLASS=\"datasegsigdiff\">b</SPAN>c</td>", "a<B><FONT color=\"#C3001E\">b</FONT></B>c"},
        {"<td><span class=\"Other\">b</span></td>", "<span class=\"Other\">b</FONT></B>"},
        {"<td>a<b>bold</b></td>", "a<b>bold</b>"},
        {"<td>\t x \x01</td>", "x"},
    };
    for (const auto& c : cases) {
        Parsed p;
        Parse(p, Report({"<tr>", "<td>1</td>", "<td>1</td>", "<td>k</td>", c.line, "</tr>"}));
        EXPECT_EQ(p.grid.Cells(3, 1), QString::fromUtf8(c.text)) << c.line;
    }
}

// The cells are found in the report's bytes and only their texts decoded: every encoding a report may
// come in gives the same grid.
TEST(ReportParser, EveryEncodingGivesTheSameCells)
{
    const QString cells[] = {QStringLiteral(u"caf\u00E9&nbsp;\u20AC"),
                             QStringLiteral(u"a<span class=\"DataSegSigDiff\">\u00FC</span>"),
                             QStringLiteral(u"\u201Cq\u201D &amp;")};
    QStringList rows;
    for (const QString& cell : cells) rows += Row("", {"1", "1", "k", cell});
    const std::vector<QString> report = Report(rows);
    const QString text = QStringList(report.begin(), report.end()).join(u"\r\n");
    const auto utf16 = [&text](QStringConverter::Encoding encoding) {
        return QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text);
    };
    QByteArray windows1252;
    for (const QChar c : text)
        windows1252 += c == u'\u20AC' ? '\x80' : c == u'\u201C' ? '\x93' : c == u'\u201D' ? '\x94' : char(c.unicode());
    const QByteArray encoded[] = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), utf16(QStringConverter::Utf16LE),
                                  utf16(QStringConverter::Utf16BE), windows1252};
    for (const QByteArray& bytes : encoded) {
        Parsed p;
        p.lines = TReportLines::FromBytes(bytes);
        TReportParser(QLocale(QLocale::English, QLocale::UnitedKingdom), kToday)
            .Parse(p.lines, DefaultConfig(), {p.grid, p.titles, p.header});
        ASSERT_EQ(p.grid.RowCount(), 4) << bytes.left(8).toHex().toStdString();
        EXPECT_EQ(p.grid.Cells(3, 1), u"caf\u00E9 \u20AC");
        EXPECT_EQ(p.grid.Cells(3, 2), u"a<B><FONT color=\"#C3001E\">\u00FC</FONT></B>");
        EXPECT_EQ(p.grid.Cells(3, 3), u"\u201Cq\u201D &amp;");
    }

    // Lines given as text keep any UTF-16, a lone surrogate and a character beyond the BMP included.
    const QString odd = QStringLiteral(u"x\U0001F600y") + QChar(0xD800) + QStringLiteral(u"z");
    Parsed p;
    Parse(p, Report(Row("", {"1", "1", "k", odd})));
    EXPECT_EQ(p.grid.Cells(3, 1), odd);
}

TEST(ReportParser, DifferenceMarkupWithoutBold)
{
    tyConfig config = DefaultConfig();
    config.HighlightBold = false;
    config.FontColorHighlight = 0x00123456;
    Parsed p;
    Parse(p, Report(Row("", {"1", "1", "k", "a<span class=\"DataSegSigDiff\">b</span>c"})), config);
    EXPECT_EQ(p.grid.Cells(3, 1), "a<FONT color=\"#563412\">b</FONT>c");
}

TEST(ReportParser, SideColumnColours)
{
    const tyConfig config = DefaultConfig();
    const TCellColor a = config.BackgroundColorA, b = config.BackgroundColorB;
    const TCellColor fa = config.FontColorA, fb = config.FontColorB;
    const struct {
        const char* left;
        const char* right;
        TCellColor bg0, fg0, bg1, fg1;
    } cases[] = {
        {"1", "1", a, fa, b, fb},  // both sides
        {"1", "", a, fa, a, fa},   // side A only
        {"", "1", b, fb, b, fb},   // side B only
        {"&nbsp;", "", b, fb, a, fa},
    };
    for (const auto& c : cases) {
        Parsed p;
        Parse(p, Report(Row("", {c.left, c.right, "k", "v"})), config);
        EXPECT_EQ(p.grid.Colors(0, 1), c.bg0) << c.left << "|" << c.right;
        EXPECT_EQ(p.grid.FontColors(0, 1), c.fg0);
        EXPECT_EQ(p.grid.Colors(1, 1), c.bg1);
        EXPECT_EQ(p.grid.FontColors(1, 1), c.fg1);
        EXPECT_EQ(p.grid.Colors(2, 1), std::nullopt);
        EXPECT_EQ(p.grid.FontColors(2, 1), std::nullopt);
    }
}

TEST(ReportParser, SectionsAlternate)
{
    const tyConfig config = DefaultConfig();
    Parsed p;
    Parse(p,
          Report(Row("SectionBegin", {"1", "1", "a", "b"}) + Row("SectionMiddle", {"2", "2", "a", "b"}) +
                 Row("SectionAll", {"3", "3", "a", "b"}) + Row("", {"4", "4", "a", "b"}) +
                 QStringList{"<tr class=\"SectionBegin\"><td class=\"SectionAll\">x</td>"} +
                 QStringList{"<td>5</td>", "<td>k</td>", "<td>v</td>", "</tr>"} +
                 QStringList{"<tr>", "<td>6</td>", "<td>6</td>", "<td>k</td>", "<td>v</td>",
                             "</tr><!-- class=\"SectionAll\"> -->"} +
                 Row("", {"7", "7", "a", "b"})),
          config);
    // Row 5 holds both markers on one line (flips once); row 6 flips on its closing line.
    const bool highlighted[] = {false, true, true, false, false, true, false, false};
    ASSERT_EQ(p.grid.RowCount(), 8);
    for (int r = 1; r < 8; ++r) {
        const TCellColor expected = highlighted[r] ? TCellColor(config.HighlightBackground) : std::nullopt;
        EXPECT_EQ(p.grid.Colors(2, r), expected) << "row " << r;
        EXPECT_EQ(p.grid.Colors(3, r), expected) << "row " << r;
        EXPECT_NE(p.grid.Colors(0, r), std::nullopt);
    }
    EXPECT_EQ(p.grid.Colors(2, 0), std::nullopt);
}

TEST(ReportParser, RowsWiderOrNarrowerThanTheTitleRow)
{
    Parsed p;
    Parse(p, Report(Row("", {"1", "1", "k", "v", "extra", "more"}) + Row("", {"2"})));
    EXPECT_EQ(p.grid.ColCount(), 4);
    EXPECT_EQ(RowTexts(p.grid, 1), (QStringList{"1", "1", "k", "v"}));
    EXPECT_EQ(RowTexts(p.grid, 2), (QStringList{"2", "", "", ""}));
}

TEST(ReportParser, WithoutATableNothingChanges)
{
    Parsed p;
    p.grid.SetCells(0, 1, "kept");
    p.header.Mode = "earlier";
    const std::vector<QString> lines{"<html><body>", "Produced: nonsense", "<tabl e>", "</body>"};
    Parse(p, lines);
    EXPECT_EQ(p.lines.Count(), lines.size());
    EXPECT_EQ(p.grid.Cells(0, 1), "kept");
    EXPECT_EQ(p.header.Mode, "earlier");
    EXPECT_EQ(p.headerRead, 0);
    EXPECT_TRUE(p.captions.empty());
}

TEST(ReportParser, HeaderKeepsEarlierValuesForMissingLines)
{
    Parsed p;
    p.header.RightFile = "from before";
    Parse(p, {"<BODY>", "Left file: C:\\data\\a.csv", "<table>", "<tr>", "<td>k</td>", "</tr>", "</table>"});
    EXPECT_EQ(p.header.LeftFile, "C:\\data\\a.csv");
    EXPECT_EQ(p.header.RightFile, "from before");
    EXPECT_EQ(p.grid.RowCount(), 1);
    EXPECT_EQ(p.grid.FixedRows(), 0);
}

TEST(ReportParser, ErrorsKeepRowsAndCloseTheBracket)
{
    const QString invalid = "Produced: 31/02/2026 10:00<br/>";
    const struct {
        std::vector<QString> lines;
        const char* message;
        int rows;                       // grid rows after the failure, -1: untouched
        const char* cutCell = nullptr;  // the text kept of the row the failure cut
    } cases[] = {
        {{"<table>"}, "List index out of bounds (0)", -1},        // no body
        {{"<table><body>"}, "List index out of bounds (0)", -1},  // table only in the body line
        {{"<body>", "<table>", "<tr>", "<td>a</td>"}, "List index out of bounds (0)", 1},  // title row cut
        {{"<body>", "<table>", "<tr>", "<td>a</td>", "</tr>", "<tr>", "<td>1</td>", "</tr>", "<tr>", "<td>2</td>"},
         "List index out of bounds (0)",
         3,
         "2"},  // data row cut
        {{"<body>", "<table>", "<tr>", "<td>a</td>", "</tr>", "<tr>", "<td>1</td>", "</tr>", ""},
         "List index out of bounds (0)",
         3},  // blank line, no </table>
        {{"<body>", invalid, "<table>"}, "'31/02/2026 10:00' is not a valid date and time", -1},
    };
    for (const auto& c : cases) {
        Parsed p;
        p.grid.SetCells(0, 1, "before");
        try {
            Parse(p, c.lines);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const TReportError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(p.grid.UpdateCount(), 0) << c.message;
        if (c.rows < 0) {
            EXPECT_EQ(p.grid.Cells(0, 1), "before");
        } else {
            EXPECT_EQ(p.grid.RowCount(), c.rows) << c.message;
            if (c.rows >= 2) {
                EXPECT_EQ(p.grid.Cells(0, 1), "1");
            }
            if (c.cutCell) EXPECT_EQ(p.grid.Cells(0, c.rows - 1), c.cutCell);
        }
    }
}

TEST(ReportParser, BlankLineBeforeTableEndStartsAnotherRow)
{
    Parsed p;
    EXPECT_THROW(Parse(p, Report(Row("", {"1", "1", "k", "v"}) + QStringList{""})), TListIndexError);
    EXPECT_EQ(p.grid.RowCount(), 3);
    EXPECT_EQ(p.grid.Cells(2, 1), "k");
}

TEST(ReportParser, TitleRuleRunsForTheFirstExistingDataFile)
{
    QTemporaryDir dir;
    const QString right = dir.filePath("right.xlsx");
    QFile(right).open(QIODevice::WriteOnly);
    std::vector<QString> lines = Report(Row("", {"1", "1", "k", "v"}));
    for (QString& line : lines)
        if (line.startsWith("Right file:")) line = "Right file: " + right;

    TReportParser parser(QLocale(QLocale::English, QLocale::UnitedKingdom), kToday);
    QString seen;
    int bracketDuringRule = -1;
    parser.SetTitleRule([&](const QString& dataFile, TComparisonGrid& grid, TComparisonGrid&, const TReportProgress&) {
        seen = dataFile;
        bracketDuringRule = grid.UpdateCount();
        grid.SetCells(2, 0, "From the data file");
    });
    Parsed p;
    Parse(p, lines, DefaultConfig(), parser);
    EXPECT_EQ(seen, right);
    EXPECT_EQ(bracketDuringRule, 1);
    EXPECT_EQ(p.grid.Cells(2, 0), "From the data file");
    // Columns are sized after the rule, so its titles count.
    EXPECT_GT(p.grid.ColWidths(2), 13 + 60);

    seen.clear();
    Parsed q;
    Parse(q, Report(Row("", {"1", "1", "k", "v"})), DefaultConfig(), parser);
    EXPECT_TRUE(seen.isEmpty());
}
