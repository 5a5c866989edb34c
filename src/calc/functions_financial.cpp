// Financial functions: annuities, cash flows and depreciation.
#include <cmath>
#include <vector>

#include "calc/function_table.h"

namespace varnex {

namespace {

TCalcValue Result(TFunctionCall& call, double value)
{
    if (!std::isfinite(value)) return call.Fail(TCalcError::ErrNum);
    return TCalcValue::MakeNumber(value);
}

// The annuity relation fv + pv·(1+r)^n + pmt·(1+r·type)·((1+r)^n − 1)/r = 0 solved for each unknown.
double FutureValue(double rate, double nper, double pmt, double pv, bool begin)
{
    if (rate == 0) return -(pv + pmt * nper);
    const double g = std::pow(1 + rate, nper);
    return -(pv * g + pmt * (1 + rate * begin) * (g - 1) / rate);
}

double Payment(double rate, double nper, double pv, double fv, bool begin)
{
    if (rate == 0) return -(pv + fv) / nper;
    const double g = std::pow(1 + rate, nper);
    return -(fv + pv * g) * rate / ((1 + rate * begin) * (g - 1));
}

TCalcValue Pmt(TFunctionCall& call)
{
    double rate = 0, nper = 0, pv = 0, fv = 0, type = 0;
    if (!call.Number(0, rate) || !call.Number(1, nper) || !call.Number(2, pv) || !call.Number(3, fv, 0) ||
        !call.Number(4, type, 0))
        return call.Failure();
    if (nper == 0) return call.Fail(TCalcError::ErrNum);
    return Result(call, Payment(rate, nper, pv, fv, type != 0));
}

TCalcValue Fv(TFunctionCall& call)
{
    double rate = 0, nper = 0, pmt = 0, pv = 0, type = 0;
    if (!call.Number(0, rate) || !call.Number(1, nper) || !call.Number(2, pmt) || !call.Number(3, pv, 0) ||
        !call.Number(4, type, 0))
        return call.Failure();
    return Result(call, FutureValue(rate, nper, pmt, pv, type != 0));
}

TCalcValue Pv(TFunctionCall& call)
{
    double rate = 0, nper = 0, pmt = 0, fv = 0, type = 0;
    if (!call.Number(0, rate) || !call.Number(1, nper) || !call.Number(2, pmt) || !call.Number(3, fv, 0) ||
        !call.Number(4, type, 0))
        return call.Failure();
    if (rate == 0) return Result(call, -(fv + pmt * nper));
    const double g = std::pow(1 + rate, nper);
    return Result(call, -(fv + pmt * (1 + rate * (type != 0)) * (g - 1) / rate) / g);
}

TCalcValue Nper(TFunctionCall& call)
{
    double rate = 0, pmt = 0, pv = 0, fv = 0, type = 0;
    if (!call.Number(0, rate) || !call.Number(1, pmt) || !call.Number(2, pv) || !call.Number(3, fv, 0) ||
        !call.Number(4, type, 0))
        return call.Failure();
    if (rate == 0) {
        if (pmt == 0) return call.Fail(TCalcError::ErrNum);
        return Result(call, -(pv + fv) / pmt);
    }
    const double k = pmt * (1 + rate * (type != 0)) / rate;
    const double ratio = (k - fv) / (k + pv);
    if (ratio <= 0) return call.Fail(TCalcError::ErrNum);
    return Result(call, std::log(ratio) / std::log(1 + rate));
}

// Interest part of payment `per` (IPMT), and the principal part (PPMT).
double InterestPart(double rate, double per, double nper, double pv, double fv, bool begin)
{
    const double pmt = Payment(rate, nper, pv, fv, begin);
    if (!begin) return FutureValue(rate, per - 1, pmt, pv, false) * rate;
    if (per == 1) return 0;
    return (FutureValue(rate, per - 2, pmt, pv, true) - pmt) * rate;
}

template <bool Principal>
TCalcValue PaymentPart(TFunctionCall& call)
{
    double rate = 0, per = 0, nper = 0, pv = 0, fv = 0, type = 0;
    if (!call.Number(0, rate) || !call.Number(1, per) || !call.Number(2, nper) || !call.Number(3, pv) ||
        !call.Number(4, fv, 0) || !call.Number(5, type, 0))
        return call.Failure();
    if (per < 1 || per > nper || nper <= 0) return call.Fail(TCalcError::ErrNum);
    const bool begin = type != 0;
    const double interest = InterestPart(rate, per, nper, pv, fv, begin);
    if (!Principal) return Result(call, interest);
    return Result(call, Payment(rate, nper, pv, fv, begin) - interest);
}

TCalcValue Npv(TFunctionCall& call)
{
    double rate = 0;
    if (!call.Number(0, rate)) return call.Failure();
    if (rate == -1) return call.Fail(TCalcError::ErrDiv0);
    TFunctionCall flows(call.Context, call.Args.subspan(1));
    double npv = 0, factor = 1;
    if (!flows.ForEachNumber([&](double v) {
            factor *= 1 + rate;
            npv += v / factor;
        }))
        return flows.Failure();
    return Result(call, npv);
}

// Newton's method with a bounded number of steps.
template <class F, class D>
bool SolveRate(F&& f, D&& derivative, double& rate)
{
    for (int i = 0; i < 100; ++i) {
        const double y = f(rate), dy = derivative(rate);
        if (!std::isfinite(y) || !std::isfinite(dy) || dy == 0) return false;
        const double next = rate - y / dy;
        if (next <= -1) return false;
        if (std::fabs(next - rate) < 1e-10 * std::max(1.0, std::fabs(rate))) {
            rate = next;
            return true;
        }
        rate = next;
    }
    return false;
}

TCalcValue Irr(TFunctionCall& call)
{
    std::vector<double> flows;
    TFunctionCall values(call.Context, call.Args.subspan(0, 1));
    if (!values.ForEachNumber([&](double v) { flows.push_back(v); })) return values.Failure();
    double rate = 0.1;
    if (!call.Number(1, rate, 0.1)) return call.Failure();
    auto f = [&](double r) {
        double s = 0, g = 1;
        for (double v : flows) {
            s += v / g;
            g *= 1 + r;
        }
        return s;
    };
    auto d = [&](double r) {
        double s = 0, g = 1 + r;
        for (size_t i = 1; i < flows.size(); ++i) {
            s -= static_cast<double>(i) * flows[i] / (g * std::pow(1 + r, static_cast<double>(i)));
        }
        return s;
    };
    if (flows.size() < 2 || !SolveRate(f, d, rate)) return call.Fail(TCalcError::ErrNum);
    return Result(call, rate);
}

TCalcValue Rate(TFunctionCall& call)
{
    double nper = 0, pmt = 0, pv = 0, fv = 0, type = 0, guess = 0.1;
    if (!call.Number(0, nper) || !call.Number(1, pmt) || !call.Number(2, pv) || !call.Number(3, fv, 0) ||
        !call.Number(4, type, 0) || !call.Number(5, guess, 0.1))
        return call.Failure();
    const bool begin = type != 0;
    auto f = [&](double r) {
        if (std::fabs(r) < 1e-12) return pv + pmt * nper + fv;
        const double g = std::pow(1 + r, nper);
        return pv * g + pmt * (1 + r * begin) * (g - 1) / r + fv;
    };
    auto d = [&](double r) {
        const double h = 1e-7 * std::max(1.0, std::fabs(r));
        return (f(r + h) - f(r - h)) / (2 * h);
    };
    double rate = guess;
    if (nper <= 0 || !SolveRate(f, d, rate)) return call.Fail(TCalcError::ErrNum);
    return Result(call, rate);
}

TCalcValue Sln(TFunctionCall& call)
{
    double cost = 0, salvage = 0, life = 0;
    if (!call.Number(0, cost) || !call.Number(1, salvage) || !call.Number(2, life)) return call.Failure();
    if (life == 0) return call.Fail(TCalcError::ErrDiv0);
    return Result(call, (cost - salvage) / life);
}

TCalcValue Syd(TFunctionCall& call)
{
    double cost = 0, salvage = 0, life = 0, per = 0;
    if (!call.Number(0, cost) || !call.Number(1, salvage) || !call.Number(2, life) || !call.Number(3, per))
        return call.Failure();
    if (life <= 0 || per < 1 || per > life) return call.Fail(TCalcError::ErrNum);
    return Result(call, (cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

// Fixed-declining balance with the rate rounded to three places.
TCalcValue Db(TFunctionCall& call)
{
    double cost = 0, salvage = 0, life = 0, period = 0, month = 12;
    if (!call.Number(0, cost) || !call.Number(1, salvage) || !call.Number(2, life) || !call.Number(3, period) ||
        !call.Number(4, month, 12))
        return call.Failure();
    if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || month < 1 || month > 12 || period > life + 1 ||
        life > 10000)
        return call.Fail(TCalcError::ErrNum);
    if (cost == 0) return TCalcValue::MakeNumber(0);
    const double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
    double total = cost * rate * month / 12;
    if (period == 1) return Result(call, total);
    double dep = 0;
    for (int p = 2; p <= static_cast<int>(period); ++p) {
        dep = p == static_cast<int>(life) + 1 ? (cost - total) * rate * (12 - month) / 12 : (cost - total) * rate;
        total += dep;
    }
    return Result(call, dep);
}

// Double-declining balance, never below the salvage value.
TCalcValue Ddb(TFunctionCall& call)
{
    double cost = 0, salvage = 0, life = 0, period = 0, factor = 2;
    if (!call.Number(0, cost) || !call.Number(1, salvage) || !call.Number(2, life) || !call.Number(3, period) ||
        !call.Number(4, factor, 2))
        return call.Failure();
    if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || period > life || factor <= 0 || life > 100000)
        return call.Fail(TCalcError::ErrNum);
    double value = cost, dep = 0;
    for (int p = 1; p <= static_cast<int>(std::ceil(period)); ++p) {
        dep = std::min(value * factor / life, std::max(0.0, value - salvage));
        value -= dep;
    }
    return Result(call, dep);
}

}  // namespace

void AddFinancialFunctions(TFunctionTable& table)
{
    table.Add({u"PMT", Pmt, 3, 5});
    table.Add({u"FV", Fv, 3, 5});
    table.Add({u"PV", Pv, 3, 5});
    table.Add({u"NPER", Nper, 3, 5});
    table.Add({u"IPMT", PaymentPart<false>, 4, 6});
    table.Add({u"PPMT", PaymentPart<true>, 4, 6});
    table.Add({u"NPV", Npv, 2, kManyArgs});
    table.Add({u"IRR", Irr, 1, 2, 0b1});
    table.Add({u"RATE", Rate, 3, 6});
    table.Add({u"SLN", Sln, 3, 3});
    table.Add({u"SYD", Syd, 4, 4});
    table.Add({u"DB", Db, 4, 5});
    table.Add({u"DDB", Ddb, 4, 5});
}

}  // namespace varnex
