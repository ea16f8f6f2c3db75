// Exact derivatives from the tapes against central finite differences, for every function and
// operator of the language, and through the compiler for a model's equation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "engine/evaluation/Operations.h"
#include "engine/evaluation/Tape.h"
#include "engine/frontend/Program.h"
#include "engine/solving/ModelInstance.h"
#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

// Builds f(x0, x1) on a tape and returns its root.
using TapeMaker = std::function<int(Tape&)>;

struct DerivativeCase {
  const char* name;
  TapeMaker make;
  double x0;
  double x1;
};

double valueAt(const Tape& tape, std::vector<double> x) {
  double v = 0;
  EXPECT_TRUE(tape.evaluate(x.data(), v));
  return v;
}

// Gradient over columns 0 and 1 (by column, whatever order the tape uses).
std::vector<double> gradientAt(const Tape& tape, const std::vector<double>& x) {
  double v = 0;
  std::vector<double> local;
  EXPECT_TRUE(tape.gradient(x.data(), v, local));
  std::vector<double> g(2, 0.0);
  for (std::size_t k = 0; k < tape.columns().size(); ++k) {
    g[static_cast<std::size_t>(tape.columns()[k])] = local[k];
  }
  return g;
}

// The Hessian times scale as a full matrix over the tape's local columns, from its pattern.
std::vector<std::vector<double>> denseHessian(const Tape& tape, const std::vector<double>& x,
                                              double scale = 1.0, bool gaussNewton = false) {
  std::size_t n = tape.columns().size();
  std::vector<std::vector<double>> h(n, std::vector<double>(n, 0.0));
  std::vector<double> values;
  EXPECT_TRUE(tape.hessian(x.data(), scale, values, gaussNewton));
  const auto& pattern = tape.hessianPattern();
  EXPECT_EQ(values.size(), pattern.size());
  for (std::size_t e = 0; e < pattern.size() && e < values.size(); ++e) {
    auto [k, l] = pattern[e];
    EXPECT_GE(k, l) << "lower triangle";
    h[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)] += values[e];
    if (k != l) h[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)] += values[e];
  }
  return h;
}

void expectClose(double exact, double approx, const std::string& what) {
  EXPECT_NEAR(exact, approx, 1e-5 * std::max(1.0, std::fabs(exact))) << what;
}

// The tape's gradient and Hessian at x against central differences of its values and gradient.
void expectTapeMatchesFiniteDifferences(const Tape& tape, const std::vector<double>& x) {
  const double h = 1e-6;
  std::vector<double> g = gradientAt(tape, x);
  for (int i = 0; i < 2; ++i) {
    std::vector<double> up = x, down = x;
    up[static_cast<std::size_t>(i)] += h;
    down[static_cast<std::size_t>(i)] -= h;
    expectClose(g[static_cast<std::size_t>(i)], (valueAt(tape, up) - valueAt(tape, down)) / (2 * h),
                "gradient " + std::to_string(i));
  }
  std::vector<std::vector<double>> hess = denseHessian(tape, x);
  const std::vector<int>& cols = tape.columns();
  for (std::size_t k = 0; k < cols.size(); ++k) {
    for (std::size_t l = 0; l <= k; ++l) {
      std::vector<double> up = x, down = x;
      up[static_cast<std::size_t>(cols[l])] += h;
      down[static_cast<std::size_t>(cols[l])] -= h;
      double fd = (gradientAt(tape, up)[static_cast<std::size_t>(cols[k])] -
                   gradientAt(tape, down)[static_cast<std::size_t>(cols[k])]) /
                  (2 * h);
      expectClose(hess[k][l], fd, "hessian " + std::to_string(k) + "," + std::to_string(l));
    }
  }
}

class DerivativeTest : public testing::TestWithParam<DerivativeCase> {};

TEST_P(DerivativeTest, MatchesFiniteDifferences) {
  Tape tape;
  tape.setRoot(GetParam().make(tape));
  expectTapeMatchesFiniteDifferences(tape, {GetParam().x0, GetParam().x1});
}

