#include <string>

#include "workbook/number_format/number_format_decimal.h"
#include "workbook/number_format/number_format_render.h"

namespace varnex {

namespace {

using K = TFormatTokenKind;

enum class TCommaRole : uint8_t { Literal, Grouping, Scaling };

// The shape of a plain or scientific number: placeholders around the decimal point and comma roles.
struct TNumberLayout {
    int IntegerPlaceholders = 0;
    int FractionPlaceholders = 0;
    int ExponentPlaceholders = 0;
    int Percents = 0;
    int ScalingCommas = 0;
    bool Grouping = false;
    std::vector<TCommaRole> CommaRoles;  // by token index; only commas are looked at
};

TNumberLayout Analyse(const std::vector<TFormatToken>& tokens)
{
    TNumberLayout layout;
    layout.CommaRoles.assign(tokens.size(), TCommaRole::Literal);
    bool afterPoint = false, afterExponent = false, digitSeen = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i].Kind) {
        case K::Digit:
            digitSeen = true;
            if (afterExponent) ++layout.ExponentPlaceholders;
            else if (afterPoint) ++layout.FractionPlaceholders;
            else ++layout.IntegerPlaceholders;
            break;
        case K::DecimalPoint: afterPoint = !afterExponent; break;
        case K::Exponent: afterExponent = true; break;
        case K::Percent: ++layout.Percents; break;
        case K::Comma: {
            size_t previous = i;
            while (previous > 0 && tokens[previous - 1].Kind == K::Comma) --previous;
            // Only a comma that follows the digits groups or scales; elsewhere it is text.
            if (!digitSeen || afterExponent || previous == 0 ||
                (tokens[previous - 1].Kind != K::Digit && tokens[previous - 1].Kind != K::DecimalPoint))
                break;
            size_t next = i + 1;
            while (next < tokens.size() && tokens[next].Kind == K::Comma) ++next;
            if (!afterPoint && next < tokens.size() && tokens[next].Kind == K::Digit) {
                layout.CommaRoles[i] = TCommaRole::Grouping;
                layout.Grouping = true;
            } else {
                layout.CommaRoles[i] = TCommaRole::Scaling;
                ++layout.ScalingCommas;
            }
            break;
        }
        default: break;
        }
    }
    return layout;
}

// Fraction placeholders from the right that show nothing (#) or a space (?) for a trailing zero.
std::vector<bool> TrailingFractionDigits(const std::vector<TFormatToken>& tokens, const TDecimal& d, int fractionCount)
{
    std::vector<char16_t> placeholders;
    bool afterPoint = false;
    for (const TFormatToken& t : tokens) {
        if (t.Kind == K::DecimalPoint) afterPoint = true;
        if (t.Kind == K::Exponent) break;
        if (afterPoint && t.Kind == K::Digit) placeholders.push_back(t.Char);
    }
    std::vector<bool> trimmed(fractionCount, false);
    for (int j = fractionCount - 1; j >= 0; --j) {
        if (placeholders[j] == u'0' || d.FractionDigit(j) != '0') break;
        trimmed[j] = true;
    }
    return trimmed;
}

