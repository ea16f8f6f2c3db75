// Execution: solves and what they leave behind, bounds and projection, execution errors with
// their lines and values, and aborts that name the loop elements.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

// min (x - 1)^2 over [lo, up], starting at start; puts x.l, x.m, z.l, modelstat, solvestat.
EngineResult boundedSolve(const std::string& lo, const std::string& up, const std::string& start) {
  return runText("Variables x, z;\nx.lo = " + lo + ";\nx.up = " + up + ";\nx.l = " + start +
                 ";\nEquation e;\ne.. z =e= sqr(x - 1);\nModel m / all /;\n"
                 "solve m using nlp minimizing z;\nFile r / 'r.txt' /;\nr.nd = 6;\n"
                 "put r x.l:0 ' ' x.m:0 ' ' z.l:0 ' ' m.modelstat:0:0 ' ' m.solvestat:0:0 ' '"
                 " m.objval:0 /;\n");
}

// The unbounded minimum of (x - 1)^2 is at 1, below the box [2, 3], so x stops at 2, z = (2 - 1)^2
// = 1 and the marginal is 2 (x - 1) = 2.
TEST(Solve, LevelsMarginalsAndAttributesAfterTheSolve) {
  EngineResult result = boundedSolve("2", "3", "2.5");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  // ASSERT on the count comes first, so the index reads below never step past the parsed values.
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[0], 2, 1e-6);  // at its lower bound
  EXPECT_NEAR(v[1], 2, 1e-5);  // d z / d x there
  EXPECT_NEAR(v[2], 1, 1e-6);
  EXPECT_EQ(v[3], 2);  // Locally Optimal
  EXPECT_EQ(v[4], 1);  // Normal Completion
  // objval matches z.l, since z is the objective: (2 - 1)^2 = 1.
  EXPECT_NEAR(v[5], 1, 1e-6);
  EXPECT_NE(result.listing.find("**** SOLVER STATUS     1 Normal Completion\n"), std::string::npos);
  EXPECT_NE(result.listing.find("**** MODEL STATUS      2 Locally Optimal\n"), std::string::npos);
  EXPECT_NE(result.listing.find("**** OBJECTIVE VALUE   1.000000000000000E+00\n"),
            std::string::npos)
      << result.listing;
  // A level on its bound is reported as the bound itself.
  EXPECT_NE(result.listing.find(
                "---- VAR x                               2                 2                 3"),
            std::string::npos)
      << result.listing;
}

// put_utility 'log' writes one line of the log, its items formatted as put formats them, and
// nothing to the listing or a put file.
TEST(PutUtility, WritesOneLineOfTheLog) {
  // Output is checked only through the returned result and the log stream passed to the run.
  EngineOptions options;
  options.writeFiles = false;
  std::ostringstream log;
  // The $ filter drops the first element, so only b and c write lines, and the upper-case 'LOG'
  // must select the same target as 'log'.
  const EngineResult result = runModelText(
      "test.gms",
      "Set j / a, b, c /;\nScalar n / 3 /;\n"
      "loop(j$(ord(j) > 1), put_utility 'LOG' / 'Start ' ord(j):0:0 ' of ' n:0:0 ', at ' j.tl:0;);",
      options, log);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  // The leading newline in the search text makes each expected line start at the beginning of a
  // log line, not in the middle of one.
  EXPECT_NE(log.str().find("\nStart 2 of 3, at b\nStart 3 of 3, at c\n"), std::string::npos)
      << log.str();
  // Nothing written through put_utility 'log' may show up in the listing.
  EXPECT_EQ(result.listing.find("Start 2"), std::string::npos);
  EXPECT_TRUE(result.putFiles.empty());
}

