// Information criteria of a least-squares fit, in the one form the fit report and the
// comparison of variants share. With n residuals, p estimated coefficients and the sum of
// squared residuals RSS (the objective):
//   AIC  = n ln(RSS / n) + 2 p
//   AICc = AIC + 2 p (p + 1) / (n - p - 1)   (the small-sample correction)
//   BIC  = n ln(RSS / n) + p ln n
// and, over a set of fits of the same data, delta_i = AICc_i - min AICc and the Akaike weight
// w_i = exp(-delta_i / 2) / sum_j exp(-delta_j / 2).
#pragma once

#include <optional>
#include <vector>

namespace tarvelin {

// Each is empty where it is not defined: RSS <= 0 or n <= 0, and for AICc n - p - 1 <= 0.
std::optional<double> leastSquaresAic(int n, int p, double rss);
std::optional<double> leastSquaresAicc(int n, int p, double rss);
std::optional<double> leastSquaresBic(int n, int p, double rss);

// delta and weight for each criterion; an empty criterion (a fit that has none) gets neither
// and weighs nothing.
struct AkaikeWeight {
  std::optional<double> delta;
  double weight = 0.0;
};
std::vector<AkaikeWeight> akaikeWeights(const std::vector<std::optional<double>>& criteria);

}  // namespace tarvelin
