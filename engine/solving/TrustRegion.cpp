#include "engine/solving/TrustRegion.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/solving/TrustRegionStep.h"

namespace tarvelin::engine {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;
using namespace trust_region;

// Variables within this relative distance of a bound the gradient presses them against take no
// part in the relative offset: the bound, not the data, holds them.
constexpr double kPressedOnBound = 1e-8;

// Bates and Watts' relative offset at x: the part of the residual vector the linearised model
// can still explain, against the part it cannot, scaled by sqrt((m - p) / p). It is the distance
// of the Gauss-Newton solution in units of the radius of the fit's confidence region, so a
// small value says the coefficients no longer change at the precision the data carry. qtr is
// Q' r from a QR of the Jacobian with all columns; the QR is redone over the free columns when
// some variable is pressed against its bound. Infinity where there are no residual degrees of
// freedom.
double relativeOffset(const MatrixXd& jacobian, const VectorXd& r, const VectorXd& qtr,
                      const VectorXd& x, const VectorXd& g, const VectorXd& lower,
                      const VectorXd& upper) {
  const Eigen::Index m = jacobian.rows();
  std::vector<Eigen::Index> free;
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    double tolerance = kPressedOnBound * std::max(1.0, std::fabs(x[i]));
    bool pressed =
        (g[i] > 0 && x[i] - lower[i] <= tolerance) || (g[i] < 0 && upper[i] - x[i] <= tolerance);
    if (!pressed) free.push_back(i);
  }
  const auto p = static_cast<Eigen::Index>(free.size());
  if (p == 0) return 0;
  if (m <= p) return std::numeric_limits<double>::infinity();
  double explained = 0;
  double unexplained = 0;
  if (p == x.size()) {
    explained = qtr.head(p).squaredNorm();
    unexplained = qtr.tail(m - p).squaredNorm();
  } else {
    MatrixXd columns(m, p);
    for (Eigen::Index k = 0; k < p; ++k)
      columns.col(k) = jacobian.col(free[static_cast<std::size_t>(k)]);
    Eigen::HouseholderQR<MatrixXd> qr(columns);
    VectorXd q = r;
    q.applyOnTheLeft(qr.householderQ().adjoint());
    explained = q.head(p).squaredNorm();
    unexplained = q.tail(m - p).squaredNorm();
  }
  if (unexplained == 0) return explained == 0 ? 0 : std::numeric_limits<double>::infinity();
  return std::sqrt(explained / unexplained * static_cast<double>(m - p) / static_cast<double>(p));
}

// Whether the cost's last options.settleIterations iterations lowered it by less than the data
// can tell apart (see TrustRegionOptions).
bool settled(const std::vector<double>& history, Eigen::Index m, Eigen::Index n,
             const TrustRegionOptions& options) {
  const auto window = static_cast<std::size_t>(std::max(options.settleIterations, 1));
  if (m <= n || history.size() <= window) return false;
  const double variance = 2 * history.back() / static_cast<double>(m - n);
  const double fall = 2 * (history[history.size() - 1 - window] - history.back());
  return fall < options.settleFraction * variance;
}

bool finite(const VectorXd& v) {
  return v.allFinite();
}

// The scaled subproblem of one iteration, decomposed: the SVD of [J_hat; diag(diagH)^(1/2)]
// (singular values, right vectors, U' times the right-hand side), and the relative offset at
// the iterate.
struct Decomposition {
  VectorXd s;
  MatrixXd v;
  VectorXd uf;
  double offset = 0;
};

// One iteration's search for a step: the reduction of the cost it achieved (not positive when
// none did), the step's length, the cost at the trial point, and whether a convergence test
// ended the search.
struct Trial {
  double actualReduction = -1;
  double stepNorm = 0;
  double costNew = 0;
  bool converged = false;
};

// The method's state between iterations: the iterate, its residuals, Jacobian and gradient,
// the variables' scales, the trust-region radius and the Levenberg-Marquardt parameter.
class TrustRegionMinimizer {
 public:
  TrustRegionMinimizer(ResidualFunction& f, const VectorXd& lower, const VectorXd& upper,
                       const TrustRegionOptions& options)
      : f_(f),
        lower_(lower),
        upper_(upper),
        options_(options),
        m_(f.residuals()),
        n_(f.parameters()),
        bounded_(hasFiniteBound(lower, upper)),
        evaluationCap_(options.iterationLimit > 0 ? 100 * options.iterationLimit : 0) {}

