/*
 * Turns a solve statement into a ModelInstance by one of two paths. With tryLeastSquares,
 * generateLeastSquares first tries to build the least-squares form; on any refusal it records why
 * in notLeastSquares, empties the columns and lets the row path start fresh. The row path lowers
 * each equation instance that passes its condition into a tape of lhs - rhs, then looks up the
 * objective column and calls eliminateObjective. Both paths end in checkAndProjectBounds, once the
 * columns are final and objectiveEliminated is known.
 */
#include "engine/solving/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/evaluation/Lowering.h"
#include "engine/solving/LeastSquares.h"
#include "engine/solving/ModelGeneration.h"

namespace tarvelin::engine {

// Decodes flat as a mixed-radix number with the last domain set varying fastest. For example, with
// domain sizes 3 and 4, flat 7 gives the last slot 7 % 4 = 3 and then the first slot 1.
void bindElement(const Stmt& def, const Symbol& equation, long flat, Env& env) {
  for (std::size_t k = def.domain.size(); k-- > 0;) {
    int& slot = env.position[static_cast<std::size_t>(def.domain[k].set->id)];
    if (flat < 0) {
      slot = -1;
      continue;
    }
    long n = static_cast<long>(equation.domain[k]->elements.size());
    slot = static_cast<int>(flat % n);
    flat /= n;
  }
}

namespace {

void generateRows(const Symbol& equation, Env& env, ModelInstance& m, ColumnIndex& columnIndex) {
  const Stmt& def = *equation.definition;
  std::size_t count = equation.size();
  for (std::size_t p = 0; p < count; ++p) {
    bindElement(def, equation, static_cast<long>(p), env);
    // An instance whose condition is false gets no row, so row positions can skip values of p.
    if (def.condition && evaluate(*def.condition, env) == 0) continue;
    Row row;
    row.equation = const_cast<Symbol*>(&equation);
    row.position = static_cast<int>(p);
    row.relation = def.relation;
    row.lower = def.relation == Relation::Le ? -kInf : 0;
    row.upper = def.relation == Relation::Ge ? kInf : 0;
    const ColumnOf columnOf = columnIndex.numbering(m.columns);
    int lhs = lowerToTape(*def.lhs, env, columnOf, row.tape);
    int rhs = lowerToTape(*def.rhs, env, columnOf, row.tape);
    row.tape.setRoot(row.tape.binary(Operation::Sub, lhs, rhs));
    // A row with no variable is a constant, checked within 1e-9 and never added; one that does not
    // hold aborts the solve.
    if (row.tape.columns().empty()) {
      double value = 0;
      row.tape.evaluate(nullptr, value);
      bool ok = def.relation == Relation::Eq   ? std::fabs(value) <= 1e-9
                : def.relation == Relation::Le ? value <= 1e-9
                                               : value >= -1e-9;
      if (!ok) {
        throw ExecError{def.pos, "equation " + instanceName(equation, row.position, env.symbols) +
                                     " has no variable and does not hold (lhs - rhs = " +
                                     formatNumber(value) + ")"};
      }
      continue;
    }
    m.rows.push_back(std::move(row));
  }
  // Unbinding after the loop leaves no stale set positions for later evaluations.
  bindElement(def, equation, -1, env);
}

void checkAndProjectBounds(ModelInstance& m, const Stmt& solve, const Env& env) {
  for (std::size_t c = 0; c < m.columns.size(); ++c) {
    const Column& col = m.columns[c];
    VarValue& v = col.variable->vars[static_cast<std::size_t>(col.position)];
    // Both bounds are compared as given, before solverBound maps them.
    if (v.lower > v.upper) {
      throw ExecError{solve.pos, "variable " +
                                     instanceName(*col.variable, col.position, env.symbols) +
                                     " has its lower bound " + formatNumber(v.lower) +
                                     " above its upper bound " + formatNumber(v.upper)};
    }
    // The eliminated objective takes its value from the solution, not from a start.
    if (m.objectiveEliminated && static_cast<int>(c) == m.objectiveColumn) continue;
    double lower = solverBound(v.lower);
    double upper = solverBound(v.upper);
    // Clamps the start into the bounds as the solver sees them, counting each moved level in
    // projectedLevels.
    double projected = std::min(std::max(v.level, lower), upper);
    if (projected != v.level) {
      v.level = projected;
      ++m.projectedLevels;
    }
  }
}

// Searches the whole expression, including conditions, for any reference to symbol.
bool refersTo(const Expr& e, const Symbol* symbol) {
  if (e.kind == ExprKind::Ref && e.symbol == symbol) return true;
  if (e.condition && refersTo(*e.condition, symbol)) return true;
  for (const auto& a : e.args) {
    if (refersTo(*a, symbol)) return true;
  }
  return false;
}

// Dense Jacobians beyond this many entries, or this many variables, go to Ipopt instead: each
// iteration of the method decomposes the dense m-by-n Jacobian. More variables are taken while
// that work (m n^2) stays small, as for a spectrum of relaxation times fitted to a few points.
constexpr double kMaxJacobianEntries = 5e7;
constexpr std::size_t kMaxLeastSquaresVariables = 24;
constexpr std::size_t kMaxSmallLeastSquaresVariables = 100;
constexpr double kMaxSmallDecompositionWork = 2e7;

// A model with up to 24 variables passes on Jacobian size alone, so 24 variables allow about
// 2.08e6 residuals. From 25 to 100 variables the m n^2 work decides, so 100 variables allow at
// most 2e7 / 1e4 = 2000 residuals. More than 100 variables always fail.
bool denseMethodFits(std::size_t variables, std::size_t residuals) {
  const auto n = static_cast<double>(variables);
  const auto m = static_cast<double>(residuals);
  if (variables <= kMaxLeastSquaresVariables) return n * m <= kMaxJacobianEntries;
  return variables <= kMaxSmallLeastSquaresVariables && m * n * n <= kMaxSmallDecompositionWork;
}

// The least-squares form when the model's one equation defines z as a sum of squares ("z =e=
// f", the sides swapped, or z alone and linear in it as model converters write "-(f) + z =E=
// 0"), z appears nowhere else and has no bound that could hold; otherwise why not.
bool generateLeastSquares(const Stmt& solve, Env& env, ModelInstance& m) {
  const Symbol& model = *solve.symbol;
  if (solve.maximize) {
    m.notLeastSquares = "it maximises";
    return false;
  }
  if (model.equations.size() != 1 || !model.equations[0]->definition) {
    m.notLeastSquares = "it has constraints besides the objective's definition";
    return false;
  }
  Symbol* equation = model.equations[0];
  const Stmt& def = *equation->definition;
  Symbol* z = solve.objective;
  std::vector<ObjectiveTerm> terms;
  const Symbol* skipped = nullptr;
  double sign = 1;
  // An indexed, conditional or inequality equation leaves terms empty and is refused below.
  if (def.hasDomain || def.condition || def.relation != Relation::Eq) {
    // not a definition of z
  } else if (isObjectiveRef(*def.lhs, z) && !refersTo(*def.rhs, z)) {
    terms = {{def.rhs.get(), 1}};
  } else if (isObjectiveRef(*def.rhs, z) && !refersTo(*def.lhs, z)) {
    terms = {{def.lhs.get(), 1}};
    sign = -1;
  } else {
    // lhs - rhs = a*z + g(x), so z = -g(x)/a.
    double a = linearCoefficient(*def.lhs, z, env) - linearCoefficient(*def.rhs, z, env);
    if (std::isfinite(a) && a != 0) {
      terms = {{def.lhs.get(), -1 / a}, {def.rhs.get(), 1 / a}};
      skipped = z;
      // Stored as objectiveSign; writeSolution sets the equation's marginal to 1/a.
      sign = a;
    }
  }
  if (terms.empty()) {
    m.notLeastSquares = "its equation does not define " + z->name + " alone";
    return false;
  }
  const VarValue& zBounds = z->vars[0];
  ColumnIndex columnIndex;
  std::optional<LeastSquaresForm> form;
  try {
    form = leastSquaresForm(terms, skipped, env, m.columns, columnIndex, m.notLeastSquares);
  } catch (const NotUniformOverPoints& e) {
    m.notLeastSquares = e.what();
  }
  // The sum of squares is never below offset, so only a finite upper bound, or a lower bound above
  // offset, could hold.
  if (form && (solverBound(zBounds.upper) < kInf || solverBound(zBounds.lower) > form->offset)) {
    form.reset();
    m.notLeastSquares = "its objective variable has a bound that can hold";
  }
  // Counts the columns before z is inserted, so z is not one of the solver's variables here.
  std::size_t variables = m.columns.size();
  if (form && !denseMethodFits(variables, form->residuals)) {
    form.reset();
    m.notLeastSquares = "it has too many variables (" + std::to_string(variables) +
                        ") for the dense least-squares method";
  }
  if (!form) {
    // Drops the columns leastSquaresForm added, so the row path numbers its own.
    m.columns.clear();
    return false;
  }
  // z gets its column only after the checks pass, and checkAndProjectBounds skips it because
  // objectiveEliminated is set.
  m.objectiveColumn = columnIndex.insert(z, 0, m.columns);
  m.objectiveEliminated = true;
  m.objectiveEquation = equation;
  m.objectiveEquationPosition = 0;
  m.objectiveSign = sign;
  m.leastSquares = std::make_shared<LeastSquaresForm>(std::move(*form));
  checkAndProjectBounds(m, solve, env);
  return true;
}

}  // namespace

std::string instanceName(const Symbol& symbol, int position, const SymbolTable& symbols) {
  if (!symbol.indexed()) return symbol.name;
  return symbol.name + "('" +
         elementLabels(symbol, static_cast<std::size_t>(position), symbols.labels(), "','") + "')";
}

ModelInstance generateModel(const Stmt& solve, Env& env, bool tryLeastSquares) {
  ModelInstance m;
  m.maximize = solve.maximize;
  // The least-squares instance returns with no rows.
  if (tryLeastSquares && generateLeastSquares(solve, env, m)) return m;
  const Symbol& model = *solve.symbol;
  ColumnIndex columnIndex;
  for (const Symbol* equation : model.equations) {
    if (!equation->definition) {
      throw ExecError{solve.pos, "equation '" + equation->name + "' of model '" + model.name +
                                     "' has no definition"};
    }
    generateRows(*equation, env, m, columnIndex);
  }
  int objective = columnIndex.find(*solve.objective, 0);
  if (objective < 0) {
    throw ExecError{solve.pos, "the objective variable '" + solve.objective->name +
                                   "' does not appear in the equations of model '" + model.name +
                                   "'"};
  }
  m.objectiveColumn = objective;
  // Must precede checkAndProjectBounds, whose skip of the objective column depends on
  // objectiveEliminated.
  eliminateObjective(m, env, columnIndex);
  checkAndProjectBounds(m, solve, env);
  return m;
}

}  // namespace tarvelin::engine