int x0(Tape& t) {
  return t.variable(0);
}
int x1(Tape& t) {
  return t.variable(1);
}
// Mixes in x1 so that every case has cross terms.
int withX1(Tape& t, int node) {
  return t.binary(Operation::Mul, node, x1(t));
}

// One operation at a point: unary ones read x0 (times x1), binary ones x0 and x1.
struct OperationCase {
  std::string name;
  Operation op;
  double x0;
  double x1;
  double c = 0;  // the constant of PowC, PowInt, SignPow
  bool unary = false;
};

void PrintTo(const OperationCase& c, std::ostream* out) {
  *out << c.name;
}

// The arithmetic, and the powers with a constant exponent at the signs where they differ.
const OperationCase kArithmetic[] = {
    {"Add", Operation::Add, 0.7, 1.3},
    {"Sub", Operation::Sub, 0.7, 1.3},
    {"Mul", Operation::Mul, 0.7, 1.3},
    {"Div", Operation::Div, 0.7, 1.3},
    {"Neg", Operation::Neg, 0.7, 1.3, 0, true},
    {"PowBothVariable", Operation::Pow, 1.7, 2.3},
    {"PowConstantExponent", Operation::PowC, 1.7, 0.4, 2.5, true},
    {"PowerWholeNegativeBase", Operation::PowInt, -1.3, 0.4, 3, true},
    {"PowerNegativeWhole", Operation::PowInt, -1.3, 0.4, -2, true},
    {"SignPowNegative", Operation::SignPow, -1.3, 1.1, 2.5, true},
    {"SignPowPositive", Operation::SignPow, 0.8, 1.1, 1.5, true},
    {"MinFirst", Operation::Min, 0.9, 1.1},
    {"MinSecond", Operation::Min, 1.9, 1.1},
    {"MaxFirst", Operation::Max, 1.9, 1.1},
    {"MaxSecond", Operation::Max, 0.9, 1.1},
};

// Every function of one argument in the operation table is tested at each of these points
// inside its domain (away from the kink of abs and the poles of gamma), so a new row is tested
// as it is added.
const double kFunctionPoints[] = {-2.3, -0.6, 0.45, 0.8, 2.7};

std::vector<OperationCase> functionCases() {
  std::vector<OperationCase> cases;
  for (Operation op : kFunctionsOfOneArgument) {
    for (std::size_t k = 0; k < std::size(kFunctionPoints); ++k) {
      double v = 0;
      if (!operationValue(op, kFunctionPoints[k], 0, 0, v)) continue;
      cases.push_back({std::string(functionName(op)) + "At" + std::to_string(k), op,
                       kFunctionPoints[k], 1.1, 0, true});
    }
  }
  return cases;
}

TEST(Operations, EveryFunctionIsTestedInsideItsDomain) {
  for (Operation op : kFunctionsOfOneArgument) {
    bool inside = false;
    for (double x : kFunctionPoints) {
      double v = 0;
      inside = inside || operationValue(op, x, 0, 0, v);
    }
    EXPECT_TRUE(inside) << functionName(op);
  }
}

std::vector<OperationCase> operationCases() {
  std::vector<OperationCase> cases(std::begin(kArithmetic), std::end(kArithmetic));
  std::vector<OperationCase> functions = functionCases();
  cases.insert(cases.end(), functions.begin(), functions.end());
  return cases;
}

class OperationTest : public testing::TestWithParam<OperationCase> {};

