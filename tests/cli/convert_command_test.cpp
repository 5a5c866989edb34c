#include "cli/cli_test_support.h"
#include "cli/convert_arguments.h"
#include "cli/convert_command.h"
#include "cli/progress_reporter.h"
#include "cli/report_conversion.h"
#include "export/adv_grid_excel_export.h"
#include "export/document_properties_step.h"
#include "facade/xls_file.h"
#include "grid/comparison_grid.h"
#include "io/file_stream.h"
#include "report/report_loader.h"
#include "settings/config.h"
#include "xlsx/zip/zippy_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tablinor::cli {
namespace {

const QString kExample = QStringLiteral(TABLINOR_SOURCE_DIR "/examples/comparison-report.html");

using test::TRunResult;

class ConvertCommand : public test::TConverterTest {
protected:
    QString CopyExample(const QString& name) const
    {
        const QString path = Path(name);
        EXPECT_TRUE(QFile::copy(kExample, path));
        return path;
    }

    static QString Text(const varnex::TXlsFile& workbook, int row, int col)
    {
        return QString::fromStdU16String(workbook.GetCellValue(row, col).String.Text);
    }
};

TEST_F(ConvertCommand, UsageErrorsHelpAndVersion)
{
    const struct {
        QStringList Args;
        int Status;
        const char* Out;
        const char* Err;
    } cases[] = {
        {{"--help"}, 0, "Usage: tablinor-convert [options] INPUT...", ""},
        {{"-h", "ignored.html"}, 0, "Usage:", ""},
        {{"--version"}, 0, "tablinor-convert 0.", ""},
        {{}, 2, "", "tablinor-convert: no report or workbook given"},
        {{"-q"}, 2, "", "no report or workbook given"},
        {{"--bogus", "a.html"}, 2, "", "unknown option --bogus"},
        {{"a.html", "-o"}, 2, "", "option -o needs a file name"},
        {{"-o", "x.xlsx", "a.html", "b.html"}, 2, "", "-o names the output of a single input"},
        {{"a.html", "--to"}, 2, "", "option --to needs a format"},
        {{"--to=ods", "a.html"}, 2, "", "unknown format ods for --to"},
        {{"--to", "xls", "-o", "x.xls", "a.html"}, 2, "", "-o and --to exclude each other"},
        {{"-j", "0", "a.html"}, 2, "", "option -j needs a number of jobs from 1 to 256"},
        {{"--jobs=x", "a.html"}, 2, "", "option --jobs needs a number of jobs"},
        {{"a.html", "--jobs"}, 2, "", "option --jobs needs a number of jobs"},
        {{"-j257", "a.html"}, 2, "", "option -j needs a number of jobs"},
        {{"--csv-separator", "ab", "a.html"}, 2, "", "option --csv-separator needs one character"},
        {{"--csv-separator=\"", "a.html"}, 2, "", "option --csv-separator needs one character"},
        {{"a.html", "--csv-separator"}, 2, "", "option --csv-separator needs one character"},
        {{"--all-sheets", "a.html"}, 2, "", "--all-sheets writes text, one file per sheet"},
        {{"--all-sheets", "-o", "a.xls", "a.html"}, 2, "", "--all-sheets writes text, one file per sheet"},
        {{"--all-sheets", "--to", "csv", "-o", "-", "a.html"}, 2, "", "so it needs -o FILE, not standard output"},
        {{"--all-sheets", "--to", "csv", "-"}, 2, "", "so it needs -o FILE, not standard output"},
        {{"-", "a.html"}, 2, "", "standard input (-) must be the only input"},
    };
    for (const auto& c : cases) {
        const TRunResult r = Run(c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Args.join(' ').toStdString();
        EXPECT_TRUE(r.Out.contains(QString::fromUtf8(c.Out))) << r.Out.toStdString();
        EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.Err))) << r.Err.toStdString();
        if (c.Status == 2) {
            EXPECT_TRUE(r.Err.contains(QStringLiteral("--help"))) << r.Err.toStdString();
        }
    }
}

