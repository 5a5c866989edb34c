#include "export/number_text.h"

#include <charconv>

namespace tablinor {
namespace {

constexpr qsizetype kMaxDigits = 15;  // what a double holds exactly

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads the integer part into `ascii`; false when its grouping is not by threes throughout.
bool ReadIntegerPart(QStringView text, qsizetype& i, const TNumberNotation& notation, std::string& ascii, bool& grouped)
{
    qsizetype run = 0;
    bool firstGroup = true;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            ascii += static_cast<char>(c.unicode());
            ++run;
        } else if (c == notation.Thousands) {
            if (run == 0 || run > 3 || (!firstGroup && run != 3)) return false;
            grouped = true;
            firstGroup = false;
            run = 0;
        } else {
            break;
        }
    }
    if (run == 0) return false;
    if (grouped && run != 3) return false;
    return ascii.size() == 1 || ascii.front() != '0';
}

std::u16string FormatCode(bool grouped, qsizetype decimals)
{
    std::u16string code = grouped ? u"#,##0" : u"0";
    if (decimals > 0) code += u'.' + std::u16string(static_cast<std::size_t>(decimals), u'0');
    return code;
}

}  // namespace

std::optional<TNumberText> ReadNumberText(QStringView text, const TNumberNotation& notation)
{
    if (text.isEmpty() || text.size() > 40) return std::nullopt;
    std::string ascii;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('-')) {
        ascii += '-';
        ++i;
    }
    const std::size_t signLength = ascii.size();
    bool grouped = false;
    std::string integer;
    if (!ReadIntegerPart(text, i, notation, integer, grouped)) return std::nullopt;
    ascii += integer;
    qsizetype decimals = 0;
    if (i < text.size() && text[i] == notation.Decimal) {
        ascii += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++decimals) ascii += static_cast<char>(text[i].unicode());
        if (decimals == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    if (static_cast<qsizetype>(integer.size()) + decimals > kMaxDigits) return std::nullopt;
    TNumberText result;
    const char* end = ascii.data() + ascii.size();
    if (std::from_chars(ascii.data(), end, result.Value).ptr != end) return std::nullopt;
    if (signLength > 0 && result.Value == 0) result.Value = 0;  // "-0" shows as 0 in a workbook
    result.FormatCode = FormatCode(grouped, decimals);
    return result;
}

}  // namespace tablinor
