// The four samples' chains, from the coefficients that generated them, with the fit report of
// each on its own sweep: what the export and the time responses are checked on.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "model/FitReport.h"

namespace tarvelin::testsupport {

struct ChainCase {
  const char* name;  // the variant's short name, and the sample's file name before ".txt"
  VariantId variant;
  std::vector<double> coefficients;  // in the order of output2.dat
};

inline void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

inline const std::vector<ChainCase>& chainCases() {
  static const std::vector<ChainCase> cases = {
      {"maxwell3", VariantId::Maxwell3, {4e6, 6e5, 1.5e5, 6000, 9000, 22500}},
      {"maxwell4", VariantId::Maxwell4, {4e6, 8e5, 2e5, 5e4, 4000, 8000, 20000, 50000}},
      {"maxwell3spring", VariantId::Maxwell3Spring, {3e6, 5e5, 1e5, 2e4, 4500, 7500, 15000}},
      {"kelvin3", VariantId::Kelvin3, {3e5, 1.2e5, 6e4, 150, 1200, 6000}},
  };
  return cases;
}

inline std::string sampleFile(const ChainCase& c) {
  const char* dir = std::getenv("TARVELIN_RESOURCES_DIR");
  return std::string(dir ? dir : "resources") + "/samples/" + c.name + ".txt";
}

// The report of the chain on its sample, with the samples' limits (0 to none).
inline FitReport chainReport(const ChainCase& c) {
  const MeasuredSweep sweep = readMeasuredSweep(sampleFile(c));
  const std::vector<CoefficientLimits> limits(c.coefficients.size(), {0.0, 1e19});
  return computeFitReport(c.variant, sweep, c.coefficients, limits);
}

}  // namespace tarvelin::testsupport
