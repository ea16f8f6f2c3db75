/*
 * Runs child programs for tests. runProcess captures stdout and stderr through a pipe,
 * runInTerminal runs the child under a pseudo-terminal and answers one prompt, and runProgram goes
 * through the shell. Both fork-based runners copy argv and the environment into strings they own
 * and build null-terminated pointer arrays before fork, so the child only redirects, changes
 * folder and execs. In the child, 126 means setup failed and 127 that execve failed. A child ended
 * by a signal is reported as 128 plus the signal number.
 */
#include "tests/support/Process.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tarvelin::testsupport {

namespace {

// Waits again when a signal interrupts the wait; any other error throws.
int waitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category());
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Appends what the terminal gives; false at its end (EIO once the program has gone).
bool readSome(int fd, std::string& output) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
      return true;
    }
    // Stops on end of input or on an error such as EIO, but retries after an interrupted read.
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// The pointers are valid only while `texts` lives unchanged, which is why the callers keep args
// and env alive up to execve.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                         const std::vector<std::string>& environment) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment;
  std::vector<char*> argPointers = pointersTo(args);
  std::vector<char*> envPointers = pointersTo(env);
  const std::string folderText = folder.string();

  int pipeEnds[2];
  // O_CLOEXEC keeps the read end out of the executed program. The write end survives as fds 1 and
  // 2, because dup2 clears that flag on the copies.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category());
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(pipeEnds[1], 1) < 0 ||
        dup2(pipeEnds[1], 2) < 0 || chdir(folderText.c_str()) != 0) {
      _exit(126);
    }
    // execve does not search PATH, so argv[0] must be a path to the program.
    execve(argPointers[0], argPointers.data(), envPointers.data());
    _exit(127);
  }
  // The parent must close its write end, or the read below would never see end of input.
  close(pipeEnds[1]);
  ProcessResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeEnds[0]);
  result.exitCode = waitForExit(pid);
  return result;
}

TerminalResult runInTerminal(const std::vector<std::string>& argv,
                             const std::filesystem::path& folder,
                             const std::vector<std::string>& environment, const std::string& prompt,
                             const std::string& input) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = environment;
  std::vector<char*> argPointers = pointersTo(args);
  std::vector<char*> envPointers = pointersTo(env);
  const std::string folderText = folder.string();

  int terminal = -1;
  // forkpty makes the pseudo-terminal the child's controlling terminal and its stdin, stdout and
  // stderr.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::system_error(errno, std::generic_category());
  if (pid == 0) {
    if (chdir(folderText.c_str()) != 0) _exit(126);
    execve(argPointers[0], argPointers.data(), envPointers.data());
    _exit(127);
  }
  TerminalResult result;
  // Reads until the prompt shows or the terminal ends; it ends with EIO once the program has gone.
  while (result.process.output.find(prompt) == std::string::npos) {
    if (!readSome(terminal, result.process.output)) break;
  }
  result.sawPrompt = result.process.output.find(prompt) != std::string::npos;
  if (result.sawPrompt) {
    int status = 0;
    // waitpid with WNOHANG gives 0 only when the child is still running.
    result.runningAtPrompt = waitpid(pid, &status, WNOHANG) == 0;
    if (write(terminal, input.data(), input.size()) < 0) {
      throw std::system_error(errno, std::generic_category());
    }
    // Drains the rest of the output until the program has gone.
    while (readSome(terminal, result.process.output)) {
    }
  }
  close(terminal);
  result.process.exitCode = waitForExit(pid);
  return result;
}

int runProgram(const std::filesystem::path& folder, const std::string& commandLine) {
  // The output goes to out.txt in that folder. A shell that does not exit normally gives -1.
  const std::string command = "cd '" + folder.string() + "' && " + commandLine + " > out.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tarvelin::testsupport
