#include "xlsx/read/cell_reference.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/sheet_limits.h"
#include "workbook/formula/formula_address.h"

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
    while (letters < reference.size() && ((reference[letters] | 0x20) >= u'a' && (reference[letters] | 0x20) <= u'z'))
        ++letters;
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

namespace {

bool IsNameChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' ||
           c == u'\\' || c >= 0x80;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Length of an A1 cell reference at the start of text ($A$1 .. XFD1048576), 0 when there is none.
std::size_t ReferenceLength(std::u16string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == u'$') ++i;
    const std::size_t letters = i;
    while (i < text.size() && IsLetter(text[i])) ++i;
    if (i == letters || i - letters > 3) return 0;
    if (i < text.size() && text[i] == u'$') ++i;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digits || i - digits > 7) return 0;
    return i;
}

}  // namespace

std::u16string ShiftFormulaReferences(std::u16string_view formula, std::int64_t rowOffset, int colOffset)
{
    std::u16string out;
    out.reserve(formula.size() + 8);
    std::size_t i = 0;
    while (i < formula.size()) {
        const char16_t c = formula[i];
        if (c == u'"' || c == u'\'') {
            // String literal or quoted sheet name; a doubled quote stays inside.
            std::size_t j = i + 1;
            while (j < formula.size()) {
                if (formula[j] == c) {
                    if (j + 1 < formula.size() && formula[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, formula.size());
            out.append(formula.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == u'[') {  // external workbook index or structured reference
            std::size_t j = formula.find(u']', i);
            j = j == std::u16string_view::npos ? formula.size() : j + 1;
            out.append(formula.substr(i, j - i));
            i = j;
            continue;
        }
        if (!IsNameChar(c) && c != u'$') {
            out.push_back(c);
            ++i;
            continue;
        }
        // A name-like token: a cell reference only when it is exactly one and is not a function or sheet name.
        std::size_t end = i;
        while (end < formula.size() && (IsNameChar(formula[end]) || formula[end] == u'$')) ++end;
        const std::u16string_view token = formula.substr(i, end - i);
        const char16_t next = end < formula.size() ? formula[end] : u'\0';
        if (ReferenceLength(token) != token.size() || next == u'(' || next == u'!') {
            out.append(token);
            i = end;
            continue;
        }
        std::size_t k = 0;
        const bool colAbsolute = token[k] == u'$';
        if (colAbsolute) ++k;
        const std::size_t colStart = k;
        while (IsLetter(token[k])) ++k;
        std::int64_t col = 0;
        for (std::size_t m = colStart; m < k; ++m) col = col * 26 + ((token[m] | 0x20) - u'a' + 1);
        const bool rowAbsolute = token[k] == u'$';
        if (rowAbsolute) ++k;
        std::int64_t row = 0;
        for (std::size_t m = k; m < token.size(); ++m) row = row * 10 + (token[m] - u'0');
        if (!colAbsolute) col += colOffset;
        if (!rowAbsolute) row += rowOffset;
        if (col < 1 || col > 16384 || row < 1 || row > 1048576) {
            out.append(u"#REF!");
            i = end;
            continue;
        }
        if (colAbsolute) out.push_back(u'$');
        std::u16string letters;
        for (std::int64_t n = col; n > 0; n = (n - 1) / 26)
            letters.insert(letters.begin(), static_cast<char16_t>(u'A' + (n - 1) % 26));
        out.append(letters);
        if (rowAbsolute) out.push_back(u'$');
        for (char ch : std::to_string(row)) out.push_back(static_cast<char16_t>(ch));
        i = end;
    }
    return out;
}

}  // namespace varnex
