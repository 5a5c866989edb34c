// The shape of a sample: DEVSQ, HARMEAN, SKEW, KURT, TRIMMEAN, PERCENTRANK, PROB, FREQUENCY and PERMUT.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "calc/criteria.h"
#include "calc/function_table.h"

namespace varnex {

namespace {

TCalcValue Result(double v)
{
    return std::isfinite(v) ? TCalcValue::MakeNumber(v) : TCalcValue::MakeError(TCalcError::ErrNum);
}

// The numbers of arguments [first, first + count) as SUM reads them.
bool NumbersOf(TFunctionCall& call, int first, int count, std::vector<double>& out)
{
    TFunctionCall part(call.Context, call.Args.subspan(static_cast<size_t>(first), static_cast<size_t>(count)));
    if (!part.ForEachNumber([&](double v) { out.push_back(v); })) {
        call.Fail(part.Failure().Error);
        return false;
    }
    return true;
}

bool AllNumbers(TFunctionCall& call, std::vector<double>& out) { return NumbersOf(call, 0, call.Count(), out); }

double MeanOf(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

// The sum of (x - mean)^power.
double CentralSum(const std::vector<double>& v, double mean, int power)
{
    double sum = 0;
    for (double x : v) sum += std::pow(x - mean, power);
    return sum;
}

TCalcValue DevSq(TFunctionCall& call)
{
    std::vector<double> v;
    if (!AllNumbers(call, v)) return call.Failure();
    if (v.empty()) return call.Fail(TCalcError::ErrNum);
    return Result(CentralSum(v, MeanOf(v), 2));
}

TCalcValue HarMean(TFunctionCall& call)
{
    std::vector<double> v;
    if (!AllNumbers(call, v)) return call.Failure();
    if (v.empty()) return call.Fail(TCalcError::ErrNum);
    double reciprocals = 0;
    for (double x : v) {
        if (x <= 0) return call.Fail(TCalcError::ErrNum);
        reciprocals += 1 / x;
    }
    return Result(static_cast<double>(v.size()) / reciprocals);
}

// SKEW from the sample's standard deviation, SKEW.P from the population's.
template <bool Population>
TCalcValue Skew(TFunctionCall& call)
{
    std::vector<double> v;
    if (!AllNumbers(call, v)) return call.Failure();
    const double n = static_cast<double>(v.size());
    if (n < (Population ? 1 : 3)) return call.Fail(TCalcError::ErrDiv0);
    const double mean = MeanOf(v), squares = CentralSum(v, mean, 2);
    if (squares == 0) return call.Fail(TCalcError::ErrDiv0);
    const double sd = std::sqrt(squares / (Population ? n : n - 1));
    const double cubes = CentralSum(v, mean, 3) / (sd * sd * sd);
    return Result(Population ? cubes / n : n / ((n - 1) * (n - 2)) * cubes);
}

TCalcValue Kurt(TFunctionCall& call)
{
    std::vector<double> v;
    if (!AllNumbers(call, v)) return call.Failure();
    const double n = static_cast<double>(v.size());
    if (n < 4) return call.Fail(TCalcError::ErrDiv0);
    const double mean = MeanOf(v), variance = CentralSum(v, mean, 2) / (n - 1);
    if (variance == 0) return call.Fail(TCalcError::ErrDiv0);
    const double fourth = CentralSum(v, mean, 4) / (variance * variance);
    return Result(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * fourth - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

TCalcValue TrimMean(TFunctionCall& call)
{
    std::vector<double> v;
    double percent = 0;
    if (!NumbersOf(call, 0, 1, v) || !call.Number(1, percent)) return call.Failure();
    if (v.empty() || percent < 0 || percent >= 1) return call.Fail(TCalcError::ErrNum);
    // As many values are left out at each end: half the share, rounded down.
    const size_t cut = static_cast<size_t>(std::floor(static_cast<double>(v.size()) * percent / 2));
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (size_t i = cut; i < v.size() - cut; ++i) sum += v[i];
    return Result(sum / static_cast<double>(v.size() - 2 * cut));
}

TCalcValue PercentRank(TFunctionCall& call)
{
    std::vector<double> v;
    double x = 0, significance = 3;
    if (!NumbersOf(call, 0, 1, v) || !call.Number(1, x) || !call.Number(2, significance, 3)) return call.Failure();
    significance = std::trunc(significance);
    if (v.empty() || significance < 1 || significance > 15) return call.Fail(TCalcError::ErrNum);
    std::sort(v.begin(), v.end());
    if (x < v.front() || x > v.back()) return call.Fail(TCalcError::ErrNA);
    const double n = static_cast<double>(v.size());
    auto rankOf = [&](double value) {
        const auto below = std::lower_bound(v.begin(), v.end(), value) - v.begin();
        return n == 1 ? 1.0 : static_cast<double>(below) / (n - 1);
    };
    double rank;
    const auto upper = std::lower_bound(v.begin(), v.end(), x);
    if (*upper == x) {
        rank = rankOf(x);
    } else {
        const double a = *(upper - 1), b = *upper;
        rank = rankOf(a) + (x - a) / (b - a) * (rankOf(b) - rankOf(a));
    }
    const double scale = std::pow(10.0, significance);
    return Result(std::floor(rank * scale + 1e-9) / scale);
}

TCalcValue Prob(TFunctionCall& call)
{
    double lower = 0, upper = 0;
    if (!call.Number(2, lower)) return call.Failure();
    upper = lower;
    if (call.Has(3) && !call.Number(3, upper)) return call.Failure();
    const TValueGrid xs(call.Context, call.Args[0]), ps(call.Context, call.Args[1]);
    const int count = xs.Rows() * xs.Cols();
    if (count != ps.Rows() * ps.Cols()) return call.Fail(TCalcError::ErrNA);
    if (!call.Context.Spend(static_cast<uint64_t>(count))) return call.Fail(TCalcError::ErrNum);
    double total = 0, inside = 0;
    for (int i = 0; i < count; ++i) {
        const TCalcValue x = xs.At(i / xs.Cols(), i % xs.Cols()), p = ps.At(i / ps.Cols(), i % ps.Cols());
        if (!x.IsNumber() || !p.IsNumber()) continue;
        if (p.Number < 0 || p.Number > 1) return call.Fail(TCalcError::ErrNum);
        total += p.Number;
        if (x.Number >= lower && x.Number <= upper) inside += p.Number;
    }
    if (std::fabs(total - 1) > 1e-7) return call.Fail(TCalcError::ErrNum);
    return Result(inside);
}

TCalcValue Frequency(TFunctionCall& call)
{
    std::vector<double> data, bins;
    if (!NumbersOf(call, 0, 1, data) || !NumbersOf(call, 1, 1, bins)) return call.Failure();
    // The bins counted in ascending order, the counts given back in the order the bins were given.
    std::vector<size_t> order(bins.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bins[a] < bins[b]; });
    std::vector<double> sorted;
    for (size_t i : order) sorted.push_back(bins[i]);
    std::vector<double> counts(bins.size() + 1, 0);
    for (double x : data) {
        const size_t slot = std::lower_bound(sorted.begin(), sorted.end(), x) - sorted.begin();
        counts[slot == sorted.size() ? bins.size() : order[slot]] += 1;
    }
    auto out = std::make_shared<TCalcArray>(static_cast<int>(counts.size()), 1);
    for (size_t i = 0; i < counts.size(); ++i) out->Values[i] = TCalcValue::MakeNumber(counts[i]);
    return TCalcValue::MakeArray(std::move(out));
}

TCalcValue Permut(TFunctionCall& call)
{
    double n = 0, k = 0;
    if (!call.Number(0, n) || !call.Number(1, k)) return call.Failure();
    n = std::trunc(n);
    k = std::trunc(k);
    if (n < 0 || k < 0 || n < k) return call.Fail(TCalcError::ErrNum);
    if (k > 200) return Result(std::exp(std::lgamma(n + 1) - std::lgamma(n - k + 1)));
    double product = 1;
    for (double i = 0; i < k; ++i) product *= n - i;
    return Result(product);
}

}  // namespace

void AddSampleShapeFunctions(TFunctionTable& table)
{
    table.Add({u"DEVSQ", DevSq, 1, kManyArgs});
    table.Add({u"HARMEAN", HarMean, 1, kManyArgs});
    table.Add({u"SKEW", Skew<false>, 1, kManyArgs});
    table.Add({u"SKEW.P", Skew<true>, 1, kManyArgs});
    table.Add({u"KURT", Kurt, 1, kManyArgs});
    table.Add({u"TRIMMEAN", TrimMean, 2, 2, 0b1});
    table.Add({u"PERCENTRANK", PercentRank, 2, 3, 0b1});
    table.Add({u"PERCENTRANK.INC", PercentRank, 2, 3, 0b1});
    table.Add({u"PROB", Prob, 3, 4, 0b11});
    table.Add({u"FREQUENCY", Frequency, 2, 2, 0b11});
    table.Add({u"PERMUT", Permut, 2, 2});
}

}  // namespace varnex
