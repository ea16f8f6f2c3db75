// Models as other tools and users write them: model types other than nlp, variables whose type
// is given again, model attributes that steer other solvers, and objective rows in the form
// model converters write ("-(f) + objvar =E= 0").
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/frontend/Functions.h"
#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

struct FormCase {
  const char* name;
  const char* model;
  double objective;
  const char* listingNote;  // a line the listing must hold ("" for none)
  bool eliminated;          // whether the objective row was solved as the objective itself
};

class ModelFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(ModelFormTest, ReachesTheOptimum) {
  const FormCase& c = GetParam();
  EngineResult result = runText(c.model);
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  ASSERT_EQ(result.solves.size(), 1u);
  EXPECT_NEAR(result.solves[0].objective, c.objective, 1e-6 * (1 + std::fabs(c.objective)));
  EXPECT_EQ(result.solves[0].objectiveEliminated, c.eliminated);
  if (*c.listingNote) {
    EXPECT_NE(result.listing.find(c.listingNote), std::string::npos) << result.listing;
  }
}

const FormCase kForms[] = {
    {"LpTakenAsNlpWithRetypedVariables",
     "Variables x, y, z;\nPositive Variables x, y;\nEquations obj, c1, c2;\n"
     "obj.. z =e= 3*x + 2*y;\nc1.. x + y =l= 4;\nc2.. x + 3*y =l= 6;\nx.up = 3;\n"
     "Model m / all /;\nsolve m using lp maximizing z;\n",
     11, "Model type LP taken as NLP.", true},
    {"RmipRelaxed",
     "Positive Variable x;\nVariable z;\nEquation e;\ne.. z =e= sqr(x + 1);\n"
     "Model m / all /;\nsolve m using rmip minimizing z;\n",
     1, "Model type RMIP relaxed (the model has no integer variables) and taken as NLP.", true},
    {"NegativeRetypeResetsTheDefaultBound",
     "Variables x, z;\nNegative Variable x;\nEquation e;\ne.. z =e= sqr(x - 2);\nx.l = -1;\n"
     "Model m / all /;\nsolve m using nlp minimizing z;\n",
     4, "", true},
    {"ConvertObjectiveRowWithCoefficient",
     "Variables objvar, x1, x2;\nPositive Variables x1;\nEquations e1, e2;\n"
     "e1.. -(sqr(x1 - 3) + sqr(x2 + 1) + 5) + 2*objvar =E= 0;\ne2.. x1 + x2 =l= 10;\n"
     "Model m / all /;\nm.limrow = 0; m.limcol = 0; m.scaleOpt = 1; m.workFactor = 2;\n"
     "x1.scale = 10;\nsolve m using dnlp minimizing objvar;\n",
     2.5, "Model attribute m.workfactor = 2 has no effect in this engine.", true},
    {"ConvertObjectiveRowWithABound",
     "Variables objvar, x;\nEquation e1;\ne1.. objvar - 0.5*[sqr(x - 1) + 4] =e= 0;\n"
     "objvar.lo = 3;\nModel m / all /;\nsolve m using nlp minimizing objvar;\n",
     3, "", true},
    {"ObjectiveUnderAFunctionIsNotTakenAsLinear",
     "Variables z, x;\nEquation e;\ne.. exp(z) =e= exp(sqr(x - 1) + 1);\nz.l = 3;\n"
     "Model m / all /;\nsolve m using nlp minimizing z;\n",
     1, "", false},
    {"ObjectiveTimesAVariableIsNotTakenAsLinear",
     "Variables z, x;\nx.lo = 1; x.up = 2; x.l = 1.5;\nEquation e;\ne.. z*x =e= 4;\n"
     "Model m / all /;\nsolve m using nlp minimizing z;\n",
     2, "", false},
    {"LeastSquaresThroughArctan",
     "Set i / 1 * 5 /;\nParameter x(i) / 1 0.1, 2 0.5, 3 1, 4 1.5, 5 2 /, y(i);\n"
     "y(i) = arctan(2 * x(i));\nVariables b, z;\nb.l = 1;\nEquation e;\n"
     "e.. z =e= sum(i, sqr(y(i) - arctan(b * x(i))));\nModel m / all /;\n"
     "solve m using nlp minimizing z;\n",
     0, "", true},
    {"LeastSquaresThroughSignPower",
     "Set i / 1 * 5 /;\nParameter x(i) / 1 0.1, 2 0.5, 3 1, 4 1.5, 5 2 /, y(i);\n"
     "y(i) = 2 * signPower(x(i) - 1, 1.5);\nVariables b, z;\nb.l = 1;\nEquation e;\n"
     "e.. z =e= sum(i, sqr(y(i) - b * signPower(x(i) - 1, 1.5)));\nModel m / all /;\n"
     "solve m using nlp minimizing z;\n",
     0, "", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModelFormTest, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& info) {
                           return std::string(info.param.name);
                         });

// A linear program's local optimum is its optimum: declared lp or rmip, it ends Optimal as an
// LP solver says; declared nlp, or with a nonlinear term, Locally Optimal.
TEST(ModelForms, LinearProgramsEndOptimal) {
  struct StatusCase {
    const char* type;
    const char* objective;
    ModelStatus status;
  };
  const StatusCase cases[] = {{"lp", "3*x + 2*y", ModelStatus::Optimal},
                              {"rmip", "3*x + 2*y", ModelStatus::Optimal},
                              {"nlp", "3*x + 2*y", ModelStatus::LocallyOptimal},
                              {"lp", "3*x + 2*y - sqr(x - 2)", ModelStatus::LocallyOptimal}};
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.objective);
    EngineResult result = runText(std::string("Positive Variables x, y;\nVariable z;\n") +
                                  "Equations obj, c1, c2;\nobj.. z =e= " + c.objective +
                                  ";\nc1.. x + y =l= 4;\nc2.. x + 3*y =l= 6;\n"
                                  "Model m / all /;\nsolve m using " +
                                  c.type + " maximizing z;\n");
    ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
    ASSERT_EQ(result.solves.size(), 1u);
    EXPECT_EQ(result.solves[0].modelStatus, c.status);
  }
}

