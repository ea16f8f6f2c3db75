/*
 * Builds one step of a bounded least-squares trust-region method from a singular value
 * decomposition of the scaled subproblem. solveSubproblem searches for a Levenberg-Marquardt
 * parameter whose step fits the radius. When that step would leave the bounds, selectStep weighs
 * it against a reflected step and an anti-gradient step and returns the best one with its
 * predicted reduction. updateRadius then compares the actual reduction with the predicted one. The
 * helpers keep no state of their own, and the bound helpers supply Coleman-Li scaling, column
 * scaling and points kept strictly inside the bounds.
 */
#include "engine/solving/TrustRegionStep.h"

#include <cmath>
#include <limits>

namespace tarvelin::engine::trust_region {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// The comparison is inclusive, so a point lying exactly on a bound counts as inside.
bool inBounds(const VectorXd& x, const VectorXd& lower, const VectorXd& upper) {
  return (x.array() >= lower.array()).all() && (x.array() <= upper.array()).all();
}

// The quadratic model along s0 + t s as a t^2 + b t + c.
struct Quadratic1d {
  double a = 0, b = 0, c = 0;
};

// Expands the model m(s) = 1/2 |J s|^2 + 1/2 s' diag s + g' s at s0 + t s. This gives a = 1/2 (|J
// s|^2 + s' diag s), b = g' s + (J s0)' J s + s0' diag s, and c = m(s0). With no s0, c stays 0. An
// empty diag, the unbounded case, drops its terms.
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
  // The candidates are the two ends and an interior stationary point; the third slot is used only
  // when that point lies strictly inside. For example, a=1, b=-2, c=0 on [0, 5] gives values 0, 15
  // and -1 at t=1, so the result is (1, -1).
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
    // The larger ratio is the bound that s moves toward. For example, x=0, lower=-1, upper=2,
    // s=-0.5 gives ratios 2 and -4, so the lower bound is reached at t=2. A zero component never
    // meets a bound, and if every component is zero the result is infinity with no hits.
    if (s[i] != 0) steps[i] = std::max((lower[i] - x[i]) / s[i], (upper[i] - x[i]) / s[i]);
  }
  double minStep = steps.minCoeff();
  VectorXd hits = VectorXd::Zero(x.size());
  for (Eigen::Index i = 0; i < x.size(); ++i) {
    // Exact ties are possible, and every component that reaches a bound at the minimum is marked.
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
  // Uses the form q = -(b + sign(b) d), with roots q/a and c/q, which avoids cancellation. For
  // example, x=0, s=(1), delta=2 gives a=1, b=0, c=-4, d=2, q=-2, and so roots -2 and 2.
  double q = -(b + std::copysign(d, b));
  double t1 = q / a;
  double t2 = c / q;
  return t1 < t2 ? std::make_pair(t1, t2) : std::make_pair(t2, t1);
}

}  // namespace

// Stops at the first component with a finite bound on either side. Empty vectors give false.
bool hasFiniteBound(const VectorXd& lower, const VectorXd& upper) {
  for (Eigen::Index i = 0; i < lower.size(); ++i) {
    if (std::isfinite(lower[i]) || std::isfinite(upper[i])) return true;
  }
  return false;
}

// With rtol zero this compares exactly, and where lower equals upper the upper mark wins.
// Otherwise a variable is marked only on its nearer side, within rtol times max(1, |bound|). For
// example, lower=0, upper=10, x=1e-13, rtol=1e-12 gives -1.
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

// Moves each marked variable off its bound. With step zero it goes to the next representable
// double toward the other bound; otherwise it goes step times max(1, |bound|) inward. When the box
// is narrower than that move, for example lower=0, upper=1e-11, step 1e-10, the variable goes to
// the midpoint 5e-12.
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

// v is the distance to the bound that the descent direction -g moves toward, and dv is its sign. A
// variable with g zero, or with no finite bound on that side, keeps v=1 and dv=0.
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

// The first call takes the column norms, with zero norms set to 1. Later calls take the
// elementwise maximum with the new norms, so scaleInverse never shrinks. For example, first norms
// (0, 4) give (1, 4); next norms (2, 3) then give (2, 4).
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

// The model value at s. Its negative is the predicted reduction, and an empty diag means the
// problem has no finite bounds.
double quadratic(const MatrixXd& jh, const VectorXd& gh, const VectorXd& s, const VectorXd& diag) {
  double q = (jh * s).squaredNorm();
  if (diag.size() > 0) q += s.cwiseProduct(diag).dot(s);
  return 0.5 * q + gh.dot(s);
}

