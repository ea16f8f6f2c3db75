/*
 * Tests the batch command, run inside this process through runBatchWith, in the folder that the
 * fixture's CurrentTempFolder member provides, with sample templates and a data file written by
 * SetUp. Plain tests check the model file, the log and the exit codes for options and failures.
 * BatchRunTest puts a scripted gams first on PATH to check runs, results and the child's PATH, and
 * the report tests check that stale results are refused. BatchJsonTest starts the real executable
 * to check that its standard output is strict JSON.
 */
#include "app/batch/BatchCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "run/Standins.h"
#include "tests/app/BatchRun.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::batch {
namespace {

using testsupport::CurrentTempFolder;
using testsupport::readBytes;
using testsupport::writeBytes;

// Marker lines are replaced when the model file is built. As the first test shows, "#" becomes the
// index set for the data count, each "@" one data block and "_Z" the solver option, while "_A" and
// "_Q" get values that no test here sets.
const char* const kTemplate = "Set j\n#\n_A\n_Q\n@\n@\n@\n_Z\n";
// Three blocks separated by blank lines, with two values each, so the number of data is 2.
const char* const kData = "1.5\n2\n\n10\n20\n\n0.5\n0.25\n";

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes("Maxwell3.gms", kTemplate);
    writeBytes("Maxwell4.gms", "four\n_D\n_H\n_Z\n@\n@\n@\n");
    writeBytes("data.txt", kData);
  }
  CurrentTempFolder folder;
};

