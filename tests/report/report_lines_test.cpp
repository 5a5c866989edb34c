#include "report/report_errors.h"
#include "report/report_lines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tablinor;

namespace {

QStringList Lines(const std::vector<QString>& lines)
{
    return QStringList(lines.begin(), lines.end());
}

} // namespace

TEST(ReportLines, DecodesByMarkThenByValidity)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9"), QStringLiteral("café")},
        {QByteArray("\xFF\xFE" "c\0\xE9\0", 6), QStringLiteral("cé")},
        {QByteArray("\xFE\xFF" "\0c\0\xE9", 6), QStringLiteral("cé")},
        {QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), QStringLiteral("café €")},          // valid UTF-8
        {QByteArray("caf\xE9 \x80 \x93\x9D"), QStringLiteral("café € \u201C\u009D")}, // Windows-1252
        {QByteArray("\xC3\xA9\xC3"), QStringLiteral("\u00C3\u00A9\u00C3")},           // cut sequence
        {QByteArray("\xC0\xAF"), QStringLiteral("\u00C0\u00AF")},                     // overlong
        {QByteArray(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeReportText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(ReportLines, SplitsAtCrLfAndCrLf)
{
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb\r\n", {"a", "", "b"}},
        {"\n", {""}},
        {"\n\r", {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(SplitLines(c.text)), c.lines) << c.text.toStdString();
}

TEST(ReportLines, ConsumedFromTheFront)
{
    TReportLines lines(SplitLines(u"one\ntwo"));
    EXPECT_EQ(lines.First(), "one");
    lines.DeleteFirst();
    EXPECT_EQ(lines.Count(), 1u);
    EXPECT_EQ(Lines(lines.Remaining()), QStringList{"two"});
    lines.DeleteFirst();
    try {
        lines.First();
        FAIL() << "no error";
    } catch (const TListIndexError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (0)");
    }
}

TEST(ReportLines, ReadsFilesAndReportsMissingOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.html");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xFE" "a\0\r\0\n\0b\0", 10);
    file.close();
    EXPECT_EQ(Lines(ReadReportLines(path).Remaining()), (QStringList{"a", "b"}));
    EXPECT_THROW(ReadReportLines(dir.filePath("missing.html")), TReportFileError);
    EXPECT_THROW(ReadReportLines(dir.path()), TReportFileError);
}
