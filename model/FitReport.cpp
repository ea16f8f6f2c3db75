/*
 * Evaluates a fitted coefficient set against a measured sweep and fills a FitReport with it.
 * Coefficients are first marked as sitting at a limit or free. Relative residuals and their
 * Jacobian are computed over all coefficients. Goodness-of-fit measures and information criteria
 * come from the residuals. When degrees of freedom remain, standard errors, 95% intervals and
 * correlations are computed for the free coefficients only. computeFitReport fixes the order:
 * limits, residuals, goodness, then covariance, with each stage adding notes where it cannot
 * proceed.
 */
#include "model/FitReport.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/InformationCriteria.h"
#include "model/RheologyModel.h"
#include "model/StudentT.h"
#include "numeric/LeastSquaresCovariance.h"

namespace tarvelin {

namespace {

bool isStiffness(Coefficient c) {
  return static_cast<int>(c) < static_cast<int>(Coefficient::k1);
}

std::string name(Coefficient c) {
  return std::string(coefficientInfo(c).name);
}

// A coefficient sits at a limit when it is within a millionth of the limit's size, or of the
// largest coefficient of its kind (stiffness or damping) where the limit is near zero: an
// interior-point solver leaves a coefficient pinned at 0 a tiny distance inside.
LimitMark limitMark(double value, const CoefficientLimits& limits, double kindScale) {
  const auto near = [&](double limit) {
    // For example, with a lower limit of 0 and a largest same-kind coefficient of 1, the tolerance
    // is 1e-6 × max(0, 1) = 1e-6, so a value of 3e-7 is marked Lower. The lower limit is tested
    // first, so a value near both limits counts as Lower.
    return std::abs(value - limit) <= 1e-6 * std::max(std::abs(limit), kindScale);
  };
  if (value <= limits.lower || near(limits.lower)) return LimitMark::Lower;
  if (value >= limits.upper || near(limits.upper)) return LimitMark::Upper;
  return LimitMark::None;
}

std::optional<double> rSquared(const std::vector<double>& measured,
                               const std::vector<double>& model) {
  double mean = 0.0;
  for (double v : measured) mean += v;
  mean /= static_cast<double>(measured.size());
  double residual = 0.0;
  double total = 0.0;
  for (std::size_t j = 0; j < measured.size(); ++j) {
    residual += (model[j] - measured[j]) * (model[j] - measured[j]);
    total += (measured[j] - mean) * (measured[j] - mean);
  }
  // All measured values are equal, so there is no spread to explain and R² is undefined.
  if (total == 0.0) return std::nullopt;
  return 1.0 - residual / total;
}

struct Residuals {
  Eigen::VectorXd r;         // relative errors: S of every point, then D of every point
  Eigen::MatrixXd jacobian;  // d r / d coefficient, all coefficients
  std::vector<double> stiffness;
  std::vector<double> damping;
};

// Each residual is model over measured minus 1. The Jacobian row is the model's gradient divided
// by the same measured value, so it is exactly the derivative of that residual.
Residuals residuals(VariantId variant, const MeasuredSweep& sweep,
                    const std::vector<double>& values) {
  const std::size_t m = sweep.frequency.size();
  Residuals out;
  out.r.resize(static_cast<Eigen::Index>(2 * m));
  out.jacobian.resize(static_cast<Eigen::Index>(2 * m), static_cast<Eigen::Index>(values.size()));
  for (std::size_t j = 0; j < m; ++j) {
    const ModelResponse response = modelResponse(variant, values, sweep.frequency[j]);
    const auto rowS = static_cast<Eigen::Index>(j);
    const auto rowD = static_cast<Eigen::Index>(m + j);
    out.r(rowS) = response.stiffness / sweep.stiffness[j] - 1.0;
    out.r(rowD) = response.damping / sweep.damping[j] - 1.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      out.jacobian(rowS, static_cast<Eigen::Index>(i)) =
          response.stiffnessGradient[i] / sweep.stiffness[j];
      out.jacobian(rowD, static_cast<Eigen::Index>(i)) =
          response.dampingGradient[i] / sweep.damping[j];
    }
    out.stiffness.push_back(response.stiffness);
    out.damping.push_back(response.damping);
  }
  return out;
}

void markLimits(FitReport& report, const std::vector<CoefficientLimits>& limits) {
  // The largest magnitude per kind: index 0 for stiffnesses, 1 for dampings. It gives limitMark
  // its size for limits near zero.
  double scale[2] = {0.0, 0.0};
  for (const auto& e : report.coefficients) {
    double& s = scale[isStiffness(e.id) ? 0 : 1];
    s = std::max(s, std::abs(e.value));
  }
  for (std::size_t i = 0; i < report.coefficients.size(); ++i) {
    auto& e = report.coefficients[i];
    // Coefficients past the end of limits keep the atLimit they already had.
    if (i < limits.size())
      e.atLimit = limitMark(e.value, limits[i], scale[isStiffness(e.id) ? 0 : 1]);
  }
}

void fillGoodness(FitReport& report, const MeasuredSweep& sweep, const Residuals& res) {
  const Eigen::Index m = report.points;
  report.objective = res.r.squaredNorm();
  // The first m residuals are the stiffness errors and the last m are the damping errors, as
  // residuals lays them out.
  report.rmsRelativeErrorStiffness =
      std::sqrt(res.r.head(m).squaredNorm() / static_cast<double>(m));
  report.rmsRelativeErrorDamping = std::sqrt(res.r.tail(m).squaredNorm() / static_cast<double>(m));
  report.rSquaredStiffness = rSquared(sweep.stiffness, res.stiffness);
  report.rSquaredDamping = rSquared(sweep.damping, res.damping);
  const double n = report.residuals;
  const double p = report.estimated;
  report.aic = leastSquaresAic(report.residuals, report.estimated, report.objective);
  report.aicc = leastSquaresAicc(report.residuals, report.estimated, report.objective);
  report.bic = leastSquaresBic(report.residuals, report.estimated, report.objective);
  if (!report.aic) report.notes.push_back("The objective is zero: AIC and BIC are not defined.");
  // The residual standard error and t quantile use n - p degrees of freedom, where p counts only
  // free coefficients. Leaving tQuantile empty is what stops fillCovariance from running.
  if (report.residuals > report.estimated) {
    report.residualStandardError = std::sqrt(report.objective / (n - p));
    report.tQuantile = studentTQuantile(0.975, n - p);
  } else {
    report.notes.push_back("n = " + std::to_string(report.residuals) +
                           " residuals for p = " + std::to_string(report.estimated) +
                           " coefficients leave no degrees of freedom: no residual standard "
                           "error, standard errors, intervals or correlations.");
  }
}

// The coefficients that the near-null directions of the scaled Jacobian move: the ones the
// data cannot tell apart.
std::string undeterminedNames(const FitReport& report, const std::vector<std::size_t>& free,
                              const numeric::LeastSquaresCovariance& estimate) {
  std::vector<bool> involved(free.size(), false);
  const auto& s = estimate.svd.singularValues();
  for (Eigen::Index k = 0; k < s.size(); ++k) {
    // Only directions whose singular value falls at or below the rank tolerance are near-null.
    if (s(k) > estimate.tolerance) continue;
    for (std::size_t i = 0; i < free.size(); ++i) {
      // Row i of V belongs to free coefficient i, because the scaled Jacobian's columns follow the
      // order of free. A component above 0.1 in magnitude counts that coefficient as moved by the
      // direction.
      if (std::abs(estimate.svd.matrixV()(static_cast<Eigen::Index>(i), k)) > 0.1) {
        involved[i] = true;
      }
    }
  }
  std::string names;
  for (std::size_t i = 0; i < free.size(); ++i) {
    if (!involved[i]) continue;
    if (!names.empty()) names += ", ";
    names += name(report.coefficients[free[i]].id);
  }
  return names;
}

void fillCovariance(FitReport& report, const Residuals& res, const std::vector<std::size_t>& free) {
  const Eigen::Index n = report.residuals;
  const auto p = static_cast<Eigen::Index>(free.size());
  if (p == 0) return;
  // Columns scaled by the coefficients' sizes, so that the rank test compares like with like.
  Eigen::MatrixXd scaled(n, p);
  Eigen::VectorXd scale(p);
  for (Eigen::Index i = 0; i < p; ++i) {
    const double value = report.coefficients[free[static_cast<std::size_t>(i)]].value;
    // A zero value keeps its column unscaled, so the column is not wiped to zeros.
    scale(i) = value != 0.0 ? std::abs(value) : 1.0;
    scaled.col(i) =
        res.jacobian.col(static_cast<Eigen::Index>(free[static_cast<std::size_t>(i)])) * scale(i);
  }
  // n - p is positive here, because computeFitReport calls this only when a t quantile exists,
  // which needs residuals > estimated.
  const double variance = report.objective / static_cast<double>(n - p);
  const numeric::LeastSquaresCovariance estimate =
      numeric::leastSquaresCovariance(scaled, variance, scale);
  if (estimate.singular) {
    report.notes.push_back("The Jacobian is singular (rank " + std::to_string(estimate.rank()) +
                           " of " + std::to_string(p) + "): the data do not determine " +
                           undeterminedNames(report, free, estimate) +
                           " separately, so there are no standard errors, intervals or "
                           "correlations.");
    return;
  }
  const Eigen::MatrixXd& covariance = estimate.covariance;

  const auto all = report.coefficients.size();
  // The matrix spans every coefficient. Entries for pinned coefficients stay empty, and free ones
  // are written through their index in the report.
  report.correlation.assign(all, std::vector<std::optional<double>>(all));
  for (Eigen::Index a = 0; a < p; ++a) {
    auto& e = report.coefficients[free[static_cast<std::size_t>(a)]];
    const double se = std::sqrt(covariance(a, a));
    e.standardError = se;
    if (e.value != 0.0) e.relativeStandardError = se / std::abs(e.value);
    // The 95% interval is the value plus or minus the t quantile times the standard error.
    e.intervalLow = e.value - *report.tQuantile * se;
    e.intervalHigh = e.value + *report.tQuantile * se;
    for (Eigen::Index b = 0; b < p; ++b) {
      report.correlation[free[static_cast<std::size_t>(a)]][free[static_cast<std::size_t>(b)]] =
          covariance(a, b) / std::sqrt(covariance(a, a) * covariance(b, b));
    }
  }
}

}  // namespace

