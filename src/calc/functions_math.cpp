// Math and trigonometry functions.
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "calc/calc_coercion.h"
#include "calc/criteria.h"
#include "calc/function_table.h"
#include "calc/lookup_cache.h"

namespace varnex {

namespace {

TCalcValue Result(TFunctionCall& call, double value)
{
    if (!std::isfinite(value)) return call.Fail(TCalcError::ErrNum);
    return TCalcValue::MakeNumber(value);
}

TCalcValue Sum(TFunctionCall& call)
{
    double sum = 0;
    if (!call.ForEachNumber([&](double v) { sum += v; })) return call.Failure();
    return Result(call, sum);
}

TCalcValue Product(TFunctionCall& call)
{
    double product = 1;
    bool any = false;
    if (!call.ForEachNumber([&](double v) {
            product *= v;
            any = true;
        }))
        return call.Failure();
    return Result(call, any ? product : 0);
}

TCalcValue SumSq(TFunctionCall& call)
{
    double sum = 0;
    if (!call.ForEachNumber([&](double v) { sum += v * v; })) return call.Failure();
    return Result(call, sum);
}

// SUMIF with an equality criterion through sums indexed once per pair of ranges.
TCalcValue KeyedSum(TFunctionCall& call, const TCalcValue& range, const TCalcValue& sumRange, const TCalcValue& operand)
{
    TLookupCache& cache = call.Context.LookupCache();
    const TLookupCache::TSums* index = cache.FindSums(range.Area, sumRange.Area);
    if (!index) {
        TValueGrid keys(call.Context, range), sums(call.Context, sumRange);
        const int rows = UsedRows(call.Context, range), cols = UsedCols(call.Context, range);
        TLookupCache::TSums built;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const TCalcValue key = keys.At(r, c);
                if (key.IsEmpty() || key.IsError()) continue;
                TLookupCache::TSum& sum = built[LookupKey(key)];
                const TCalcValue v = sums.At(r, c);
                if (v.IsError() && !sum.Failed) {
                    sum.Failed = true;
                    sum.Error = v.Error;
                }
                if (v.IsNumber()) sum.Sum += v.Number;
            }
        index = &cache.StoreSums(range.Area, sumRange.Area, std::move(built));
    }
    auto it = index->find(LookupKey(operand));
    if (it == index->end()) return TCalcValue::MakeNumber(0);
    if (it->second.Failed) return call.Fail(it->second.Error);
    return Result(call, it->second.Sum);
}

// Adds a matched cell of a sum range: numbers count, other values are skipped, an error fails the call.
bool AddNumber(TFunctionCall& call, const TCalcValue& v, double& sum)
{
    if (v.IsError()) {
        call.Fail(v.Error);
        return false;
    }
    if (v.IsNumber()) sum += v.Number;
    return true;
}

TCalcValue SumIf(TFunctionCall& call)
{
    const TCalcValue& range = call.Args[0];
    if (!range.IsRange()) return call.Fail(TCalcError::ErrValue);
    TCalcValue sumRange = call.Count() > 2 && call.Args[2].Kind == TCalcKind::Reference ? call.Args[2] : range;
    if (sumRange.Kind == TCalcKind::Reference) {  // the sum range takes the criteria range's shape
        sumRange.Area.LastRow = sumRange.Area.FirstRow + range.Area.Rows() - 1;
        sumRange.Area.LastCol = sumRange.Area.FirstCol + TValueGrid(call.Context, range).Cols() - 1;
    }
    TValueGrid sums(call.Context, sumRange);
    const TCriterion criterion(call.Scalar(1), call.Context.Date1904());
    if (const TCalcValue* operand = criterion.EqualityOperand();
        operand && range.Kind == TCalcKind::Reference && sumRange.Kind == TCalcKind::Reference)
        return KeyedSum(call, range, sumRange, *operand);
    TCalcValue pair[2] = {range, call.Scalar(1)};
    TFunctionCall criteria(call.Context, pair);
    double sum = 0;
    bool ok = ForEachMatch(criteria, range, 0, [&](int r, int c) {
        return r >= sums.Rows() || c >= sums.Cols() || AddNumber(call, sums.At(r, c), sum);
    });
    if (!ok) return call.Failure().IsError() ? call.Failure() : criteria.Failure();
    return Result(call, sum);
}

TCalcValue SumIfs(TFunctionCall& call)
{
    const TCalcValue& sumRange = call.Args[0];
    if (!sumRange.IsRange() || call.Count() % 2 == 0) return call.Fail(TCalcError::ErrValue);
    TValueGrid sums(call.Context, sumRange);
    double sum = 0;
    bool ok = ForEachMatch(call, sumRange, 1, [&](int r, int c) { return AddNumber(call, sums.At(r, c), sum); });
    if (!ok) return call.Failure();
    return Result(call, sum);
}

TCalcValue SumProduct(TFunctionCall& call)
{
    std::vector<TValueGrid> grids;
    for (int i = 0; i < call.Count(); ++i) {
        if (call.Args[i].IsError()) return call.Args[i];
        grids.emplace_back(call.Context, call.Args[i]);
        if (grids[i].Rows() != grids[0].Rows() || grids[i].Cols() != grids[0].Cols())
            return call.Fail(TCalcError::ErrValue);
    }
    int rows = grids[0].Rows(), cols = grids[0].Cols();
    for (int i = 0; i < call.Count(); ++i) {
        rows = std::min(rows, std::max(0, UsedRows(call.Context, call.Args[i])));
        cols = std::min(cols, std::max(0, UsedCols(call.Context, call.Args[i])));
    }
    if (!call.Context.Spend(static_cast<uint64_t>(rows) * cols * grids.size())) return call.Fail(TCalcError::ErrNum);
    double sum = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            double product = 1;
            for (const TValueGrid& g : grids) {
                const TCalcValue v = g.At(r, c);
                if (v.IsError()) return v;
                product *= v.IsNumber() ? v.Number : 0;
            }
            sum += product;
        }
    return Result(call, sum);
}

