#pragma once
// Expressions over sets lowered once (lowerData, Lowering.h) into a flat list of operations and
// run over blocks of points, each operation over a block in a tight loop, instead of walking the
// expression tree at every point: assignments such as `w(j) = 2*pi*f(j)`, and the data parts of a
// solve's set programs. They compute exactly what the interpreter computes (the same operations in
// the same order, through the same functions) and leave the reporting of errors to it: where any
// point meets a domain error or a value that is not a number, they say so and the caller runs the
// interpreter instead, which reports the error as always. For an assignment that is sound because
// only assignments whose target symbol appears nowhere in their value or condition are compiled,
// so the interpreter's run assigns the same values up to the error.
#include <memory>
#include <vector>

#include "engine/evaluation/Evaluator.h"
#include "engine/evaluation/Lowering.h"
#include "engine/evaluation/Operations.h"
#include "engine/frontend/Ast.h"

namespace tarvelin::engine {

class SetExpression {
 public:
  // The compiled statement, or null when it has a form only the interpreter runs (leads and
  // lags, subsets, sums over the assigned sets, random draws, a target read on the right, ...).
  // `sets` are the sets the statement runs itself (no enclosing loop runs them), first
  // outermost; their points are taken in that order.
  static std::unique_ptr<SetExpression> compile(const Stmt& stmt,
                                                const std::vector<const Symbol*>& sets,
                                                const Env& env);

  // Assigns at every point. False when some point needs the interpreter (see above).
  bool run(Env& env);

  // A value alone, over points given by the caller; null as for a statement.
  static std::unique_ptr<SetExpression> compile(const Expr& value,
                                                const std::vector<const Symbol*>& sets,
                                                const Env& env);
  // The value at each point: positions[p * sets.size() + k] is the position of set k at point
  // p. False when some point needs the interpreter.
  bool evaluate(Env& env, const int* positions, std::size_t points, double* out);

  const std::vector<const Symbol*>& sets() const { return sets_; }

 private:
  // The data-only kinds; arithmetic and the functions of one argument are operations of the
  // shared table (Operations.h), run over a block as the set programs run them.
  enum class OpKind { Const, Invariant, Load, Ord, Operation, Binary, Not, Call, Select, IfThen };
  // One index of a reference: a fixed label position, the element of an enclosing loop, or one
  // of the statement's sets; times the product of the sizes of the dimensions after it.
  struct IndexTerm {
    int labelPosition = -1;           // >= 0: a fixed label
    const Symbol* loopSet = nullptr;  // an enclosing loop's set
    int set = -1;                     // one of sets_
    std::size_t multiplier = 1;
  };
  struct Load {
    Symbol* symbol = nullptr;
    int field = 0;  // Variable: 0 level, 1 lower, 2 upper, 3 marginal
    std::vector<IndexTerm> terms;
    // Resolved at the start of each run:
    double* base = nullptr;
    std::size_t elementStride = 1;
    std::size_t fixed = 0;
    std::vector<std::size_t> strides;  // per set of sets_
  };
  struct Op {
    OpKind kind = OpKind::Const;
    Operation operation = Operation::Const;  // OpKind::Operation
    int a = -1;
    int b = -1;
    int c = -1;
    std::vector<int> args;       // Call
    double value = 0;            // Const; Invariant: filled at each run
    const Expr* expr = nullptr;  // Invariant: evaluated once per run; Binary, Call: the node
    int load = -1;               // Load: into loads_
    int set = -1;                // Ord: one of sets_
  };

  class Store;

  void resolve(Load& load, const Env& env) const;
  // The constants and the parts the same at every point, and where the references read.
  bool start(Env& env);
  // Evaluates the block's operations; false at a domain error or a value that is not a number.
  bool evaluateBlock(std::size_t count);
  bool evaluateOperations(std::size_t count);
  // One operation over the block: a reference's values, a function's (false outside its domain).
  void loadBlock(const Load& load, std::size_t count, double* out) const;
  bool callBlock(const Op& op, std::size_t count, double* out) const;

  std::vector<const Symbol*> sets_;
  std::vector<std::size_t> sizes_;
  std::vector<Op> ops_;
  std::vector<Load> loads_;
  Load target_;
  Attr targetAttr_ = Attr::Value;
  int value_ = -1;
  int condition_ = -1;
  std::vector<double> work_;                         // work_[op * kPointBlock + k]
  std::vector<std::vector<std::size_t>> positions_;  // per set: its position at each point
};

}  // namespace tarvelin::engine
