/*
 * Lowers an expression tree to tape nodes by recursion through visit, which returns a node index
 * or, with node -1, a constant value. Any subexpression without variables is evaluated with the
 * current bindings in env_, so sums, products and reductions fold their constant terms into one
 * number attached as a single node, or none when neutral. Unsupported constructs throw ExecError
 * at the expression's position.
 */
#include "engine/evaluation/TapeBuilder.h"

#include <cmath>

namespace tarvelin::engine {

int TapeBuilder::build(const Expr& expr) {
  return node(visit(expr));
}

int TapeBuilder::column(Symbol* variable, int position) {
  return columnOf_(variable, position);
}

TapeBuilder::Built TapeBuilder::visit(const Expr& expr) {
  // Folds the whole subtree to its value at the current set positions; the tape never sees it.
  if (!expr.hasVariable) return {-1, evaluate(expr, env_)};
  switch (expr.kind) {
    case ExprKind::Ref: {
      if (expr.symbol == zeroed_) return {-1, 0};
      int position = referencePosition(expr, env_);
      if (position < 0) return {-1, 0};  // a lead or lag past the set's end
      return {tape_.variable(column(expr.symbol, position)), 0};
    }
    case ExprKind::Neg: {
      Built a = visit(*expr.args[0]);
      if (a.node < 0) return {-1, -a.value};  // a zeroed variable
      return {tape_.unary(TapeOp::Neg, a.node), 0};
    }
    case ExprKind::Sum:
      return sum(expr);
    case ExprKind::Product:
      return product(expr);
    case ExprKind::Binary:
      return power(expr);
    case ExprKind::Call:
      return call(expr);
    case ExprKind::Reduce:
      return reduce(expr);
    case ExprKind::Dollar:
      // The $ condition is evaluated as a constant: when it is 0 the term is 0 and its body is not
      // lowered.
      if (evaluate(*expr.args[1], env_) == 0) return {-1, 0};
      return visit(*expr.args[0]);
    default:
      break;
  }
  throw ExecError{expr.pos, "this operation is not supported on variables in an NLP"};
}

TapeBuilder::Built TapeBuilder::sum(const Expr& expr) {
  double constant = 0;
  int acc = -1;
  for (std::size_t i = 0; i < expr.args.size(); ++i) {
    Built b = visit(*expr.args[i]);
    bool minus = expr.inverse[i];
    // Constant terms add into one number; variable terms chain left to right. For x + 2 - y + 3:
    // acc = x, constant 2, acc = Sub(x, y), constant 5, then Add(acc, 5).
    if (b.node < 0) {
      constant += minus ? -b.value : b.value;
    } else if (acc < 0) {
      acc = minus ? tape_.unary(TapeOp::Neg, b.node) : b.node;
    } else {
      acc = tape_.binary(minus ? TapeOp::Sub : TapeOp::Add, acc, b.node);
    }
  }
  if (acc < 0) return {-1, constant};  // only constants and zeroed variables
  if (constant != 0) acc = tape_.binary(TapeOp::Add, acc, tape_.constant(constant));
  return {acc, 0};
}

TapeBuilder::Built TapeBuilder::product(const Expr& expr) {
  double factor = 1;
  int acc = -1;
  for (std::size_t i = 0; i < expr.args.size(); ++i) {
    Built b = visit(*expr.args[i]);
    bool divide = expr.inverse[i];
    // Constant factors multiply into one, divisions by them going through divide with the
    // argument's position. For 2 * x / y * 3: factor 6, acc = Div(x, y), then Mul(6, acc).
    if (b.node < 0) {
      factor =
          divide ? tarvelin::engine::divide(factor, b.value, expr.args[i]->pos) : factor * b.value;
    } else if (acc < 0) {
      acc = divide ? tape_.binary(TapeOp::Div, tape_.constant(1), b.node) : b.node;
    } else {
      acc = tape_.binary(divide ? TapeOp::Div : TapeOp::Mul, acc, b.node);
    }
  }
  if (acc < 0) return {-1, factor};  // only constants and zeroed variables
  if (factor != 1) acc = tape_.binary(TapeOp::Mul, tape_.constant(factor), acc);
  return {acc, 0};
}

TapeBuilder::Built TapeBuilder::reduce(const Expr& expr) {
  const IndexArg& arg = expr.index[0];
  const Symbol& root = *arg.set->root();
  // The set's slot in env_ is bound to each element of its root set in turn, so the body and
  // condition see that element; it is reset to -1 afterwards.
  int& slot = env_.position[static_cast<std::size_t>(arg.set->id)];
  TapeOp op = expr.reduce == ReduceOp::Sum    ? TapeOp::Add
              : expr.reduce == ReduceOp::Prod ? TapeOp::Mul
              : expr.reduce == ReduceOp::Smin ? TapeOp::Min
                                              : TapeOp::Max;
  // Start values are each operation's identity; an empty set, or one without variable terms,
  // returns it, e.g. 0 for a sum or +inf for smin.
  double constant = expr.reduce == ReduceOp::Sum    ? 0.0
                    : expr.reduce == ReduceOp::Prod ? 1.0
                    : expr.reduce == ReduceOp::Smin ? kInf
                                                    : -kInf;
  int acc = -1;
  for (std::size_t p = 0; p < root.elements.size(); ++p) {
    slot = static_cast<int>(p);
    if (expr.condition && evaluate(*expr.condition, env_) == 0) continue;
    Built b = visit(*expr.args[0]);
    if (b.node < 0) {
      switch (expr.reduce) {
        case ReduceOp::Sum:
          constant += b.value;
          break;
        case ReduceOp::Prod:
          constant *= b.value;
          break;
        case ReduceOp::Smin:
          constant = std::min(constant, b.value);
          break;
        case ReduceOp::Smax:
          constant = std::max(constant, b.value);
          break;
      }
    } else {
      acc = acc < 0 ? b.node : tape_.binary(op, acc, b.node);
    }
  }
  slot = -1;
  if (acc < 0) return {-1, constant};
  // The folded constant is attached only when it can change the result; an infinite constant
  // counts as neutral, which covers smin or smax with no constant term.
  bool neutral = (expr.reduce == ReduceOp::Sum && constant == 0) ||
                 (expr.reduce == ReduceOp::Prod && constant == 1) || std::isinf(constant);
  if (!neutral) acc = tape_.binary(op, acc, tape_.constant(constant));
  return {acc, 0};
}

TapeBuilder::Built TapeBuilder::call(const Expr& expr) {
  if (expr.function == Function::Min || expr.function == Function::Max) {
    TapeOp op = expr.function == Function::Min ? TapeOp::Min : TapeOp::Max;
    int acc = -1;
    for (const auto& a : expr.args) {
      // Each argument becomes a node, constants included, chained pairwise: min(a, b, c) is
      // Min(Min(a, b), c).
      int n = node(visit(*a));
      acc = acc < 0 ? n : tape_.binary(op, acc, n);
    }
    return {acc, 0};
  }
  if (expr.function == Function::Power) {
    if (expr.args[1]->hasVariable) {
      throw ExecError{expr.pos, "power(x, n) needs a constant n; use x ** y"};
    }
    double n = evaluate(*expr.args[1], env_);
    // The exponent must be whole: 3 gives PowInt with c = 3, while 2.5 throws.
    if (n != std::round(n)) {
      throw ExecError{expr.pos, "power(x, " + formatNumber(n) + "): the exponent must be whole"};
    }
    return {tape_.unary(TapeOp::PowInt, visit(*expr.args[0]).node, n), 0};
  }
  if (expr.function == Function::IfThen) {  // a condition without variables picks a branch
    // The condition, evaluated as a constant, picks the second or third argument, and only that
    // branch is lowered.
    return visit(*expr.args[evaluate(*expr.args[0], env_) != 0 ? 1 : 2]);
  }
  if (expr.function == Function::RPower || expr.function == Function::VcPower ||
      expr.function == Function::CvPower) {
    Built base = visit(*expr.args[0]);
    Built exponent = visit(*expr.args[1]);
    // A constant exponent goes into c of a one-operand PowC; a variable exponent needs the
    // two-operand Pow, with the base passed through node().
    if (exponent.node < 0) return {tape_.unary(TapeOp::PowC, base.node, exponent.value), 0};
    return {tape_.binary(TapeOp::Pow, node(base), exponent.node), 0};
  }
  if (expr.function == Function::SignPower) {
    double c = evaluate(*expr.args[1], env_);
    if (c <= 0)
      throw ExecError{expr.pos,
                      "signPower(x, " + formatNumber(c) + "): the exponent must be positive"};
    return {tape_.unary(TapeOp::SignPow, visit(*expr.args[0]).node, c), 0};
  }
  std::optional<TapeOp> op = unaryTapeOp(expr.function);
  // The checker lets no other function of a variable through.
  if (!op) throw ExecError{expr.pos, "function '" + expr.name + "' of a variable is not supported"};
  return {tape_.unary(*op, visit(*expr.args[0]).node), 0};
}

TapeBuilder::Built TapeBuilder::power(const Expr& expr) {
  // Only ** lowers here; any other binary operator on variables is rejected as a comparison.
  if (expr.binary != BinaryOp::Pow) {
    throw ExecError{expr.pos, "comparisons of variables are not allowed in an NLP"};
  }
  Built base = visit(*expr.args[0]);
  Built exponent = visit(*expr.args[1]);
  if (exponent.node < 0) return {tape_.unary(TapeOp::PowC, base.node, exponent.value), 0};
  return {tape_.binary(TapeOp::Pow, node(base), exponent.node), 0};
}

}  // namespace tarvelin::engine