// Rounds half away from zero at `digits` decimal places, on the 15-digit value.
double RoundHalfAway(double value, long long digits)
{
    if (digits > 300 || digits < -300) return digits > 0 ? value : 0;
    const double scale = std::pow(10.0, static_cast<double>(std::abs(digits)));
    const double v = RoundSignificant15(std::fabs(value) * (digits >= 0 ? scale : 1 / scale));
    const double r = std::floor(v + 0.5);
    const double out = digits >= 0 ? r / scale : r * scale;
    return value < 0 ? -out : out;
}

template <int Direction>
TCalcValue RoundTo(TFunctionCall& call)
{
    double value = 0;
    long long digits = 0;
    if (!call.Number(0, value) || !call.Integer(1, digits)) return call.Failure();
    if (Direction == 0) return Result(call, RoundHalfAway(value, digits));
    if (digits > 300 || digits < -300) return Result(call, digits > 0 ? value : 0);
    const double scale = std::pow(10.0, static_cast<double>(std::abs(digits)));
    const double v = RoundSignificant15(std::fabs(value) * (digits >= 0 ? scale : 1 / scale));
    const double r = Direction > 0 ? std::ceil(v) : std::floor(v);
    const double out = digits >= 0 ? r / scale : r * scale;
    return Result(call, value < 0 ? -out : out);
}

TCalcValue Int(TFunctionCall& call)
{
    double v = 0;
    if (!call.Number(0, v)) return call.Failure();
    return Result(call, std::floor(v));
}

TCalcValue Trunc(TFunctionCall& call)
{
    double v = 0;
    long long digits = 0;
    if (!call.Number(0, v) || !call.Integer(1, digits, 0)) return call.Failure();
    if (digits > 300) return Result(call, v);
    const double scale = std::pow(10.0, static_cast<double>(digits));
    return Result(call, std::trunc(RoundSignificant15(v * scale)) / scale);
}

