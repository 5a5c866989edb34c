// Statistics over pairs of values taken position by position from two ranges: correlation, covariance,
// the least-squares line and the sums of squares of SUMXMY2 and its kin.
#include <cmath>
#include <vector>

#include "calc/criteria.h"
#include "calc/function_table.h"

namespace varnex {

namespace {

TCalcValue Result(double v)
{
    return std::isfinite(v) ? TCalcValue::MakeNumber(v) : TCalcValue::MakeError(TCalcError::ErrDiv0);
}

// The pairs of numbers at the same positions of arguments first and first + 1 (both must hold as many
// values, else #N/A); positions where either is not a number are skipped, an error stops with it.
bool Pairs(TFunctionCall& call, int first, std::vector<double>& xs, std::vector<double>& ys)
{
    const TCalcValue &a = call.Args[first], &b = call.Args[first + 1];
    const TValueGrid ga(call.Context, a), gb(call.Context, b);
    const uint64_t count = static_cast<uint64_t>(ga.Rows()) * ga.Cols();
    if (count != static_cast<uint64_t>(gb.Rows()) * gb.Cols()) {
        call.Fail(TCalcError::ErrNA);
        return false;
    }
    int rows = ga.Rows();
    const int cols = ga.Cols();
    // Past the last used row of both ranges every pair is empty.
    if (ga.Rows() == gb.Rows() && cols == gb.Cols())
        rows = std::min(rows, std::max(UsedRows(call.Context, a), UsedRows(call.Context, b)));
    if (!call.Context.Spend(static_cast<uint64_t>(rows) * cols)) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    const int bCols = gb.Cols();
    for (int i = 0; i < rows * cols; ++i) {
        const TCalcValue x = ga.At(i / cols, i % cols), y = gb.At(i / bCols, i % bCols);
        if (x.IsError() || y.IsError()) {
            call.Fail(x.IsError() ? x.Error : y.Error);
            return false;
        }
        if (!x.IsNumber() || !y.IsNumber()) continue;
        xs.push_back(x.Number);
        ys.push_back(y.Number);
    }
    return true;
}

struct TPairSums {
    double N = 0, MeanX = 0, MeanY = 0, Sxx = 0, Syy = 0, Sxy = 0;
};

TPairSums SumsOf(const std::vector<double>& xs, const std::vector<double>& ys)
{
    TPairSums s;
    s.N = static_cast<double>(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        s.MeanX += xs[i];
        s.MeanY += ys[i];
    }
    s.MeanX /= s.N;
    s.MeanY /= s.N;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double dx = xs[i] - s.MeanX, dy = ys[i] - s.MeanY;
        s.Sxx += dx * dx;
        s.Syy += dy * dy;
        s.Sxy += dx * dy;
    }
    return s;
}

enum class TPaired : uint8_t { Correl, Rsq, CovarP, CovarS, Slope, Intercept, Steyx };

// For the line functions the first argument holds the y values, the second the x values.
template <TPaired Kind>
TCalcValue Paired(TFunctionCall& call)
{
    std::vector<double> first, second;
    if (!Pairs(call, 0, first, second)) return call.Failure();
    const bool line = Kind == TPaired::Slope || Kind == TPaired::Intercept || Kind == TPaired::Steyx;
    const TPairSums s = line ? SumsOf(second, first) : SumsOf(first, second);
    const size_t least = Kind == TPaired::Steyx ? 3 : Kind == TPaired::CovarS || Kind == TPaired::Correl ? 2 : 1;
    if (first.size() < least) return call.Fail(TCalcError::ErrDiv0);
    switch (Kind) {
    case TPaired::Correl:
        if (s.Sxx == 0 || s.Syy == 0) return call.Fail(TCalcError::ErrDiv0);
        return Result(s.Sxy / std::sqrt(s.Sxx * s.Syy));
    case TPaired::Rsq:
        if (s.Sxx == 0 || s.Syy == 0) return call.Fail(TCalcError::ErrDiv0);
        return Result(s.Sxy * s.Sxy / (s.Sxx * s.Syy));
    case TPaired::CovarP: return Result(s.Sxy / s.N);
    case TPaired::CovarS: return Result(s.Sxy / (s.N - 1));
    case TPaired::Slope:
        if (s.Sxx == 0) return call.Fail(TCalcError::ErrDiv0);
        return Result(s.Sxy / s.Sxx);
    case TPaired::Intercept:
        if (s.Sxx == 0) return call.Fail(TCalcError::ErrDiv0);
        return Result(s.MeanY - s.Sxy / s.Sxx * s.MeanX);
    case TPaired::Steyx:
        if (s.Sxx == 0) return call.Fail(TCalcError::ErrDiv0);
        return Result(std::sqrt(std::max(0.0, s.Syy - s.Sxy * s.Sxy / s.Sxx) / (s.N - 2)));
    }
    return call.Fail(TCalcError::ErrNA);
}

TCalcValue Forecast(TFunctionCall& call)
{
    double x = 0;
    if (!call.Number(0, x)) return call.Failure();
    std::vector<double> ys, xs;
    if (!Pairs(call, 1, ys, xs)) return call.Failure();
    if (xs.empty()) return call.Fail(TCalcError::ErrDiv0);
    const TPairSums s = SumsOf(xs, ys);
    if (s.Sxx == 0) return call.Fail(TCalcError::ErrDiv0);
    const double slope = s.Sxy / s.Sxx;
    return Result(s.MeanY + slope * (x - s.MeanX));
}

enum class TSquares : uint8_t { XMinusY2, X2MinusY2, X2PlusY2 };

template <TSquares Kind>
TCalcValue SumOfSquares(TFunctionCall& call)
{
    std::vector<double> xs, ys;
    if (!Pairs(call, 0, xs, ys)) return call.Failure();
    if (xs.empty()) return call.Fail(TCalcError::ErrNA);
    double sum = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double x = xs[i], y = ys[i];
        sum += Kind == TSquares::XMinusY2    ? (x - y) * (x - y)
               : Kind == TSquares::X2MinusY2 ? x * x - y * y
                                             : x * x + y * y;
    }
    return Result(sum);
}

}  // namespace