// A fit whose starts all failed logs its objective of 1E300 with all of its 301 digits: the
// line stays whole (it once broke into a stream that does not exist, and crashed).
TEST(PutUtility, TheLargestObjectiveStaysOnItsLine) {
  EngineOptions options;
  options.writeFiles = false;
  std::ostringstream log;
  // z:0:2 asks for the smallest width and two decimals, so 1E300 prints as a 1 followed by 300
  // zeros, then ".00".
  const EngineResult result = runModelText(
      "test.gms", "Scalar z / 1E300 /;\nput_utility 'log' / 'best objective ' z:0:2 ' of 1';",
      options, log);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  std::istringstream lines(log.str());
  std::string line;
  // The loop skips log lines until it reaches one that starts with "best objective "; rfind with
  // position 0 is a starts-with test.
  while (std::getline(lines, line) && line.rfind("best objective ", 0) != 0) {
  }
  // 15 is the length of "best objective ", then 301 digits, then 3 for ".00" and 5 for " of 1", so
  // the whole line is 324 characters.
  ASSERT_EQ(line.size(), 15u + 301 + 3 + 5) << log.str();  // the digits and ".00", then " of 1"
  // The first twelve digits after the prefix are a 1 followed by zeros, so the number is not in
  // exponent form.
  EXPECT_EQ(line.substr(15, 12), "100000000000");
  // The line ends with the two decimals and the trailing text, with no break between them.
  EXPECT_EQ(line.substr(line.size() - 8), ".00 of 1");
}

// Past the page width (255) a put file's line breaks; the log line of put_utility has no file
// and stays whole (it once broke into a stream that does not exist).
TEST(PutUtility, LongLinesStayWhole) {
  EngineOptions options;
  options.writeFiles = false;
  std::ostringstream log;
  // "value " (6 characters) plus 250 x's makes 256 characters, one past the page width of 255.
  const std::string text(250, 'x');
  const EngineResult result =
      runModelText("test.gms",
                   "put_utility 'log' / 'value ' '" + text +
                       "';\nFile o / 'o.txt' /;\nput o 'value ' '" + text + "' /;\n",
                   options, log);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  // The log copy keeps "value " and the 250 x's together on one line.
  EXPECT_NE(log.str().find("\nvalue " + text + "\n"), std::string::npos) << log.str();
  // In the put file the item that would pass column 255 starts a new line of its own; it is not
  // split, so "value " ends the first line with its trailing space.
  EXPECT_EQ(putText(result, "o.txt"), "value \n" + text + "\n");
}

TEST(Solve, LevelsOutsideTheBoundsAreProjected) {
  // A start of 5 lies above the upper bound 3, so one level is projected; 2.5 lies inside [2, 3],
  // so none is.
  for (const auto& [start, expected] : {std::pair<const char*, int>{"5", 1}, {"2.5", 0}}) {
    EngineResult result = boundedSolve("2", "3", start);
    ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
    ASSERT_EQ(result.solves.size(), 1u);
    EXPECT_EQ(result.solves[0].projectedLevels, expected) << start;
    // The listing reports the same count that the solve record holds.
    EXPECT_NE(result.listing.find(" LEVELS PROJECTED ONTO BOUNDS BEFORE THE SOLVE  " +
                                  std::to_string(expected) + "\n"),
              std::string::npos);
  }
}

// Bounds of plus or minus 1E19 count as no bounds, so from -7 the solve reaches the free minimum x
// = 1, and no level is projected.
TEST(Solve, BoundsOf1E19AreNoBounds) {
  EngineResult result = boundedSolve("-1E19", "1E19", "-7");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[0], 1, 1e-6);
  EXPECT_EQ(result.solves[0].projectedLevels, 0);
}

TEST(Solve, LowerAboveUpperIsAnErrorBeforeTheSolve) {
  EngineResult result = boundedSolve("3", "2", "2.5");
  EXPECT_EQ(result.exitCode, kExitExecutionError);
  EXPECT_EQ(result.error,
            "test.gms:8: execution error: variable x has its lower bound 3 above its upper "
            "bound 2\nsolve m using nlp minimizing z;\n^ near here");
  EXPECT_TRUE(result.solves.empty());
  EXPECT_EQ(putText(result, "r.txt"), "");
}

