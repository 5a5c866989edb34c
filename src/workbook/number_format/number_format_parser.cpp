#include "workbook/number_format/number_format_parser.h"

#include "base/ascii.h"

#include <cstdlib>

namespace varnex {

namespace {

constexpr size_t kMaxSections = 4;

bool StartsWithNoCase(std::u16string_view s, size_t i, std::u16string_view word)
{
    if (s.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (AsciiLower(s[i + k]) != AsciiLower(word[k])) return false;
    return true;
}

bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }

// Splits on ; outside quotes, brackets and escapes.
std::vector<std::u16string_view> SplitSections(std::u16string_view code)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    bool quoted = false, bracket = false;
    for (size_t i = 0; i < code.size(); ++i) {
        char16_t c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u';') {
            parts.push_back(code.substr(start, i - start));
            start = i + 1;
            if (parts.size() == kMaxSections) return parts;
        }
    }
    parts.push_back(code.substr(start));
    return parts;
}

class TSectionTokenizer {
public:
    TSectionTokenizer(std::u16string_view text, TFormatSection& section) : FText(text), FSection(section) {}

    void Run()
    {
        while (FPos < FText.size()) Step();
    }

private:
    std::u16string_view FText;
    TFormatSection& FSection;
    size_t FPos = 0;

    void Add(TFormatTokenKind kind, char16_t ch = 0, int count = 0)
    {
        TFormatToken t;
        t.Kind = kind;
        t.Char = ch;
        t.Count = count;
        FSection.Tokens.push_back(std::move(t));
    }

    void AddLiteral(std::u16string_view text)
    {
        if (text.empty()) return;
        auto& tokens = FSection.Tokens;
        if (!tokens.empty() && tokens.back().Kind == TFormatTokenKind::Literal) {
            tokens.back().Text.append(text);
            return;
        }
        TFormatToken t;
        t.Text = std::u16string(text);
        tokens.push_back(std::move(t));
    }

    void AddText(TFormatTokenKind kind, std::u16string_view text)
    {
        TFormatToken t;
        t.Kind = kind;
        t.Text = std::u16string(text);
        FSection.Tokens.push_back(std::move(t));
    }

    size_t RunLength(char16_t lower) const
    {
        size_t n = 0;
        while (FPos + n < FText.size() && AsciiLower(FText[FPos + n]) == lower) ++n;
        return n;
    }

    void Step();
    void Single(TFormatTokenKind kind, char16_t c = 0);
    void Escaped();
    void Spacing();
    void Fill();
    bool Keyword();
    void Letters();
    void Quoted();
    void Bracket();
    void Slash();
};

void TSectionTokenizer::Step()
{
    const char16_t c = FText[FPos];
    switch (c) {
    case u'"': Quoted(); return;
    case u'[': Bracket(); return;
    case u'/': Slash(); return;
    case u'\\': Escaped(); return;
    case u'_': Spacing(); return;
    case u'*': Fill(); return;
    case u'0':
    case u'#':
    case u'?': Single(TFormatTokenKind::Digit, c); return;
    case u'.': Single(TFormatTokenKind::DecimalPoint); return;
    case u',': Single(TFormatTokenKind::Comma); return;
    case u'%': Single(TFormatTokenKind::Percent); return;
    case u'@': Single(TFormatTokenKind::TextValue); return;
    default:
        if (!Keyword()) Letters();
        return;
    }
}

void TSectionTokenizer::Single(TFormatTokenKind kind, char16_t c)
{
    Add(kind, c);
    ++FPos;
}

// \x: the next character as it is.
void TSectionTokenizer::Escaped()
{
    if (FPos + 1 < FText.size()) AddLiteral(FText.substr(FPos + 1, 1));
    FPos += 2;
}

// _x: a blank as wide as x, one blank in plain text.
void TSectionTokenizer::Spacing()
{
    if (FPos + 1 < FText.size()) AddLiteral(u" ");
    FPos += 2;
}

// *x: x repeated to fill the cell.
void TSectionTokenizer::Fill()
{
    if (FPos + 1 < FText.size()) Add(TFormatTokenKind::Fill, FText[FPos + 1]);
    FPos += 2;
}

