#include "report/text_measure.h"

#include "report/markup_runs.h"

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

} // namespace

QFont ScreenFont(const QFont& font)
{
    QFont screen(font);
    if (font.pointSizeF() > 0)
        screen.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    return screen;
}

TTextMeasure::TTextMeasure(const QFont& font)
    : FFont(ScreenFont(font)), FMetrics(FFont, Device96())
{
}

int TTextMeasure::PlainWidth(QStringView text, bool bold)
{
    if (!bold || FFont.bold())
        return FMetrics.horizontalAdvance(text.toString());
    if (!FBoldMetrics) {
        QFont boldFont(FFont);
        boldFont.setBold(true);
        FBoldMetrics.emplace(boldFont, Device96());
    }
    return FBoldMetrics->horizontalAdvance(text.toString());
}

int TTextMeasure::Width(QStringView text)
{
    int widest = 0;
    if (!HasMarkup(text)) {
        qsizetype start = 0;
        while (start <= text.size()) {
            qsizetype end = start;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            if (end > start)
                widest = std::max(widest, PlainWidth(text.mid(start, end - start), false));
            if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
                ++end;
            start = end + 1;
        }
        return widest;
    }
    int line = 0;
    for (const TMarkupRun& run : SplitMarkupRuns(text)) {
        if (run.LineBreak)
            line = 0;
        line += PlainWidth(run.Text, run.Bold);
        widest = std::max(widest, line);
    }
    return widest;
}

} // namespace tablinor
