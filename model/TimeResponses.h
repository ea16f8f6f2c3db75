// The fitted chain in the time domain, in closed form: the torque after a unit twist step
// (relaxation) and the twist after a unit torque step (creep), where each exists.
//
// With K(s) the transfer function from twist to torque (Maxwell elements in parallel:
// K = c4 + sum c k s / (c + k s); Kelvin elements in series: 1/K = sum 1/(c + k s)), the
// relaxation is the step response of K and the creep that of 1/K.
// - Maxwell elements: relaxation c4 + sum c exp(-t c / k), the Prony series. The creep comes
//   from the roots of K's numerator: they are real and negative, one between each two
//   neighbouring poles -c/k and, with the spring c4, one between the slowest pole and 0.
//   Without c4 the chain flows under a constant torque: the twist grows at 1 / sum k.
// - Kelvin elements in series: creep sum (1 - exp(-t c / k)) / c. A twist step would need an
//   infinite torque (every spring has a damper beside it), so there is no relaxation.
// Both are given for chains of positive springs and dampers only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/RheologyModel.h"

namespace tarvelin {

// f(t) = constant + slope t + sum amplitude_i exp(-t / time_i)
struct ExponentialSum {
  double constant = 0.0;
  double slope = 0.0;
  std::vector<double> amplitudes;
  std::vector<double> times;  // s
  double at(double t) const;
};

struct ChainTimeResponses {
  std::optional<ExponentialSum> relaxation;  // torque [Nm] after a twist step of 1 rad
  std::optional<ExponentialSum> creep;       // twist [rad] after a torque step of 1 Nm
  // What each response does, or why there is none, in one sentence.
  std::string relaxationNote;
  std::string creepNote;
  // The chain's time constants: relaxation times k/c of Maxwell elements, retardation times
  // k/c of Kelvin elements, and the creep's times -1/root of the Maxwell chains.
  std::vector<double> timeConstants;
};

ChainTimeResponses timeResponses(const RheologicalChain& chain);

// 0, then from the shortest time constant / 100 to the longest * 100, 25 points a decade on
// a logarithmic axis; empty without time constants.
std::vector<double> responseTimeAxis(const ChainTimeResponses& responses);

}  // namespace tarvelin