// E+ or E-, General, AM/PM and A/P; false when none starts here.
bool TSectionTokenizer::Keyword()
{
    const char16_t c = FText[FPos];
    if (AsciiLower(c) == u'e' && FPos + 1 < FText.size() && (FText[FPos + 1] == u'+' || FText[FPos + 1] == u'-')) {
        Add(TFormatTokenKind::Exponent, c, FText[FPos + 1] == u'+' ? 1 : 0);
        FPos += 2;
        return true;
    }
    if (StartsWithNoCase(FText, FPos, u"general")) {
        Add(TFormatTokenKind::General);
        FPos += 7;
        return true;
    }
    for (const std::u16string_view marker : {std::u16string_view(u"am/pm"), std::u16string_view(u"a/p")}) {
        if (!StartsWithNoCase(FText, FPos, marker)) continue;
        AddText(TFormatTokenKind::AmPm, FText.substr(FPos, marker.size()));
        FPos += marker.size();
        return true;
    }
    return false;
}

// A run of one date or time letter, or one character of literal text.
void TSectionTokenizer::Letters()
{
    const char16_t lower = AsciiLower(FText[FPos]);
    TFormatTokenKind kind;
    switch (lower) {
    case u'y': kind = TFormatTokenKind::Year; break;
    case u'm': kind = TFormatTokenKind::Month; break;
    case u'd': kind = TFormatTokenKind::Day; break;
    case u'h': kind = TFormatTokenKind::Hour; break;
    case u's': kind = TFormatTokenKind::Second; break;
    default:
        AddLiteral(FText.substr(FPos, 1));
        ++FPos;
        return;
    }
    size_t n = RunLength(lower);
    // The letters as written: a section that shows a number turns them back into literal text.
    AddText(kind, FText.substr(FPos, n));
    FSection.Tokens.back().Count = static_cast<int>(n);
    FPos += n;
}

void TSectionTokenizer::Quoted()
{
    size_t end = FText.find(u'"', FPos + 1);
    if (end == std::u16string_view::npos) end = FText.size();
    AddLiteral(FText.substr(FPos + 1, end - FPos - 1));
    FPos = end + 1;
}

void TSectionTokenizer::Slash()
{
    Add(TFormatTokenKind::Slash);
    ++FPos;
    if (FPos < FText.size() && FText[FPos] >= u'1' && FText[FPos] <= u'9') {
        size_t n = 0;
        while (FPos + n < FText.size() && IsDigitChar(FText[FPos + n])) ++n;
        AddText(TFormatTokenKind::Denominator, FText.substr(FPos, n));
        FPos += n;
    }
}

TConditionOp ParseConditionOp(std::u16string_view s, size_t& len)
{
    len = 2;
    if (s.starts_with(u"<=")) return TConditionOp::LessEqual;
    if (s.starts_with(u">=")) return TConditionOp::GreaterEqual;
    if (s.starts_with(u"<>")) return TConditionOp::NotEqual;
    len = 1;
    if (s.starts_with(u"<")) return TConditionOp::Less;
    if (s.starts_with(u">")) return TConditionOp::Greater;
    return TConditionOp::Equal;
}

bool AllOf(std::u16string_view s, char16_t lower)
{
    for (char16_t c : s)
        if (AsciiLower(c) != lower) return false;
    return !s.empty();
}

void TSectionTokenizer::Bracket()
{
    size_t end = FText.find(u']', FPos + 1);
    if (end == std::u16string_view::npos) {
        AddLiteral(FText.substr(FPos));
        FPos = FText.size();
        return;
    }
    std::u16string_view inner = FText.substr(FPos + 1, end - FPos - 1);
    FPos = end + 1;
    if (inner.empty()) return;
    if (inner[0] == u'$') {
        size_t dash = inner.find(u'-');
        AddLiteral(inner.substr(1, dash == std::u16string_view::npos ? std::u16string_view::npos : dash - 1));
    } else if (AllOf(inner, u'h') || AllOf(inner, u'm') || AllOf(inner, u's')) {
        const char16_t unit = AsciiLower(inner[0]);
        AddText(unit == u'h'   ? TFormatTokenKind::ElapsedHours
                : unit == u'm' ? TFormatTokenKind::ElapsedMinutes
                               : TFormatTokenKind::ElapsedSeconds,
                FText.substr(FPos - inner.size() - 2, inner.size() + 2));
        FSection.Tokens.back().Count = static_cast<int>(inner.size());
    } else if (inner[0] == u'<' || inner[0] == u'>' || inner[0] == u'=') {
        size_t len;
        TConditionOp op = ParseConditionOp(inner, len);
        std::string number;
        for (char16_t c : inner.substr(len))
            if (c < 128 && c != u' ') number.push_back(static_cast<char>(c));
        FSection.Condition.Op = op;
        FSection.Condition.Value = std::strtod(number.c_str(), nullptr);
    }
    // Colours, [ColorN] and other switches do not change the text.
}

