// The matlab stand-in: how it turns the command window's line into an Octave call, checked
// with recording fakes of octave and octave-cli as the only programs on PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::testsupport {
namespace {

namespace fs = std::filesystem;

// Records its name, its folder, its arguments and the screen it was given, one a line, then exits
// with FAKE_EXIT.
const char* const kFakeOctave =
    "#!/bin/sh\n"
    "{ printf 'program=%s\\n' \"${0##*/}\"; printf 'folder=%s\\n' \"$(pwd)\";\n"
    "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done;\n"
    "  printf 'screen=%s\\n' \"${DISPLAY:-}${WAYLAND_DISPLAY:-}\"; } >> \"$FAKE_RECORD\"\n"
    "exit \"${FAKE_EXIT:-0}\"\n";

// This prefix starts every headless --eval statement. expectedRecord uses it to tell a headless
// call, which must record no screen, from one that keeps it.
const std::string kHeadless =
    "warning('off', 'Octave:gnuplot-graphics'); graphics_toolkit('gnuplot'); "
    "set(0, 'defaultfigurevisible', 'off'); ";

// kEmptyDisplay sets DISPLAY to an empty string; the call cases expect the same program and
// arguments for it as for kNone.
enum class Screen { kNone, kEmptyDisplay, kX11, kWayland };
// These values choose which fakes the bin folder holds. With kNone, PATH names a folder with no
// program in it.
enum class Installed { kBoth, kOnlyOctave, kOnlyOctaveCli, kNone };

// Each run gets its own temporary root. It holds bin, which has the fakes and is the only PATH
// entry, work, which is the current folder of the run, and record.txt, which every fake appends
// to.
class StandinRun {
 public:
  // The bin folder must exist before addFake writes scripts into it.
  explicit StandinRun(Installed installed) {
    fs::create_directory(bin());
    fs::create_directory(work());
    if (installed == Installed::kBoth || installed == Installed::kOnlyOctave) addFake("octave");
    if (installed == Installed::kBoth || installed == Installed::kOnlyOctaveCli) {
      addFake("octave-cli");
    }
  }

  fs::path bin() const { return root_.path() / "bin"; }
  fs::path work() const { return root_.path() / "work"; }
  fs::path record() const { return root_.path() / "record.txt"; }

  // fakeExit reaches the fakes as FAKE_EXIT, so a test chooses the exit code Octave appears to end
  // with.
  ProcessResult run(const std::vector<std::string>& args, Screen screen, int fakeExit = 0) const {
    return runProcess(argvFor(args), work(), environment(screen, fakeExit));
  }

  // In a terminal with a screen; a prompt to press Enter would be answered.
  TerminalResult runInTerminal(const std::vector<std::string>& args, int fakeExit) const {
    // This always uses an X11 screen. The prompt text "Press Enter" and the answer "\n" go to
    // runInTerminal, and the tests read sawPrompt from its result.
    return testsupport::runInTerminal(argvFor(args), work(), environment(Screen::kX11, fakeExit),
                                      "Press Enter", "\n");
  }

