// Statistical functions.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "calc/calc_coercion.h"
#include "calc/criteria.h"
#include "calc/function_table.h"

namespace varnex {

namespace {

// The numbers of all arguments as SUM reads them.
bool CollectNumbers(TFunctionCall& call, std::vector<double>& out)
{
    return call.ForEachNumber([&](double v) { out.push_back(v); });
}

// The A variants: texts in references count as 0, booleans as 0 or 1.
bool CollectNumbersA(TFunctionCall& call, std::vector<double>& out)
{
    for (int i = 0; i < call.Count(); ++i) {
        bool ok = call.ForEachValue(i, [&](const TCalcValue& v, bool fromRange) {
            switch (v.Kind) {
            case TCalcKind::Number: out.push_back(v.Number); return true;
            case TCalcKind::Boolean: out.push_back(v.Boolean ? 1 : 0); return true;
            case TCalcKind::Error: call.Fail(v.Error); return false;
            case TCalcKind::Text: {
                if (fromRange) {
                    out.push_back(0);
                    return true;
                }
                const TCalcValue n = ToNumber(v, call.Context.Date1904());
                if (n.IsError()) {
                    call.Fail(n.Error);
                    return false;
                }
                out.push_back(n.Number);
                return true;
            }
            default: return true;
            }
        });
        if (!ok) return false;
    }
    return true;
}

TCalcValue Average(TFunctionCall& call)
{
    double sum = 0;
    long long count = 0;
    if (!call.ForEachNumber([&](double v) {
            sum += v;
            ++count;
        }))
        return call.Failure();
    if (count == 0) return call.Fail(TCalcError::ErrDiv0);
    return TCalcValue::MakeNumber(sum / count);
}

TCalcValue AverageA(TFunctionCall& call)
{
    std::vector<double> v;
    if (!CollectNumbersA(call, v)) return call.Failure();
    if (v.empty()) return call.Fail(TCalcError::ErrDiv0);
    double sum = 0;
    for (double x : v) sum += x;
    return TCalcValue::MakeNumber(sum / v.size());
}

TCalcValue Count(TFunctionCall& call)
{
    long long count = 0;
    for (int i = 0; i < call.Count(); ++i)
        call.ForEachValue(i, [&](const TCalcValue& v, bool fromRange) {
            if (v.IsNumber()) ++count;
            else if (!fromRange && v.Kind == TCalcKind::Boolean) ++count;
            else if (!fromRange && v.IsText() && ParseNumberText(v.Text, call.Context.Date1904())) ++count;
            return true;
        });
    return TCalcValue::MakeNumber(static_cast<double>(count));
}

TCalcValue CountA(TFunctionCall& call)
{
    long long count = 0;
    for (int i = 0; i < call.Count(); ++i)
        call.ForEachValue(i, [&](const TCalcValue& v, bool fromRange) {
            if (!v.IsEmpty() || !fromRange) ++count;
            return true;
        });
    return TCalcValue::MakeNumber(static_cast<double>(count));
}

TCalcValue CountBlank(TFunctionCall& call)
{
    const TCalcValue& range = call.Args[0];
    if (range.Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
    long long filled = 0;
    call.ForEachValue(0, [&](const TCalcValue& v, bool) {
        if (!v.IsEmpty() && !(v.IsText() && v.Text.empty())) ++filled;
        return true;
    });
    const double total =
        static_cast<double>(range.Area.Rows()) * range.Area.Cols() * (range.Area.LastSheet - range.Area.FirstSheet + 1);
    return TCalcValue::MakeNumber(total - static_cast<double>(filled));
}

TCalcValue CountIf(TFunctionCall& call)
{
    if (!call.Args[0].IsRange()) return call.Fail(TCalcError::ErrValue);
    long long count = 0;
    if (!ForEachMatch(call, call.Args[0], 0, [&](int, int) {
            ++count;
            return true;
        }))
        return call.Failure();
    return TCalcValue::MakeNumber(static_cast<double>(count));
}

TCalcValue CountIfs(TFunctionCall& call)
{
    if (call.Count() % 2 != 0 || !call.Args[0].IsRange()) return call.Fail(TCalcError::ErrValue);
    return CountIf(call);
}

// AVERAGEIF(range, criterion, [average range]) and AVERAGEIFS(average range, range, criterion, ...).
template <bool Multi>
TCalcValue AverageIf(TFunctionCall& call)
{
    const int valuesArg = Multi ? 0 : (call.Count() > 2 ? 2 : 0);
    const TCalcValue& shape = call.Args[Multi ? 0 : 0];
    if (!call.Args[valuesArg].IsRange() || !shape.IsRange()) return call.Fail(TCalcError::ErrValue);
    TCalcValue values = call.Args[valuesArg];
    if (!Multi && values.Kind == TCalcKind::Reference && shape.Kind == TCalcKind::Reference) {
        values.Area.LastRow = values.Area.FirstRow + shape.Area.Rows() - 1;
        values.Area.LastCol = values.Area.FirstCol + shape.Area.Cols() - 1;
    }
    TValueGrid grid(call.Context, values);
    double sum = 0;
    long long count = 0;
    TCalcValue pair[2];
    TFunctionCall single(call.Context, pair);
    TFunctionCall& criteria = Multi ? call : single;
    if (!Multi) {
        pair[0] = shape;
        pair[1] = call.Scalar(1);
    }
    if (Multi && call.Count() % 2 == 0) return call.Fail(TCalcError::ErrValue);
    const bool ok = ForEachMatch(criteria, Multi ? values : shape, Multi ? 1 : 0, [&](int r, int c) {
        const TCalcValue v = grid.At(r, c);
        if (v.IsError()) {
            criteria.Fail(v.Error);
            return false;
        }
        if (v.IsNumber()) {
            sum += v.Number;
            ++count;
        }
        return true;
    });
    if (!ok) return criteria.Failure();
    if (count == 0) return call.Fail(TCalcError::ErrDiv0);
    return TCalcValue::MakeNumber(sum / count);
}

template <bool IsMax, bool IsA>
TCalcValue MinMax(TFunctionCall& call)
{
    std::vector<double> v;
    if (!(IsA ? CollectNumbersA(call, v) : CollectNumbers(call, v))) return call.Failure();
    if (v.empty()) return TCalcValue::MakeNumber(0);
    return TCalcValue::MakeNumber(IsMax ? *std::max_element(v.begin(), v.end())
                                        : *std::min_element(v.begin(), v.end()));
}

template <bool IsMax>
TCalcValue MinMaxIfs(TFunctionCall& call)
{
    if (call.Count() % 2 == 0 || !call.Args[0].IsRange()) return call.Fail(TCalcError::ErrValue);
    TValueGrid grid(call.Context, call.Args[0]);
    bool any = false;
    double best = 0;
    const bool ok = ForEachMatch(call, call.Args[0], 1, [&](int r, int c) {
        const TCalcValue v = grid.At(r, c);
        if (v.IsError()) {
            call.Fail(v.Error);
            return false;
        }
        if (v.IsNumber() && (!any || (IsMax ? v.Number > best : v.Number < best))) {
            best = v.Number;
            any = true;
        }
        return true;
    });
    if (!ok) return call.Failure();
    return TCalcValue::MakeNumber(any ? best : 0);
}

TCalcValue Median(TFunctionCall& call)
{
    std::vector<double> v;
    if (!CollectNumbers(call, v)) return call.Failure();
    if (v.empty()) return call.Fail(TCalcError::ErrNum);
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return TCalcValue::MakeNumber(n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

TCalcValue Mode(TFunctionCall& call)
{
    std::vector<double> v;
    if (!CollectNumbers(call, v)) return call.Failure();
    // The first value in argument order among the most frequent.
    std::unordered_map<double, size_t> counts;
    for (double x : v) ++counts[x];
    double best = 0;
    size_t bestCount = 1;
    for (double x : v) {
        const size_t c = counts[x];
        if (c > bestCount) {
            bestCount = c;
            best = x;
        }
    }
    if (bestCount < 2) return call.Fail(TCalcError::ErrNA);
    return TCalcValue::MakeNumber(best);
}

// LARGE and SMALL: the array's numbers, then k.
template <bool Largest>
TCalcValue KthValue(TFunctionCall& call)
{
    std::vector<double> v;
    TFunctionCall first(call.Context, call.Args.subspan(0, 1));
    if (!CollectNumbers(first, v)) return first.Failure();
    double k = 0;
    if (!call.Number(1, k)) return call.Failure();
    const long long index = static_cast<long long>(std::ceil(k));
    if (index < 1 || index > static_cast<long long>(v.size())) return call.Fail(TCalcError::ErrNum);
    std::sort(v.begin(), v.end());
    return TCalcValue::MakeNumber(Largest ? v[v.size() - index] : v[index - 1]);
}

TCalcValue Rank(TFunctionCall& call)
{
    double x = 0;
    bool ascending = false;
    if (!call.Number(0, x) || !call.Boolean(2, ascending, false)) return call.Failure();
    std::vector<double> v;
    TFunctionCall range(call.Context, call.Args.subspan(1, 1));
    if (call.Args[1].Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
    if (!CollectNumbers(range, v)) return range.Failure();
    long long before = 0;
    bool found = false;
    for (double y : v) {
        if (y == x) found = true;
        if (ascending ? y < x : y > x) ++before;
    }
    if (!found) return call.Fail(TCalcError::ErrNA);
    return TCalcValue::MakeNumber(static_cast<double>(before + 1));
}

// VAR, VARP, STDEV, STDEVP and their A variants.
template <bool Population, bool Root, bool IsA>
TCalcValue Variance(TFunctionCall& call)
{
    std::vector<double> v;
    if (!(IsA ? CollectNumbersA(call, v) : CollectNumbers(call, v))) return call.Failure();
    const size_t n = v.size();
    if (n < (Population ? 1u : 2u)) return call.Fail(TCalcError::ErrDiv0);
    double mean = 0;
    for (double x : v) mean += x;
    mean /= n;
    double sq = 0;
    for (double x : v) sq += (x - mean) * (x - mean);
    const double var = sq / (Population ? n : n - 1);
    return TCalcValue::MakeNumber(Root ? std::sqrt(var) : var);
}

// PERCENTILE (inclusive) and QUARTILE.
double PercentileOf(std::vector<double>& v, double p)
{
    std::sort(v.begin(), v.end());
    const double pos = p * (v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const double frac = pos - lo;
    return lo + 1 < v.size() ? v[lo] + frac * (v[lo + 1] - v[lo]) : v[lo];
}

template <bool Quartile>
TCalcValue Percentile(TFunctionCall& call)
{
    std::vector<double> v;
    TFunctionCall first(call.Context, call.Args.subspan(0, 1));
    if (!CollectNumbers(first, v)) return first.Failure();
    double p = 0;
    if (!call.Number(1, p)) return call.Failure();
    if (Quartile) {
        p = std::floor(p);
        if (p < 0 || p > 4) return call.Fail(TCalcError::ErrNum);
        p /= 4;
    }
    if (v.empty() || p < 0 || p > 1) return call.Fail(TCalcError::ErrNum);
    return TCalcValue::MakeNumber(PercentileOf(v, p));
}

// The exclusive percentile: the value at rank p·(n + 1) of the sorted numbers, interpolated, where that
// rank must fall from the first to the last; QUARTILE.EXC takes quarters 1 to 3.
template <bool Quartile>
TCalcValue PercentileExc(TFunctionCall& call)
{
    std::vector<double> v;
    TFunctionCall first(call.Context, call.Args.subspan(0, 1));
    if (!CollectNumbers(first, v)) return first.Failure();
    double p = 0;
    if (!call.Number(1, p)) return call.Failure();
    if (Quartile) p = std::floor(p) / 4;
    const double rank = p * static_cast<double>(v.size() + 1);
    if (p <= 0 || p >= 1 || rank < 1 || rank > static_cast<double>(v.size())) return call.Fail(TCalcError::ErrNum);
    std::sort(v.begin(), v.end());
    const size_t below = static_cast<size_t>(std::floor(rank));
    const double frac = rank - static_cast<double>(below);
    return TCalcValue::MakeNumber(below < v.size() ? v[below - 1] + frac * (v[below] - v[below - 1]) : v[below - 1]);
}

TCalcValue AveDev(TFunctionCall& call)
{
    std::vector<double> v;
    if (!CollectNumbers(call, v)) return call.Failure();
    if (v.empty()) return call.Fail(TCalcError::ErrNum);
    double mean = 0;
    for (double x : v) mean += x;
    mean /= v.size();
    double dev = 0;
    for (double x : v) dev += std::fabs(x - mean);
    return TCalcValue::MakeNumber(dev / v.size());
}

TCalcValue GeoMean(TFunctionCall& call)
{
    std::vector<double> v;
    if (!CollectNumbers(call, v)) return call.Failure();
    if (v.empty()) return call.Fail(TCalcError::ErrNum);
    double logSum = 0;
    for (double x : v) {
        if (x <= 0) return call.Fail(TCalcError::ErrNum);
        logSum += std::log(x);
    }
    return TCalcValue::MakeNumber(std::exp(logSum / v.size()));
}

}  // namespace

void AddStatisticsFunctions(TFunctionTable& table)
{
    table.Add({u"AVERAGE", Average, 1, kManyArgs});
    table.Add({u"AVERAGEA", AverageA, 1, kManyArgs});
    table.Add({u"AVERAGEIF", AverageIf<false>, 2, 3, 0b101});
    table.Add({u"AVERAGEIFS", AverageIf<true>, 3, kManyArgs, kAllArrayArgs});
    table.Add({u"COUNT", Count, 0, kManyArgs});
    table.Add({u"COUNTA", CountA, 1, kManyArgs});
    table.Add({u"COUNTBLANK", CountBlank, 1, 1});
    table.Add({u"COUNTIF", CountIf, 2, 2, 0b1});
    table.Add({u"COUNTIFS", CountIfs, 2, kManyArgs, kAllArrayArgs});
    table.Add({u"MIN", MinMax<false, false>, 1, kManyArgs});
    table.Add({u"MAX", MinMax<true, false>, 1, kManyArgs});
    table.Add({u"MINA", MinMax<false, true>, 1, kManyArgs});
    table.Add({u"MAXA", MinMax<true, true>, 1, kManyArgs});
    table.Add({u"MINIFS", MinMaxIfs<false>, 3, kManyArgs, kAllArrayArgs});
    table.Add({u"MAXIFS", MinMaxIfs<true>, 3, kManyArgs, kAllArrayArgs});
    table.Add({u"MEDIAN", Median, 1, kManyArgs});
    table.Add({u"MODE", Mode, 1, kManyArgs});
    table.Add({u"MODE.SNGL", Mode, 1, kManyArgs});
    table.Add({u"LARGE", KthValue<true>, 2, 2, 0b1});
    table.Add({u"SMALL", KthValue<false>, 2, 2, 0b1});
    table.Add({u"RANK", Rank, 2, 3});
    table.Add({u"RANK.EQ", Rank, 2, 3});
    table.Add({u"VAR", Variance<false, false, false>, 1, kManyArgs});
    table.Add({u"VAR.S", Variance<false, false, false>, 1, kManyArgs});
    table.Add({u"VARP", Variance<true, false, false>, 1, kManyArgs});
    table.Add({u"VAR.P", Variance<true, false, false>, 1, kManyArgs});
    table.Add({u"VARA", Variance<false, false, true>, 1, kManyArgs});
    table.Add({u"STDEV", Variance<false, true, false>, 1, kManyArgs});
    table.Add({u"STDEV.S", Variance<false, true, false>, 1, kManyArgs});
    table.Add({u"STDEVP", Variance<true, true, false>, 1, kManyArgs});
    table.Add({u"STDEV.P", Variance<true, true, false>, 1, kManyArgs});
    table.Add({u"STDEVA", Variance<false, true, true>, 1, kManyArgs});
    table.Add({u"VARPA", Variance<true, false, true>, 1, kManyArgs});
    table.Add({u"STDEVPA", Variance<true, true, true>, 1, kManyArgs});
    table.Add({u"PERCENTILE", Percentile<false>, 2, 2, 0b1});
    table.Add({u"PERCENTILE.INC", Percentile<false>, 2, 2, 0b1});
    table.Add({u"QUARTILE", Percentile<true>, 2, 2, 0b1});
    table.Add({u"QUARTILE.INC", Percentile<true>, 2, 2, 0b1});
    table.Add({u"PERCENTILE.EXC", PercentileExc<false>, 2, 2, 0b1});
    table.Add({u"QUARTILE.EXC", PercentileExc<true>, 2, 2, 0b1});
    table.Add({u"AVEDEV", AveDev, 1, kManyArgs});
    table.Add({u"GEOMEAN", GeoMean, 1, kManyArgs});
}

}  // namespace varnex
