// Cumulative distributions and their inverses shared by the distribution and the test functions.
#pragma once
#include <optional>

namespace varnex {

// Student's t: the probability of a value above t (t >= 0), and the t >= 0 whose two tails together
// hold p (0 < p <= 1). Degrees of freedom need not be whole.
double StudentUpperTail(double t, double df);
std::optional<double> StudentTwoTailedInverse(double p, double df);
// F: the probability of a value above x (x >= 0).
double FisherUpperTail(double x, double df1, double df2);
// Chi-squared: the probability of a value above x (x >= 0).
double ChiSquaredUpperTail(double x, double df);

}  // namespace varnex
