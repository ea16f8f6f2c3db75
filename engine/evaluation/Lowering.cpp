/*
 * Turns expression trees into the flat operations of a LoweredProgram or a LoweredData. The tree
 * scans dependsOnSets and drawsRandom decide which parts can be computed once, or compiled,
 * instead of per point. Lowering::visit dispatches on the expression's kind: a part without
 * variables becomes a folded constant for one instance, or one data node over points, while parts
 * with variables are built up from those nodes. Lowering and PointSet both write the set positions
 * in Env, and each pass over points leaves the last point bound, as a loop would. A shape that
 * differs between points throws NotUniformOverPoints.
 */
#include "engine/evaluation/Lowering.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "engine/evaluation/SetExpression.h"

namespace tarvelin::engine {

// Recurses through the index, the condition and every argument. A quoted label never counts, and
// for an Ord only its own symbol is checked against the sets.
bool dependsOnSets(const Expr& expr, const std::vector<const Symbol*>& sets) {
  auto among = [&](const Symbol* set) {
    return std::find(sets.begin(), sets.end(), set) != sets.end();
  };
  for (const IndexArg& arg : expr.index) {
    if (!arg.isLabel && arg.set && among(arg.set)) return true;
  }
  if (expr.kind == ExprKind::Ord && among(expr.symbol)) return true;
  if (expr.condition && dependsOnSets(*expr.condition, sets)) return true;
  return std::any_of(expr.args.begin(), expr.args.end(),
                     [&](const auto& a) { return dependsOnSets(*a, sets); });
}

// Looks only at Call nodes and recurses through conditions and arguments, so a random draw nested
// anywhere, even inside a condition, makes the whole expression count.
bool drawsRandom(const Expr& expr) {
  if (expr.kind == ExprKind::Call &&
      (expr.function == Function::Uniform || expr.function == Function::Normal))
    return true;
  if (expr.condition && drawsRandom(*expr.condition)) return true;
  return std::any_of(expr.args.begin(), expr.args.end(),
                     [](const auto& a) { return drawsRandom(*a); });
}

// Positions are stored point after point. With two sets, point 3 writes positions[6] and
// positions[7] into the Env slots of sets[0] and sets[1]. The point is not checked against size.
void PointSet::bind(std::size_t point, Env& env) const {
  const std::size_t width = sets.size();
  for (std::size_t k = 0; k < width; ++k) {
    env.position[static_cast<std::size_t>(sets[k]->id)] = positions[point * width + k];
  }
}

// Sets each of the point sets back to -1, the Env mark for a set that is not running.
void PointSet::unbind(Env& env) const {
  for (const Symbol* set : sets) env.position[static_cast<std::size_t>(set->id)] = -1;
}

namespace {

// A tape stores what the lowering of one instance gives.
class TapeProgram final : public LoweredProgram {
 public:
  // A tape holds one instance, which is a single point. So data and variable read just the first
  // value or column of their vectors, and equal nodes are shared only as far as the Tape does so.
  explicit TapeProgram(Tape& tape) : tape_(tape) {}
  int constant(double value) override { return tape_.constant(value); }
  int data(std::vector<double> values) override { return tape_.constant(values.front()); }
  int variable(std::vector<int> columns) override { return tape_.variable(columns.front()); }
  // A negative b, the default in LoweredProgram, selects the one-operand form, which carries the
  // constant c (a PowC or SignPow exponent).
  int operation(Operation op, int a, int b, double c) override {
    return b >= 0 ? tape_.binary(op, a, b) : tape_.unary(op, a, c);
  }

