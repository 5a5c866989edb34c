// Statistical distributions: densities, cumulative probabilities and their inverses.
#include <cmath>

#include "calc/distributions.h"
#include "calc/function_table.h"
#include "calc/special_functions.h"

namespace varnex {

namespace {

// A finite result, or #NUM! for an overflow or a value that is not a number.
TCalcValue Result(double v)
{
    return std::isfinite(v) ? TCalcValue::MakeNumber(v) : TCalcValue::MakeError(TCalcError::ErrNum);
}

TCalcValue NumError() { return TCalcValue::MakeError(TCalcError::ErrNum); }

// Reads the first N arguments as numbers.
template <size_t N>
bool Numbers(TFunctionCall& call, double (&out)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (!call.Number(static_cast<int>(i), out[i])) return false;
    return true;
}

// Whether the argument at index asks for the cumulative distribution (a flag given with the others).
bool Cumulative(TFunctionCall& call, int index, bool& out) { return call.Boolean(index, out, false); }

// Logarithm of the binomial coefficient n over k.
double LogChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

// Normal family ---------------------------------------------------------------------------------------

TCalcValue NormalAt(double x, double mean, double sd, bool cumulative)
{
    if (sd <= 0) return NumError();
    const double z = (x - mean) / sd;
    return Result(cumulative ? NormalCdf(z) : NormalDensity(z) / sd);
}

TCalcValue NormDist(TFunctionCall& call)
{
    double v[3];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 3, cumulative)) return call.Failure();
    return NormalAt(v[0], v[1], v[2], cumulative);
}

TCalcValue NormSDist(TFunctionCall& call)
{
    double z = 0;
    if (!call.Number(0, z)) return call.Failure();
    return Result(NormalCdf(z));
}

TCalcValue NormSDistNew(TFunctionCall& call)
{
    double z = 0;
    bool cumulative = false;
    if (!call.Number(0, z) || !Cumulative(call, 1, cumulative)) return call.Failure();
    return NormalAt(z, 0, 1, cumulative);
}

TCalcValue NormInv(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    if (v[0] <= 0 || v[0] >= 1 || v[2] <= 0) return NumError();
    return Result(v[1] + v[2] * NormalInverse(v[0]));
}

TCalcValue NormSInv(TFunctionCall& call)
{
    double p = 0;
    if (!call.Number(0, p)) return call.Failure();
    if (p <= 0 || p >= 1) return NumError();
    return Result(NormalInverse(p));
}

TCalcValue Phi(TFunctionCall& call)
{
    double z = 0;
    if (!call.Number(0, z)) return call.Failure();
    return Result(NormalDensity(z));
}

TCalcValue Gauss(TFunctionCall& call)
{
    double z = 0;
    if (!call.Number(0, z)) return call.Failure();
    return Result(0.5 * std::erf(z / M_SQRT2));
}

TCalcValue Standardize(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    if (v[2] <= 0) return NumError();
    return Result((v[0] - v[1]) / v[2]);
}

TCalcValue LogNormalAt(double x, double mean, double sd, bool cumulative)
{
    if (x <= 0 || sd <= 0) return NumError();
    const double z = (std::log(x) - mean) / sd;
    return Result(cumulative ? NormalCdf(z) : NormalDensity(z) / (x * sd));
}

TCalcValue LogNormDist(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    return LogNormalAt(v[0], v[1], v[2], true);
}

TCalcValue LogNormDistNew(TFunctionCall& call)
{
    double v[3];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 3, cumulative)) return call.Failure();
    return LogNormalAt(v[0], v[1], v[2], cumulative);
}

TCalcValue LogInv(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    if (v[0] <= 0 || v[0] >= 1 || v[2] <= 0) return NumError();
    return Result(std::exp(v[1] + v[2] * NormalInverse(v[0])));
}

// Exponential and Weibull ------------------------------------------------------------------------------

