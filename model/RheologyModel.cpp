#include "model/RheologyModel.h"

#include <numbers>

namespace tarvelin {

std::vector<Coefficient> fittedCoefficients(VariantId variant) {
  using C = Coefficient;
  switch (variant) {
    case VariantId::Maxwell4:
      return {C::c1, C::c2, C::c3, C::c4, C::k1, C::k2, C::k3, C::k4};
    case VariantId::Maxwell3Spring:
      return {C::c1, C::c2, C::c3, C::c4, C::k1, C::k2, C::k3};
    case VariantId::Maxwell3:
    case VariantId::Kelvin3:
      break;
  }
  return {C::c1, C::c2, C::c3, C::k1, C::k2, C::k3};
}

namespace {

// Where element i's spring and damper sit in the coefficient vector.
struct Element {
  std::size_t c;
  std::size_t k;
};

std::vector<Element> elements(VariantId variant) {
  const std::size_t count = variant == VariantId::Maxwell4 ? 4 : 3;
  const std::size_t firstDamper = variant == VariantId::Maxwell3 || variant == VariantId::Kelvin3
                                      ? 3
                                      : 4;  // c4 comes before k1 in the spring variant too
  std::vector<Element> list;
  for (std::size_t i = 0; i < count; ++i) list.push_back({i, firstDamper + i});
  return list;
}

// Maxwell elements in parallel (and the spring c4 in parallel for that variant). With
// E = c^2 + w^2 k^2: S_i = c w^2 k^2 / E, D_i = c^2 k / E.
void maxwellChain(VariantId variant, std::span<const double> x, double w, ModelResponse& r) {
  const double w2 = w * w;
  for (const Element& e : elements(variant)) {
    const double c = x[e.c];
    const double k = x[e.k];
    const double c2 = c * c;
    const double wk2 = w2 * k * k;
    const double E = c2 + wk2;
    const double E2 = E * E;
    r.stiffness += c * wk2 / E;
    r.damping += c2 * k / E;
    r.stiffnessGradient[e.c] = wk2 * (wk2 - c2) / E2;
    r.stiffnessGradient[e.k] = 2.0 * c2 * c * w2 * k / E2;
    r.dampingGradient[e.c] = 2.0 * c * wk2 * k / E2;
    r.dampingGradient[e.k] = c2 * (c2 - wk2) / E2;
  }
  if (variant == VariantId::Maxwell3Spring) {
    r.stiffness += x[3];
    r.stiffnessGradient[3] = 1.0;
  }
}

// Kelvin elements in series, 1/K* = sum 1/(c_i + i w k_i), in real arithmetic: with
// E_i = c_i^2 + w^2 k_i^2, A = sum c_i / E_i, B = sum w k_i / E_i and Q = A^2 + B^2,
// S = A / Q and D = (B / w) / Q.
void kelvinChain(std::span<const double> x, double w, ModelResponse& r) {
  const std::vector<Element> chain = elements(VariantId::Kelvin3);
  double A = 0.0;
  double B = 0.0;
  std::vector<double> dA(x.size(), 0.0);
  std::vector<double> dB(x.size(), 0.0);
  for (const Element& e : chain) {
    const double c = x[e.c];
    const double wk = w * x[e.k];
    const double E = c * c + wk * wk;
    const double E2 = E * E;
    A += c / E;
    B += wk / E;
    dA[e.c] = (wk * wk - c * c) / E2;
    dA[e.k] = -2.0 * c * wk * w / E2;
    dB[e.c] = -2.0 * wk * c / E2;
    dB[e.k] = w * (c * c - wk * wk) / E2;
  }
  const double Q = A * A + B * B;
  const double Q2 = Q * Q;
  r.stiffness = A / Q;
  r.damping = B / w / Q;
  const double dSdA = (B * B - A * A) / Q2;
  const double dSdB = -2.0 * A * B / Q2;
  const double dDdA = -2.0 * A * B / (w * Q2);
  const double dDdB = (A * A - B * B) / (w * Q2);
  for (std::size_t i = 0; i < x.size(); ++i) {
    r.stiffnessGradient[i] = dSdA * dA[i] + dSdB * dB[i];
    r.dampingGradient[i] = dDdA * dA[i] + dDdB * dB[i];
  }
}

}  // namespace

RheologicalChain chainOf(VariantId variant, std::span<const double> coefficients) {
  RheologicalChain chain;
  chain.variant = variant;
  for (const Element& e : elements(variant)) {
    chain.elements.push_back({coefficients[e.c], coefficients[e.k]});
  }
  if (variant == VariantId::Maxwell3Spring) chain.parallelSpring = coefficients[3];
  return chain;
}

ModelResponse modelResponse(VariantId variant, std::span<const double> coefficients, double f) {
  ModelResponse r;
  r.stiffnessGradient.assign(coefficients.size(), 0.0);
  r.dampingGradient.assign(coefficients.size(), 0.0);
  const double w = 2.0 * std::numbers::pi * f;
  if (variant == VariantId::Kelvin3) {
    kelvinChain(coefficients, w, r);
  } else {
    maxwellChain(variant, coefficients, w, r);
  }
  return r;
}

}  // namespace tarvelin
