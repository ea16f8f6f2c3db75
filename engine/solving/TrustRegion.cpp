#include "engine/solving/TrustRegion.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace tarvelin::engine {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

constexpr double kEps = std::numeric_limits<double>::epsilon();

bool hasFiniteBound(const VectorXd& lower, const VectorXd& upper) {
  for (Eigen::Index i = 0; i < lower.size(); ++i) {
    if (std::isfinite(lower[i]) || std::isfinite(upper[i])) return true;
  }
  return false;
}

// -1 where x is on (within rtol of) its lower bound, 1 on its upper, 0 inside.
std::vector<int> activeBounds(const VectorXd& x, const VectorXd& lower, const VectorXd& upper,
                              double rtol) {
  std::vector<int> active(static_cast<std::size_t>(x.size()), 0);
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    auto& a = active[static_cast<std::size_t>(i)];
    if (rtol == 0) {
      if (x[i] <= lower[i]) a = -1;
      if (x[i] >= upper[i]) a = 1;
      continue;
    }
    double toLower = x[i] - lower[i];
    double toUpper = upper[i] - x[i];
    double lowerThreshold = rtol * std::max(1.0, std::fabs(lower[i]));
    double upperThreshold = rtol * std::max(1.0, std::fabs(upper[i]));
    if (std::isfinite(lower[i]) && toLower <= std::min(toUpper, lowerThreshold)) a = -1;
    if (std::isfinite(upper[i]) && toUpper <= std::min(toLower, upperThreshold)) a = 1;
  }
  return active;
}

// Moves x off its bounds into the interior: by the relative step, or by one ulp for step 0.
VectorXd strictlyFeasible(VectorXd x, const VectorXd& lower, const VectorXd& upper, double step) {
  std::vector<int> active = activeBounds(x, lower, upper, step);
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    int a = active[static_cast<std::size_t>(i)];
    if (a == -1) {
      x[i] = step == 0 ? std::nextafter(lower[i], upper[i])
                       : lower[i] + step * std::max(1.0, std::fabs(lower[i]));
    } else if (a == 1) {
      x[i] = step == 0 ? std::nextafter(upper[i], lower[i])
                       : upper[i] - step * std::max(1.0, std::fabs(upper[i]));
    }
    if (x[i] < lower[i] || x[i] > upper[i]) x[i] = 0.5 * (lower[i] + upper[i]);
  }
  return x;
}

bool inBounds(const VectorXd& x, const VectorXd& lower, const VectorXd& upper) {
  return (x.array() >= lower.array()).all() && (x.array() <= upper.array()).all();
}

// Coleman and Li's scaling: the distance to the bound the gradient points to (v), and the sign
// of its derivative (dv).
void boundScaling(const VectorXd& x, const VectorXd& g, const VectorXd& lower,
                  const VectorXd& upper, VectorXd& v, VectorXd& dv) {
  v.setOnes(x.size());
  dv.setZero(x.size());
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    if (g[i] < 0 && std::isfinite(upper[i])) {
      v[i] = upper[i] - x[i];
      dv[i] = -1;
    }
    if (g[i] > 0 && std::isfinite(lower[i])) {
      v[i] = x[i] - lower[i];
      dv[i] = 1;
    }
  }
}

// Variables scaled by the norms of the Jacobian's columns, which never shrink.
void jacobianScale(const MatrixXd& jacobian, VectorXd& scale, VectorXd& scaleInverse, bool first) {
  VectorXd norms = jacobian.colwise().norm().transpose();
  if (first) {
    for (Eigen::Index i = 0; i < norms.size(); ++i) {
      if (norms[i] == 0) norms[i] = 1;
    }
    scaleInverse = norms;
  } else {
    scaleInverse = scaleInverse.cwiseMax(norms);
  }
  scale = scaleInverse.cwiseInverse();
}

// 1/2 |J s|^2 + 1/2 s' diag(h) s + g' s
double quadratic(const MatrixXd& jh, const VectorXd& gh, const VectorXd& s, const VectorXd& diag) {
  double q = (jh * s).squaredNorm();
  if (diag.size() > 0) q += s.cwiseProduct(diag).dot(s);
  return 0.5 * q + gh.dot(s);
}

// The quadratic model along s0 + t s as a t^2 + b t + c.
struct Quadratic1d {
  double a = 0, b = 0, c = 0;
};

