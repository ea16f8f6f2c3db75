// The least-squares path: which models take it, that it agrees with Ipopt where both solve,
// certified NIST StRD problems from both of NIST's starts (values, residual sum of squares,
// standard errors), and honest statuses where a solve diverges or stalls.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

// --- which models take the least-squares path ---

struct PathCase {
  // Used as the suffix of each instantiated test's name (see the name generator below), so every
  // case needs a distinct name that is a valid identifier.
  const char* name;
  const char* declarations;  // after the common part
  const char* equations;     // the model's equations, "z" the objective
  const char* solve;
  // The expected value of the solve's leastSquares flag; it also picks which solver line the
  // listing must hold, "SOLVER  LSQ-TRF" when true and "SOLVER  IPOPT" when false.
  bool leastSquares;
  // Matched as a substring of methodReason, so a short fragment such as "not a square" is enough.
  const char* reason;  // a part of the log's reason
};

// Prepended to every case, so each model has the four-element set i behind the "4 residuals"
// reasons. Element 3 has weight w = 0.
const char* kPathCommon =
    "Set i / 1 * 4 /;\nParameter t(i) / 1 1, 2 2, 3 3, 4 5 /, w(i) / 1 1, 2 2, 3 0, 4 1 /;\n"
    "Variables a, b, z;\na.l = 1; b.l = 0.1;\n";

// Residual counts in the reasons follow from the shapes. WeightsAndCondition keeps 3 terms (ord(i)
// > 1) plus sqr(b - 1) for 4. NestedSums has 1+2+3+4 = 10 pairs with ord(k) <= ord(i). TooMany has
// 148 p(v) plus a and b for 150 variables. ManyVariables has 38 + 2 = 40 variables and 40
// residuals. ScaledObjectiveBothSides has the 4 sum terms plus sqr(a - 1) for 5.
const PathCase kPathCases[] = {
    {"SumOfSqr", "", "e.. z =e= sum(i, sqr(t(i) - a*exp(b*t(i))));", "minimizing z", true,
     "is a sum of squares of 4 residuals"},
    {"PowerTwoTimesConstant", "", "e.. z =e= 0.5*sum(i, power(t(i) - a - b*t(i), 2));",
     "minimizing z", true, "sum of squares of 4 residuals"},
    {"StarStarTwoPlusConstant", "", "e.. z =e= 3 + sum(i, (t(i) - a*t(i)**b)**2);", "minimizing z",
     true, "sum of squares of 4 residuals"},
    {"WeightsAndConditionAndLoneSquare", "",
     "e.. z =e= sum(i$(ord(i) > 1), w(i)*sqr(t(i) - a)) + sqr(b - 1);", "minimizing z", true,
     "sum of squares of 4 residuals"},
    {"SidesSwapped", "", "e.. sum(i, sqr(t(i) - a - b)) =e= z;", "minimizing z", true,
     "sum of squares"},
    {"NestedSums", "Alias (i, k);\n",
     "e.. z =e= sum(i, sum(k$(ord(k) <= ord(i)), sqr(a*t(i) - b*t(k))));", "minimizing z", true,
     "sum of squares of 10 residuals"},
    {"Maximising", "", "e.. z =e= sum(i, sqr(t(i) - a));", "maximizing z", false, "it maximises"},
    {"AConstraint", "Equation c;\n", "e.. z =e= sum(i, sqr(t(i) - a));\nc.. a + b =l= 4;",
     "minimizing z", false, "constraints besides the objective"},
    {"NegativeWeight", "", "e.. z =e= sum(i, sqr(t(i) - a)) - sqr(b);", "minimizing z", false,
     "negative weight"},
    {"AbsoluteValues", "", "e.. z =e= sum(i, abs(t(i) - a - b));", "minimizing z", false,
     "not a square"},
    {"Cubes", "", "e.. z =e= sum(i, power(t(i) - a - b, 3));", "minimizing z", false,
     "not a square"},
    {"ObjectiveWithUpperBound", "z.up = 100;\n", "e.. z =e= sum(i, sqr(t(i) - a - b));",
     "minimizing z", false, "bound that can hold"},
    {"TooManyVariablesForTheDenseMethod", "Set v / 1 * 148 /;\nVariable p(v);\n",
     "e.. z =e= sum(v, sqr(p(v) - ord(v))) + sqr(a) + sqr(b);", "minimizing z", false,
     "too many variables (150)"},
    // More variables than the method's usual limit, but few residuals: the decomposition of the
    // dense Jacobian stays small, as for a spectrum of relaxation times.
    {"ManyVariablesFewResiduals", "Set v / 1 * 38 /;\nVariable p(v);\n",
     "e.. z =e= sum(v, sqr(p(v) - ord(v))) + sqr(a) + sqr(b);", "minimizing z", true,
     "sum of squares of 40 residuals"},
    {"ConverterObjectiveRow", "", "e.. -(sum(i, sqr(t(i) - a - b*t(i))) + 2) + z =e= 0;",
     "minimizing z", true, "sum of squares of 4 residuals"},
    {"ScaledObjectiveBothSides", "", "e.. 3*z - sqr(a - 1) =e= sum(i, sqr(t(i) - b)) + z;",
     "minimizing z", true, "sum of squares of 5 residuals"},
    {"ObjectiveRowOfANegatedSum", "", "e.. -sum(i, sqr(t(i) - a)) - z =e= 0;", "minimizing z",
     false, "negative weight"},
    {"ObjectiveInsideASquare", "", "e.. z =e= sum(i, sqr(t(i) - a)) + sqr(z - b);", "minimizing z",
     false, "does not define z alone"},
};

