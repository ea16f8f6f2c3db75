#include "engine/solving/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/evaluation/TapeBuilder.h"
#include "engine/solving/LeastSquares.h"

namespace tarvelin::engine {
namespace {

bool isObjectiveRef(const Expr& e, const Symbol* objective) {
  return e.kind == ExprKind::Ref && e.symbol == objective && e.attr == Attr::Value;
}

// Binds the sets of an equation's definition to the element at flat position `flat`
// (flat < 0: unbinds them).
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

void generateRows(const Symbol& equation, Env& env, ModelInstance& m, ColumnIndex& columnIndex) {
  const Stmt& def = *equation.definition;
  std::size_t count = equation.size();
  for (std::size_t p = 0; p < count; ++p) {
    bindElement(def, equation, static_cast<long>(p), env);
    if (def.condition && evaluate(*def.condition, env) == 0) continue;
    Row row;
    row.equation = const_cast<Symbol*>(&equation);
    row.position = static_cast<int>(p);
    row.relation = def.relation;
    row.lower = def.relation == Relation::Le ? -kInf : 0;
    row.upper = def.relation == Relation::Ge ? kInf : 0;
    TapeBuilder builder(env, columnIndex.numbering(m.columns), row.tape);
    int lhs = builder.build(*def.lhs);
    int rhs = builder.build(*def.rhs);
    row.tape.setRoot(row.tape.binary(TapeOp::Sub, lhs, rhs));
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
  bindElement(def, equation, -1, env);
}

bool mentions(const Expr& e, const Symbol* variable) {
  if (!e.hasVariable) return false;
  if (e.kind == ExprKind::Ref) return e.symbol == variable && e.attr == Attr::Value;
  for (const auto& a : e.args) {
    if (a && mentions(*a, variable)) return true;
  }
  return false;
}

// The coefficient of the scalar variable z in e when e is a nonzero constant times z plus terms
// without z; NaN when z appears otherwise (in a product with a variable, under a function).
double linearCoefficient(const Expr& e, const Symbol* z, Env& env) {
  constexpr double kNotLinear = std::numeric_limits<double>::quiet_NaN();
  if (!mentions(e, z)) return 0;
  switch (e.kind) {
    case ExprKind::Ref:
      return 1;
    case ExprKind::Neg:
      return -linearCoefficient(*e.args[0], z, env);
    case ExprKind::Sum: {
      double sum = 0;
      for (std::size_t i = 0; i < e.args.size(); ++i) {
        double c = linearCoefficient(*e.args[i], z, env);
        sum += e.inverse[i] ? -c : c;
      }
      return sum;
    }
    case ExprKind::Product: {
      double factor = 1;
      double coefficient = kNotLinear;
      for (std::size_t i = 0; i < e.args.size(); ++i) {
        const Expr& a = *e.args[i];
        if (mentions(a, z)) {
          if (e.inverse[i] || !std::isnan(coefficient)) return kNotLinear;
          coefficient = linearCoefficient(a, z, env);
        } else if (a.hasVariable) {
          return kNotLinear;
        } else {
          double v = evaluate(a, env);
          factor = e.inverse[i] ? divide(factor, v, a.pos) : factor * v;
        }
      }
      return factor * coefficient;
    }
    case ExprKind::Dollar:
      return evaluate(*e.args[1], env) == 0 ? 0 : linearCoefficient(*e.args[0], z, env);
    default:
      return kNotLinear;
  }
}

// A row in which z appears alone and linearly, as a nonzero constant a times z: lhs - rhs =
// a*z + g(x), so z = -g(x)/a. This is the form model converters write ("-(f) + z =e= 0").
bool linearObjectiveRow(ModelInstance& m, const Row& row, const Symbol* objective, Env& env,
                        ColumnIndex& index, Tape& tape, double& coefficient) {
  const Stmt& def = *row.equation->definition;
  double a =
      linearCoefficient(*def.lhs, objective, env) - linearCoefficient(*def.rhs, objective, env);
  if (!std::isfinite(a) || a == 0) return false;
  TapeBuilder builder(env, index.numbering(m.columns), tape);
  builder.zeroVariable(objective);
  int g = tape.binary(TapeOp::Sub, builder.build(*def.lhs), builder.build(*def.rhs));
  tape.setRoot(tape.binary(TapeOp::Mul, tape.constant(-1 / a), g));
  coefficient = a;
  return true;
}

// "z =e= f(x)" with z nowhere else and free: minimise f itself.
void eliminateObjective(ModelInstance& m, Env& env, ColumnIndex& index) {
  int z = m.objectiveColumn;
  const Symbol* objective = m.columns[static_cast<std::size_t>(z)].variable;
  int found = -1;
  for (std::size_t r = 0; r < m.rows.size(); ++r) {
    for (int c : m.rows[r].tape.columns()) {
      if (c != z) continue;
      if (found >= 0) return;
      found = static_cast<int>(r);
    }
  }
  if (found < 0) return;
  Row& row = m.rows[static_cast<std::size_t>(found)];
  const Stmt& def = *row.equation->definition;
  if (row.relation != Relation::Eq) return;
  const Expr* other = nullptr;
  double sign = 1;
  if (isObjectiveRef(*def.lhs, objective)) {
    other = def.rhs.get();
  } else if (isObjectiveRef(*def.rhs, objective)) {
    other = def.lhs.get();
    sign = -1;
  }
  bindElement(def, *row.equation, row.position, env);
  Tape tape;
  if (other) {
    TapeBuilder builder(env, index.numbering(m.columns), tape);
    tape.setRoot(builder.build(*other));
  } else if (!linearObjectiveRow(m, row, objective, env, index, tape, sign)) {
    bindElement(def, *row.equation, -1, env);
    return;
  }
  bindElement(def, *row.equation, -1, env);
  for (int c : tape.columns()) {
    if (c == z) return;
  }
  m.objectiveEliminated = true;
  m.objectiveTape = std::move(tape);
  m.objectiveEquation = row.equation;
  m.objectiveEquationPosition = row.position;
  m.objectiveSign = sign;
  m.rows.erase(m.rows.begin() + found);
  const VarValue& bounds = objective->vars[0];
  if (bounds.lower > -kNoBound || bounds.upper < kNoBound) {
    Row range;
    range.equation = m.objectiveEquation;
    range.position = m.objectiveEquationPosition;
    range.relation = Relation::Eq;
    range.tape = m.objectiveTape;
    range.lower = solverBound(bounds.lower);
    range.upper = solverBound(bounds.upper);
    m.objectiveRangeRow = static_cast<int>(m.rows.size());
    m.rows.push_back(std::move(range));
  }
}

void checkAndProjectBounds(ModelInstance& m, const Stmt& solve, const Env& env) {
  for (std::size_t c = 0; c < m.columns.size(); ++c) {
    const Column& col = m.columns[c];
    VarValue& v = col.variable->vars[static_cast<std::size_t>(col.position)];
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
    double projected = std::min(std::max(v.level, lower), upper);
    if (projected != v.level) {
      v.level = projected;
      ++m.projectedLevels;
    }
  }
}

std::string shortNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4G", value);
  return buffer;
}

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
  if (form && (solverBound(zBounds.upper) < kInf || solverBound(zBounds.lower) > form->offset)) {
    form.reset();
    m.notLeastSquares = "its objective variable has a bound that can hold";
  }
  std::size_t variables = m.columns.size();
  if (form && !denseMethodFits(variables, form->residuals)) {
    form.reset();
    m.notLeastSquares = "it has too many variables (" + std::to_string(variables) +
                        ") for the dense least-squares method";
  }
  if (!form) {
    m.columns.clear();
    return false;
  }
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

namespace {

// The columns that appear in a constraint holding at the solution: an equality, or an
// inequality at one of its limits. The row defining the objective is no constraint here.
std::vector<char> heldByActiveRows(const ModelInstance& instance) {
  std::vector<double> x(instance.columns.size());
  for (std::size_t c = 0; c < instance.columns.size(); ++c) {
    const Column& col = instance.columns[c];
    x[c] = col.variable->vars[static_cast<std::size_t>(col.position)].level;
  }
  std::vector<char> held(instance.columns.size(), 0);
  for (const Row& row : instance.rows) {
    const std::vector<int>& columns = row.tape.columns();
    if (std::find(columns.begin(), columns.end(), instance.objectiveColumn) != columns.end()) {
      continue;
    }
    double value = 0;
    if (!row.tape.evaluate(x.data(), value)) continue;
    auto near = [&](double bound) {
      return std::isfinite(bound) &&
             std::fabs(value - bound) <= 1e-6 * std::max(1.0, std::fabs(bound));
    };
    if (row.relation != Relation::Eq && !near(row.lower) && !near(row.upper)) continue;
    for (int c : columns) held[static_cast<std::size_t>(c)] = 1;
  }
  return held;
}

}  // namespace

std::string ranOff(const ModelInstance& instance, const SymbolTable& symbols,
                   const std::vector<double>& starts) {
  std::vector<char> held;
  for (std::size_t c = 0; c < instance.columns.size(); ++c) {
    if (static_cast<int>(c) == instance.objectiveColumn) continue;
    const Column& col = instance.columns[c];
    const VarValue& v = col.variable->vars[static_cast<std::size_t>(col.position)];
    double limit = kRunOffFactor * std::max(1.0, std::fabs(starts[c]));
    if (std::fabs(v.level) <= limit || v.level == v.lower || v.level == v.upper) continue;
    // A large level that a constraint holds (an amount of money a balance fixes) is no run-off.
    if (held.empty()) held = heldByActiveRows(instance);
    if (!held[c]) {
      return instanceName(*col.variable, col.position, symbols) + " ran off to " +
             shortNumber(v.level) + " from its start " + shortNumber(starts[c]);
    }
  }
  return "";
}

ModelInstance generateModel(const Stmt& solve, Env& env, bool tryLeastSquares) {
  ModelInstance m;
  m.maximize = solve.maximize;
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
  eliminateObjective(m, env, columnIndex);
  checkAndProjectBounds(m, solve, env);
  return m;
}

}  // namespace tarvelin::engine
