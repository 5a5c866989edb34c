// How values of one type become another in arithmetic, comparison and function arguments.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "calc/calc_value.h"

namespace varnex {

// A number rounded to 15 significant digits, the precision a spreadsheet keeps and shows.
double RoundSignificant15(double value);

// The number a text stands for in arithmetic: decimal and scientific numbers with an optional sign,
// thousands separators, a leading currency sign or a trailing percent, and dates (yyyy-mm-dd, m/d/yyyy)
// and times (h:mm[:ss] [AM|PM]) as serials; nothing for any other text.
std::optional<double> ParseNumberText(std::u16string_view text, bool date1904);

// A number as a formula shows it in text: up to 15 significant digits, scientific from 1E+15 on and
// below 1E-9.
std::u16string NumberToText(double value);

// Scalar coercions. An error stays the error; an array or reference must be made scalar before.
// Empty is 0, FALSE or "". Text becomes a number only when it reads as one (else #VALUE!).
TCalcValue ToNumber(const TCalcValue& value, bool date1904 = false);
TCalcValue ToText(const TCalcValue& value);
TCalcValue ToBoolean(const TCalcValue& value);

// Spreadsheet comparison: an error in either operand is the result (as an error value); otherwise -1,
// 0 or 1 in the type order numbers < texts < booleans, texts without regard to letter case, empty as
// the other side's zero value.
struct TCompareResult {
    bool Failed = false;
    TCalcError Error = TCalcError::ErrNull;
    int Order = 0;
};
TCompareResult Compare(const TCalcValue& left, const TCalcValue& right);

// Numbers equal to 15 significant digits, as spreadsheet comparisons treat them.
bool NumbersEqual(double a, double b);

}  // namespace varnex
