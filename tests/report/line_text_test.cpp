#include "report/line_text.h"

#include <gtest/gtest.h>

using namespace tablinor;

TEST(LineText, FindsNeedlesWithAsciiLettersFolded)
{
    const struct {
        const char16_t* line;
        const char16_t* needle;
        qsizetype from;
        qsizetype at;
    } cases[] = {
        {u"<td class=\"x\">a</TD>", u"</td", 0, 15},
        {u"<TD>", u"<td", 0, 0},
        {u"<t<td", u"<td", 0, 2},
        {u"<td<td", u"<td", 1, 3},
        {u"<td", u"<td", 1, -1},
        {u"<t", u"<td", 0, -1},
        {u"<tr class=\"SectionBegin\">", u"sectionbegin\">", 0, 11},
        {u"xsectionbegin\" sectionbegin\">", u"sectionbegin\">", 0, 15},
        {u"SectionBegin", u"sectionbegin", 0, 0},
        {u"aSectionBegin", u"sectionbegin", 2, -1},
        {u"\u00C9<td", u"<td", 0, 1},
        {u"\u212A<td", u"k<td", 0, -1},  // only ASCII letters fold
        {u"abc", u"", 1, 1},
        {u"abc", u"", 4, -1},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        const QString needle = QString::fromUtf16(c.needle);
        EXPECT_EQ(IndexOfLowered(line, needle, c.from), c.at) << line.toStdString() << " / " << needle.toStdString();
        // The same search in the line's UTF-8 bytes finds the same character.
        const QByteArray bytes = line.toUtf8();
        const auto byteIndex = [&line](qsizetype at) {
            return at < 0 || at > line.size() ? at : line.left(at).toUtf8().size();
        };
        EXPECT_EQ(IndexOfLowered(bytes, needle.toUtf8(), byteIndex(c.from)), byteIndex(c.at))
            << line.toStdString() << " / " << needle.toStdString();
    }
    EXPECT_TRUE(ContainsRaised(u"<html><Body>", u"<BODY"));
    EXPECT_FALSE(ContainsRaised(u"<html><Bod y>", u"<BODY"));
}

TEST(LineText, ReplacesIgnoringCase)
{
    EXPECT_EQ(ReplaceAllIgnoreCase(u"a&NBSP;b&nbsp;", u"&nbsp;", u" "), QStringLiteral("a b "));
    EXPECT_EQ(ReplaceAllIgnoreCase(u"<SPAN>x</Span>", u"</SPAN>", u"]"), QStringLiteral("<SPAN>x]"));
    EXPECT_EQ(ReplaceAllIgnoreCase(u"plain", u"&nbsp;", u" "), QStringLiteral("plain"));

    QByteArray result("left over");
    ReplaceAllIgnoreCase("a&NBSP;b&nbsp;\xC3\xA9&nbsp", "&nbsp;", " ", result);
    EXPECT_EQ(result, QByteArray("a b \xC3\xA9&nbsp"));
    ReplaceAllIgnoreCase("<SPAN>x</Span>", "</span>", "]", result);
    EXPECT_EQ(result, QByteArray("<SPAN>x]"));
    EXPECT_EQ(TrimControl(QByteArrayView("\t x \x01\xC2\xA0 \n")), QByteArrayView("x \x01\xC2\xA0"));
}