Quadratic1d along(const MatrixXd& jh, const VectorXd& gh, const VectorXd& s, const VectorXd& diag,
                  const VectorXd* s0) {
  VectorXd js = jh * s;
  Quadratic1d q;
  q.a = js.squaredNorm();
  if (diag.size() > 0) q.a += s.cwiseProduct(diag).dot(s);
  q.a *= 0.5;
  q.b = gh.dot(s);
  if (s0) {
    VectorXd u = jh * *s0;
    q.b += u.dot(js);
    q.c = 0.5 * u.squaredNorm() + gh.dot(*s0);
    if (diag.size() > 0) {
      q.b += s0->cwiseProduct(diag).dot(s);
      q.c += 0.5 * s0->cwiseProduct(diag).dot(*s0);
    }
  }
  return q;
}

// The minimum of the quadratic over [lo, hi]: (t, value).
std::pair<double, double> minimizeOn(const Quadratic1d& q, double lo, double hi) {
  double ts[3] = {lo, hi, lo};
  int count = 2;
  if (q.a != 0) {
    double extremum = -0.5 * q.b / q.a;
    if (lo < extremum && extremum < hi) ts[count++] = extremum;
  }
  double bestT = ts[0];
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k < count; ++k) {
    double value = ts[k] * (q.a * ts[k] + q.b) + q.c;
    if (value < best) {
      best = value;
      bestT = ts[k];
    }
  }
  return {bestT, best};
}

// The largest t with x + t s within the bounds, and which components reach a bound then
// (+1/-1 by the sign of s).
std::pair<double, VectorXd> stepToBound(const VectorXd& x, const VectorXd& s, const VectorXd& lower,
                                        const VectorXd& upper) {
  VectorXd steps = VectorXd::Constant(x.size(), std::numeric_limits<double>::infinity());
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    if (s[i] != 0) steps[i] = std::max((lower[i] - x[i]) / s[i], (upper[i] - x[i]) / s[i]);
  }
  double minStep = steps.minCoeff();
  VectorXd hits = VectorXd::Zero(x.size());
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    if (steps[i] == minStep && s[i] != 0) hits[i] = s[i] > 0 ? 1 : -1;
  }
  return {minStep, hits};
}

// Where x + t s crosses the sphere of radius delta: the two roots t1 <= t2.
std::pair<double, double> trustRegionCrossing(const VectorXd& x, const VectorXd& s, double delta) {
  double a = s.squaredNorm();
  double b = x.dot(s);
  double c = x.squaredNorm() - delta * delta;
  double d = std::sqrt(std::max(0.0, b * b - a * c));
  double q = -(b + std::copysign(d, b));
  double t1 = q / a;
  double t2 = c / q;
  return t1 < t2 ? std::make_pair(t1, t2) : std::make_pair(t2, t1);
}

// The exact trust-region step from the SVD of the (augmented, scaled) Jacobian: Gauss-Newton
// when it fits, otherwise the Levenberg-Marquardt parameter alpha found by Newton's method on
// |p(alpha)| = delta (More's algorithm).
struct SubproblemStep {
  VectorXd p;
  double alpha = 0;
};

