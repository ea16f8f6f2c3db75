/*
 * Computes fit statistics from the Jacobian and residual vector at a least-squares solution.
 * Columns whose atBound entry is nonzero are dropped. The remaining Jacobian goes to
 * leastSquaresCovariance with scale s², and standard errors and correlations are read from the
 * covariance it returns. When there are no degrees of freedom, or the covariance is singular, the
 * reason is stored in unavailable and every standard error stays NaN.
 */
#include "engine/solving/FitStatistics.h"

#include <cmath>
#include <limits>

#include "numeric/LeastSquaresCovariance.h"

namespace tarvelin::engine {

FitStatistics fitStatistics(const Eigen::MatrixXd& jacobian, const Eigen::VectorXd& residuals,
                            const std::vector<int>& atBound) {
  FitStatistics s;
  const auto n = static_cast<int>(jacobian.cols());
  s.residuals = static_cast<int>(residuals.size());
  s.atBound = atBound;
  s.sumOfSquares = residuals.squaredNorm();
  std::vector<Eigen::Index> free;
  for (int i = 0; i < n; ++i) {
    // atBound must have at least one entry per Jacobian column.
    if (atBound[static_cast<std::size_t>(i)] == 0) free.push_back(i);
  }
  s.freeVariables = static_cast<int>(free.size());
  // Example: 10 residuals and 3 free variables give 7 degrees of freedom, so s = sqrt(sumOfSquares
  // / 7).
  s.degreesOfFreedom = s.residuals - s.freeVariables;
  // Prefilled with NaN, so variables at a bound, and every early return, leave NaN in their slots.
  s.standardErrors.assign(static_cast<std::size_t>(n), std::numeric_limits<double>::quiet_NaN());
  if (s.degreesOfFreedom <= 0) {
    s.unavailable = "no degrees of freedom: " + std::to_string(s.residuals) + " residual(s) for " +
                    std::to_string(s.freeVariables) + " variable(s) inside their bounds";
    return s;
  }
  s.residualStandardError = std::sqrt(s.sumOfSquares / s.degreesOfFreedom);
  // When every variable is at a bound, s is still given, but there is no covariance and
  // correlation stays empty.
  if (free.empty()) return s;
  Eigen::MatrixXd j(jacobian.rows(), static_cast<Eigen::Index>(free.size()));
  for (std::size_t k = 0; k < free.size(); ++k)
    j.col(static_cast<Eigen::Index>(k)) = jacobian.col(free[k]);
  const numeric::LeastSquaresCovariance estimate =
      numeric::leastSquaresCovariance(j, s.residualStandardError * s.residualStandardError);
  if (estimate.singular) {
    s.unavailable =
        "the Jacobian is singular at the solution: the variables are not all "
        "determined by the data";
    return s;
  }
  const Eigen::MatrixXd& covariance = estimate.covariance;
  Eigen::VectorXd se = covariance.diagonal().cwiseSqrt();
  for (std::size_t k = 0; k < free.size(); ++k) {
    s.standardErrors[static_cast<std::size_t>(free[k])] = se[static_cast<Eigen::Index>(k)];
  }
  // correlation is indexed by position among the free variables, not by the original column.
  s.correlation = covariance;
  for (Eigen::Index a = 0; a < covariance.rows(); ++a) {
    for (Eigen::Index b = 0; b < covariance.cols(); ++b) {
      double scale = se[a] * se[b];
      // A zero product of standard errors gives 0 instead of dividing by zero.
      s.correlation(a, b) = scale > 0 ? covariance(a, b) / scale : 0;
    }
  }
  return s;
}

}  // namespace tarvelin::engine