FitReport computeFitReport(VariantId variant, const MeasuredSweep& sweep,
                           const std::vector<double>& values,
                           const std::vector<CoefficientLimits>& limits) {
  FitReport report;
  report.variant = variant;
  const std::vector<Coefficient> ids = fittedCoefficients(variant);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CoefficientEstimate estimate{};
    estimate.id = ids[i];
    // A values list shorter than the variant's coefficients fills the rest with 0.0.
    estimate.value = i < values.size() ? values[i] : 0.0;
    report.coefficients.push_back(estimate);
  }
  markLimits(report, limits);
  std::vector<std::size_t> free;
  for (std::size_t i = 0; i < report.coefficients.size(); ++i) {
    // Coefficients at a limit are treated as fixed: they count toward no degree of freedom and get
    // no standard error.
    if (report.coefficients[i].atLimit == LimitMark::None) free.push_back(i);
  }
  report.points = static_cast<int>(sweep.frequency.size());
  report.residuals = 2 * report.points;
  report.estimated = static_cast<int>(free.size());

  std::vector<double> all;
  for (const auto& e : report.coefficients) all.push_back(e.value);
  // The residuals use every coefficient, pinned ones included, since the model needs all of them.
  const Residuals res = residuals(variant, sweep, all);
  if (!res.r.allFinite() || !res.jacobian.allFinite()) {
    report.notes.push_back(
        "The model cannot be evaluated at these coefficients (an element whose stiffness and "
        "damping are both zero, or numbers out of range): no report.");
    // evaluated is never set here, so the goodness and covariance fields are left unfilled.
    return report;
  }
  report.evaluated = true;
  fillGoodness(report, sweep, res);
  if (report.tQuantile) fillCovariance(report, res, free);
  return report;
}

}  // namespace tarvelin
