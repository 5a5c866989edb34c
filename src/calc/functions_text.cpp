// Text functions.
#include <cmath>
#include <string>

#include "base/windows_1252.h"
#include "calc/baht_text.h"
#include "calc/calc_coercion.h"
#include "calc/function_table.h"
#include "calc/text_fold.h"
#include "workbook/number_format/number_format.h"

namespace varnex {

namespace {

constexpr size_t kMaxTextLength = 32767;

TCalcValue TextResult(TFunctionCall& call, std::u16string text)
{
    if (text.size() > kMaxTextLength) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeText(std::move(text));
}

TCalcValue Left(TFunctionCall& call)
{
    std::u16string text;
    long long n = 1;
    if (!call.Text(0, text) || !call.Integer(1, n, 1)) return call.Failure();
    if (n < 0) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeText(text.substr(0, static_cast<size_t>(std::min<long long>(n, text.size()))));
}

TCalcValue Right(TFunctionCall& call)
{
    std::u16string text;
    long long n = 1;
    if (!call.Text(0, text) || !call.Integer(1, n, 1)) return call.Failure();
    if (n < 0) return call.Fail(TCalcError::ErrValue);
    const size_t take = static_cast<size_t>(std::min<long long>(n, text.size()));
    return TCalcValue::MakeText(text.substr(text.size() - take));
}

TCalcValue Mid(TFunctionCall& call)
{
    std::u16string text;
    long long start = 0, n = 0;
    if (!call.Text(0, text) || !call.Integer(1, start) || !call.Integer(2, n)) return call.Failure();
    if (start < 1 || n < 0) return call.Fail(TCalcError::ErrValue);
    if (start > static_cast<long long>(text.size())) return TCalcValue::MakeText(u"");
    return TCalcValue::MakeText(
        text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::min<long long>(n, kMaxTextLength))));
}

TCalcValue Len(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    return TCalcValue::MakeNumber(static_cast<double>(text.size()));
}

TCalcValue Upper(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    return TCalcValue::MakeText(UpperCase(text));
}

TCalcValue Lower(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    return TCalcValue::MakeText(LowerCase(text));
}

TCalcValue Proper(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    std::u16string lower = LowerCase(text), upper = UpperCase(text);
    bool afterLetter = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool letter = lower[i] != upper[i];
        text[i] = letter ? (afterLetter ? lower[i] : upper[i]) : text[i];
        afterLetter = letter;
    }
    return TCalcValue::MakeText(text);
}

// Leading and trailing spaces go, runs of spaces inside become one.
TCalcValue Trim(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    std::u16string out;
    for (char16_t c : text) {
        if (c == u' ' && (out.empty() || out.back() == u' ')) continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == u' ') out.pop_back();
    return TCalcValue::MakeText(out);
}

TCalcValue Concatenate(TFunctionCall& call)
{
    std::u16string out;
    for (int i = 0; i < call.Count(); ++i) {
        std::u16string part;
        if (!call.Text(i, part)) return call.Failure();
        out += part;
        if (out.size() > kMaxTextLength) return call.Fail(TCalcError::ErrValue);
    }
    return TCalcValue::MakeText(out);
}

// CONCAT and TEXTJOIN read every value of ranges and arrays.
bool JoinValues(TFunctionCall& call, int first, const std::u16string* delimiter, bool skipEmpty, std::u16string& out)
{
    bool any = false;
    for (int i = first; i < call.Count(); ++i) {
        bool ok = call.ForEachValue(i, [&](const TCalcValue& v, bool) {
            TCalcValue t = ToText(v);
            if (t.IsError()) {
                call.Fail(t.Error);
                return false;
            }
            if (skipEmpty && t.Text.empty()) return true;
            if (any && delimiter) out += *delimiter;
            out += t.Text;
            any = true;
            if (out.size() > kMaxTextLength) {
                call.Fail(TCalcError::ErrValue);
                return false;
            }
            return true;
        });
        if (!ok) return false;
    }
    return true;
}

TCalcValue Concat(TFunctionCall& call)
{
    std::u16string out;
    if (!JoinValues(call, 0, nullptr, false, out)) return call.Failure();
    return TCalcValue::MakeText(out);
}

