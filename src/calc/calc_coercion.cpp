#include "calc/calc_coercion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "calc/serial_date.h"
#include "calc/text_fold.h"
#include "workbook/formula/formula_address.h"

namespace varnex {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view Trim(std::u16string_view t)
{
    while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == u' ') t.remove_suffix(1);
    return t;
}

// Reads an unsigned integer of 1..maxDigits digits at pos.
bool ReadInt(std::u16string_view t, size_t& pos, int maxDigits, int& out)
{
    size_t start = pos;
    out = 0;
    while (pos < t.size() && IsDigit(t[pos]) && static_cast<int>(pos - start) < maxDigits)
        out = out * 10 + (t[pos++] - u'0');
    return pos > start && (pos >= t.size() || !IsDigit(t[pos]));
}

// Plain decimal number with optional thousands separators and exponent; the whole text must be used.
std::optional<double> ParsePlainNumber(std::u16string_view t)
{
    std::string ascii;
    ascii.reserve(t.size());
    size_t i = 0;
    int groupDigits = -1;  // digits since the last thousands separator, -1 before any
    bool digits = false;
    for (; i < t.size() && (IsDigit(t[i]) || t[i] == u','); ++i) {
        if (t[i] == u',') {
            if (!digits || (groupDigits >= 0 && groupDigits != 3)) return std::nullopt;
            groupDigits = 0;
            continue;
        }
        digits = true;
        if (groupDigits >= 0) ++groupDigits;
        ascii.push_back(static_cast<char>(t[i]));
    }
    if (groupDigits >= 0 && groupDigits != 3) return std::nullopt;
    if (i < t.size() && t[i] == u'.') {
        ascii.push_back('.');
        for (++i; i < t.size() && IsDigit(t[i]); ++i) {
            digits = true;
            ascii.push_back(static_cast<char>(t[i]));
        }
    }
    if (!digits) return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ascii.push_back(static_cast<char>(t[i++]));
        bool expDigits = false;
        for (; i < t.size() && IsDigit(t[i]); ++i) {
            expDigits = true;
            ascii.push_back(static_cast<char>(t[i]));
        }
        if (!expDigits) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// h:mm[:ss[.fff]] [AM|PM] as a fraction of a day.
std::optional<double> ParseTime(std::u16string_view t)
{
    size_t pos = 0;
    int h = 0, m = 0, s = 0;
    if (!ReadInt(t, pos, 5, h) || pos >= t.size() || t[pos] != u':') return std::nullopt;
    ++pos;
    if (!ReadInt(t, pos, 2, m) || m > 59) return std::nullopt;
    double fraction = 0;
    if (pos < t.size() && t[pos] == u':') {
        ++pos;
        if (!ReadInt(t, pos, 2, s) || s > 59) return std::nullopt;
        if (pos < t.size() && t[pos] == u'.') {
            double scale = 0.1;
            for (++pos; pos < t.size() && IsDigit(t[pos]); ++pos, scale /= 10) fraction += (t[pos] - u'0') * scale;
        }
    }
    std::u16string_view rest = Trim(t.substr(pos));
    if (!rest.empty()) {
        const std::u16string upper = UpperCase(rest);
        if ((upper != u"AM" && upper != u"PM") || h < 1 || h > 12) return std::nullopt;
        if (h == 12) h = 0;
        if (upper == u"PM") h += 12;
    }
    return (h * 3600.0 + m * 60.0 + s + fraction) / 86400.0;
}

// yyyy-mm-dd or m/d/yyyy (also m/d/yy), optionally followed by a space and a time.
std::optional<double> ParseDate(std::u16string_view t, bool date1904)
{
    size_t pos = 0;
    int a = 0, b = 0, c = 0;
    if (!ReadInt(t, pos, 4, a) || pos >= t.size()) return std::nullopt;
    const char16_t sep = t[pos];
    if (sep != u'-' && sep != u'/') return std::nullopt;
    const bool isoForm = sep == u'-' && pos == 4;
    ++pos;
    if (!ReadInt(t, pos, 2, b) || pos >= t.size() || t[pos] != sep) return std::nullopt;
    ++pos;
    if (!ReadInt(t, pos, 4, c)) return std::nullopt;
    int year = isoForm ? a : c, month = isoForm ? b : a, day = isoForm ? c : b;
    if (!isoForm && year < 100) year += year < 30 ? 2000 : 1900;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    auto serial = SerialFromDate(year, month, day, date1904);
    if (!serial) return std::nullopt;
    std::u16string_view rest = t.substr(pos);
    if (rest.empty()) return serial;
    if (rest.front() != u' ') return std::nullopt;
    auto time = ParseTime(Trim(rest));
    if (!time) return std::nullopt;
    return *serial + *time;
}

}  // namespace

double RoundSignificant15(double value)
{
    if (value == 0 || !std::isfinite(value)) return value;
    // A whole number of at most 15 digits has nothing past them.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return value;
    char buffer[32];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14).ptr;
    double rounded = value;
    std::from_chars(buffer, end, rounded);
    return rounded;
}

bool NumbersEqual(double a, double b)
{
    if (a == b) return true;
    // Numbers further apart than a unit of the 15th digit never round to the same 15 digits.
    if (std::fabs(a - b) > std::max(std::fabs(a), std::fabs(b)) * 1e-14) return false;
    return RoundSignificant15(a) == RoundSignificant15(b);
}