TEST_F(ConvertCommand, ArgumentsAfterDoubleDashAreReports)
{
    const TParseResult parsed = ParseConvertArguments({"-q", "--", "-odd.html", "--timings"});
    EXPECT_TRUE(parsed.Error.isEmpty());
    EXPECT_TRUE(parsed.Arguments.Quiet);
    EXPECT_FALSE(parsed.Arguments.Timings);
    EXPECT_EQ(parsed.Arguments.Reports, QStringList({"-odd.html", "--timings"}));
}

TEST_F(ConvertCommand, WorkbookPathBesideTheReport)
{
    EXPECT_EQ(DefaultWorkbookPath("/a/b/report.html"), QStringLiteral("/a/b/report.xlsx"));
    EXPECT_EQ(DefaultWorkbookPath("/a/b.d/report.HTM"), QStringLiteral("/a/b.d/report.xlsx"));
    EXPECT_EQ(DefaultWorkbookPath("report.tar.html"), QStringLiteral("report.tar.xlsx"));
    EXPECT_EQ(DefaultWorkbookPath("/a/b.d/noext"), QStringLiteral("/a/b.d/noext.xlsx"));
    EXPECT_EQ(DefaultWorkbookPath("/a/.hidden"), QStringLiteral("/a/.hidden.xlsx"));
}

TEST_F(ConvertCommand, ConvertsTheExampleBesideItself)
{
    const QString report = CopyExample(QStringLiteral("diff.html"));
    const TRunResult r = Run({report});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Err, QString());
    const QString workbookPath = Path(QStringLiteral("diff.xlsx"));
    EXPECT_EQ(r.Out, QStringLiteral("Wrote ") + workbookPath + QLatin1Char('\n'));
    EXPECT_EQ(Entries(), QStringList({"diff.html", "diff.xlsx"}));

    const auto opened = Open(workbookPath);
    const varnex::TXlsFile& workbook = *opened;
    EXPECT_EQ(Text(workbook, 1, 1), QStringLiteral("New"));
    EXPECT_EQ(Text(workbook, 1, 9), QStringLiteral("Comment"));
    EXPECT_EQ(Text(workbook, 2, 3), QStringLiteral("10410"));
    const auto rich = workbook.GetCellValue(5, 8).String;
    EXPECT_EQ(rich.Text, u"344.50");
    ASSERT_EQ(rich.Runs.size(), 2u);
    EXPECT_TRUE(rich.Runs[0].Font.Style & varnex::TFlxFontStyles::Bold);
    EXPECT_EQ(workbook.GetStandardProperty(2), u"Vudi Vazuzor");
    EXPECT_EQ(workbook.GetStandardProperty(4), u"Tablinor Html to Excel ");
    EXPECT_EQ(workbook.GetStandardProperty(6),
              u"Mode: Differences, With Context\nLeft File: "
              u"/srv/exports/orders-2026-12.csv\nRight File: /srv/exports/orders-2026-11.csv");

    // Converting again replaces the workbook.
    ASSERT_TRUE(QFile::resize(workbookPath, 10));
    EXPECT_EQ(Run({"-q", report}).Status, 0);
    EXPECT_GT(QFileInfo(workbookPath).size(), 1000);
}

TEST_F(ConvertCommand, FailuresNameTheFileAndTheOtherReportsStillConvert)
{
    const QString first = CopyExample(QStringLiteral("first.html"));
    const QString missing = Path(QStringLiteral("missing.html"));
    // The table never ends: the load runs out of lines.
    const QString broken =
        Write(QStringLiteral("broken.html"), "<html><body>\n<table>\n<tr>\n<td>A</td>\n</tr>\n<tr>\n<td>1</td>\n");
    const QString last = CopyExample(QStringLiteral("last.html"));
    Write(QStringLiteral("broken.xlsx"), "an earlier workbook");

    const TRunResult r = Run({first, missing, broken, last});
    EXPECT_EQ(r.Status, 1);
    const QStringList lines = r.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.Err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tablinor-convert: ") + missing + QStringLiteral(": ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("tablinor-convert: ") + broken + QStringLiteral(": ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("List index out of bounds"))) << lines[1].toStdString();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("first.xlsx"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("last.xlsx"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing.xlsx"))));
    // The failed conversion left the earlier workbook alone and no partial file behind.
    EXPECT_EQ(Read(Path(QStringLiteral("broken.xlsx"))), QByteArray("an earlier workbook"));
    EXPECT_EQ(Entries(),
              QStringList({"broken.html", "broken.xlsx", "first.html", "first.xlsx", "last.html", "last.xlsx"}));
}

