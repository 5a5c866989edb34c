#include "app/standard_streams.h"
#include "build_config.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tablinor;

TEST(StandardStreams, VersionAndHelpAreAnsweredBeforeAnyWindow)
{
    const struct {
        QStringList arguments;
        int status;
        const char* starts;
    } cases[] = {
        {{"--version"}, 0, "tablinor " TABLINOR_VERSION_TEXT "\n"},
        {{"-V", "report.html"}, 0, "tablinor " TABLINOR_VERSION_TEXT "\n"},
        {{"--help"}, 0, "Usage: tablinor [REPORT]\n"},
        {{"-h"}, 0, "Usage: tablinor [REPORT]\n"},
        {{}, -1, ""},
        {{"report.html", "--version"}, -1, ""},
        {{"--versions"}, -1, ""},
    };
    for (const auto& c : cases) {
        QString text;
        QTextStream out(&text);
        EXPECT_EQ(AnswerInformationOption(c.arguments, out), c.status) << c.arguments.join(u' ').toStdString();
        if (*c.starts == '\0') EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        else EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
    }
}

TEST(StandardStreams, OnlyPlatformsThatShowNothingCountAsNoDisplay)
{
    EXPECT_TRUE(WithoutDisplay(QStringLiteral("offscreen")));
    EXPECT_TRUE(WithoutDisplay(QStringLiteral("minimal")));
    EXPECT_FALSE(WithoutDisplay(QStringLiteral("xcb")));
    EXPECT_FALSE(WithoutDisplay(QStringLiteral("wayland")));
}

TEST(StandardStreams, TheOpenedWorkbookIsPrintedAndAnErrorEndsTheProgramWithItsMessage)
{
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QList<int> exits;
    TMainWindowHooks hooks;
    ReportOnStandardStreams(hooks, out, err, [&](int status) { exits << status; });

    hooks.openWithDesktop(QStringLiteral("/tmp/diff.xlsx"));
    EXPECT_EQ(outText, QStringLiteral("/tmp/diff.xlsx\n"));
    EXPECT_TRUE(exits.isEmpty());

    hooks.reportError(std::make_exception_ptr(std::runtime_error("'12/13/2026' is not\na valid date and time")));
    EXPECT_EQ(errText, QStringLiteral("tablinor: '12/13/2026' is not a valid date and time\n"));
    EXPECT_EQ(exits, QList<int>{1});
    EXPECT_EQ(outText, QStringLiteral("/tmp/diff.xlsx\n"));
}

TEST(StandardStreams, WithoutAReportToConvertThereIsNothingToDo)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("diff.html"));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QString errText;
    QTextStream err(&errText);
    EXPECT_EQ(NothingToConvert({report}, err), -1);
    EXPECT_TRUE(errText.isEmpty());
    EXPECT_EQ(NothingToConvert({}, err), 2);
    EXPECT_TRUE(errText.startsWith(QStringLiteral("tablinor: no display and no report to convert\n")));
    errText.clear();
    EXPECT_EQ(NothingToConvert({dir.filePath(QStringLiteral("gone.html"))}, err), 2);
    EXPECT_TRUE(errText.contains(QStringLiteral("gone.html: not an existing .html or .htm report")));
}
