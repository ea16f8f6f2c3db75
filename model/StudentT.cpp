/*
 * Computes Student's t distribution and its inverse from the regularized incomplete beta function.
 * That function is a continued fraction, evaluated on whichever side of (a + 1) / (a + b + 2) it
 * converges fast. The quantile has no closed form here, so it brackets by doubling and then
 * bisects on the distribution function.
 */
#include "model/StudentT.h"

#include <cmath>
#include <limits>

namespace tarvelin {

namespace {

// The continued fraction of I_x(a, b), evaluated by the modified Lentz method; it converges
// fast for x < (a + 1) / (a + b + 2).
double betaContinuedFraction(double x, double a, double b) {
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 1e-16;
  // Replaces near-zero denominators by 1e-300 so the Lentz recurrences never divide by zero.
  const auto guard = [](double v) { return std::abs(v) < kTiny ? kTiny : v; };
  double c = 1.0;
  double d = 1.0 / guard(1.0 - (a + b) * x / (a + 1.0));
  double h = d;
  for (int m = 1; m <= 10000; ++m) {
    const double m2 = 2.0 * m;
    const double even = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
    d = 1.0 / guard(1.0 + even * d);
    c = guard(1.0 + even / c);
    h *= d * c;
    const double odd = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
    d = 1.0 / guard(1.0 + odd * d);
    c = guard(1.0 + odd / c);
    const double step = d * c;
    h *= step;
    // Stops once a full even/odd step changes h by less than 1e-16 relative; otherwise it stops
    // after 10000 steps with the value so far.
    if (std::abs(step - 1.0) < kEpsilon) break;
  }
  return h;
}

}  // namespace

double regularizedIncompleteBeta(double x, double a, double b) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  // The prefactor x^a (1-x)^b / B(a, b) is formed in logs because the gamma functions overflow for
  // large arguments.
  const double logFront =
      std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
  const double front = std::exp(logFront);
  if (x < (a + 1.0) / (a + b + 2.0)) return front * betaContinuedFraction(x, a, b) / a;
  // Past the switch point, the symmetry I_x(a, b) = 1 - I_{1-x}(b, a) moves the fraction to its
  // fast side.
  return 1.0 - front * betaContinuedFraction(1.0 - x, b, a) / b;
}

double studentTDistribution(double t, double dof) {
  const double tail = 0.5 * regularizedIncompleteBeta(dof / (dof + t * t), dof / 2.0, 0.5);
  return t >= 0.0 ? 1.0 - tail : tail;
}

double studentTQuantile(double probability, double dof) {
  if (probability == 0.5) return 0.0;
  // Mirrors the lower half, so the search below sees only probabilities above 0.5 and positive t.
  if (probability < 0.5) return -studentTQuantile(1.0 - probability, dof);
  // Bracket, then bisect on the distribution: monotone, so the bisection cannot fail.
  double low = 0.0;
  double high = 1.0;
  while (studentTDistribution(high, dof) < probability) {
    low = high;
    high *= 2.0;
    // Returns infinity when no finite t reaches the probability.
    if (!std::isfinite(high)) return high;
  }
  // Stops when the bracket is within a few ulps of high, or after 200 halvings.
  for (int i = 0; i < 200 && high - low > 4.0 * std::numeric_limits<double>::epsilon() * high;
       ++i) {
    const double mid = 0.5 * (low + high);
    (studentTDistribution(mid, dof) < probability ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

}  // namespace tarvelin
