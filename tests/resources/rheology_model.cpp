/*
 * Sums the complex stiffness of the variant's spring-damper elements at angular frequency w = 2πf,
 * then splits it into stiffness, the real part, and damping, the imaginary part divided by w.
 */
#include "tests/resources/rheology_model.h"

#include <complex>
#include <numbers>
#include <stdexcept>

namespace tarvelin::testsupport {
namespace {

using Complex = std::complex<double>;

// Complex stiffness of one element; a Maxwell element is the series of spring and damper.
Complex maxwellElement(double c, double k, double w) {
  // A spring c in series with a damper of impedance iwk: their reciprocals add.
  return 1.0 / (1.0 / c + 1.0 / Complex(0.0, w * k));
}
Complex kelvinElement(double c, double k, double w) {
  return Complex(c, w * k);
}

}  // namespace

Response modelResponse(const std::string& variant, const std::vector<double>& x, double f) {
  const double w = 2 * std::numbers::pi * f;
  Complex total;
  if (variant == "maxwell3" || variant == "maxwell4") {
    const std::size_t n = x.size() / 2;
    // x holds n springs followed by n dampers, n being 3 for six values and 4 for eight.
    for (std::size_t i = 0; i < n; ++i) total += maxwellElement(x[i], x[n + i], w);
  } else if (variant == "maxwell3spring") {
    // x[3] is the lone spring added in parallel; the element springs are x[0..2] and their dampers
    // x[4..6].
    total = x[3];
    for (std::size_t i = 0; i < 3; ++i) total += maxwellElement(x[i], x[4 + i], w);
  } else if (variant == "kelvin3") {
    Complex compliance;
    // Kelvin elements sit in series, so their compliances add before the sum is inverted.
    for (std::size_t i = 0; i < 3; ++i) compliance += 1.0 / kelvinElement(x[i], x[3 + i], w);
    total = 1.0 / compliance;
  } else {
    throw std::invalid_argument("unknown variant " + variant);
  }
  // A single Kelvin element c + iwk comes back as stiffness c and damping k.
  return {total.real(), total.imag() / w};
}

}  // namespace tarvelin::testsupport
