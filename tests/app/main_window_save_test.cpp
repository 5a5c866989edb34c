// The Save command and the batch road with the real exporter and workbook engine.
#include "app/main_window.h"

#include "facade/xls_file.h"
#include "main_window_fixture.h"

#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tablinor;
using namespace tablinor::testing;

namespace {

enum class TKind {
    Xlsx,
    Xls,
};

TKind KindOf(const QString& path)
{
    const QByteArray head = ReadFile(path).left(4);
    if (head == QByteArray("PK\x03\x04", 4)) return TKind::Xlsx;
    EXPECT_EQ(head, QByteArray("\xD0\xCF\x11\xE0", 4)) << path.toStdString();
    return TKind::Xls;
}

QString CellText(varnex::TXlsFile& workbook, int row, int col)
{
    return QString::fromStdU16String(workbook.GetCellValue(row, col).String.Text);
}

// Texts of cells A1, C1 and C3 of the first sheet, one per line: through the engine for a package,
// through xlrd for an .xls (the engine does not read those).
QString ProbeCells(const QString& path, TKind kind)
{
    if (kind == TKind::Xlsx) {
        varnex::TXlsFile workbook;
        workbook.Open(path.toStdU16String());
        return CellText(workbook, 1, 1) + u'\n' + CellText(workbook, 1, 3) + u'\n' + CellText(workbook, 3, 3);
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlrd\n"
                                 "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                 "print('\\n'.join(str(s.cell_value(r, c)) for r, c in ((0, 0), (0, 2), (2, 2))))"),
                  path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

class MainWindowSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop.useRealExport = true;
        report = WriteFile(dir.filePath(QStringLiteral("report.html")), ReportText(4));
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    TFakeDesktop desktop;
    QString report;
};

}  // namespace

TEST_F(MainWindowSave, TheTypedExtensionChoosesTheFormatAndAnExistingFileIsReplaced)
{
    WriteFile(Path("old.xlsx"), "an earlier workbook");
    WriteFile(Path("old.xls"), "an earlier old-format workbook");
    struct TCase {
        const char* name;
        TKind kind;
    };
    // A name without extension takes the format a new workbook remembers: the old one.
    const TCase cases[] = {
        {"out.xlsx", TKind::Xlsx}, {"OUT2.XLSX", TKind::Xlsx}, {"old.xlsx", TKind::Xlsx},
        {"old.xls", TKind::Xls},   {"OLD3.XLS", TKind::Xls},   {"plain", TKind::Xls},
    };
    desktop.openAnswers = {report};
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtOpen");
    for (const TCase& c : cases) {
        const QString target = Path(c.name);
        desktop.saveAnswers = {target};
        Click(window, "bbtSave");
        ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();
        EXPECT_EQ(KindOf(target), c.kind) << c.name;
        EXPECT_EQ(ProbeCells(target, c.kind), QStringLiteral("New\nAmount\n120")) << c.name;
    }
    EXPECT_EQ(desktop.questions.size(), 6);
    EXPECT_EQ(FilesIn(dir.path()),
              (QStringList{QStringLiteral("OLD3.XLS"), QStringLiteral("OUT2.XLSX"), QStringLiteral("old.xls"),
                           QStringLiteral("old.xlsx"), QStringLiteral("out.xlsx"), QStringLiteral("plain"),
                           QStringLiteral("report.html")}));
}

TEST_F(MainWindowSave, TheTitlesOfTheComparedDataFileReplaceTheReportsOwn)
{
    desktop.openAnswers = {report};
    desktop.saveAnswers = {Path("data.xlsx")};
    TfrmMain first(desktop.Hooks());
    Click(first, "bbtOpen");
    Click(first, "bbtSave");
    ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();

    // A report whose left file is that workbook takes its best row as the titles of columns 2 and up.
    QByteArray text = ReportText(2);
    text.replace("/nowhere/a.csv", Path("data.xlsx").toUtf8());
    desktop.openAnswers = {WriteFile(Path("titled.html"), text)};
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtOpen");
    ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();
    EXPECT_EQ(window.Grid().Cells(0, 0), QStringLiteral("New"));
    EXPECT_EQ(window.Grid().Cells(2, 0), QStringLiteral("New"));
}

TEST_F(MainWindowSave, BeforeAnyLoadSaveExportsTheStartUpGrid)
{
    desktop.saveAnswers = {Path("empty.xlsx")};
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtSave");
    ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();
    EXPECT_EQ(desktop.proposedNames, QStringList{QString()});
    EXPECT_EQ(KindOf(Path("empty.xlsx")), TKind::Xlsx);
}

TEST_F(MainWindowSave, TheBatchRoadWritesTheWorkbookBesideTheReportAndAsksTheDesktopToOpenIt)
{
    const QString diff = WriteFile(Path("diff.html"), ReportText(6));
    WriteFile(Path("diff.xlsx"), "an earlier workbook");
    desktop.arguments = {diff};
    TfrmMain window(desktop.Hooks());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);

    ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();
    EXPECT_EQ(desktop.opened, QStringList{Path("diff.xlsx")});
    EXPECT_TRUE(desktop.questions.isEmpty());
    ASSERT_EQ(KindOf(Path("diff.xlsx")), TKind::Xlsx);
    varnex::TXlsFile workbook;
    workbook.Open(Path("diff.xlsx").toStdU16String());
    EXPECT_EQ(CellText(workbook, 7, 1), QStringLiteral("6"));
    EXPECT_EQ(workbook.GetStandardProperty(2), u"Vudi Vazuzor");
    EXPECT_EQ(workbook.GetStandardProperty(4), u"Tablinor Html to Excel ");
    EXPECT_EQ(workbook.GetStandardProperty(6),
              u"Mode: Differences\nLeft File: /nowhere/a.csv\nRight File: /nowhere/b.csv");
    EXPECT_EQ(FilesIn(dir.path()),
              (QStringList{QStringLiteral("diff.html"), QStringLiteral("diff.xlsx"), QStringLiteral("report.html")}));
}

TEST_F(MainWindowSave, AnHtmReportStartsTheBatchRoadAsAnHtmlOneDoes)
{
    const QString diff = WriteFile(Path("diff.HTM"), ReportText(3));
    desktop.arguments = {diff};
    TfrmMain window(desktop.Hooks());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();
    EXPECT_EQ(desktop.opened, QStringList{Path("diff.xlsx")});
    EXPECT_EQ(KindOf(Path("diff.xlsx")), TKind::Xlsx);
}

TEST_F(MainWindowSave, AReportLargerThanAnXlsSheetIsSavedOnTwoSheetsWithTheStoredChoices)
{
    desktop.storedConfig.FreezeTitles = true;
    desktop.openAnswers = {WriteFile(Path("big.html"), ReportText(65536))};
    desktop.saveAnswers = {Path("big.xls")};
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtOpen");
    Click(window, "bbtSave");
    ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();
    ASSERT_EQ(KindOf(Path("big.xls")), TKind::Xls);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlrd\n"
                                 "for s in xlrd.open_workbook(sys.argv[1]).sheets():\n"
                                 "    print(s.name, s.nrows, s.cell_value(0, 2), s.cell_value(s.nrows - 1, 0),\n"
                                 "          s.panes_are_frozen, s.horz_split_pos)"),
                  Path("big.xls")});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
              QStringLiteral("Sheet1 65536 Amount 65535 1 1\nSheet1 (2) 2 Amount 65536 1 1\n"))
        << python.readAllStandardError().toStdString();
}