TCalcValue Mod(TFunctionCall& call)
{
    double n = 0, d = 0;
    if (!call.Number(0, n) || !call.Number(1, d)) return call.Failure();
    if (d == 0) return call.Fail(TCalcError::ErrDiv0);
    const double q = std::floor(n / d);
    double r = n - d * q;
    if (std::fabs(r - d) < std::fabs(d) * 1e-15) r = 0;
    return Result(call, r);
}

TCalcValue Quotient(TFunctionCall& call)
{
    double n = 0, d = 0;
    if (!call.Number(0, n) || !call.Number(1, d)) return call.Failure();
    if (d == 0) return call.Fail(TCalcError::ErrDiv0);
    return Result(call, std::trunc(n / d));
}

template <double (*F)(double)>
TCalcValue Unary(TFunctionCall& call)
{
    double v = 0;
    if (!call.Number(0, v)) return call.Failure();
    return Result(call, F(v));
}

double Abs(double v) { return std::fabs(v); }
double Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
double Degrees(double v) { return v * 180 / std::numbers::pi; }
double Radians(double v) { return v * std::numbers::pi / 180; }
double Exp(double v) { return std::exp(v); }
double Sin(double v) { return std::sin(v); }
double Cos(double v) { return std::cos(v); }
double Tan(double v) { return std::tan(v); }
double Atan(double v) { return std::atan(v); }
double Sinh(double v) { return std::sinh(v); }
double Cosh(double v) { return std::cosh(v); }
double Tanh(double v) { return std::tanh(v); }
double NaN() { return std::numeric_limits<double>::quiet_NaN(); }
double Asinh(double v) { return std::asinh(v); }
double Acosh(double v) { return v < 1 ? NaN() : std::acosh(v); }
double Atanh(double v) { return v <= -1 || v >= 1 ? NaN() : std::atanh(v); }
double Sqrt(double v) { return v < 0 ? NaN() : std::sqrt(v); }
double Ln(double v) { return v <= 0 ? NaN() : std::log(v); }
double Log10(double v) { return v <= 0 ? NaN() : std::log10(v); }
double Asin(double v) { return v < -1 || v > 1 ? NaN() : std::asin(v); }
double Acos(double v) { return v < -1 || v > 1 ? NaN() : std::acos(v); }
double Even(double v)
{
    const double r = std::ceil(std::fabs(v) / 2) * 2;
    return v < 0 ? -r : r;
}
double Odd(double v)
{
    double r = std::ceil(std::fabs(v));
    if (std::fmod(r, 2) == 0) r += 1;
    return v < 0 ? -r : r;
}

TCalcValue Log(TFunctionCall& call)
{
    double v = 0, base = 10;
    if (!call.Number(0, v) || !call.Number(1, base, 10)) return call.Failure();
    if (v <= 0 || base <= 0) return call.Fail(TCalcError::ErrNum);
    if (base == 1) return call.Fail(TCalcError::ErrDiv0);
    return Result(call, std::log(v) / std::log(base));
}

TCalcValue Power(TFunctionCall& call)
{
    double b = 0, e = 0;
    if (!call.Number(0, b) || !call.Number(1, e)) return call.Failure();
    if (b == 0 && e == 0) return call.Fail(TCalcError::ErrNum);
    if (b == 0 && e < 0) return call.Fail(TCalcError::ErrDiv0);
    return Result(call, std::pow(b, e));
}

TCalcValue Atan2(TFunctionCall& call)
{
    double x = 0, y = 0;
    if (!call.Number(0, x) || !call.Number(1, y)) return call.Failure();
    if (x == 0 && y == 0) return call.Fail(TCalcError::ErrDiv0);
    return Result(call, std::atan2(y, x));
}

TCalcValue Pi(TFunctionCall&) { return TCalcValue::MakeNumber(std::numbers::pi); }

