// Statistical tests and intervals: CHITEST, TTEST, FTEST, ZTEST and CONFIDENCE with their newer names.
#include <cmath>
#include <vector>

#include "calc/criteria.h"
#include "calc/distributions.h"
#include "calc/function_table.h"
#include "calc/special_functions.h"

namespace varnex {

namespace {

TCalcValue Result(double v)
{
    return std::isfinite(v) ? TCalcValue::MakeNumber(v) : TCalcValue::MakeError(TCalcError::ErrNum);
}

// The numbers of argument i (numbers only inside references and arrays).
bool SampleOf(TFunctionCall& call, int i, std::vector<double>& out)
{
    TFunctionCall one(call.Context, call.Args.subspan(static_cast<size_t>(i), 1));
    if (!one.ForEachNumber([&](double v) { out.push_back(v); })) {
        call.Fail(one.Failure().Error);
        return false;
    }
    return true;
}

struct TMoments {
    double Count = 0, Mean = 0, Variance = 0;  // sample variance
};

TMoments MomentsOf(const std::vector<double>& v)
{
    TMoments m;
    m.Count = static_cast<double>(v.size());
    for (double x : v) m.Mean += x;
    m.Mean /= m.Count;
    for (double x : v) m.Variance += (x - m.Mean) * (x - m.Mean);
    m.Variance /= m.Count - 1;
    return m;
}

// Two same-shaped ranges walked cell by cell; visit(a, b) for each position. #N/A when the shapes differ.
template <class F>
bool ForEachPair(TFunctionCall& call, F&& visit)
{
    const TCalcValue &first = call.Args[0], &second = call.Args[1];
    TValueGrid a(call.Context, first), b(call.Context, second);
    if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) {
        call.Fail(TCalcError::ErrNA);
        return false;
    }
    const int rows = std::min(a.Rows(), std::max(UsedRows(call.Context, first), UsedRows(call.Context, second)));
    const int cols = std::min(a.Cols(), std::max(UsedCols(call.Context, first), UsedCols(call.Context, second)));
    if (!call.Context.Spend(static_cast<uint64_t>(rows) * cols)) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const TCalcValue x = a.At(r, c), y = b.At(r, c);
            if (x.IsError() || y.IsError()) {
                call.Fail(x.IsError() ? x.Error : y.Error);
                return false;
            }
            if (!visit(x, y)) return false;
        }
    return true;
}

TCalcValue ChiTest(TFunctionCall& call)
{
    double statistic = 0;
    const int rows = TValueGrid(call.Context, call.Args[0]).Rows();
    const int cols = TValueGrid(call.Context, call.Args[0]).Cols();
    if (!ForEachPair(call, [&](const TCalcValue& actual, const TCalcValue& expected) {
            if (!actual.IsNumber() || !expected.IsNumber()) return true;
            if (expected.Number == 0) {
                call.Fail(TCalcError::ErrDiv0);
                return false;
            }
            const double d = actual.Number - expected.Number;
            statistic += d * d / expected.Number;
            return true;
        }))
        return call.Failure();
    const double df = rows == 1 ? cols - 1.0 : cols == 1 ? rows - 1.0 : (rows - 1.0) * (cols - 1.0);
    if (df < 1) return call.Fail(TCalcError::ErrNA);
    return Result(ChiSquaredUpperTail(statistic, df));
}

TCalcValue TTest(TFunctionCall& call)
{
    double tailsArg = 0, typeArg = 0;
    if (!call.Number(2, tailsArg) || !call.Number(3, typeArg)) return call.Failure();
    const double tails = std::trunc(tailsArg), type = std::trunc(typeArg);
    if ((tails != 1 && tails != 2) || type < 1 || type > 3) return call.Fail(TCalcError::ErrNum);
    double t = 0, df = 0;
    if (type == 1) {
        std::vector<double> differences;
        if (!ForEachPair(call, [&](const TCalcValue& a, const TCalcValue& b) {
                if (a.IsNumber() && b.IsNumber()) differences.push_back(a.Number - b.Number);
                return true;
            }))
            return call.Failure();
        if (differences.size() < 2) return call.Fail(TCalcError::ErrDiv0);
        const TMoments m = MomentsOf(differences);
        t = m.Mean / std::sqrt(m.Variance / m.Count);
        df = m.Count - 1;
    } else {
        std::vector<double> first, second;
        if (!SampleOf(call, 0, first) || !SampleOf(call, 1, second)) return call.Failure();
        if (first.size() < 2 || second.size() < 2) return call.Fail(TCalcError::ErrDiv0);
        const TMoments a = MomentsOf(first), b = MomentsOf(second);
        if (type == 2) {
            df = a.Count + b.Count - 2;
            const double pooled = ((a.Count - 1) * a.Variance + (b.Count - 1) * b.Variance) / df;
            t = (a.Mean - b.Mean) / std::sqrt(pooled * (1 / a.Count + 1 / b.Count));
        } else {
            const double va = a.Variance / a.Count, vb = b.Variance / b.Count;
            t = (a.Mean - b.Mean) / std::sqrt(va + vb);
            df = (va + vb) * (va + vb) / (va * va / (a.Count - 1) + vb * vb / (b.Count - 1));
        }
    }
    if (!std::isfinite(t)) return call.Fail(TCalcError::ErrDiv0);
    return Result(tails * StudentUpperTail(std::fabs(t), df));
}

