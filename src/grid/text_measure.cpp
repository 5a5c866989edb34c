#include "grid/text_measure.h"

#include "grid/markup_runs.h"
#include "workbook/html/html_parser.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace tablinor {

namespace {

// A paint device at exactly 96 dots per inch, so widths do not depend on the screen.
const QPaintDevice* Device96()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

}  // namespace

// Characters whose advance does not depend on their neighbours once kerning is off:
// Latin, Greek and Cyrillic letters, common punctuation and currency signs (not the soft
// hyphen, which is drawn only at a line end).
static bool IsSimple(char16_t c)
{
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x0300 && c != 0xAD) || (c >= 0x0370 && c < 0x0483) ||
           (c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x205F) || (c >= 0x20A0 && c < 0x20C0);
}

static constexpr std::size_t kAdvanceTableSize = 0x20C0;

QFont ScreenFont(const QFont& font)
{
    QFont screen(font);
    screen.setKerning(false);
    if (font.pointSizeF() > 0)
        screen.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    return screen;
}

TTextMeasure::TFace::TFace(const QFont& font) : Metrics(font, Device96()), Advances(kAdvanceTableSize, -1) {}

int TTextMeasure::TFace::Width(QStringView text)
{
    qreal width = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!IsSimple(c)) return qRound(Metrics.horizontalAdvance(text.toString()));
        qreal& advance = Advances[c];
        if (advance < 0) advance = Metrics.horizontalAdvance(ch);
        width += advance;
    }
    return qRound(width);
}

TTextMeasure::TTextMeasure(const QFont& font) : FFont(ScreenFont(font)), FRegular(FFont) {}

int TTextMeasure::PlainWidth(QStringView text, bool bold)
{
    if (!bold || FFont.bold()) return FRegular.Width(text);
    if (!FBold) {
        QFont boldFont(FFont);
        boldFont.setBold(true);
        FBold.emplace(boldFont);
    }
    return FBold->Width(text);
}

// A text whose only markup is character references is one plain run per line, split at line feeds
// as SplitMarkupRuns splits it.
int TTextMeasure::ReferencesWidth(QStringView text)
{
    const std::u16string decoded =
        varnex::DecodeHtmlReferences(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
    int widest = 0;
    QStringView rest(decoded);
    for (;;) {
        const qsizetype end = rest.indexOf(u'\n');
        widest = std::max(widest, PlainWidth(end < 0 ? rest : rest.left(end), false));
        if (end < 0) return widest;
        rest = rest.mid(end + 1);
    }
}

int TTextMeasure::Width(QStringView text)
{
    int widest = 0;
    if (!HasMarkup(text)) {
        qsizetype start = 0;
        while (start <= text.size()) {
            qsizetype end = start;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
            if (end > start) widest = std::max(widest, PlainWidth(text.mid(start, end - start), false));
            if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ++end;
            start = end + 1;
        }
        return widest;
    }
    if (!HasTags(text)) return ReferencesWidth(text);
    int line = 0;
    for (const TMarkupRun& run : SplitMarkupRuns(text)) {
        if (run.LineBreak) line = 0;
        line += PlainWidth(run.Text, run.Bold);
        widest = std::max(widest, line);
    }
    return widest;
}

}  // namespace tablinor