TCalcValue Rand(TFunctionCall& call) { return TCalcValue::MakeNumber(call.Context.Random()); }

TCalcValue RandBetween(TFunctionCall& call)
{
    double low = 0, high = 0;
    if (!call.Number(0, low) || !call.Number(1, high)) return call.Failure();
    low = std::ceil(low);
    high = std::floor(high);
    if (low > high) return call.Fail(TCalcError::ErrNum);
    return Result(call, low + std::floor(call.Context.Random() * (high - low + 1)));
}

// CEILING and FLOOR: multiples of a significance with the sign rules of the classic functions.
template <bool Up>
TCalcValue ToMultiple(TFunctionCall& call)
{
    double v = 0, s = 0;
    if (!call.Number(0, v) || !call.Number(1, s, v < 0 ? -1 : 1)) return call.Failure();
    if (v == 0 || s == 0) return TCalcValue::MakeNumber(0);
    if (v > 0 && s < 0) return call.Fail(TCalcError::ErrNum);
    const double q = RoundSignificant15(v / s);
    return Result(call, (Up ? std::ceil(q) : std::floor(q)) * s);
}

// CEILING.MATH and FLOOR.MATH: the significance's sign does not matter; a negative number goes toward
// zero (CEILING.MATH) or away from it (FLOOR.MATH), or the other way when mode is not 0.
template <bool Up>
TCalcValue ToMultipleMath(TFunctionCall& call)
{
    double v = 0, s = 1, mode = 0;
    if (!call.Number(0, v) || !call.Number(1, s, 1) || !call.Number(2, mode, 0)) return call.Failure();
    s = std::fabs(s);
    if (v == 0 || s == 0) return TCalcValue::MakeNumber(0);
    const double q = RoundSignificant15(v / s);
    const bool up = v < 0 && mode != 0 ? !Up : Up;
    return Result(call, (up ? std::ceil(q) : std::floor(q)) * s);
}

TCalcValue MRound(TFunctionCall& call)
{
    double v = 0, m = 0;
    if (!call.Number(0, v) || !call.Number(1, m)) return call.Failure();
    if (m == 0) return TCalcValue::MakeNumber(0);
    if ((v > 0 && m < 0) || (v < 0 && m > 0)) return call.Fail(TCalcError::ErrNum);
    return Result(call, RoundHalfAway(v / m, 0) * m);
}

TCalcValue Fact(TFunctionCall& call)
{
    double v = 0;
    if (!call.Number(0, v)) return call.Failure();
    v = std::floor(v);
    if (v < 0 || v > 170) return call.Fail(TCalcError::ErrNum);
    double r = 1;
    for (int i = 2; i <= static_cast<int>(v); ++i) r *= i;
    return Result(call, r);
}

TCalcValue Combin(TFunctionCall& call)
{
    double n = 0, k = 0;
    if (!call.Number(0, n) || !call.Number(1, k)) return call.Failure();
    n = std::floor(n);
    k = std::floor(k);
    if (n < 0 || k < 0 || k > n) return call.Fail(TCalcError::ErrNum);
    k = std::min(k, n - k);
    if (k > 1000)
        return Result(call, std::round(std::exp(std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1))));
    double r = 1;
    for (int i = 1; i <= static_cast<int>(k); ++i) r = r * (n - k + i) / i;
    return Result(call, std::round(r));
}

template <bool Lcm>
TCalcValue GcdLcm(TFunctionCall& call)
{
    double acc = Lcm ? 1 : 0;
    bool bad = false;
    if (!call.ForEachNumber([&](double v) {
            if (v < 0 || v > 9.0e15) {
                bad = true;
                return;
            }
            const auto a = static_cast<unsigned long long>(acc), b = static_cast<unsigned long long>(std::floor(v));
            if (Lcm) acc = (a == 0 || b == 0) ? 0 : static_cast<double>(a / std::gcd(a, b)) * static_cast<double>(b);
            else acc = static_cast<double>(std::gcd(a, b));
        }))
        return call.Failure();
    if (bad) return call.Fail(TCalcError::ErrNum);
    return Result(call, acc);
}

}  // namespace

