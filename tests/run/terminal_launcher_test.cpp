// The command window on Linux, started through a stand-in terminal program that records its
// arguments, folder, PATH and session, and runs the command it is given like a terminal would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "model/Errors.h"
#include "run/CommandLines.h"
#include "run/TerminalLauncher.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testsupport::CurrentTempFolder;
using testsupport::readBytes;
using testsupport::writeBytes;

// Records every argument, the folder, PATH, session and parent, then runs what follows "-e"
// with one line waiting on its input: a shell that stays open reads it and says "kept-open",
// a failed command's wait for Enter takes it.
const char* const kRecordingTerminal = R"sh(#!/bin/sh
out="$TARVELIN_TERMINAL_RECORD"
{
  printf 'program:%s\n' "$0"
  for a in "$@"; do printf 'arg:%s\n' "$a"; done
  printf 'cwd:%s\n' "$(pwd -P)"
  printf 'path:%s\n' "$PATH"
  printf 'sid:%s\n' "$(cut -d' ' -f6 /proc/$$/stat)"
  printf 'ppid:%s\n' "$PPID"
  while [ "$1" != -e ]; do shift; done
  shift
  echo 'echo kept-open' | "$@" 2>/dev/null | sed 's/^/out:/'
} > "$out.part"
mv "$out.part" "$out"
)sh";

// Mode 0755 lets the launcher start the script by exec.
void makeExecutable(const fs::path& file, const std::string& text) {
  writeBytes(file, text);
  ::chmod(file.c_str(), 0755);
}

// Splits on LF only. A trailing newline adds no empty last line, empty lines in between are kept,
// and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Returns the rest of the first line that starts with "key:" (rfind at position 0 is a prefix
// test). A missing key gives a marker text, so a failed EXPECT_EQ shows which key was absent.
std::string valueOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const auto& line : lines) {
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<missing " + key + ">";
}

// Keeps every match in order, for keys the script repeats, such as arg and out.
std::vector<std::string> valuesOf(const std::vector<std::string>& lines, const std::string& key) {
  std::vector<std::string> values;
  for (const auto& line : lines) {
    if (line.rfind(key + ":", 0) == 0) values.push_back(line.substr(key.size() + 1));
  }
  return values;
}