TCalcValue ExponDist(TFunctionCall& call)
{
    double v[2];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 2, cumulative)) return call.Failure();
    const double x = v[0], lambda = v[1];
    if (x < 0 || lambda <= 0) return NumError();
    return Result(cumulative ? -std::expm1(-lambda * x) : lambda * std::exp(-lambda * x));
}

TCalcValue Weibull(TFunctionCall& call)
{
    double v[3];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 3, cumulative)) return call.Failure();
    const double x = v[0], alpha = v[1], beta = v[2];
    if (x < 0 || alpha <= 0 || beta <= 0) return NumError();
    const double power = std::pow(x / beta, alpha);
    if (cumulative) return Result(-std::expm1(-power));
    return Result(alpha / beta * std::pow(x / beta, alpha - 1) * std::exp(-power));
}

// Discrete distributions -------------------------------------------------------------------------------

TCalcValue Poisson(TFunctionCall& call)
{
    double v[2];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 2, cumulative)) return call.Failure();
    const double x = std::trunc(v[0]), mean = v[1];
    if (x < 0 || mean < 0) return NumError();
    if (mean == 0) return Result(cumulative || x == 0 ? 1 : 0);
    if (cumulative) return Result(GammaQ(x + 1, mean));
    return Result(std::exp(x * std::log(mean) - mean - std::lgamma(x + 1)));
}

// Probability of exactly s successes in n trials.
double BinomialDensity(double s, double n, double p)
{
    if (p == 0) return s == 0 ? 1 : 0;
    if (p == 1) return s == n ? 1 : 0;
    return std::exp(LogChoose(n, s) + s * std::log(p) + (n - s) * std::log1p(-p));
}

// Probability of at most s successes in n trials.
double BinomialCdf(double s, double n, double p)
{
    if (s >= n) return 1;
    if (p == 0) return 1;
    if (p == 1) return 0;
    return BetaRegularized(1 - p, n - s, s + 1);
}

TCalcValue BinomDist(TFunctionCall& call)
{
    double v[3];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 3, cumulative)) return call.Failure();
    const double s = std::trunc(v[0]), n = std::trunc(v[1]), p = v[2];
    if (s < 0 || s > n || p < 0 || p > 1) return NumError();
    return Result(cumulative ? BinomialCdf(s, n, p) : BinomialDensity(s, n, p));
}

TCalcValue CritBinom(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    const double n = std::trunc(v[0]), p = v[1], alpha = v[2];
    if (n < 0 || n > 9.0e15 || p < 0 || p > 1 || alpha < 0 || alpha > 1) return NumError();
    // The smallest s whose cumulative probability reaches alpha, by halving [0, n]: at most 54 steps.
    double low = 0, high = n;
    while (low < high) {
        const double mid = std::floor(low + (high - low) / 2);
        if (BinomialCdf(mid, n, p) >= alpha) high = mid;
        else low = mid + 1;
    }
    return Result(low);
}

TCalcValue NegBinomAt(double f, double s, double p, bool cumulative)
{
    f = std::trunc(f);
    s = std::trunc(s);
    if (f < 0 || s < 1 || p < 0 || p > 1) return NumError();
    if (cumulative) return Result(BetaRegularized(p, s, f + 1));
    if (p == 0) return Result(0);
    if (p == 1) return Result(f == 0 ? 1 : 0);
    return Result(std::exp(LogChoose(f + s - 1, s - 1) + s * std::log(p) + f * std::log1p(-p)));
}

TCalcValue NegBinomDist(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    return NegBinomAt(v[0], v[1], v[2], false);
}

TCalcValue NegBinomDistNew(TFunctionCall& call)
{
    double v[3];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 3, cumulative)) return call.Failure();
    return NegBinomAt(v[0], v[1], v[2], cumulative);
}

