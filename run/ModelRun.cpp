#include "run/ModelRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "run/Standins.h"

namespace tarvelin {

namespace {

// A started program: its process, or the outcome that says why it did not start.
struct Started {
  pid_t pid = 0;
  ModelRunOutcome outcome;
};

// Starts NAME ARGS... as found on PATH with the stand-ins at its end, in `folder` (empty: this
// one) with its output into `logFile` there (empty: this process's own, as `output` says).
Started start(const std::string& name, const std::vector<std::string>& args,
              const std::string& folder, const std::string& logFile,
              RunOutput output = RunOutput::Shared) {
  Started started;
  // The stand-ins go on the child's PATH only; the program is looked up on that PATH here,
  // since posix_spawnp would search this process's own.
  const std::string standins = standinsFolder();
  const char* path = std::getenv("PATH");
  const std::string program = findOnPath(name, pathWithStandins(path ? path : "", standins));
  if (program.empty()) {
    started.outcome.problem = "cannot start " + name + ": not found on PATH nor in " + standins;
    return started;
  }
  // The char pointers point into environment and words, which live until after posix_spawn
  // returns. Both arrays end with the nullptr that exec expects.
  std::vector<std::string> environment = childEnvironment(standins);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // argv[0] is the plain name; the resolved path goes to posix_spawn separately as the file to
  // run.
  std::vector<std::string> words{name};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // With a log, standard output opens the file, standard error is duplicated onto it, and standard
  // input reads /dev/null. Without a log, StandardError sends the child's standard output to this
  // process's standard error.
  if (!logFile.empty()) {
    // Opened after the change of folder: the log's name is relative to it.
    ::posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  } else if (output == RunOutput::StandardError) {
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  }
  const int error =
      ::posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, which is why strerror takes
  // error.
  if (error != 0) {
    started.outcome.problem = "cannot start " + name + ": " + std::string(std::strerror(error));
    return started;
  }
  started.outcome.started = true;
  return started;
}

// What a wait status says about the run of `command`.
void judge(int status, const std::string& command, bool isGams, ModelRunOutcome& outcome) {
  // A status that is neither a normal exit nor a signal leaves exitCode at -1 and problem empty,
  // so succeeded() is false. For gams, exit codes 2 and 3 get a named cause.
  if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
    if (outcome.exitCode != 0) {
      outcome.problem = command + " ended with exit code " + std::to_string(outcome.exitCode) +
                        " (" +
                        (isGams && outcome.exitCode == 2   ? "compilation error"
                         : isGams && outcome.exitCode == 3 ? "execution error"
                                                           : "see its output") +
                        ")";
    }
  } else if (WIFSIGNALED(status)) {
    outcome.problem = command + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
}

ModelRunOutcome runAndWait(const std::string& name, const std::vector<std::string>& args,
                           const std::string& folder, const std::string& logFile,
                           RunOutput output = RunOutput::Shared) {
  Started started = start(name, args, folder, logFile, output);
  if (!started.outcome.started) return started.outcome;
  int status = 0;
  // waitpid is retried when a signal interrupts it. Any other failure ends the run with a problem
  // and no exit code.
  while (::waitpid(started.pid, &status, 0) < 0) {
    if (errno != EINTR) {
      started.outcome.problem = "lost track of " + name + ": " + std::string(std::strerror(errno));
      return started.outcome;
    }
  }
  std::string command = name;
  for (const auto& arg : args) command += " " + arg;
  judge(status, command, name == "gams", started.outcome);
  return started.outcome;
}

}  // namespace

ModelRunOutcome runModelAndWait(const std::string& modelFile, RunOutput output) {
  return runAndWait("gams", {modelFile}, "", "", output);
}

std::vector<ModelRunOutcome> runModelsInParallel(
    const std::vector<ModelRunJob>& jobs, int parallel,
    const std::function<void(std::size_t, const ModelRunOutcome&)>& ended) {
  std::vector<ModelRunOutcome> outcomes(jobs.size());
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0;
  const auto finish = [&](std::size_t index) {
    if (ended) ended(index, outcomes[index]);
  };
  while (next < jobs.size() || !running.empty()) {
    // A parallel of 0 or less still runs one job at a time. A job that fails to start is reported
    // at once and takes no slot.
    while (next < jobs.size() && static_cast<int>(running.size()) < std::max(1, parallel)) {
      const ModelRunJob& job = jobs[next];
      Started started = start("gams", {job.modelFile}, job.folder, job.logFile);
      outcomes[next] = started.outcome;
      if (started.outcome.started) {
        running[started.pid] = next;
      } else {
        finish(next);
      }
      ++next;
    }
    // An empty running set here means every remaining job failed to start, so next has reached the
    // end and the outer condition ends the loop.
    if (running.empty()) continue;
    int status = 0;
    // Reaps whichever child ends first, in any order. A failure other than EINTR marks every still
    // running job as lost and reports each one.
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      for (const auto& [lost, index] : running) {
        outcomes[index].problem = "lost track of gams: " + std::string(std::strerror(errno));
        finish(index);
      }
      running.clear();
      continue;
    }
    const auto found = running.find(pid);
    if (found == running.end()) continue;  // a child this call did not start
    const std::size_t index = found->second;
    running.erase(found);
    judge(status, "gams " + jobs[index].modelFile + " in " + jobs[index].folder, true,
          outcomes[index]);
    finish(index);
  }
  return outcomes;
}

int processorCount() {
  // hardware_concurrency may return 0 when the count is unknown; the max turns that into 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

ModelRunOutcome runMatlabBatch(const std::string& statement, const std::string& folder,
                               const std::string& logFile) {
  // Passing a log file makes start redirect the output there, so the default RunOutput has no
  // effect.
  return runAndWait("matlab", {"-batch", statement}, folder, logFile);
}

}  // namespace tarvelin
