#pragma once
// What each compiled operation computes: its value with the language's domain checks, and its
// first and second partial derivatives. The tape (one point at a time) and the set program (all
// points of a set at once) both evaluate through these, so an operation means the same in both.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/evaluation/Tape.h"
#include "engine/frontend/Ast.h"

namespace tarvelin::engine {

// A number's bits: equal constants are one node only when they are the same bits (0 and -0
// differ).
inline std::uint64_t bitsOf(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// The operation a function of one variable argument compiles to; none for the functions with
// further parameters (power, signPower, min, max, ...), which each compiler handles itself, and
// for those without a derivative.
inline std::optional<TapeOp> unaryTapeOp(Function f) {
  switch (f) {
    case Function::Sqr:
      return TapeOp::Sqr;
    case Function::Sqrt:
      return TapeOp::Sqrt;
    case Function::Abs:
      return TapeOp::Abs;
    case Function::Exp:
      return TapeOp::Exp;
    case Function::Log:
      return TapeOp::Log;
    case Function::Log10:
      return TapeOp::Log10;
    case Function::Sin:
      return TapeOp::Sin;
    case Function::Cos:
      return TapeOp::Cos;
    case Function::ArcTan:
      return TapeOp::Atan;
    case Function::Tanh:
      return TapeOp::Tanh;
    case Function::Errorf:
      return TapeOp::Erf;
    default:
      return std::nullopt;
  }
}

// The value of a non-leaf operation; false outside its domain or when not a finite number.
inline bool tapeValue(TapeOp op, double va, double vb, double c, double& v) {
  switch (op) {
    case TapeOp::Const:
    case TapeOp::Var:
      return false;
    case TapeOp::Add:
      v = va + vb;
      break;
    case TapeOp::Sub:
      v = va - vb;
      break;
    case TapeOp::Mul:
      v = va * vb;
      break;
    case TapeOp::Div:
      if (vb == 0) return false;
      v = va / vb;
      break;
    case TapeOp::Neg:
      v = -va;
      break;
    case TapeOp::Pow:
      if (va <= 0) return false;
      v = std::pow(va, vb);
      break;
    case TapeOp::PowC:
      if (va < 0 || (va == 0 && c < 0)) return false;
      v = std::pow(va, c);
      break;
    case TapeOp::PowInt:
      if (va == 0 && c < 0) return false;
      v = std::pow(va, c);
      break;
    case TapeOp::Sqr:
      v = va * va;
      break;
    case TapeOp::Sqrt:
      if (va < 0) return false;
      v = std::sqrt(va);
      break;
    case TapeOp::Abs:
      v = std::fabs(va);
      break;
    case TapeOp::Exp:
      v = std::exp(va);
      break;
    case TapeOp::Log:
      if (va <= 0) return false;
      v = std::log(va);
      break;
    case TapeOp::Log10:
      if (va <= 0) return false;
      v = std::log10(va);
      break;
    case TapeOp::Sin:
      v = std::sin(va);
      break;
    case TapeOp::Cos:
      v = std::cos(va);
      break;
    case TapeOp::Atan:
      v = std::atan(va);
      break;
    case TapeOp::Tanh:
      v = std::tanh(va);
      break;
    case TapeOp::Erf:
      v = 0.5 * std::erfc(-va / std::sqrt(2.0));
      break;
    case TapeOp::SignPow:
      v = (va < 0 ? -1 : 1) * std::pow(std::fabs(va), c);
      break;
    case TapeOp::Min:
      v = std::min(va, vb);
      break;
    case TapeOp::Max:
      v = std::max(va, vb);
      break;
  }
  return std::isfinite(v);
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

inline Partials tapePartials(TapeOp op, double va, double vb, double c, double v) {
  Partials p;
  switch (op) {
    case TapeOp::Const:
    case TapeOp::Var:
      break;
    case TapeOp::Add:
      p.da = 1;
      p.db = 1;
      break;
    case TapeOp::Sub:
      p.da = 1;
      p.db = -1;
      break;
    case TapeOp::Mul:
      p.da = vb;
      p.db = va;
      p.dab = 1;
      break;
    case TapeOp::Div:
      p.da = 1 / vb;
      p.db = -va / (vb * vb);
      p.dab = -1 / (vb * vb);
      p.dbb = 2 * va / (vb * vb * vb);
      break;
    case TapeOp::Neg:
      p.da = -1;
      break;
    case TapeOp::Pow: {
      double lx = std::log(va);
      p.da = vb * v / va;
      p.db = v * lx;
      p.daa = vb * (vb - 1) * v / (va * va);
      p.dab = v / va * (1 + vb * lx);
      p.dbb = v * lx * lx;
      break;
    }
    case TapeOp::PowC:
    case TapeOp::PowInt:
      powerPartials(va, c, p);
      break;
    case TapeOp::Sqr:
      p.da = 2 * va;
      p.daa = 2;
      break;
    case TapeOp::Sqrt:
      p.da = 0.5 / v;
      p.daa = -0.25 / (v * va);
      break;
    case TapeOp::Abs:
      p.da = va > 0 ? 1 : (va < 0 ? -1 : 0);
      break;
    case TapeOp::Exp:
      p.da = v;
      p.daa = v;
      break;
    case TapeOp::Log:
      p.da = 1 / va;
      p.daa = -1 / (va * va);
      break;
    case TapeOp::Log10: {
      double k = std::log(10.0);
      p.da = 1 / (va * k);
      p.daa = -1 / (va * va * k);
      break;
    }
    case TapeOp::Sin:
      p.da = std::cos(va);
      p.daa = -v;
      break;
    case TapeOp::Cos:
      p.da = -std::sin(va);
      p.daa = -v;
      break;
    case TapeOp::Atan: {
      double q = 1 / (1 + va * va);
      p.da = q;
      p.daa = -2 * va * q * q;
      break;
    }
    case TapeOp::Tanh:
      p.da = 1 - v * v;
      p.daa = -2 * v * (1 - v * v);
      break;
    case TapeOp::Erf: {
      double density = std::exp(-0.5 * va * va) / std::sqrt(2 * 3.14159265358979323846);
      p.da = density;
      p.daa = -va * density;
      break;
    }
    case TapeOp::SignPow: {
      double ax = std::fabs(va);
      if (ax == 0) {
        p.da = c == 1 ? 1 : 0;
        break;
      }
      p.da = c * std::pow(ax, c - 1);
      p.daa = c * (c - 1) * (va < 0 ? -1 : 1) * std::pow(ax, c - 2);
      break;
    }
    case TapeOp::Min:
      (va <= vb ? p.da : p.db) = 1;
      break;
    case TapeOp::Max:
      (va >= vb ? p.da : p.db) = 1;
      break;
  }
  return p;
}

}  // namespace tarvelin::engine
