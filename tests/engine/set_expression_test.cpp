// Expressions over sets (assignments, the data of a solve's sums): the compiled form and the
// interpreter must give the same values, honour the same conditions and report the same errors,
// whichever of them runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

struct AssignmentCase {
  const char* name;
  const char* body;      // runs after the prelude below
  const char* expected;  // q over j as put writes it, one line
};

// Five points, p(j) = ord(j) - 3 (-2 -1 0 1 2), q(j) to assign, and a line of q.
const char* kPrelude =
    "Set j / 1 * 5 /;\nParameter p(j), q(j);\nScalar v / 10 /;\np(j) = ord(j) - 3;\n";
const char* kPutQ = "\nFile o / 'o.txt' /;\nput o;\nloop(j, put q(j):0:4 ' ';);\nput /;\n";

class SetExpressionTest : public testing::TestWithParam<AssignmentCase> {};

TEST_P(SetExpressionTest, AssignsWhatTheLanguageSays) {
  const AssignmentCase& c = GetParam();
  EngineResult result = runText(std::string(kPrelude) + c.body + kPutQ);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_EQ(putText(result, "o.txt"), c.expected);
}

const AssignmentCase kAssignments[] = {
    {"ArithmeticScalarsAndFunctions", "q(j) = sqr(p(j)) * v / 4 - abs(p(j)) + exp(0) + card(j);",
     "14.0000 7.5000 6.0000 7.5000 14.0000 \n"},
    // The condition on the target keeps the log off the points where it is undefined.
    {"TargetConditionGuardsADomainError", "q(j) = -1;\nq(j)$(p(j) > 0) = log(p(j)) + 1;",
     "-1.0000 -1.0000 -1.0000 1.0000 1.6931 \n"},
    {"DollarOnTheValueGuardsADivision", "q(j) = (1 / p(j))$(p(j) <> 0);",
     "-0.5000 -1.0000 0.0000 1.0000 0.5000 \n"},
    {"IfThenChoosesPerPoint", "q(j) = ifThen(p(j) < 0, sqrt(-p(j)), sqrt(p(j)) + 10);",
     "1.4142 1.0000 10.0000 11.0000 11.4142 \n"},
    // A target read on the right is assigned point after point, each seeing the one before.
    {"TargetReadThroughALag", "q(j) = 1;\nq(j)$(ord(j) > 1) = q(j-1) * 2;",
     "1.0000 2.0000 4.0000 8.0000 16.0000 \n"},
    {"TargetReadAtAFixedLabel", "q(j) = 1;\nq(j) = q('1') + ord(j);",
     "2.0000 4.0000 5.0000 6.0000 7.0000 \n"},
    {"DataNotGivenIsZero", "Parameter d(j) / 2 4, 5 -1 /;\nq(j) = d(j) + ord(j) / 10;",
     "0.1000 4.2000 0.3000 0.4000 -0.5000 \n"},
    {"AliasSubsetAndLabel",
     "Alias (j, jj);\nSet k(j) / 2, 4 /;\nq(jj) = p('5') * ord(jj);\nq(k) = -p(k);",
     "2.0000 1.0000 6.0000 -1.0000 10.0000 \n"},
    {"TwoSetsAndAnEnclosingLoop",
     "Set i / a, b, c /;\nParameter m(i, j), n(j, i);\nm(i, j) = 10 * ord(i) + p(j);\n"
     "loop(i$(ord(i) > 1), n(j, i) = m(i, j) - m('a', j););\nq(j) = sum(i, n(j, i));",
     "30.0000 30.0000 30.0000 30.0000 30.0000 \n"},
    {"VariableAttributes",
     "Variable x(j), y(j);\nx.fx(j) = p(j);\ny.lo(j) = x.lo(j) - 1;\ny.up(j) = x.up(j) + 1;\n"
     "y.l(j) = x.l(j) * 2;\nq(j) = y.lo(j) + y.up(j) + y.l(j) + x.m(j);",
     "-8.0000 -4.0000 0.0000 4.0000 8.0000 \n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetExpressionTest, testing::ValuesIn(kAssignments),
                         [](const testing::TestParamInfo<AssignmentCase>& info) {
                           return std::string(info.param.name);
                         });

// An error at one point of a set stops the run at that statement with the value that caused
// it, whether the error comes from a function, a division or a power.
TEST(SetExpression, ErrorAtOnePointIsReportedWithItsValue) {
  const std::pair<const char*, const char*> cases[] = {
      {"q(j) = log(p(j) + 1.5);", "log(-0.5): argument is not positive"},
      {"q(j) = 1 / p(j);", "division by zero (1 / 0)"},
      {"q(j) = (p(j) + 1) ** 0.5;", "x**y with negative x (-1 ** 0.5)"},
      {"q(j) = p(j) * inf;", "undefined result of 0 * INF"},
  };
  for (const auto& [statement, message] : cases) {
    EngineResult result = runText(std::string(kPrelude) + statement + kPutQ);
    EXPECT_EQ(result.exitCode, kExitExecutionError) << statement;
    EXPECT_NE(result.error.find(std::string("test.gms:5: execution error: ") + message),
              std::string::npos)
        << statement << "\n"
        << result.error;
    EXPECT_TRUE(result.putFiles.empty()) << statement;
  }
}

// The data of a least-squares sum are evaluated over its points before the solve: the fit
// comes out as the mean of the data, and a domain error at one point stops the run there.
TEST(SetExpression, DataOfASolvesSumAtEveryPoint) {
  const char* model =
      "Variables x, z;\nEquation e;\ne.. z =e= sum(j, sqr(x - log(p(j) + %s) * v));\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\n"
      "File o / 'o.txt' /;\nput o x.l:0:6 /;\n";
  auto run = [&](const char* shift) {
    char text[512];
    std::snprintf(text, sizeof text, model, shift);
    return runText(std::string(kPrelude) + text);
  };
  EngineResult fit = run("2.5");
  ASSERT_EQ(fit.exitCode, kExitNormal) << fit.error;
  double mean = 0;
  for (double p : {-2, -1, 0, 1, 2}) mean += std::log(p + 2.5) * 10 / 5;
  std::vector<double> x = numbers(putText(fit, "o.txt"));
  ASSERT_EQ(x.size(), 1u);
  EXPECT_NEAR(x[0], mean, 1e-6);

  EngineResult failed = run("1.5");
  EXPECT_EQ(failed.exitCode, kExitExecutionError);
  EXPECT_EQ(failed.error.substr(0, failed.error.find('\n')),
            "test.gms:7: execution error: log(-0.5): argument is not positive");
}

}  // namespace
}  // namespace tarvelin::engine::test
