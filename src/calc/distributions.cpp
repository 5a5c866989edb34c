#include "calc/distributions.h"

#include "calc/special_functions.h"

namespace varnex {

double StudentUpperTail(double t, double df) { return 0.5 * BetaRegularized(df / (df + t * t), df / 2, 0.5); }

std::optional<double> StudentTwoTailedInverse(double p, double df)
{
    return InvertMonotone([df](double t) { return 2 * StudentUpperTail(t, df); }, p, 0, 1, true);
}

double FisherUpperTail(double x, double df1, double df2)
{
    return BetaRegularized(df2 / (df2 + df1 * x), df2 / 2, df1 / 2);
}

double ChiSquaredUpperTail(double x, double df) { return GammaQ(df / 2, x / 2); }

}  // namespace varnex