TEST_F(ConvertCommand, JobsAreReadInEveryForm)
{
    for (const auto& [args, jobs] : std::vector<std::pair<QStringList, int>>{{{"a.html"}, 0},
                                                                             {{"-j", "3", "a.html"}, 3},
                                                                             {{"-j2", "a.html"}, 2},
                                                                             {{"--jobs", "4", "a.html"}, 4},
                                                                             {{"--jobs=1", "a.html"}, 1}}) {
        const TParseResult parsed = ParseConvertArguments(args);
        EXPECT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
        EXPECT_EQ(parsed.Arguments.Jobs, jobs) << args.join(' ').toStdString();
        EXPECT_EQ(parsed.Arguments.Reports, QStringList{"a.html"});
    }
}

// Reports converted at once say what one at a time says, in the same order, each line whole; a failed
// report among them fails alone.
TEST_F(ConvertCommand, ReportsConvertedAtOnceReportAsOneAtATime)
{
    QStringList reports;
    for (const char* name : {"a.html", "b.html", "c.html"}) reports << CopyExample(QString::fromLatin1(name));
    reports.insert(1, Path(QStringLiteral("missing.html")));
    reports << Write(QStringLiteral("broken.html"), "<html><body>\n<table>\n<tr>\n<td>A</td>\n</tr>\n<tr>\n");
    reports << CopyExample(QStringLiteral("d.html"));

    const TRunResult one = Run(QStringList{"-j", "1"} + reports);
    for (const QString& jobs : {QStringLiteral("-j2"), QStringLiteral("--jobs=6")}) {
        SCOPED_TRACE(jobs.toStdString());
        const TRunResult many = Run(QStringList{jobs} + reports);
        EXPECT_EQ(many.Status, 1);
        EXPECT_EQ(many.Out, one.Out);
        EXPECT_EQ(many.Err, one.Err);
    }
    EXPECT_EQ(one.Status, 1);
    const QStringList wrote = one.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(wrote.size(), 4) << one.Out.toStdString();
    for (int i = 0; i < 4; ++i) {
        const QString workbook = Path(QString::fromLatin1("abcd").at(i) + QStringLiteral(".xlsx"));
        EXPECT_EQ(wrote[i], QStringLiteral("Wrote ") + QDir::toNativeSeparators(workbook));
        EXPECT_EQ(Open(workbook)->GetStandardProperty(2), u"Vudi Vazuzor");
    }
    const QStringList errors = one.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 2) << one.Err.toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("tablinor-convert: ") + reports[1]));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("tablinor-convert: ") + reports[4]));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("broken.xlsx"))));

    EXPECT_EQ(Run(QStringList{"-q", "-j3"} + QStringList{reports[0], reports[2], reports[3]}).Status, 0);
}

TEST_F(ConvertCommand, OutputNamedWithDashO)
{
    const QString report = CopyExample(QStringLiteral("report.html"));
    const QString target = Path(QStringLiteral("named.xlsx"));
    EXPECT_EQ(Run({"-q", "-o", target, report}).Status, 0);
    EXPECT_EQ(Text(*Open(target), 1, 3), QStringLiteral("Order"));

    // An output that is the report itself is refused, and the report survives.
    const QByteArray before = Read(report);
    const TRunResult self = Run({"-o", report, report});
    EXPECT_EQ(self.Status, 1);
    EXPECT_TRUE(self.Err.contains(QStringLiteral("would replace the input itself"))) << self.Err.toStdString();
    EXPECT_EQ(Read(report), before);

    // A folder that does not exist gives an error and no stray file.
    const TRunResult nowhere = Run({"-o", Path(QStringLiteral("no/such/dir/x.xlsx")), report});
    EXPECT_EQ(nowhere.Status, 1);
    EXPECT_TRUE(nowhere.Err.startsWith(QStringLiteral("tablinor-convert: ") + report));
}

