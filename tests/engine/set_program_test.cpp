// Expressions compiled once over all the points of a set: their values against the
// interpreter's at each point, their Jacobian rows against central finite differences, for
// every operation and function, with data and variables that differ by point.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/evaluation/SetProgram.h"
#include "engine/frontend/Program.h"
#include "engine/solving/ModelInstance.h"
#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

// expression is the equation's right-hand side. Each case covers one operation or function over
// the four points of j.
struct SetCase {
  const char* name;
  const char* expression;  // of x, y, u(j) (a variable per point), p(j), q(i)
};

// Every condition here uses card(j), which is 4 at every point. That keeps each case uniform over
// the points, unlike the refused case at the end of the file.
const SetCase kCases[] = {
    {"AddSubtract", "x + p(j) - y - u(j)"},
    {"MultiplyDivide", "x * y / (p(j) + u(j)) * p(j)"},
    {"Negate", "-(x * u(j)) + 3"},
    {"Sqr", "sqr(x - p(j))"},
    {"Sqrt", "sqrt(x + p(j))"},
    {"Abs", "abs(y - p(j))"},
    {"Exp", "exp(y / p(j))"},
    {"Log", "log(x * p(j))"},
    {"Log10", "log10(x + u(j))"},
    {"PowerWhole", "power(x - p(j), 3)"},
    {"PowerConstant", "(x + p(j)) ** 2.5"},
    {"PowerVariable", "x ** (y * p(j))"},
    {"SinCos", "sin(x * p(j)) * cos(y + u(j))"},
    {"MinMax", "min(x, p(j)) + max(y * p(j), 1.5)"},
    {"InnerSum", "sum(i, q(i) * x * u(j) + sqr(y - q(i)))"},
    {"InnerProductAndExtremes", "prod(i, x + q(i)) + smin(i, y * q(i)) + smax(i, x - q(i))"},
    {"ConditionHoldingEverywhere", "(x * y)$(card(j) > 2) + (y * 5)$(card(j) > 9)"},
    {"PowersWithParameters",
     "rPower(x + p(j), 1.5) + vcPower(y + 2, 2.5) + cvPower(p(j) + 1, x) + signPower(x - p(j), 3)"},
    {"IfThenWithTheSameConditionAtEveryPoint", "ifThen(card(j) > 2, x * p(j), y) + sqr(y)"},
    {"SharedParts", "sqr(x * p(j)) / (sqr(x * p(j)) + sqr(y)) + sqr(x * p(j))"},
};

// Each p(j) differs by point and u(j) gives one variable per point, so values and Jacobian rows
// differ by point.
const char* kModel =
    "Set j / 1 * 4 /, i / a, b /;\n"
    "Parameter p(j) / 1 0.5, 2 1.5, 3 2.5, 4 3.5 /, q(i) / a 1, b 2 /;\n"
    "Variables x, y, u(j), z;\n"
    "Equation e(j);\n";

class SetProgramTest : public testing::TestWithParam<SetCase> {};