// The process has no child at all: neither one still running nor a zombie.
bool hasNoChild() {
  int status = 0;
  // waitpid(-1, WNOHANG) gives -1 with ECHILD only when there is no child at all. A running child
  // gives 0, and a zombie is reaped and gives its pid; both make this false.
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

class TerminalLauncherTest : public ::testing::Test {
 protected:
  // Work starts inside "work", because the launcher is expected to start the terminal in the
  // current folder. The record variable tells the script where to write. SHELL is /bin/sh, so the
  // stay-open shell that kStayOpen execs is a known one that reads the "echo kept-open" line.
  TerminalLauncherTest()
      : tools_(temp_.path() / "tools"),
        standins_(temp_.path() / "stand ins"),
        work_(temp_.path() / "work"),
        record_(temp_.path() / "record.txt"),
        terminal_(tools_ / "recording-terminal") {
    fs::create_directories(tools_);
    fs::create_directories(standins_);
    fs::create_directories(work_);
    makeExecutable(terminal_, kRecordingTerminal);
    fs::current_path(work_);
    ::setenv("TARVELIN_TERMINAL_RECORD", record_.c_str(), 1);
    ::setenv("SHELL", "/bin/sh", 1);
  }

  void start(TerminalLauncher& launcher, const std::string& parameters) {
    // Every launcher test uses this one entry point with the same operation and program; only the
    // parameters change.
    launcher.shellExecute(0, kOpenOperation, kCommandInterpreter, parameters, std::nullopt,
                          kShowCommand);
  }

  // The started terminal runs on its own; this waits for its record, with a generous limit.
  std::vector<std::string> waitForRecord() {
    // Polls every 20 ms. The script writes to a ".part" file and renames it, so the record never
    // appears half written. If the deadline passes, readBytes gives "" and every key reads as
    // missing.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(record_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return linesOf(readBytes(record_));
  }

  CurrentTempFolder temp_;
  fs::path tools_, standins_, work_, record_, terminal_;
};

struct CommandCase {
  std::string parameters;
  std::vector<std::string> shellArgs;  // after the terminal's "-e"
  std::vector<std::string> output;
};

class TerminalCommandTest : public TerminalLauncherTest,
                            public ::testing::WithParamInterface<CommandCase> {};

TEST_P(TerminalCommandTest, RunsTheCommandAndClosesOrStaysAsAsked) {
  TerminalLauncher launcher({terminal_.string()}, standins_.string());
  start(launcher, GetParam().parameters);
  auto record = waitForRecord();
  EXPECT_EQ(valueOf(record, "program"), terminal_.string());
  // The first three characters are the switch and its space, as in "/c echo ran", so this leaves
  // the command text that appears in the window title.
  const std::string command = GetParam().parameters.substr(3);
  std::vector<std::string> expectedArgs{
      "-T", "Tarvelin: " + command + " in " + fs::canonical(work_).string(), "-e"};
  expectedArgs.insert(expectedArgs.end(), GetParam().shellArgs.begin(), GetParam().shellArgs.end());
  EXPECT_EQ(valuesOf(record, "arg"), expectedArgs);
  EXPECT_EQ(valuesOf(record, "out"), GetParam().output);
}

// The command runs in a subshell, so an exit inside it cannot end the script before the status
// check. When the status is not zero, the script prints it, waits for one line and then exits with
// the command's status. Success exits at once.
const char* const kCloseOnSuccess =
    "(eval \"$1\"); status=$?; if [ \"$status\" -ne 0 ]; then printf '\\n%s ended with exit "
    "status %s.\\n%s\\n' \"$1\" \"$status\" 'Press Enter to close this window.'; read -r _; fi; "
    "exit \"$status\"";
// The command is evaluated from $1, so anything in its text, even a '#' comment, cannot reach the
// exec that follows. The interactive shell then keeps the window open.
const char* const kStayOpen = "eval \"$1\"; exec \"${SHELL:-/bin/sh}\" -i";

// "sh" fills $0 of the -c script and the command text becomes $1. gamsParameters(true) and
// plotParameters() expand to "/c" commands whose programs are not on PATH, so the shell reports
// 127.
INSTANTIATE_TEST_SUITE_P(
    CloseOrKeep, TerminalCommandTest,
    ::testing::Values(
        CommandCase{"/c echo ran", {"/bin/sh", "-c", kCloseOnSuccess, "sh", "echo ran"}, {"ran"}},
        // A failure is said, and the window waits for Enter (here the line on its input).
        CommandCase{"/c echo ran; exit 3",
                    {"/bin/sh", "-c", kCloseOnSuccess, "sh", "echo ran; exit 3"},
                    {"ran", "", "echo ran; exit 3 ended with exit status 3.",
                     "Press Enter to close this window."}},
        CommandCase{
            "/k echo ran", {"/bin/sh", "-c", kStayOpen, "sh", "echo ran"}, {"ran", "kept-open"}},
        // The command's own text cannot swallow what keeps the window open.
        CommandCase{"/k echo a # comment",
                    {"/bin/sh", "-c", kStayOpen, "sh", "echo a # comment"},
                    {"a", "kept-open"}},
        // Neither program is in the empty stand-ins folder: the shell's 127 is seen too.
        CommandCase{gamsParameters(true),
                    {"/bin/sh", "-c", kCloseOnSuccess, "sh", "gams MaxwellOut.gms"},
                    {"", "gams MaxwellOut.gms ended with exit status 127.",
                     "Press Enter to close this window."}},
        CommandCase{
            plotParameters(),
            {"/bin/sh", "-c", kCloseOnSuccess, "sh",
             "matlab -r kresliVysledky -nodesktop -nosplash"},
            {"", "matlab -r kresliVysledky -nodesktop -nosplash ended with exit status 127.",
             "Press Enter to close this window."}}));

// The "/c" line as a terminal runs it: a command that fails leaves its window waiting for
// Enter, still running, and its exit status is kept; one that succeeds ends at once.
struct CloseCase {
  const char* name;
  std::string command;
  int exitCode;
  bool waitsForEnter;
};

// Lets gtest show a case by its name.
void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class CloseAfterCommandTest : public TerminalLauncherTest,
                              public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseAfterCommandTest, WaitsForEnterOnlyAfterAFailure) {
  const CloseCase& c = GetParam();
  // Runs the "/c" shell line under a pseudo-terminal with this process's environment unchanged.
  // When the prompt appears, it sends one newline as the Enter.
  const testsupport::TerminalResult result =
      testsupport::runInTerminal(shellArguments(parseInterpreterParameters("/c " + c.command)),
                                 work_, testsupport::environmentWith({}), kPressEnterToClose, "\n");
  // Both flags are true only for a failure: the window is still running while it waits for Enter.
  EXPECT_EQ(result.sawPrompt, c.waitsForEnter) << result.process.output;
  EXPECT_EQ(result.runningAtPrompt, c.waitsForEnter) << result.process.output;
  EXPECT_EQ(result.process.exitCode, c.exitCode) << result.process.output;
  if (c.waitsForEnter) {
    EXPECT_NE(result.process.output.find(c.command + " ended with exit status " +
                                         std::to_string(c.exitCode) + "."),
              std::string::npos)
        << result.process.output;
  }
}