// The table's partial derivatives against central differences of its values and first
// partials, and the same operation through a tape's gradient and Hessian.
TEST_P(OperationTest, MatchesFiniteDifferences) {
  const OperationCase& c = GetParam();
  auto value = [&](double a, double b) {
    double v = 0;
    EXPECT_TRUE(operationValue(c.op, a, b, c.c, v)) << a << ", " << b;
    return v;
  };
  auto partials = [&](double a, double b) {
    return operationPartials(c.op, a, b, c.c, value(a, b));
  };
  const double h = 1e-6;
  const double a = c.x0;
  const double b = c.unary ? 0 : c.x1;
  Partials p = partials(a, b);
  Partials upA = partials(a + h, b), downA = partials(a - h, b);
  expectClose(p.da, (value(a + h, b) - value(a - h, b)) / (2 * h), "da");
  expectClose(p.daa, (upA.da - downA.da) / (2 * h), "daa");
  if (!c.unary) {
    Partials upB = partials(a, b + h), downB = partials(a, b - h);
    expectClose(p.db, (value(a, b + h) - value(a, b - h)) / (2 * h), "db");
    expectClose(p.dab, (upA.db - downA.db) / (2 * h), "dab");
    expectClose(p.dbb, (upB.db - downB.db) / (2 * h), "dbb");
  }
  Tape tape;
  tape.setRoot(c.unary ? withX1(tape, tape.unary(c.op, x0(tape), c.c))
                       : tape.binary(c.op, x0(tape), x1(tape)));
  expectTapeMatchesFiniteDifferences(tape, {c.x0, c.x1});
}

INSTANTIATE_TEST_SUITE_P(Table, OperationTest, testing::ValuesIn(operationCases()),
                         [](const testing::TestParamInfo<OperationCase>& info) {
                           return info.param.name;
                         });

