#pragma once
// Resolves the names of an executable statement against the symbols declared so far, and checks
// what the language requires before anything runs: the attribute fits the symbol, the index fits
// its domain, every set index is controlled by exactly one enclosing sum, loop, equation domain
// or indexed assignment, and variables appear by themselves only inside equations.
// Throws Diagnostic on the first fault of a statement.
#include <set>
#include <string>
#include <vector>

#include "engine/frontend/Ast.h"
#include "engine/frontend/Program.h"

namespace tarvelin::engine {

class Checker {
 public:
  explicit Checker(Program& program) : program_(program) {}

  void checkStatement(Stmt& stmt);
  // "Parameter report;" without data: its first use gives its dimension, over '*' domains.
  void leaveDimensionOpen(Symbol* parameter) { dimensionOpen_.insert(parameter); }

 private:
  struct Context {
    bool inEquation = false;
    bool inPut = false;
  };
  void checkEquationDef(Stmt& stmt);
  void checkLoop(Stmt& stmt);
  void checkFor(Stmt& stmt);
  void checkDisplay(Stmt& stmt);
  void checkExpr(Expr& expr, Context context);
  void checkCardOrOrd(Expr& expr);
  void checkSameAs(Expr& expr);
  void checkReduce(Expr& expr, Context context);
  void checkOperation(Expr& expr, Context context);
  void checkRef(Expr& expr, Context context, bool isTarget);
  void checkIndex(Expr& expr, Symbol& symbol, bool isTarget);
  void checkIndexOver(Expr& expr, Symbol& symbol, const std::vector<Symbol*>& sets, bool isTarget);
  void checkCallOfVariables(const Expr& expr) const;
  void checkAssignedSet(const Expr& target);
  static std::string domainText(const Symbol& symbol);  // "set 'i'", "sets 'i', 'j'"
  static std::string domainText(const std::vector<Symbol*>& domain);
  Symbol* lookup(const std::string& name, SourcePos pos) const;
  Symbol* controlSet(IndexArg& arg);  // resolves and pushes; caller pops
  bool isControlled(const Symbol* set) const;
  void checkBody(std::vector<std::unique_ptr<Stmt>>& body);
  [[noreturn]] void fail(SourcePos pos, std::string message) const;

  // Attributes (CheckerAttr.cpp)
  void resolveAttr(Expr& expr, Context context, bool isTarget);
  void resolveSetAttr(Expr& expr, Context context);
  void resolveVariableAttr(Expr& expr, Context context, bool isTarget);
  void resolveModelAttr(Expr& expr, bool isTarget);

  Program& program_;
  std::vector<Symbol*> controlled_;
  std::set<const Symbol*> dimensionOpen_;
};

// Adds a label to the '*' domain `k` of a parameter: its values keep their places and the new
// label's entries are 0. Returns the new flat position of each old one.
std::vector<std::size_t> addUniverseLabel(Symbol& symbol, std::size_t k, int label);
// How many values the symbol holds with one more label in its domain `k`.
double sizeWithOneMoreLabel(const Symbol& symbol, std::size_t k);

}  // namespace tarvelin::engine
