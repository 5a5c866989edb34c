#pragma once
// Cell texts that are whole numbers in a report's notation, with the format code that shows them alike.

#include <QChar>
#include <QStringView>

#include <optional>
#include <string>

namespace tablinor {

// The separators a report writes its numbers with.
struct TNumberNotation {
    QChar Decimal = QLatin1Char('.');
    QChar Thousands = QLatin1Char(',');
};

struct TNumberText {
    double Value = 0;
    std::u16string FormatCode;  // "0", "0.00", "#,##0.000", ...: the decimals and grouping of the text
};

// The number a text stands for when the whole text is one: an optional minus, digits (grouped by
// threes with the thousands separator, or not at all), then optionally the decimal separator and
// digits. A leading zero before further digits ("007") is an identifier, not a number, so it stays text.
std::optional<TNumberText> ReadNumberText(QStringView text, const TNumberNotation& notation);

}  // namespace tablinor