  TrustRegionResult minimize(VectorXd x) {
    if (!start(std::move(x))) {
      result_.x = x_;
      result_.stop = TrustRegionStop::StartNotEvaluable;
      return result_;
    }
    bool converged = false;
    while (true) {
      const double gradientNorm = scaledGradientNorm();
      if (gradientNorm < options_.gradientTolerance) {
        result_.stop = TrustRegionStop::Gradient;
        break;
      }
      if (converged || outOfBudget()) break;
      scaleVariables();
      const Decomposition decomposition = decompose();
      if (decomposition.offset < options_.relativeOffsetTolerance) {
        result_.stop = TrustRegionStop::PrecisionOfData;
        break;
      }
      Trial trial = findReducingStep(decomposition, gradientNorm);
      converged = trial.converged;
      if (trial.actualReduction > 0) {
        if (!moveTo(trial.costNew)) {
          result_.stop = TrustRegionStop::Stalled;
          ++result_.iterations;
          break;
        }
      } else {
        trial.stepNorm = 0;
        trial.actualReduction = 0;
        if (!converged) {
          // No step reduced the cost before the evaluations ran out or the radius vanished.
          result_.stop = result_.evaluations >= evaluationCap_ ? TrustRegionStop::EvaluationLimit
                                                               : TrustRegionStop::Stalled;
          ++result_.iterations;
          break;
        }
      }
      ++result_.iterations;
      report(trial, decomposition.offset);
      history_.push_back(cost_);
      if (!converged && endedEarly()) break;
    }
    result_.x = x_;
    result_.residuals = r_;
    result_.jacobian = std::move(jacobian_);
    result_.cost = cost_;
    result_.active = activeBounds(x_, lower_, upper_, options_.stepTolerance);
    return result_;
  }

 private:
  // The residuals, Jacobian and scales at the start (moved inside the bounds), and the first
  // radius. False where the residuals cannot be evaluated there.
  bool start(VectorXd x) {
    x_ = bounded_ ? strictlyFeasible(x, lower_, upper_, 1e-10) : std::move(x);
    r_.resize(m_);
    rNew_.resize(m_);
    jacobian_.resize(m_, n_);
    result_.evaluations = 1;
    result_.jacobians = 1;
    if (!f_.evaluateWithJacobian(x_.data(), r_.data(), jacobian_.data()) || !finite(r_) ||
        !jacobian_.allFinite()) {
      return false;
    }
    cost_ = 0.5 * r_.squaredNorm();
    result_.startCost = cost_;
    history_.push_back(cost_);
    g_ = jacobian_.transpose() * r_;
    jacobianScale(jacobian_, scale_, scaleInverse_, true);
    if (bounded_) {
      boundScaling(x_, g_, lower_, upper_, v_, dv_);
      for (Eigen::Index i = 0; i < n_; ++i) {
        if (dv_[i] != 0) v_[i] *= scaleInverse_[i];
      }
      delta_ = x_.cwiseProduct(scaleInverse_).cwiseQuotient(v_.cwiseSqrt()).norm();
    } else {
      delta_ = x_.cwiseProduct(scaleInverse_).norm();
    }
    if (delta_ == 0 || !std::isfinite(delta_)) delta_ = 1.0;
    return true;
  }

  // The gradient's largest component, scaled by the distances to the bounds it points to.
  double scaledGradientNorm() {
    if (!bounded_) return g_.lpNorm<Eigen::Infinity>();
    boundScaling(x_, g_, lower_, upper_, v_, dv_);
    return g_.cwiseProduct(v_).lpNorm<Eigen::Infinity>();
  }

  bool outOfBudget() {
    if (result_.iterations >= options_.iterationLimit || result_.evaluations >= evaluationCap_) {
      result_.stop = TrustRegionStop::EvaluationLimit;
      return true;
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() >
        options_.timeLimit) {
      result_.stop = TrustRegionStop::TimeLimit;
      return true;
    }
    return false;
  }

