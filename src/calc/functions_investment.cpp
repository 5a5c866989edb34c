// Investment functions beside the annuity ones: MIRR, ISPMT and VDB.
#include <cmath>
#include <vector>

#include "calc/function_table.h"

namespace varnex {

namespace {

TCalcValue Result(double v)
{
    return std::isfinite(v) ? TCalcValue::MakeNumber(v) : TCalcValue::MakeError(TCalcError::ErrNum);
}

TCalcValue Mirr(TFunctionCall& call)
{
    std::vector<double> values;
    TFunctionCall first(call.Context, call.Args.subspan(0, 1));
    if (!first.ForEachNumber([&](double v) { values.push_back(v); })) return first.Failure();
    double financeRate = 0, reinvestRate = 0;
    if (!call.Number(1, financeRate) || !call.Number(2, reinvestRate)) return call.Failure();
    // The outflows discounted at the finance rate, the inflows carried forward at the reinvestment rate.
    double outflows = 0, inflows = 0;
    const double n = static_cast<double>(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        if (v < 0) outflows += v / std::pow(1 + financeRate, static_cast<double>(i));
        else inflows += v * std::pow(1 + reinvestRate, n - 1 - static_cast<double>(i));
    }
    if (outflows == 0 || inflows == 0) return call.Fail(TCalcError::ErrDiv0);
    return Result(std::pow(-inflows / outflows, 1 / (n - 1)) - 1);
}

TCalcValue Ispmt(TFunctionCall& call)
{
    double rate = 0, per = 0, nper = 0, pv = 0;
    if (!call.Number(0, rate) || !call.Number(1, per) || !call.Number(2, nper) || !call.Number(3, pv))
        return call.Failure();
    if (nper == 0) return call.Fail(TCalcError::ErrDiv0);
    return Result(pv * rate * (per / nper - 1));
}

// Depreciation of each whole period by the declining balance at `factor`, switching to straight-line
// over the remaining life once that gives more (unless noSwitch).
double PeriodDepreciation(double& balance, double salvage, double life, double period, double factor, bool noSwitch)
{
    double declining = std::min(balance * factor / life, std::max(0.0, balance - salvage));
    if (!noSwitch) {
        const double remaining = life - (period - 1);
        const double straight = remaining > 0 ? (balance - salvage) / remaining : 0;
        if (straight > declining) declining = std::max(0.0, straight);
    }
    balance -= declining;
    return declining;
}

TCalcValue Vdb(TFunctionCall& call)
{
    double cost = 0, salvage = 0, life = 0, start = 0, end = 0, factor = 2;
    bool noSwitch = false;
    if (!call.Number(0, cost) || !call.Number(1, salvage) || !call.Number(2, life) || !call.Number(3, start) ||
        !call.Number(4, end) || !call.Number(5, factor, 2) || !call.Boolean(6, noSwitch, false))
        return call.Failure();
    if (cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start || end > life || factor <= 0)
        return call.Fail(TCalcError::ErrNum);
    const double periods = std::ceil(end);
    if (!call.Context.Spend(static_cast<uint64_t>(periods) + 1)) return call.Fail(TCalcError::ErrNum);
    // Periods partly inside [start, end] count in proportion.
    double balance = cost, total = 0;
    for (double p = 1; p <= periods; ++p) {
        const double d = PeriodDepreciation(balance, salvage, life, p, factor, noSwitch);
        const double overlap = std::min(end, p) - std::max(start, p - 1);
        if (overlap > 0) total += d * overlap;
    }
    return Result(total);
}

}  // namespace

void AddInvestmentFunctions(TFunctionTable& table)
{
    table.Add({u"MIRR", Mirr, 3, 3, 0b1});
    table.Add({u"ISPMT", Ispmt, 4, 4});
    table.Add({u"VDB", Vdb, 5, 7});
}

}  // namespace varnex