// Holds no state; it only binds PathCase as the test parameter.
class LeastSquaresPath : public testing::TestWithParam<PathCase> {};

// Builds one model from the common part, the case's declarations, equation e and the solve, then
// checks the path flag, the reason fragment and the solver line in the listing.
TEST_P(LeastSquaresPath, IsChosenExactlyForSumsOfSquaresWithBoundsOnly) {
  const PathCase& c = GetParam();
  // "Model m / all /" takes every declared equation, so a case's extra equation (AConstraint's c)
  // enters the model.
  std::string source = std::string(kPathCommon) + c.declarations + "Equation e;\n" + c.equations +
                       "\nModel m / all /;\nsolve m using nlp " + c.solve + ";\n";
  EngineResult result = runText(source);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  // Exactly one solve, so the checks below can read solves[0].
  ASSERT_EQ(result.solves.size(), 1u);
  EXPECT_EQ(result.solves[0].leastSquares, c.leastSquares) << result.solves[0].methodReason;
  EXPECT_NE(result.solves[0].methodReason.find(c.reason), std::string::npos)
      << result.solves[0].methodReason;
  // The two spaces between SOLVER and the solver name are part of the expected listing text.
  EXPECT_NE(result.listing.find(c.leastSquares ? "SOLVER  LSQ-TRF" : "SOLVER  IPOPT"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LeastSquaresPath, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.name);
                         });