TEST_F(ConvertCommand, ProgressOnATerminalOnlyAndNothingWhenQuiet)
{
    const QString report = CopyExample(QStringLiteral("report.html"));
    TRunContext terminal;
    terminal.StderrIsTerminal = true;
    const TRunResult shown = Run({report}, terminal);
    EXPECT_EQ(shown.Status, 0);
    EXPECT_TRUE(shown.Err.contains(QStringLiteral("report.html: reading")) &&
                shown.Err.contains(QStringLiteral("report.html: saving")))
        << shown.Err.toStdString();
    EXPECT_TRUE(shown.Err.endsWith(QLatin1Char('\r')));  // the line is cleared at the end

    const TRunResult quiet = Run({"-q", report}, terminal);
    EXPECT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Err, QString());
    EXPECT_EQ(quiet.Out, QString());

    const TRunResult timed = Run({"-q", "--timings", report});
    EXPECT_TRUE(timed.Err.contains(QStringLiteral(": parse "))) << timed.Err.toStdString();
    EXPECT_TRUE(timed.Err.contains(QStringLiteral(" ms, properties ")));
}

TEST_F(ConvertCommand, ProgressTextGivesTheShareAndTheTimeLeftOnceItCanBeTold)
{
    const struct {
        qint64 Done, Total, ElapsedMs;
        const char* Text;
    } cases[] = {
        {62, 100, 4900, "reading 62% \u00B7 0:03 left"},
        {1, 100, 4000, "reading 1%"},      // too early a share to tell
        {50, 100, 200, "reading 50%"},     // too early a moment to tell
        {100, 100, 9000, "reading 100%"},  // nothing left
        {10, 100, 400000, "reading 10% \u00B7 1:00:00 left"},
        {5, 0, 1000, "reading 0%"},
        {120, 100, 1000, "reading 100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressText(QStringLiteral("reading"), c.Done, c.Total, c.ElapsedMs), QString::fromUtf8(c.Text));
}

TEST_F(ConvertCommand, ProgressIsRedrawnAtMostTenTimesASecondAndErasedAtTheEnd)
{
    QString text;
    QTextStream err(&text);
    qint64 now = 0;
    TProgressReporter progress(err, true, [&now] { return now; });
    progress.Begin(QStringLiteral("book.html"));
    int draws = 0;
    for (int row = 1; row <= 1000; ++row) {
        now += 1;  // a row a millisecond: one second in all
        const qsizetype before = text.size();
        progress.Share(QStringLiteral("exporting"), row, 1000);
        draws += text.size() > before ? 1 : 0;
    }
    EXPECT_LE(draws, 10);
    EXPECT_GE(draws, 9);
    EXPECT_TRUE(text.contains(QStringLiteral("book.html: exporting 90% \u00B7 0:00 left"))) << text.toStdString();
    progress.Step(QStringLiteral("saving"));  // a new step shows at once
    EXPECT_EQ(text.mid(text.lastIndexOf(QLatin1Char('\r')) + 1).trimmed(), QStringLiteral("book.html: saving"));
    progress.End();
    const qsizetype width = text.size() - text.lastIndexOf(QLatin1Char('\r'), -2) - 2;
    EXPECT_TRUE(text.endsWith(QLatin1Char('\r') + QString(width, QLatin1Char(' ')) + QLatin1Char('\r')));

    QString silent;
    QTextStream off(&silent);
    TProgressReporter hidden(off, false);
    hidden.Begin(QStringLiteral("book.html"));
    hidden.Share(QStringLiteral("reading"), 1, 2);
    hidden.End();
    EXPECT_TRUE(silent.isEmpty());
}

TEST_F(ConvertCommand, StoredSettingsChangeTheWorkbook)
{
    tyConfig config = DefaultConfig();
    config.FontName = QStringLiteral("Courier New");
    config.FontSize = 12;
    config.FontColorNormal = 0x00800000;     // navy
    config.FontColorHighlight = 0x0000FF00;  // green
    config.HighlightBold = false;
    config.TitleA = QStringLiteral("Left side");
    config.BackgroundColorA = 0x00CCFFCC;
    ASSERT_TRUE(SaveConfig(config, QStringLiteral("Software\\Orvane\\tablinor")));

    const QString report = CopyExample(QStringLiteral("report.html"));
    ASSERT_EQ(Run({"-q", report}).Status, 0);
    const auto opened = Open(Path(QStringLiteral("report.xlsx")));
    const varnex::TXlsFile& workbook = *opened;
    EXPECT_EQ(Text(workbook, 1, 1), QStringLiteral("Left side"));
    EXPECT_EQ(Text(workbook, 1, 2), QStringLiteral("Old"));
    const auto data = workbook.GetFormat(workbook.GetCellFormat(2, 3));
    EXPECT_EQ(data.Font.Name, u"Courier New");
    EXPECT_EQ(data.Font.Size20, 240);
    EXPECT_EQ(data.Font.Color, varnex::TExcelColor::FromRGB(0x000080));
    const auto sideA = workbook.GetFormat(workbook.GetCellFormat(2, 1));
    EXPECT_EQ(sideA.FillPattern.FgColor, varnex::TExcelColor::FromRGB(0xCCFFCC));
    const auto rich = workbook.GetCellValue(5, 8).String;
    ASSERT_EQ(rich.Runs.size(), 2u);
    EXPECT_FALSE(rich.Runs[0].Font.Style & varnex::TFlxFontStyles::Bold);
    EXPECT_EQ(rich.Runs[0].Font.Color, varnex::TExcelColor::FromRGB(0x00FF00));
}

// The example report's header and title row with `rows` numbered data rows.
QByteArray NumberedReport(int rows)
{
    const QByteArray example = [] {
        QFile file(kExample);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const qsizetype firstRow = example.indexOf("<tr class=\"SectionBegin\">");
    const qsizetype tableEnd = example.indexOf("</table>");
    QByteArray report = example.left(firstRow);
    for (int r = 1; r <= rows; ++r)
        report += "<tr class=\"SectionMiddle\">\n<td class=\"SideMarker\">" + QByteArray::number(r) +
                  "</td>\n<td class=\"SideMarker\">" + QByteArray::number(r) + "</td>\n<td class=\"DataItem\">" +
                  QByteArray::number(r * 7) + "</td>\n</tr>\n";
    return report + example.mid(tableEnd);
}

TEST_F(ConvertCommand, AReportLargerThanASheetContinuesOnTheNextAndTheSummarySaysSo)
{
    const QString report = Write(QStringLiteral("big.html"), NumberedReport(65536));
    const QString xls = Path(QStringLiteral("big.xls"));
    const TRunResult r = Run({"-o", xls, report});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("Wrote ") + xls + QStringLiteral(" (2 sheets)\n"));
    auto opened = Open(xls);
    varnex::TXlsFile& workbook = *opened;
    ASSERT_EQ(workbook.SheetCount(), 2);
    EXPECT_EQ(Text(workbook, 65536, 1), QStringLiteral("65535"));
    workbook.SetActiveSheet(2);
    EXPECT_EQ(workbook.SheetName(), u"Sheet1 (2)");
    EXPECT_EQ(Text(workbook, 1, 1), QStringLiteral("New"));
    EXPECT_EQ(Text(workbook, 2, 1), QStringLiteral("65536"));
    EXPECT_EQ(workbook.GetCellValue(3, 1).Kind, varnex::TCellType::Empty);

    // The same report fits one .xlsx sheet, and the summary stays as it was.
    const TRunResult one = Run({"-o", Path(QStringLiteral("big.xlsx")), report});
    EXPECT_EQ(one.Out, QStringLiteral("Wrote ") + Path(QStringLiteral("big.xlsx")) + QLatin1Char('\n'));
}

TEST_F(ConvertCommand, WorkbookChoicesFromTheCommandLineOrTheSettings)
{
    const QString report = CopyExample(QStringLiteral("report.html"));
    const QString options = Path(QStringLiteral("options.xlsx"));
    ASSERT_EQ(Run({"-q", "--freeze-titles", "--filter", "--numbers", "-o", options, report}).Status, 0);
    {
        const auto opened = Open(options);
        const auto& sheet = opened->Workbook().Sheet(0);
        EXPECT_TRUE(sheet.Window.FrozenPanes);
        EXPECT_EQ(sheet.Window.FrozenRows, 1);
        ASSERT_EQ(opened->NamedRangeCount(), 1);
        EXPECT_EQ(opened->GetNamedRange(1).Name, u"\x0D");
        EXPECT_TRUE(opened->GetNamedRange(1).Hidden);
        const auto number = opened->GetCellValue(2, 3);
        EXPECT_EQ(number.Kind, varnex::TCellType::Number);
        EXPECT_EQ(number.Number, 10410);
        EXPECT_EQ(opened->GetFormat(opened->GetCellFormat(2, 7)).Format, u"0.00");  // 3.50
    }

    tyConfig config = DefaultConfig();
    config.FreezeTitles = true;
    ASSERT_TRUE(SaveConfig(config, QStringLiteral("Software\\Orvane\\tablinor")));
    const QString stored = Path(QStringLiteral("stored.xlsx"));
    ASSERT_EQ(Run({"-q", "-o", stored, report}).Status, 0);
    const auto opened = Open(stored);
    EXPECT_TRUE(opened->Workbook().Sheet(0).Window.FrozenPanes);
    EXPECT_EQ(opened->NamedRangeCount(), 0);
    EXPECT_EQ(opened->GetCellValue(2, 3).Kind, varnex::TCellType::String);
}

TEST_F(ConvertCommand, ChoicesAreReadAsOptions)
{
    const TParseResult parsed = ParseConvertArguments({"--numbers", "a.html", "--filter", "--freeze-titles"});
    ASSERT_TRUE(parsed.Error.isEmpty()) << parsed.Error.toStdString();
    EXPECT_TRUE(parsed.Arguments.Numbers && parsed.Arguments.Filter && parsed.Arguments.FreezeTitles);
    EXPECT_EQ(parsed.Arguments.Reports, QStringList({"a.html"}));
    for (const char* option : {"--freeze-titles", "--filter", "--numbers"})
        EXPECT_TRUE(UsageText().contains(QLatin1String(option))) << option;
}

}  // namespace
}  // namespace tablinor::cli

