// The gamma, beta and normal functions the statistical distributions are built on, each to close to
// double precision and each with a fixed cap on its iterations.
#pragma once
#include <optional>

namespace varnex {

// Regularized lower and upper incomplete gamma functions P(a, x) and Q(a, x), for a > 0 and x >= 0.
double GammaP(double a, double x);
double GammaQ(double a, double x);
// Regularized incomplete beta function I_x(a, b), for a, b > 0 and 0 <= x <= 1.
double BetaRegularized(double x, double a, double b);
// Natural logarithm of the beta function B(a, b).
double LogBeta(double a, double b);

// Standard normal distribution: density, cumulative distribution, and its inverse for 0 < p < 1.
double NormalDensity(double z);
double NormalCdf(double z);
double NormalInverse(double p);

// The x in [low, high] at which a monotone function reaches target, by bisection: cdf increasing, or
// decreasing when set. The bracket's high end is doubled a fixed number of times at most while the target
// lies beyond it; nothing when it never comes within.
template <class F>
std::optional<double> InvertMonotone(F&& cdf, double target, double low, double high, bool decreasing = false)
{
    auto below = [&](double x) { return decreasing ? cdf(x) > target : cdf(x) < target; };
    for (int widen = 0; below(high); ++widen) {
        if (widen == 64) return std::nullopt;
        low = high;
        high *= 2;
    }
    for (int step = 0; step < 300 && high - low > 1e-16 * high; ++step) {
        const double mid = low + (high - low) / 2;
        if (mid <= low || mid >= high) break;
        (below(mid) ? low : high) = mid;
    }
    return low + (high - low) / 2;
}

}  // namespace varnex