TCalcValue TextJoin(TFunctionCall& call)
{
    std::u16string delimiter, out;
    bool skipEmpty = true;
    if (!call.Text(0, delimiter) || !call.Boolean(1, skipEmpty, true)) return call.Failure();
    if (!JoinValues(call, 2, &delimiter, skipEmpty, out)) return call.Failure();
    return TCalcValue::MakeText(out);
}

// FIND (exact, no wildcards) and SEARCH (letter case ignored, wildcards).
template <bool Search>
TCalcValue Find(TFunctionCall& call)
{
    std::u16string needle, text;
    long long start = 1;
    if (!call.Text(0, needle) || !call.Text(1, text) || !call.Integer(2, start, 1)) return call.Failure();
    if (start < 1 || start > static_cast<long long>(text.size()) + 1) return call.Fail(TCalcError::ErrValue);
    size_t at = std::u16string::npos;
    if (Search) at = WildcardFind(needle, text, static_cast<size_t>(start - 1));
    else at = text.find(needle, static_cast<size_t>(start - 1));
    if (at == std::u16string::npos) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeNumber(static_cast<double>(at + 1));
}

TCalcValue Substitute(TFunctionCall& call)
{
    std::u16string text, from, to;
    long long which = 0;
    if (!call.Text(0, text) || !call.Text(1, from) || !call.Text(2, to) || !call.Integer(3, which, 0))
        return call.Failure();
    if (call.Has(3) && which < 1) return call.Fail(TCalcError::ErrValue);
    if (from.empty()) return TCalcValue::MakeText(text);
    std::u16string out;
    size_t pos = 0;
    long long seen = 0;
    while (true) {
        const size_t at = text.find(from, pos);
        if (at == std::u16string::npos) break;
        ++seen;
        out.append(text, pos, at - pos);
        out += (which == 0 || seen == which) ? to : from;
        pos = at + from.size();
        if (out.size() > kMaxTextLength) return call.Fail(TCalcError::ErrValue);
    }
    out.append(text, pos, std::u16string::npos);
    return TextResult(call, out);
}

TCalcValue Replace(TFunctionCall& call)
{
    std::u16string text, with;
    long long start = 0, n = 0;
    if (!call.Text(0, text) || !call.Integer(1, start) || !call.Integer(2, n) || !call.Text(3, with))
        return call.Failure();
    if (start < 1 || n < 0) return call.Fail(TCalcError::ErrValue);
    const size_t s = std::min(static_cast<size_t>(start - 1), text.size());
    text.replace(s, static_cast<size_t>(std::min<long long>(n, kMaxTextLength)), with);
    return TextResult(call, text);
}

TCalcValue Rept(TFunctionCall& call)
{
    std::u16string text;
    long long n = 0;
    if (!call.Text(0, text) || !call.Integer(1, n)) return call.Failure();
    if (n < 0 || static_cast<double>(n) * text.size() > kMaxTextLength) return call.Fail(TCalcError::ErrValue);
    std::u16string out;
    for (long long i = 0; i < n; ++i) out += text;
    return TCalcValue::MakeText(out);
}

TCalcValue Value(TFunctionCall& call)
{
    const TCalcValue v = call.Scalar(0);
    if (v.IsNumber() || v.IsError()) return v;
    if (v.IsEmpty()) return TCalcValue::MakeNumber(0);
    if (v.Kind == TCalcKind::Boolean) return call.Fail(TCalcError::ErrValue);
    return ToNumber(v, call.Context.Date1904());
}

TCalcValue Text(TFunctionCall& call)
{
    std::u16string format;
    const TCalcValue v = call.Scalar(0);
    if (v.IsError()) return v;
    if (!call.Text(1, format)) return call.Failure();
    const TCalcValue n = ToNumber(v, call.Context.Date1904());
    if (n.IsError()) {  // a text that is no number goes through the format's text section
        TCalcValue t = ToText(v);
        return t.IsError() ? t : TCalcValue::MakeText(t.Text);
    }
    return TextResult(call, FormatNumber(n.Number, format, TFormatLocale::EnUs(), call.Context.Date1904()));
}