 private:
  Tape& tape_;
};

}  // namespace

// With no PointSet the Lowering folds constants. A null zeroed reads every variable as a column.
int lowerToTape(const Expr& expr, Env& env, const ColumnOf& columnOf, Tape& tape,
                const Symbol* zeroed) {
  TapeProgram program(tape);
  Lowering lowering(env, columnOf, program);
  lowering.zeroVariable(zeroed);
  return lowering.lower(expr);
}

// --- parts without variables, over the points of a statement's sets ---

int lowerData(const Expr& expr, LoweredData& out) {
  // A part that no point set reaches is the same at every point. A random draw still goes to the
  // interpreter, because an invariant is evaluated once per run, which would change how many
  // numbers are drawn.
  if (!dependsOnSets(expr, out.sets())) {
    if (drawsRandom(expr)) return -1;
    if (expr.kind == ExprKind::Number) return out.constant(expr.number);
    if (expr.kind == ExprKind::Card) {
      return out.constant(static_cast<double>(expr.symbol->root()->elements.size()));
    }
    return out.invariant(expr);
  }
  // Lowers each expression into the next slot of into and stops at the first -1. The array a has
  // three slots, enough for ifThen.
  auto operands = [&](std::initializer_list<const Expr*> exprs, int* into) {
    for (const Expr* e : exprs) {
      *into = lowerData(*e, out);
      if (*into++ < 0) return false;
    }
    return true;
  };
  int a[3];
  switch (expr.kind) {
    case ExprKind::Ref:
      return out.load(expr);
    case ExprKind::Ord:
      return out.ord(expr.symbol);
    case ExprKind::Neg:
      return operands({expr.args[0].get()}, a) ? out.operation(Operation::Neg, a[0]) : -1;
    case ExprKind::Not:
      return operands({expr.args[0].get()}, a) ? out.logicalNot(a[0]) : -1;
    case ExprKind::Sum:
    case ExprKind::Product: {
      // As the interpreter computes: from 0 (or 1), term by term.
      const bool sum = expr.kind == ExprKind::Sum;
      // Keeps the interpreter's order so the rounding is the same: a - b + c becomes ((0 + a) - b)
      // + c, with no constant folding.
      int acc = out.constant(sum ? 0.0 : 1.0);
      for (std::size_t i = 0; i < expr.args.size(); ++i) {
        int term = lowerData(*expr.args[i], out);
        if (term < 0) return -1;
        const Operation op = sum ? (expr.inverse[i] ? Operation::Sub : Operation::Add)
                                 : (expr.inverse[i] ? Operation::Div : Operation::Mul);
        acc = out.operation(op, acc, term);
      }
      return acc;
    }
    case ExprKind::Binary:
      return operands({expr.args[0].get(), expr.args[1].get()}, a) ? out.binary(expr, a[0], a[1])
                                                                   : -1;
    case ExprKind::Dollar:
      return operands({expr.args[0].get(), expr.args[1].get()}, a) ? out.select(a[0], a[1]) : -1;
    case ExprKind::Call: {
      if (expr.function == Function::IfThen) {
        return operands({expr.args[0].get(), expr.args[1].get(), expr.args[2].get()}, a)
                   ? out.ifThen(a[0], a[1], a[2])
                   : -1;
      }
      // These functions take only their first argument.
      if (std::optional<Operation> function = functionOperation(expr.function)) {
        return operands({expr.args[0].get()}, a) ? out.operation(*function, a[0]) : -1;
      }
      // The remaining functions lower all their arguments, and any -1 among them sends the whole
      // call to the interpreter.
      std::vector<int> args;
      for (const auto& arg : expr.args) {
        args.push_back(lowerData(*arg, out));
        if (args.back() < 0) return -1;
      }
      return out.call(expr, std::move(args));
    }
    default:
      return -1;  // sums over sets, sameas: the interpreter
  }
}

// --- parts without variables in an expression with variables ---

std::vector<double> Lowering::valuesAtPoints(const Expr& expr) {
  // One instance: a single evaluation in the bindings the caller set.
  if (!points_) return {evaluate(expr, env_)};
  const PointSet& points = *points_;
  std::vector<double> values(points.size);
  // Point 0 is bound before the single evaluation so that the running sets have valid positions.
  // Binding the last point afterwards leaves Env as the per-point loop below would.
  if (!values.empty() && !dependsOnSets(expr, points.sets) && !drawsRandom(expr)) {
    // The same at every point: evaluated once, the last point bound after as the loop leaves it.
    points.bind(0, env_);
    std::fill(values.begin(), values.end(), evaluate(expr, env_));
    points.bind(values.size() - 1, env_);
    return values;
  }
  // compile may give nothing, or its evaluate may fail. Either case falls through to the
  // interpreter, point by point. On success the last point is bound, as after the loop.
  if (auto compiled = SetExpression::compile(expr, points.sets, env_);
      compiled && compiled->evaluate(env_, points.positions.data(), values.size(), values.data())) {
    if (!values.empty()) points.bind(values.size() - 1, env_);
    return values;
  }
  // The loop leaves the last point bound, and later code such as variable and reduce relies on
  // that state.
  for (std::size_t p = 0; p < points.size; ++p) {
    points.bind(p, env_);
    values[p] = evaluate(expr, env_);
  }
  return values;
}

// Every point must give exactly the same number. For example, {2, 2, 2} gives 2, while {2, 3}
// throws with the caller's text. No points gives 0.
double Lowering::uniformValue(const Expr& expr, const char* varies) {
  if (!points_) return evaluate(expr, env_);
  std::vector<double> values = valuesAtPoints(expr);
  for (double v : values) {
    if (v != values.front()) throw NotUniformOverPoints(varies);
  }
  return values.empty() ? 0 : values.front();
}

// Only truth counts, not the value. For example, {2, 5} holds, {0, 0} does not, and {1, 0} throws.
// No points gives false.
bool Lowering::holds(const Expr& condition) {
  if (!points_) return evaluate(condition, env_) != 0;
  std::vector<double> values = valuesAtPoints(condition);
  bool first = !values.empty() && values[0] != 0;
  for (double v : values) {
    if ((v != 0) != first) {
      throw NotUniformOverPoints("a condition on a part with variables holds at some points only");
    }
  }
  return first;
}

// For one instance the value is kept as a Part with node -1, so sum and product can fold it. Over
// points it is one data node holding a value per point.
Lowering::Part Lowering::dataPart(const Expr& expr) {
  if (foldsConstants()) return {-1, evaluate(expr, env_)};
  return {out_.data(valuesAtPoints(expr)), 0};
}

// --- parts with variables ---

Lowering::Part Lowering::variable(const Expr& expr) {
  // The zeroed variable reads as 0, which removes it from a row that is linear in it.
  if (expr.symbol == zeroed_) return constantPart(0);
  const std::size_t size = points_ ? points_->size : 1;
  if (size == 0) return constantPart(0);
  // A variable indexed by none of the points' sets is the same column at every point.
  const std::size_t distinct = points_ && dependsOnSets(expr, points_->sets) ? size : 1;
  std::vector<int> columns(distinct);
  for (std::size_t p = 0; p < distinct; ++p) {
    if (points_) points_->bind(p, env_);
    int position = referencePosition(expr, env_);
    if (position < 0) {
      // A lead or lag past the set's end reads 0; over points that is a different shape at
      // some of them.
      if (!points_) return constantPart(0);
      throw NotUniformOverPoints("a lead or lag goes past the end of its set");
    }
    columns[p] = columnOf_(expr.symbol, position);
  }
  if (points_) points_->bind(size - 1, env_);
  return {out_.variable(std::move(columns)), 0};
}

Lowering::Part Lowering::visit(const Expr& expr) {
  if (!expr.hasVariable) return dataPart(expr);
  switch (expr.kind) {
    case ExprKind::Ref:
      return variable(expr);
    case ExprKind::Neg: {
      Part a = visit(*expr.args[0]);
      if (a.node < 0) return {-1, -a.value};  // a zeroed variable
      return {out_.operation(Operation::Neg, a.node), 0};
    }
    case ExprKind::Sum:
      return sum(expr);
    case ExprKind::Product:
      return product(expr);
    case ExprKind::Binary:
      if (expr.binary != BinaryOp::Pow) {
        throw ExecError{expr.pos, "comparisons of variables are not allowed in an NLP"};
      }
      return power(*expr.args[0], *expr.args[1]);
    case ExprKind::Call:
      return call(expr);
    case ExprKind::Reduce:
      return reduce(expr);
    case ExprKind::Dollar:
      // The condition is decided at lowering time. When it is false, the branch and its variables
      // never reach the program.
      if (!holds(*expr.args[1])) return constantPart(0);
      return visit(*expr.args[0]);
    default:
      break;
  }
  throw ExecError{expr.pos, "this operation is not supported on variables in an NLP"};
}

Lowering::Part Lowering::sum(const Expr& expr) {
  // For one instance, 3 + x - 5 folds to constant -2 and acc x, giving Add(x, Const(-2)). Over
  // points every Part is a node, so constant stays 0. A subtracted first node term is negated.
  double constant = 0;  // the folded terms
  int acc = -1;
  for (std::size_t i = 0; i < expr.args.size(); ++i) {
    Part term = visit(*expr.args[i]);
    bool minus = expr.inverse[i];
    if (term.node < 0) {
      constant += minus ? -term.value : term.value;
    } else if (acc < 0) {
      acc = minus ? out_.operation(Operation::Neg, term.node) : term.node;
    } else {
      acc = out_.operation(minus ? Operation::Sub : Operation::Add, acc, term.node);
    }
  }
  if (acc < 0) return {-1, constant};  // only constants and zeroed variables
  if (constant != 0) acc = out_.operation(Operation::Add, acc, out_.constant(constant));
  return {acc, 0};
}

// For example, 2 * x / 4 folds factor to 0.5 and gives Mul(Const(0.5), x). A folded divisor goes
// through divide and its domain checks. A first node that is divided becomes Div(Const(1), b).
Lowering::Part Lowering::product(const Expr& expr) {
  double factor = 1;  // the folded factors
  int acc = -1;
  for (std::size_t i = 0; i < expr.args.size(); ++i) {
    Part b = visit(*expr.args[i]);
    bool divide = expr.inverse[i];
    if (b.node < 0) {
      factor =
          divide ? tarvelin::engine::divide(factor, b.value, expr.args[i]->pos) : factor * b.value;
    } else if (acc < 0) {
      acc = divide ? out_.operation(Operation::Div, out_.constant(1), b.node) : b.node;
    } else {
      acc = out_.operation(divide ? Operation::Div : Operation::Mul, acc, b.node);
    }
  }
  if (acc < 0) return {-1, factor};  // only constants and zeroed variables
  if (factor != 1) acc = out_.operation(Operation::Mul, out_.constant(factor), acc);
  return {acc, 0};
}

// One branch per element of the set, the element bound at every point alike.
Lowering::Part Lowering::reduce(const Expr& expr) {
  // Writes the element straight into the set's Env slot and walks every element of the root set.
  // The condition is decided per element with holds, so it must agree across all points.
  const IndexArg& arg = expr.index[0];
  const Symbol& root = *arg.set->root();
  int& slot = env_.position[static_cast<std::size_t>(arg.set->id)];
  const Operation op = reduceOperation(expr.reduce);
  double constant = reduceStart(expr.reduce);  // the folded branches
  int acc = -1;
  for (std::size_t e = 0; e < root.elements.size(); ++e) {
    slot = static_cast<int>(e);
    if (expr.condition && !holds(*expr.condition)) continue;
    Part term = visit(*expr.args[0]);
    // Set again because the nested visit can leave this slot changed: an inner reduction over the
    // same set resets it to -1 when it finishes.
    slot = static_cast<int>(e);
    if (term.node < 0) {
      constant = reduceStep(expr.reduce, constant, term.value);
    } else {
      acc = acc < 0 ? term.node : out_.operation(op, acc, term.node);
    }
  }
  slot = -1;
  if (acc < 0) return constantPart(constant);
  // The folded value is left out when it cannot change the result: 0 for a sum, 1 for a product,
  // or an infinite value such as the -inf start of an smax that had no folded branch.
  bool neutral = (expr.reduce == ReduceOp::Sum && constant == 0) ||
                 (expr.reduce == ReduceOp::Prod && constant == 1) || std::isinf(constant);
  if (!neutral) acc = out_.operation(op, acc, out_.constant(constant));
  return {acc, 0};
}

Lowering::Part Lowering::call(const Expr& expr) {
  const Function f = expr.function;
  // Every argument becomes a node, and the nodes are combined from left to right with no folding.
  // For example, min(a, b, c) becomes Min(Min(a, b), c).
  if (f == Function::Min || f == Function::Max) {
    const Operation op = f == Function::Min ? Operation::Min : Operation::Max;
    int acc = -1;
    for (const auto& a : expr.args) {
      int n = node(visit(*a));
      acc = acc < 0 ? n : out_.operation(op, acc, n);
    }
    return {acc, 0};
  }
  // The exponent is evaluated at every point. It must be whole (2.5 throws) and the same at every
  // point. No points gives an exponent of 0.
  if (f == Function::Power) {
    if (expr.args[1]->hasVariable) {
      throw ExecError{expr.pos, "power(x, n) needs a constant n; use x ** y"};
    }
    std::vector<double> n = valuesAtPoints(*expr.args[1]);
    for (double e : n) {
      if (e != std::round(e)) {
        throw ExecError{expr.pos, "power(x, " + formatNumber(e) + "): the exponent must be whole"};
      }
      if (e != n.front()) throw NotUniformOverPoints("power(x, n) with n varying by point");
    }
    const double whole = n.empty() ? 0 : n.front();
    return {out_.operation(Operation::PowInt, node(visit(*expr.args[0])), -1, whole), 0};
  }
  // Only the branch chosen by holds is lowered, so the other branch's variables never appear.
  if (f == Function::IfThen) {  // the checker let only a condition without variables through
    return visit(*expr.args[holds(*expr.args[0]) ? 1 : 2]);
  }
  if (f == Function::RPower || f == Function::VcPower || f == Function::CvPower) {
    return power(*expr.args[0], *expr.args[1]);
  }
  // c must be the same at every point and strictly positive, which is the domain SignPow's
  // partials assume.
  if (f == Function::SignPower) {
    double c = uniformValue(*expr.args[1], "signPower(x, c) with c varying by point");
    if (c <= 0) {
      throw ExecError{expr.pos,
                      "signPower(x, " + formatNumber(c) + "): the exponent must be positive"};
    }
    return {out_.operation(Operation::SignPow, node(visit(*expr.args[0])), -1, c), 0};
  }
  std::optional<Operation> op = functionOperation(f);
  // The checker lets no other function of a variable through.
  if (!op) throw ExecError{expr.pos, "function '" + expr.name + "' of a variable is not supported"};
  return {out_.operation(*op, node(visit(*expr.args[0]))), 0};
}

// An exponent without variables becomes PowC with its uniform value. An exponent that folds to a
// constant, here a zeroed variable, also gives PowC. Only an exponent that is a node gives Pow,
// whose domain needs a positive base.
Lowering::Part Lowering::power(const Expr& base, const Expr& exponent) {
  Part b = visit(base);
  if (!exponent.hasVariable) {
    double c = uniformValue(exponent, "x ** c with c varying by point");
    return {out_.operation(Operation::PowC, node(b), -1, c), 0};
  }
  Part e = visit(exponent);
  if (e.node < 0) return {out_.operation(Operation::PowC, node(b), -1, e.value), 0};  // zeroed
  return {out_.operation(Operation::Pow, node(b), e.node), 0};
}

}  // namespace tarvelin::engine