// Probability of s successes in a sample of n drawn without replacement from N holding M successes.
TCalcValue HypGeomAt(TFunctionCall& call, double s, double n, double m, double total, bool cumulative)
{
    s = std::trunc(s);
    n = std::trunc(n);
    m = std::trunc(m);
    total = std::trunc(total);
    if (total <= 0 || n <= 0 || n > total || m <= 0 || m > total) return NumError();
    const double lowest = std::max(0.0, n - total + m);
    if (s < lowest || s > std::min(n, m)) return NumError();
    auto density = [&](double k) {
        return std::exp(LogChoose(m, k) + LogChoose(total - m, n - k) - LogChoose(total, n));
    };
    if (!cumulative) return Result(density(s));
    if (!call.Context.Spend(static_cast<uint64_t>(s - lowest) + 1)) return NumError();
    double sum = 0;
    for (double k = lowest; k <= s; ++k) sum += density(k);
    return Result(std::min(sum, 1.0));
}

TCalcValue HypGeomDist(TFunctionCall& call)
{
    double v[4];
    if (!Numbers(call, v)) return call.Failure();
    return HypGeomAt(call, v[0], v[1], v[2], v[3], false);
}

TCalcValue HypGeomDistNew(TFunctionCall& call)
{
    double v[4];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 4, cumulative)) return call.Failure();
    return HypGeomAt(call, v[0], v[1], v[2], v[3], cumulative);
}

// Gamma and beta ---------------------------------------------------------------------------------------

TCalcValue GammaDist(TFunctionCall& call)
{
    double v[3];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 3, cumulative)) return call.Failure();
    const double x = v[0], alpha = v[1], beta = v[2];
    if (x < 0 || alpha <= 0 || beta <= 0) return NumError();
    if (cumulative) return Result(GammaP(alpha, x / beta));
    if (x == 0) return alpha == 1 ? Result(1 / beta) : alpha < 1 ? NumError() : Result(0);
    return Result(std::exp((alpha - 1) * std::log(x) - x / beta - alpha * std::log(beta) - std::lgamma(alpha)));
}

TCalcValue GammaInv(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    const double p = v[0], alpha = v[1], beta = v[2];
    if (p < 0 || p >= 1 || alpha <= 0 || beta <= 0) return NumError();
    if (p == 0) return Result(0);
    const auto x = InvertMonotone([alpha](double x) { return GammaP(alpha, x); }, p, 0, std::max(1.0, alpha));
    return x ? Result(*x * beta) : NumError();
}

TCalcValue GammaLn(TFunctionCall& call)
{
    double x = 0;
    if (!call.Number(0, x)) return call.Failure();
    if (x <= 0) return NumError();
    return Result(std::lgamma(x));
}

TCalcValue Gamma(TFunctionCall& call)
{
    double x = 0;
    if (!call.Number(0, x)) return call.Failure();
    if (x <= 0 && x == std::trunc(x)) return NumError();
    return Result(std::tgamma(x));
}

// The beta distribution's arguments after x or p: alpha, beta and the optional bounds A and B at
// firstBound.
bool BetaShape(TFunctionCall& call, int firstBound, double& alpha, double& beta, double& low, double& high)
{
    return call.Number(1, alpha) && call.Number(2, beta) && call.Number(firstBound, low, 0) &&
           call.Number(firstBound + 1, high, 1);
}

TCalcValue BetaAt(double x, double alpha, double beta, double low, double high, bool cumulative)
{
    if (alpha <= 0 || beta <= 0 || x < low || x > high || low >= high) return NumError();
    const double y = (x - low) / (high - low);
    if (cumulative) return Result(BetaRegularized(y, alpha, beta));
    if ((y == 0 && alpha < 1) || (y == 1 && beta < 1)) return NumError();
    const double logDensity = (alpha - 1) * std::log(y) + (beta - 1) * std::log1p(-y) - LogBeta(alpha, beta);
    return Result(std::exp(logDensity) / (high - low));
}

TCalcValue BetaDist(TFunctionCall& call)
{
    double x = 0, alpha = 0, beta = 0, low = 0, high = 1;
    if (!call.Number(0, x) || !BetaShape(call, 3, alpha, beta, low, high)) return call.Failure();
    return BetaAt(x, alpha, beta, low, high, true);
}

