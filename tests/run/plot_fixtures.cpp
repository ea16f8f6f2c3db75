/*
 * Computes the stiffness and damping curves of the four model variants from known coefficients and
 * writes the two files a finished fit leaves behind. variantCases supplies one coefficient vector
 * per variant, with all c values first and then the k values. modelAt splits that vector into its
 * c and k arrays according to the variant and sums the element formulas. writeFitFiles samples
 * modelAt at 30 frequencies into fitted.dat and writes the coefficients themselves to output2.dat.
 */
#include "tests/run/plot_fixtures.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::testsupport {

// The vectors hold 6, 8, 7 and 6 values, the counts plot_script_test.cpp maps back to names. In
// Maxwell3Spring the fourth value (4e4) is the parallel spring c4, which modelAt adds to the
// stiffness.
const std::vector<VariantCase>& variantCases() {
  static const std::vector<VariantCase> cases = {
      {"Maxwell3", PlotVariant::kMaxwell3, {2e5, 5e4, 1e4, 5e2, 2e3, 8e3}},
      {"Maxwell4", PlotVariant::kMaxwell4, {2e5, 5e4, 1e4, 3e3, 5e2, 2e3, 8e3, 2e4}},
      {"Maxwell3Spring", PlotVariant::kMaxwell3Spring, {2e5, 5e4, 1e4, 4e4, 5e2, 2e3, 8e3}},
      {"Maxwell3Kelvin", PlotVariant::kKelvin3, {3e5, 1e5, 5e4, 1e3, 5e3, 2e4}},
  };
  return cases;
}

namespace {

// Maxwell element: K' = c w^2 k^2 / E, K''/w = c^2 k / E with E = c^2 + w^2 k^2.
ModelPoint maxwellElements(const double* c, const double* k, int count, double w) {
  ModelPoint sum{0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    // At w = 0 this gives stiffness 0 and damping k, and as w grows the stiffness tends to c and
    // the damping to 0.
    const double e = c[i] * c[i] + w * w * k[i] * k[i];
    sum.stiffness += c[i] * w * w * k[i] * k[i] / e;
    sum.damping += c[i] * c[i] * k[i] / e;
  }
  return sum;
}

// Kelvin elements in series: 1/K* = sum 1/(c_i + i w k_i).
ModelPoint kelvinChain(const double* c, const double* k, int count, double w) {
  // 1/(c + iwk) = (c - iwk)/e, so a sums the real parts and b sums the magnitudes of the negative
  // imaginary parts.
  double a = 0.0;
  double b = 0.0;
  for (int i = 0; i < count; ++i) {
    const double e = c[i] * c[i] + w * w * k[i] * k[i];
    a += c[i] / e;
    b += w * k[i] / e;
  }
  // Inverting a - ib gives (a + ib)/m, so K' = a/m and K'' = b/m, and K'' is divided by w for the
  // damping. A w of zero would divide by zero here, and writeFitFiles never uses one.
  const double m = a * a + b * b;
  return {a / m, (b / w) / m};
}

}  // namespace

ModelPoint modelAt(PlotVariant variant, const std::vector<double>& coefficients,
                   double frequencyHz) {
  // The frequency in hertz is converted to angular frequency in rad/s.
  const double w = 2.0 * std::numbers::pi * frequencyHz;
  const double* p = coefficients.data();
  switch (variant) {
    case PlotVariant::kMaxwell3:
      // The k values start right after the three c values.
      return maxwellElements(p, p + 3, 3, w);
    case PlotVariant::kMaxwell4:
      return maxwellElements(p, p + 4, 4, w);
    case PlotVariant::kMaxwell3Spring: {
      // The layout is c1..c3, the spring c4, then k1..k3, so the k values start at p + 4 while
      // only three elements are summed.
      ModelPoint point = maxwellElements(p, p + 4, 3, w);
      point.stiffness += p[3];
      return point;
    }
    case PlotVariant::kKelvin3:
      return kelvinChain(p, p + 3, 3, w);
  }
  // Reached only when the enum holds a value outside the four listed ones.
  throw std::logic_error("unknown variant");
}

void writeFitFiles(const std::filesystem::path& folder, const VariantCase& fit) {
  constexpr int kPoints = 30;
  std::string fitted;
  char line[200];
  for (int j = 0; j < kPoints; ++j) {
    // The frequencies are spaced logarithmically: j = 0 gives 0.5 Hz and j = 29 gives 0.5 * 100 =
    // 50 Hz.
    const double f = 0.5 * std::pow(100.0, static_cast<double>(j) / (kPoints - 1));
    const ModelPoint model = modelAt(fit.variant, fit.coefficients, f);
    // The ripple is deterministic and stays within ±3%, so the measured columns differ slightly
    // from the model columns. Stiffness is scaled up by it and damping down.
    const double ripple = 0.03 * std::sin(1.7 * j);
    // Each row holds the frequency, the measured and model stiffness, then the measured and model
    // damping.
    std::snprintf(line, sizeof line, "%.10g %.10g %.10g %.10g %.10g\n", f,
                  model.stiffness * (1.0 + ripple), model.stiffness, model.damping * (1.0 - ripple),
                  model.damping);
    fitted += line;
  }
  writeBytes(folder / "fitted.dat", fitted);

  std::string output2;
  for (double value : fit.coefficients) {
    // The value is right-justified in 24 characters, for example 2e5 becomes three spaces followed
    // by 2.000000000000000E+05.
    std::snprintf(line, sizeof line, "%24.15E\n", value);
    output2 += line;
  }
  writeBytes(folder / "output2.dat", output2);
}

}  // namespace tarvelin::testsupport
