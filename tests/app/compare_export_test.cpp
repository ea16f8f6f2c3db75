// tarvelin-batch --compare and --export in this process, with a `gams` on PATH that plays the
// modelling system: the four builds in their folders, the runs side by side, the ranked table
// as one JSON document on standard output, and the exported files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/batch/BatchCommand.h"
#include "tests/app/BatchRun.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::batch {
namespace {

namespace fs = std::filesystem;
using testsupport::CurrentTempFolder;
using testsupport::readBytes;
using testsupport::writeBytes;

// Path of a shipped sample. It uses the folder in TARVELIN_RESOURCES_DIR when that is set, else
// the relative "resources". With the variable unset, sample("maxwell3.txt") gives
// "resources/samples/maxwell3.txt", looked up from the current folder at the time of the call.
std::string sample(const std::string& name) {
  const char* dir = std::getenv("TARVELIN_RESOURCES_DIR");
  return std::string(dir ? dir : "resources") + "/samples/" + name;
}

// A `gams` that answers each variant's folder with that sample's generating coefficients,
// and fails in the folder named in FAIL_IN; it notes how many ran at once.
const char* const kFakeGams = R"(#!/bin/sh
[ "$1" = MaxwellOut.gms ] || exit 9
here=${PWD##*/}
[ "$here" = "$FAIL_IN" ] && { echo "no licence here"; exit 3; }
case $here in
  maxwell3) set -- 4e6 6e5 1.5e5 6000 9000 22500 ;;
  maxwell4) set -- 4e6 8e5 2e5 5e4 4000 8000 20000 50000 ;;
  maxwell3spring) set -- 3e6 5e5 1e5 2e4 4500 7500 15000 ;;
  kelvin3) set -- 3e5 1.2e5 6e4 150 1200 6000 ;;
esac
for value; do echo "$value"; done > output2.dat
echo "fitted $here"
)";

// Each test starts in a new temporary folder holding one template per entry of kVariants, the
// maxwell3 sample as the data file, and the fake gams in bin. SetUp puts bin first on PATH, so the
// batch finds that script before any installed one.
class CompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // After the name, each template line is a marker the build fills in. The ranking test expects
    // every built MaxwellOut.gms to open with the name, "/ 1 * 40 /;", 5E6, 1E19 and "option
    // nlp=minos;", each line ending in CRLF.
    for (const auto& variant : kVariants) {
      writeBytes(std::string(variant.templateFile),
                 "* " + std::string(variant.shortName) + "\n#\n_A\n_Q\n_Z\n@\n@\n@\n");
    }
    fs::copy_file(sample("maxwell3.txt"), "maxwell3.txt");
    fs::create_directory("bin");
    // The chmod on the next line sets the execute bits; without them the script could not be run
    // through PATH.
    writeBytes("bin/gams", kFakeGams);
    ::chmod("bin/gams", 0755);
    // PATH is saved so TearDown can put it back; otherwise the fake bin folder would stay first on
    // PATH for every later test in this process.
    savedPath_ = std::getenv("PATH");
    ::setenv("PATH", ((folder.path() / "bin").string() + ":" + savedPath_).c_str(), 1);
  }
  // Only the ranking test sets FAIL_IN. Clearing it here lets later tests see every variant fit.
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    ::unsetenv("FAIL_IN");
  }
  CurrentTempFolder folder;
  std::string savedPath_;
};

