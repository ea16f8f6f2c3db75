#pragma once
// Compiles an equation's expression, with its sets bound, into a tape: sums are unrolled over
// their sets, and every part that does not involve a variable is folded to a constant.
#include "engine/evaluation/Evaluator.h"
#include "engine/evaluation/Tape.h"

namespace tarvelin::engine {

class TapeBuilder {
 public:
  TapeBuilder(Env& env, ColumnOf columnOf, Tape& tape)
      : env_(env), columnOf_(std::move(columnOf)), tape_(tape) {}

  // The node of the expression (a constant node when it has no variable).
  int build(const Expr& expr);
  // Reads this (scalar) variable as the constant 0: what is left of a row linear in it.
  void zeroVariable(const Symbol* variable) { zeroed_ = variable; }

 private:
  struct Built {
    int node = -1;  // -1: constant
    double value = 0;
  };
  Built visit(const Expr& expr);
  Built sum(const Expr& expr);
  Built product(const Expr& expr);
  Built reduce(const Expr& expr);
  Built call(const Expr& expr);
  Built power(const Expr& expr);
  int node(const Built& b) { return b.node >= 0 ? b.node : tape_.constant(b.value); }
  int column(Symbol* variable, int position);

  Env& env_;
  ColumnOf columnOf_;
  Tape& tape_;
  const Symbol* zeroed_ = nullptr;
};

}  // namespace tarvelin::engine
