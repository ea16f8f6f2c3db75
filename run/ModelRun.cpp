#include "run/ModelRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "run/Standins.h"

namespace tarvelin {

ModelRunOutcome runModelAndWait(const std::string& modelFile, RunOutput output) {
  ModelRunOutcome outcome;
  // The stand-ins go on the child's PATH only; the program is looked up on that PATH here,
  // since posix_spawnp would search this process's own.
  const std::string standins = standinsFolder();
  const char* path = std::getenv("PATH");
  const std::string program = findOnPath("gams", pathWithStandins(path ? path : "", standins));
  if (program.empty()) {
    outcome.problem = "cannot start gams: not found on PATH nor in " + standins;
    return outcome;
  }
  std::vector<std::string> environment = childEnvironment(standins);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string name = "gams";
  std::string argument = modelFile;
  std::vector<char*> argv{name.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (output == RunOutput::StandardError) {
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  }
  pid_t pid = 0;
  const int error =
      ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    outcome.problem = "cannot start gams: " + std::string(std::strerror(error));
    return outcome;
  }
  outcome.started = true;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      outcome.problem = "lost track of gams: " + std::string(std::strerror(errno));
      return outcome;
    }
  }
  if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
    if (outcome.exitCode != 0) {
      outcome.problem = "gams " + modelFile + " ended with exit code " +
                        std::to_string(outcome.exitCode) + " (" +
                        (outcome.exitCode == 2   ? "compilation error"
                         : outcome.exitCode == 3 ? "execution error"
                                                 : "see its output") +
                        ")";
    }
  } else if (WIFSIGNALED(status)) {
    outcome.problem =
        "gams " + modelFile + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return outcome;
}

}  // namespace tarvelin