std::optional<double> ParseNumberText(std::u16string_view text, bool date1904)
{
    std::u16string_view t = Trim(text);
    if (t.empty()) return std::nullopt;
    bool negative = false;
    if (t.front() == u'(' && t.back() == u')') {
        negative = true;
        t = Trim(t.substr(1, t.size() - 2));
    }
    if (!t.empty() && (t.front() == u'-' || t.front() == u'+')) {
        if (t.front() == u'-') negative = !negative;
        t = Trim(t.substr(1));
    }
    if (!t.empty() && t.front() == u'$') t = Trim(t.substr(1));
    double scale = 1;
    if (!t.empty() && t.back() == u'%') {
        scale = 0.01;
        t = Trim(t.substr(0, t.size() - 1));
    }
    if (t.empty()) return std::nullopt;
    std::optional<double> value = ParsePlainNumber(t);
    if (!value && scale == 1) value = ParseDate(t, date1904);
    if (!value && scale == 1) value = ParseTime(t);
    if (!value) return std::nullopt;
    return (negative ? -*value : *value) * scale;
}

std::u16string NumberToText(double value)
{
    if (value == 0) return u"0";
    if (!std::isfinite(value)) return std::u16string(formula::ErrorText(TFlxFormulaErrorValue::ErrNum));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // Mantissa digits and exponent from the scientific form.
    std::string s(buffer);
    const size_t e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string mantissa = s.substr(0, e);
    bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits = mantissa.substr(0, 1) + mantissa.substr(2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -9) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
        out += digits + std::string(static_cast<size_t>(exponent + 1) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
               digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return std::u16string(out.begin(), out.end());
}

TCalcValue ToNumber(const TCalcValue& value, bool date1904)
{
    switch (value.Kind) {
    case TCalcKind::Number: return value;
    case TCalcKind::Empty: return TCalcValue::MakeNumber(0);
    case TCalcKind::Boolean: return TCalcValue::MakeNumber(value.Boolean ? 1 : 0);
    case TCalcKind::Error: return value;
    case TCalcKind::Text: {
        auto n = ParseNumberText(value.Text, date1904);
        return n ? TCalcValue::MakeNumber(*n) : TCalcValue::MakeError(TCalcError::ErrValue);
    }
    default: return TCalcValue::MakeError(TCalcError::ErrValue);
    }
}

TCalcValue ToText(const TCalcValue& value)
{
    switch (value.Kind) {
    case TCalcKind::Text: return value;
    case TCalcKind::Empty: return TCalcValue::MakeText(u"");
    case TCalcKind::Number: return TCalcValue::MakeText(NumberToText(value.Number));
    case TCalcKind::Boolean: return TCalcValue::MakeText(value.Boolean ? u"TRUE" : u"FALSE");
    case TCalcKind::Error: return value;
    default: return TCalcValue::MakeError(TCalcError::ErrValue);
    }
}

TCalcValue ToBoolean(const TCalcValue& value)
{
    switch (value.Kind) {
    case TCalcKind::Boolean: return value;
    case TCalcKind::Empty: return TCalcValue::MakeBoolean(false);
    case TCalcKind::Number: return TCalcValue::MakeBoolean(value.Number != 0);
    case TCalcKind::Error: return value;
    case TCalcKind::Text: {
        const std::u16string upper = UpperCase(value.Text);
        if (upper == u"TRUE") return TCalcValue::MakeBoolean(true);
        if (upper == u"FALSE") return TCalcValue::MakeBoolean(false);
        return TCalcValue::MakeError(TCalcError::ErrValue);
    }
    default: return TCalcValue::MakeError(TCalcError::ErrValue);
    }
}

TCompareResult Compare(const TCalcValue& left, const TCalcValue& right)
{
    if (left.IsError()) return {true, left.Error, 0};
    if (right.IsError()) return {true, right.Error, 0};
    auto rank = [](TCalcKind k) { return k == TCalcKind::Number ? 0 : k == TCalcKind::Text ? 1 : 2; };
    TCalcKind lk = left.Kind, rk = right.Kind;
    if (lk == TCalcKind::Empty && rk == TCalcKind::Empty) return {};
    // Empty takes the other side's type with its zero value.
    if (lk == TCalcKind::Empty) lk = rk;
    if (rk == TCalcKind::Empty) rk = lk;
    if (lk != rk) return {false, TCalcError::ErrNull, rank(lk) < rank(rk) ? -1 : 1};
    auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    switch (lk) {
    case TCalcKind::Number: {
        const double a = left.IsEmpty() ? 0 : left.Number, b = right.IsEmpty() ? 0 : right.Number;
        return {false, TCalcError::ErrNull, NumbersEqual(a, b) ? 0 : sign(a, b)};
    }
    case TCalcKind::Text: return {false, TCalcError::ErrNull, CompareFolded(left.Text, right.Text)};
    case TCalcKind::Boolean: return {false, TCalcError::ErrNull, sign(int(left.Boolean), int(right.Boolean))};
    default: return {true, TCalcError::ErrValue, 0};
    }
}

}  // namespace varnex