TEST(Solve, MaximizeAndConstraintMarginals) {
  // max -(x + y) with x y >= 4: x = y = 2; raising the 4 lowers the objective at 1/sqrt(4).
  EngineResult result = runText(
      "Positive Variables x, y;\nVariable z;\nx.l = 1; y.l = 3;\nEquations obj, area;\n"
      "obj.. z =e= -(x + y);\narea.. x*y =g= 4;\nModel m / all /;\n"
      "solve m using nlp maximizing z;\nFile r / 'r.txt' /;\nr.nd = 6;\n"
      "put r x.l:0 ' ' y.l:0 ' ' z.l:0 ' ' area.m:0 ' ' area.l:0 /;\n");
  // The constraint binds at x y = 4, and x + y is smallest there when x = y = 2, which gives z =
  // -4.
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 5u);
  EXPECT_NEAR(v[0], 2, 1e-5);
  EXPECT_NEAR(v[1], 2, 1e-5);
  EXPECT_NEAR(v[2], -4, 1e-5);
  // With the right-hand side b, x = y = sqrt(b) and z = -2 sqrt(b), so dz/db = -1/sqrt(b), which
  // is -0.5 at b = 4.
  EXPECT_NEAR(v[3], -0.5, 1e-5);
  EXPECT_NEAR(v[4], 0, 1e-5);  // lhs - rhs at the solution
}

TEST(Solve, ObjectiveWithBoundsIsMinimisedThroughItsDefinition) {
  // z starts on its lower bound; the bound becomes a row on the definition's right-hand side.
  EngineResult result = runText(
      "Variables x, z;\nz.lo = -100;\nz.l = -100;\nx.l = 3;\nEquation e;\n"
      "e.. sqr(x - 2) + 1 =e= z;\nModel m / all /;\nsolve m using nlp minimizing z;\n"
      "File r / 'r.txt' /;\nr.nd = 6;\nput r x.l:0 ' ' z.l:0 ' ' e.m:0 /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  // The objective is solved for through its defining equation instead of being kept as a variable
  // of the solve.
  EXPECT_TRUE(result.solves[0].objectiveEliminated);
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0], 2, 1e-5);
  // At x = 2, z = sqr(0) + 1 = 1, well above its lower bound of -100.
  EXPECT_NEAR(v[1], 1, 1e-6);
  EXPECT_EQ(v[2], -1);  // z on the right: raising the equation's constant lowers z
}

