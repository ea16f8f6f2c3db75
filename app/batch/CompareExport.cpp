// tarvelin-batch --compare and --export: the four variants fitted side by side and ranked,
// and the fitted chain written for other programs.
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/batch/BatchCommand.h"
#include "model/ChainExport.h"
#include "model/Errors.h"
#include "model/FitReport.h"
#include "model/ModelFileWriter.h"
#include "model/TextFile.h"
#include "model/VariantComparison.h"
#include "run/ModelRun.h"
#include "run/ResultsReader.h"

namespace tarvelin::batch {

namespace fs = std::filesystem;

namespace {

// The compare folder is relative to the folder the comparison starts in, which runComparison
// records as `work`; the per-variant folders and compare.txt live under it.
constexpr const char* kCompareFolder = "compare";
// The script names have no ".m": drawPicture adds the extension to find the file and passes the
// bare name to MATLAB.
constexpr const char* kCompareScript = "compareVariants";
constexpr const char* kResponsesScript = "timeResponses";

// The build's lines of one variant, kept for when they are needed.
class KeptLog : public ActivityLog {
 public:
  // The lines are collected and printed only when this variant's build fails.
  void append(const std::string& line) override { lines += line + "\n"; }
  std::string lines;
};

// The process works in `folder` while the object lives: the build names its model file
// relative to the current folder.
class InFolder {
 public:
  // The current folder is recorded before the change. If changing folder throws, the object is
  // never made and there is nothing to restore.
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  // The destructor ignores errors because it must not throw; a failed restore leaves the process
  // in `folder`.
  ~InFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  // Copies are forbidden because two objects would both restore the previous folder.
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

void makeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  // create_directories reports no error for a path that already exists, so is_directory is needed
  // to catch a plain file with that name.
  if (error || !fs::is_directory(folder)) {
    throw Error("Cannot make the folder " + folder.string() +
                (error ? ": " + error.message() : ": a file of that name is there"));
  }
}

// A MATLAB statement that runs `script` from the folder `scripts`, whatever the current one.
std::string scriptFrom(const fs::path& scripts, const std::string& script) {
  // Inside single-quoted MATLAB text a quote is doubled, so the folder "/tmp/o'k" becomes
  // 'tmp/o''k' inside addpath.
  std::string quoted;
  for (const char c : scripts.string()) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return "addpath('" + quoted + "'); " + script;
}

// Draws a picture with a shipped script from the current folder, run in `folder`; the empty
// text when it was drawn, else the line that says why not.
std::string drawPicture(const std::string& script, const fs::path& folder,
                        const fs::path& picture) {
  // The script is looked up in the current folder at the time of the call, but it runs in
  // `folder`, which is why addpath is needed.
  const fs::path scripts = fs::current_path();
  if (!fs::exists(scripts / (script + ".m"))) {
    return picture.string() + " not drawn: " + script +
           ".m is not in the current folder (tarvelin --stage . puts it there)";
  }
  const std::string logName = script + ".log";
  std::error_code ignored;
  // An old picture is removed first, so a picture left by an earlier draw cannot count as drawn
  // this time.
  fs::remove(picture, ignored);
  const ModelRunOutcome outcome =
      runMatlabBatch(scriptFrom(scripts, script), folder.string(), logName);
  // Success needs both a clean run and a picture on disk. The log is removed only then; otherwise
  // it is kept and named in the message.
  if (outcome.succeeded() && fs::exists(picture)) {
    fs::remove(folder / logName, ignored);
    return "";
  }
  return picture.string() + " not drawn: " +
         (outcome.problem.empty() ? std::string("the script left no picture") : outcome.problem) +
         "; its output is in " + (folder / logName).string();
}

}  // namespace

int runComparison(const BatchOptions& options, std::ostream& out, std::ostream& err) {
  std::ostream& logStream = options.json ? err : out;
  StreamLog log(logStream);
  const fs::path work = fs::current_path();
  // The path is made absolute because each build below runs with the current folder changed.
  const fs::path dataFile = fs::absolute(options.dataFile);
  makeFolder(kCompareFolder);

  std::vector<ModelRunJob> jobs;
  // The builds run one after another, each in its own folder; only the fits run in parallel.
  for (const ModelVariant& variant : kVariants) {
    const fs::path folder = work / kCompareFolder / std::string(variant.shortName);
    makeFolder(folder);
    SettingsValues settings = options.settings;
    settings.variant = variant.id;
    KeptLog buildLog;
    int built = kConsistent;
    {
      InFolder inFolder(folder);
      std::error_code ignored;
      // A results file left by an earlier comparison is removed so it cannot be read as this fit's
      // results.
      fs::remove(kResultsFileName, ignored);
      // The template is named from `work`, because InFolder has moved the current folder.
      built = buildModelFile(settings, (work / std::string(variant.templateFile)).string(),
                             dataFile.string(), buildLog, err);
    }
    // The first build that is not consistent ends the whole comparison with that build's exit
    // code. Its kept lines are printed, and no fits run.
    if (built != kConsistent) {
      logStream << buildLog.lines;
      return built;
    }
    // The job's index is its variant's index in kVariants, which `ended` relies on.
    jobs.push_back({folder.string(), kModelFileName, "gams.log"});
  }
  // After the builds: blocks that disagree are the build's outcome, as a build alone says.
  const MeasuredSweep sweep = readMeasuredSweep(dataFile.string());

  // The number of parallel fits is at most the number of jobs: with 16 processors and 4 variants,
  // 4 run at a time.
  const int parallel = std::min<int>(processorCount(), static_cast<int>(jobs.size()));
  log.append("Comparing the " + std::to_string(jobs.size()) + " variants on " +
             dataFile.filename().string() + " in " + kCompareFolder +
             "/: " + std::to_string(parallel) + " fit" + (parallel == 1 ? "" : "s") + " at a time");
  std::vector<VariantFit> fits(jobs.size());
  int done = 0;
  // `done` counts completed jobs, so the progress numbers 1 to n follow the order the fits finish
  // in, not the order of the variants.
  const auto ended = [&](std::size_t index, const ModelRunOutcome& outcome) {
    VariantFit& fit = fits[index];
    fit.variant = kVariants[index].id;
    const fs::path folder = jobs[index].folder;
    std::string said;
    if (!outcome.succeeded()) {
      fit.problem = outcome.problem + " (its output: " +
                    (fs::path(kCompareFolder) / kVariants[index].shortName / "gams.log").string() +
                    ")";
      said = "no fit: " + fit.problem;
    } else {
      try {
        const std::vector<double> values =
            readFittedValues(fit.variant, (folder / kResultsFileName).string());
        fit.report = computeFitReport(fit.variant, sweep, values,
                                      typedLimits(options.settings, fit.variant));
        // A value formatted with "%.6E" fits easily in 32 characters.
        char objective[32];
        std::snprintf(objective, sizeof objective, "%.6E", fit.report->objective);
        said = std::string("objective ") + objective;
      } catch (const Error& e) {
        fit.problem = errorBoxText(e.what());
        said = "no fit: " + fit.problem;
      }
    }
    log.append(comparisonProgressLine(++done, static_cast<int>(jobs.size()), fit.variant, said));
    // Each progress line is flushed so it appears while the other fits are still running.
    logStream.flush();
  };
  // The log is flushed before the runs start, so its lines come before the modelling system's
  // output when both share a stream.
  logStream.flush();
  runModelsInParallel(jobs, parallel, ended);

  const VariantComparison comparison = compareVariants(fits, dataFile.string());
  const fs::path folder = work / kCompareFolder;
  writeTextLines((folder / "compare.txt").string(), comparisonText(comparison));
  writeTextLines((folder / "compare.csv").string(), comparisonCsv(comparison));
  // Whether any row is ranked decides both whether the picture is drawn and the exit code:
  // kRunFailed is returned when no variant is ranked.
  const bool anyRanked = !comparison.rows.empty() && comparison.rows.front().rank > 0;
  std::string pictureProblem;
  if (anyRanked) {
    pictureProblem = drawPicture(kCompareScript, work, fs::path(kCompareFolder) / "compare.png");
  }
  if (!pictureProblem.empty()) err << "tarvelin-batch: " << pictureProblem << '\n';
  out << (options.json ? comparisonJson(comparison) : "\n" + comparisonText(comparison));
  log.append(std::string("Wrote ") + kCompareFolder + "/compare.txt" +
             (anyRanked && pictureProblem.empty()
                  ? std::string(" and ") + kCompareFolder + "/compare.png"
                  : ""));
  return anyRanked ? kConsistent : kRunFailed;
}

int runExport(const BatchOptions& options, std::ostream& out, std::ostream& err) {
  const FitReport report = fitReportFromFiles(options.settings, options.settings.variant,
                                              options.dataFile, kResultsFileName);
  // The export reads the output2.dat in the current folder, with the --variant and --set limits,
  // just as --report does.
  const fs::path folder = *options.exportFolder;
  std::vector<std::string> files = writeChainExport(report, options.dataFile, folder.string());
  std::vector<double> values;
  // The values are taken in the report's coefficient order, which is the order chainOf receives
  // them in.
  for (const auto& e : report.coefficients) values.push_back(e.value);
  const ChainTimeResponses responses = timeResponses(chainOf(report.variant, values));
  std::string pictureProblem;
  // The picture is drawn only when at least one of the two responses was computed.
  if (responses.relaxation || responses.creep) {
    pictureProblem = drawPicture(kResponsesScript, folder, folder / "responses.png");
    if (pictureProblem.empty()) files.push_back((folder / "responses.png").string());
  }
  if (!pictureProblem.empty()) err << "tarvelin-batch: " << pictureProblem << '\n';
  out << "Exported " << variantInfo(report.variant).caption << " fitted to "
      << fs::path(options.dataFile).filename().string() << ":\n";
  for (const std::string& file : files) out << "  " << file << '\n';
  // Only for Kelvin3 is the Prony series of the chain printed to standard output.
  if (report.variant == VariantId::Kelvin3) out << pronySeriesCsv(chainOf(report.variant, values));
  // The two notes are printed in every case, so they also explain a response that was not
  // computed.
  out << "Relaxation: " << responses.relaxationNote << "\nCreep: " << responses.creepNote << '\n';
  // Errors reach the caller as exceptions, so the only code returned here is kConsistent.
  return kConsistent;
}

}  // namespace tarvelin::batch
