/*
 * Evaluates expression trees against an Env that holds the current position of every running set.
 * evaluate() recurses over the expression kinds. A reference becomes a flat position through
 * referencePosition, and readAttribute then reads the value stored there. Operators and calls go
 * through applyBinary and applyFunction, which throw ExecError with the source position on a
 * domain error or an undefined (NaN) result. Reductions bind their set's position slot while they
 * iterate. formatNumber renders numbers for messages.
 */
#include "engine/evaluation/Evaluator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/evaluation/Operations.h"
#include "engine/frontend/PutFile.h"

namespace tarvelin::engine {

std::string formatNumber(double value) {
  if (std::isinf(value)) return value > 0 ? "+INF" : "-INF";
  char buffer[64];
  // Whole numbers as they are written ("70", not "7e+01").
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return value == 0 ? "0" : buffer;
  }
  // Tries 1 to 17 significant digits and stops at the first text that reads back as the same
  // double. For example, 0.1 stops at one digit, while 1/3 needs 16 or 17.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

// Lists each running set as "name = label", in the order env.loops holds them. The label comes
// from the set's root elements at the set's current position.
std::string Env::loopElements() const {
  std::string out;
  for (const Symbol* set : loops) {
    if (!out.empty()) out += ", ";
    int pos = position[static_cast<std::size_t>(set->id)];
    out += set->name + " = " +
           symbols.labels().name(set->root()->elements[static_cast<std::size_t>(pos)]);
  }
  return out;
}

// Builds a row-major flat index over the symbol's domains, flat = flat * n + p. For domains of
// sizes 3 and 4 at positions 1 and 2, this gives 1*4+2 = 6. It returns -1 when the referenced
// element does not exist, and 0 for unindexed or scalar references.
int referencePosition(const Expr& ref, const Env& env) {
  if (ref.index.empty() || !ref.symbol->indexed()) return 0;
  std::size_t flat = 0;
  for (std::size_t k = 0; k < ref.index.size(); ++k) {
    const IndexArg& arg = ref.index[k];
    const Symbol& domain = *ref.symbol->domain[k];
    int n = static_cast<int>(domain.elements.size());
    int p = env.positionOf(arg);
    if (arg.isLabel && p < 0) return -1;  // a label the '*' domain's data never gave
    // The running set is not the domain itself, so p is a position in the set's root. The label
    // found there is looked up in the domain's positions to get the domain position.
    if (!arg.isLabel && arg.set->root() != &domain) {
      // A subset, or a set running over a '*' domain: the same label's place in the domain.
      const Symbol& set = *arg.set->root();
      int shifted = p + arg.lag;
      // A non-circular lead or lag past either end means no element. A circular one wraps around:
      // in a set of 5, position 4 with lag +2 becomes 6, then 1.
      if (arg.lag != 0 && !arg.circular &&
          (shifted < 0 || shifted >= static_cast<int>(set.elements.size())))
        return -1;
      if (arg.circular)
        shifted = ((shifted % static_cast<int>(set.elements.size())) +
                   static_cast<int>(set.elements.size())) %
                  static_cast<int>(set.elements.size());
      auto it = domain.positions.find(set.elements[static_cast<std::size_t>(shifted)]);
      if (it == domain.positions.end()) return -1;
      flat = flat * static_cast<std::size_t>(n) + static_cast<std::size_t>(it->second);
      continue;
    }
    if (arg.lag != 0) {
      p += arg.lag;
      if (arg.circular) {
        // With a circular lag on an empty domain there is nothing to wrap onto, so the result is
        // -1.
        p = n == 0 ? -1 : ((p % n) + n) % n;
      } else if (p < 0 || p >= n) {
        return -1;
      }
    }
    flat = flat * static_cast<std::size_t>(n) + static_cast<std::size_t>(p);
  }
  return static_cast<int>(flat);
}

// Returns the label id of an index argument, or -1 when a lead or lag falls off the set. A quoted
// label is found by name instead.
int indexLabel(const IndexArg& arg, const Env& env) {
  if (arg.isLabel) return env.symbols.labels().find(arg.name);
  const Symbol& running = *arg.set->root();
  int n = static_cast<int>(running.elements.size());
  int p = env.position[static_cast<std::size_t>(arg.set->id)] + arg.lag;
  if (arg.circular && n > 0) p = ((p % n) + n) % n;
  if (p < 0 || p >= n) return -1;  // a lead or lag past the set's end
  return running.elements[static_cast<std::size_t>(p)];
}

bool isMember(const Expr& ref, const Env& env) {
  const Symbol& set = *ref.symbol->root();
  // Sets over several domains keep a membership flag in values at the flat position.
  // One-dimensional sets are checked by looking the label up in positions.
  if (set.domain.size() > 1) {
    int position = referencePosition(ref, env);
    return position >= 0 && set.values[static_cast<std::size_t>(position)] != 0;
  }
  int label = indexLabel(ref.index[0], env);
  return label >= 0 && set.positions.count(label) != 0;
}

// Reads one attribute at a flat position. Variables and equations always report a scale of 1, and
// an unrecognised variable attribute falls back to the level. A model option that was never set
// reads 0. A file attribute not among the named ones returns ap, and sets always read 0.
double readAttribute(const Symbol& symbol, Attr attr, const std::string& fileAttr,
                     std::size_t position) {
  switch (symbol.kind) {
    case SymbolKind::Parameter:
      return symbol.values[position];
    case SymbolKind::Variable: {
      if (attr == Attr::Scale) return 1;
      const VarValue& v = symbol.vars[position];
      switch (attr) {
        case Attr::Level:
          return v.level;
        case Attr::Lower:
          return v.lower;
        case Attr::Upper:
          return v.upper;
        case Attr::Marginal:
          return v.marginal;
        default:
          return v.level;
      }
    }
    case SymbolKind::Equation:
      if (attr == Attr::Scale) return 1;
      return attr == Attr::Marginal ? symbol.eqs[position].marginal : symbol.eqs[position].level;
    case SymbolKind::Model: {
      const ModelAttributes& m = symbol.model;
      if (attr == Attr::ModelOption) {
        auto it = m.options.find(fileAttr);
        return it == m.options.end() ? 0 : it->second;
      }
      switch (attr) {
        case Attr::ModelStatus:
          return m.modelStatus;
        case Attr::SolverStatus:
          return m.solverStatus;
        case Attr::ObjectiveValue:
          return m.objectiveValue;
        case Attr::IterationsUsed:
          return m.iterationsUsed;
        case Attr::SecondsUsed:
          return m.secondsUsed;
        case Attr::Rows:
          return m.rows;
        case Attr::Columns:
          return m.columns;
        case Attr::IterationLimit:
          return m.iterationLimit;
        case Attr::TimeLimit:
          return m.timeLimit;
        default:
          return 0;
      }
    }
    case SymbolKind::File: {
      const PutFile& f = *symbol.file;
      if (fileAttr == "nw") return f.nw;
      if (fileAttr == "nd") return f.nd;
      if (fileAttr == "nr") return f.nr;
      if (fileAttr == "nz") return f.nz;
      if (fileAttr == "pw") return f.pw;
      if (fileAttr == "lw") return f.lw;
      if (fileAttr == "tw") return f.tw;
      return f.ap;
    }
    case SymbolKind::Set:
      return 0;
  }
  return 0;
}

double divide(double a, double b, SourcePos pos) {
  // The message shows the numerator, e.g. "division by zero (5 / 0)".
  if (b == 0) throw ExecError{pos, "division by zero (" + formatNumber(a) + " / 0)"};
  return a / b;
}

// The message is a literal, so the common case builds no string.
static double checked(double result, SourcePos pos, const char* what) {
  // Only NaN is rejected; infinities pass through to the caller.
  if (std::isnan(result)) throw ExecError{pos, std::string("undefined result of ") + what};
  return result;
}

double applyBinary(BinaryOp op, double a, double b, SourcePos pos) {
  switch (op) {
    case BinaryOp::Pow:
      // A negative base is refused even with a whole exponent, because power() exists for that
      // case. 0 raised to a negative exponent is refused as well.
      if (a < 0) {
        throw ExecError{pos, "x**y with negative x (" + formatNumber(a) + " ** " + formatNumber(b) +
                                 "); use power(x, n) for whole n"};
      }
      if (a == 0 && b < 0) {
        throw ExecError{pos, "0 ** " + formatNumber(b) + " is undefined"};
      }
      if (double r = std::pow(a, b); !std::isnan(r)) return r;
      throw ExecError{pos, "undefined result of " + formatNumber(a) + " ** " + formatNumber(b)};
    case BinaryOp::Lt:
      // Comparisons and logical operators yield 1 or 0, and any nonzero operand counts as true.
      return a < b;
    case BinaryOp::Le:
      return a <= b;
    case BinaryOp::Gt:
      return a > b;
    case BinaryOp::Ge:
      return a >= b;
    case BinaryOp::Eq:
      return a == b;
    case BinaryOp::Ne:
      return a != b;
    case BinaryOp::And:
      return a != 0 && b != 0;
    case BinaryOp::Or:
      return a != 0 || b != 0;
    case BinaryOp::Xor:
      return (a != 0) != (b != 0);
  }
  return 0;
}

[[noreturn]] static void domainError(SourcePos pos, const char* name, double x, const char* rule) {
  throw ExecError{pos, std::string(name) + "(" + formatNumber(x) + "): " + rule};
}

double applyFunction(Function f, std::span<const double> args, SourcePos pos) {
  double x = args[0];
  switch (f) {
// Each one-argument function brings a domain test, a rule text and a value expression from
// Operations.h. A failed domain test reports x and the rule, and a NaN value is still caught by
// checked.
#define TARVELIN_OPERATION(function, name, domain, rule, value, ...) \
  case Function::function:                                           \
    if (!(domain)) domainError(pos, name, x, rule);                  \
    return checked(value, pos, name);
    TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
    case Function::Power: {
      double n = args[1];
      // Whole exponents allow a negative base: power(-2, 3) is -8.
      if (n != std::round(n)) {
        throw ExecError{pos, "power(" + formatNumber(x) + ", " + formatNumber(n) +
                                 "): the exponent must be a whole number"};
      }
      if (x == 0 && n < 0) {
        throw ExecError{pos, "power(0, " + formatNumber(n) + ") is a division by zero"};
      }
      return std::pow(x, n);
    }
    case Function::Min:
    case Function::Max: {
      double r = x;
      // Folds over every argument; starting from args[0] only repeats the first comparison.
      for (double v : args) r = f == Function::Min ? std::min(r, v) : std::max(r, v);
      return r;
    }
    case Function::ArcTan2:
      return std::atan2(x, args[1]);
    case Function::Mod:
      if (args[1] == 0) {
        throw ExecError{pos, "mod(" + formatNumber(x) + ", 0) is a division by zero"};
      }
      return checked(std::fmod(x, args[1]), pos, "mod");
    case Function::Round: {
      // round(x, n): to n decimals (negative n: to tens, hundreds, ...); halves away from zero.
      double n = args.size() > 1 ? args[1] : 0;
      // The limit of 300 decimals keeps pow(10, n) finite. Example: round(1234.5, -2) uses scale
      // 0.01, so 12.345 rounds to 12, giving 1200. If x * scale overflows, x comes back unrounded.
      if (n != std::round(n) || std::fabs(n) > 300) {
        throw ExecError{pos, "round(" + formatNumber(x) + ", " + formatNumber(n) +
                                 "): the number of decimals must be a whole number"};
      }
      double scale = std::pow(10.0, n);
      return std::isfinite(x * scale) ? std::round(x * scale) / scale : x;
    }
    case Function::Trunc:
      return std::trunc(x);
    case Function::Floor:
      return std::floor(x);
    case Function::Ceil:
      return std::ceil(x);
    case Function::Sign:
      return x > 0 ? 1 : (x < 0 ? -1 : 0);
    case Function::RPower:
    case Function::VcPower:
    case Function::CvPower:
      // These variants share the checks of x ** y.
      return applyBinary(BinaryOp::Pow, x, args[1], pos);
    case Function::SignPower:
      if (args[1] <= 0) {
        throw ExecError{pos, "signPower(" + formatNumber(x) + ", " + formatNumber(args[1]) +
                                 "): the exponent must be positive"};
      }
      // Keeps the sign of x: signPower(-8, 1/3) is -2. A positive exponent also avoids dividing by
      // a zero base.
      return (x < 0 ? -1 : 1) * std::pow(std::fabs(x), args[1]);
    case Function::Div:
      return divide(x, args[1], pos);
    case Function::Uniform:
    case Function::Normal:
    case Function::IfThen:
      // These three never reach here from evaluate(), which handles them first; called directly,
      // they return 0.
      break;  // evaluate() draws and chooses
  }
  return 0;
}

namespace {

// Sets the reduced set's position slot to each element of its root in turn, skipping elements
// whose condition evaluates to 0. It folds with reduceStart and reduceStep, then resets the slot
// to -1 once the loop completes. A NaN total throws.
double evaluateReduce(const Expr& expr, Env& env) {
  const IndexArg& arg = expr.index[0];
  const Symbol& root = *arg.set->root();
  int& slot = env.position[static_cast<std::size_t>(arg.set->id)];
  double acc = reduceStart(expr.reduce);
  for (std::size_t p = 0; p < root.elements.size(); ++p) {
    slot = static_cast<int>(p);
    if (expr.condition && evaluate(*expr.condition, env) == 0) continue;
    acc = reduceStep(expr.reduce, acc, evaluate(*expr.args[0], env));
  }
  slot = -1;
  return checked(acc, expr.pos, "a sum of infinite terms");
}

// The label a sameas() argument stands for: a set's current element, or a quoted label (-1
// when no set holds it).
int labelOf(const IndexArg& arg, const Env& env) {
  if (arg.isLabel) return env.symbols.labels().find(arg.name);
  // The set must be running: p is read as a valid position without any check.
  int p = env.position[static_cast<std::size_t>(arg.set->id)];
  return arg.set->root()->elements[static_cast<std::size_t>(p)];
}

// Uniform draws a + (b - a) * U, with U taken from [0, 1); normal draws a + b * N(0, 1). Both use
// env.random, so the results depend on the generator's state. Equal ends of uniform return a.
double draw(const Expr& expr, Env& env) {
  double a = evaluate(*expr.args[0], env);
  double b = evaluate(*expr.args[1], env);
  if (expr.function == Function::Uniform) {
    if (a > b) {
      throw ExecError{expr.pos, "uniform(" + formatNumber(a) + ", " + formatNumber(b) +
                                    "): the lower end is above the upper end"};
    }
    return a + (b - a) * std::uniform_real_distribution<double>(0.0, 1.0)(env.random);
  }
  if (b < 0) {
    throw ExecError{expr.pos, "normal(" + formatNumber(a) + ", " + formatNumber(b) +
                                  "): the standard deviation is negative"};
  }
  return a + b * std::normal_distribution<double>(0.0, 1.0)(env.random);
}

}  // namespace

double evaluate(const Expr& expr, Env& env) {
  switch (expr.kind) {
    case ExprKind::Number:
      return expr.number;
    case ExprKind::Ref: {
      // The membership attribute tests set membership and yields 1 or 0, never a stored value.
      if (expr.attr == Attr::Member) return isMember(expr, env) ? 1 : 0;
      int position = referencePosition(expr, env);
      if (position < 0) return 0;  // a lead or lag past the set's end: no such element
      return readAttribute(*expr.symbol, expr.attr, expr.fileAttr,
                           static_cast<std::size_t>(position));
    }
    case ExprKind::Neg:
      return -evaluate(*expr.args[0], env);
    case ExprKind::Sum: {
      double acc = 0;
      for (std::size_t i = 0; i < expr.args.size(); ++i) {
        double v = evaluate(*expr.args[i], env);
        // An inverse flag turns a term into a subtraction. NaN, such as +INF minus +INF, is
        // checked once at the end.
        acc = expr.inverse[i] ? acc - v : acc + v;
      }
      return checked(acc, expr.pos, "+INF - INF");
    }
    case ExprKind::Product: {
      double acc = 1;
      for (std::size_t i = 0; i < expr.args.size(); ++i) {
        double v = evaluate(*expr.args[i], env);
        // A product checks after every factor. A zero divisor is reported at that divisor's own
        // position.
        acc = expr.inverse[i] ? divide(acc, v, expr.args[i]->pos) : acc * v;
        checked(acc, expr.pos, "0 * INF");
      }
      return acc;
    }
    case ExprKind::Binary: {
      double a = evaluate(*expr.args[0], env);
      // "and"/"or" still evaluate both sides: the language has no short circuit either.
      double b = evaluate(*expr.args[1], env);
      return applyBinary(expr.binary, a, b, expr.pos);
    }
    case ExprKind::Not:
      return evaluate(*expr.args[0], env) == 0 ? 1 : 0;
    case ExprKind::Call: {
      if (expr.function == Function::IfThen) {
        // Only the chosen branch is evaluated, unlike and/or: a nonzero condition picks args[1]
        // and zero picks args[2].
        return evaluate(*expr.args[evaluate(*expr.args[0], env) != 0 ? 1 : 2], env);
      }
      if (expr.function == Function::Uniform || expr.function == Function::Normal) {
        return draw(expr, env);
      }
      // Most calls have one or two arguments: no allocation for them.
      constexpr std::size_t kInline = 4;
      // Up to four arguments are kept in a stack array.
      if (expr.args.size() <= kInline) {
        double args[kInline];
        for (std::size_t i = 0; i < expr.args.size(); ++i) args[i] = evaluate(*expr.args[i], env);
        return applyFunction(expr.function, std::span<const double>(args, expr.args.size()),
                             expr.pos);
      }
      std::vector<double> args;
      args.reserve(expr.args.size());
      for (const auto& a : expr.args) args.push_back(evaluate(*a, env));
      return applyFunction(expr.function, args, expr.pos);
    }
    case ExprKind::Reduce:
      return evaluateReduce(expr, env);
    case ExprKind::Dollar:
      // The condition args[1] is evaluated first, and the value args[0] only when the condition is
      // nonzero; otherwise the result is 0.
      return evaluate(*expr.args[1], env) != 0 ? evaluate(*expr.args[0], env) : 0;
    case ExprKind::Card:
      return static_cast<double>(cardinality(*expr.symbol));
    case ExprKind::Ord:
      // ord is one-based: the first element has position 0 and returns 1.
      return env.position[static_cast<std::size_t>(expr.symbol->id)] + 1;
    case ExprKind::SameAs:
      // Equal label ids count only when they are valid: two quoted labels that no set holds both
      // give -1 but compare false.
      return labelOf(expr.index[0], env) == labelOf(expr.index[1], env) &&
             labelOf(expr.index[0], env) >= 0;
  }
  return 0;
}

}  // namespace tarvelin::engine