// With FAIL_IN=maxwell4, the fake gams prints a message and exits 3 in that variant's folder only.
// The run still ends with 0 because the other three fit.
TEST_F(CompareTest, RanksTheVariantsInOneJsonDocument) {
  ::setenv("FAIL_IN", "maxwell4", 1);
  const Outcome outcome = runBatchWith(
      {"--compare", "--format", "json", "--solver", "minos", "--set", "c1in=5E6", "maxwell3.txt"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // Standard output must parse as one JSON document, so any log line written there would fail this
  // check; the log itself is checked on standard error below.
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << outcome.out;
  const QJsonArray rows = document.object().value("variants").toArray();
  ASSERT_EQ(rows.size(), 4);
  // Each variant's sample coefficients: on the maxwell3 sample its own chain fits best.
  EXPECT_EQ(rows[0].toObject().value("variant").toString(), "maxwell3");
  EXPECT_EQ(rows[0].toObject().value("rank").toInt(), 1);
  // The top row is the reference for delta_aicc, so its value is exactly 0.0.
  EXPECT_EQ(rows[0].toObject().value("delta_aicc").toDouble(), 0.0);
  // The failed variant still has a row: it comes last, with a null rank.
  EXPECT_EQ(rows[3].toObject().value("variant").toString(), "maxwell4");
  EXPECT_TRUE(rows[3].toObject().value("rank").isNull());
  EXPECT_NE(rows[3].toObject().value("problem").toString().toStdString().find(
                "ended with exit code 3 (execution error) (its output: compare/maxwell4/gams.log)"),
            std::string::npos);
  EXPECT_EQ(readBytes("compare/maxwell4/gams.log"), "no licence here\n");
  double weights = 0.0;
  for (const auto& row : rows) weights += row.toObject().value("akaike_weight").toDouble();
  EXPECT_NEAR(weights, 1.0, 1e-12);
  EXPECT_FALSE(document.object().value("verdict").toString().isEmpty());

  // The log went to standard error: every fit's end, counted.
  for (const char* line :
       {"Comparing the 4 variants on maxwell3.txt in compare/",
        "Fit 1 of 4 ended: ", "Fit 4 of 4 ended: ", "maxwell4, no fit: gams MaxwellOut.gms in "}) {
    EXPECT_NE(outcome.err.find(line), std::string::npos) << line << " in\n" << outcome.err;
  }
  // The comparison plot is skipped with a note when compareVariants.m is absent from the current
  // folder, and that does not change the exit code checked above.
  EXPECT_NE(outcome.err.find("compare/compare.png not drawn: compareVariants.m is not in the "
                             "current folder"),
            std::string::npos)
      << outcome.err;
  // Each variant was built from its template with the texts given, in its own folder.
  for (const auto& variant : kVariants) {
    // rfind(prefix, 0) == 0 is a starts-with test, so the rest of the model text may be anything;
    // the --set and --solver values must appear in their places.
    const std::string model =
        readBytes("compare/" + std::string(variant.shortName) + "/MaxwellOut.gms");
    EXPECT_EQ(model.rfind("* " + std::string(variant.shortName) +
                              "\r\n/ 1 * 40 /;\r\n5E6\r\n1E19\r\n"
                              "option nlp=minos;\r\n",
                          0),
              0u)
        << model.substr(0, 80);
  }
  // Besides the JSON on standard output, the run writes the text and CSV tables into compare/.
  const std::string text = readBytes("compare/compare.txt");
  EXPECT_NE(text.find("Comparison of the variants on maxwell3.txt"), std::string::npos);
  EXPECT_EQ(readBytes("compare/compare.csv").rfind("rank,variant,caption,", 0), 0u);
}

// Without --format, the progress lines and the text table both go to standard output. maxwell3
// ranks first with p 6, the count of coefficients the fake gams writes for it.
TEST_F(CompareTest, TextTableOnStandardOutput) {
  const Outcome outcome = runBatchWith({"--compare", "maxwell3.txt"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Fit 4 of 4 ended: "), std::string::npos);
  EXPECT_NE(outcome.out.find("\nrank variant        p  objective"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("\n1    maxwell3       6  "), std::string::npos) << outcome.out;
}

TEST_F(CompareTest, NoVariantFittedIsTheRunFailure) {
  // Replacing the script makes gams exit 2 in every folder, so no variant fits. The run ends with
  // kRunFailed but still prints the JSON with its verdict.
  writeBytes("bin/gams", "#!/bin/sh\nexit 2\n");
  const Outcome outcome = runBatchWith({"--compare", "--format=json", "maxwell3.txt"});
  EXPECT_EQ(outcome.exitCode, kRunFailed);
  EXPECT_NE(outcome.out.find("\"verdict\": \"No variant could be fitted"), std::string::npos);
}

TEST_F(CompareTest, BlocksThatDisagreeStopAsTheBuildDoes) {
  // The blocks between blank lines hold 2, 1 and 2 values. The build refuses such data before any
  // variant runs, so nothing reaches standard output and no gams.log is made.
  writeBytes("uneven.txt", "1\n2\n\n3\n\n4\n5\n");
  const Outcome outcome = runBatchWith({"--compare", "--format", "json", "uneven.txt"});
  EXPECT_EQ(outcome.exitCode, kInconsistent);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("Error! The data file is not consistent!"), std::string::npos)
      << outcome.err;
  EXPECT_FALSE(fs::exists("compare/maxwell3/gams.log"));
}

TEST_F(CompareTest, ARefusedTextStopsBeforeAnyRun) {
  // The refused initial value stops the run before any folder is fitted, and this one message is
  // all that reaches standard error.
  const Outcome outcome = runBatchWith({"--compare", "--set", "k4in=1,5", "maxwell3.txt"});
  EXPECT_EQ(outcome.exitCode, kSettingRefused);
  EXPECT_EQ(outcome.err, "Incorrect input for initial value of k4!\n");
  EXPECT_FALSE(fs::exists("compare/maxwell3/gams.log"));
}

// --- --export ---

struct ExportCase {
  const char* variant;
  // Written one per line to output2.dat in the test folder, as the results the export reads.
  std::vector<const char*> coefficients;
  const char* model;
  // True when the output must not contain "No Prony series"; false for kelvin3, where that note is
  // expected.
  bool prony;
};

class ExportTest : public ::testing::TestWithParam<ExportCase> {
 protected:
  CurrentTempFolder folder;
};

TEST_P(ExportTest, WritesTheFilesAndSaysWhatTheChainDoes) {
  const ExportCase& c = GetParam();
  fs::copy_file(sample(std::string(c.variant) + ".txt"), "data.txt");
  std::string values;
  for (const char* v : c.coefficients) values += std::string(v) + "\n";
  writeBytes("output2.dat", values);
  // The export works from the output2.dat written above; this fixture puts no fake gams on PATH.
  const Outcome outcome =
      runBatchWith({"--export", "out/chain", "--variant", c.variant, "data.txt"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  // Each of the four files must exist and be listed on standard output on its own line, with a
  // two-space indent.
  for (const std::string& name : {std::string(c.model), std::string("stiffnessTransferFunction.m"),
                                  std::string("prony.csv"), std::string("responses.csv")}) {
    EXPECT_TRUE(fs::exists("out/chain/" + name)) << name;
    EXPECT_NE(outcome.out.find("  out/chain/" + name + "\n"), std::string::npos) << outcome.out;
  }
  EXPECT_EQ(outcome.out.find("No Prony series") == std::string::npos, c.prony) << outcome.out;
  EXPECT_NE(outcome.out.find("\nCreep: "), std::string::npos);
  EXPECT_NE(outcome.err.find("responses.png not drawn: timeResponses.m is not in the current "
                             "folder"),
            std::string::npos)
      << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ExportTest,
    ::testing::Values(ExportCase{"maxwell3",
                                 {"4e6", "6e5", "1.5e5", "6000", "9000", "22500"},
                                 "Maxwell3Fitted.mo",
                                 true},
                      ExportCase{"kelvin3",
                                 {"3e5", "1.2e5", "6e4", "150", "1200", "6000"},
                                 "Kelvin3Fitted.mo",
                                 false}),
    [](const auto& info) { return std::string(info.param.variant); });

// Without output2.dat, the export fails with kError and creates no output folder.
TEST(ExportRefused, WithoutResultsItIsTheFileError) {
  CurrentTempFolder folder;
  fs::copy_file(sample("maxwell3.txt"), "data.txt");
  const Outcome outcome = runBatchWith({"--export", "out", "data.txt"});
  EXPECT_EQ(outcome.exitCode, kError);
  EXPECT_EQ(outcome.err, "File not found.\n");
  EXPECT_FALSE(fs::exists("out"));
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  const char* err;
};

class CompareExportOptions : public ::testing::TestWithParam<RefusedCase> {};

// Each refusal is a usage error: exit code kUsage, the message at the start of standard error, and
// nothing on standard output. d.txt is never created, so the options must be refused before the
// data file is read.
TEST_P(CompareExportOptions, AreRefused) {
  const Outcome outcome = runBatchWith(GetParam().args);
  EXPECT_EQ(outcome.exitCode, kUsage);
  EXPECT_EQ(outcome.err.rfind(GetParam().err, 0), 0u) << outcome.err;
  EXPECT_EQ(outcome.out, "");
}

// ExportWithoutFolder puts --export last, with nothing after it; ExportToNothing gives it an empty
// value through "=".
INSTANTIATE_TEST_SUITE_P(
    Table, CompareExportOptions,
    ::testing::Values(
        RefusedCase{"CompareWithVariant",
                    {"--compare", "--variant", "kelvin3", "d.txt"},
                    "tarvelin-batch: --compare fits every variant: no --variant with it\n"},
        RefusedCase{"CompareAndRun",
                    {"--compare", "--run", "d.txt"},
                    "tarvelin-batch: --run, --report, --compare and --export exclude each other\n"},
        RefusedCase{"ExportAndReport",
                    {"--export", "out", "--report", "d.txt"},
                    "tarvelin-batch: --run, --report, --compare and --export exclude each other\n"},
        RefusedCase{"ExportWithoutFolder",
                    {"d.txt", "--export"},
                    "tarvelin-batch: --export needs a value\n"},
        RefusedCase{"ExportToNothing",
                    {"--export=", "d.txt"},
                    "tarvelin-batch: --export needs a folder\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin::batch