void AddPairedStatisticsFunctions(TFunctionTable& table)
{
    table.Add({u"CORREL", Paired<TPaired::Correl>, 2, 2, 0b11});
    table.Add({u"PEARSON", Paired<TPaired::Correl>, 2, 2, 0b11});
    table.Add({u"RSQ", Paired<TPaired::Rsq>, 2, 2, 0b11});
    table.Add({u"COVAR", Paired<TPaired::CovarP>, 2, 2, 0b11});
    table.Add({u"COVARIANCE.P", Paired<TPaired::CovarP>, 2, 2, 0b11});
    table.Add({u"COVARIANCE.S", Paired<TPaired::CovarS>, 2, 2, 0b11});
    table.Add({u"SLOPE", Paired<TPaired::Slope>, 2, 2, 0b11});
    table.Add({u"INTERCEPT", Paired<TPaired::Intercept>, 2, 2, 0b11});
    table.Add({u"STEYX", Paired<TPaired::Steyx>, 2, 2, 0b11});
    table.Add({u"FORECAST", Forecast, 3, 3, 0b110});
    table.Add({u"FORECAST.LINEAR", Forecast, 3, 3, 0b110});
    table.Add({u"SUMXMY2", SumOfSquares<TSquares::XMinusY2>, 2, 2, 0b11});
    table.Add({u"SUMX2MY2", SumOfSquares<TSquares::X2MinusY2>, 2, 2, 0b11});
    table.Add({u"SUMX2PY2", SumOfSquares<TSquares::X2PlusY2>, 2, 2, 0b11});
}

}  // namespace varnex
