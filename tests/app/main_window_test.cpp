#include "app/main_window.h"

#include "app/comparison_grid_view.h"
#include "main_window_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tablinor;
using namespace tablinor::testing;

namespace {

const QString kTitle = QStringLiteral("Tablinor Html to Excel ");

class MainWindow : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString Report(const char* name, int rows = 4, bool closed = true)
    {
        return WriteFile(Path(name), ReportText(rows, closed));
    }

    QTemporaryDir dir;
    TFakeDesktop desktop;
};

}  // namespace

TEST_F(MainWindow, LayoutMatchesTheFormWithCaptionsSizesAndGaps)
{
    TfrmMain window(desktop.Hooks());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.windowTitle(), kTitle);
    EXPECT_EQ(window.size(), QSize(635, 365));
    struct TCase {
        const char* name;
        const char* caption;
        int width;
        int x;
    };
    // Four-pixel bar border, then About, 8 pixels, Colours, and 16-pixel gaps; Close at the right end.
    const TCase cases[] = {
        {"bbtAbout", "About", 75, 4},     {"bbtColors", "", 25, 87},    {"bbtOpen", "Open", 75, 128},
        {"bbtHeader", "Header", 75, 219}, {"bbtSave", "Save", 75, 310}, {"bbtClose", "&Close", 75, 556},
    };
    for (const TCase& c : cases) {
        const QPushButton* button = Button(window, c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(button->size(), QSize(c.width, 25)) << c.name;
        EXPECT_EQ(button->x(), c.x) << c.name;
        EXPECT_FALSE(button->icon().isNull()) << c.name;
    }
    EXPECT_FALSE(Button(window, "bbtHeader")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Button(window, "bbtOpen"));

    const auto* bar = window.findChild<QFrame*>(QStringLiteral("Panel1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(0, 365 - 33, 635, 33));
    const auto* grid = window.findChild<TComparisonGridView*>(QStringLiteral("AdvStringGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentWidget()->objectName(), QStringLiteral("Panel2"));
    EXPECT_EQ(grid->geometry(), QRect(4, 4, 635 - 8, 365 - 33 - 8));
    EXPECT_EQ(window.AutoTimer()->interval(), 1000);
    EXPECT_EQ(desktop.pings, 1);
}

TEST_F(MainWindow, StartUpArmsTheBatchTimerOnlyForAnExistingHtmlOrHtmFile)
{
    struct TCase {
        QString argument;
        bool settingsFail;
        bool armed;
    };
    const TCase cases[] = {
        {Report("REPORT.HTML"), false, true},
        {Report("report.htm"), false, true},
        {Report("report.txt"), false, false},
        {Path("missing.html"), false, false},
        // A settings error is shown and skips the rest of the start-up, the batch test included.
        {Report("diff.html"), true, false},
    };
    for (const TCase& c : cases) {
        TFakeDesktop fake;
        fake.arguments = {c.argument};
        fake.settingsFail = c.settingsFail;
        TfrmMain window(fake.Hooks());
        EXPECT_EQ(window.AutoTimer()->isActive(), c.armed) << c.argument.toStdString();
        EXPECT_EQ(window.windowTitle(), kTitle);
        EXPECT_EQ(fake.errors.size(), c.settingsFail ? 1 : 0);
        EXPECT_EQ(window.Grid().RowCount(), 2);
    }
}

TEST_F(MainWindow, OpenLoadsTheReportAndCaptionsItWithTwoSpacesBeforeTheDash)
{
    desktop.openAnswers = {Report("report.html")};
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtOpen");

    EXPECT_EQ(desktop.openFilters, QStringList{QStringLiteral("Html file (*.htm*)")});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tablinor Html to Excel  - report.html"));
    EXPECT_EQ(window.HtmlFile(), Path("report.html"));
    EXPECT_EQ(window.XlsFile(), Path("report.xlsx"));
    EXPECT_TRUE(Button(window, "bbtHeader")->isEnabled());
    EXPECT_EQ(window.Grid().RowCount(), 5);
    EXPECT_EQ(window.Grid().Cells(0, 0), QStringLiteral("New"));
    EXPECT_EQ(window.Grid().Cells(2, 0), QStringLiteral("Amount"));
    EXPECT_EQ(window.GridView()->GridModel()->rowCount(), 4);
    EXPECT_EQ(window.Grid().Font().family(), QStringLiteral("Arial"));
    EXPECT_FALSE(window.Loading());
    EXPECT_TRUE(desktop.errors.isEmpty());

    Click(window, "bbtHeader");
    ASSERT_EQ(desktop.shownHeaders.size(), 1);
    EXPECT_EQ(desktop.shownHeaders[0].LeftFile, QStringLiteral("/nowhere/a.csv"));
}

TEST_F(MainWindow, TheEmptyWindowSaysHowToBeginUntilAReportIsLoaded)
{
    desktop.openAnswers = {Report("report.html")};
    TfrmMain window(desktop.Hooks());
    const auto* hint = window.findChild<QLabel*>(QStringLiteral("lblStart"));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isHidden());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Open")));
    EXPECT_TRUE(hint->text().contains(QStringLiteral("drop a report here")));
    Click(window, "bbtOpen");
    EXPECT_TRUE(hint->isHidden());
}

TEST_F(MainWindow, CancellingOpenRestoresTheCaptionOfTheLoadedReportOrTheBareTitle)
{
    TfrmMain window(desktop.Hooks());
    window.setWindowTitle(QStringLiteral("stale"));
    Click(window, "bbtOpen");
    EXPECT_EQ(window.windowTitle(), kTitle);

    desktop.openAnswers = {Report("first.html"), QString()};
    Click(window, "bbtOpen");
    window.setWindowTitle(QStringLiteral("stale"));
    Click(window, "bbtOpen");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tablinor Html to Excel  - first.html"));
    EXPECT_EQ(window.HtmlFile(), Path("first.html"));
}

TEST_F(MainWindow, ColoursStoreTheSettingsAndAskForARestartOnlyWhenConfirmed)
{
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtColors");
    EXPECT_TRUE(desktop.savedConfigs.isEmpty());
    EXPECT_TRUE(desktop.informations.isEmpty());

    desktop.editConfigAnswer = true;
    Click(window, "bbtColors");
    ASSERT_EQ(desktop.savedConfigs.size(), 1);
    EXPECT_EQ(desktop.savedConfigs[0].FontSize, 14);
    EXPECT_EQ(window.Config().FontSize, 14);
    EXPECT_EQ(desktop.informations,
              QStringList{QStringLiteral("Please restart the program for the new colors to take effect.")});

    Click(window, "bbtAbout");
    EXPECT_EQ(desktop.abouts, 1);
}

TEST_F(MainWindow, SaveProposesTheReportNameExportsSetsPropertiesAndAsksToOpen)
{
    desktop.openAnswers = {Report("report.html")};
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtOpen");

    Click(window, "bbtSave");
    EXPECT_EQ(desktop.proposedNames, QStringList{Path("report.xlsx")});
    EXPECT_EQ(desktop.saveFilters, QStringList{QStringLiteral("Excel file (*.xlsx);;Old Excel file (*.xls)")});
    EXPECT_TRUE(desktop.exported.isEmpty());
    EXPECT_TRUE(desktop.questions.isEmpty());

    desktop.saveAnswers = {Path("chosen.xls"), Path("again.xlsx")};
    Click(window, "bbtSave");
    EXPECT_EQ(window.XlsFile(), Path("chosen.xls"));
    EXPECT_EQ(ReadFile(Path("chosen.xls")), "workbook xls");
    // The export and the properties step work on one name that keeps the chosen extension.
    ASSERT_EQ(desktop.exported.size(), 1);
    EXPECT_EQ(desktop.propertiesSet, desktop.exported);
    EXPECT_EQ(QFileInfo(desktop.exported[0]).suffix(), QStringLiteral("xls"));
    EXPECT_EQ(desktop.questions, QStringList{QStringLiteral("Open Excel file ?")});
    EXPECT_TRUE(desktop.opened.isEmpty());

    desktop.confirmAnswer = true;
    Click(window, "bbtSave");
    EXPECT_EQ(desktop.proposedNames.last(), Path("chosen.xls"));
    EXPECT_EQ(desktop.opened, QStringList{Path("again.xlsx")});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tablinor Html to Excel  - report.html"));
    EXPECT_EQ(FilesIn(dir.path()),
              (QStringList{QStringLiteral("again.xlsx"), QStringLiteral("chosen.xls"), QStringLiteral("report.html")}));
}

TEST_F(MainWindow, AFailedSaveKeepsTheEarlierWorkbookAndLeavesNoPartialFile)
{
    WriteFile(Path("kept.xlsx"), "earlier workbook");
    desktop.saveAnswers = {Path("kept.xlsx")};
    desktop.exportFails = true;
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtSave");

    EXPECT_EQ(desktop.errors, QStringList{QStringLiteral("The file is in use.")});
    EXPECT_EQ(ReadFile(Path("kept.xlsx")), "earlier workbook");
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("kept.xlsx")});
    EXPECT_TRUE(desktop.questions.isEmpty());
}

TEST_F(MainWindow, BatchConvertsOpensTheWorkbookAndClosesTheWindow)
{
    desktop.arguments = {Report("diff.html")};
    TfrmMain window(desktop.Hooks());
    window.show();
    ASSERT_TRUE(window.AutoTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);

    EXPECT_TRUE(desktop.errors.isEmpty());
    EXPECT_EQ(ReadFile(Path("diff.xlsx")), "workbook xlsx");
    EXPECT_EQ(desktop.propertiesSet, desktop.exported);
    EXPECT_EQ(desktop.opened, QStringList{Path("diff.xlsx")});
    EXPECT_TRUE(desktop.questions.isEmpty());
    EXPECT_FALSE(window.AutoTimer()->isActive());
    EXPECT_EQ(window.Grid().RowCount(), 5);
}

TEST_F(MainWindow, AnErrorInBatchModeStopsTheConversionAndLeavesTheWindowOpen)
{
    struct TCase {
        QString report;
        bool exportFails;
        const char* message;
        int exports;
    };
    const TCase cases[] = {
        {Report("broken.html", 3, false), false, "List index out of bounds (0)", 0},
        {Report("locked.html"), true, "The file is in use.", 0},
    };
    for (const TCase& c : cases) {
        TFakeDesktop fake;
        fake.arguments = {c.report};
        fake.exportFails = c.exportFails;
        TfrmMain window(fake.Hooks());
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!fake.errors.isEmpty(), 5000);
        QTest::qWait(50);

        EXPECT_EQ(fake.errors, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.AutoTimer()->isActive());
        EXPECT_FALSE(window.Loading());
        EXPECT_EQ(window.Grid().UpdateCount(), 0);
        EXPECT_EQ(fake.exported.size(), c.exports);
        EXPECT_TRUE(fake.propertiesSet.isEmpty());
        EXPECT_TRUE(fake.opened.isEmpty());
    }
}