void AddMathFunctions(TFunctionTable& table)
{
    table.Add({u"SUM", Sum, 1, kManyArgs});
    table.Add({u"PRODUCT", Product, 1, kManyArgs});
    table.Add({u"SUMSQ", SumSq, 1, kManyArgs});
    table.Add({u"SUMIF", SumIf, 2, 3, 0b101});
    table.Add({u"SUMIFS", SumIfs, 3, kManyArgs, kAllArrayArgs});
    table.Add({u"SUMPRODUCT", SumProduct, 1, kManyArgs, kAllArrayArgs});
    table.Add({u"ROUND", RoundTo<0>, 2, 2});
    table.Add({u"ROUNDUP", RoundTo<1>, 2, 2});
    table.Add({u"ROUNDDOWN", RoundTo<-1>, 2, 2});
    table.Add({u"INT", Int, 1, 1});
    table.Add({u"TRUNC", Trunc, 1, 2});
    table.Add({u"MOD", Mod, 2, 2});
    table.Add({u"QUOTIENT", Quotient, 2, 2});
    table.Add({u"ABS", Unary<Abs>, 1, 1});
    table.Add({u"SIGN", Unary<Sign>, 1, 1});
    table.Add({u"SQRT", Unary<Sqrt>, 1, 1});
    table.Add({u"EXP", Unary<Exp>, 1, 1});
    table.Add({u"LN", Unary<Ln>, 1, 1});
    table.Add({u"LOG10", Unary<Log10>, 1, 1});
    table.Add({u"LOG", Log, 1, 2});
    table.Add({u"POWER", Power, 2, 2});
    table.Add({u"PI", Pi, 0, 0});
    table.Add({u"RAND", Rand, 0, 0, 0, true});
    table.Add({u"RANDBETWEEN", RandBetween, 2, 2, 0, true});
    table.Add({u"CEILING", ToMultiple<true>, 1, 2});
    table.Add({u"FLOOR", ToMultiple<false>, 1, 2});
    table.Add({u"CEILING.MATH", ToMultipleMath<true>, 1, 3});
    table.Add({u"FLOOR.MATH", ToMultipleMath<false>, 1, 3});
    table.Add({u"MROUND", MRound, 2, 2});
    table.Add({u"EVEN", Unary<Even>, 1, 1});
    table.Add({u"ODD", Unary<Odd>, 1, 1});
    table.Add({u"FACT", Fact, 1, 1});
    table.Add({u"COMBIN", Combin, 2, 2});
    table.Add({u"GCD", GcdLcm<false>, 1, kManyArgs});
    table.Add({u"LCM", GcdLcm<true>, 1, kManyArgs});
    table.Add({u"DEGREES", Unary<Degrees>, 1, 1});
    table.Add({u"RADIANS", Unary<Radians>, 1, 1});
    table.Add({u"SIN", Unary<Sin>, 1, 1});
    table.Add({u"COS", Unary<Cos>, 1, 1});
    table.Add({u"TAN", Unary<Tan>, 1, 1});
    table.Add({u"ASIN", Unary<Asin>, 1, 1});
    table.Add({u"ACOS", Unary<Acos>, 1, 1});
    table.Add({u"ATAN", Unary<Atan>, 1, 1});
    table.Add({u"ATAN2", Atan2, 2, 2});
    table.Add({u"SINH", Unary<Sinh>, 1, 1});
    table.Add({u"ASINH", Unary<Asinh>, 1, 1});
    table.Add({u"ACOSH", Unary<Acosh>, 1, 1});
    table.Add({u"ATANH", Unary<Atanh>, 1, 1});
    table.Add({u"COSH", Unary<Cosh>, 1, 1});
    table.Add({u"TANH", Unary<Tanh>, 1, 1});
}

}  // namespace varnex