bool IsDateTimeKind(TFormatTokenKind k)
{
    switch (k) {
    case TFormatTokenKind::Year:
    case TFormatTokenKind::Month:
    case TFormatTokenKind::Day:
    case TFormatTokenKind::Hour:
    case TFormatTokenKind::Minute:
    case TFormatTokenKind::Second:
    case TFormatTokenKind::ElapsedHours:
    case TFormatTokenKind::ElapsedMinutes:
    case TFormatTokenKind::ElapsedSeconds:
    case TFormatTokenKind::AmPm: return true;
    default: return false;
    }
}

// m and mm mean minutes right after an hour or right before a second.
void ResolveMinutes(std::vector<TFormatToken>& tokens)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].Kind != TFormatTokenKind::Month || tokens[i].Count > 2) continue;
        TFormatTokenKind before = TFormatTokenKind::Literal, after = TFormatTokenKind::Literal;
        for (size_t k = i; k-- > 0;)
            if (IsDateTimeKind(tokens[k].Kind)) {
                before = tokens[k].Kind;
                break;
            }
        for (size_t k = i + 1; k < tokens.size(); ++k)
            if (IsDateTimeKind(tokens[k].Kind)) {
                after = tokens[k].Kind;
                break;
            }
        if (before == TFormatTokenKind::Hour || before == TFormatTokenKind::ElapsedHours ||
            after == TFormatTokenKind::Second || after == TFormatTokenKind::ElapsedSeconds)
            tokens[i].Kind = TFormatTokenKind::Minute;
    }
}

// In a date section only .0 .00 .000 after the seconds keep a meaning; other number marks are literal.
void NormaliseDateTokens(TFormatSection& section)
{
    std::vector<TFormatToken> out;
    auto& tokens = section.Tokens;
    auto literal = [&out](std::u16string_view text) {
        if (!out.empty() && out.back().Kind == TFormatTokenKind::Literal) {
            out.back().Text.append(text);
        } else {
            TFormatToken t;
            t.Text = std::u16string(text);
            out.push_back(std::move(t));
        }
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        TFormatToken& t = tokens[i];
        switch (t.Kind) {
        case TFormatTokenKind::DecimalPoint: {
            int zeros = 0;
            while (i + 1 + zeros < tokens.size() && tokens[i + 1 + zeros].Kind == TFormatTokenKind::Digit &&
                   tokens[i + 1 + zeros].Char == u'0')
                ++zeros;
            if (zeros > 0) {
                TFormatToken f;
                f.Kind = TFormatTokenKind::SecondFraction;
                f.Count = zeros;
                out.push_back(std::move(f));
                i += zeros;
            } else {
                literal(u".");
            }
            break;
        }
        case TFormatTokenKind::Digit: literal(std::u16string_view(&t.Char, 1)); break;
        case TFormatTokenKind::Comma: literal(u","); break;
        case TFormatTokenKind::Percent: literal(u"%"); break;
        case TFormatTokenKind::Denominator: literal(t.Text); break;
        case TFormatTokenKind::Exponent: {
            char16_t e[2] = {t.Char, t.Count ? u'+' : u'-'};
            literal(std::u16string_view(e, 2));
            break;
        }
        case TFormatTokenKind::TextValue:
        case TFormatTokenKind::General: break;
        case TFormatTokenKind::Literal: literal(t.Text); break;
        default:
            if (t.Kind == TFormatTokenKind::AmPm) section.TwelveHour = true;
            out.push_back(std::move(t));
            break;
        }
    }
    tokens = std::move(out);
}

