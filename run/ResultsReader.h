// Reads the fitted coefficients back from the results file that the model run leaves, and
// tells whether that file belongs to the model file it should come from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/ActivityLog.h"
#include "model/FitReport.h"
#include "model/ModelFileWriter.h"
#include "model/Settings.h"

namespace tarvelin {

inline constexpr const char* kResultsFileName = "output2.dat";

// Where the fitted values are shown: one result label per coefficient.
class ResultLabels {
 public:
  virtual ~ResultLabels() = default;
  virtual void setResultLabel(Coefficient c, const std::string& text) = 0;
};

// The coefficients whose lines a variant reads, in the order of the file's lines.
std::vector<Coefficient> resultCoefficients(VariantId variant);

// Opens the file (FileError if it cannot), logs "= RESULTS =", then for each coefficient of the
// variant reads one line as text, logs "c1 = <line>" and sets the label to "<line> Nm/rad".
// Missing lines read as empty texts. Nothing is converted, trimmed or checked.
void readResults(VariantId variant, ActivityLog& log, ResultLabels& labels,
                 const std::string& fileName = kResultsFileName);

// True when the results file is older than the model file: the run of that model file did
// not write it, so it is left from an earlier run (this one failed or has not finished).
// A run writes its results after it has read the model file, so results of this run are never
// older; times are compared to the nanosecond where the file system keeps them, and equal
// times count as this run's. False when either file is missing.
bool resultsPredateModel(const std::string& resultsFile = kResultsFileName,
                         const std::string& modelFile = kModelFileName);

// The log line and the tool tip for results that are not this run's.
std::string earlierResultsLogLine(const std::string& resultsFile = kResultsFileName,
                                  const std::string& modelFile = kModelFileName);
std::string earlierResultsToolTip(const std::string& resultsFile = kResultsFileName,
                                  const std::string& modelFile = kModelFileName);

// The listing a run of the model file leaves beside it: "MaxwellOut.lst".
std::string listingFileName(const std::string& modelFile = kModelFileName);

// What "Load results" leaves besides the log and the labels.
struct LoadedResults {
  std::vector<Coefficient> read;    // the coefficients whose labels were set
  bool earlierRun = false;          // the results predate the model file: no report made
  std::optional<FitReport> report;  // the fit report, when it could be computed
};

// "Load results": reads the results into the log and the labels; then, for results of this
// run, computes the fit report and writes it to the report file (a report that cannot be made
// costs one log line), and for results of an earlier run logs that instead and leaves the
// report file as it was.
LoadedResults loadResults(const SettingsView& settings, VariantId variant,
                          const std::string& dataFile, ActivityLog& log, ResultLabels& labels);

// The tool tip of a result label after a load: why the value is not this run's, else its
// interval and relative standard error, else nothing.
std::string resultToolTip(const LoadedResults& loaded, Coefficient c);

}  // namespace tarvelin
