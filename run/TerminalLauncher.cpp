/*
 * Turns a command-interpreter request into a terminal window that runs the command through
 * /bin/sh. shellExecute checks the request, parses the parameters, finds a terminal on this
 * process's PATH, builds the terminal's argument list and the child environment, and hands them to
 * spawnDetached. spawnDetached starts the terminal through a double fork and learns through a
 * close-on-exec pipe whether the exec happened, so every failure up to the exec surfaces as an
 * Error thrown here.
 */
#include "run/TerminalLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/Errors.h"
#include "run/Standins.h"

namespace tarvelin {
namespace {

// What the started side reports through the pipe when it fails before the terminal runs.
struct SpawnFailure {
  // The struct is copied as raw bytes through the pipe; both ends run the same program, so its
  // layout matches.
  int step;  // one of the enumerators below
  int error;
};
enum SpawnStep { kFork = 1, kChangeFolder = 2, kExec = 3 };

// Builds views into the strings plus the null terminator that execve needs. The strings must
// outlive the exec, which is why spawnDetached takes them by value.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Only errno, write and _exit are used, so no atexit handlers run and no stdio buffers copied from
// the parent are flushed.
[[noreturn]] void reportAndExit(int fd, SpawnStep step) {
  SpawnFailure failure{step, errno};
  ssize_t ignored = ::write(fd, &failure, sizeof failure);
  (void)ignored;
  ::_exit(127);
}

// Starts the program in its own session through a double fork, so that it is neither our
// child nor a zombie later. The pipe closes on a successful exec; anything else is a failure.
void spawnDetached(const std::string& program, std::vector<std::string> args,
                   std::vector<std::string> env, const std::string& folder) {
  // Built before fork, so between fork and exec the children only use ready arrays.
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  int fds[2];
  // O_CLOEXEC closes the write end in the grandchild when execve succeeds, so a successful start
  // is seen as end of file with no bytes.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw Error("Cannot start the command window: " + std::string(std::strerror(errno)));
  }
  pid_t child = ::fork();
  if (child < 0) {
    int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    throw Error("Cannot start the command window: " + std::string(std::strerror(error)));
  }
  if (child == 0) {
    ::close(fds[0]);
    ::setsid();
    // The intermediate child only forks and exits; its exit status is never looked at, because
    // failures arrive through the pipe.
    pid_t grandchild = ::fork();
    if (grandchild < 0) reportAndExit(fds[1], kFork);
    if (grandchild > 0) ::_exit(0);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) reportAndExit(fds[1], kChangeFolder);
    ::execve(program.c_str(), argv.data(), envp.data());
    reportAndExit(fds[1], kExec);
  }
  ::close(fds[1]);
  // The parent's own write end was closed just above; otherwise the read below would never see end
  // of file.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  SpawnFailure failure{};
  ssize_t got;
  do {
    got = ::read(fds[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(fds[0]);
  // Zero bytes means every write end closed without a report, so the exec succeeded. A full struct
  // is a report; a partial read or a read error gives the generic reason.
  if (got == 0) return;
  std::string reason = got == static_cast<ssize_t>(sizeof failure)
                           ? std::strerror(failure.error)
                           : std::string("no report from the started process");
  // A folder failure names the folder; any other failure names the terminal program.
  if (got == static_cast<ssize_t>(sizeof failure) && failure.step == kChangeFolder) {
    throw Error("Cannot start the command window in \"" + folder + "\": " + reason);
  }
  throw Error("Cannot start the command window \"" + program + "\": " + reason);
}

}  // namespace

ShellCommand parseInterpreterParameters(const std::string& parameters) {
  auto startsWith = [&](const char* prefix) {
    // Requires a character after the three-letter prefix and matches case exactly, so "/c " alone
    // or "/C x" throws; "/k make all" gives the command "make all" with the window kept open.
    return parameters.size() > 3 && parameters.compare(0, 3, prefix) == 0;
  };
  if (startsWith("/c ")) return {parameters.substr(3), false};
  if (startsWith("/k ")) return {parameters.substr(3), true};
  throw Error("The command window takes \"/c COMMAND\" or \"/k COMMAND\", not \"" + parameters +
              "\"");
}

std::vector<std::string> shellArguments(const ShellCommand& command) {
  // The command is passed as an argument, never pasted into the script, so its text cannot
  // change what runs after it; with "/c" it runs in a subshell, so that not even an "exit" in
  // it skips the report of a failure.
  if (!command.keepOpen) {
    const std::string script =
        std::string(R"sh((eval "$1"); status=$?; if [ "$status" -ne 0 ]; then )sh") +
        R"sh(printf '\n%s ended with exit status %s.\n%s\n' "$1" "$status" ')sh" +
        kPressEnterToClose + R"sh('; read -r _; fi; exit "$status")sh";
    // "sh" becomes $0, so the command arrives as $1. A command "false", for example, ends with
    // status 1, prints that, waits for Enter, and the window's shell then exits with 1.
    return {"/bin/sh", "-c", script, "sh", command.command};
  }
  // eval runs the command in this shell, then exec replaces it with an interactive $SHELL, or with
  // /bin/sh when SHELL is unset or empty.
  return {"/bin/sh", "-c", "eval \"$1\"; exec \"${SHELL:-/bin/sh}\" -i", "sh", command.command};
}

std::string terminalTitle(const ShellCommand& command, const std::string& folder) {
  return "Tarvelin: " + command.command + " in " + folder;
}

std::vector<std::string> terminalArguments(const std::string& terminal, const ShellCommand& command,
                                           const std::string& folder) {
  // The terminal's own path serves as its argv[0].
  std::vector<std::string> args{terminal, "-T", terminalTitle(command, folder), "-e"};
  for (auto& arg : shellArguments(command)) args.push_back(std::move(arg));
  return args;
}

TerminalLauncher::TerminalLauncher(std::vector<std::string> terminals, std::string standinsFolder)
    : terminals_(std::move(terminals)), standinsFolder_(std::move(standinsFolder)) {}

TerminalLauncher::TerminalLauncher()
    : TerminalLauncher({"x-terminal-emulator", "xterm"}, standinsFolder()) {}

std::string TerminalLauncher::findTerminal() const {
  std::string tried;
  for (const auto& name : terminals_) {
    // Uses this process's PATH, read anew for each name; the first name found wins.
    const char* systemPath = std::getenv("PATH");
    std::string path = findOnPath(name, systemPath ? systemPath : "");
    if (!path.empty()) return path;
    // Collects the names tried for the error message, for example "x-terminal-emulator, xterm".
    tried += (tried.empty() ? "" : ", ") + name;
  }
  throw Error("Cannot start the command window: no terminal program found (tried " + tried + ")");
}

void TerminalLauncher::shellExecute(WindowHandle /*owner*/, const std::string& operation,
                                    const std::string& file, const std::string& parameters,
                                    const std::optional<std::string>& directory,
                                    int /*showCommand*/) {
  // The request, the parameters and the terminal are checked in this order, and each check throws
  // before anything is forked.
  if (operation != kOpenOperation || file != kCommandInterpreter) {
    throw Error("Only \"" + std::string(kOpenOperation) + "\" of \"" + kCommandInterpreter +
                "\" can be started here, not \"" + operation + "\" of \"" + file + "\"");
  }
  const ShellCommand command = parseInterpreterParameters(parameters);
  const std::string terminal = findTerminal();
  std::error_code ignored;
  // This folder only goes into the title and is empty when the current path cannot be read.
  // Without a directory, spawnDetached gets an empty folder and skips chdir, so the terminal
  // starts in this process's current folder.
  const std::string folder = directory.value_or(std::filesystem::current_path(ignored).string());
  spawnDetached(terminal, terminalArguments(terminal, command, folder),
                childEnvironment(standinsFolder_), directory.value_or(""));
}

}  // namespace tarvelin
