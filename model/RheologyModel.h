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

// `coefficients` in the order of fittedCoefficients(variant); f in Hz. An element with zero
// stiffness and zero damping leaves non-finite numbers, which the caller checks.
ModelResponse modelResponse(VariantId variant, std::span<const double> coefficients, double f);

}  // namespace tarvelin
