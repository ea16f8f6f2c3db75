/*
 * Reads a finished run's results file into the activity log and the result labels, and tells
 * whether those results are older than the model file. loadResults reads the file first, then
 * either marks the results as an earlier run's or builds a report from them. resultToolTip picks
 * each coefficient's tooltip from that outcome.
 */
#include "run/ResultsReader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/RheologyModel.h"
#include "model/TextFile.h"

namespace tarvelin {

std::vector<Coefficient> resultCoefficients(VariantId variant) {
  return fittedCoefficients(variant);
}

void readResults(VariantId variant, ActivityLog& log, ResultLabels& labels,
                 const std::string& fileName) {
  TextFile results(fileName);
  results.openRead();
  log.append("= RESULTS =");
  // The file holds one line per fitted coefficient, in the order fittedCoefficients gives. Each
  // line is logged as name = text and shown on its label with the unit appended.
  for (const Coefficient c : resultCoefficients(variant)) {
    const std::string text = results.readLine();
    const CoefficientInfo& info = coefficientInfo(c);
    log.append(std::string(info.name) + " = " + text);
    labels.setResultLabel(c, text + std::string(info.unit));
  }
  results.close();
}

bool resultsPredateModel(const std::string& resultsFile, const std::string& modelFile) {
  std::error_code error;
  const auto results = std::filesystem::last_write_time(resultsFile, error);
  // A missing file or any other error reading a time answers false, so the results are treated as
  // current rather than flagged.
  if (error) return false;
  const auto model = std::filesystem::last_write_time(modelFile, error);
  if (error) return false;
  return results < model;
}

std::string listingFileName(const std::string& modelFile) {
  // Swaps the extension for .lst, so run.gms gives run.lst.
  return std::filesystem::path(modelFile).replace_extension(".lst").string();
}

std::string earlierResultsLogLine(const std::string& resultsFile, const std::string& modelFile) {
  return resultsFile + " is older than " + modelFile +
         ": these results are not this run's. The run did not finish or failed: see " +
         listingFileName(modelFile) + ".";
}

std::string earlierResultsToolTip(const std::string& resultsFile, const std::string& modelFile) {
  return "Not this run's result: " + resultsFile + " is older than " + modelFile +
         ".\nThe run did not finish or failed: see " + listingFileName(modelFile) + ".";
}

LoadedResults loadResults(const SettingsView& settings, VariantId variant,
                          const std::string& dataFile, ActivityLog& log, ResultLabels& labels) {
  readResults(variant, log, labels);
  LoadedResults loaded;
  loaded.read = resultCoefficients(variant);
  // The labels are already filled when stale results are found; they stay filled, but no report is
  // built from them.
  if (resultsPredateModel()) {
    loaded.earlierRun = true;
    log.append(earlierResultsLogLine());
    return loaded;
  }
  LoadedResultsReport report = reportLoadedResults(settings, variant, dataFile, kResultsFileName);
  loaded.report = std::move(report.report);
  if (!report.problem.empty()) log.append(report.problem);
  return loaded;
}

std::string resultToolTip(const LoadedResults& loaded, Coefficient c) {
  if (loaded.earlierRun) {
    // With stale results, only the coefficients that were read get the warning; the others get no
    // tooltip.
    const bool read = std::find(loaded.read.begin(), loaded.read.end(), c) != loaded.read.end();
    return read ? earlierResultsToolTip() : std::string();
  }
  if (loaded.report) return coefficientToolTip(*loaded.report, c);
  return {};
}

}  // namespace tarvelin