TCalcValue BetaDistNew(TFunctionCall& call)
{
    double x = 0, alpha = 0, beta = 0, low = 0, high = 1;
    bool cumulative = false;
    if (!call.Number(0, x) || !Cumulative(call, 3, cumulative) || !BetaShape(call, 4, alpha, beta, low, high))
        return call.Failure();
    return BetaAt(x, alpha, beta, low, high, cumulative);
}

TCalcValue BetaInv(TFunctionCall& call)
{
    double p = 0, alpha = 0, beta = 0, low = 0, high = 1;
    if (!call.Number(0, p) || !BetaShape(call, 3, alpha, beta, low, high)) return call.Failure();
    if (p <= 0 || p > 1 || alpha <= 0 || beta <= 0 || low >= high) return NumError();
    const auto y = InvertMonotone([&](double y) { return BetaRegularized(y, alpha, beta); }, p, 0, 1);
    return y ? Result(low + *y * (high - low)) : NumError();
}

// Chi-squared, t and F ---------------------------------------------------------------------------------

// Degrees of freedom: whole, from 1 to 10^10.
bool DegreesOfFreedom(double& df)
{
    df = std::trunc(df);
    return df >= 1 && df < 1e10;
}

TCalcValue ChiDist(TFunctionCall& call)
{
    double v[2];
    if (!Numbers(call, v)) return call.Failure();
    if (v[0] < 0 || !DegreesOfFreedom(v[1])) return NumError();
    return Result(ChiSquaredUpperTail(v[0], v[1]));
}

TCalcValue ChiSqDist(TFunctionCall& call)
{
    double v[2];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 2, cumulative)) return call.Failure();
    const double x = v[0];
    double df = v[1];
    if (x < 0 || !DegreesOfFreedom(df)) return NumError();
    if (cumulative) return Result(GammaP(df / 2, x / 2));
    if (x == 0) return df == 2 ? Result(0.5) : df < 2 ? NumError() : Result(0);
    return Result(std::exp((df / 2 - 1) * std::log(x) - x / 2 - df / 2 * M_LN2 - std::lgamma(df / 2)));
}

// CHIINV and CHISQ.INV.RT invert the upper tail, CHISQ.INV the lower one.
template <bool Upper>
TCalcValue ChiInv(TFunctionCall& call)
{
    double v[2];
    if (!Numbers(call, v)) return call.Failure();
    double p = v[0], df = v[1];
    if (p < 0 || p > 1 || !DegreesOfFreedom(df)) return NumError();
    if (p == (Upper ? 1 : 0)) return Result(0);
    const auto x = Upper ? InvertMonotone([df](double x) { return ChiSquaredUpperTail(x, df); }, p, 0, df, true)
                         : InvertMonotone([df](double x) { return GammaP(df / 2, x / 2); }, p, 0, df);
    return x ? Result(*x) : NumError();
}

TCalcValue TDist(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    const double x = v[0], tails = std::trunc(v[2]);
    double df = v[1];
    if (x < 0 || !DegreesOfFreedom(df) || (tails != 1 && tails != 2)) return NumError();
    return Result(tails * StudentUpperTail(x, df));
}

TCalcValue TDistNew(TFunctionCall& call)
{
    double v[2];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 2, cumulative)) return call.Failure();
    const double t = v[0];
    double df = v[1];
    if (!DegreesOfFreedom(df)) return NumError();
    if (cumulative) return Result(t < 0 ? StudentUpperTail(-t, df) : 1 - StudentUpperTail(t, df));
    const double logDensity = std::lgamma((df + 1) / 2) - std::lgamma(df / 2) - 0.5 * std::log(df * M_PI) -
                              (df + 1) / 2 * std::log1p(t * t / df);
    return Result(std::exp(logDensity));
}

// T.DIST.2T (both tails, t >= 0) and T.DIST.RT (the right tail).
template <bool TwoTailed>
TCalcValue TDistTail(TFunctionCall& call)
{
    double v[2];
    if (!Numbers(call, v)) return call.Failure();
    const double t = v[0];
    double df = v[1];
    if (!DegreesOfFreedom(df) || (TwoTailed && t < 0)) return NumError();
    if (TwoTailed) return Result(2 * StudentUpperTail(t, df));
    return Result(t < 0 ? 1 - StudentUpperTail(-t, df) : StudentUpperTail(t, df));
}