TEST_F(MainWindow, AFailedLoadLeavesTheWindowUsableWithTheRowsReadSoFar)
{
    desktop.openAnswers = {Report("broken.html", 3, false)};
    TfrmMain window(desktop.Hooks());
    Click(window, "bbtOpen");
    EXPECT_EQ(desktop.errors, QStringList{QStringLiteral("List index out of bounds (0)")});
    EXPECT_FALSE(window.Loading());
    EXPECT_EQ(window.Grid().UpdateCount(), 0);
    EXPECT_GE(window.GridView()->GridModel()->rowCount(), 3);

    desktop.openAnswers = {Report("good.html")};
    Click(window, "bbtOpen");
    EXPECT_EQ(desktop.openFilters.size(), 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tablinor Html to Excel  - good.html"));
}

TEST_F(MainWindow, CommandsDuringALoadAreIgnoredAndClosingWaitsForTheLoadToEnd)
{
    desktop.openAnswers = {Report("long.html", 400), Report("other.html")};
    desktop.saveAnswers = {Path("half.xlsx")};
    desktop.editConfigAnswer = true;
    TfrmMain window(desktop.Hooks());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList seenCaptions;
    bool closedDuringLoad = false;
    QTimer::singleShot(0, &window, [&] {
        seenCaptions << window.windowTitle();
        EXPECT_TRUE(window.Loading());
        Click(window, "bbtOpen");
        Click(window, "bbtSave");
        Click(window, "bbtColors");
        Click(window, "bbtAbout");
        window.close();
        closedDuringLoad = !window.isVisible();
    });
    Click(window, "bbtOpen");

    EXPECT_FALSE(closedDuringLoad);
    EXPECT_TRUE(seenCaptions.value(0).startsWith(QStringLiteral("Tablinor Html to Excel  - Reading line: ")));
    EXPECT_EQ(desktop.openFilters.size(), 1);
    EXPECT_TRUE(desktop.saveFilters.isEmpty());
    EXPECT_TRUE(desktop.savedConfigs.isEmpty());
    EXPECT_EQ(desktop.abouts, 0);
    EXPECT_EQ(window.Grid().RowCount(), 401);
    EXPECT_EQ(window.HtmlFile(), Path("long.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2000);
}

namespace {

// Sends a drag of `paths` over the window and drops it; true when the window took the drag.
bool DropFiles(TfrmMain& window, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << (path.contains(u':') ? QUrl(path) : QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPointF centre = window.rect().center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

}  // namespace

TEST_F(MainWindow, ADroppedReportLoadsAsOpenWouldAndOtherDropsAreRefused)
{
    TfrmMain window(desktop.Hooks());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.acceptDrops());

    const QString report = Report("dropped.HTM", 5);
    WriteFile(Path("notes.txt"), "text");
    const struct {
        QStringList paths;
        const char* why;
    } refused[] = {
        {{Path("notes.txt")}, "not named like a report"},
        {{Path("gone.html")}, "no such file"},
        {{dir.path()}, "a folder"},
        {{report, report}, "two files"},
        {{QStringLiteral("https://example.invalid/r.html")}, "not a local file"},
    };
    for (const auto& c : refused) EXPECT_FALSE(DropFiles(window, c.paths)) << c.why;
    QTest::qWait(20);
    EXPECT_EQ(window.Grid().RowCount(), 2);

    ASSERT_TRUE(DropFiles(window, {report}));
    QTRY_COMPARE_WITH_TIMEOUT(window.Grid().RowCount(), 6, 5000);
    EXPECT_EQ(window.HtmlFile(), report);
    EXPECT_EQ(window.XlsFile(), Path("dropped.xlsx"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tablinor Html to Excel  - dropped.HTM"));
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("bbtHeader"))->isEnabled());
    EXPECT_TRUE(desktop.openFilters.isEmpty());
    EXPECT_TRUE(desktop.errors.isEmpty());
}

TEST_F(MainWindow, ADropDuringALoadIsRefusedLikeEveryOtherCommand)
{
    desktop.openAnswers = {Report("long.html", 400)};
    const QString other = Report("other.html", 2);
    TfrmMain window(desktop.Hooks());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool tookDrop = true;
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(window.Loading());
        tookDrop = DropFiles(window, {other});
    });
    Click(window, "bbtOpen");
    QTest::qWait(50);

    EXPECT_FALSE(tookDrop);
    EXPECT_EQ(window.HtmlFile(), Path("long.html"));
    EXPECT_EQ(window.Grid().RowCount(), 401);
}
