#pragma once
// Evaluates expressions during execution, with the elements that enclosing loops, sums and
// indexed assignments have bound. Domain errors throw ExecError carrying the values involved.
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/frontend/Ast.h"
#include "engine/frontend/Program.h"

namespace tarvelin::engine {

struct ExecError {
  SourcePos pos;
  std::string message;
  bool isAbort = false;  // an abort statement, whose message is its text
};

// The sets being run and their current element positions.
struct Env {
  explicit Env(const SymbolTable& table)
      : symbols(table), position(static_cast<std::size_t>(table.count()), -1) {}
  const SymbolTable& symbols;
  std::vector<int> position;         // by symbol id; -1 when the set is not running
  std::vector<const Symbol*> loops;  // enclosing loops, outermost first
  // uniform() and normal() draw from this; "option seed" restarts it. Its numbers are this
  // engine's own, not GAMS's sequence.
  static constexpr unsigned kDefaultSeed = 3141;
  std::mt19937_64 random{kDefaultSeed};

  int positionOf(const IndexArg& arg) const {
    return arg.isLabel ? arg.position : position[static_cast<std::size_t>(arg.set->id)];
  }
  // "j = 7, k = 2": the current element of every enclosing loop.
  std::string loopElements() const;
};

// The scalar position a reference addresses (0 for a scalar symbol; -1 when a lead or lag
// goes past the end of the set).
int referencePosition(const Expr& ref, const Env& env);

double evaluate(const Expr& expr, Env& env);

// Whether the element a set reference addresses ("s(i)", "links(i,j)") is a member of the set.
bool isMember(const Expr& ref, const Env& env);

// The label an index stands for at this point: a running set's current element (after its lead
// or lag), or a quoted label; -1 when there is none.
int indexLabel(const IndexArg& arg, const Env& env);

// Applies one operator of the language to numbers, with its domain checks.
double applyBinary(BinaryOp op, double a, double b, SourcePos pos);
double applyFunction(Function f, std::span<const double> args, SourcePos pos);
double divide(double a, double b, SourcePos pos);

// Shortest text that gives the number back ("7", "0.25", "1e+19").
std::string formatNumber(double value);

// Reads a symbol's attribute at a position.
double readAttribute(const Symbol& symbol, Attr attr, const std::string& fileAttr,
                     std::size_t position);

}  // namespace tarvelin::engine
