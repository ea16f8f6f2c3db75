// tarvelin-batch: the build (and optionally the fit) from the command line, for engineers who
// build many model files from scripts. It runs exactly what the window's build runs.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/ActivityLog.h"
#include "model/Settings.h"

namespace tarvelin::batch {

// Exit codes, one per outcome a script may want to tell apart.
enum ExitCode : int {
  kConsistent = 0,
  kSettingRefused = 1,
  kError = 2,         // file, conversion or overflow error
  kInconsistent = 3,  // the three data blocks disagree
  kRunFailed = 4,     // the modelling system failed or could not be started
  kUsage = 64,
};

struct BatchOptions {
  SettingsValues settings;
  std::string dataFile;
  bool run = false;
  bool report = false;  // the fit report of an existing output2.dat, no build
  bool json = false;    // the fit report as JSON
  bool help = false;
  bool compare = false;                     // fit every variant and rank them
  std::optional<std::string> exportFolder;  // write the fitted chain for other programs there
  bool variantGiven = false;
};

// Log lines onto a stream: standard output, or standard error where standard output holds a
// JSON document.
class StreamLog : public ActivityLog {
 public:
  explicit StreamLog(std::ostream& out) : out_(out) {}
  void append(const std::string& line) override { out_ << line << '\n'; }

 private:
  std::ostream& out_;
};

// Parses the arguments (without the program name); on a bad option gives nothing and writes
// the reason to `err`.
std::optional<BatchOptions> parseBatchOptions(const std::vector<std::string>& args,
                                              std::ostream& err);

std::string batchUsage();
std::string batchHelp();

// Runs the build in the current folder, then with `run` the modelling system, the results and
// the fit report; with `report` only the fit report; with `compare` the comparison of the
// variants, with `exportFolder` the export (app/batch/CompareExport.cpp).
int runBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The window's build with the settings' variant: `templateFile` and `dataFile` as named, the
// model file in the current folder, the build's lines into `log`, messages to `err`. Gives
// kConsistent, kInconsistent or kSettingRefused; throws the build's errors.
int buildModelFile(const SettingsValues& settings, const std::string& templateFile,
                   const std::string& dataFile, ActivityLog& log, std::ostream& err);

int runComparison(const BatchOptions& options, std::ostream& out, std::ostream& err);
int runExport(const BatchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarvelin::batch
