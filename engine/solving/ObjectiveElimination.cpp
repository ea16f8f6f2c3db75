// The objective variable eliminated: where z is defined by one row "z =e= f(x)" (or appears in
// it alone and linearly) and nowhere else, f itself is minimised and z set from it afterwards.
#include <cmath>
#include <limits>

#include "engine/evaluation/Lowering.h"
#include "engine/solving/ModelGeneration.h"

namespace tarvelin::engine {
namespace {

bool mentions(const Expr& e, const Symbol* variable) {
  if (!e.hasVariable) return false;
  if (e.kind == ExprKind::Ref) return e.symbol == variable && e.attr == Attr::Value;
  for (const auto& a : e.args) {
    if (a && mentions(*a, variable)) return true;
  }
  return false;
}

// A row in which z appears alone and linearly, as a nonzero constant a times z: lhs - rhs =
// a*z + g(x), so z = -g(x)/a. This is the form model converters write ("-(f) + z =e= 0").
bool linearObjectiveRow(ModelInstance& m, const Row& row, const Symbol* objective, Env& env,
                        ColumnIndex& index, Tape& tape, double& coefficient) {
  const Stmt& def = *row.equation->definition;
  double a =
      linearCoefficient(*def.lhs, objective, env) - linearCoefficient(*def.rhs, objective, env);
  if (!std::isfinite(a) || a == 0) return false;
  const ColumnOf columnOf = index.numbering(m.columns);
  // The right side first: columns are numbered as they are met, in the order earlier runs met
  // them, so the solution's arithmetic stays the same to the bit.
  int rhs = lowerToTape(*def.rhs, env, columnOf, tape, objective);
  int lhs = lowerToTape(*def.lhs, env, columnOf, tape, objective);
  int g = tape.binary(Operation::Sub, lhs, rhs);
  tape.setRoot(tape.binary(Operation::Mul, tape.constant(-1 / a), g));
  coefficient = a;
  return true;
}

}  // namespace

bool isObjectiveRef(const Expr& e, const Symbol* objective) {
  return e.kind == ExprKind::Ref && e.symbol == objective && e.attr == Attr::Value;
}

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
    tape.setRoot(lowerToTape(*other, env, index.numbering(m.columns), tape));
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

}  // namespace tarvelin::engine