  // The scaled ("hat") variables: first the Jacobian's column scale, then Coleman-Li's.
  void scaleVariables() {
    if (bounded_) {
      for (Eigen::Index i = 0; i < n_; ++i) {
        if (dv_[i] != 0) v_[i] *= scaleInverse_[i];
      }
      d_ = v_.cwiseSqrt().cwiseProduct(scale_);
      diagH_ = g_.cwiseProduct(dv_).cwiseProduct(scale_);
    } else {
      d_ = scale_;
      diagH_.resize(0);
    }
    gHat_ = d_.cwiseProduct(g_);
    jHat_ = jacobian_ * d_.asDiagonal();
  }

  // The SVD of [J_hat; diag(diagH)^(1/2)] through a QR of J_hat: only the small R is
  // decomposed. The relative offset comes from the same QR.
  Decomposition decompose() const {
    const Eigen::Index k = std::min(m_, n_);
    Eigen::HouseholderQR<MatrixXd> qr(jHat_);
    VectorXd qtr = r_;
    qtr.applyOnTheLeft(qr.householderQ().adjoint());
    Decomposition out;
    out.offset = m_ > n_ ? relativeOffset(jacobian_, r_, qtr, x_, g_, lower_, upper_)
                         : std::numeric_limits<double>::infinity();
    if (out.offset < options_.relativeOffsetTolerance) return out;
    const Eigen::Index rows = bounded_ ? k + n_ : k;
    MatrixXd stacked = MatrixXd::Zero(rows, n_);
    stacked.topRows(k) = qr.matrixQR().topRows(k).triangularView<Eigen::Upper>();
    VectorXd rhs = VectorXd::Zero(rows);
    rhs.head(k) = qtr.head(k);
    if (bounded_) stacked.bottomRows(n_) = diagH_.cwiseSqrt().asDiagonal();
    // Divide and conquer for the larger triangles (it falls back to Jacobi's for small ones).
    Eigen::BDCSVD<MatrixXd> svd(stacked, Eigen::ComputeThinU | Eigen::ComputeThinV);
    out.s = svd.singularValues();
    out.v = svd.matrixV();
    out.uf = svd.matrixU().transpose() * rhs;
    return out;
  }

  // Steps from the subproblem, the radius shrinking after each that fails, until one lowers
  // the cost, a convergence test is met, or the evaluations run out.
  Trial findReducingStep(const Decomposition& decomposition, double gradientNorm) {
    const double theta = std::max(0.995, 1 - gradientNorm);
    Trial trial;
    trial.costNew = cost_;
    while (trial.actualReduction <= 0 && result_.evaluations < evaluationCap_) {
      SubproblemStep sub = solveSubproblem(n_, m_, decomposition.uf, decomposition.s,
                                           decomposition.v, delta_, alpha_);
      alpha_ = sub.alpha;
      const Step step = stepWithinBounds(sub.p, theta);
      ++result_.evaluations;
      double stepHatNorm = step.stepHat.norm();
      if (!f_.evaluate(xNew_.data(), rNew_.data()) || !finite(rNew_)) {
        delta_ = 0.25 * stepHatNorm;
        if (delta_ == 0) break;
        continue;
      }
      trial.costNew = 0.5 * rNew_.squaredNorm();
      trial.actualReduction = cost_ - trial.costNew;
      auto [deltaNew, ratio] = updateRadius(delta_, trial.actualReduction, step.predictedReduction,
                                            stepHatNorm, stepHatNorm > 0.95 * delta_);
      trial.stepNorm = step.step.norm();
      bool costConverged = trial.actualReduction < options_.costTolerance * cost_ && ratio > 0.25;
      bool stepConverged =
          trial.stepNorm < options_.stepTolerance * (options_.stepTolerance + x_.norm());
      if (costConverged || stepConverged) {
        result_.stop = costConverged ? TrustRegionStop::CostChange : TrustRegionStop::StepSize;
        trial.converged = true;
        break;
      }
      alpha_ *= delta_ / deltaNew;
      delta_ = deltaNew;
    }
    return trial;
  }

