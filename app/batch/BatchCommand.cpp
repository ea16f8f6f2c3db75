#include "app/batch/BatchCommand.h"

#include <filesystem>
#include <iostream>

#include "model/Errors.h"
#include "model/FitReport.h"
#include "model/ModelFileWriter.h"
#include "model/TextFile.h"
#include "model/ValidateSettings.h"
#include "run/ModelRun.h"
#include "run/ResultsReader.h"

namespace tarvelin::batch {

namespace {

// The data file is the one named on the command line; messages go to standard error.
class BatchDialogs : public Dialogs {
 public:
  BatchDialogs(std::string dataFile, std::ostream& err)
      : dataFile_(std::move(dataFile)), err_(err) {}
  std::optional<std::string> chooseDataFile() override { return dataFile_; }
  void showMessage(const std::string& text) override { err_ << text << '\n'; }
  void showError(const std::string& text) override { err_ << text << '\n'; }

 private:
  std::string dataFile_;
  std::ostream& err_;
};

// The batch program shows results as log lines only; it has no labels.
class NoLabels : public ResultLabels {
 public:
  void setResultLabel(Coefficient, const std::string&) override {}
};

}  // namespace

int buildModelFile(const SettingsValues& settings, const std::string& templateFile,
                   const std::string& dataFile, ActivityLog& log, std::ostream& err) {
  // The dialog gives a full name; so does the batch program.
  BatchDialogs dialogs(std::filesystem::absolute(dataFile).string(), err);
  if (!ValidateSettings(settings, dialogs)) return kSettingRefused;
  bool consistent = false;
  const BuildReports reports{[&] { consistent = true; }, [] {}};
  TextFile modelTemplate(templateFile);
  ModelFileWriter(modelTemplate, settings, dialogs, log, reports);
  return consistent ? kConsistent : kInconsistent;
}

namespace {

// Results older than the model file are left from an earlier run: said, and not reported.
bool earlierResults(std::ostream& err) {
  if (!resultsPredateModel()) return false;
  err << "tarvelin-batch: " << earlierResultsLogLine() << '\n';
  return true;
}

int runAndLoadResults(const BatchOptions& options, std::ostream& log, std::ostream& err) {
  // A results file left by an earlier run must not pass for this run's.
  std::error_code ignored;
  std::filesystem::remove(kResultsFileName, ignored);
  log.flush();
  const ModelRunOutcome outcome =
      runModelAndWait(kModelFileName, options.json ? RunOutput::StandardError : RunOutput::Shared);
  if (!outcome.succeeded()) {
    err << "tarvelin-batch: " << outcome.problem << '\n';
    return kRunFailed;
  }
  if (earlierResults(err)) return kRunFailed;
  StreamLog results(log);
  NoLabels labels;
  readResults(options.settings.variant, results, labels);
  return kConsistent;
}

// The report of the output2.dat in the current folder; with `writeFile`, also fitreport.txt
// beside it.
int printFitReport(const BatchOptions& options, bool writeFile, std::ostream& out) {
  const FitReport report = fitReportFromFiles(options.settings, options.settings.variant,
                                              options.dataFile, kResultsFileName);
  if (writeFile) writeFitReportFile(report);
  out << (options.json ? fitReportJson(report) : "\n" + fitReportText(report));
  return kConsistent;
}

}  // namespace

int runBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<BatchOptions> options = parseBatchOptions(args, err);
  if (!options) {
    err << batchUsage();
    return kUsage;
  }
  if (options->help) {
    out << batchHelp();
    return kConsistent;
  }
  // With JSON, standard output holds the one document and nothing else: the log goes to
  // standard error, and so does what the modelling system prints.
  std::ostream& log = options->json ? err : out;
  try {
    if (options->report) {
      return earlierResults(err) ? kRunFailed : printFitReport(*options, false, out);
    }
    if (options->compare) return runComparison(*options, out, err);
    if (options->exportFolder) return runExport(*options, out, err);
    StreamLog buildLog(log);
    const int built = buildModelFile(
        options->settings, std::string(variantInfo(options->settings.variant).templateFile),
        options->dataFile, buildLog, err);
    if (built != kConsistent || !options->run) return built;
    const int loaded = runAndLoadResults(*options, log, err);
    if (loaded != kConsistent) return loaded;
    return printFitReport(*options, true, out);
  } catch (const std::exception& e) {
    err << errorBoxText(e.what()) << '\n';
    return kError;
  }
}

}  // namespace tarvelin::batch
