#include "xlsx/read/cell_reference.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii.h"
#include "workbook/formula/formula_address.h"
#include "workbook/formula/formula_shift.h"

namespace varnex {

namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1899-12-30 to the given date (proleptic Gregorian).
long long DaysFrom18991230(int y, int m, int d)
{
    // Days from civil, shifted so that 1899-12-30 is day 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468 + 25569;
}

bool Digits(std::u16string_view text, std::size_t pos, std::size_t count, int& value)
{
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

int ColumnOfReference(std::u16string_view reference)
{
    if (!reference.empty() && reference.front() == u'$') reference.remove_prefix(1);
    std::size_t letters = 0;
    while (letters < reference.size() && IsAsciiLetter(reference[letters])) ++letters;
    const auto col = formula::ParseColumn(reference.substr(0, letters));
    return col ? static_cast<int>(*col) : -1;
}

std::optional<TCellRange> ParseRange(std::u16string_view text)
{
    const auto cells = formula::ParseCellRange(text);
    if (!cells) return std::nullopt;
    TCellRange range;
    range.FirstRow = static_cast<int>(std::min(cells->First.Row, cells->Last.Row));
    range.LastRow = static_cast<int>(std::max(cells->First.Row, cells->Last.Row));
    range.FirstCol = static_cast<int>(std::min(cells->First.Col, cells->Last.Col));
    range.LastCol = static_cast<int>(std::max(cells->First.Col, cells->Last.Col));
    return range;
}

std::optional<double> ParseIsoDateTime(std::u16string_view text, bool dates1904)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day))
        return std::nullopt;
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] + (month == 2 && IsLeapYear(year)))
        return std::nullopt;
    std::size_t pos = 10;
    if (pos < text.size() && text[pos] == 'T') {
        if (!Digits(text, pos + 1, 2, hour) || text.size() < pos + 6 || text[pos + 3] != ':' ||
            !Digits(text, pos + 4, 2, minute))
            return std::nullopt;
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!Digits(text, pos + 1, 2, second)) return std::nullopt;
            pos += 3;
            if (pos < text.size() && text[pos] == '.') {
                double scale = 0.1;
                for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, scale /= 10)
                    fraction += (text[pos] - '0') * scale;
            }
        }
        if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
    }
    if (pos < text.size() && text[pos] == 'Z') ++pos;
    if (pos != text.size()) return std::nullopt;
    double serial = static_cast<double>(DaysFrom18991230(year, month, day));
    if (dates1904) serial -= 1462;
    else if (serial < 61) serial -= 1;  // the 1900 system counts a 29 February 1900 that never was
    return serial + (hour * 3600 + minute * 60 + second + fraction) / 86400.0;
}

std::u16string ShiftFormulaReferences(std::u16string_view formula, std::int64_t rowOffset, int colOffset)
{
    const auto shifted = formula::ShiftFormulaText(formula, rowOffset, colOffset);
    return shifted && shifted->size() > 1 ? shifted->substr(1) : std::u16string();
}

}  // namespace varnex