  // The step to try from the subproblem's scaled step pHat, and the trial point xNew_.
  Step stepWithinBounds(const VectorXd& pHat, double theta) {
    Step step;
    if (bounded_) {
      step = selectStep(x_, jHat_, diagH_, gHat_, d_.cwiseProduct(pHat), pHat, d_, delta_, lower_,
                        upper_, theta);
      xNew_ = strictlyFeasible(x_ + step.step, lower_, upper_, 0);
    } else {
      step.stepHat = pHat;
      step.predictedReduction = -quadratic(jHat_, gHat_, pHat, diagH_);
      step.step = d_.cwiseProduct(pHat);
      xNew_ = x_ + step.step;
    }
    return step;
  }

  // Accepts the trial point; false where its Jacobian cannot be evaluated.
  bool moveTo(double costNew) {
    x_ = xNew_;
    r_ = rNew_;
    cost_ = costNew;
    ++result_.jacobians;
    if (!f_.evaluateWithJacobian(x_.data(), r_.data(), jacobian_.data()) ||
        !jacobian_.allFinite()) {
      return false;
    }
    g_ = jacobian_.transpose() * r_;
    jacobianScale(jacobian_, scale_, scaleInverse_, false);
    return true;
  }

  void report(const Trial& trial, double offset) const {
    if (!options_.progress) return;
    double optimality =
        bounded_ ? g_.cwiseProduct(v_).lpNorm<Eigen::Infinity>() : g_.lpNorm<Eigen::Infinity>();
    options_.progress(result_.iterations, result_.evaluations, cost_, trial.actualReduction,
                      trial.stepNorm, optimality, offset);
  }

  // The stops after a successful iteration: the cost settled, or the caller cut the solve short.
  bool endedEarly() {
    if (settled(history_, m_, n_, options_)) {
      result_.stop = TrustRegionStop::ObjectiveSettled;
      return true;
    }
    if (options_.cutShort && options_.cutShort(result_.iterations, cost_)) {
      result_.stop = TrustRegionStop::CutShort;
      return true;
    }
    return false;
  }

  ResidualFunction& f_;
  const VectorXd& lower_;
  const VectorXd& upper_;
  const TrustRegionOptions& options_;
  const Eigen::Index m_;
  const Eigen::Index n_;
  const bool bounded_;
  const int evaluationCap_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  TrustRegionResult result_;
  VectorXd x_, r_, g_;
  MatrixXd jacobian_;
  double cost_ = 0;
  std::vector<double> history_;  // the cost after each iteration, the start's first
  VectorXd scale_, scaleInverse_;
  VectorXd v_, dv_;  // Coleman and Li's scaling at the iterate
  double delta_ = 0;
  double alpha_ = 0;
  VectorXd d_, diagH_, gHat_;  // the scaled variables of the current iteration
  MatrixXd jHat_;
  VectorXd xNew_, rNew_;  // the trial point
};

}  // namespace

TrustRegionResult solveTrustRegion(ResidualFunction& f, VectorXd x, const VectorXd& lower,
                                   const VectorXd& upper, const TrustRegionOptions& options) {
  return TrustRegionMinimizer(f, lower, upper, options).minimize(std::move(x));
}

const char* trustRegionStopText(TrustRegionStop stop) {
  switch (stop) {
    case TrustRegionStop::Gradient:
      return "the scaled gradient vanished";
    case TrustRegionStop::CostChange:
      return "the sum of squares changes by less than its relative tolerance";
    case TrustRegionStop::StepSize:
      return "the step is below its relative tolerance";
    case TrustRegionStop::EvaluationLimit:
      return "the iteration limit was reached";
    case TrustRegionStop::TimeLimit:
      return "the time limit was reached";
    case TrustRegionStop::StartNotEvaluable:
      return "the residuals cannot be evaluated at the start";
    case TrustRegionStop::Stalled:
      return "no step reduces the sum of squares any more";
    case TrustRegionStop::PrecisionOfData:
      return "the coefficients no longer change at the precision of the data (relative offset)";
    case TrustRegionStop::ObjectiveSettled:
      return "the sum of squares no longer changes at the precision of the data";
    case TrustRegionStop::CutShort:
      return "cut short: too little progress above the best objective an earlier solve reached";
  }
  return "";
}

}  // namespace tarvelin::engine
