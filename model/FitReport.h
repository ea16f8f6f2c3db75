// The fit report: how well the fitted coefficients are determined and how well the model fits,
// computed from the measured sweep, the variant and the coefficients as "output2.dat" holds
// them, whichever modelling system ran the fit.
//
// The residuals are the relative errors of stiffness and damping, two per measured point, as in
// the fit's objective. The coefficients' covariance is s^2 (J'J)^-1 with the exact Jacobian J
// of the residuals and s^2 = objective / (n - p); a coefficient at one of its typed limits is
// held there (its column is left out, and it is not counted in p).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Settings.h"

namespace tarvelin {

inline constexpr const char* kFitReportFileName = "fitreport.txt";

// The three blocks of a data file.
struct MeasuredSweep {
  std::vector<double> frequency;  // Hz
  std::vector<double> stiffness;  // Nm/rad
  std::vector<double> damping;    // Nms/rad
};

// The limits as typed; a text that is no number leaves that side open.
struct CoefficientLimits {
  double lower = -1e300;
  double upper = 1e300;
};

enum class LimitMark { None, Lower, Upper };

struct CoefficientEstimate {
  Coefficient id;
  double value = 0.0;
  LimitMark atLimit = LimitMark::None;
  // Empty where they cannot be computed (at a limit, or for the report-wide reasons).
  std::optional<double> standardError;
  std::optional<double> relativeStandardError;  // standard error / |value|
  std::optional<double> intervalLow;            // 95%
  std::optional<double> intervalHigh;
};

struct FitReport {
  VariantId variant = VariantId::Maxwell3;
  bool evaluated = false;  // the model could be evaluated at the coefficients
  std::vector<CoefficientEstimate> coefficients;  // in the order of "output2.dat"
  int points = 0;
  int residuals = 0;  // n: two per point
  int estimated = 0;  // p: the coefficients not at a limit
  double objective = 0.0;
  double rmsRelativeErrorStiffness = 0.0;
  double rmsRelativeErrorDamping = 0.0;
  std::optional<double> rSquaredStiffness;  // empty where every measured value is the same
  std::optional<double> rSquaredDamping;
  std::optional<double> residualStandardError;
  // The least-squares forms of model/InformationCriteria.h.
  std::optional<double> aic;        // n ln(objective / n) + 2 p
  std::optional<double> aicc;       // AIC + 2 p (p + 1) / (n - p - 1)
  std::optional<double> bic;        // n ln(objective / n) + p ln n
  std::optional<double> tQuantile;  // Student's t, 97.5%, n - p degrees of freedom
  // Correlations of the coefficients in `coefficients` order; empty where not computable,
  // and a row of a coefficient at a limit holds nothing but its own 1.
  std::vector<std::vector<std::optional<double>>> correlation;
  // What could not be computed and why, in words.
  std::vector<std::string> notes;
};

// Reads the three blocks of a data file (the build's rules: blocks end at an empty line, "." is
// the decimal point). Throws FileError, ConversionError, or Error when the blocks disagree in
// length or a stiffness or damping is zero (no relative error exists there).
MeasuredSweep readMeasuredSweep(const std::string& fileName);

// The fitted coefficients from "output2.dat", one a line in the variant's order. Throws
// FileError, or Error naming the coefficient whose line is missing or no number.
std::vector<double> readFittedValues(VariantId variant, const std::string& fileName);

// The typed limits of the variant's coefficients, in the order of "output2.dat".
std::vector<CoefficientLimits> typedLimits(const SettingsView& settings, VariantId variant);

FitReport computeFitReport(VariantId variant, const MeasuredSweep& sweep,
                           const std::vector<double>& values,
                           const std::vector<CoefficientLimits>& limits);

// The report of the fit that left `resultsFile`, on the data file it was built from, with the
// limits the settings hold. Throws what the readers throw.
FitReport fitReportFromFiles(const SettingsView& settings, VariantId variant,
                             const std::string& dataFile, const std::string& resultsFile);

// Writes the report's text as a text file (FileError when it cannot).
void writeFitReportFile(const FitReport& report, const std::string& fileName = kFitReportFileName);

// What "Load results" leaves besides the labels: the report of the loaded results, when it can
// be computed, and the report file. `problem` is empty when the file was written, else the one
// log line that says why it was not.
struct LoadedResultsReport {
  std::optional<FitReport> report;
  std::string problem;
};
LoadedResultsReport reportLoadedResults(const SettingsView& settings, VariantId variant,
                                        const std::string& dataFile, const std::string& resultsFile,
                                        const std::string& reportFile = kFitReportFileName);

// The report as a text for people and as JSON for scripts.
std::string fitReportText(const FitReport& report);
std::string fitReportJson(const FitReport& report);

// The tool tip of one result label: its 95% interval and relative standard error, or why
// there is none.
std::string coefficientToolTip(const FitReport& report, Coefficient c);

}  // namespace tarvelin