// TINV and T.INV.2T take the two tails' probability, T.INV the left tail's.
template <bool TwoTailed>
TCalcValue TInv(TFunctionCall& call)
{
    double v[2];
    if (!Numbers(call, v)) return call.Failure();
    const double p = v[0];
    double df = v[1];
    if (!DegreesOfFreedom(df) || p <= 0 || (TwoTailed ? p > 1 : p >= 1)) return NumError();
    if (TwoTailed) {
        const auto t = StudentTwoTailedInverse(p, df);
        return t ? Result(*t) : NumError();
    }
    if (p == 0.5) return Result(0);
    const auto t = StudentTwoTailedInverse(p < 0.5 ? 2 * p : 2 * (1 - p), df);
    return t ? Result(p < 0.5 ? -*t : *t) : NumError();
}

bool FDegrees(double& df1, double& df2) { return DegreesOfFreedom(df1) && DegreesOfFreedom(df2); }

TCalcValue FDist(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    if (v[0] < 0 || !FDegrees(v[1], v[2])) return NumError();
    return Result(FisherUpperTail(v[0], v[1], v[2]));
}

TCalcValue FDistNew(TFunctionCall& call)
{
    double v[3];
    bool cumulative = false;
    if (!Numbers(call, v) || !Cumulative(call, 3, cumulative)) return call.Failure();
    const double x = v[0];
    double d1 = v[1], d2 = v[2];
    if (x < 0 || !FDegrees(d1, d2)) return NumError();
    if (cumulative) return Result(BetaRegularized(d1 * x / (d1 * x + d2), d1 / 2, d2 / 2));
    if (x == 0) return d1 == 2 ? Result(1) : d1 < 2 ? NumError() : Result(0);
    const double logDensity = 0.5 * (d1 * std::log(d1 * x) + d2 * std::log(d2) - (d1 + d2) * std::log(d1 * x + d2)) -
                              std::log(x) - LogBeta(d1 / 2, d2 / 2);
    return Result(std::exp(logDensity));
}

// FINV and F.INV.RT invert the upper tail, F.INV the lower one.
template <bool Upper>
TCalcValue FInv(TFunctionCall& call)
{
    double v[3];
    if (!Numbers(call, v)) return call.Failure();
    const double p = v[0];
    double d1 = v[1], d2 = v[2];
    if (p < 0 || p > 1 || !FDegrees(d1, d2)) return NumError();
    if (p == (Upper ? 1 : 0)) return Result(0);
    const auto upper = [&](double x) { return FisherUpperTail(x, d1, d2); };
    const auto x = InvertMonotone(upper, Upper ? p : 1 - p, 0, 1, true);
    return x ? Result(*x) : NumError();
}

// Fisher transformation ---------------------------------------------------------------------------------

TCalcValue Fisher(TFunctionCall& call)
{
    double x = 0;
    if (!call.Number(0, x)) return call.Failure();
    if (x <= -1 || x >= 1) return NumError();
    return Result(std::atanh(x));
}

TCalcValue FisherInv(TFunctionCall& call)
{
    double y = 0;
    if (!call.Number(0, y)) return call.Failure();
    return Result(std::tanh(y));
}

}  // namespace