SubproblemStep solveSubproblem(Eigen::Index n, Eigen::Index m, const VectorXd& uf,
                               const VectorXd& s, const MatrixXd& v, double delta,
                               double initialAlpha) {
  VectorXd suf = s.cwiseProduct(uf);
  // Singular values at or below eps * max(m, n) times the largest one, s[0], count as zero.
  const double threshold = kEps * static_cast<double>(std::max(m, n)) * (s.size() > 0 ? s[0] : 0);
  // Only a full-rank problem has a finite phi at zero, which gives the bracket's lower end a
  // Newton estimate.
  bool fullRank = m >= n && s.size() == n && s[s.size() - 1] > threshold;
  // The Gauss-Newton step of least norm (singular values below the threshold dropped): the
  // step for a vanishing Levenberg-Marquardt parameter, taken whenever it fits.
  VectorXd inverse = VectorXd::Zero(s.size());
  for (Eigen::Index i = 0; i < s.size(); ++i) {
    if (s[i] > threshold) inverse[i] = uf[i] / s[i];
  }
  VectorXd gaussNewton = -v * inverse;
  if (gaussNewton.norm() <= delta) return {gaussNewton, 0.0};
  // phi(alpha) = |p(alpha)| - delta, where p(alpha) has components s_i uf_i / (s_i^2 + alpha) in
  // the right singular basis. Its derivative with respect to alpha comes from the same sums.
  auto phi = [&](double alpha, double& derivative) {
    VectorXd denom = s.array().square() + alpha;
    double pNorm = suf.cwiseQuotient(denom).norm();
    derivative = -(suf.array().square() / denom.array().cube()).sum() / pNorm;
    return pNorm - delta;
  };
  // Because each component is at most s_i uf_i / alpha, this alpha already gives |p| <= delta.
  double alphaUpper = suf.norm() / delta;
  double alphaLower = 0;
  if (fullRank) {
    double derivative = 0;
    double value = phi(0.0, derivative);
    alphaLower = -value / derivative;
  }
  // Starts from the previous iteration's alpha. A start that falls outside the bracket, including
  // zero for a full-rank problem, is replaced by the safeguarded point at the loop's first pass.
  double alpha = (!fullRank && initialAlpha == 0)
                     ? std::max(0.001 * alphaUpper, std::sqrt(alphaLower * alphaUpper))
                     : initialAlpha;
  for (int iteration = 0; iteration < 10; ++iteration) {
    if (alpha < alphaLower || alpha > alphaUpper) {
      alpha = std::max(0.001 * alphaUpper, std::sqrt(alphaLower * alphaUpper));
    }
    double derivative = 0;
    double value = phi(alpha, derivative);
    // A negative phi means the step is shorter than delta, so this alpha is too large and becomes
    // the upper end of the bracket.
    if (value < 0) alphaUpper = alpha;
    double ratio = value / derivative;
    alphaLower = std::max(alphaLower, alpha - ratio);
    // Takes Newton's step phi/phi', scaled by (phi + delta)/delta, which is |p|/delta.
    alpha -= (value + delta) * ratio / delta;
    if (std::fabs(value) < 0.01 * delta) break;
  }
  alpha = std::max(alpha, 0.0);
  // The step for the final alpha, built with the same formula phi uses.
  VectorXd p = -v * suf.cwiseQuotient((s.array().square() + alpha).matrix());
  double norm = p.norm();
  if (norm > 0) p *= delta / norm;  // on the boundary exactly, not a hair outside
  return {p, alpha};
}

// Takes p itself when x + p stays in the bounds. Otherwise it compares three candidates: p stopped
// at its first bound and shortened by theta; the reflected direction from that bound point,
// minimised over its allowed segment; and -g, minimised up to theta of the bound or up to the
// radius.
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
  // When rStride is not positive, rUpper stays -1, so the reflected candidate is skipped and its
  // value stays infinite.
  double rUpper = -1;
  if (rStride > 0) {
    // For example, theta 0.995, pStride 0.5 and rStride 2 give rLower 0.00125.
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
  // Stops theta of the way to the bound, which keeps the point strictly inside.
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
  // The comparisons are strict, so on a tie the anti-gradient step is chosen.
  if (pValue < rValue && pValue < agValue) return {p, pHat, -pValue};
  if (rValue < pValue && rValue < agValue) return {r, rHat, -rValue};
  return {ag, agHat, -agValue};
}

// A ratio below 0.25 sets the radius to a quarter of the step norm. A ratio above 0.75, with the
// step near the radius, doubles it. For example, actual 0.9, predicted 1 and boundaryHit true give
// ratio 0.9 and a doubled radius. A non-positive prediction gives ratio 0, unless both values are
// zero, which gives ratio 1.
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

}  // namespace tarvelin::engine::trust_region