TCalcValue Fixed(TFunctionCall& call)
{
    double v = 0;
    long long decimals = 2;
    bool noCommas = false;
    if (!call.Number(0, v) || !call.Integer(1, decimals, 2) || !call.Boolean(2, noCommas, false)) return call.Failure();
    if (decimals > 127) return call.Fail(TCalcError::ErrValue);
    std::u16string code = noCommas ? u"0" : u"#,##0";
    if (decimals > 0) code += u"." + std::u16string(static_cast<size_t>(decimals), u'0');
    if (decimals < 0) {
        const double scale = std::pow(10.0, static_cast<double>(-decimals));
        v = std::round(v / scale) * scale;
    }
    return TextResult(call, FormatNumber(v, code));
}

TCalcValue Dollar(TFunctionCall& call)
{
    double v = 0;
    long long decimals = 2;
    if (!call.Number(0, v) || !call.Integer(1, decimals, 2)) return call.Failure();
    if (decimals > 127) return call.Fail(TCalcError::ErrValue);
    std::u16string digits = u"$#,##0";
    if (decimals > 0) digits += u"." + std::u16string(static_cast<size_t>(decimals), u'0');
    if (decimals < 0) {
        const double scale = std::pow(10.0, static_cast<double>(-decimals));
        v = std::round(v / scale) * scale;
    }
    return TextResult(call, FormatNumber(v, digits + u";(" + digits + u")"));
}

// ASC makes full-width letters, digits, signs and the ideographic space half-width; DBCS the reverse.
template <bool ToFullWidth>
TCalcValue Width(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    for (char16_t& c : text) {
        if (ToFullWidth) {
            if (c == u' ') c = u'\u3000';
            else if (c >= u'!' && c <= u'~') c = static_cast<char16_t>(c - u'!' + u'\uFF01');
        } else {
            if (c == u'\u3000') c = u' ';
            else if (c >= u'\uFF01' && c <= u'\uFF5E') c = static_cast<char16_t>(c - u'\uFF01' + u'!');
        }
    }
    return TCalcValue::MakeText(std::move(text));
}

// The value shown for a link: its friendly name when given, else the link itself.
TCalcValue Hyperlink(TFunctionCall& call)
{
    if (call.Has(1)) return call.Scalar(1);
    return ToText(call.Scalar(0));
}