SubproblemStep solveSubproblem(Eigen::Index n, Eigen::Index m, const VectorXd& uf,
                               const VectorXd& s, const MatrixXd& v, double delta,
                               double initialAlpha) {
  VectorXd suf = s.cwiseProduct(uf);
  const double threshold = kEps * static_cast<double>(std::max(m, n)) * (s.size() > 0 ? s[0] : 0);
  bool fullRank = m >= n && s.size() == n && s[s.size() - 1] > threshold;
  // The Gauss-Newton step of least norm (singular values below the threshold dropped): the
  // step for a vanishing Levenberg-Marquardt parameter, taken whenever it fits.
  VectorXd inverse = VectorXd::Zero(s.size());
  for (Eigen::Index i = 0; i < s.size(); ++i) {
    if (s[i] > threshold) inverse[i] = uf[i] / s[i];
  }
  VectorXd gaussNewton = -v * inverse;
  if (gaussNewton.norm() <= delta) return {gaussNewton, 0.0};
  auto phi = [&](double alpha, double& derivative) {
    VectorXd denom = s.array().square() + alpha;
    double pNorm = suf.cwiseQuotient(denom).norm();
    derivative = -(suf.array().square() / denom.array().cube()).sum() / pNorm;
    return pNorm - delta;
  };
  double alphaUpper = suf.norm() / delta;
  double alphaLower = 0;
  if (fullRank) {
    double derivative = 0;
    double value = phi(0.0, derivative);
    alphaLower = -value / derivative;
  }
  double alpha = (!fullRank && initialAlpha == 0)
                     ? std::max(0.001 * alphaUpper, std::sqrt(alphaLower * alphaUpper))
                     : initialAlpha;
  for (int iteration = 0; iteration < 10; ++iteration) {
    if (alpha < alphaLower || alpha > alphaUpper) {
      alpha = std::max(0.001 * alphaUpper, std::sqrt(alphaLower * alphaUpper));
    }
    double derivative = 0;
    double value = phi(alpha, derivative);
    if (value < 0) alphaUpper = alpha;
    double ratio = value / derivative;
    alphaLower = std::max(alphaLower, alpha - ratio);
    alpha -= (value + delta) * ratio / delta;
    if (std::fabs(value) < 0.01 * delta) break;
  }
  alpha = std::max(alpha, 0.0);
  VectorXd p = -v * suf.cwiseQuotient((s.array().square() + alpha).matrix());
  double norm = p.norm();
  if (norm > 0) p *= delta / norm;  // on the boundary exactly, not a hair outside
  return {p, alpha};
}

struct Step {
  VectorXd step, stepHat;
  double predictedReduction = 0;
};

// Of the trust-region step (cut back at the first bound it meets), its reflection off that
// bound and the scaled gradient step, the one whose quadratic model is lowest.
Step selectStep(const VectorXd& x, const MatrixXd& jh, const VectorXd& diagH, const VectorXd& gh,
                VectorXd p, VectorXd pHat, const VectorXd& d, double delta, const VectorXd& lower,
                const VectorXd& upper, double theta) {
  if (inBounds(x + p, lower, upper)) return {p, pHat, -quadratic(jh, gh, pHat, diagH)};
  auto [pStride, hits] = stepToBound(x, p, lower, upper);
  VectorXd rHat = pHat;
  for (Eigen::Index i = 0; i < rHat.size(); ++i) {
    if (hits[i] != 0) rHat[i] = -rHat[i];
  }
  VectorXd r = d.cwiseProduct(rHat);
  p *= pStride;
  pHat *= pStride;
  VectorXd onBound = x + p;
  double toTrustRegion = trustRegionCrossing(pHat, rHat, delta).second;
  double toBound = stepToBound(onBound, r, lower, upper).first;
  double rStride = std::min(toBound, toTrustRegion);
  double rLower = 0;
  double rUpper = -1;
  if (rStride > 0) {
    rLower = (1 - theta) * pStride / rStride;
    rUpper = rStride == toBound ? theta * toBound : toTrustRegion;
  }
  double rValue = std::numeric_limits<double>::infinity();
  if (rLower <= rUpper) {
    Quadratic1d q = along(jh, gh, rHat, diagH, &pHat);
    auto [t, value] = minimizeOn(q, rLower, rUpper);
    rHat = rHat * t + pHat;
    r = d.cwiseProduct(rHat);
    rValue = value;
  }
  p *= theta;
  pHat *= theta;
  double pValue = quadratic(jh, gh, pHat, diagH);
  VectorXd agHat = -gh;
  VectorXd ag = d.cwiseProduct(agHat);
  double agToTrustRegion = delta / agHat.norm();
  double agToBound = stepToBound(x, ag, lower, upper).first;
  double agStride = agToBound < agToTrustRegion ? theta * agToBound : agToTrustRegion;
  Quadratic1d q = along(jh, gh, agHat, diagH, nullptr);
  auto [t, agValue] = minimizeOn(q, 0, agStride);
  agHat *= t;
  ag *= t;
  if (pValue < rValue && pValue < agValue) return {p, pHat, -pValue};
  if (rValue < pValue && rValue < agValue) return {r, rHat, -rValue};
  return {ag, agHat, -agValue};
}

