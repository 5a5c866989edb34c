#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/sheet.h"

namespace varnex {

// 0-based column of the letters at the start of an A1 reference ("$" ignored, any letter case);
// -1 when there are no letters, more than three, or the column is past 16,384.
int ColumnOfReference(std::u16string_view reference);

// "A1", "$B$2:C10" -> a 0-based range; empty when the text is not a valid reference.
std::optional<TCellRange> ParseRange(std::u16string_view text);

// Formula text (without "=") with its relative references moved by rowOffset rows and colOffset columns,
// through the formula module ("$" parts stay, a reference moved off the sheet becomes #REF!); the text is
// printed again from its tree. Empty when the formula module does not read the text.
std::u16string ShiftFormulaReferences(std::u16string_view formula, std::int64_t rowOffset, int colOffset);

// ISO 8601 date-time -> serial day number of the 1900 or 1904 date system; empty when malformed.
std::optional<double> ParseIsoDateTime(std::u16string_view text, bool dates1904);

}  // namespace varnex