// z.lo = 5 forces sqr(x - 2) + 1 >= 5, so (x - 2)^2 = 4 at the optimum; x may end at 0 or at 4,
// hence the abs in the put.
TEST(Solve, BoundOnTheObjectiveIsHonoured) {
  EngineResult result = runText(
      "Variables x, z;\nz.lo = 5;\nx.l = 3;\nEquation e;\ne.. z =e= sqr(x - 2) + 1;\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\nFile r / 'r.txt' /;\nr.nd = 6;\n"
      "put r abs(x.l - 2):0 ' ' z.l:0 /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 2, 1e-5);
  EXPECT_NEAR(v[1], 5, 1e-6);
}

// "2 z = f" defines z as f / 2; the row's multiplier is then 1/2.
TEST(Solve, ObjectiveWithACoefficientInItsRowIsSolvedThroughIt) {
  EngineResult result = runText(
      "Variables x, z;\nx.l = 3;\nEquation e;\ne.. 2*z =e= sqr(x - 2) + 2;\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\nFile r / 'r.txt' /;\nr.nd = 6;\n"
      "put r x.l:0 ' ' z.l:0 ' ' e.m:0 /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_TRUE(result.solves[0].objectiveEliminated);
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 3u);
  // z = (sqr(2 - 2) + 2) / 2 = 1 at x = 2.
  EXPECT_NEAR(v[0], 2, 1e-5);
  EXPECT_NEAR(v[1], 1, 1e-6);
  EXPECT_NEAR(v[2], 0.5, 1e-6);
}

TEST(Solve, EvaluationErrorsAtTrialPointsShortenTheStep) {
  // From x = 10 the Newton step for x - log(x) reaches x = -80, where log fails.
  EngineResult result = runText(
      "Variables x, z;\nx.l = 10;\nEquation e;\ne.. z =e= x - log(x);\nModel m / all /;\n"
      "solve m using nlp minimizing z;\nFile r / 'r.txt' /;\nr.nd = 8;\nput r x.l:0 /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_EQ(result.solves[0].modelStatus, ModelStatus::LocallyOptimal);
  // x - log(x) has its minimum at x = 1, printed with the 8 decimals that r.nd sets.
  EXPECT_EQ(putText(result, "r.txt"), "1.00000000\n");
}

// Each case pairs an objective and an nlp option with the line the listing must show about the
// request and the solver name printed for the solve.
TEST(Solve, SolverChoiceIsSaidPlainly) {
  struct Case {
    const char* objective;
    const char* option;
    const char* solverLine;
    const char* solver;
  };
  // With SNOP requested, the sum of squares sqr(x - 1) is handed to the least-squares method and x
  // - log(x) to Ipopt; a request for IPOPT is met as asked.
  const Case cases[] = {
      {"sqr(x - 1)", "snop",
       "--- Solver: SNOP requested; this engine has no SNOP, so the engine's trust-region "
       "least-squares method solves the model instead.",
       "     SOLVER  LSQ-TRF"},
      {"x - log(x)", "snop",
       "--- Solver: SNOP requested; this engine has no SNOP, so Ipopt solves the model instead.",
       "     SOLVER  IPOPT"},
      {"sqr(x - 1)", "ipopt", "--- Solver: IPOPT requested; Ipopt solves the model.",
       "     SOLVER  IPOPT"},
  };
  for (const Case& c : cases) {
    // The trace labels any failure inside this loop with the case that produced it.
    SCOPED_TRACE(std::string(c.objective) + " with " + c.option);
    EngineResult result = runText(
        std::string("Variables x, z;\nx.l = 3;\nEquation e;\ne.. z =e= ") + c.objective +
        ";\nModel m / all /;\noption nlp=" + c.option + ";\nsolve m using nlp minimizing z;\n");
    ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
    EXPECT_NE(result.listing.find(c.solverLine), std::string::npos) << result.listing;
    EXPECT_NE(result.listing.find(c.solver), std::string::npos) << result.listing;
  }
}

// One status case: a model whose solve ends in a known solver status and model status, with the
// two listing lines expected for them.
struct StatusCase {
  const char* name;
  const char* source;
  SolverStatus solverStatus;
  ModelStatus modelStatus;
  const char* listed;  // the two status lines of the listing
};

class SolveStatusTest : public testing::TestWithParam<StatusCase> {};

// An unsuccessful solve is reported in the statuses; the run itself goes on and exits 0.
TEST_P(SolveStatusTest, ReportsTheOutcome) {
  // The run must exit normally even when the solve fails; only the recorded statuses and the
  // listing show the outcome.
  const StatusCase& c = GetParam();
  EngineResult result = runText(c.source);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  ASSERT_EQ(result.solves.size(), 1u);
  EXPECT_EQ(result.solves[0].solverStatus, c.solverStatus);
  EXPECT_EQ(result.solves[0].modelStatus, c.modelStatus);
  EXPECT_NE(result.listing.find(c.listed), std::string::npos) << result.listing;
}

// The test names come from each case's name field, through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveStatusTest,
    testing::Values(StatusCase{"IterationLimit",
                               "Variables x, y, z;\nx.l = -1.2; y.l = 1;\nEquation e;\n"
                               "e.. z =e= sqr(1 - x) + 100*sqr(y - sqr(x));\nModel m / all /;\n"
                               "option iterlim = 2;\nsolve m using nlp minimizing z;\n",
                               SolverStatus::IterationInterrupt, ModelStatus::FeasibleSolution,
                               "**** SOLVER STATUS     2 Iteration Interrupt\n"
                               "**** MODEL STATUS      7 Feasible Solution\n"},
                    StatusCase{
                        "Infeasible",
                        "Variables x, z;\nx.l = 1;\nEquations e, obj;\ne.. sqr(x) =e= -1;\n"
                        "obj.. z =e= x;\nModel m / all /;\nsolve m using nlp minimizing z;\n",
                        SolverStatus::NormalCompletion, ModelStatus::LocallyInfeasible,
                        "**** SOLVER STATUS     1 Normal Completion\n"
                        "**** MODEL STATUS      5 Locally Infeasible\n"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// The language's %solveStat.x% and %modelStat.x% constants and the statuses a solve reports are
// one numbering: each constant resolves to the number the listing prints beside its status's
// words. A constant's name is those words run together, but for the solver failures, which the
// language names otherwise.
TEST(SolveStatusNumbers, ConstantsNumberTheStatusesAsTheListingDoes) {
  // These four status texts have constant names that are not their words run together; every other
  // name is built from its text.
  const std::map<std::string, std::string> namedOtherwise = {
      {"Error Setup Failure", "setupFailure"},
      {"Error Solver Failure", "solverFailure"},
      {"Error Internal Solver Error", "internalSolverFailure"},
      {"Error System Failure", "systemFailure"}};
  std::string source = "File r / 'r.txt' /;\n";
  std::string expected;
  // For each status, add appends a put line that prints the constant's name and value, and appends
  // the line expected in the file: the name and the number the engine reports.
  auto add = [&](const std::string& kind, const char* words, int number) {
    std::string name;
    if (auto it = namedOtherwise.find(words); it != namedOtherwise.end()) {
      name = it->second;
    } else {
      // Only letters and digits are kept, so "Normal Completion" becomes "NormalCompletion".
      for (const char* c = words; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
    }
    source += "put r '" + name + " ' %" + kind + "." + name + "%:0:0 /;\n";
    expected += name + " " + std::to_string(number) + "\n";
  };
  // Every integer from 0 to the value of SystemFailure is cast to a status, and the model statuses
  // are walked the same way up to InfeasibleNoSolution.
  for (int k = 0; k <= static_cast<int>(SolverStatus::SystemFailure); ++k) {
    const auto status = static_cast<SolverStatus>(k);
    add("solveStat", text(status), number(status));
  }
  for (int k = 0; k <= static_cast<int>(ModelStatus::InfeasibleNoSolution); ++k) {
    const auto status = static_cast<ModelStatus>(k);
    add("modelStat", text(status), number(status));
  }
  EngineResult result = runText(source);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_EQ(putText(result, "r.txt"), expected);
}

// One error case: a program that must stop at run time, and the full message it must give,
// including the file line, the source line and the caret.
struct ErrorCase {
  const char* name;
  const char* source;
  const char* expected;
};

class ExecutionErrorTest : public testing::TestWithParam<ErrorCase> {};

// Each case must end with the execution-error exit code and exactly the expected message.
TEST_P(ExecutionErrorTest, StopsWithLineAndValues) {
  EngineResult result = runText(GetParam().source);
  EXPECT_EQ(result.exitCode, kExitExecutionError);
  EXPECT_EQ(result.error, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutionErrorTest,
    testing::Values(
        ErrorCase{"AbortInsideALoopNamesTheElement",
                  "Set j / 1 * 9 /;\nParameter S(j);\nS(j) = ord(j) - 7;\n"
                  "loop(j, abort$(S(j) = 0) 'A stiffness value is zero';);\n",
                  "test.gms:4: abort: A stiffness value is zero (while j = 7)\n"
                  "loop(j, abort$(S(j) = 0) 'A stiffness value is zero';);\n        ^ near here"},
        ErrorCase{"AbortInNestedLoopsNamesEveryElement",
                  "Set i / a, b /, j / 1 * 3 /;\nloop(i,\n  loop(j,\n    abort$(ord(i) = 2 and "
                  "ord(j) = 3) 'stop';\n  );\n);\n",
                  "test.gms:4: abort: stop (while i = b, j = 3)\n"
                  "    abort$(ord(i) = 2 and ord(j) = 3) 'stop';\n    ^ near here"},
        ErrorCase{"AbortOutsideALoop", "Scalar s / 1 /;\nabort$(s > 0) 'positive';\n",
                  "test.gms:2: abort: positive\nabort$(s > 0) 'positive';\n^ near here"},
        ErrorCase{"DivisionByZero",
                  "Set j / 1 * 3 /;\nParameter p(j), q(j);\np(j) = ord(j) - 2;\nq(j) = 1 / p(j);\n",
                  "test.gms:4: execution error: division by zero (1 / 0)\nq(j) = 1 / p(j);\n"
                  "           ^ near here"},
        ErrorCase{"LogOfNegative", "Scalar s / -2 /;\ns = log(s);\n",
                  "test.gms:2: execution error: log(-2): argument is not positive\ns = log(s);\n"
                  "    ^ near here"},
        ErrorCase{"PowerOfNegativeBase", "Scalar s / -2 /;\ns = s ** 0.5;\n",
                  "test.gms:2: execution error: x**y with negative x (-2 ** 0.5); use power(x, n)"
                  " for whole n\ns = s ** 0.5;\n      ^ near here"},
        ErrorCase{"PowerWithFractionalExponent", "Scalar s;\ns = power(2, 0.5);\n",
                  "test.gms:2: execution error: power(2, 0.5): the exponent must be a whole number"
                  "\ns = power(2, 0.5);\n    ^ near here"},
        ErrorCase{"InfinityMinusInfinity", "Scalar s;\ns = inf - inf;\n",
                  "test.gms:2: execution error: undefined result of +INF - INF\ns = inf - inf;\n"
                  "    ^ near here"},
        ErrorCase{"EquationWithoutDefinition",
                  "Variable z;\nEquations e, f;\ne.. z =e= 1;\nModel m / all /;\n"
                  "solve m using nlp minimizing z;\n",
                  "test.gms:5: execution error: equation 'f' of model 'm' has no definition\n"
                  "solve m using nlp minimizing z;\n^ near here"},
        ErrorCase{"ObjectiveNotInTheModel",
                  "Variables x, z;\nEquation e;\ne.. x =e= 1;\nModel m / e /;\n"
                  "solve m using nlp minimizing z;\n",
                  "test.gms:5: execution error: the objective variable 'z' does not appear in the "
                  "equations of model 'm'\nsolve m using nlp minimizing z;\n^ near here"},
        ErrorCase{"InfeasibleConstantEquation",
                  "Set j / 1 * 2 /;\nVariable z;\nEquations e(j), obj;\nobj.. z =e= 1;\n"
                  "e(j).. ord(j) =l= 1;\nModel m / all /;\nsolve m using nlp minimizing z;\n",
                  "test.gms:5: execution error: equation e('2') has no variable and does not hold "
                  "(lhs - rhs = 1)\ne(j).. ord(j) =l= 1;\n^ near here"},
        ErrorCase{
            "DomainErrorDuringGeneration",
            "Set j / 1 * 2 /;\nParameter p(j) / 1 1 /;\nVariables x, z;\nEquation e;\n"
            "e.. z =e= sum(j, x / p(j));\nModel m / all /;\nsolve m using nlp minimizing z;\n",
            "test.gms:5: execution error: division by zero (1 / 0)\n"
            "e.. z =e= sum(j, x / p(j));\n                     ^ near here"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// d('4') = 6 fails the condition d(j) < 5, so only three residual rows exist; x is then the mean
// of 1, 2 and 3, which is 2, r('1') = 2 - 1 = 1, and z = 1 + 0 + 1 = 2.
TEST(Execution, IndexedEquationsAndVariables) {
  // Least squares through indexed residual equations: r(j) = x - d(j); min sum r^2.
  EngineResult result = runText(
      "Set j / 1 * 4 /;\nParameter d(j) / 1 1, 2 2, 3 3, 4 6 /;\nVariables x, r(j), z;\n"
      "Equations res(j), obj;\nres(j)$(d(j) < 5).. r(j) =e= x - d(j);\n"
      "obj.. z =e= sum(j$(d(j) < 5), sqr(r(j)));\nModel m / all /;\n"
      "solve m using nlp minimizing z;\nFile f / 'f.txt' /;\nf.nd = 5;\n"
      "put f x.l:0 ' ' r.l('1'):0 ' ' z.l:0 ' ' m.numequ:0:0 /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  std::vector<double> v = numbers(putText(result, "f.txt"));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[0], 2, 1e-6);
  EXPECT_NEAR(v[1], 1, 1e-6);
  EXPECT_NEAR(v[2], 2, 1e-6);
  EXPECT_EQ(v[3], 4);  // three residual rows and the objective row
}

}  // namespace
}  // namespace tarvelin::engine::test