// The new radius and the ratio of actual to predicted reduction.
std::pair<double, double> updateRadius(double delta, double actual, double predicted,
                                       double stepNorm, bool boundaryHit) {
  double ratio = 0;
  if (predicted > 0) {
    ratio = actual / predicted;
  } else if (predicted == 0 && actual == 0) {
    ratio = 1;
  }
  if (ratio < 0.25) {
    delta = 0.25 * stepNorm;
  } else if (ratio > 0.75 && boundaryHit) {
    delta *= 2.0;
  }
  return {delta, ratio};
}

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

}  // namespace

TrustRegionResult solveTrustRegion(ResidualFunction& f, VectorXd x, const VectorXd& lower,
                                   const VectorXd& upper, const TrustRegionOptions& options) {
  auto started = std::chrono::steady_clock::now();
  const Eigen::Index m = f.residuals();
  const Eigen::Index n = f.parameters();
  const bool bounded = hasFiniteBound(lower, upper);
  const int evaluationCap = options.iterationLimit > 0 ? 100 * options.iterationLimit : 0;
  TrustRegionResult result;
  if (bounded) x = strictlyFeasible(x, lower, upper, 1e-10);

  VectorXd r(m);
  MatrixXd jacobian(m, n);
  result.evaluations = 1;
  result.jacobians = 1;
  if (!f.evaluateWithJacobian(x.data(), r.data(), jacobian.data()) || !finite(r) ||
      !jacobian.allFinite()) {
    result.x = x;
    result.stop = TrustRegionStop::StartNotEvaluable;
    return result;
  }
  double cost = 0.5 * r.squaredNorm();
  result.startCost = cost;
  VectorXd g = jacobian.transpose() * r;
  VectorXd scale, scaleInverse;
  jacobianScale(jacobian, scale, scaleInverse, true);
  VectorXd v, dv;
  double delta = 0;
  if (bounded) {
    boundScaling(x, g, lower, upper, v, dv);
    for (Eigen::Index i = 0; i < n; ++i) {
      if (dv[i] != 0) v[i] *= scaleInverse[i];
    }
    delta = x.cwiseProduct(scaleInverse).cwiseQuotient(v.cwiseSqrt()).norm();
  } else {
    delta = x.cwiseProduct(scaleInverse).norm();
  }
  if (delta == 0 || !std::isfinite(delta)) delta = 1.0;

  double alpha = 0;
  bool stopped = false;
  std::vector<double> history{cost};  // the cost after each iteration, the start's first
  VectorXd rNew(m), xNew(n), d(n), diagH, gHat(n);
  MatrixXd jHat(m, n);
  const Eigen::Index k = std::min(m, n);
  while (true) {
    double gradientNorm = 0;
    if (bounded) {
      boundScaling(x, g, lower, upper, v, dv);
      gradientNorm = g.cwiseProduct(v).lpNorm<Eigen::Infinity>();
    } else {
      gradientNorm = g.lpNorm<Eigen::Infinity>();
    }
    if (gradientNorm < options.gradientTolerance) {
      result.stop = TrustRegionStop::Gradient;
      stopped = true;
    }
    if (stopped) break;
    if (result.iterations >= options.iterationLimit || result.evaluations >= evaluationCap) {
      result.stop = TrustRegionStop::EvaluationLimit;
      break;
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >
        options.timeLimit) {
      result.stop = TrustRegionStop::TimeLimit;
      break;
    }

    // The scaled ("hat") variables: first the Jacobian's column scale, then Coleman-Li's.
    if (bounded) {
      for (Eigen::Index i = 0; i < n; ++i) {
        if (dv[i] != 0) v[i] *= scaleInverse[i];
      }
      d = v.cwiseSqrt().cwiseProduct(scale);
      diagH = g.cwiseProduct(dv).cwiseProduct(scale);
    } else {
      d = scale;
      diagH.resize(0);
    }
    gHat = d.cwiseProduct(g);
    jHat = jacobian * d.asDiagonal();

    // SVD of [J_hat; diag(diagH)^(1/2)] through a QR of J_hat: only the small R is decomposed.
    Eigen::HouseholderQR<MatrixXd> qr(jHat);
    VectorXd qtr = r;
    qtr.applyOnTheLeft(qr.householderQ().adjoint());
    const double offset = m > n ? relativeOffset(jacobian, r, qtr, x, g, lower, upper)
                                : std::numeric_limits<double>::infinity();
    if (offset < options.relativeOffsetTolerance) {
      result.stop = TrustRegionStop::PrecisionOfData;
      break;
    }
    const Eigen::Index rows = bounded ? k + n : k;
    MatrixXd stacked = MatrixXd::Zero(rows, n);
    stacked.topRows(k) = qr.matrixQR().topRows(k).triangularView<Eigen::Upper>();
    VectorXd rhs = VectorXd::Zero(rows);
    rhs.head(k) = qtr.head(k);
    if (bounded) stacked.bottomRows(n) = diagH.cwiseSqrt().asDiagonal();
    // Divide and conquer for the larger triangles (it falls back to Jacobi's for small ones).
    Eigen::BDCSVD<MatrixXd> svd(stacked, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const VectorXd& s = svd.singularValues();
    const MatrixXd& vs = svd.matrixV();
    VectorXd uf = svd.matrixU().transpose() * rhs;

    double theta = std::max(0.995, 1 - gradientNorm);
    double actualReduction = -1;
    double stepNorm = 0;
    double costNew = cost;
    while (actualReduction <= 0 && result.evaluations < evaluationCap) {
      SubproblemStep sub = solveSubproblem(n, m, uf, s, vs, delta, alpha);
      alpha = sub.alpha;
      Step step;
      if (bounded) {
        step = selectStep(x, jHat, diagH, gHat, d.cwiseProduct(sub.p), sub.p, d, delta, lower,
                          upper, theta);
        xNew = strictlyFeasible(x + step.step, lower, upper, 0);
      } else {
        step.stepHat = sub.p;
        step.predictedReduction = -quadratic(jHat, gHat, sub.p, diagH);
        step.step = d.cwiseProduct(sub.p);
        xNew = x + step.step;
      }
      ++result.evaluations;
      double stepHatNorm = step.stepHat.norm();
      if (!f.evaluate(xNew.data(), rNew.data()) || !finite(rNew)) {
        delta = 0.25 * stepHatNorm;
        if (delta == 0) break;
        continue;
      }
      costNew = 0.5 * rNew.squaredNorm();
      actualReduction = cost - costNew;
      auto [deltaNew, ratio] = updateRadius(delta, actualReduction, step.predictedReduction,
                                            stepHatNorm, stepHatNorm > 0.95 * delta);
      stepNorm = step.step.norm();
      bool costConverged = actualReduction < options.costTolerance * cost && ratio > 0.25;
      bool stepConverged = stepNorm < options.stepTolerance * (options.stepTolerance + x.norm());
      if (costConverged || stepConverged) {
        result.stop = costConverged ? TrustRegionStop::CostChange : TrustRegionStop::StepSize;
        stopped = true;
        break;
      }
      alpha *= delta / deltaNew;
      delta = deltaNew;
    }
    if (actualReduction > 0) {
      x = xNew;
      r = rNew;
      cost = costNew;
      ++result.jacobians;
      if (!f.evaluateWithJacobian(x.data(), r.data(), jacobian.data()) || !jacobian.allFinite()) {
        result.stop = TrustRegionStop::Stalled;
        ++result.iterations;
        break;
      }
      g = jacobian.transpose() * r;
      jacobianScale(jacobian, scale, scaleInverse, false);
    } else {
      stepNorm = 0;
      actualReduction = 0;
      if (!stopped) {
        // No step reduced the cost before the evaluations ran out or the radius vanished.
        result.stop = result.evaluations >= evaluationCap ? TrustRegionStop::EvaluationLimit
                                                          : TrustRegionStop::Stalled;
        ++result.iterations;
        break;
      }
    }
    ++result.iterations;
    if (options.progress) {
      double optimality =
          bounded ? g.cwiseProduct(v).lpNorm<Eigen::Infinity>() : g.lpNorm<Eigen::Infinity>();
      options.progress(result.iterations, result.evaluations, cost, actualReduction, stepNorm,
                       optimality, offset);
    }
    history.push_back(cost);
    if (!stopped && settled(history, m, n, options)) {
      result.stop = TrustRegionStop::ObjectiveSettled;
      break;
    }
    if (!stopped && options.cutShort && options.cutShort(result.iterations, cost)) {
      result.stop = TrustRegionStop::CutShort;
      break;
    }
  }
  result.x = x;
  result.residuals = r;
  result.jacobian = std::move(jacobian);
  result.cost = cost;
  result.active = activeBounds(x, lower, upper, options.stepTolerance);
  return result;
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
