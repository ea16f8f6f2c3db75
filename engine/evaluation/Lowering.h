#pragma once
// The lowering of expressions into flat programs of the operations of Operations.h over points.
// An expression with variables, its sets bound, has its sums over sets unrolled and its
// conditions decided, and each part without variables becomes a leaf (a constant, or data: a
// value per point, from the compiled assignments or the interpreter). Two programs consume it:
// - a tape per equation instance (Tape.h): one point, whose sets the caller bound. Its constants
//   are folded (a sum's constant terms added first, a product's factors multiplied first), which
//   saves operations at every evaluation of the instance;
// - a set program over the points of a PointSet (SetProgram.h), the Jacobian rows of a
//   least-squares fit. Each data part is a node of its own, in the order the source writes it,
//   since the data is computed once and folding would only move the arithmetic's rounding.
// A part without variables over the points of a statement's sets (lowerData) is lowered exactly
// as the interpreter computes it, for the compiled assignments (SetExpression.h), which are
// also what computes the data of the set programs.
#include <stdexcept>
#include <vector>

#include "engine/evaluation/Evaluator.h"
#include "engine/evaluation/Tape.h"

namespace tarvelin::engine {

// Whether expr reads the current element of any of the sets (a reference indexed by one, its
// ord, a condition on it).
bool dependsOnSets(const Expr& expr, const std::vector<const Symbol*>& sets);
// Whether expr draws from the random generator (uniform, normal): it may not be evaluated
// fewer or more times than the language says.
bool drawsRandom(const Expr& expr);

// The elements bound at each point: positions[p * sets.size() + k] for set sets[k].
struct PointSet {
  std::vector<const Symbol*> sets;
  std::vector<int> positions;
  std::size_t size = 1;

  void bind(std::size_t point, Env& env) const;
  void unbind(Env& env) const;
};

// Thrown while lowering over points when an expression's shape differs between points (a
// condition that holds at some points only, an exponent that varies, a lead past the set's end):
// such an expression is lowered per point, into tapes, instead.
struct NotUniformOverPoints : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a lowering stores its operations, and how: equal operations on equal operands may be
// stored once, and the node's index comes back.
class LoweredProgram {
 public:
  virtual int constant(double value) = 0;
  // A value per point.
  virtual int data(std::vector<double> values) = 0;
  // A column per point, or one column read at every point.
  virtual int variable(std::vector<int> columns) = 0;
  virtual int operation(Operation op, int a, int b = -1, double c = 0) = 0;

 protected:
  ~LoweredProgram() = default;
};

class Lowering {
 public:
  // One equation instance; the caller bound its sets.
  Lowering(Env& env, const ColumnOf& columnOf, LoweredProgram& out)
      : env_(env), columnOf_(columnOf), out_(out) {}
  // All the points of a set; the lowering binds them.
  Lowering(Env& env, const PointSet& points, const ColumnOf& columnOf, LoweredProgram& out)
      : env_(env), points_(&points), columnOf_(columnOf), out_(out) {}

  // The node of the expression's value.
  int lower(const Expr& expr) { return node(visit(expr)); }
  // Reads this (scalar) variable as the constant 0: what is left of a row linear in it.
  void zeroVariable(const Symbol* variable) { zeroed_ = variable; }

 private:
  // A lowered part: a node, or (for one instance) a constant not yet stored.
  struct Part {
    int node = -1;
    double value = 0;
  };
  bool foldsConstants() const { return points_ == nullptr; }
  Part constantPart(double value) {
    return foldsConstants() ? Part{-1, value} : Part{out_.constant(value), 0};
  }
  int node(const Part& part) { return part.node >= 0 ? part.node : out_.constant(part.value); }

  Part visit(const Expr& expr);
  Part dataPart(const Expr& expr);
  Part variable(const Expr& expr);
  Part sum(const Expr& expr);
  Part product(const Expr& expr);
  Part reduce(const Expr& expr);
  Part call(const Expr& expr);
  Part power(const Expr& base, const Expr& exponent);
  // The value of a part without variables at every point.
  std::vector<double> valuesAtPoints(const Expr& expr);
  // The value of a part without variables, the same at every point (or NotUniformOverPoints).
  double uniformValue(const Expr& expr, const char* varies);
  bool holds(const Expr& condition);

  Env& env_;
  const PointSet* points_ = nullptr;  // null: one instance
  const ColumnOf& columnOf_;
  LoweredProgram& out_;
  const Symbol* zeroed_ = nullptr;
};

// Where a part without variables is stored: each method gives the new operation's index, or -1
// when the program cannot hold it (and only the interpreter can run the expression).
class LoweredData {
 public:
  // The sets whose elements differ between the points.
  virtual const std::vector<const Symbol*>& sets() const = 0;
  virtual int constant(double value) = 0;
  // A part the same at every point, evaluated once per run.
  virtual int invariant(const Expr& expr) = 0;
  // A parameter's value or a variable's attribute at each point.
  virtual int load(const Expr& ref) = 0;
  virtual int ord(const Symbol* set) = 0;
  virtual int operation(Operation op, int a, int b = -1) = 0;
  // A comparison, a logical operation or a power, as the interpreter computes it.
  virtual int binary(const Expr& expr, int a, int b) = 0;
  virtual int logicalNot(int a) = 0;
  virtual int select(int value, int condition) = 0;
  virtual int ifThen(int condition, int then, int otherwise) = 0;
  // A function with further arguments (min, max, mod, round, ...), through the interpreter's.
  virtual int call(const Expr& expr, std::vector<int> args) = 0;

 protected:
  ~LoweredData() = default;
};

// Lowers a part without variables as the interpreter computes it (sums from 0, term by term);
// -1 where only the interpreter can run it (sums over sets, sameas, random draws, ...).
int lowerData(const Expr& expr, LoweredData& out);

// Lowers an expression of one equation instance (its sets bound by the caller) into the tape;
// the node of its value.
int lowerToTape(const Expr& expr, Env& env, const ColumnOf& columnOf, Tape& tape,
                const Symbol* zeroed = nullptr);

}  // namespace tarvelin::engine
