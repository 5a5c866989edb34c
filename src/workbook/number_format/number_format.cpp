#include "workbook/number_format/number_format.h"

#include <cmath>

#include "workbook/formula/formula_address.h"
#include "workbook/number_format/builtin_formats.h"
#include "workbook/number_format/number_format_render.h"

namespace varnex {

namespace {

// What a cell shows when a date or time cannot be drawn.
constexpr std::u16string_view kOutOfCalendar = u"########";

bool IsTextSection(const TFormatSection& s) { return s.Kind == TSectionKind::Text; }

// Sections that numbers use; a trailing text section (the fourth, or a last one with @) is for strings.
size_t NumberSectionCount(const TParsedFormat& f)
{
    size_t n = f.Sections.size();
    if (n == 4) return 3;
    if (n > 1 && IsTextSection(f.Sections.back())) return n - 1;
    return n;
}

size_t ChooseSection(const TParsedFormat& f, double v)
{
    size_t n = NumberSectionCount(f);
    if (n <= 1) return 0;
    if (!f.HasConditions) {
        if (n == 2) return v >= 0 ? 0 : 1;
        return v > 0 ? 0 : (v < 0 ? 1 : 2);
    }
    const TFormatSection& s0 = f.Sections[0];
    const TFormatSection& s1 = f.Sections[1];
    TFormatCondition c0 = s0.Condition;
    if (c0.Op == TConditionOp::None) c0 = {n >= 3 ? TConditionOp::Greater : TConditionOp::GreaterEqual, 0};
    if (c0.Holds(v)) return 0;
    TFormatCondition c1 = s1.Condition;
    if (c1.Op == TConditionOp::None && s0.Condition.Op == TConditionOp::None) c1 = {TConditionOp::Less, 0};
    if (c1.Holds(v)) return 1;
    return n >= 3 ? 2 : 1;
}

void RenderGeneralSection(const TFormatSection& section, double value, const TFormatLocale& locale, std::u16string& out)
{
    for (const TFormatToken& t : section.Tokens) {
        if (t.Kind == TFormatTokenKind::General || t.Kind == TFormatTokenKind::TextValue)
            AppendGeneral(value, locale, out);
        else AppendLiteralToken(t, out);
    }
}

}  // namespace

const TFormatLocale& TFormatLocale::EnUs()
{
    static const TFormatLocale locale;
    return locale;
}

void AppendAscii(std::u16string& out, std::string_view ascii)
{
    for (char c : ascii) out.push_back(static_cast<char16_t>(c));
}

void AppendLiteralToken(const TFormatToken& token, std::u16string& out)
{
    if (token.Kind == TFormatTokenKind::Literal) out += token.Text;
    else if (token.Kind == TFormatTokenKind::Fill) out.push_back(token.Char);
}

std::u16string FormatNumber(double value, const TParsedFormat& format, const TFormatLocale& locale, bool date1904)
{
    if (!std::isfinite(value)) return std::u16string(formula::ErrorText(TFlxFormulaErrorValue::ErrNum));
    std::u16string out;
    // An empty code, and a code made only of a text section, show numbers as General.
    bool general = format.Sections.empty() ||
                   (format.Sections.size() == 1 &&
                    (IsTextSection(format.Sections[0]) || format.Sections[0].Kind == TSectionKind::Empty));
    if (general) {
        AppendGeneral(value, locale, out);
        return out;
    }
    size_t index = ChooseSection(format, value);
    const TFormatSection& section = format.Sections[index];
    bool minus = value < 0 && index == 0 && section.HasDigits;
    double magnitude = std::fabs(value);
    switch (section.Kind) {
    case TSectionKind::Empty: break;
    case TSectionKind::General:
    case TSectionKind::Text: RenderGeneralSection(section, index == 0 ? value : magnitude, locale, out); break;
    case TSectionKind::DateTime:
        if (!RenderDateTimeSection(section, index == 0 ? value : magnitude, date1904, locale, out))
            out = kOutOfCalendar;
        break;
    case TSectionKind::Number:
    case TSectionKind::Scientific:
    case TSectionKind::Fraction:
        if (minus) out.push_back(u'-');
        if (section.Kind == TSectionKind::Number) RenderNumberSection(section, magnitude, locale, out);
        else if (section.Kind == TSectionKind::Scientific) RenderScientificSection(section, magnitude, locale, out);
        else RenderFractionSection(section, magnitude, locale, out);
        break;
    }
    return out;
}

std::u16string FormatNumber(double value, std::u16string_view formatCode, const TFormatLocale& locale, bool date1904)
{
    if (formatCode.empty()) return FormatGeneral(value, locale);
    return FormatNumber(value, ParseNumberFormat(formatCode), locale, date1904);
}

std::u16string FormatString(std::u16string_view text, const TParsedFormat& format)
{
    const TFormatSection* section = nullptr;
    if (format.Sections.size() == 4) section = &format.Sections[3];
    else if (!format.Sections.empty() && IsTextSection(format.Sections.back())) section = &format.Sections.back();
    if (!section) return std::u16string(text);
    std::u16string out;
    for (const TFormatToken& t : section->Tokens) {
        if (t.Kind == TFormatTokenKind::TextValue) out += text;
        else AppendLiteralToken(t, out);
    }
    return out;
}

std::u16string FormatGeneral(double value, const TFormatLocale& locale)
{
    if (!std::isfinite(value)) return std::u16string(formula::ErrorText(TFlxFormulaErrorValue::ErrNum));
    std::u16string out;
    AppendGeneral(value, locale, out);
    return out;
}

std::u16string LocaleBuiltinFormatCode(int id, const TFormatLocale& locale)
{
    if (id == 14) return locale.ShortDatePattern;
    if (id == 22) return locale.ShortDatePattern + u" h:mm";
    return std::u16string(BuiltinFormatCode(id));
}

const TParsedFormat& TNumberFormatCache::Parsed(std::u16string_view formatCode)
{
    auto it = FParsed.find(formatCode);
    if (it == FParsed.end()) it = FParsed.emplace(std::u16string(formatCode), ParseNumberFormat(formatCode)).first;
    return it->second;
}

}  // namespace varnex