void AddDistributionFunctions(TFunctionTable& table)
{
    table.Add({u"NORMDIST", NormDist, 4, 4});
    table.Add({u"NORM.DIST", NormDist, 4, 4});
    table.Add({u"NORMSDIST", NormSDist, 1, 1});
    table.Add({u"NORM.S.DIST", NormSDistNew, 2, 2});
    table.Add({u"NORMINV", NormInv, 3, 3});
    table.Add({u"NORM.INV", NormInv, 3, 3});
    table.Add({u"NORMSINV", NormSInv, 1, 1});
    table.Add({u"NORM.S.INV", NormSInv, 1, 1});
    table.Add({u"PHI", Phi, 1, 1});
    table.Add({u"GAUSS", Gauss, 1, 1});
    table.Add({u"STANDARDIZE", Standardize, 3, 3});
    table.Add({u"LOGNORMDIST", LogNormDist, 3, 3});
    table.Add({u"LOGNORM.DIST", LogNormDistNew, 4, 4});
    table.Add({u"LOGINV", LogInv, 3, 3});
    table.Add({u"LOGNORM.INV", LogInv, 3, 3});
    table.Add({u"EXPONDIST", ExponDist, 3, 3});
    table.Add({u"EXPON.DIST", ExponDist, 3, 3});
    table.Add({u"WEIBULL", Weibull, 4, 4});
    table.Add({u"WEIBULL.DIST", Weibull, 4, 4});
    table.Add({u"POISSON", Poisson, 3, 3});
    table.Add({u"POISSON.DIST", Poisson, 3, 3});
    table.Add({u"BINOMDIST", BinomDist, 4, 4});
    table.Add({u"BINOM.DIST", BinomDist, 4, 4});
    table.Add({u"CRITBINOM", CritBinom, 3, 3});
    table.Add({u"BINOM.INV", CritBinom, 3, 3});
    table.Add({u"NEGBINOMDIST", NegBinomDist, 3, 3});
    table.Add({u"NEGBINOM.DIST", NegBinomDistNew, 4, 4});
    table.Add({u"HYPGEOMDIST", HypGeomDist, 4, 4});
    table.Add({u"HYPGEOM.DIST", HypGeomDistNew, 5, 5});
    table.Add({u"GAMMADIST", GammaDist, 4, 4});
    table.Add({u"GAMMA.DIST", GammaDist, 4, 4});
    table.Add({u"GAMMAINV", GammaInv, 3, 3});
    table.Add({u"GAMMA.INV", GammaInv, 3, 3});
    table.Add({u"GAMMALN", GammaLn, 1, 1});
    table.Add({u"GAMMALN.PRECISE", GammaLn, 1, 1});
    table.Add({u"GAMMA", Gamma, 1, 1});
    table.Add({u"BETADIST", BetaDist, 3, 5});
    table.Add({u"BETA.DIST", BetaDistNew, 4, 6});
    table.Add({u"BETAINV", BetaInv, 3, 5});
    table.Add({u"BETA.INV", BetaInv, 3, 5});
    table.Add({u"CHIDIST", ChiDist, 2, 2});
    table.Add({u"CHISQ.DIST.RT", ChiDist, 2, 2});
    table.Add({u"CHISQ.DIST", ChiSqDist, 3, 3});
    table.Add({u"CHIINV", ChiInv<true>, 2, 2});
    table.Add({u"CHISQ.INV.RT", ChiInv<true>, 2, 2});
    table.Add({u"CHISQ.INV", ChiInv<false>, 2, 2});
    table.Add({u"TDIST", TDist, 3, 3});
    table.Add({u"T.DIST", TDistNew, 3, 3});
    table.Add({u"T.DIST.2T", TDistTail<true>, 2, 2});
    table.Add({u"T.DIST.RT", TDistTail<false>, 2, 2});
    table.Add({u"TINV", TInv<true>, 2, 2});
    table.Add({u"T.INV.2T", TInv<true>, 2, 2});
    table.Add({u"T.INV", TInv<false>, 2, 2});
    table.Add({u"FDIST", FDist, 3, 3});
    table.Add({u"F.DIST.RT", FDist, 3, 3});
    table.Add({u"F.DIST", FDistNew, 4, 4});
    table.Add({u"FINV", FInv<true>, 3, 3});
    table.Add({u"F.INV.RT", FInv<true>, 3, 3});
    table.Add({u"F.INV", FInv<false>, 3, 3});
    table.Add({u"FISHER", Fisher, 1, 1});
    table.Add({u"FISHERINV", FisherInv, 1, 1});
}

}  // namespace varnex
