#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStringView>

#include <optional>

namespace tablinor {

// Measures cell texts as the grid draws them, at 96 dots per inch.
class TTextMeasure {
public:
    explicit TTextMeasure(const QFont& font);
    // Pixel width of the widest line, markup rendered.
    int Width(QStringView text);

private:
    int PlainWidth(QStringView text, bool bold);
    QFont FFont;
    QFontMetrics FMetrics;
    std::optional<QFontMetrics> FBoldMetrics;
};

// The font as drawn at 96 dots per inch: its point size rounded to whole pixels.
QFont ScreenFont(const QFont& font);

} // namespace tablinor