  // What the fakes recorded: "program=...", "folder=...", "arg=..." lines.
  std::vector<std::string> recorded() const {
    std::vector<std::string> lines;
    std::string text = readBytes(record());
    size_t start = 0;
    // The text is split at each newline. Every line a fake writes ends with a newline, so nothing
    // after the last one is dropped.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

 private:
  std::vector<std::string> argvFor(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {
        (requiredEnvPath("TARVELIN_STANDINS_DIR") / "matlab").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  // DISPLAY and WAYLAND_DISPLAY both start as std::nullopt, and only the one chosen by screen is
  // then given a value, so kNone sets neither.
  std::vector<std::string> environment(Screen screen, int fakeExit) const {
    std::map<std::string, std::optional<std::string>> env = {
        {"PATH", bin().string()},
        {"FAKE_RECORD", record().string()},
        {"FAKE_EXIT", std::to_string(fakeExit)},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt}};
    if (screen == Screen::kEmptyDisplay) env["DISPLAY"] = "";
    if (screen == Screen::kX11) env["DISPLAY"] = ":7";
    if (screen == Screen::kWayland) env["WAYLAND_DISPLAY"] = "wayland-0";
    return environmentWith(env);
  }

  // Every fake is the same script. It records its own name from $0, which is what tells octave and
  // octave-cli apart in the record.
  void addFake(const std::string& name) {
    writeBytes(bin() / name, kFakeOctave);
    // owner_all makes the script executable for its owner, which running it through PATH requires.
    fs::permissions(bin() / name, fs::perms::owner_all);
  }

  TempFolder root_;
};

// This matches what the fake records: DISPLAY and WAYLAND_DISPLAY joined together, so kNone and
// kEmptyDisplay both give an empty string.
std::string screenName(Screen screen) {
  if (screen == Screen::kX11) return ":7";
  if (screen == Screen::kWayland) return "wayland-0";
  return "";
}

// A headless Octave gets no screen at all: given one, it would draw with a toolkit that prints
// no invisible figure.
std::vector<std::string> expectedRecord(const StandinRun& run, const std::string& program,
                                        const std::vector<std::string>& args, Screen screen) {
  std::vector<std::string> lines = {"program=" + program, "folder=" + run.work().string()};
  for (const std::string& arg : args) lines.push_back("arg=" + arg);
  // A call is headless when its last Octave argument, the --eval statement, starts with kHeadless.
  // For example, NoScreenWithoutOctaveCli runs octave and is still headless.
  const bool headless = !args.empty() && args.back().rfind(kHeadless, 0) == 0;
  // A headless call must record an empty screen even on X11, as BatchOnX11RunsHeadless expects.
  lines.push_back("screen=" + (headless ? std::string() : screenName(screen)));
  return lines;
}

struct CallCase {
  const char* name;
  std::vector<std::string> args;
  Screen screen;
  Installed installed;
  std::string program;
  std::vector<std::string> octaveArgs;
};

void PrintTo(const CallCase& call, std::ostream* os) {
  *os << call.name;
}

// The cases are built on the first call and kept in a static for testing::ValuesIn. Without a
// screen, octave-cli runs with kHeadless. With a screen, octave runs with --no-gui and a statement
// ending in drawnow and waitfor(gcf). -batch is always headless. Where only one program is
// installed, that program is used, and it runs headless whenever there is no screen or no octave.
const std::vector<CallCase>& callCases() {
  static const std::vector<CallCase> cases = {
      {"WindowLineWithoutScreen",
       {"-r", "kresliVysledky", "-nodesktop", "-nosplash"},
       Screen::kNone,
       Installed::kBoth,
       "octave-cli",
       {"--quiet", "--eval", kHeadless + "kresliVysledky"}},
      {"EmptyDisplayIsNoScreen",
       {"-r", "kresliVysledky", "-nodesktop", "-nosplash"},
       Screen::kEmptyDisplay,
       Installed::kBoth,
       "octave-cli",
       {"--quiet", "--eval", kHeadless + "kresliVysledky"}},
      {"WindowLineOnX11",
       {"-r", "kresliVysledky", "-nodesktop", "-nosplash"},
       Screen::kX11,
       Installed::kBoth,
       "octave",
       {"--no-gui", "--quiet", "--eval", "kresliVysledky; drawnow; waitfor(gcf)"}},
      {"WindowLineOnWayland",
       {"-r", "kresliVysledky", "-nodesktop", "-nosplash"},
       Screen::kWayland,
       Installed::kBoth,
       "octave",
       {"--no-gui", "--quiet", "--eval", "kresliVysledky; drawnow; waitfor(gcf)"}},
      {"OptionsInAnyOrder",
       {"-nosplash", "-nodesktop", "-r", "kresliVysledky"},
       Screen::kNone,
       Installed::kBoth,
       "octave-cli",
       {"--quiet", "--eval", kHeadless + "kresliVysledky"}},
      {"StatementWithBlanksStaysOneArgument",
       {"-r", "x = 'a b'; disp(x)", "-nodesktop"},
       Screen::kX11,
       Installed::kBoth,
       "octave",
       {"--no-gui", "--quiet", "--eval", "x = 'a b'; disp(x); drawnow; waitfor(gcf)"}},
      {"ScreenWithoutGuiProgramRunsHeadless",
       {"-r", "kresliVysledky", "-nodesktop", "-nosplash"},
       Screen::kX11,
       Installed::kOnlyOctaveCli,
       "octave-cli",
       {"--quiet", "--eval", kHeadless + "kresliVysledky"}},
      // -batch is for programs: headless even where a screen is.
      {"BatchOnX11RunsHeadless",
       {"-batch", "compareVariants"},
       Screen::kX11,
       Installed::kBoth,
       "octave-cli",
       {"--quiet", "--eval", kHeadless + "compareVariants"}},
      {"NoScreenWithoutOctaveCli",
       {"-r", "kresliVysledky", "-nodesktop", "-nosplash"},
       Screen::kNone,
       Installed::kOnlyOctave,
       "octave",
       {"--no-gui", "--quiet", "--eval", kHeadless + "kresliVysledky"}},
  };
  return cases;
}

class MatlabStandinCall : public testing::TestWithParam<CallCase> {};

TEST_P(MatlabStandinCall, StartsOctaveInTheCurrentFolder) {
  const CallCase& call = GetParam();
  StandinRun standin(call.installed);

  const ProcessResult result = standin.run(call.args, call.screen);

  EXPECT_EQ(result.exitCode, 0) << result.output;
  // The record must match line for line, so an extra, missing or reordered argument fails the
  // test.
  EXPECT_EQ(standin.recorded(),
            expectedRecord(standin, call.program, call.octaveArgs, call.screen));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, MatlabStandinCall, testing::ValuesIn(callCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatlabStandin, ExitsWithOctavesExitCode) {
  for (const Screen screen : {Screen::kNone, Screen::kX11}) {
    SCOPED_TRACE(screen == Screen::kNone ? "without a screen" : "with a screen");
    // A fresh StandinRun on each pass keeps one pass's record and folders from reaching the other.
    StandinRun standin(Installed::kBoth);
    const ProcessResult result = standin.run({"-r", "kresliVysledky"}, screen, 3);
    EXPECT_EQ(result.exitCode, 3) << result.output;
  }
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const RefusedCase& refused, std::ostream* os) {
  *os << refused.name;
}

const std::vector<RefusedCase>& refusedCases() {
  static const std::vector<RefusedCase> cases = {
      {"UnknownOption", {"-r", "kresliVysledky", "-nodisplay"}, "unknown option '-nodisplay'"},
      {"BatchWithoutValue", {"-batch"}, "-batch needs the name of a script or a statement"},
      {"StrayWord", {"kresliVysledky"}, "unknown option 'kresliVysledky'"},
      {"RWithoutValue", {"-nodesktop", "-r"}, "-r needs the name of a script or a statement"},
      {"REmptyValue", {"-r", ""}, "-r needs the name of a script or a statement"},
      {"NothingToRun", {"-nodesktop", "-nosplash"}, "nothing to run"},
  };
  return cases;
}

class MatlabStandinRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(MatlabStandinRefuses, SaysWhyAndStartsNothing) {
  StandinRun standin(Installed::kBoth);

  const ProcessResult result = standin.run(GetParam().args, Screen::kNone);

  // Every refusal must end with exit code 2 and also print the usage line checked below.
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.output.find(GetParam().message), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("usage: matlab -r"), std::string::npos) << result.output;
  // A missing record.txt shows that neither fake started, since each fake appends to it whenever
  // it runs.
  EXPECT_FALSE(fs::exists(standin.record()));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, MatlabStandinRefuses, testing::ValuesIn(refusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatlabStandin, WithoutOctaveSaysHowToInstallIt) {
  for (const Screen screen : {Screen::kNone, Screen::kX11}) {
    SCOPED_TRACE(screen == Screen::kNone ? "without a screen" : "with a screen");
    StandinRun standin(Installed::kNone);

    const ProcessResult result =
        standin.run({"-r", "kresliVysledky", "-nodesktop", "-nosplash"}, screen);

    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.output.find("Press Enter"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("GNU Octave is installed"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(
                  "sudo apt-get install octave gnuplot-nox ghostscript fonts-freefont-otf"),
              std::string::npos)
        << result.output;
  }
}

// After a failed run of a plain name, the folder where NAME.m was looked for is named.
struct ScriptHintCase {
  const char* name;
  const char* statement;
  // Whether kresliVysledky.m is written into the work folder before the run.
  bool scriptInFolder;
  int octaveExit;
  // Whether the note naming the work folder must appear in the output.
  bool namesTheFolder;
};

void PrintTo(const ScriptHintCase& hint, std::ostream* os) {
  *os << hint.name;
}

class MatlabStandinScriptHint : public testing::TestWithParam<ScriptHintCase> {};

TEST_P(MatlabStandinScriptHint, NamesTheFolderOnlyWhenTheScriptIsNotThere) {
  const ScriptHintCase& hint = GetParam();
  StandinRun standin(Installed::kBoth);
  // The script's content plays no part, because the fake octave never reads it.
  if (hint.scriptInFolder) writeBytes(standin.work() / "kresliVysledky.m", "disp(1)\n");

  const ProcessResult result = standin.run({"-r", hint.statement}, Screen::kNone, hint.octaveExit);

  EXPECT_EQ(result.exitCode, hint.octaveExit);
  const std::string note = "there is no kresliVysledky.m in " + standin.work().string();
  // Presence is compared with namesTheFolder, so the note is checked both where it must appear and
  // where it must not.
  EXPECT_EQ(result.output.find(note) != std::string::npos, hint.namesTheFolder) << result.output;
}

// The note is expected only for a plain name with no such file in work and a non-zero exit. A
// statement with arguments, a script that is present, or an exit of 0 (as in NameFoundElsewhere)
// each leave it out.
INSTANTIATE_TEST_SUITE_P(
    Failures, MatlabStandinScriptHint,
    testing::Values(ScriptHintCase{"ScriptMissing", "kresliVysledky", false, 1, true},
                    ScriptHintCase{"ScriptThereButFailed", "kresliVysledky", true, 1, false},
                    ScriptHintCase{"StatementFailed", "kresliVysledky(1)", false, 1, false},
                    ScriptHintCase{"NameFoundElsewhere", "kresliVysledky", false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The command window keeps a failed command's window open itself; the stand-in, run in a
// terminal, ends at once with Octave's exit code and asks nothing, so no second prompt follows.
struct TerminalCase {
  const char* name;
  Installed installed;
  int octaveExit;
};

void PrintTo(const TerminalCase& terminal, std::ostream* os) {
  *os << terminal.name;
}

class MatlabStandinInTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(MatlabStandinInTerminal, EndsWithoutWaitingForEnter) {
  StandinRun standin(GetParam().installed);

  const TerminalResult result = standin.runInTerminal(
      {"-r", "kresliVysledky", "-nodesktop", "-nosplash"}, GetParam().octaveExit);

  EXPECT_FALSE(result.sawPrompt) << result.process.output;
  // With no Octave installed the expected exit is 127 whatever octaveExit says; otherwise the
  // fake's own code must pass through.
  const int expectedExit = GetParam().installed == Installed::kNone ? 127 : GetParam().octaveExit;
  EXPECT_EQ(result.process.exitCode, expectedExit) << result.process.output;
}

// The cases cover a missing Octave, a failing script and a succeeding one.
INSTANTIATE_TEST_SUITE_P(CommandWindow, MatlabStandinInTerminal,
                         testing::Values(TerminalCase{"OctaveMissing", Installed::kNone, 0},
                                         TerminalCase{"ScriptFailed", Installed::kBoth, 1},
                                         TerminalCase{"ScriptSucceeded", Installed::kBoth, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin::testsupport
