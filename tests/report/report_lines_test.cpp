#include "report/report_errors.h"
#include "report/report_lines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tablinor;

namespace {

QStringList Lines(const std::vector<QString>& lines) { return QStringList(lines.begin(), lines.end()); }

}  // namespace

TEST(ReportLines, DecodesByMarkThenByValidity)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF"
                    "caf\xC3\xA9"),
         QStringLiteral("café")},
        {QByteArray("\xFF\xFE"
                    "c\0\xE9\0",
                    6),
         QStringLiteral("cé")},
        {QByteArray("\xFE\xFF"
                    "\0c\0\xE9",
                    6),
         QStringLiteral("cé")},
        {QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), QStringLiteral("café €")},            // valid UTF-8
        {QByteArray("caf\xE9 \x80 \x93\x9D"), QStringLiteral("café € \u201C\u009D")},  // Windows-1252
        {QByteArray("\xC3\xA9\xC3"), QStringLiteral("\u00C3\u00A9\u00C3")},            // cut sequence
        {QByteArray("\xC0\xAF"), QStringLiteral("\u00C0\u00AF")},                      // overlong
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeReportText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

// Lines kept as bytes and decoded one at a time read as the whole text decoded and split.
TEST(ReportLines, LinesFromBytesMatchTheDecodedText)
{
    const QByteArray cases[] = {
        QByteArray("\xEF\xBB\xBF"
                   "caf\xC3\xA9\r\nx"),
        QByteArray("\xFF\xFE"
                   "c\0\r\0\n\0\xE9\0",
                   10),
        QByteArray("\xFE\xFF"
                   "\0c\0\n\0\xE9",
                   8),
        QByteArray("caf\xC3\xA9\n\xE2\x82\xAC\r\r"),
        QByteArray("caf\xE9\r\n\x80\n \x93\x9D"),
        QByteArray("\xC3\xA9\n\xC3"),
        QByteArray("a\n\xEF\xBB\xBF"
                   "b"),
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                   "a\n\xEF\xBB\xBF\xEF\xBB\xBF"
                   "b"),
        QByteArray("\xEF\xBB\xBF"
                   "a\xE2\x82\nb\xFF\n"),
        QByteArray("\xED\xA0\x80\n\xF4\x90\x80\x80"),
        QByteArray("\n\r"),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        TReportLines lines = TReportLines::FromBytes(bytes);
        const std::vector<QString> expected = SplitLines(DecodeReportText(bytes));
        EXPECT_EQ(Lines(lines.Remaining()), Lines(expected)) << bytes.toHex().toStdString();
        for (const QString& line : expected) {
            EXPECT_EQ(lines.First(), line) << bytes.toHex().toStdString();
            lines.DeleteFirst();
        }
        EXPECT_TRUE(lines.Empty());
    }
}

TEST(ReportLines, FindsARaisedNeedleInTheRemainingLines)
{
    const struct {
        QByteArray bytes;
        int deleted;
        bool found;
    } cases[] = {
        {"<html>\n<body><table>", 0, true},  {"<html>\n<Body><TaBle>", 1, true},
        {"<html><table>\n<body>", 1, false}, {"<tab\nle>", 0, false},
        {"caf\xE9 <table", 0, true},         {"", 0, false},
    };
    for (const auto& c : cases) {
        for (const bool asBytes : {true, false}) {
            TReportLines lines =
                asBytes ? TReportLines::FromBytes(c.bytes) : TReportLines(SplitLines(DecodeReportText(c.bytes)));
            for (int i = 0; i < c.deleted; ++i) lines.DeleteFirst();
            EXPECT_EQ(lines.AnyContainsRaised(QLatin1StringView("<TABLE")), c.found) << c.bytes.toStdString();
        }
    }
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
    for (const auto& c : cases) EXPECT_EQ(Lines(SplitLines(c.text)), c.lines) << c.text.toStdString();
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
    file.write("\xFF\xFE"
               "a\0\r\0\n\0b\0",
               10);
    file.close();
    EXPECT_EQ(Lines(ReadReportLines(path).Remaining()), (QStringList{"a", "b"}));
    EXPECT_THROW(ReadReportLines(dir.filePath("missing.html")), TReportFileError);
    EXPECT_THROW(ReadReportLines(dir.path()), TReportFileError);
}

TEST(ReportLines, ALargeReportReadsTheSameWhileItsConsumedBytesAreGivenBack)
{
    // Past the point where read lines are given back in steps, several times over.
    constexpr int kLines = 600000;
    QByteArray bytes;
    const QByteArray padding(64, 'x');
    for (int i = 0; i < kLines; ++i)
        bytes += "<td class=\"DataItem\">line " + QByteArray::number(i) + " \xc3\xa9" + padding + "</td>\r\n";
    ASSERT_GT(bytes.size(), qsizetype(3) * (16 << 20));
    TReportLines lines = TReportLines::FromBytes(std::move(bytes));
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(lines.First(),
                  QStringLiteral("<td class=\"DataItem\">line %1 \u00e9%2</td>").arg(i).arg(QString(padding)))
            << i;
        lines.DeleteFirst();
    }
    EXPECT_TRUE(lines.Empty());
}