namespace tablinor::cli {
namespace {

TEST_F(ConvertCommand, TitlesComeFromTheComparedDataFileWhenItExists)
{
    const QString data = Path(QStringLiteral("left.xlsx"));
    {
        varnex::TXlsFile workbook(1, true);
        workbook.SetCellValue(1, 1, varnex::TCellValue::FromString(varnex::TRichString(u"Id")));
        workbook.SetCellValue(1, 2, varnex::TCellValue::FromString(varnex::TRichString(u"Name")));
        workbook.Save(data.toStdU16String());
    }
    const QByteArray report =
        "<html><body>\n<p>Produced: 12/12/2026 14:05:09<br/>\nMode:&nbsp; Differences<br/>\n"
        "Left file: " +
        data.toUtf8() +
        " &nbsp;\n<br/>\nRight file: /nonexistent/right.csv\n<br/>\n"
        "</p>\n<table>\n<tr>\n<td></td>\n<td></td>\n<td>x</td>\n<td>y</td>\n</tr>\n"
        "<tr>\n<td>1</td>\n<td>1</td>\n<td>7</td>\n<td>Ann</td>\n</tr>\n</table>\n</body></html>\n";
    const QString path = Write(QStringLiteral("titled.html"), report);
    const TRunResult r = Run({"-q", path});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    const auto opened = Open(Path(QStringLiteral("titled.xlsx")));
    EXPECT_EQ(Text(*opened, 1, 1), QStringLiteral("New"));
    EXPECT_EQ(Text(*opened, 1, 3), QStringLiteral("Id"));
    EXPECT_EQ(Text(*opened, 1, 4), QStringLiteral("Name"));
    EXPECT_EQ(Text(*opened, 2, 4), QStringLiteral("Ann"));
}

}  // namespace
}  // namespace tablinor::cli

