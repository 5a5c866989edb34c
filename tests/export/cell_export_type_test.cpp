#include "export/cell_export_type.h"
#include "export/rtf_plain_text.h"

#include <gtest/gtest.h>

namespace tablinor {
namespace {

TExportOptions MainWindowLike()
{
    TExportOptions options;
    options.Formulas = false;
    options.CellsAsStrings = true;
    return options;
}

TEST(CellExportType, ChoosesFormulaMarkupStringOrAutomatic)
{
    const TExportOptions defaults;
    const TExportOptions mainWindow = MainWindowLike();
    TExportOptions raw = mainWindow;
    raw.RawHTML = true;
    const struct {
        const char* Text;
        const TExportOptions& Options;
        TCellExportType Type;
    } cases[] = {
        {"=A1+1", defaults, TCellExportType::AsFormula},     {"=A1+1", mainWindow, TCellExportType::AsString},
        {"=<b>x</b>", defaults, TCellExportType::AsFormula}, {"a<B>b</B>", mainWindow, TCellExportType::AsHtml},
        {"a > b < c", mainWindow, TCellExportType::AsHtml},  // any order counts
        {"a < b", mainWindow, TCellExportType::AsString},    {"a<B>b</B>", raw, TCellExportType::AsString},
        {"12.5", defaults, TCellExportType::Automatic},      {"", mainWindow, TCellExportType::AsString},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportType(QString::fromUtf8(c.Text), c.Options), c.Type) << c.Text;
}

// A plain text skips PrepareText, the tag search, the reference decoding and the markup link search,
// so each of those must leave it as the plain road does.
TEST(CellExportType, APlainTextIsOneThatNoneOfTheTextStepsWouldChange)
{
    const struct {
        const char* Text;
        bool Plain;
    } cases[] = {{"", true},           {"plain text\n2", true},       {"=1+2", true},  {"http://x.org", true},
                 {"a\r\nb", false},    {"{\\rtf1 x}", false},         {"x{y}", false}, {"a < b", false},
                 {"a &amp; b", false}, {"<a href=\"u\">l</a>", false}};
    TExportOptions withFormulas;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        EXPECT_EQ(IsPlainText(text), c.Plain) << c.Text;
        if (!c.Plain) continue;
        QString storage;
        EXPECT_EQ(PrepareText(QStringView(text), {}, storage).data(), text.data()) << c.Text;
        for (const TExportOptions& options : {MainWindowLike(), withFormulas})
            EXPECT_EQ(PlainExportType(text, options), ExportType(text, options)) << c.Text;
    }
}

TEST(CellExportType, PrepareTextNormalisesLineEnds)
{
    const TExportOptions options;
    EXPECT_EQ(PrepareText(QStringLiteral("a\r\nb\rc\n\r\nd"), options), QStringLiteral("a\nb\nc\n\nd"));
    EXPECT_EQ(PrepareText(QString(), options), QString());
}

TEST(CellExportType, PreparingAViewCopiesOnlyATextThatChanges)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi \\f0 Hi\\par}");
    const struct {
        QString Text;
        bool RawRtf;
        bool Copied;
    } cases[] = {{QStringLiteral("plain\nline"), false, false},
                 {QStringLiteral("a\r\nb"), false, true},
                 {rtf, false, true},
                 {rtf, true, false},
                 {QString(), false, false}};
    for (const auto& c : cases) {
        TExportOptions options;
        options.RawRTF = c.RawRtf;
        QString storage;
        const QStringView prepared = PrepareText(QStringView(c.Text), options, storage);
        EXPECT_EQ(prepared, PrepareText(c.Text, options)) << c.Text.toStdString();
        EXPECT_EQ(prepared.data() == storage.data() && !storage.isNull(), c.Copied) << c.Text.toStdString();
    }
}

TEST(CellExportType, RtfBecomesPlainTextUnlessRawRtfIsAsked)
{
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\f0 Hello \\b bold\\b0\\par caf\\'e9 \\u8364? {\\*\\generator x;}a\\{b\\}\\tab c\\par}");
    EXPECT_EQ(PrepareText(rtf, {}), QStringLiteral("Hello bold\ncaf\u00e9 \u20ac a{b}\tc"));
    TExportOptions raw;
    raw.RawRTF = true;
    EXPECT_EQ(PrepareText(rtf, raw), rtf);
    EXPECT_EQ(RtfToPlainText(QStringLiteral("{\\rtf1}")), QString());
    // Unbalanced input ends quietly.
    EXPECT_EQ(RtfToPlainText(QStringLiteral("{\\rtf1 abc}}}\\")), QStringLiteral("abc"));
}

}  // namespace
}  // namespace tablinor