bool HasFractionBar(const std::vector<TFormatToken>& tokens)
{
    for (size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (tokens[i].Kind != TFormatTokenKind::Slash) continue;
        if (tokens[i - 1].Kind == TFormatTokenKind::Digit &&
            (tokens[i + 1].Kind == TFormatTokenKind::Digit || tokens[i + 1].Kind == TFormatTokenKind::Denominator))
            return true;
    }
    return false;
}

// Digit placeholders that show a number; the zeros of a seconds fraction (ss.00) belong to the time.
bool HasNumberDigits(const std::vector<TFormatToken>& tokens)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].Kind != TFormatTokenKind::Digit) continue;
        size_t first = i;
        while (first > 0 && tokens[first - 1].Kind == TFormatTokenKind::Digit && tokens[first - 1].Char == u'0')
            --first;
        const bool secondsFraction = tokens[i].Char == u'0' && first >= 2 &&
                                     tokens[first - 1].Kind == TFormatTokenKind::DecimalPoint &&
                                     (tokens[first - 2].Kind == TFormatTokenKind::Second ||
                                      tokens[first - 2].Kind == TFormatTokenKind::ElapsedSeconds);
        if (!secondsFraction) return true;
    }
    return false;
}

// In a section that shows a number (CHF #,##0.00) date and time letters are plain text, as spreadsheets show them.
void DateLettersAsText(std::vector<TFormatToken>& tokens)
{
    for (TFormatToken& t : tokens)
        if (IsDateTimeKind(t.Kind)) {
            t.Kind = TFormatTokenKind::Literal;
            t.Count = 0;
        }
}

void Classify(TFormatSection& section)
{
    if (HasNumberDigits(section.Tokens)) DateLettersAsText(section.Tokens);
    bool date = false, general = false, exponent = false, digits = false, text = false;
    for (const TFormatToken& t : section.Tokens) {
        date |= IsDateTimeKind(t.Kind);
        general |= t.Kind == TFormatTokenKind::General;
        exponent |= t.Kind == TFormatTokenKind::Exponent;
        digits |= t.Kind == TFormatTokenKind::Digit;
        text |= t.Kind == TFormatTokenKind::TextValue;
    }
    if (date) {
        section.Kind = TSectionKind::DateTime;
        section.HasDigits = true;
        ResolveMinutes(section.Tokens);
        NormaliseDateTokens(section);
    } else if (general) {
        section.Kind = TSectionKind::General;
        section.HasDigits = true;
    } else if (digits && exponent) {
        section.Kind = TSectionKind::Scientific;
    } else if (digits && HasFractionBar(section.Tokens)) {
        section.Kind = TSectionKind::Fraction;
    } else if (digits) {
        section.Kind = TSectionKind::Number;
    } else if (text) {
        section.Kind = TSectionKind::Text;
    } else {
        section.Kind = section.Tokens.empty() ? TSectionKind::Empty : TSectionKind::Number;
    }
    if (section.Kind == TSectionKind::Scientific || section.Kind == TSectionKind::Fraction ||
        section.Kind == TSectionKind::Number)
        section.HasDigits = digits;
}

}  // namespace

bool TFormatCondition::Holds(double v) const
{
    switch (Op) {
    case TConditionOp::Less: return v < Value;
    case TConditionOp::LessEqual: return v <= Value;
    case TConditionOp::Greater: return v > Value;
    case TConditionOp::GreaterEqual: return v >= Value;
    case TConditionOp::Equal: return v == Value;
    case TConditionOp::NotEqual: return v != Value;
    case TConditionOp::None: return true;
    }
    return true;
}

TParsedFormat ParseNumberFormat(std::u16string_view code)
{
    TParsedFormat parsed;
    for (std::u16string_view part : SplitSections(code)) {
        TFormatSection section;
        TSectionTokenizer(part, section).Run();
        Classify(section);
        parsed.HasConditions |= section.Condition.Op != TConditionOp::None;
        parsed.Sections.push_back(std::move(section));
    }
    return parsed;
}

}  // namespace varnex
