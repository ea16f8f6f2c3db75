// The acceptance corpus (tests/engine/corpus, see its README): each model runs as written and
// reaches the optimum published for it, or is refused at compile time with its file, line,
// the construct's name and "not supported by this engine".
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

// One corpus row names a model file and says which check applies. With refused false, the last
// solve must reach optimum. With refused true, compilation must fail with the given line and
// message.
struct CorpusCase {
  const char* file;
  bool refused;
  double optimum;       // when it runs: the objective of its last solve
  int line;             // when refused: the line named
  const char* message;  // when refused: the message after "file:line: "
};

class CorpusTest : public testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusTest, RunsToTheKnownOptimumOrIsRefused) {
  const CorpusCase& c = GetParam();
  // Each model is read from the directory named by TARVELIN_ENGINE_CORPUS, joined to the row's
  // file name with a slash.
  const std::string path = requiredEnv("TARVELIN_ENGINE_CORPUS") + "/" + c.file;
  EngineOptions options;
  options.writeFiles = false;
  options.printSolverLog = false;
  // The run's output is collected here and shown only when a model that should run fails, so
  // passing cases print nothing.
  std::ostringstream log;
  EngineResult result = runModelFile(path, options, log);
  if (c.refused) {
    EXPECT_EQ(result.exitCode, kExitCompilationError);
    // The expected head is the path exactly as built above, then line and message. For
    // free_row.gms it reads "<dir>/free_row.gms:5: equation type '=n=' is not supported by this
    // engine".
    std::string head = path + ":" + std::to_string(c.line) + ": " + c.message;
    // Only the start of the error is compared, so text after the head does not fail the case; on a
    // mismatch the full error is printed.
    EXPECT_EQ(result.error.substr(0, head.size()), head) << result.error;
    EXPECT_NE(result.error.find("not supported by this engine"), std::string::npos);
    return;
  }
  // Assertions stop the test here, because the next lines read solves.back(), which needs at least
  // one solve.
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error << "\n" << log.str();
  ASSERT_FALSE(result.solves.empty());
  const SolveSummary& last = result.solves.back();
  EXPECT_TRUE(isOptimum(last.modelStatus)) << last.modelStatus;
  // The tolerance is 1e-3 times max(1, |optimum|): trnsport's 153.675 allows ±0.153675, while
  // hs001's 0 allows ±0.001.
  EXPECT_NEAR(last.objective, c.optimum, 1e-3 * std::max(1.0, std::fabs(c.optimum)));
}

const CorpusCase kCorpus[] = {
    {"hs001.gms", false, 0, 0, ""},
    {"hs006.gms", false, 0, 0, ""},
    {"hs007.gms", false, -1.7320508076, 0, ""},
    {"hs010.gms", false, -1, 0, ""},
    {"hs010_starts.gms", false, -1, 0, ""},
    {"hs011.gms", false, -8.498464223, 0, ""},
    {"hs014.gms", false, 1.3934649806, 0, ""},
    {"hs021.gms", false, -99.96, 0, ""},
    {"hs022.gms", false, 1, 0, ""},
    {"hs027.gms", false, 0.04, 0, ""},
    {"hs028.gms", false, 0, 0, ""},
    {"hs035.gms", false, 1.0 / 9, 0, ""},
    {"hs040.gms", false, 0.25, 0, ""},
    {"hs043.gms", false, -44, 0, ""},
    {"hs048.gms", false, 0, 0, ""},
    {"hs065.gms", false, 0.9535288567, 0, ""},
    {"hs071.gms", false, 17.0140173, 0, ""},
    {"hs076.gms", false, -4.681818181, 0, ""},
    {"hs100.gms", false, 680.6300573, 0, ""},
    {"wyndor.gms", false, 36, 0, ""},
    {"misra1a.gms", false, 1.2455138894e-01, 0, ""},
    {"misra1b.gms", false, 7.5464681533e-02, 0, ""},
    {"danwood.gms", false, 4.3173084083e-03, 0, ""},
    {"genrose.gms", false, 1, 0, ""},
    {"multistart.gms", false, 1.0 / 9, 0, ""},
    {"trnsport.gms", false, 153.675, 0, ""},
    {"chem.gms", false, -47.761, 0, ""},
    {"danwood_table.gms", false, 4.3173084083e-03, 0, ""},
    {"network.gms", false, 30, 0, ""},
    {"export_results.gms", true, 0, 7, "'execute_unload' is not supported by this engine"},
    {"gdx_data.gms", true, 0, 4, "dollar control option '$gdxin' is not supported by this engine"},
    {"free_row.gms", true, 0, 5, "equation type '=n=' is not supported by this engine"},
    {"binary_choice.gms", true, 0, 3, "'Binary' is not supported by this engine"},
};

INSTANTIATE_TEST_SUITE_P(Models, CorpusTest, testing::ValuesIn(kCorpus),
                         [](const testing::TestParamInfo<CorpusCase>& info) {
                           std::string name = info.param.file;
                           // The name is cut at its first dot, so "hs010_starts.gms" becomes
                           // "hs010_starts"; with no dot, find gives npos and the whole name
                           // stays.
                           name = name.substr(0, name.find('.'));
                           for (char& ch : name) {
                             // Googletest parameter names may hold only letters, digits and
                             // underscores, so hyphens are turned into underscores.
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tarvelin::engine::test
