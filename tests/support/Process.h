// Starting a program the way a command window does (own folder, own environment) and
// collecting what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvelin::testsupport {

struct ProcessResult {
  int exitCode = -1;   // the exit status, or 128 + signal number
  std::string output;  // stdout and stderr together, in the order written
};

// Runs `argv` (argv[0] is a path) in `folder` with `environment` (see environmentWith), stdin
// from /dev/null, and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                         const std::vector<std::string>& environment);

// As runProcess, but on a pseudo-terminal, as in a command window: once the output holds
// `prompt`, notes whether the program still runs, types `input`, and reads to the end.
struct TerminalResult {
  ProcessResult process;
  bool sawPrompt = false;
  bool runningAtPrompt = false;
};
TerminalResult runInTerminal(const std::vector<std::string>& argv,
                             const std::filesystem::path& folder,
                             const std::vector<std::string>& environment, const std::string& prompt,
                             const std::string& input);

// Runs a shell command line in `folder` and gives its exit code (-1 after a signal); standard
// output and error go to "out.txt" in that folder.
int runProgram(const std::filesystem::path& folder, const std::string& commandLine);

}  // namespace tarvelin::testsupport