// The same sum-of-squares shape that PowerTwoTimesConstant sends down the least-squares path, but
// "option nlp = ipopt" must win. The reason is compared as an exact string.
TEST(LeastSquaresPath, NamingIpoptKeepsIpopt) {
  EngineResult result = runText(std::string(kPathCommon) +
                                "Equation e;\ne.. z =e= sum(i, sqr(t(i) - a - b*t(i)));\n"
                                "Model m / all /;\noption nlp = ipopt;\n"
                                "solve m using nlp minimizing z;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  EXPECT_FALSE(result.solves[0].leastSquares);
  EXPECT_EQ(result.solves[0].methodReason, "Ipopt was named");
}

// --- the same solutions as Ipopt ---

struct AgreementCase {
  const char* name;
  // The model must name its variables x, y and z, since solveAndPut writes those levels.
  const char* model;  // declares and starts the variables, defines z; x.l and y.l are put
};

// In ConverterRowScaled the row -(S + 1) + 0.5*z = 0 gives z = 2*(S + 1), so z comes from a scaled
// row rather than standing alone. In ActiveLowerBound, y.lo = 0.5 becomes binding (see the test
// below).
const AgreementCase kAgreementCases[] = {
    {"ExponentialDecay",
     "Set i / 1 * 6 /;\nParameter t(i) / 1 0, 2 1, 3 2, 4 3, 5 4, 6 5 /, "
     "obs(i) / 1 5.1, 2 3.0, 3 1.9, 4 1.1, 5 0.72, 6 0.4 /;\nVariables x, y, z;\nx.l = 1; "
     "y.l = 1;\nEquation e;\ne.. z =e= sum(i, sqr(obs(i) - x*exp(-y*t(i))));\n"},
    {"ActiveLowerBound",
     "Set i / 1 * 5 /;\nParameter t(i) / 1 1, 2 2, 3 3, 4 4, 5 5 /;\nVariables x, y, z;\n"
     "x.l = 2; y.l = 1; y.lo = 0.5;\n"
     "Equation e;\ne.. z =e= sum(i, sqr(t(i)*x - 0.1*t(i) - y)) + sqr(x - 1);\n"},
    {"PowersAndLogs",
     "Set i / 1 * 5 /;\nParameter t(i) / 1 1, 2 2, 3 4, 4 8, 5 16 /, "
     "obs(i) / 1 1.1, 2 2.3, 3 3.2, 4 4.1, 5 5.2 /;\nVariables x, y, z;\nx.l = 1; x.lo = 0.01; "
     "y.l = 0.5;\nEquation e;\ne.. z =e= sum(i, sqr(log(obs(i)) - log(x) - y*log(t(i)))) "
     "+ 0.1*sqr(x**0.5 - 1);\n"},
    {"ConverterRowScaled",
     "Set i / 1 * 6 /;\nParameter t(i) / 1 0, 2 1, 3 2, 4 3, 5 4, 6 5 /, "
     "obs(i) / 1 5.1, 2 3.0, 3 1.9, 4 1.1, 5 0.72, 6 0.4 /;\nVariables x, y, z;\nx.l = 1; "
     "y.l = 1;\nEquation e;\ne.. -(sum(i, sqr(obs(i) - x*exp(-y*t(i)))) + 1) + 0.5*z =e= 0;\n"},
};

// Runs the model once and returns {x.l, y.l, z.l, modelstat} read from r.txt, written with 12
// decimals. With ipopt false the engine picks its own method, and the check below requires that to
// be least squares. If the run does not yield exactly one solve, it returns an empty vector so the
// caller's size assertions fail.
std::vector<double> solveAndPut(const std::string& model, bool ipopt) {
  EngineResult result =
      runText(model + "Model m / all /;\n" + (ipopt ? "option nlp = ipopt;\n" : "") +
              "solve m using nlp minimizing z;\nFile r / 'r.txt' /;\nr.nr = 2; r.nd = 12;\n"
              "put r x.l:0 ' ' y.l:0 ' ' z.l:0 ' ' m.modelstat:0 /;\n");
  EXPECT_EQ(result.exitCode, kExitNormal) << result.error;
  if (result.solves.size() != 1) return {};
  // Each run must take the path it is meant to take; otherwise the two runs would compare one
  // solver with itself.
  EXPECT_EQ(result.solves[0].leastSquares, !ipopt);
  return numbers(putText(result, "r.txt"));
}

class Agreement : public testing::TestWithParam<AgreementCase> {};

TEST_P(Agreement, LeastSquaresAndIpoptReachTheSameSolution) {
  std::vector<double> ls = solveAndPut(GetParam().model, false);
  std::vector<double> ip = solveAndPut(GetParam().model, true);
  ASSERT_EQ(ls.size(), 4u);
  ASSERT_EQ(ip.size(), 4u);
  // The tolerance is relative for large values and absolute below magnitude 1. For example, ip[0]
  // = 5 allows 5e-6 and ip[0] = 0.3 allows 1e-6.
  EXPECT_NEAR(ls[0], ip[0], 1e-6 * std::max(1.0, std::fabs(ip[0])));
  EXPECT_NEAR(ls[1], ip[1], 1e-6 * std::max(1.0, std::fabs(ip[1])));
  // The least-squares objective may exceed Ipopt's by at most a relative 1e-9, plus 1e-14 so that
  // a near-zero optimum is not failed on rounding.
  EXPECT_LE(ls[2], ip[2] * (1 + 1e-9) + 1e-14) << "the least-squares objective is no worse";
  EXPECT_NEAR(ls[2], ip[2], 1e-6 * std::max(1.0, std::fabs(ip[2]))) << "z from its row";
  // Model status 2 is the locally optimal status expected of both runs.
  EXPECT_EQ(ls[3], 2);
  EXPECT_EQ(ip[3], 2);
}

INSTANTIATE_TEST_SUITE_P(Problems, Agreement, testing::ValuesIn(kAgreementCases),
                         [](const testing::TestParamInfo<AgreementCase>& info) {
                           return std::string(info.param.name);
                         });

// The same model as the ActiveLowerBound case, where the fit pushes y below its lower bound of
// 0.5.
TEST(LeastSquaresSolve, VariableOnItsBoundIsReportedThereWithAMarginal) {
  EngineResult result = runText(
      "Set i / 1 * 5 /;\nParameter t(i) / 1 1, 2 2, 3 3, 4 4, 5 5 /;\nVariables x, y, z;\n"
      "x.l = 2; y.l = 1; y.lo = 0.5;\n"
      "Equation e;\ne.. z =e= sum(i, sqr(t(i)*x - 0.1*t(i) - y)) + sqr(x - 1);\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\nFile r / 'r.txt' /;\nr.nr = 2; "
      "r.nd = 12;\nput r y.l:0 ' ' y.m:0 ' ' x.m:0 /;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 3u);
  // An exact comparison: the level must be set to the bound itself, not merely near it.
  EXPECT_EQ(v[0], 0.5) << "exactly on the bound";
  EXPECT_GT(v[1], 0) << "the objective rises into the bound";
  EXPECT_EQ(v[2], 0) << "no marginal inside the bounds";
  EXPECT_NE(result.listing.find("at its lower bound"), std::string::npos) << result.listing;
}

// --- NIST StRD nonlinear regression, certified values ---

struct NistProblem {
  const char* name;
  const char* data;   // "y x" pairs
  const char* model;  // the fitted function of x(i) and b1..bk
  // Both starts and both certified vectors are ordered b1..bk; the size of certified fixes k for
  // the test.
  std::vector<double> start1, start2, certified, certifiedSd;
  // The certified residual sum of squares at the certified parameters.
  double rss;
};

// Misra1a has 14 pairs and 2 parameters; MGH09 has 11 pairs and 4; Rat43 has 15 pairs and 4. The
// honest-status tests index this array, using kNist[1] for MGH09 and kNist[2] for Rat43, so its
// order matters. MGH09's first start is 100 times its second.
const NistProblem kNist[] = {
    {"Misra1a",
     "10.07 77.6 14.73 114.9 17.94 141.1 23.93 190.8 29.61 239.9 35.18 289.0 40.02 332.8 "
     "44.82 378.4 50.76 434.8 55.05 477.3 61.01 536.8 66.40 593.1 75.47 689.1 81.78 760.0",
     "b1*(1-exp(-b2*x(i)))",
     {500, 1e-4},
     {250, 5e-4},
     {2.3894212918E+02, 5.5015643181E-04},
     {2.7070075241E+00, 7.2668688436E-06},
     1.2455138894E-01},
    {"MGH09",
     "1.957000E-01 4.000000E+00 1.947000E-01 2.000000E+00 1.735000E-01 1.000000E+00 "
     "1.600000E-01 5.000000E-01 8.440000E-02 2.500000E-01 6.270000E-02 1.670000E-01 "
     "4.560000E-02 1.250000E-01 3.420000E-02 1.000000E-01 3.230000E-02 8.330000E-02 "
     "2.350000E-02 7.140000E-02 2.460000E-02 6.250000E-02",
     "b1*(sqr(x(i))+x(i)*b2) / (sqr(x(i))+x(i)*b3+b4)",
     {25, 39, 41.5, 39},
     {0.25, 0.39, 0.415, 0.39},
     {1.9280693458E-01, 1.9128232873E-01, 1.2305650693E-01, 1.3606233068E-01},
     {1.1435312227E-02, 1.9633220911E-01, 8.0842031232E-02, 9.0025542308E-02},
     3.0750560385E-04},
    {"Rat43",
     "16.08 1.0 33.83 2.0 65.80 3.0 97.20 4.0 191.55 5.0 326.20 6.0 386.87 7.0 520.53 8.0 "
     "590.03 9.0 651.92 10.0 724.93 11.0 699.56 12.0 689.96 13.0 637.56 14.0 717.41 15.0",
     "b1 / ((1+exp(b2-b3*x(i)))**(1/b4))",
     {100, 10, 1, 1},
     {700, 5, 0.75, 1.3},
     {6.9964151270E+02, 5.2771253025E+00, 7.5962938329E-01, 1.2792483859E+00},
     {1.6302297817E+01, 2.0828735829E+00, 1.9566123451E-01, 6.8761936385E-01},
     8.7864049080E+03},
};

// Turns the "y x" pairs into parameters y(i) and x(i) over labels 1..count, declares b1..bk and
// rss, sets the start levels and defines rss as the sum of squared residuals. Then it solves,
// optionally with Ipopt named, and puts the k levels, rss.l and the model status to r.txt, giving
// k + 2 numbers.
std::string nistModel(const NistProblem& p, const std::vector<double>& start, bool ipopt) {
  std::istringstream in(p.data);
  std::string y, x, ys, xs;
  int count = 0;
  // Reads pairs until extraction fails; a trailing lone token would be dropped.
  while (in >> y >> x) {
    ++count;
    ys += std::to_string(count) + " " + y + "\n";
    xs += std::to_string(count) + " " + x + "\n";
  }
  std::ostringstream m;
  // 17 significant digits let each double start value be written so that it reads back unchanged.
  m.precision(17);
  m << "Set i / 1 * " << count << " /;\nParameter y(i)\n/\n"
    << ys << "/;\nParameter x(i)\n/\n"
    << xs << "/;\nVariables ";
  // Leaves a trailing ", " that "rss;" completes into the declaration list.
  for (std::size_t k = 0; k < start.size(); ++k) m << "b" << k + 1 << ", ";
  m << "rss;\n";
  for (std::size_t k = 0; k < start.size(); ++k) m << "b" << k + 1 << ".l = " << start[k] << ";\n";
  m << "Equation def;\ndef.. rss =e= sum(i, sqr(y(i) - " << p.model << "));\n"
    << "Model nist / all /;\n"
    << (ipopt ? "option nlp = ipopt;\n" : "")
    << "solve nist using nlp minimizing rss;\nFile r / 'r.txt' /;\nr.nr = 2; r.nd = 14;\nput r";
  for (std::size_t k = 0; k < start.size(); ++k) m << " b" << k + 1 << ".l:0 ' '";
  m << " rss.l:0 ' ' nist.modelstat:0 /;\n";
  return m.str();
}

class Nist : public testing::TestWithParam<NistProblem> {};

TEST_P(Nist, ReachesTheCertifiedValuesFromBothStarts) {
  const NistProblem& p = GetParam();
  // Solves once from each start; SCOPED_TRACE labels any failure with the start that produced it.
  for (const auto* start : {&p.start1, &p.start2}) {
    SCOPED_TRACE(start == &p.start1 ? "start 1" : "start 2");
    EngineResult result = runText(nistModel(p, *start, false));
    ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
    // Both starts must take the least-squares path, or the test would not be checking that method.
    ASSERT_TRUE(result.solves[0].leastSquares) << result.solves[0].methodReason;
    std::vector<double> v = numbers(putText(result, "r.txt"));
    const std::size_t k = p.certified.size();
    ASSERT_EQ(v.size(), k + 2);
    // A relative tolerance of 1e-6 on the certified residual sum of squares.
    EXPECT_NEAR(v[k], p.rss, 1e-6 * p.rss) << "residual sum of squares";
    EXPECT_EQ(v[k + 1], 2) << "locally optimal";
    const FitStatistics& s = *result.solves[0].statistics;
    // An empty unavailable means standard errors were produced; otherwise its text explains why
    // and is printed.
    ASSERT_TRUE(s.unavailable.empty()) << s.unavailable;
    for (std::size_t b = 0; b < k; ++b) {
      std::string parameter = "b";
      parameter += std::to_string(b + 1);
      SCOPED_TRACE(parameter);
      // Each parameter must match to a relative 1e-5.
      EXPECT_NEAR(v[b], p.certified[b], 1e-5 * std::fabs(p.certified[b]));
      // Four significant digits of NIST's certified standard deviations.
      EXPECT_NEAR(s.standardErrors[b], p.certifiedSd[b], 5e-5 * p.certifiedSd[b]);
    }
    // Degrees of freedom are residuals minus parameters, for example 14 - 2 = 12 for Misra1a.
    EXPECT_EQ(s.degreesOfFreedom, static_cast<int>(s.residuals - k));
  }
}

INSTANTIATE_TEST_SUITE_P(StRD, Nist, testing::ValuesIn(kNist),
                         [](const testing::TestParamInfo<NistProblem>& info) {
                           return std::string(info.param.name);
                         });

// --- honest statuses ---

// Ipopt, on MGH09 from NIST's first start, drifts along a valley where the parameters grow
// without bound and the sum of squares levels off; that is no optimum.
TEST(HonestStatus, IpoptRunningOffIsNotReportedOptimal) {
  // MGH09 from its first start, with Ipopt named, so the least-squares path is not taken.
  EngineResult result = runText(nistModel(kNist[1], kNist[1].start1, true));
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  const SolveSummary& s = result.solves[0];
  std::vector<double> v = numbers(putText(result, "r.txt"));
  ASSERT_EQ(v.size(), 6u);
  // Either outcome passes if reported honestly. v[4] is rss (four parameters come first). Reaching
  // the certified rss requires Locally Optimal; anything else must not be reported optimal and
  // must say it diverged.
  if (std::fabs(v[4] - kNist[1].rss) <= 1e-6 * kNist[1].rss) {
    EXPECT_EQ(s.modelStatus, ModelStatus::LocallyOptimal)
        << "it found the certified optimum after all";
  } else {
    EXPECT_NE(s.modelStatus, ModelStatus::LocallyOptimal) << result.listing;
    EXPECT_NE(s.message.find("diverged"), std::string::npos) << s.message;
    EXPECT_NE(result.listing.find("**** the solve diverged"), std::string::npos);
  }
}

// Loans of millions from a start of 0: the balance row holds each level where it is, so the
// optimum is one, not a run-off.
TEST(HonestStatus, LargeLevelsThatAConstraintHoldsAreNoRunOff) {
  // The cheapest rate, b1, fills its cap of 3e6 and b2 takes the remaining 1.5e6, so z = 0.05*3e6
  // + 0.06*1.5e6 = 240000.
  EngineResult result = runText(
      "Set k / b1 * b3 /;\nParameter r(k) / b1 0.05, b2 0.06, b3 0.07 /;\n"
      "Positive Variable b(k);\nVariable z;\nEquation need, cap(k), cost;\n"
      "need.. sum(k, b(k)) =e= 4.5e6;\ncap(k).. b(k) =l= 3e6;\n"
      "cost.. z =e= sum(k, r(k) * b(k));\nModel m / all /;\nsolve m using lp minimizing z;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  const SolveSummary& s = result.solves[0];
  EXPECT_EQ(s.modelStatus, ModelStatus::Optimal) << s.message;  // a linear program
  EXPECT_NEAR(s.objective, 0.05 * 3e6 + 0.06 * 1.5e6, 1e-3);
}

// 1/x has its infimum 0 only as x grows without bound: the method must not call where it
// stops an optimum.
TEST(HonestStatus, ResidualThatOnlyVanishesAtInfinityIsNoOptimum) {
  // From x = 1, sqr(1/x) keeps falling as x rises, and only the lower bound of 0.5 limits x.
  EngineResult result = runText(
      "Variables x, z;\nx.l = 1; x.lo = 0.5;\nEquation e;\ne.. z =e= sqr(1/x);\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  const SolveSummary& s = result.solves[0];
  EXPECT_NE(s.modelStatus, ModelStatus::LocallyOptimal) << result.listing;
  EXPECT_FALSE(s.message.empty());
}

TEST(HonestStatus, IterationLimitSaysSo) {
  // iterlim is set before the Rat43 model, from its first start, on the least-squares path. After
  // at most 2 iterations the point is only reported feasible.
  EngineResult limited =
      runText("option iterlim = 2;\n" + nistModel(kNist[2], kNist[2].start1, false));
  ASSERT_EQ(limited.exitCode, kExitNormal) << limited.error;
  EXPECT_EQ(limited.solves[0].solverStatus, SolverStatus::IterationInterrupt);
  EXPECT_EQ(limited.solves[0].modelStatus, ModelStatus::FeasibleSolution);
  EXPECT_NE(limited.solves[0].message.find("iteration limit"), std::string::npos);
  EXPECT_LE(limited.solves[0].iterations, 2);
}

TEST(HonestStatus, StartThatCannotBeEvaluatedStopsWithNoSolution) {
  // At x = 0, log(x) has no finite value, so the residual cannot be computed before any step.
  EngineResult result = runText(
      "Variables x, z;\nx.l = 0;\nEquation e;\ne.. z =e= sqr(log(x) - 1);\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  const SolveSummary& s = result.solves[0];
  EXPECT_EQ(s.modelStatus, ModelStatus::ErrorNoSolution) << result.listing;
  EXPECT_NE(s.message.find("cannot be evaluated at the start"), std::string::npos);
}

// Two runs. In the first, a and b enter only as a + b, so no standard errors can be formed. In the
// second, two residuals meet two free variables, leaving zero degrees of freedom. Both must be
// explained in words in the listing.
TEST(FitStatisticsReport, SingularJacobianAndNoDegreesOfFreedomAreSaidInWords) {
  // a and b enter only as their sum: the Jacobian's columns are equal.
  EngineResult singular = runText(
      "Set i / 1 * 4 /;\nParameter t(i) / 1 1, 2 2, 3 3, 4 5 /;\nVariables a, b, z;\n"
      "a.l = 1; b.l = 1;\nEquation e;\ne.. z =e= sum(i, sqr(t(i) - (a + b)*t(i)));\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\n");
  ASSERT_EQ(singular.exitCode, kExitNormal) << singular.error;
  EXPECT_NE(singular.listing.find("No standard errors: the Jacobian is singular"),
            std::string::npos)
      << singular.listing;
  EngineResult exact = runText(
      "Variables a, b, z;\na.l = 1; b.l = 1;\nEquation e;\ne.. z =e= sqr(a - 2) + sqr(b + 1);\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\n");
  ASSERT_EQ(exact.exitCode, kExitNormal) << exact.error;
  EXPECT_NE(exact.listing.find("No standard errors: no degrees of freedom: 2 residual(s) for 2 "
                               "variable(s) inside their bounds."),
            std::string::npos)
      << exact.listing;
  // The degrees-of-freedom case must print no "nan" in place of the missing standard errors.
  EXPECT_EQ(exact.listing.find("nan"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::engine::test