// Tapes of several operations: shared subexpressions, functions of sums, a model's term.
const DerivativeCase kDerivativeCases[] = {
    {"SharedParts",  // u = x0 x1 stored once: 3u - sqr(u)/2 + exp(u) x1 - 4 sqr(x0 - 1)
     [](Tape& t) {
       int u = t.binary(Operation::Mul, x0(t), x1(t));
       int top = t.binary(Operation::Mul, t.constant(3), u);
       int half = t.binary(Operation::Div, t.unary(Operation::Sqr, u), t.constant(2));
       top = t.binary(Operation::Sub, top, half);
       top = t.binary(Operation::Add, top,
                      t.binary(Operation::Mul, t.unary(Operation::Exp, u), x1(t)));
       int d = t.binary(Operation::Sub, x0(t), t.constant(1));
       int sq = t.binary(Operation::Mul, t.constant(4), t.unary(Operation::Sqr, d));
       return t.binary(Operation::Sub, top, sq);
     },
     0.7, 1.3},
    {"FunctionsOfSums",  // sqr(x0 x1 + exp(x1) - sqr(x0)) + log(sqr(x0) + 1) - sqrt(x1 / x0)
     [](Tape& t) {
       int inner = t.binary(Operation::Add, t.binary(Operation::Mul, x0(t), x1(t)),
                            t.unary(Operation::Exp, x1(t)));
       inner = t.binary(Operation::Sub, inner, t.unary(Operation::Sqr, x0(t)));
       int sq = t.unary(Operation::Sqr, inner);
       int lg = t.unary(Operation::Log,
                        t.binary(Operation::Add, t.unary(Operation::Sqr, x0(t)), t.constant(1)));
       int rt = t.unary(Operation::Sqrt, t.binary(Operation::Div, x1(t), x0(t)));
       return t.binary(Operation::Sub, t.binary(Operation::Add, sq, lg), rt);
     },
     0.7, 1.3},
    {"MaxwellStorage",  // c w^2 k^2 / (c^2 + w^2 k^2) at w = 3
     [](Tape& t) {
       int wk = t.binary(Operation::Mul, t.constant(3), x1(t));
       int wk2 = t.unary(Operation::Sqr, wk);
       int num = t.binary(Operation::Mul, x0(t), wk2);
       int den = t.binary(Operation::Add, t.unary(Operation::Sqr, x0(t)), wk2);
       return t.binary(Operation::Div, num, den);
     },
     2.0, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Compositions, DerivativeTest, testing::ValuesIn(kDerivativeCases),
                         [](const testing::TestParamInfo<DerivativeCase>& info) {
                           return std::string(info.param.name);
                         });

struct DomainCase {
  const char* name;
  TapeMaker make;
  double x0;
};

class DomainErrorTest : public testing::TestWithParam<DomainCase> {};

// Outside a function's domain the tape reports failure instead of a number.
TEST_P(DomainErrorTest, EvaluationFails) {
  Tape tape;
  tape.setRoot(GetParam().make(tape));
  std::vector<double> x = {GetParam().x0, 1.0};
  double v = 0;
  EXPECT_FALSE(tape.evaluate(x.data(), v));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DomainErrorTest,
    testing::Values(
        DomainCase{"LogOfZero", [](Tape& t) { return t.unary(Operation::Log, x0(t)); }, 0.0},
        DomainCase{"Log10OfNegative", [](Tape& t) { return t.unary(Operation::Log10, x0(t)); }, -1},
        DomainCase{"SqrtOfNegative", [](Tape& t) { return t.unary(Operation::Sqrt, x0(t)); }, -1},
        DomainCase{"DivisionByZero", [](Tape& t) { return t.binary(Operation::Div, x1(t), x0(t)); },
                   0.0},
        DomainCase{"PowerOfNegativeBase",
                   [](Tape& t) { return t.unary(Operation::PowC, x0(t), 2.0); }, -2.0},
        DomainCase{"ExpOverflow", [](Tape& t) { return t.unary(Operation::Exp, x0(t)); }, 1000.0},
        DomainCase{"GammaAtAPole", [](Tape& t) { return t.unary(Operation::Gamma, x0(t)); }, -2.0},
        DomainCase{"LogGammaOfZero", [](Tape& t) { return t.unary(Operation::LogGamma, x0(t)); },
                   0.0}),
    [](const testing::TestParamInfo<DomainCase>& info) { return std::string(info.param.name); });

TEST(Derivatives, SqrtAtZeroHasNoGradient) {
  Tape tape;
  tape.setRoot(tape.unary(Operation::Sqrt, tape.variable(0)));
  double x[] = {0.0};
  double v = 0;
  std::vector<double> g;
  EXPECT_TRUE(tape.evaluate(x, v));
  EXPECT_FALSE(tape.gradient(x, v, g));
}

// The compiler's tapes for an equation with every function and a sum over a set.
// A tape reads each column once, however many it reads and in whatever order: a few are
// searched in place, more through a table, and both must find a column met before.
TEST(Derivatives, EachColumnIsOneVariableOfTheTape) {
  for (int count : {3, 32, 33, 200}) {
    SCOPED_TRACE(count);
    Tape tape;
    auto column = [](int k) { return 7000 - 31 * k; };  // far apart, falling
    int sum = tape.variable(column(0));
    for (int k = 1; k < count; ++k)
      sum = tape.binary(Operation::Add, sum, tape.variable(column(k)));
    // Each column again, squared: the same variable nodes.
    for (int k = 0; k < count; ++k) {
      int x = tape.variable(column(k));
      sum = tape.binary(Operation::Add, sum, tape.binary(Operation::Mul, x, x));
    }
    tape.setRoot(sum);
    ASSERT_EQ(tape.columns().size(), static_cast<std::size_t>(count));
    std::vector<double> x(7001, 0.0);
    for (int k = 0; k < count; ++k) x[static_cast<std::size_t>(column(k))] = 0.5 * k;
    double value = 0;
    std::vector<double> gradient;
    ASSERT_TRUE(tape.gradient(x.data(), value, gradient));
    for (std::size_t j = 0; j < tape.columns().size(); ++j) {
      const double at = x[static_cast<std::size_t>(tape.columns()[j])];
      EXPECT_EQ(gradient[j], 1 + 2 * at) << "column " << tape.columns()[j];
    }
  }
}

TEST(Derivatives, CompiledEquationMatchesFiniteDifferences) {
  const std::string source =
      "Set j / 1 * 3 /;\nParameter p(j) / 1 0.5, 2 1.5, 3 2.5 /;\nVariables x, y, z;\n"
      "x.l = 1.3; y.l = 0.7;\nEquation e;\n"
      "e.. z =e= sum(j, sqr(x - p(j)) * y + p(j) / (x + y) + x ** y + power(y, 3)"
      " + sqrt(x) * abs(y - 2) + exp(y / 2) + log(x) * log10(y + 1) + sin(x) * cos(y)"
      " + min(x, p(j)) + max(y, 1)) + prod(j, 1 + y / p(j)) + smin(j, x * p(j))"
      " + smax(j, y - p(j)) + arctan(x * y) + tanh(x - y) + errorf(y - x) + rPower(x, y)"
      " + vcPower(y, 1.5) + cvPower(2, x) + signPower(y - x, 2.5) + ifThen(1 > 2, x, y);\n"
      "Model m / all /;\nsolve m using nlp minimizing z;\n";
  auto program = compileProgram(SourceFile("d.gms", source));
  ASSERT_TRUE(program->errors.empty()) << program->errors[0].message;
  const Stmt* solve = program->statements.back().get();
  ASSERT_EQ(solve->kind, StmtKind::Solve);
  Env env(program->symbols);
  // Run the assignments before the solve.
  Symbol* xs = program->symbols.find("x");
  Symbol* ys = program->symbols.find("y");
  xs->vars[0].level = 1.3;
  ys->vars[0].level = 0.7;
  ModelInstance m = generateModel(*solve, env);
  ASSERT_TRUE(m.objectiveEliminated);
  const Tape& tape = m.objectiveTape;
  ASSERT_EQ(tape.columns().size(), 2u);
  std::vector<double> point(m.columns.size(), 0.0);
  auto set = [&](double xv, double yv) {
    for (std::size_t c = 0; c < m.columns.size(); ++c) {
      if (m.columns[c].variable == xs) point[c] = xv;
      if (m.columns[c].variable == ys) point[c] = yv;
    }
  };
  auto f = [&](double xv, double yv) {
    set(xv, yv);
    double v = 0;
    EXPECT_TRUE(tape.evaluate(point.data(), v));
    return v;
  };
  set(1.3, 0.7);
  double v = 0;
  std::vector<double> g;
  ASSERT_TRUE(tape.gradient(point.data(), v, g));
  std::vector<double> at(point.begin(), point.end());
  std::vector<std::vector<double>> hess = denseHessian(tape, at);
  const double h = 1e-5;
  bool xFirst = m.columns[static_cast<std::size_t>(tape.columns()[0])].variable == xs;
  double gx = xFirst ? g[0] : g[1];
  double gy = xFirst ? g[1] : g[0];
  expectClose(gx, (f(1.3 + h, 0.7) - f(1.3 - h, 0.7)) / (2 * h), "df/dx");
  expectClose(gy, (f(1.3, 0.7 + h) - f(1.3, 0.7 - h)) / (2 * h), "df/dy");
  double fxx = (f(1.3 + h, 0.7) - 2 * f(1.3, 0.7) + f(1.3 - h, 0.7)) / (h * h);
  double fyy = (f(1.3, 0.7 + h) - 2 * f(1.3, 0.7) + f(1.3, 0.7 - h)) / (h * h);
  double fxy =
      (f(1.3 + h, 0.7 + h) - f(1.3 + h, 0.7 - h) - f(1.3 - h, 0.7 + h) + f(1.3 - h, 0.7 - h)) /
      (4 * h * h);
  EXPECT_NEAR(xFirst ? hess[0][0] : hess[1][1], fxx, 1e-3 * std::max(1.0, std::fabs(fxx)));
  EXPECT_NEAR(xFirst ? hess[1][1] : hess[0][0], fyy, 1e-3 * std::max(1.0, std::fabs(fyy)));
  EXPECT_NEAR(hess[1][0], fxy, 1e-3 * std::max(1.0, std::fabs(fxy)));
}

}  // namespace
}  // namespace tarvelin::engine::test
