#include "engine/evaluation/Polygamma.h"

#include <cmath>

namespace tarvelin::engine {
namespace {

constexpr double kPi = 3.14159265358979323846;
// From here on the asymptotic series are accurate to double precision.
constexpr double kAsymptotic = 10;

}  // namespace

// psi(x) = psi(x + 1) - 1/x up to kAsymptotic, then log x - 1/(2x) - sum B_2k / (2k x^2k);
// below zero through the reflection psi(x) = psi(1 - x) - pi cot(pi x).
double digamma(double x) {
  if (x <= 0 && x == std::floor(x)) return std::nan("");
  if (x < 0) return digamma(1 - x) - kPi / std::tan(kPi * x);
  double shift = 0;
  for (; x < kAsymptotic; x += 1) shift -= 1 / x;
  const double r = 1 / (x * x);
  const double series =
      r *
      (1.0 / 12 -
       r * (1.0 / 120 - r * (1.0 / 252 - r * (1.0 / 240 - r * (1.0 / 132 - r * 691.0 / 32760)))));
  return shift + std::log(x) - 0.5 / x - series;
}

// psi'(x) = psi'(x + 1) + 1/x^2 up to kAsymptotic, then 1/x + 1/(2x^2) + sum B_2k / x^(2k+1);
// below zero through the reflection psi'(x) = pi^2 / sin^2(pi x) - psi'(1 - x).
double trigamma(double x) {
  if (x <= 0 && x == std::floor(x)) return std::nan("");
  if (x < 0) {
    const double s = std::sin(kPi * x);
    return kPi * kPi / (s * s) - trigamma(1 - x);
  }
  double shift = 0;
  for (; x < kAsymptotic; x += 1) shift += 1 / (x * x);
  const double r = 1 / (x * x);
  const double series =
      r * (1.0 / 6 -
           r * (1.0 / 30 - r * (1.0 / 42 - r * (1.0 / 30 - r * (5.0 / 66 - r * 691.0 / 2730)))));
  return shift + 1 / x + 0.5 * r + series / x;
}

}  // namespace tarvelin::engine
