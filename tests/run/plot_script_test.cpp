// The plotting script, run headless by GNU Octave through the matlab stand-in as the
// command window runs it, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/run/plot_fixtures.h"
#include "tests/run/plot_picture.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::testsupport {
namespace {

namespace fs = std::filesystem;

// Each instance owns a fresh temporary folder holding only the plotting script. Tests write their
// input files into folder() and then call run().
class PlotScriptRun {
 public:
  // folder_ is built before the constructor body runs, so the folder already exists for the copy.
  PlotScriptRun() {
    fs::copy_file(requiredEnvPath("TARVELIN_RESOURCES_DIR") / "kresliVysledky.m",
                  folder_.path() / "kresliVysledky.m");
  }
  const fs::path& folder() const { return folder_.path(); }

  // The command window's line, without a screen.
  ProcessResult run() const {
    // Runs the same command in the same folder each time it is called.
    return runProcess(
        {(requiredEnvPath("TARVELIN_STANDINS_DIR") / "matlab").string(), "-r", "kresliVysledky",
         "-nodesktop", "-nosplash"},
        folder(), environmentWith({{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}));
  }

 private:
  TempFolder folder_;
};

// Maps a coefficient count to the names the script should print. 6 covers both Maxwell3 and
// Kelvin3, 7 is the spring variant with c4, and any other count gets the eight Maxwell4 names.
std::vector<std::string> coefficientNames(size_t count) {
  if (count == 6) return {"c1", "c2", "c3", "k1", "k2", "k3"};
  if (count == 7) return {"c1", "c2", "c3", "c4", "k1", "k2", "k3"};
  return {"c1", "c2", "c3", "c4", "k1", "k2", "k3", "k4"};
}

class PlotScriptVariant : public testing::TestWithParam<VariantCase> {};

TEST_P(PlotScriptVariant, SavesThePictureAndNamesTheCoefficientsInTheirOrder) {
  PlotScriptRun script;
  // Writes fitted.dat and output2.dat from the case's known coefficients.
  writeFitFiles(script.folder(), GetParam());

  const ProcessResult result = script.run();

  ASSERT_EQ(result.exitCode, 0) << result.output;
  expectPlotPicture(script.folder() / "fitted.png");
  const std::vector<double>& values = GetParam().coefficients;
  const std::vector<std::string> names = coefficientNames(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    char line[100];
    // Same format and trailing newline as the fit test, so each name has to be followed by exactly
    // its value.
    std::snprintf(line, sizeof line, "%s = %.10g\n", names[i].c_str(), values[i]);
    EXPECT_NE(result.output.find(line), std::string::npos) << line << "in:\n" << result.output;
  }
}

INSTANTIATE_TEST_SUITE_P(AllVariants, PlotScriptVariant, testing::ValuesIn(variantCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotScript, AcceptsCarriageReturnLineEndsAndBlankLines) {
  PlotScriptRun script;
  // Three points, with CRLF line ends, a leading blank line, leading spaces and a blank line
  // between points.
  writeBytes(script.folder() / "fitted.dat",
             "\r\n  0.5 1000 1010 50 49\r\n5 2000 1990 30 31\r\n\r\n50 3000 3000 10 10.5\r\n");
  // Six values, so the 6-count naming applies. The first is in E format and right-justified, and
  // 1.000000000000E+03 is expected back as 1000.
  writeBytes(script.folder() / "output2.dat",
             "  1.000000000000E+03\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n");

  const ProcessResult result = script.run();

  ASSERT_EQ(result.exitCode, 0) << result.output;
  expectPlotPicture(script.folder() / "fitted.png");
  EXPECT_NE(result.output.find("c1 = 1000\n"), std::string::npos) << result.output;
}

// Results older than the model file are left from an earlier run: plotted, said so in the
// log and in red above the plot, and without the intervals of fitreport.txt. The script sees
// whole seconds, so results of the same second are this run's.
struct AgeCase {
  const char* name;
  // The offset in seconds of MaxwellOut.gms's write time from output2.dat's, positive meaning the
  // model file is newer.
  int modelSecondsAfterResults;
  // Whether the script should treat the results as left from an earlier run.
  bool earlier;
};

void PrintTo(const AgeCase& age, std::ostream* os) {
  *os << age.name;
}

class PlotScriptResultsAge : public testing::TestWithParam<AgeCase> {};

TEST_P(PlotScriptResultsAge, AnEarlierRunsResultsAreSaidToBeSo) {
  PlotScriptRun script;
  const VariantCase& fit = variantCases().front();
  // Maxwell3's files are written first, so output2.dat's write time is the reference for the
  // offset.
  writeFitFiles(script.folder(), fit);
  char row[200];
  // The c1 row carries output2.dat's own c1 and a ±1% interval, so only the file age decides
  // whether the intervals are shown. %% prints a literal percent sign.
  std::snprintf(row, sizeof row, "c1  %.12E   1.0E+01   0.1%%   [%.4E, %.4E] Nm/rad\n",
                fit.coefficients[0], fit.coefficients[0] * 0.99, fit.coefficients[0] * 1.01);
  writeBytes(script.folder() / "fitreport.txt", row);
  // The contents do not matter here, only the write time set below.
  writeBytes(script.folder() / "MaxwellOut.gms", "model");
  const auto results = fs::last_write_time(script.folder() / "output2.dat");
  // An offset of +10 makes the model file newer (earlier run), 0 keeps the same second, and -10
  // makes the results newer.
  fs::last_write_time(script.folder() / "MaxwellOut.gms",
                      results + std::chrono::seconds(GetParam().modelSecondsAfterResults));

  const ProcessResult result = script.run();

  ASSERT_EQ(result.exitCode, 0) << result.output;
  expectPlotPicture(script.folder() / "fitted.png");
  const std::string said =
      "output2.dat is older than MaxwellOut.gms: these results are not this run's. The run did "
      "not finish or failed: see MaxwellOut.lst.";
  // Checked both ways: the message must appear exactly when earlier is true.
  EXPECT_EQ(result.output.find(said) != std::string::npos, GetParam().earlier) << result.output;
  EXPECT_EQ(result.output.find("95% intervals") == std::string::npos, GetParam().earlier)
      << result.output;
  // The red line above the stiffness panel.
  const auto red = bandRedShare(script.folder() / "fitted.png", 0.0, 0.2);
  ASSERT_TRUE(red.has_value());
  // More than 0.1% red pixels in the top fifth of rows has to match earlier.
  EXPECT_EQ(*red > 0.001, GetParam().earlier) << *red;
}

INSTANTIATE_TEST_SUITE_P(Ages, PlotScriptResultsAge,
                         testing::Values(AgeCase{"ModelFileTenSecondsNewer", 10, true},
                                         AgeCase{"SameSecond", 0, false},
                                         AgeCase{"ResultsNewer", -10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadInputCase {
  const char* name;
  std::function<void(const fs::path&)> prepare;
  // Every text has to appear somewhere in the output.
  std::vector<std::string> expectedTexts;
};

void PrintTo(const BadInputCase& bad, std::ostream* os) {
  *os << bad.name;
}

void writeGoodFiles(const fs::path& folder) {
  // Each bad case starts from valid Maxwell3 files and then changes exactly one file.
  writeFitFiles(folder, variantCases().front());
}

// The missing-file cases expect this hint, and the malformed-file cases expect kBadHint.
const std::string kMissingHint = "Run the optimization first";
const std::string kBadHint = "run it again";

const std::vector<BadInputCase>& badInputCases() {
  static const std::vector<BadInputCase> cases = {
      {"MissingFitted",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         // The file is removed after the good files are written, so only it is missing.
         fs::remove(folder / "fitted.dat");
       },
       {"Cannot open \"fitted.dat\"", kMissingHint}},
      {"MissingOutput2",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         fs::remove(folder / "output2.dat");
       },
       {"Cannot open \"output2.dat\"", kMissingHint}},
      {"FittedWithText",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         writeBytes(folder / "fitted.dat", "1 2 3 4 5\n2 3 x 5 6\n");
       },
       {"\"fitted.dat\"", "line 2 is \"2 3 x 5 6\"", kBadHint}},
      {"FittedShortLine",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         writeBytes(folder / "fitted.dat", "1 2 3 4 5\n2 3 4 5 6\n3 4 5 6\n");
       },
       {"\"fitted.dat\"", "line 3", "expected five numbers", kBadHint}},
      {"FittedNumberRunsIntoText",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         // A number running straight into letters has to fail rather than be read as 5.
         writeBytes(folder / "fitted.dat", "1 2 3 4 5abc\n");
       },
       {"\"fitted.dat\"", "line 1", kBadHint}},
      {"FittedEmpty",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         writeBytes(folder / "fitted.dat", "\n\n");
       },
       {"\"fitted.dat\"", "holds no measured points", kBadHint}},
      {"FittedZeroFrequency",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         // A frequency of zero is rejected even though the line holds five numbers.
         writeBytes(folder / "fitted.dat", "0 2 3 4 5\n");
       },
       {"\"fitted.dat\"", "positive frequency", kBadHint}},
      {"Output2FiveLines",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         writeBytes(folder / "output2.dat", "1\n2\n3\n4\n5\n");
       },
       {"\"output2.dat\"", "holds 5 coefficients, expected 6, 7 or 8", kBadHint}},
      {"Output2NineLines",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         writeBytes(folder / "output2.dat", "1\n2\n3\n4\n5\n6\n7\n8\n9\n");
       },
       {"\"output2.dat\"", "holds 9 coefficients", kBadHint}},
      {"Output2TwoNumbersOnALine",
       [](const fs::path& folder) {
         writeGoodFiles(folder);
         writeBytes(folder / "output2.dat", "1\n2\n3\n4 5\n6\n7\n");
       },
       {"\"output2.dat\"", "line 4 is \"4 5\"", kBadHint}},
  };
  return cases;
}

class PlotScriptBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(PlotScriptBadInput, FailsNamingTheFileAndLeavesNoPicture) {
  PlotScriptRun script;
  GetParam().prepare(script.folder());
  // A picture of an earlier fit must not survive a failed run.
  writeBytes(script.folder() / "fitted.png", "earlier picture");

  const ProcessResult result = script.run();

  // Any nonzero exit code passes.
  EXPECT_NE(result.exitCode, 0) << result.output;
  for (const std::string& text : GetParam().expectedTexts) {
    EXPECT_NE(result.output.find(text), std::string::npos) << "expected \"" << text << "\" in:\n"
                                                           << result.output;
  }
  // The script has to remove the earlier fitted.png, not merely leave it untouched.
  EXPECT_FALSE(fs::exists(script.folder() / "fitted.png"));
}

INSTANTIATE_TEST_SUITE_P(Files, PlotScriptBadInput, testing::ValuesIn(badInputCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin::testsupport
