#include "app/path_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tablinor;

namespace {

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

}  // namespace

TEST(PathRules, BatchStartsOnlyForAnExistingFileWhoseExtensionLoweredIsHtmlOrHtm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString upper = dir.filePath(QStringLiteral("REPORT.HTML"));
    const QString htm = dir.filePath(QStringLiteral("report.htm"));
    const QString htmlx = dir.filePath(QStringLiteral("report.htmlx"));
    const QString folder = dir.filePath(QStringLiteral("folder.html"));
    Touch(upper);
    Touch(htm);
    Touch(htmlx);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(upper, dir.filePath(QStringLiteral("link.html"))));

    struct TCase {
        QStringList arguments;
        bool batch;
    };
    const TCase cases[] = {
        {{upper}, true},
        {{upper, QStringLiteral("ignored")}, true},
        {{dir.filePath(QStringLiteral("link.html"))}, true},
        {{htm}, true},
        {{htmlx}, false},
        {{folder}, false},
        {{dir.filePath(QStringLiteral("missing.html"))}, false},
        {{QStringLiteral("ignored"), upper}, false},
        {{}, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ShouldStartBatch(c.arguments), c.batch) << c.arguments.join(u' ').toStdString();
}

TEST(PathRules, ExtensionsAreTakenAndReplacedAfterTheLastDotOfTheFileName)
{
    struct TCase {
        const char* path;
        const char* extension;
        const char* withXlsx;
    };
    const TCase cases[] = {
        {"/a/diff.html", ".html", "/a/diff.xlsx"},
        {"/a/diff.tar.HTML", ".HTML", "/a/diff.tar.xlsx"},
        {"/a.b/diff", "", "/a.b/diff.xlsx"},
        {"diff.", ".", "diff.xlsx"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ExtractFileExt(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
        EXPECT_EQ(ChangeFileExt(QString::fromUtf8(c.path), QStringLiteral(".xlsx")), QString::fromUtf8(c.withXlsx))
            << c.path;
    }
}

TEST(PathRules, LoweringTouchesOnlyTheLettersAToZ)
{
    EXPECT_EQ(LowerAsciiLetters(QStringLiteral(".HTML")), QStringLiteral(".html"));
    EXPECT_EQ(LowerAsciiLetters(QStringLiteral(".HTMÄ")), QStringLiteral(".htmÄ"));
}

TEST(PathRules, PairedFiltersBecomeQtFilters)
{
    EXPECT_EQ(ToQtFileFilter(QStringLiteral("Html file (*.htm*)|*.htm*")), QStringLiteral("Html file (*.htm*)"));
    EXPECT_EQ(ToQtFileFilter(QStringLiteral("Excel file (*.xlsx)|*.xlsx|Old Excel file (*.xls)|*.xls")),
              QStringLiteral("Excel file (*.xlsx);;Old Excel file (*.xls)"));
    EXPECT_EQ(ToQtFileFilter(QStringLiteral("Pictures|*.png;*.jpg")), QStringLiteral("Pictures (*.png *.jpg)"));
}
