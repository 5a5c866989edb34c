#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStringView>

#include <optional>
#include <vector>

namespace tablinor {

// Measures cell texts as the grid draws them, at 96 dots per inch.
class TTextMeasure {
public:
    explicit TTextMeasure(const QFont& font);
    // Pixel width of the widest line, markup rendered.
    int Width(QStringView text);

private:
    // One font's metrics with a table of single-character advances.
    struct TFace {
        explicit TFace(const QFont& font);
        int Width(QStringView text);
        QFontMetricsF Metrics;
        std::vector<qreal> Advances;  // -1: not measured yet
    };
    int PlainWidth(QStringView text, bool bold);
    int ReferencesWidth(QStringView text);
    QFont FFont;
    TFace FRegular;
    std::optional<TFace> FBold;
};

// The font as drawn at 96 dots per inch: its point size rounded to whole pixels, no
// kerning, so a simple text is as wide as the sum of its characters.
QFont ScreenFont(const QFont& font);

}  // namespace tablinor
