// The fit as a user runs it: the window's default texts, a template with its own starts. It
// reaches the best-known optimum on every sample and real sweep, fits a sweep whose relaxation
// times lie outside the measured band, lets no start crawl or decide the outcome by a limit, and
// leaves a short log that names the winner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/resources/rheology_model.h"
#include "tests/resources/template_run.h"

namespace tarvelin::testsupport {
namespace {

// At most this many lines in the command window for a default fit.
constexpr std::size_t kMaxLogLines = 40;

// One solve of the model fit, as the listing sums it up.
struct FitSolve {
  int solverStatus = 0;
  int modelStatus = 0;
  double objective = 0;
  int iterations = 0;
};

std::vector<FitSolve> fitSolves(const std::filesystem::path& listing) {
  std::vector<FitSolve> solves;
  bool fit = false;
  auto field = [](const std::string& line, const char* prefix) {
    return std::stod(line.substr(std::string(prefix).size()));
  };
  for (const auto& line : readLines(listing)) {
    if (line.rfind("     MODEL   ", 0) == 0) {
      fit = line.rfind("     MODEL   fit ", 0) == 0;
      if (fit) solves.emplace_back();
    }
    if (!fit) continue;
    if (line.rfind("**** SOLVER STATUS", 0) == 0) {
      solves.back().solverStatus = static_cast<int>(field(line, "**** SOLVER STATUS"));
    } else if (line.rfind("**** MODEL STATUS", 0) == 0) {
      solves.back().modelStatus = static_cast<int>(field(line, "**** MODEL STATUS"));
    } else if (line.rfind("**** OBJECTIVE VALUE", 0) == 0) {
      solves.back().objective = field(line, "**** OBJECTIVE VALUE");
    } else if (line.rfind(" ITERATION COUNT", 0) == 0) {
      solves.back().iterations = static_cast<int>(field(line, " ITERATION COUNT"));
    }
  }
  return solves;
}

bool stoppedByALimit(const FitSolve& s) {
  return s.solverStatus == 2 || s.solverStatus == 3;
}

// "Starts: 8 ran, start 3 won with objective ..." -> 3, or 0.
int winningStart(const std::string& log) {
  std::smatch m;
  if (!std::regex_search(log, m, std::regex("Starts: \\d+ ran, start (\\d+) won with objective"))) {
    return 0;
  }
  return std::stoi(m[1]);
}

std::size_t lineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

class DefaultFit : public TemplateRun {
 protected:
  // The window's default texts for every coefficient, the variant's own template.
  void useDefaults(const std::string& variantName) {
    useTemplate(variantName);
    settings = SettingsValues();
    settings.variant = variantId(variantName);
  }
  // What every default fit must show: a short log that names the winner, no start that ran
  // to the engine's iteration limit, and a winner that no limit stopped where another start
  // ended on its own.
  void expectAnHonestShortRun(const ProcessResult& run) {
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_LE(lineCount(run.output), kMaxLogLines) << run.output;
    const int winner = winningStart(run.output);
    ASSERT_GE(winner, 1) << run.output;
    const auto solves = fitSolves("MaxwellOut.lst");
    ASSERT_GE(solves.size(), static_cast<std::size_t>(winner)) << run.output;
    bool someEndedOnItsOwn = false;
    for (const auto& s : solves) {
      EXPECT_LT(s.iterations, 1000) << "a start crawled:\n" << run.output;
      someEndedOnItsOwn = someEndedOnItsOwn || (!stoppedByALimit(s) && s.modelStatus == 2);
    }
    if (someEndedOnItsOwn) {
      EXPECT_FALSE(stoppedByALimit(solves[static_cast<std::size_t>(winner) - 1])) << run.output;
    }
  }
};

// The best objective known for a sweep and variant: the best of 200 random starts of SciPy's
// least_squares with coefficients kept positive within the window's limits
// (bench/reference/best_of_200.tsv). The default limits allow negative coefficients, so a fit
// may end lower.
struct BestKnown {
  std::string file;  // in data/real, or a sample ("samples/...")
  std::string variant;
  double objective;
};

const std::vector<BestKnown> kBestKnown = {
    {"samples/maxwell3.txt", "maxwell3", 0.00230000970636},
    {"samples/maxwell4.txt", "maxwell4", 0.000552444647671},
    {"samples/maxwell3spring.txt", "maxwell3spring", 0.00156845051619},
    {"samples/kelvin3.txt", "kelvin3", 0.00117912013659},
    {"binary-blend-melt.txt", "maxwell3", 10.6216021646},
    {"binary-blend-melt.txt", "maxwell4", 3.05182138592},
    {"binary-blend-melt.txt", "maxwell3spring", 9.59190912199},
    {"binary-blend-melt.txt", "kelvin3", 14.9564076434},
    {"comb-polymer-melt.txt", "maxwell3", 139.737775726},
    {"comb-polymer-melt.txt", "maxwell4", 134.454368322},
    {"comb-polymer-melt.txt", "maxwell3spring", 120.898787721},
    {"comb-polymer-melt.txt", "kelvin3", 125.792591185},
    {"epdm-rubber.txt", "maxwell3", 1.92170446282},
    {"epdm-rubber.txt", "maxwell4", 0.38640425999},
    {"epdm-rubber.txt", "maxwell3spring", 0.981847149904},
    {"epdm-rubber.txt", "kelvin3", 2.346378706},
    {"polyisoprene-melt.txt", "maxwell3", 0.0341996697882},
    {"polyisoprene-melt.txt", "maxwell4", 0.00687677387989},
    {"polyisoprene-melt.txt", "maxwell3spring", 0.0151241777182},
    {"polyisoprene-melt.txt", "kelvin3", 0.066696061536},
    {"polymer-dmta-70C.txt", "maxwell3", 0.285385091232},
    {"polymer-dmta-70C.txt", "maxwell4", 0.0286882468086},
    {"polymer-dmta-70C.txt", "maxwell3spring", 0.085821435044},
    {"polymer-dmta-70C.txt", "kelvin3", 0.234444067143},
};

void PrintTo(const BestKnown& c, std::ostream* out) {
  *out << c.file << " " << c.variant;
}

std::filesystem::path sweepPath(const std::string& file) {
  if (file.rfind("samples/", 0) == 0) return resourcesFolder() / file;
  return std::filesystem::path(TARVELIN_REAL_SWEEPS_DIR) / file;
}

class BestKnownObjective : public DefaultFit, public ::testing::WithParamInterface<BestKnown> {};

TEST_P(BestKnownObjective, IsReachedFromTheWindowsDefaults) {
  const BestKnown& c = GetParam();
  useDefaults(c.variant);
  std::filesystem::copy_file(sweepPath(c.file), "data.txt");
  dialogs.dataFile = (folder.path() / "data.txt").string();
  const auto run = buildAndRun();
  expectAnHonestShortRun(run);
  const auto summary = readSolveSummary("MaxwellOut.lst");
  ASSERT_TRUE(summary.objective && summary.modelStatus) << run.output;
  EXPECT_LE(*summary.objective, c.objective * (1 + 1e-3)) << run.output;
  EXPECT_TRUE(*summary.modelStatus == 1 || *summary.modelStatus == 2) << run.output;
  EXPECT_NE(run.output.find("won with objective"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Sweeps, BestKnownObjective, ::testing::ValuesIn(kBestKnown),
                         [](const ::testing::TestParamInfo<BestKnown>& info) {
                           std::string name = info.param.file + "_" + info.param.variant;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A wide-band sweep: the elements' relaxation (Kelvin: retardation) times reach one and a half
// decades beyond the band of 0.5 Hz to 50 Hz on both sides, as in a polymer melt, and the
// sweep holds no noise, so its optimum is an exact fit.
struct WideBand {
  std::string variant;
  std::vector<double> coefficients;  // in the order of output2.dat
};

const std::vector<WideBand> kWideBand = {
    {"maxwell3", {2e5, 8e4, 3e4, 20, 4e3, 3e5}},
    {"maxwell4", {2e5, 8e4, 3e4, 1e4, 20, 800, 6e3, 1e5}},
    {"maxwell3spring", {2e5, 8e4, 3e4, 5e3, 20, 4e3, 1.5e5}},
    {"kelvin3", {2e5, 8e4, 3e4, 20, 4e3, 3e5}},
};

class WideBandSweep : public DefaultFit, public ::testing::WithParamInterface<WideBand> {};

TEST_P(WideBandSweep, IsFittedToItsOptimumByEveryVariant) {
  const WideBand& c = GetParam();
  useDefaults(c.variant);
  std::vector<std::vector<std::string>> blocks(3);
  constexpr int kPoints = 40;
  for (int i = 0; i < kPoints; ++i) {
    const double f = 0.5 * std::pow(100.0, static_cast<double>(i) / (kPoints - 1));
    const Response r = modelResponse(c.variant, c.coefficients, f);
    char text[3][40];
    std::snprintf(text[0], sizeof text[0], "%.15g", f);
    std::snprintf(text[1], sizeof text[1], "%.15g", r.stiffness);
    std::snprintf(text[2], sizeof text[2], "%.15g", r.damping);
    for (int b = 0; b < 3; ++b) blocks[static_cast<std::size_t>(b)].emplace_back(text[b]);
  }
  useData(blocks);
  const auto run = buildAndRun();
  expectAnHonestShortRun(run);
  const auto summary = readSolveSummary("MaxwellOut.lst");
  ASSERT_TRUE(summary.objective) << run.output;
  // Against a sum of squared relative errors of order 1E-3 to 1 at the poorer local optima.
  EXPECT_LT(*summary.objective, 1e-12) << run.output;
  EXPECT_NE(run.output.find("Spectrum: "), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Variants, WideBandSweep, ::testing::ValuesIn(kWideBand),
                         [](const ::testing::TestParamInfo<WideBand>& info) {
                           return info.param.variant;
                         });

// A start that a limit stops shows it, and does not win where another start ended on its
// own: here the typed start's iteration limit is cut to 3, too few for any fit.
TEST_F(DefaultFit, AStartStoppedByTheIterationLimitDoesNotWin) {
  useDefaults("maxwell3");
  useTemplate("maxwell3", "fit.iterlim$(starts > 1) = 100;", "fit.iterlim$(starts > 1) = 3;");
  useSampleData(sampleOf(shippedSamples(), "maxwell3"));
  const auto run = buildAndRun();
  expectAnHonestShortRun(run);
  const auto solves = fitSolves("MaxwellOut.lst");
  ASSERT_FALSE(solves.empty());
  EXPECT_EQ(solves.front().solverStatus, 2) << run.output;  // Iteration Interrupt
  EXPECT_EQ(solves.front().modelStatus, 7) << run.output;
  EXPECT_EQ(solves.front().iterations, 3) << run.output;
  EXPECT_NE(run.output.find("the iteration limit of 3 stopped the solve"), std::string::npos)
      << run.output;
  EXPECT_NE(winningStart(run.output), 1) << run.output;
}

// Where the data leave coefficients undetermined (elements beyond the band that merge), a
// start stops once the sum of squares no longer changes at the precision of the data, and
// says so, instead of crawling on for hundreds of iterations.
TEST_F(DefaultFit, AStartThatWouldCrawlStopsAtThePrecisionOfTheData) {
  useDefaults("maxwell3spring");
  std::filesystem::copy_file(
      std::filesystem::path(TARVELIN_RESOURCES_FIXTURES_DIR) / "merging-elements.txt", "data.txt");
  dialogs.dataFile = (folder.path() / "data.txt").string();
  const auto run = buildAndRun();
  expectAnHonestShortRun(run);
  for (const auto& s : fitSolves("MaxwellOut.lst")) EXPECT_LT(s.iterations, 300) << run.output;
  EXPECT_NE(readBytes("MaxwellOut.lst")
                .find("METHOD STOPPED          the sum of squares no longer changes at the "
                      "precision of the data"),
            std::string::npos);
}

// A sweep in units that make every coefficient small (the sample's, times 1E-12): output2.dat
// holds them, not zeros, and they are the sample's fit scaled alike.
TEST_F(DefaultFit, SmallCoefficientsAreWrittenAsTheyAre) {
  const Sample& sample = sampleOf(shippedSamples(), "maxwell3");
  useDefaults("maxwell3");
  useSampleData(sample);
  ASSERT_EQ(buildAndRun().exitCode, 0);
  const auto unscaled = readLines("output2.dat");

  auto blocks = dataBlocks(sample);
  for (std::size_t b = 1; b < 3; ++b) {
    for (auto& value : blocks[b]) {
      char text[40];
      std::snprintf(text, sizeof text, "%.15g", std::stod(value) * 1e-12);
      value = text;
    }
  }
  useData(blocks);
  const auto run = buildAndRun();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto scaled = readLines("output2.dat");
  ASSERT_EQ(scaled.size(), unscaled.size());
  for (std::size_t i = 0; i < scaled.size(); ++i) {
    SCOPED_TRACE(scaled[i]);
    EXPECT_NEAR(std::stod(scaled[i]) / (std::stod(unscaled[i]) * 1e-12), 1.0, 1e-5);
  }
}

// An element whose spring and damper both start at 0 divides by zero at the start: it is
// moved off zero, the log says so, and the fit goes on. Held at 0 by its limits, it stops the
// run with a message.
TEST_F(DefaultFit, AnElementStartingAtZeroIsMovedOffZero) {
  useDefaults("maxwell3");
  useSampleData(sampleOf(shippedSamples(), "maxwell3"));
  settings.setText(Coefficient::c2, ValueKind::Initial, "0");
  settings.setText(Coefficient::k2, ValueKind::Initial, "0");
  const auto run = buildAndRun();
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Element 2 starts at c = k = 0, where the model divides by zero: "
                            "it starts at c = "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(readLines("output2.dat").size(), 6u);
}

TEST_F(DefaultFit, AnElementHeldAtZeroByItsLimitsStopsTheRun) {
  useDefaults("kelvin3");
  useSampleData(sampleOf(shippedSamples(), "kelvin3"));
  for (Coefficient id : {Coefficient::c1, Coefficient::k1}) {
    for (ValueKind kind : {ValueKind::Initial, ValueKind::Lower, ValueKind::Upper}) {
      settings.setText(id, kind, "0");
    }
  }
  const auto run = buildAndRun();
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_NE(run.output.find("An element whose spring and damper are both held at 0 by their "
                            "limits divides by zero: widen a limit"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists("output2.dat"));
}

}  // namespace
}  // namespace tarvelin::testsupport