// The model keeps no phonetic guides, so a cell's phonetic text is its text.
TCalcValue Phonetic(TFunctionCall& call)
{
    if (call.Args[0].Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
    const TCalcValue v =
        call.Context.CellValue({call.Args[0].Area.FirstSheet, call.Args[0].Area.FirstRow, call.Args[0].Area.FirstCol});
    return v.IsText() ? v : TCalcValue::MakeText(u"");
}

// A number from 0 to 3999 in Roman numerals of the given form. Form 0 is the classic one: each decimal
// digit on its own, a 4 or 9 as a unit before the five or ten (XC for 90). The forms 1 to 4 are ever more
// concise: where the classic form writes a unit before a larger numeral, up to `form` smaller numerals may
// take the unit's place, each as long as the larger numeral less it does not exceed what is left to write
// (499: CDXCIX, LDVLIV, XDIX, VDIV, ID); the rest is then written the same way.
std::u16string RomanNumerals(int n, int form)
{
    static const char16_t letters[] = {u'M', u'D', u'C', u'L', u'X', u'V', u'I'};
    static const int values[] = {1000, 500, 100, 50, 10, 5, 1};
    constexpr int last = 6;
    std::u16string out;
    for (int unit = 0; unit <= last; unit += 2) {  // M, C, X, I
        const int digit = n / values[unit];
        if (digit % 5 != 4) {
            if (digit >= 5) out += letters[unit - 1];
            out.append(static_cast<size_t>(digit % 5), letters[unit]);
            n %= values[unit];
            continue;
        }
        const int larger = digit == 4 ? unit - 1 : unit - 2;  // the five or the ten above
        int smaller = unit;
        for (int step = 0; step < form && smaller < last && values[larger] - values[smaller + 1] <= n; ++step)
            ++smaller;
        out += letters[smaller];
        out += letters[larger];
        n -= values[larger] - values[smaller];
    }
    return out;
}

TCalcValue Roman(TFunctionCall& call)
{
    double n = 0, form = 0;
    if (!call.Number(0, n)) return call.Failure();
    if (call.Has(1)) {
        const TCalcValue f = call.Scalar(1);
        if (f.Kind == TCalcKind::Boolean) form = f.Boolean ? 0 : 4;
        else if (!call.Number(1, form)) return call.Failure();
    }
    n = std::trunc(n);
    form = std::trunc(form);
    if (n < 0 || n > 3999 || form < 0 || form > 4) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeText(RomanNumerals(static_cast<int>(n), static_cast<int>(form)));
}

// BAHTTEXT: the number rounded to satang (hundredths) in Thai words.
TCalcValue BahtTextOf(TFunctionCall& call)
{
    double n = 0;
    if (!call.Number(0, n)) return call.Failure();
    const double satang = std::round(RoundSignificant15(std::fabs(n) * 100));
    if (!(satang < 1e18)) return call.Fail(TCalcError::ErrNum);
    return TCalcValue::MakeText(BahtText(n < 0, static_cast<uint64_t>(satang)));
}

TCalcValue Exact(TFunctionCall& call)
{
    std::u16string a, b;
    if (!call.Text(0, a) || !call.Text(1, b)) return call.Failure();
    return TCalcValue::MakeBoolean(a == b);
}

TCalcValue Char(TFunctionCall& call)
{
    long long code = 0;
    if (!call.Integer(0, code)) return call.Failure();
    if (code < 1 || code > 255) return call.Fail(TCalcError::ErrValue);
    // The character of the code in the Western code page.
    const char16_t c = Windows1252Char(static_cast<std::uint8_t>(code));
    return TCalcValue::MakeText(std::u16string(1, c));
}

TCalcValue Code(TFunctionCall& call)
{
    std::u16string text;
    if (!call.Text(0, text)) return call.Failure();
    if (text.empty()) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeNumber(text[0]);
}

TCalcValue Clean(TFunctionCall& call)
{
    std::u16string text, out;
    if (!call.Text(0, text)) return call.Failure();
    for (char16_t c : text)
        if (c >= 32) out.push_back(c);
    return TCalcValue::MakeText(out);
}

TCalcValue T(TFunctionCall& call)
{
    const TCalcValue v = call.Scalar(0);
    if (v.IsError() || v.IsText()) return v;
    return TCalcValue::MakeText(u"");
}

// NUMBERVALUE: a number written with the given decimal and group separators.
TCalcValue NumberValue(TFunctionCall& call)
{
    std::u16string text, decimal = u".", group = u",";
    if (!call.Text(0, text) || (call.Has(1) && !call.Text(1, decimal)) || (call.Has(2) && !call.Text(2, group)))
        return call.Failure();
    if (decimal.empty() || group.empty() || decimal[0] == group[0]) return call.Fail(TCalcError::ErrValue);
    std::u16string plain;
    bool seenDecimal = false;
    int percents = 0;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        if (c == decimal[0]) {
            if (seenDecimal) return call.Fail(TCalcError::ErrValue);
            seenDecimal = true;
            plain += u'.';
        } else if (c == group[0]) {
            if (seenDecimal) return call.Fail(TCalcError::ErrValue);
        } else if (c == u'%') {
            ++percents;
        } else {
            if (percents > 0) return call.Fail(TCalcError::ErrValue);
            plain += c;
        }
    }
    if (plain.empty()) return TCalcValue::MakeNumber(0);
    const auto number = ParseNumberText(plain, call.Context.Date1904());
    if (!number) return call.Fail(TCalcError::ErrValue);
    return TCalcValue::MakeNumber(*number / std::pow(100.0, percents));
}

