// The command interpreter on Linux: "cmd.exe" with "/c CMD" or "/k CMD" becomes a terminal
// window running CMD through /bin/sh in the current folder, with Tarvelin's stand-ins at the
// end of its PATH and a title naming the command. The terminal is started detached and never
// waited for.
#pragma once

#include <string>
#include <vector>

#include "run/Launcher.h"

namespace tarvelin {

// What a "/c CMD" or "/k CMD" parameter line asks for.
struct ShellCommand {
  std::string command;
  bool keepOpen = false;  // "/k": the window stays with a shell once the command ends
};

// Splits the parameter line; throws Error for anything but "/c CMD" or "/k CMD".
ShellCommand parseInterpreterParameters(const std::string& parameters);

// The shell part of the terminal's command line: /bin/sh -c ... (after the terminal's -e).
// "/c": the window closes when the command succeeds; when it fails, the window says how the
// command ended and waits for Enter, so that its messages can be read. "/k": a shell stays.
std::vector<std::string> shellArguments(const ShellCommand& command);

// The window's title: "Tarvelin: CMD in FOLDER".
std::string terminalTitle(const ShellCommand& command, const std::string& folder);

// The terminal's whole command line: the program, its title (-T, which every
// x-terminal-emulator takes), then -e and the shell part.
std::vector<std::string> terminalArguments(const std::string& terminal, const ShellCommand& command,
                                           const std::string& folder);

// The last line a failed "/c" command leaves in its window.
inline constexpr const char* kPressEnterToClose = "Press Enter to close this window.";

class TerminalLauncher : public Launcher {
 public:
  // Terminal programs, tried in order: a bare name is looked up on PATH, a name with a "/"
  // is taken as it is. The stand-ins folder is appended to the started window's PATH.
  TerminalLauncher(std::vector<std::string> terminals, std::string standinsFolder);
  // x-terminal-emulator, else xterm; the stand-ins beside the running program.
  TerminalLauncher();

  // Only "open" of "cmd.exe" is carried out; the owner and the show command have no meaning
  // here (a terminal window is always shown). Throws Error when no terminal can be started.
  void shellExecute(WindowHandle owner, const std::string& operation, const std::string& file,
                    const std::string& parameters, const std::optional<std::string>& directory,
                    int showCommand) override;

 private:
  std::string findTerminal() const;

  std::vector<std::string> terminals_;
  std::string standinsFolder_;
};

}  // namespace tarvelin