namespace tablinor::cli {
namespace {

// The elements, attributes and non-blank texts of an XML document, one per line; namespaces by URI.
std::string XmlTokens(const std::string& xml)
{
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    QString tokens;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            tokens += QStringLiteral("<{%1}%2").arg(reader.namespaceUri(), reader.name());
            for (const QXmlStreamAttribute& a : reader.attributes())
                tokens += QStringLiteral(" {%1}%2=%3").arg(a.namespaceUri(), a.name(), a.value());
            tokens += QLatin1Char('\n');
        } else if (reader.isEndElement()) {
            tokens += QStringLiteral("</>\n");
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            tokens += reader.text().toString() + QLatin1Char('\n');
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return tokens.toStdString();
}

// Every entry of a package in order, with its content; the creation and change times of the core
// properties are left out, they are the times of the saves. The theme of a new workbook keeps the
// layout of its template while a re-read one is written compact, so the theme is compared as XML.
std::vector<std::pair<std::u16string, std::string>> PackageContents(const QString& path)
{
    varnex::TZippyReader reader;
    reader.Open(new varnex::TFileStream(path.toStdString(), varnex::TFileStream::TMode::Read), true);
    std::vector<std::pair<std::u16string, std::string>> contents;
    for (std::size_t i = 0; i < reader.Entries().Count(); ++i) {
        const std::u16string name = reader.Entries()[i].FileName;
        const std::unique_ptr<varnex::TStream> entry = reader.OpenEntry(name);
        std::string bytes;
        char buffer[65536];
        while (const std::size_t n = entry->Read(buffer, sizeof buffer)) bytes.append(buffer, n);
        if (name == u"docProps/core.xml")
            bytes = std::regex_replace(bytes, std::regex("<dcterms:(created|modified)[^<]*</dcterms:[a-z]+>"), "");
        if (name == u"xl/theme/theme1.xml") bytes = XmlTokens(bytes);
        contents.emplace_back(name, bytes);
    }
    return contents;
}

// The converter puts the properties into the exported workbook before its one save; the desktop
// program saves first and then re-reads the file to add them. Both give the same package.
TEST_F(ConvertCommand, PropertiesInTheOneSaveGiveTheWorkbookOfTheReopeningStep)
{
    const QString report = CopyExample(QStringLiteral("diff.html"));
    const QString converted = Path(QStringLiteral("converted.xlsx"));
    ASSERT_EQ(Run({"-q", "-o", converted, report}).Status, 0);

    TComparisonGrid grid;
    TComparisonGrid titles;
    tyHeader header;
    bool loading = false;
    grid.SetOnGetCellBorder(ComparisonBorderRule(loading));
    LoadReport(report, DefaultConfig(), {grid, titles, header, &loading}, {}, {});
    const QString reopened = Path(QStringLiteral("reopened.xlsx"));
    TAdvGridExcelExport exporter;
    exporter.SetAdvStringGrid(&grid);
    ApplyMainWindowExportSettings(exporter);
    exporter.Export(reopened);
    SetDocumentProperties(reopened, header);

    const auto expected = PackageContents(reopened);
    const auto actual = PackageContents(converted);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first);
        EXPECT_EQ(actual[i].second, expected[i].second) << QString::fromStdU16String(expected[i].first).toStdString();
    }
    EXPECT_EQ(Open(converted)->GetStandardProperty(2), u"Vudi Vazuzor");
}

}  // namespace
}  // namespace tablinor::cli