TEST_F(BatchTest, WritesTheModelFileAsTheWindowsBuildDoes) {
  const Outcome outcome = runBatchWith({"data.txt"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // Expects CRLF line ends, each value as index, four spaces and a mantissa with 14 decimals and a
  // four-digit exponent, and the default solver CONOPT.
  EXPECT_EQ(readBytes("MaxwellOut.gms"),
            "Set j\r\n/ 1 * 2 /;\r\n1E7\r\n1E19\r\n"
            "1    1.50000000000000E+0000\r\n2    2.00000000000000E+0000\r\n"
            "1    1.00000000000000E+0001\r\n2    2.00000000000000E+0001\r\n"
            "1    5.00000000000000E-0001\r\n2    2.50000000000000E-0001\r\n"
            "option nlp=conopt;\r\n");
  EXPECT_EQ(
      outcome.out,
      "All data successfully loaded.\nNumber of data: 2\nOptimization solver CONOPT chosen.\n");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(BatchTest, VariantSolverAndSettingsComeFromTheOptions) {
  const Outcome outcome = runBatchWith({"--variant", "maxwell4", "--solver=snop", "--set",
                                        "c4in=1.5e2", "--set", "k4in=  7", "data.txt"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // The set texts land verbatim on the _D and _H lines, spaces included; 51 characters cover the
  // four lines plus the start of the first data line.
  EXPECT_EQ(readBytes("MaxwellOut.gms").substr(0, 51),
            "four\r\n1.5e2\r\n  7\r\noption nlp=snop;\r\n1    1.50000000");
  EXPECT_NE(outcome.out.find("Optimization solver SNOP chosen."), std::string::npos);
}

// One row of the failure table: test name, arguments, expected exit code and a prefix of standard
// error, where an empty prefix accepts any text.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  const char* errStartsWith;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) {
  return os << c.name;
}

class BatchFailureTest : public BatchTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BatchFailureTest, ExitCodeAndMessage) {
  // "previous" lets the test see whether a failing run touched the model file.
  writeBytes("MaxwellOut.gms", "previous");
  writeBytes("comma.txt", "1,5\n");
  writeBytes("uneven.txt", "1\n2\n\n3\n\n4\n");
  const FailureCase& c = GetParam();
  const Outcome outcome = runBatchWith(c.args);
  EXPECT_EQ(outcome.exitCode, c.exitCode);
  EXPECT_EQ(outcome.err.substr(0, std::string(c.errStartsWith).size()), c.errStartsWith);
  // Only exit code 3 may leave text on standard output.
  if (c.exitCode != 3) {
    EXPECT_EQ(outcome.out, "");
  }
  // Setting and option errors (1 and 64) and a missing data file must leave the model file as it
  // was; the other failures are not checked for it.
  if (c.exitCode == 1 || c.exitCode == 64 || std::string(c.name) == "MissingDataFile") {
    EXPECT_EQ(readBytes("MaxwellOut.gms"), "previous");
  }
}

// c4in is not checked for the default variant, so UncheckedForVariant fails only on uneven.txt,
// whose blocks hold 2, 1 and 1 values. kelvin3's template is never written, which is why
// MissingTemplate fails.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchFailureTest,
    ::testing::Values(
        FailureCase{"RefusedSetting",
                    {"--set", "k2d=1,5", "data.txt"},
                    1,
                    "Incorrect input for lower limit of k2!\n"},
        FailureCase{"UncheckedForVariant", {"--set", "c4in=abc", "uneven.txt"}, 3, ""},
        FailureCase{"MissingDataFile", {"missing.txt"}, 2, "File not found.\n"},
        FailureCase{
            "MissingTemplate", {"--variant", "kelvin3", "data.txt"}, 2, "File not found.\n"},
        FailureCase{
            "ConversionError", {"comma.txt"}, 2, "'1,5' is not a valid floating point value.\n"},
        FailureCase{
            "Overflow", {"--set", "c1u=1E5000", "data.txt"}, 2, "Floating point overflow.\n"},
        FailureCase{"Inconsistent", {"uneven.txt"}, 3, ""},
        FailureCase{"UnknownOption",
                    {"--frobnicate", "data.txt"},
                    64,
                    "tarvelin-batch: unknown option '--frobnicate'\nusage:"},
        FailureCase{"UnknownVariant",
                    {"--variant", "maxwell5", "data.txt"},
                    64,
                    "tarvelin-batch: unknown variant 'maxwell5'\nusage:"},
        FailureCase{"UnknownEdit", {"--set", "c5in=1", "data.txt"}, 64, "tarvelin-batch: --set"},
        FailureCase{"MissingValue",
                    {"data.txt", "--solver"},
                    64,
                    "tarvelin-batch: --solver needs a value\n"},
        FailureCase{"NoDataFile", {}, 64, "tarvelin-batch: no data file given\n"},
        FailureCase{"TwoDataFiles", {"a.txt", "b.txt"}, 64, "tarvelin-batch: one data file"},
        FailureCase{"UnknownFormat",
                    {"--format", "xml", "data.txt"},
                    64,
                    "tarvelin-batch: unknown format 'xml' (text or json)\n"},
        FailureCase{"RunAndReport",
                    {"--run", "--report", "data.txt"},
                    64,
                    "tarvelin-batch: --run and --report exclude each other"},
        FailureCase{"ReportWithoutResults", {"--report", "data.txt"}, 2, "File not found.\n"},
        FailureCase{"ReportOnInconsistentData",
                    {"--report", "uneven.txt"},
                    2,
                    "The data file is not consistent: its blocks hold 2, 1 and 1 values.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchHelp, ExplainsEveryOptionAndExitCode) {
  const Outcome outcome = runBatchWith({"--help"});
  EXPECT_EQ(outcome.exitCode, 0);
  // The spaced "  3 " and "  64 " are looked for as exit codes in the help text.
  for (const char* word :
       {"--variant", "--solver", "--set", "--run", "--report", "--format", "json", "fitreport.txt",
        "c1in", "k4u", "maxwell3spring", "snop", "  3 ", "  64 "}) {
    EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
  }
}

// --run starts whatever `gams` comes first on PATH: here a stand-in script that plays a
// successful or a failing modelling system.
class BatchRunTest : public BatchTest {
 protected:
  // The temporary bin folder goes first on PATH so the scripted gams wins over any installed one.
  // TearDown restores PATH because setenv changes it for the whole test process.
  void SetUp() override {
    BatchTest::SetUp();
    std::filesystem::create_directory("bin");
    savedPath_ = std::getenv("PATH");
    ::setenv("PATH", ((folder.path() / "bin").string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }
  // Mode 0755 makes the script executable, which a PATH lookup needs.
  void fakeGams(const std::string& body) {
    writeBytes("bin/gams", "#!/bin/sh\n" + body);
    ::chmod("bin/gams", 0755);
  }
  std::string savedPath_;
};

TEST_F(BatchRunTest, PrintsTheResultsAfterASuccessfulRun) {
  // The script fails with 9 unless it is given MaxwellOut.gms, and writes six lines for c1, c2,
  // c3, k1, k2 and k3; "1.5E+07" is logged exactly as written.
  fakeGams(
      "[ \"$1\" = MaxwellOut.gms ] || exit 9\nprintf '1.5E+07\\n2\\n3\\n4\\n5\\n6\\n' > "
      "output2.dat\n");
  const Outcome outcome = runBatchWith({"--run", "data.txt"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("= RESULTS =\nc1 = 1.5E+07\nc2 = 2\nc3 = 3\nk1 = 4\nk2 = 5\nk3 = 6\n"
                             "\nFit report: 3 Maxwell elements\n"),
            std::string::npos)
      << outcome.out;
  // Two points give four residuals for six coefficients: said in words, in the file too.
  EXPECT_NE(outcome.out.find("n = 4 residuals for p = 6 coefficients leave no degrees"),
            std::string::npos);
  EXPECT_NE(readBytes("fitreport.txt").find("Fit report: 3 Maxwell elements\r\n"),
            std::string::npos);
}

// --report reads an output2.dat left by a run elsewhere: no build, no run, no file written.
TEST_F(BatchTest, ReportPrintsTheReportOfAnExistingResultsFile) {
  // Four points in each of three blocks give n = 8 at two residuals per point. c1d=400 puts c1's
  // result of 400 at its lower limit, so only five coefficients count as estimated.
  writeBytes("sweep.txt", "1\n2\n4\n8\n\n100\n200\n300\n350\n\n10\n8\n5\n3\n");
  writeBytes("output2.dat", "400\n100\n50\n20\n5\n2\n");
  const Outcome text = runBatchWith({"--report", "--set", "c1d=400", "sweep.txt"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("\nc1  4.000000000000E+02   at its lower limit: no interval\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("p = 5 coefficients estimated"), std::string::npos);
  // --report builds and writes nothing: neither the model file nor the report file appears.
  EXPECT_FALSE(std::filesystem::exists("MaxwellOut.gms"));
  EXPECT_FALSE(std::filesystem::exists("fitreport.txt"));

  const Outcome json = runBatchWith({"--report", "--format=json", "sweep.txt"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  // rfind at position 0 is a starts-with test.
  EXPECT_EQ(json.out.rfind("{\n  \"variant\": \"3 Maxwell elements\",\n", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"n\": 8,\n  \"p\": 6,"), std::string::npos);
  EXPECT_EQ(json.out.back(), '\n');
  EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");
}

// The stand-ins go at the end of the started program's PATH, so a `gams` on the PATH wins;
// this program's own PATH stays as it was.
TEST_F(BatchRunTest, TheStandinsExtendTheRunsPathOnly) {
  // The script records the PATH it was started with.
  fakeGams("printf '%s' \"$PATH\" > seen-path\nprintf '1\\n2\\n3\\n4\\n5\\n6\\n' > output2.dat\n");
  const std::string before = std::getenv("PATH");
  const Outcome outcome = runBatchWith({"--run", "data.txt"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(readBytes("seen-path"), before + ":" + standinsFolder());
  EXPECT_EQ(std::getenv("PATH"), before);
}

TEST_F(BatchRunTest, AFailedRunIsReportedAndOldResultsAreNotShown) {
  // A stale results file exists before the run; after the failed run it must be gone, no results
  // may be printed, and the exit code is 4.
  writeBytes("output2.dat", "stale\n");
  fakeGams("exit 3\n");
  const Outcome outcome = runBatchWith({"--run", "data.txt"});
  EXPECT_EQ(outcome.exitCode, 4);
  EXPECT_EQ(outcome.err,
            "tarvelin-batch: gams MaxwellOut.gms ended with exit code 3 (execution error)\n");
  EXPECT_EQ(outcome.out.find("RESULTS"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("output2.dat"));
}

TEST_F(BatchRunTest, ARunThatLeavesNoResultsIsTheFileError) {
  // A run that succeeds without writing output2.dat gives the same code and message as any missing
  // file.
  fakeGams("exit 0\n");
  const Outcome outcome = runBatchWith({"--run", "data.txt"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.err, "File not found.\n");
}

TEST_F(BatchRunTest, NoRunAfterAnInconsistentBuild) {
  // The script would leave a file named ran, so its absence proves gams was never started after
  // the build that ended with exit code 3.
  fakeGams("touch ran\n");
  writeBytes("uneven.txt", "1\n\n2\n3\n");
  EXPECT_EQ(runBatchWith({"--run", "uneven.txt"}).exitCode, 3);
  EXPECT_FALSE(std::filesystem::exists("ran"));
}

// --report on results older than the model file beside them: the last run did not finish or
// failed. That is said; no report is made; the exit status is the failed run's.
TEST_F(BatchTest, ReportRefusesResultsOlderThanTheModelFile) {
  writeBytes("sweep.txt", "1\n2\n4\n8\n\n100\n200\n300\n350\n\n10\n8\n5\n3\n");
  writeBytes("output2.dat", "400\n100\n50\n20\n5\n2\n");
  writeBytes("MaxwellOut.gms", "rebuilt since");
  const auto built = std::filesystem::last_write_time("MaxwellOut.gms");
  for (const char* format : {"--format=text", "--format=json"}) {
    SCOPED_TRACE(format);
    // One nanosecond older than the model file is already too old; the same instant, set further
    // down, counts as this run's.
    std::filesystem::last_write_time("output2.dat", built - std::chrono::nanoseconds(1));
    const Outcome earlier = runBatchWith({"--report", format, "sweep.txt"});
    EXPECT_EQ(earlier.exitCode, 4);
    EXPECT_EQ(earlier.out, "");
    EXPECT_EQ(earlier.err,
              "tarvelin-batch: output2.dat is older than MaxwellOut.gms: these results are not "
              "this run's. The run did not finish or failed: see MaxwellOut.lst.\n");
    // Written in the same instant as the model file: this run's.
    std::filesystem::last_write_time("output2.dat", built);
    const Outcome same = runBatchWith({"--report", format, "sweep.txt"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_NE(same.out, "");
  }
}

// The real program with --format json, its standard output and error apart, and a `gams`
// that talks on standard output: standard output is one JSON document that Python reads,
// for every variant, after a run and for a report alike; the log went to standard error.
struct JsonCase {
  const char* name;
  std::vector<std::string> args;
};

std::ostream& operator<<(std::ostream& os, const JsonCase& c) {
  return os << c.name;
}

class BatchJsonTest : public BatchRunTest, public ::testing::WithParamInterface<JsonCase> {};

TEST_P(BatchJsonTest, StandardOutputIsOneJsonDocument) {
  for (const auto& variant : kVariants) {
    // Every variant gets a template, so any variant's build can run.
    writeBytes(std::string(variant.templateFile), kTemplate);
  }
  // The script talks on standard output, to show where the child's output goes, and writes eight
  // result lines.
  fakeGams(
      "echo 'gams: solving MaxwellOut.gms'\nprintf '1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n' > "
      "output2.dat\n");
  const std::string batch = std::string(std::getenv("TARVELIN_BIN_DIR")) + "/tarvelin-batch";
  // Report cases get output2.dat up front, since no run makes one.
  if (std::string(GetParam().name).find("Report") != std::string::npos) {
    writeBytes("output2.dat", "1\n2\n3\n4\n5\n6\n7\n8\n");
  }
  // Each argument is single-quoted for the shell.
  std::string command = "'" + batch + "'";
  for (const std::string& arg : GetParam().args) command += " '" + arg + "'";
  // Standard output and error go to separate files; system returns 0 only when the command exited
  // with status 0.
  ASSERT_EQ(std::system((command + " > out.json 2> err.txt").c_str()), 0) << readBytes("err.txt");
  // Strict JSON: Python would take NaN or Infinity, which no JSON parser has to.
  EXPECT_EQ(std::system("python3 -c 'import json, sys; json.load(open(\"out.json\"), "
                        "parse_constant=lambda c: sys.exit(\"not JSON: \" + c))'"),
            0)
      << readBytes("out.json");
  EXPECT_EQ(readBytes("out.json").rfind("{\n  \"variant\": ", 0), 0u) << readBytes("out.json");
  const std::string err = readBytes("err.txt");
  // In run cases the loading messages, gams's own output and the results log all appear on
  // standard error, which leaves standard output to the JSON document.
  if (std::string(GetParam().name).find("Run") != std::string::npos) {
    EXPECT_NE(err.find("All data successfully loaded.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("gams: solving MaxwellOut.gms\n"), std::string::npos) << err;
    EXPECT_NE(err.find("= RESULTS =\nc1 = 1\n"), std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchJsonTest,
    ::testing::Values(
        JsonCase{"RunMaxwell3", {"--run", "--format", "json", "data.txt"}},
        JsonCase{"RunMaxwell4", {"--run", "--format=json", "--variant", "maxwell4", "data.txt"}},
        JsonCase{"RunMaxwell3Spring",
                 {"--run", "--format=json", "--variant", "maxwell3spring", "data.txt"}},
        JsonCase{"RunKelvin3", {"--run", "--format=json", "--variant", "kelvin3", "data.txt"}},
        JsonCase{"ReportMaxwell4",
                 {"--report", "--format=json", "--variant", "maxwell4", "data.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin::batch
