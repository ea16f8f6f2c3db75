// Runs the modelling system on a model file and waits for it: the batch program's run, where
// the window only starts a command window and goes on. Also several runs side by side, and a
// MATLAB (or stand-in) script run without a screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvelin {

struct ModelRunOutcome {
  bool started = false;
  int exitCode = -1;    // the program's exit status when it exited normally
  std::string problem;  // why it did not start or did not end well; empty on success
  bool succeeded() const { return started && exitCode == 0 && problem.empty(); }
};

// Where the modelling system's console output goes.
enum class RunOutput {
  Shared,         // this process's standard output and error
  StandardError,  // both to this process's standard error, keeping standard output clean
};

// Starts `gams MODELFILE` in the current folder, with the stand-ins folder at the end of PATH,
// and waits for it to end.
ModelRunOutcome runModelAndWait(const std::string& modelFile, RunOutput output = RunOutput::Shared);

// One run of several: `gams MODELFILE` in `folder`, its output into `logFile` there.
struct ModelRunJob {
  std::string folder;
  std::string modelFile;
  std::string logFile;
};

// Runs the jobs as `runModelAndWait` does, at most `parallel` at a time, and calls `ended` as
// each ends (in the order they end, from this thread). Outcomes in the order of the jobs. The
// calling process must not wait for its children elsewhere meanwhile.
std::vector<ModelRunOutcome> runModelsInParallel(
    const std::vector<ModelRunJob>& jobs, int parallel,
    const std::function<void(std::size_t, const ModelRunOutcome&)>& ended);

// How many runs side by side suit this machine: its processors, at least 1.
int processorCount();

// Runs `matlab -batch STATEMENT` (a MATLAB on PATH, else the stand-in, which runs GNU Octave
// without a screen) in `folder`, its output into `logFile` there, and waits.
ModelRunOutcome runMatlabBatch(const std::string& statement, const std::string& folder,
                               const std::string& logFile);

}  // namespace tarvelin
