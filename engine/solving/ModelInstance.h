#pragma once
// The nonlinear program a solve statement generates: one column per variable instance that the
// model's equations use, one row per equation instance, each row a compiled tape.
#include <memory>
#include <string>
#include <vector>

#include "engine/evaluation/Evaluator.h"
#include "engine/evaluation/Tape.h"
#include "engine/solving/Columns.h"

namespace tarvelin::engine {

struct LeastSquaresForm;

struct Row {
  Symbol* equation = nullptr;
  int position = 0;
  Relation relation = Relation::Eq;
  Tape tape;         // lhs - rhs
  double lower = 0;  // lower <= tape <= upper, from the relation
  double upper = 0;
};

struct ModelInstance {
  std::vector<Column> columns;
  std::vector<Row> rows;
  int objectiveColumn = -1;
  bool maximize = false;
  // When the objective variable only appears as "z =e= f(x)", the solver minimises f directly
  // and z is set from f afterwards; that row is then not among `rows`. Bounds on z become a
  // row lo <= f(x) <= up. (Ipopt, given "min z" with the defining row, can stall with a zero
  // multiplier when z starts on a bound.)
  bool objectiveEliminated = false;
  Tape objectiveTape;
  Symbol* objectiveEquation = nullptr;
  int objectiveEquationPosition = 0;
  double objectiveSign = 1;    // coefficient of z in lhs - rhs of that equation
  int objectiveRangeRow = -1;  // the row lo <= f(x) <= up, when z has bounds
  int projectedLevels = 0;
  // Set when the model is a least-squares problem (LeastSquares.h): then there are no rows and
  // no objective tape, and the residuals are set programs. Otherwise why it is not one.
  std::shared_ptr<LeastSquaresForm> leastSquares;
  std::string notLeastSquares;
};

// "x" or "x('3')": a variable or equation instance by name.
std::string instanceName(const Symbol& symbol, int position, const SymbolTable& symbols);

// A variable whose level ran off by this factor from its start (and past this size) marks a
// solve that diverged: the objective levels off towards infinity rather than at a minimum.
constexpr double kRunOffFactor = 1e6;

// The first variable (not on a bound) that ran off from its start (starts by column), as
// "b3 ran off to -1.2E+09 from its start 39", or "".
std::string ranOff(const ModelInstance& instance, const SymbolTable& symbols,
                   const std::vector<double>& starts);

// Generates the instance for a solve statement: evaluates every parameter the equations use,
// checks the bounds (lo > up is an error) and projects levels onto their bounds. With
// tryLeastSquares, a model that is a least-squares problem gets its least-squares form instead
// of rows and tapes.
ModelInstance generateModel(const Stmt& solve, Env& env, bool tryLeastSquares = false);

}  // namespace tarvelin::engine