// Writes the tokens of a number with mantissa d (already scaled and rounded); stops at the exponent mark.
size_t AppendMantissa(const std::vector<TFormatToken>& tokens, const TNumberLayout& layout, const TDecimal& d,
                      const TFormatLocale& locale, std::u16string& out)
{
    std::string integer = d.IntegerDigits();
    std::vector<bool> trimmed = TrailingFractionDigits(tokens, d, layout.FractionPlaceholders);
    int intIndex = 0, fracIndex = 0;
    bool afterPoint = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TFormatToken& t = tokens[i];
        switch (t.Kind) {
        case K::Digit:
            if (!afterPoint) {
                AppendIntegerDigit(integer, layout.IntegerPlaceholders, intIndex++, t.Char, layout.Grouping, locale,
                                   out);
            } else {
                int j = fracIndex++;
                if (!trimmed[j]) out.push_back(static_cast<char16_t>(d.FractionDigit(j)));
                else if (t.Char == u'?') out.push_back(u' ');
            }
            break;
        case K::DecimalPoint:
            // Only the first point separates the fraction; a later one is shown as it stands.
            if (afterPoint) {
                out.push_back(u'.');
                break;
            }
            if (layout.IntegerPlaceholders == 0) AppendAscii(out, integer);
            out += locale.DecimalSeparator;
            afterPoint = true;
            break;
        case K::Comma:
            if (layout.CommaRoles[i] == TCommaRole::Literal) out += locale.ThousandsSeparator;
            break;
        case K::Percent: out.push_back(u'%'); break;
        case K::Slash: out.push_back(u'/'); break;
        case K::Denominator: out += t.Text; break;
        case K::Exponent: return i;
        default: AppendLiteralToken(t, out); break;
        }
    }
    return tokens.size();
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void AppendIntegerDigit(const std::string& digits, int count, int k, char16_t placeholder, bool grouping,
                        const TFormatLocale& locale, std::u16string& out)
{
    int length = static_cast<int>(digits.size());
    auto emit = [&](char c, int position) {
        out.push_back(static_cast<char16_t>(c));
        if (grouping && position > 0 && position % 3 == 0) out += locale.ThousandsSeparator;
    };
    if (k == 0)
        for (int j = 0; j < length - count; ++j) emit(digits[j], length - 1 - j);
    int position = count - 1 - k;
    if (position < length) emit(digits[length - 1 - position], position);
    else if (placeholder == u'0') emit('0', position);
    else if (placeholder == u'?') out.push_back(u' ');
}

void RenderNumberSection(const TFormatSection& section, double absValue, const TFormatLocale& locale,
                         std::u16string& out)
{
    TNumberLayout layout = Analyse(section.Tokens);
    TDecimal d = TDecimal::FromDouble(absValue);
    d.Shift(2 * layout.Percents - 3 * layout.ScalingCommas);
    d.RoundToFraction(layout.FractionPlaceholders);
    AppendMantissa(section.Tokens, layout, d, locale, out);
}

void RenderScientificSection(const TFormatSection& section, double absValue, const TFormatLocale& locale,
                             std::u16string& out)
{
    TNumberLayout layout = Analyse(section.Tokens);
    layout.Grouping = false;
    const TDecimal value = [&] {
        TDecimal v = TDecimal::FromDouble(absValue);
        v.Shift(2 * layout.Percents);
        return v;
    }();
    // Several integer placeholders group the exponent in steps of their count (##0.0E+0 gives 12.3E+3).
    int step = std::max(layout.IntegerPlaceholders, 1);
    int maxIntegerDigits = layout.IntegerPlaceholders == 0 ? 0 : step;
    int exponent = 0;
    TDecimal mantissa;
    if (!value.IsZero()) {
        int e10 = value.Exponent();
        exponent = layout.IntegerPlaceholders > 1 ? FloorDiv(e10, step) * step
                                                  : e10 + 1 - std::min(layout.IntegerPlaceholders, 1);
        for (int attempt = 0; attempt < 2; ++attempt) {
            mantissa = value;
            mantissa.Shift(-exponent);
            mantissa.RoundToFraction(layout.FractionPlaceholders);
            if (static_cast<int>(mantissa.IntegerDigits().size()) <= maxIntegerDigits) break;
            exponent += step;
        }
    }
    size_t next = AppendMantissa(section.Tokens, layout, mantissa, locale, out);
    if (next >= section.Tokens.size()) return;
    const TFormatToken& mark = section.Tokens[next];
    out.push_back(mark.Char);
    if (exponent < 0) out.push_back(u'-');
    else if (mark.Count == 1) out.push_back(u'+');
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < layout.ExponentPlaceholders)
        digits.insert(0, layout.ExponentPlaceholders - digits.size(), '0');
    bool digitsWritten = false;
    for (size_t i = next + 1; i < section.Tokens.size(); ++i) {
        const TFormatToken& t = section.Tokens[i];
        if (t.Kind == K::Digit) {
            if (!digitsWritten) AppendAscii(out, digits);
            digitsWritten = true;
        } else {
            AppendLiteralToken(t, out);
        }
    }
}

}  // namespace varnex
