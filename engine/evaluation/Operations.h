#pragma once
// What each operation and function of the language computes: its value, its domain, and its
// first and second partial derivatives. The interpreter, the compiled assignments, the tapes
// (one point at a time) and the set programs (all points of a set at once) all evaluate through
// this one table, so an operation means the same everywhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/evaluation/Polygamma.h"
#include "engine/frontend/Ast.h"
#include "engine/frontend/Functions.h"

namespace tarvelin::engine {

inline constexpr double kLog10 = 2.302585092994045684;  // ln 10
inline constexpr double kLog2 = 0.6931471805599453094;  // ln 2
// The standard normal density, the derivative of errorf.
inline double normalDensity(double x) {
  return std::exp(-0.5 * x * x) / std::sqrt(2 * 3.14159265358979323846);
}

// An operation of a compiled program (a tape, a set program, a compiled assignment): the leaves,
// the arithmetic, and after Max one operation per function of one argument (isFunctionOfOne
// counts on that).
enum class Operation : std::uint8_t {
  Const,
  Var,  // a = column, b = local index among this tape's columns
  Add,
  Sub,
  Mul,
  Div,
  Neg,
  Pow,      // x ** y, both may depend on columns; x must be positive
  PowC,     // x ** c, constant c; x must not be negative
  PowInt,   // power(x, n), whole n; any sign of x
  SignPow,  // sign(x) |x| ** c, constant c > 0
  Min,
  Max,
#define TARVELIN_OPERATION(function, ...) function,
  TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
};

// The operations of the functions of one argument, in the table's order.
inline constexpr Operation kFunctionsOfOneArgument[] = {
#define TARVELIN_OPERATION(function, ...) Operation::function,
    TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
};

// The operation that combines a reduction's terms, and its start and step with a known term.
inline Operation reduceOperation(ReduceOp reduce) {
  switch (reduce) {
    case ReduceOp::Sum:
      return Operation::Add;
    case ReduceOp::Prod:
      return Operation::Mul;
    case ReduceOp::Smin:
      return Operation::Min;
    case ReduceOp::Smax:
      return Operation::Max;
  }
  return Operation::Add;
}

// The value of a reduction over no element.
inline double reduceStart(ReduceOp reduce) {
  switch (reduce) {
    case ReduceOp::Sum:
      return 0.0;
    case ReduceOp::Prod:
      return 1.0;
    case ReduceOp::Smin:
      return kInf;
    case ReduceOp::Smax:
      return -kInf;
  }
  return 0.0;
}

inline double reduceStep(ReduceOp reduce, double acc, double value) {
  switch (reduce) {
    case ReduceOp::Sum:
      return acc + value;
    case ReduceOp::Prod:
      return acc * value;
    case ReduceOp::Smin:
      return std::min(acc, value);
    case ReduceOp::Smax:
      return std::max(acc, value);
  }
  return acc;
}

// Points are swept in blocks of this many, so a block's values and adjoints stay in cache.
inline constexpr std::size_t kPointBlock = 256;

// A number's bits: equal constants are one node only when they are the same bits (0 and -0
// differ).
inline std::uint64_t bitsOf(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline bool isLeaf(Operation op) {
  return op == Operation::Const || op == Operation::Var;
}

// The operation a function of one variable argument compiles to; none for the functions with
// further parameters (power, signPower, min, max, ...), which each compiler handles itself, and
// for those without a derivative.
inline std::optional<Operation> functionOperation(Function f) {
  switch (f) {
#define TARVELIN_OPERATION(function, ...) \
  case Function::function:                \
    return Operation::function;
    TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
    default:
      return std::nullopt;
  }
}

// A function of one argument (from the table) or a power with a constant exponent: phi(r).
inline bool isFunctionOfOne(Operation op) {
  return op == Operation::PowC || op == Operation::PowInt || op == Operation::SignPow ||
         op > Operation::Max;
}

// The name a function of one argument has in messages: "sqrt".
inline const char* functionName(Operation op) {
  switch (op) {
#define TARVELIN_OPERATION(function, name, ...) \
  case Operation::function:                     \
    return name;
    TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
    default:
      return "";
  }
}

// A function of one argument at x: false outside its domain (with the rule it breaks, null for
// functions defined everywhere), else its value, which may be infinite or not a number.
struct DomainRule {
  bool inside = true;
  const char* rule = nullptr;
};
inline DomainRule functionValue(Operation op, double x, double& v) {
  switch (op) {
#define TARVELIN_OPERATION(function, name, domain, rule, value, ...) \
  case Operation::function:                                          \
    if (!(domain)) return {false, rule};                             \
    v = value;                                                       \
    return {};
    TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
    default:
      return {false, nullptr};
  }
}

// The value of a non-leaf operation; false outside its domain or when not a finite number.
inline bool operationValue(Operation op, double va, double vb, double c, double& v) {
  switch (op) {
    case Operation::Const:
    case Operation::Var:
      return false;
    case Operation::Add:
      v = va + vb;
      break;
    case Operation::Sub:
      v = va - vb;
      break;
    case Operation::Mul:
      v = va * vb;
      break;
    case Operation::Div:
      if (vb == 0) return false;
      v = va / vb;
      break;
    case Operation::Neg:
      v = -va;
      break;
    case Operation::Pow:
      if (va <= 0) return false;
      v = std::pow(va, vb);
      break;
    case Operation::PowC:
      if (va < 0 || (va == 0 && c < 0)) return false;
      v = std::pow(va, c);
      break;
    case Operation::PowInt:
      if (va == 0 && c < 0) return false;
      v = std::pow(va, c);
      break;
    case Operation::SignPow:
      v = (va < 0 ? -1 : 1) * std::pow(std::fabs(va), c);
      break;
    case Operation::Min:
      v = std::min(va, vb);
      break;
    case Operation::Max:
      v = std::max(va, vb);
      break;
#define TARVELIN_OPERATION(function, name, domain, rule, value, ...) \
  case Operation::function: {                                        \
    const double x = va;                                             \
    if (!(domain)) return false;                                     \
    v = value;                                                       \
    break;                                                           \
  }
      TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
  }
  return std::isfinite(v);
}

// An operation over a block of points, v[k] = op(a[k], b[k]) for k < n: the frequent ones in
// loops of their own, the rest through operationValue. False when a point is outside the domain, or
// (outside the frequent ones) its value is not a finite number. The set programs and the
// compiled assignments both run their operations through it.
inline bool operationOverBlock(Operation op, const double* a, const double* b, double c,
                               std::size_t n, double* v) {
  switch (op) {
    case Operation::Add:
      for (std::size_t k = 0; k < n; ++k) v[k] = a[k] + b[k];
      return true;
    case Operation::Sub:
      for (std::size_t k = 0; k < n; ++k) v[k] = a[k] - b[k];
      return true;
    case Operation::Mul:
      for (std::size_t k = 0; k < n; ++k) v[k] = a[k] * b[k];
      return true;
    case Operation::Neg:
      for (std::size_t k = 0; k < n; ++k) v[k] = -a[k];
      return true;
    case Operation::Sqr:
      for (std::size_t k = 0; k < n; ++k) v[k] = a[k] * a[k];
      return true;
    case Operation::Div: {
      bool ok = true;
      for (std::size_t k = 0; k < n; ++k) {
        ok = ok && b[k] != 0;
        v[k] = a[k] / b[k];
      }
      return ok;
    }
    default:
      for (std::size_t k = 0; k < n; ++k) {
        if (!operationValue(op, a[k], b ? b[k] : 0, c, v[k])) return false;
      }
      return true;
  }
}

struct Partials {
  double da = 0, db = 0, daa = 0, dab = 0, dbb = 0;
};

// d^k/dx^k of x^c for k = 1, 2, written so that c = 0, 1, 2 stay exact at x = 0.
inline void powerPartials(double x, double c, Partials& p) {
  if (c == 0) return;
  if (c == 1) {
    p.da = 1;
    return;
  }
  if (c == 2) {
    p.da = 2 * x;
    p.daa = 2;
    return;
  }
  p.da = c * std::pow(x, c - 1);
  p.daa = c * (c - 1) * std::pow(x, c - 2);
}

// The partial derivatives of an operation at its operands va, vb (constant c) and value v.
inline Partials operationPartials(Operation op, double va, double vb, double c, double v) {
  Partials p;
  switch (op) {
    case Operation::Const:
    case Operation::Var:
      break;
    case Operation::Add:
      p.da = 1;
      p.db = 1;
      break;
    case Operation::Sub:
      p.da = 1;
      p.db = -1;
      break;
    case Operation::Mul:
      p.da = vb;
      p.db = va;
      p.dab = 1;
      break;
    case Operation::Div:
      p.da = 1 / vb;
      p.db = -va / (vb * vb);
      p.dab = -1 / (vb * vb);
      p.dbb = 2 * va / (vb * vb * vb);
      break;
    case Operation::Neg:
      p.da = -1;
      break;
    case Operation::Pow: {
      double lx = std::log(va);
      p.da = vb * v / va;
      p.db = v * lx;
      p.daa = vb * (vb - 1) * v / (va * va);
      p.dab = v / va * (1 + vb * lx);
      p.dbb = v * lx * lx;
      break;
    }
    case Operation::PowC:
    case Operation::PowInt:
      powerPartials(va, c, p);
      break;
    case Operation::SignPow: {
      double ax = std::fabs(va);
      if (ax == 0) {
        p.da = c == 1 ? 1 : 0;
        break;
      }
      p.da = c * std::pow(ax, c - 1);
      p.daa = c * (c - 1) * (va < 0 ? -1 : 1) * std::pow(ax, c - 2);
      break;
    }
    case Operation::Min:
      (va <= vb ? p.da : p.db) = 1;
      break;
    case Operation::Max:
      (va >= vb ? p.da : p.db) = 1;
      break;
#define TARVELIN_OPERATION(function, name, domain, rule, value, first, second) \
  case Operation::function: {                                                  \
    [[maybe_unused]] const double x = va;                                      \
    p.da = first;                                                              \
    p.daa = second;                                                            \
    break;                                                                     \
  }
      TARVELIN_FUNCTIONS_OF_ONE_ARGUMENT(TARVELIN_OPERATION)
#undef TARVELIN_OPERATION
  }
  return p;
}

}  // namespace tarvelin::engine
