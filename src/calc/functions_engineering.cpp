// Engineering functions: numbers in binary, octal and hexadecimal, DELTA and GESTEP, the error function,
// Bessel functions and CONVERT.
#include <cmath>
#include <string>

#include "calc/calc_coercion.h"
#include "calc/function_table.h"
#include "calc/unit_conversion.h"

namespace varnex {

namespace {

// Numbers in another base are at most ten digits, negative ones in ten digits' two's complement.
constexpr int kMaxDigits = 10;

TCalcValue Result(double v)
{
    return std::isfinite(v) ? TCalcValue::MakeNumber(v) : TCalcValue::MakeError(TCalcError::ErrNum);
}

int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

// The value of argument 0 written in base `radix`.
bool ReadBase(TFunctionCall& call, int radix, double& out)
{
    const TCalcValue arg = call.Scalar(0);
    if (arg.IsError()) {
        call.Fail(arg.Error);
        return false;
    }
    if (arg.Kind == TCalcKind::Boolean) {
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    const TCalcValue text = ToText(arg);
    if (text.Text.size() > kMaxDigits) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    double value = 0;
    for (char16_t c : text.Text) {
        const int digit = DigitValue(c);
        if (digit >= radix) {
            call.Fail(TCalcError::ErrNum);
            return false;
        }
        value = value * radix + digit;
    }
    const double span = std::pow(radix, kMaxDigits);
    out = text.Text.size() == kMaxDigits && value >= span / 2 ? value - span : value;
    return true;
}

// value written in base `radix`, padded with zeros to `places` (argument placesArg) when given.
TCalcValue WriteBase(TFunctionCall& call, double value, int radix, int placesArg)
{
    const double span = std::pow(radix, kMaxDigits);
    value = std::trunc(value);
    if (value < -span / 2 || value >= span / 2) return call.Fail(TCalcError::ErrNum);
    double places = 0;
    if (call.Has(placesArg)) {
        if (!call.Number(placesArg, places)) return call.Failure();
        places = std::trunc(places);
        if (places < 1 || places > kMaxDigits) return call.Fail(TCalcError::ErrNum);
    }
    unsigned long long n = static_cast<unsigned long long>(value < 0 ? value + span : value);
    std::u16string digits;
    do {
        digits.insert(digits.begin(), u"0123456789ABCDEF"[n % radix]);
        n /= radix;
    } while (n > 0);
    if (value < 0) return TCalcValue::MakeText(std::move(digits));  // always ten digits
    if (call.Has(placesArg)) {
        if (digits.size() > places) return call.Fail(TCalcError::ErrNum);
        digits.insert(0, static_cast<size_t>(places) - digits.size(), u'0');
    }
    return TCalcValue::MakeText(std::move(digits));
}

template <int Radix>
TCalcValue ToDecimal(TFunctionCall& call)
{
    double value = 0;
    if (!ReadBase(call, Radix, value)) return call.Failure();
    return TCalcValue::MakeNumber(value);
}

template <int Radix>
TCalcValue FromDecimal(TFunctionCall& call)
{
    double value = 0;
    if (!call.Number(0, value)) return call.Failure();
    return WriteBase(call, value, Radix, 1);
}

template <int From, int To>
TCalcValue BaseToBase(TFunctionCall& call)
{
    double value = 0;
    if (!ReadBase(call, From, value)) return call.Failure();
    return WriteBase(call, value, To, 1);
}

TCalcValue Delta(TFunctionCall& call)
{
    double a = 0, b = 0;
    if (!call.Number(0, a) || !call.Number(1, b, 0)) return call.Failure();
    return TCalcValue::MakeNumber(a == b ? 1 : 0);
}

TCalcValue GeStep(TFunctionCall& call)
{
    double n = 0, step = 0;
    if (!call.Number(0, n) || !call.Number(1, step, 0)) return call.Failure();
    return TCalcValue::MakeNumber(n >= step ? 1 : 0);
}

TCalcValue Erf(TFunctionCall& call)
{
    double lower = 0, upper = 0;
    if (!call.Number(0, lower)) return call.Failure();
    if (!call.Has(1)) return Result(std::erf(lower));
    if (!call.Number(1, upper)) return call.Failure();
    return Result(std::erf(upper) - std::erf(lower));
}

TCalcValue Erfc(TFunctionCall& call)
{
    double x = 0;
    if (!call.Number(0, x)) return call.Failure();
    return Result(std::erfc(x));
}

enum class TBessel : uint8_t { J, Y, I, K };

template <TBessel Kind>
TCalcValue Bessel(TFunctionCall& call)
{
    double x = 0, order = 0;
    if (!call.Number(0, x) || !call.Number(1, order)) return call.Failure();
    const double n = std::trunc(order);
    if (n < 0 || n > 1000) return call.Fail(TCalcError::ErrNum);
    // J and I of a negative x follow from the symmetry of their series; Y and K are defined for x > 0.
    const double sign = x < 0 && std::fmod(n, 2) != 0 ? -1 : 1;
    switch (Kind) {
    case TBessel::J: return Result(sign * std::cyl_bessel_j(n, std::fabs(x)));
    case TBessel::I: return Result(sign * std::cyl_bessel_i(n, std::fabs(x)));
    case TBessel::Y: return x <= 0 ? call.Fail(TCalcError::ErrNum) : Result(std::cyl_neumann(n, x));
    case TBessel::K: return x <= 0 ? call.Fail(TCalcError::ErrNum) : Result(std::cyl_bessel_k(n, x));
    }
    return call.Fail(TCalcError::ErrNum);
}

TCalcValue Convert(TFunctionCall& call)
{
    double value = 0;
    std::u16string from, to;
    if (!call.Number(0, value) || !call.Text(1, from) || !call.Text(2, to)) return call.Failure();
    const auto converted = ConvertUnits(value, from, to);
    return converted ? Result(*converted) : call.Fail(TCalcError::ErrNA);
}

}  // namespace

void AddEngineeringFunctions(TFunctionTable& table)
{
    table.Add({u"BIN2DEC", ToDecimal<2>, 1, 1});
    table.Add({u"OCT2DEC", ToDecimal<8>, 1, 1});
    table.Add({u"HEX2DEC", ToDecimal<16>, 1, 1});
    table.Add({u"DEC2BIN", FromDecimal<2>, 1, 2});
    table.Add({u"DEC2OCT", FromDecimal<8>, 1, 2});
    table.Add({u"DEC2HEX", FromDecimal<16>, 1, 2});
    table.Add({u"BIN2OCT", BaseToBase<2, 8>, 1, 2});
    table.Add({u"BIN2HEX", BaseToBase<2, 16>, 1, 2});
    table.Add({u"OCT2BIN", BaseToBase<8, 2>, 1, 2});
    table.Add({u"OCT2HEX", BaseToBase<8, 16>, 1, 2});
    table.Add({u"HEX2BIN", BaseToBase<16, 2>, 1, 2});
    table.Add({u"HEX2OCT", BaseToBase<16, 8>, 1, 2});
    table.Add({u"DELTA", Delta, 1, 2});
    table.Add({u"GESTEP", GeStep, 1, 2});
    table.Add({u"ERF", Erf, 1, 2});
    table.Add({u"ERF.PRECISE", Erf, 1, 1});
    table.Add({u"ERFC", Erfc, 1, 1});
    table.Add({u"ERFC.PRECISE", Erfc, 1, 1});
    table.Add({u"BESSELJ", Bessel<TBessel::J>, 2, 2});
    table.Add({u"BESSELY", Bessel<TBessel::Y>, 2, 2});
    table.Add({u"BESSELI", Bessel<TBessel::I>, 2, 2});
    table.Add({u"BESSELK", Bessel<TBessel::K>, 2, 2});
    table.Add({u"CONVERT", Convert, 3, 3});
}

}  // namespace varnex