// gamma and logGamma of a variable, solved with their exact derivatives: both have their
// minimum where the digamma function is zero.
TEST(ModelForms, GammaFunctionsOfAVariableReachTheirMinimum) {
  struct GammaCase {
    const char* objective;
    double minimum;
  };
  const GammaCase cases[] = {{"logGamma(x)", -0.12148629053584936},
                             {"gamma(x)", 0.8856031944108889},
                             {"sqr(logGamma(x) - 1)", 0}};
  const double argmin[] = {1.46163214496836, 1.46163214496836, 3.31244088253916};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].objective);
    EngineResult result = runText(
        std::string("Variables x, z;\nx.lo = 0.5; x.up = 5; x.l = 4;\nEquation e;\ne.. z =e= ") +
        cases[k].objective +
        ";\nModel m / all /;\nsolve m using nlp minimizing z;\n"
        "File o / 'o.txt' /;\nput o x.l:0:14 /;\n");
    ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
    ASSERT_EQ(result.solves.size(), 1u);
    EXPECT_NEAR(result.solves[0].objective, cases[k].minimum, 1e-12);
    std::vector<double> x = numbers(putText(result, "o.txt"));
    ASSERT_EQ(x.size(), 1u);
    EXPECT_NEAR(x[0], argmin[k], 1e-7);
  }
}

// Every function of the table takes a variable (the row alone lets the checker through): a fit
// of y(i) = f(x(i)) through f(a * x(i)) finds a = 1, with the function's exact derivatives in
// the least-squares method.
TEST(ModelForms, EveryFunctionOfOneArgumentFitsThroughAVariable) {
  for (const NamedFunction& f : kFunctionsOfOneArgumentByName) {
    SCOPED_TRACE(f.name);
    const std::string call = std::string(f.name) + "(a * x(i))";
    EngineResult result = runText(
        "Set i / 1 * 5 /;\nParameter x(i) / 1 0.1, 2 0.2, 3 0.3, 4 0.4, 5 0.5 /, y(i);\n"
        "Variables a, z;\na.lo = 0.5; a.up = 1.5; a.l = 0.9;\n"
        "y(i) = " +
        std::string(f.name) +
        "(x(i));\nEquation e;\n"
        "e.. z =e= sum(i, sqr(y(i) - " +
        call +
        "));\nModel m / all /;\n"
        "solve m using nlp minimizing z;\nFile o / 'o.txt' /;\nput o a.l:0:12 /;\n");
    ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
    ASSERT_EQ(result.solves.size(), 1u);
    EXPECT_LT(result.solves[0].objective, 1e-16);
    std::vector<double> a = numbers(putText(result, "o.txt"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0], 1, 1e-6);
  }
}

// Variables and equations over two sets: their levels and marginals per element, in put files
// and the listing.
TEST(ModelForms, VariablesAndEquationsOverTwoSets) {
  EngineResult result = runText(
      "Set i / a, b /, j / x, y /;\nTable w(i,j)\n     x  y\n  a  1  2\n  b  3  4 ;\n"
      "Positive Variable v(i,j);\nVariable z;\nEquations obj, cap(i,j), total;\n"
      "obj.. z =e= sum((i,j), sqr(v(i,j) - w(i,j)));\ncap(i,j).. v(i,j) =l= 2.5;\n"
      "total.. sum((i,j), v(i,j)) =e= 8;\nModel m / all /;\nsolve m using nlp minimizing z;\n"
      "File o / 'o.txt' /;\nput o;\nloop((i,j), put v.l(i,j):0:4 ' ' cap.m(i,j):0:4 /;);\n"
      "display v.l;\n");
  ASSERT_EQ(result.exitCode, kExitNormal) << result.error;
  // Without the cap the fit is w itself (sum 10); the caps hold at b.x and b.y, the sum at 8.
  std::vector<double> v = numbers(putText(result, "o.txt"));
  ASSERT_EQ(v.size(), 8u);
  EXPECT_NEAR(v[0] + v[2] + v[4] + v[6], 8, 1e-6);
  EXPECT_NEAR(v[4], 2.5, 1e-5);
  EXPECT_NEAR(v[6], 2.5, 1e-5);
  EXPECT_NEAR(v[2] - v[0], 1, 1e-5);  // a.y - a.x as in w
  EXPECT_LT(v[7], -1e-3);             // the cap at b.y binds
  EXPECT_NE(result.listing.find("---- VAR v('b','y')"), std::string::npos) << result.listing;
}

TEST(ModelForms, ARetypeMustKeepTheDomain) {
  EngineResult result =
      runText("Set i / a, b /, j / c /;\nVariable x(i);\nPositive Variable x(j);\n");
  EXPECT_EQ(result.exitCode, kExitCompilationError);
  EXPECT_NE(result.error.find("test.gms:3: 'x' is already declared with another domain (line 2)"),
            std::string::npos)
      << result.error;
}

}  // namespace
}  // namespace tarvelin::engine::test