// TEXTBEFORE and TEXTAFTER: the text before or after the n-th delimiter (counted from the end when n is
// negative); match_mode 1 ignores letter case, match_end treats the text's end as a delimiter.
template <bool Before>
TCalcValue TextAround(TFunctionCall& call)
{
    std::u16string text, delimiter;
    double instance = 1, matchMode = 0, matchEnd = 0;
    if (!call.Text(0, text) || !call.Text(1, delimiter) || !call.Number(2, instance, 1) ||
        !call.Number(3, matchMode, 0) || !call.Number(4, matchEnd, 0))
        return call.Failure();
    instance = std::trunc(instance);
    if (instance == 0 || std::fabs(instance) > static_cast<double>(text.size()) + 1)
        return call.Fail(TCalcError::ErrValue);
    const std::u16string haystack = matchMode != 0 ? UpperCase(text) : text;
    const std::u16string needle = matchMode != 0 ? UpperCase(delimiter) : delimiter;
    auto notFound = [&] { return call.Has(5) ? call.Scalar(5) : call.Fail(TCalcError::ErrNA); };
    // Where the chosen delimiter starts, and its length.
    size_t at = std::u16string::npos, length = needle.size();
    if (needle.empty()) {
        at = instance > 0 ? 0 : text.size();
    } else if (instance > 0) {
        size_t from = 0;
        for (double n = 0; n < instance; ++n) {
            const size_t found = haystack.find(needle, from);
            if (found == std::u16string::npos) {
                if (matchEnd != 0 && n + 1 == instance) at = text.size(), length = 0;
                break;
            }
            at = found;
            from = found + needle.size();
            if (n + 1 < instance) at = std::u16string::npos;
        }
    } else {
        size_t to = haystack.size();
        for (double n = 0; n < -instance; ++n) {
            const size_t found = to < needle.size() ? std::u16string::npos : haystack.rfind(needle, to - needle.size());
            if (found == std::u16string::npos) {
                if (matchEnd != 0 && n + 1 == -instance) at = 0, length = 0;
                break;
            }
            at = found;
            to = found;
            if (n + 1 < -instance) at = std::u16string::npos;
        }
    }
    if (at == std::u16string::npos) return notFound();
    return TCalcValue::MakeText(Before ? text.substr(0, at) : text.substr(at + length));
}

}  // namespace

void AddTextFunctions(TFunctionTable& table)
{
    table.Add({u"LEFT", Left, 1, 2});
    table.Add({u"RIGHT", Right, 1, 2});
    table.Add({u"MID", Mid, 3, 3});
    table.Add({u"LEN", Len, 1, 1});
    table.Add({u"UPPER", Upper, 1, 1});
    table.Add({u"LOWER", Lower, 1, 1});
    table.Add({u"PROPER", Proper, 1, 1});
    table.Add({u"TRIM", Trim, 1, 1});
    table.Add({u"CONCATENATE", Concatenate, 1, kManyArgs});
    table.Add({u"CONCAT", Concat, 1, kManyArgs});
    table.Add({u"TEXTJOIN", TextJoin, 3, kManyArgs});
    table.Add({u"FIND", Find<false>, 2, 3});
    table.Add({u"SEARCH", Find<true>, 2, 3});
    table.Add({u"SUBSTITUTE", Substitute, 3, 4});
    table.Add({u"REPLACE", Replace, 4, 4});
    table.Add({u"REPT", Rept, 2, 2});
    table.Add({u"VALUE", Value, 1, 1});
    table.Add({u"TEXT", Text, 2, 2});
    table.Add({u"FIXED", Fixed, 1, 3});
    table.Add({u"DOLLAR", Dollar, 1, 2});
    table.Add({u"NUMBERVALUE", NumberValue, 1, 3});
    table.Add({u"TEXTBEFORE", TextAround<true>, 2, 6});
    table.Add({u"TEXTAFTER", TextAround<false>, 2, 6});
    table.Add({u"USDOLLAR", Dollar, 1, 2});
    table.Add({u"ASC", Width<false>, 1, 1});
    table.Add({u"DBCS", Width<true>, 1, 1});
    table.Add({u"JIS", Width<true>, 1, 1});
    table.Add({u"HYPERLINK", Hyperlink, 1, 2});
    table.Add({u"PHONETIC", Phonetic, 1, 1});
    table.Add({u"ROMAN", Roman, 1, 2});
    table.Add({u"BAHTTEXT", BahtTextOf, 1, 1});
    // The byte-counting variants: in the single-byte character sets the engine assumes, a character is a
    // byte.
    table.Add({u"LEFTB", Left, 1, 2});
    table.Add({u"RIGHTB", Right, 1, 2});
    table.Add({u"MIDB", Mid, 3, 3});
    table.Add({u"LENB", Len, 1, 1});
    table.Add({u"FINDB", Find<false>, 2, 3});
    table.Add({u"SEARCHB", Find<true>, 2, 3});
    table.Add({u"REPLACEB", Replace, 4, 4});
    table.Add({u"EXACT", Exact, 2, 2});
    table.Add({u"CHAR", Char, 1, 1});
    table.Add({u"CODE", Code, 1, 1});
    table.Add({u"CLEAN", Clean, 1, 1});
    table.Add({u"T", T, 1, 1});
}

}  // namespace varnex