TCalcValue FTest(TFunctionCall& call)
{
    std::vector<double> first, second;
    if (!SampleOf(call, 0, first) || !SampleOf(call, 1, second)) return call.Failure();
    if (first.size() < 2 || second.size() < 2) return call.Fail(TCalcError::ErrDiv0);
    const TMoments a = MomentsOf(first), b = MomentsOf(second);
    if (a.Variance == 0 || b.Variance == 0) return call.Fail(TCalcError::ErrDiv0);
    const double upper = FisherUpperTail(a.Variance / b.Variance, a.Count - 1, b.Count - 1);
    return Result(2 * std::min(upper, 1 - upper));
}

TCalcValue ZTest(TFunctionCall& call)
{
    std::vector<double> sample;
    double x = 0, sigma = 0;
    if (!SampleOf(call, 0, sample) || !call.Number(1, x)) return call.Failure();
    if (sample.empty()) return call.Fail(TCalcError::ErrNA);
    const TMoments m = MomentsOf(sample);
    if (call.Has(2)) {
        if (!call.Number(2, sigma)) return call.Failure();
        if (sigma <= 0) return call.Fail(TCalcError::ErrNum);
    } else {
        if (sample.size() < 2 || m.Variance == 0) return call.Fail(TCalcError::ErrDiv0);
        sigma = std::sqrt(m.Variance);
    }
    return Result(NormalCdf(-(m.Mean - x) / (sigma / std::sqrt(m.Count))));
}

// CONFIDENCE and CONFIDENCE.NORM from the normal distribution, CONFIDENCE.T from Student's t.
template <bool Student>
TCalcValue Confidence(TFunctionCall& call)
{
    double alpha = 0, sd = 0, size = 0;
    if (!call.Number(0, alpha) || !call.Number(1, sd) || !call.Number(2, size)) return call.Failure();
    size = std::trunc(size);
    if (alpha <= 0 || alpha >= 1 || sd <= 0 || size < 1) return call.Fail(TCalcError::ErrNum);
    if (!Student) return Result(-NormalInverse(alpha / 2) * sd / std::sqrt(size));
    if (size == 1) return call.Fail(TCalcError::ErrDiv0);
    const auto t = StudentTwoTailedInverse(alpha, size - 1);
    return t ? Result(*t * sd / std::sqrt(size)) : call.Fail(TCalcError::ErrNum);
}

}  // namespace

void AddStatisticalTestFunctions(TFunctionTable& table)
{
    table.Add({u"CHITEST", ChiTest, 2, 2, 0b11});
    table.Add({u"CHISQ.TEST", ChiTest, 2, 2, 0b11});
    table.Add({u"TTEST", TTest, 4, 4, 0b11});
    table.Add({u"T.TEST", TTest, 4, 4, 0b11});
    table.Add({u"FTEST", FTest, 2, 2, 0b11});
    table.Add({u"F.TEST", FTest, 2, 2, 0b11});
    table.Add({u"ZTEST", ZTest, 2, 3, 0b1});
    table.Add({u"Z.TEST", ZTest, 2, 3, 0b1});
    table.Add({u"CONFIDENCE", Confidence<false>, 3, 3});
    table.Add({u"CONFIDENCE.NORM", Confidence<false>, 3, 3});
    table.Add({u"CONFIDENCE.T", Confidence<true>, 3, 3});
}

}  // namespace varnex
