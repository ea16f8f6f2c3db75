/*
 * Computes the least-squares AIC, AICc and BIC from n, p and RSS on one shared n ln(RSS / n) term,
 * and turns a list of criteria into deltas from the smallest and normalised Akaike weights.
 */
#include "model/InformationCriteria.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelin {

namespace {

std::optional<double> logLikelihoodTerm(int n, double rss) {
  // !(rss > 0.0) also refuses NaN. Example: n = 20 and rss = 0.5 give 20 ln 0.025, about -73.8.
  if (n <= 0 || !(rss > 0.0) || !std::isfinite(rss)) return std::nullopt;
  return n * std::log(rss / n);
}

}  // namespace

std::optional<double> leastSquaresAic(int n, int p, double rss) {
  const auto term = logLikelihoodTerm(n, rss);
  if (!term) return std::nullopt;
  return *term + 2.0 * p;
}

std::optional<double> leastSquaresAicc(int n, int p, double rss) {
  const auto aic = leastSquaresAic(n, p, rss);
  if (!aic || n - p - 1 <= 0) return std::nullopt;
  return *aic + 2.0 * p * (p + 1.0) / (n - p - 1.0);
}

std::optional<double> leastSquaresBic(int n, int p, double rss) {
  const auto term = logLikelihoodTerm(n, rss);
  if (!term) return std::nullopt;
  return *term + p * std::log(static_cast<double>(n));
}

std::vector<AkaikeWeight> akaikeWeights(const std::vector<std::optional<double>>& criteria) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& c : criteria) {
    if (c) best = std::min(best, *c);
  }
  std::vector<AkaikeWeight> weights(criteria.size());
  double sum = 0.0;
  for (std::size_t i = 0; i < criteria.size(); ++i) {
    if (!criteria[i]) continue;
    weights[i].delta = *criteria[i] - best;
    // Subtracting the best keeps the exponent at or below 0, so exp cannot overflow and the best
    // fit weighs 1 before normalisation.
    weights[i].weight = std::exp(-*weights[i].delta / 2.0);
    sum += weights[i].weight;
  }
  for (auto& w : weights) {
    // When every criterion is empty, sum stays 0 and every weight stays 0.
    if (sum > 0.0) w.weight /= sum;
  }
  return weights;
}

}  // namespace tarvelin