// The expression is compiled once over all points of j. It is then checked against the interpreter
// point by point, and against central differences column by column.
TEST_P(SetProgramTest, ValuesMatchTheInterpreterAndJacobianMatchesFiniteDifferences) {
  std::string source = std::string(kModel) + "e(j).. z =e= " + GetParam().expression +
                       ";\nModel m / all /;\nsolve m using nlp minimizing z;\n";
  auto program = compileProgram(SourceFile("s.gms", source));
  // If compilation fails, the first error's message is shown.
  ASSERT_TRUE(program->errors.empty()) << program->errors[0].message;
  Symbol* e = program->symbols.find("e");
  ASSERT_NE(e->definition, nullptr);
  const Expr& body = *e->definition->rhs;
  Symbol* x = program->symbols.find("x");
  Symbol* y = program->symbols.find("y");
  Symbol* u = program->symbols.find("u");
  Symbol* j = program->symbols.find("j");
  // Levels are x = 1.3, y = 0.7 and u = 0.2, 0.5, 0.8, 1.1. For example, log(x * p(j)) at point 1
  // sees 1.3 * 0.5 = 0.65 > 0.
  x->vars[0].level = 1.3;
  y->vars[0].level = 0.7;
  for (std::size_t k = 0; k < u->vars.size(); ++k) u->vars[k].level = 0.2 + 0.3 * double(k);

  // The points are j's positions 0 to 3, in order.
  Env env(program->symbols);
  PointSet points;
  points.sets = {j};
  points.size = j->elements.size();
  for (std::size_t k = 0; k < points.size; ++k) points.positions.push_back(static_cast<int>(k));
  std::vector<Column> columns;
  ColumnIndex index;
  // The builder numbers each variable instance it meets into columns, so columns has one entry per
  // x, y or u(k) that the expression uses.
  SetProgramBuilder compiler(env, points, index.numbering(columns));
  compiler.addRoot(body);
  SetProgram set = compiler.finish();
  // Unbinding restores env, so the interpreter below can bind one point at a time.
  points.unbind(env);

  // at holds the current level of each column, found through the column's variable and position.
  std::vector<double> at(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    at[c] = columns[c].variable->vars[static_cast<std::size_t>(columns[c].position)].level;
  }
  // valuesAt runs one sweep at the given column values and returns one value per point; the sweep
  // must succeed.
  auto valuesAt = [&](const std::vector<double>& columnValues) {
    std::vector<double> values(points.size);
    SetProgram::RootOutput output;
    output.values = values.data();
    EXPECT_TRUE(set.evaluate(columnValues.data(), &output));
    return values;
  };
  std::vector<double> values = valuesAt(at);
  for (std::size_t p = 0; p < points.size; ++p) {
    // The interpreter sees the same env with j bound to point p. The two results must agree to
    // 1e-12, relative once values exceed 1.
    points.bind(p, env);
    EXPECT_NEAR(values[p], evaluate(body, env), 1e-12 * std::max(1.0, std::fabs(values[p])))
        << "point " << p + 1;
  }
  points.unbind(env);

  // The Jacobian, column-major, one row per point.
  const std::size_t n = columns.size();
  // The solver column of c is c itself, so the column of the Jacobian for column c is columns[c].
  std::vector<int> solverColumn(n);
  for (std::size_t c = 0; c < n; ++c) solverColumn[c] = static_cast<int>(c);
  // The derivative of point p with respect to column c is at c * points.size + p.
  std::vector<double> jacobian(points.size * n, 0.0);
  std::vector<double> unused(points.size);
  SetProgram::RootOutput output;
  output.values = unused.data();
  ASSERT_TRUE(set.evaluateWithJacobian(at.data(), &output, solverColumn.data(), jacobian.data(),
                                       points.size));
  // The sweep that also computes the Jacobian must give bit-identical values.
  EXPECT_EQ(unused, values);
  // A central difference has error of order h squared, about 1e-12, so a tolerance of 1e-6 leaves
  // room for rounding.
  const double h = 1e-6;
  for (std::size_t c = 0; c < n; ++c) {
    std::vector<double> up = at, down = at;
    up[c] += h;
    down[c] -= h;
    std::vector<double> fUp = valuesAt(up);
    std::vector<double> fDown = valuesAt(down);
    for (std::size_t p = 0; p < points.size; ++p) {
      double exact = jacobian[c * points.size + p];
      double approx = (fUp[p] - fDown[p]) / (2 * h);
      EXPECT_NEAR(exact, approx, 1e-6 * std::max(1.0, std::fabs(exact)))
          << "d/d " << instanceName(*columns[c].variable, columns[c].position, program->symbols)
          << " at point " << p + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, SetProgramTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SetCase>& info) {
                           return std::string(info.param.name);
                         });

// Domain errors at any point make the whole sweep fail, so the solver shortens its step.
TEST(SetProgramDomain, AnyPointOutsideTheDomainFailsTheSweep) {
  auto program = compileProgram(SourceFile(
      "d.gms",
      std::string(kModel) +
          "e(j).. z =e= log(x - p(j));\nModel m / all /;\nsolve m using nlp minimizing z;\n"));
  ASSERT_TRUE(program->errors.empty());
  Env env(program->symbols);
  Symbol* j = program->symbols.find("j");
  PointSet points;
  points.sets = {j};
  // All four points of j are taken, positions 0 to 3.
  points.size = 4;
  points.positions = {0, 1, 2, 3};
  std::vector<Column> columns;
  ColumnIndex index;
  SetProgramBuilder compiler(env, points, index.numbering(columns));
  compiler.addRoot(*program->symbols.find("e")->definition->rhs);
  SetProgram set = compiler.finish();
  // There is only one column, x, so a single double serves as the column values. With x = 4, every
  // x - p(j) is positive. With x = 3, point 4 gives 3 - 3.5 = -0.5, which is outside the domain of
  // log.
  double inside = 4.0, partly = 3.0;  // p(4) = 3.5 > 3
  std::vector<double> values(4);
  SetProgram::RootOutput output;
  output.values = values.data();
  EXPECT_TRUE(set.evaluate(&inside, &output));
  // One point outside the domain is enough to make the whole sweep return false.
  EXPECT_FALSE(set.evaluate(&partly, &output));
}

// A condition that holds at some points only cannot be one program for all points.
TEST(SetProgramDomain, ConditionVaryingByPointIsRefused) {
  auto program = compileProgram(SourceFile(
      "c.gms", std::string(kModel) + "e(j).. z =e= (x * p(j))$(p(j) > 1);\nModel m / all /;\n"
                                     "solve m using nlp minimizing z;\n"));
  ASSERT_TRUE(program->errors.empty());
  Env env(program->symbols);
  PointSet points;
  points.sets = {program->symbols.find("j")};
  points.size = 4;
  points.positions = {0, 1, 2, 3};
  std::vector<Column> columns;
  ColumnIndex index;
  SetProgramBuilder compiler(env, points, index.numbering(columns));
  // p(j) > 1 is false at point 1 (0.5) and true at points 2 to 4. addRoot therefore throws
  // NotUniformOverPoints instead of compiling.
  EXPECT_THROW(compiler.addRoot(*program->symbols.find("e")->definition->rhs),
               NotUniformOverPoints);
}

}  // namespace
}  // namespace tarvelin::engine::test
