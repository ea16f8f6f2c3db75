// The four variants' stiffness and damping over frequency, with their exact derivatives with
// respect to the fitted coefficients: what the fit report linearises.
#pragma once

#include <span>
#include <vector>

#include "model/Settings.h"

namespace tarvelin {

// The coefficients a variant fits, in the order of the lines of "output2.dat".
std::vector<Coefficient> fittedCoefficients(VariantId variant);

// Model stiffness S = K'(w) [Nm/rad] and damping D = K''(w)/w [Nms/rad] at one frequency, with
// dS/dx and dD/dx for each coefficient x in the order of fittedCoefficients.
struct ModelResponse {
  double stiffness = 0.0;
  double damping = 0.0;
  std::vector<double> stiffnessGradient;
  std::vector<double> dampingGradient;
};

// The fitted chain as its elements: Maxwell elements (spring c in series with damper k) in
// parallel, with the spring c4 in parallel for that variant; or Kelvin elements (spring c
// beside damper k) in series.
struct ChainElement {
  double stiffness = 0.0;  // c [Nm/rad]
  double damping = 0.0;    // k [Nms/rad]
};
struct RheologicalChain {
  VariantId variant = VariantId::Maxwell3;
  std::vector<ChainElement> elements;
  double parallelSpring = 0.0;  // c4 of the variant with a spring, else 0
  bool inSeries() const { return variant == VariantId::Kelvin3; }
};
RheologicalChain chainOf(VariantId variant, std::span<const double> coefficients);

// `coefficients` in the order of fittedCoefficients(variant); f in Hz. An element with zero
// stiffness and zero damping leaves non-finite numbers, which the caller checks.
ModelResponse modelResponse(VariantId variant, std::span<const double> coefficients, double f);

}  // namespace tarvelin
