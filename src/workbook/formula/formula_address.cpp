#include "workbook/formula/formula_address.h"

#include <charconv>
#include <cmath>

#include "base/ascii.h"

namespace varnex::formula {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsPlainNameChar(char16_t c) { return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'.' || c >= 0x80; }

// "A1", "XFD100": letters then digits, which a formula would read as a cell.
bool LooksLikeA1(std::u16string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsAsciiLetter(s[i])) ++i;
    if (i == 0 || i > 3 || i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (!IsDigit(s[j])) return false;
    return true;
}

// "R", "C", "R1C1", "RC2": what a formula in R1C1 notation would read as a reference.
bool LooksLikeR1C1(std::u16string_view s)
{
    size_t i = 0;
    auto part = [&](char16_t upper) {
        if (i < s.size() && AsciiUpper(s[i]) == upper) {
            ++i;
            while (i < s.size() && IsDigit(s[i])) ++i;
            return true;
        }
        return false;
    };
    const bool row = part(u'R');
    const bool col = part(u'C');
    return (row || col) && i == s.size();
}

std::u16string Quoted(std::u16string_view text)
{
    std::u16string s = u"'";
    for (char16_t c : text) {
        if (c == u'\'') s += u'\'';
        s += c;
    }
    return s + u"'";
}

struct TErrorName {
    TFlxFormulaErrorValue Error;
    std::u16string_view Text;
};
constexpr TErrorName kErrors[] = {
    {TFlxFormulaErrorValue::ErrNull, u"#NULL!"},   {TFlxFormulaErrorValue::ErrDiv0, u"#DIV/0!"},
    {TFlxFormulaErrorValue::ErrValue, u"#VALUE!"}, {TFlxFormulaErrorValue::ErrRef, u"#REF!"},
    {TFlxFormulaErrorValue::ErrName, u"#NAME?"},   {TFlxFormulaErrorValue::ErrNum, u"#NUM!"},
    {TFlxFormulaErrorValue::ErrNA, u"#N/A"},
};

}  // namespace

size_t ColumnLetters(uint32_t col, char* out)
{
    char reversed[kMaxColumnLetters];
    size_t count = 0;
    for (uint64_t n = uint64_t(col) + 1; n > 0; n = (n - 1) / 26) reversed[count++] = char('A' + (n - 1) % 26);
    for (size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
}

std::u16string ColumnText(uint32_t col)
{
    char letters[kMaxColumnLetters];
    const size_t count = ColumnLetters(col, letters);
    return std::u16string(letters, letters + count);
}

std::u16string CellAddressText(const TCellAddress& cell)
{
    std::u16string s = cell.ColAbsolute ? u"$" : u"";
    s += ColumnText(cell.Col);
    if (cell.RowAbsolute) s += u'$';
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, uint64_t(cell.Row) + 1);
    s.append(buf, res.ptr);
    return s;
}

std::optional<uint32_t> ParseColumn(std::u16string_view letters)
{
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    uint32_t col = 0;
    for (char16_t c : letters) {
        if (!IsAsciiLetter(c)) return std::nullopt;
        col = col * 26 + uint32_t(AsciiUpper(c) - u'A' + 1);
    }
    if (col > kMaxColumns) return std::nullopt;
    return col - 1;
}

std::optional<TCellAddress> ParseCellAddress(std::u16string_view text)
{
    TCellAddress cell;
    size_t i = 0;
    if (i < text.size() && text[i] == u'$') cell.ColAbsolute = true, ++i;
    const size_t lettersStart = i;
    while (i < text.size() && IsAsciiLetter(text[i])) ++i;
    const auto col = ParseColumn(text.substr(lettersStart, i - lettersStart));
    if (!col) return std::nullopt;
    cell.Col = *col;
    if (i < text.size() && text[i] == u'$') cell.RowAbsolute = true, ++i;
    const size_t digitsStart = i;
    uint64_t row = 0;
    while (i < text.size() && IsDigit(text[i]) && i - digitsStart < 8) row = row * 10 + (text[i++] - u'0');
    if (i != text.size() || i == digitsStart || row == 0 || row > kMaxRows) return std::nullopt;
    cell.Row = uint32_t(row - 1);
    return cell;
}

std::optional<TCellRange> ParseCellRange(std::u16string_view text)
{
    const size_t colon = text.find(u':');
    const auto first = ParseCellAddress(text.substr(0, colon));
    if (!first) return std::nullopt;
    if (colon == std::u16string_view::npos) return TCellRange{*first, *first};
    const auto last = ParseCellAddress(text.substr(colon + 1));
    if (!last) return std::nullopt;
    return TCellRange{*first, *last};
}

bool SheetNameNeedsQuotes(std::u16string_view name)
{
    const bool startsName = !name.empty() && (IsAsciiLetter(name[0]) || name[0] == u'_' || name[0] >= 0x80);
    if (!startsName || LooksLikeA1(name) || LooksLikeR1C1(name)) return true;
    for (char16_t c : name)
        if (!IsPlainNameChar(c)) return true;
    return false;
}

std::u16string QuoteSheetName(std::u16string_view name)
{
    return SheetNameNeedsQuotes(name) ? Quoted(name) : std::u16string(name);
}

std::u16string SheetRangeText(std::u16string_view first, std::u16string_view last)
{
    if (first == last) return QuoteSheetName(first);
    if (!SheetNameNeedsQuotes(first) && !SheetNameNeedsQuotes(last))
        return std::u16string(first) + u":" + std::u16string(last);
    return Quoted(std::u16string(first) + u":" + std::u16string(last));
}

std::u16string_view ErrorText(TFlxFormulaErrorValue error)
{
    for (const TErrorName& e : kErrors)
        if (e.Error == error) return e.Text;
    return u"#N/A";
}

std::optional<TFlxFormulaErrorValue> ErrorFromText(std::u16string_view text)
{
    for (const TErrorName& e : kErrors) {
        if (e.Text.size() != text.size()) continue;
        bool same = true;
        for (size_t i = 0; i < text.size() && same; ++i) same = AsciiUpper(text[i]) == e.Text[i];
        if (same) return e.Error;
    }
    return std::nullopt;
}

std::optional<TFlxFormulaErrorValue> ErrorFromCode(uint8_t code)
{
    for (const TErrorName& e : kErrors)
        if (uint8_t(e.Error) == code) return e.Error;
    return std::nullopt;
}

std::u16string NumberText(double value)
{
    if (!std::isfinite(value)) return {};
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::u16string s;
    for (const char* p = buf; p != res.ptr; ++p) s += *p == 'e' ? u'E' : char16_t(*p);
    return s;
}

}  // namespace varnex::formula
