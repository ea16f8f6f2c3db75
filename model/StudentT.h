// Student's t distribution: what the 95% intervals of the fit report need.
#pragma once

namespace tarvelin {

// The regularized incomplete beta function I_x(a, b), a, b > 0, 0 <= x <= 1.
double regularizedIncompleteBeta(double x, double a, double b);

// P(T <= t) for T with `dof` > 0 degrees of freedom.
double studentTDistribution(double t, double dof);

// The t with P(T <= t) = probability, 0 < probability < 1, dof > 0.
double studentTQuantile(double probability, double dof);

}  // namespace tarvelin