// The shell's status conventions are expected as they are: 127 for a command that is not found,
// and 128 + 15 = 143 for a child killed by SIGTERM.
INSTANTIATE_TEST_SUITE_P(
    CommandWindow, CloseAfterCommandTest,
    ::testing::Values(CloseCase{"Succeeded", "echo fitted", 0, false},
                      CloseCase{"Failed", "echo 'k1: the lower limit is above' >&2; exit 3", 3,
                                true},
                      CloseCase{"NotFound", "tarvelin-no-such-program MaxwellOut.gms", 127, true},
                      CloseCase{"EndedBySignal", "sh -c 'kill -TERM $$'", 143, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalLauncherTest, StartsDetachedInTheCurrentFolderWithStandinsAtTheEndOfPath) {
  // PATH as it was before the launch, to compare with what the terminal saw.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  TerminalLauncher launcher({terminal_.string()}, standins_.string());
  start(launcher, "/c true");
  // Checked straight after shellExecute returns, before the record exists.
  EXPECT_TRUE(hasNoChild()) << "the terminal must not stay our child or become a zombie";
  auto record = waitForRecord();
  EXPECT_EQ(valueOf(record, "cwd"), fs::canonical(work_).string());
  EXPECT_EQ(valueOf(record, "path"), path + ":" + standins_.string());
  // A different session and a different parent show that the terminal was started apart from this
  // process.
  EXPECT_NE(valueOf(record, "sid"), std::to_string(::getsid(0)));
  EXPECT_NE(valueOf(record, "ppid"), std::to_string(::getpid()));
}

TEST_F(TerminalLauncherTest, TakesTheFirstTerminalFoundOnPath) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (tools_.string() + ":" + path).c_str(), 1);
  // The first name is not found anywhere and is skipped; the second is used.
  TerminalLauncher launcher({"tarvelin-no-such-terminal", "recording-terminal"},
                            standins_.string());
  start(launcher, "/c echo found");
  auto record = waitForRecord();
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(valueOf(record, "program"), terminal_.string());
  EXPECT_EQ(valuesOf(record, "out"), std::vector<std::string>{"found"});
}

TEST_F(TerminalLauncherTest, ATerminalThatCannotStartIsAnError) {
  fs::path broken = tools_ / "broken-terminal";
  // The script names an interpreter that does not exist, so exec of this file fails even though
  // the file itself exists.
  makeExecutable(broken, "#!/nonexistent/interpreter\n");
  TerminalLauncher launcher({broken.string()}, standins_.string());
  try {
    start(launcher, "/c true");
    FAIL() << "a terminal that cannot start was reported as started";
  } catch (const Error& error) {
    // The exec failure must reach the caller as an Error carrying the system's message. It must
    // not be reported as a start.
    EXPECT_EQ(std::string(error.what()), "Cannot start the command window \"" + broken.string() +
                                             "\": No such file or directory");
  }
  // The child that failed to exec has been reaped.
  EXPECT_TRUE(hasNoChild());
}

TEST_F(TerminalLauncherTest, NoTerminalAtAllIsAnError) {
  TerminalLauncher launcher({"tarvelin-no-such-terminal", "tarvelin-nor-this-one"},
                            standins_.string());
  try {
    start(launcher, "/c true");
    FAIL() << "a missing terminal was reported as started";
  } catch (const Error& error) {
    // The message lists every name tried, in order, joined by ", ".
    EXPECT_EQ(std::string(error.what()),
              "Cannot start the command window: no terminal program found (tried "
              "tarvelin-no-such-terminal, tarvelin-nor-this-one)");
  }
}

struct RefusedCase {
  std::string operation, file, parameters;
};

class RefusedRequestTest : public TerminalLauncherTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

// A refused request must be rejected before any process starts, so there is no child and no
// record.
TEST_P(RefusedRequestTest, IsRefusedBeforeAnythingStarts) {
  TerminalLauncher launcher({terminal_.string()}, standins_.string());
  const auto& c = GetParam();
  EXPECT_THROW(
      launcher.shellExecute(0, c.operation, c.file, c.parameters, std::nullopt, kShowCommand),
      Error);
  EXPECT_TRUE(hasNoChild());
  EXPECT_FALSE(fs::exists(record_));
}

// The cases are another operation, another program, parameters without a switch, an unknown
// switch, and a switch with no command after it.
INSTANTIATE_TEST_SUITE_P(OtherRequests, RefusedRequestTest,
                         ::testing::Values(RefusedCase{"print", "cmd.exe", "/c true"},
                                           RefusedCase{"open", "notepad.exe", "/c true"},
                                           RefusedCase{"open", "cmd.exe", "gams MaxwellOut.gms"},
                                           RefusedCase{"open", "cmd.exe", "/x true"},
                                           RefusedCase{"open", "cmd.exe", "/c "}));

}  // namespace
}  // namespace tarvelin
