#pragma once
// The parsed program: expressions and statements, with names resolved by the checker.
#include <memory>
#include <string>
#include <vector>

#include "engine/frontend/Functions.h"
#include "engine/frontend/Source.h"
#include "engine/frontend/Symbols.h"

namespace tarvelin::engine {

// Deepest nesting of parentheses, function calls, loops and operator chains that the engine
// accepts. The evaluators recurse over the tree, so this bounds their stack use.
constexpr int kMaxNesting = 100;

enum class ExprKind {
  Number,
  Ref,
  Neg,
  Sum,
  Product,
  Binary,
  Not,
  Call,
  Reduce,
  Dollar,
  Card,
  Ord,
  SameAs  // sameas(a, b): index holds the two sets or labels
};

enum class BinaryOp { Pow, Lt, Le, Gt, Ge, Eq, Ne, And, Or, Xor };
enum class ReduceOp { Sum, Prod, Smin, Smax };

// What a reference reads or writes.
enum class Attr {
  Value,  // a scalar or parameter value; a variable itself inside an equation
  Level,
  Lower,
  Upper,
  Fixed,
  Marginal,
  ModelStatus,
  SolverStatus,
  ObjectiveValue,
  IterationsUsed,
  SecondsUsed,
  Rows,
  Columns,
  IterationLimit,
  TimeLimit,
  FileAttr,     // .nw .nd .nr .nz .pw .lw .tw .ap: see fileAttr
  ModelOption,  // m.limrow, m.optfile, ...: kept, with no effect on the solve (name in fileAttr)
  Scale,        // x.scale, e.scale: accepted, always 1 (Ipopt scales by itself)
  Label,        // j.tl, in put statements only
  Member,       // a set read as a value, "s(i)" or "links(i,j)": 1 for a member, else 0
};

// One index of a reference: a set that runs (controlled), or a fixed label.
struct IndexArg {
  bool isLabel = false;
  std::string name;  // set name, or label text
  SourcePos pos;
  Symbol* set = nullptr;  // resolved controlling set (or alias)
  int position = -1;      // resolved label position in the domain
  int lag = 0;            // i+1: 1, i-2: -2 (a lead or lag over the set's order)
  bool circular = false;  // i++1, i--1: wraps around the set
  // Named inside a set run over, as i in "sum(arc(i,j), ...)": where i is already controlled,
  // the sum runs over j alone.
  bool fromMember = false;
};

struct Expr {
  ExprKind kind = ExprKind::Number;
  SourcePos pos;
  int depth = 1;
  bool hasVariable = false;  // refers to a variable itself (not an attribute)

  double number = 0;
  // Ref, Card, Ord, Reduce: the name written, its attribute and index
  std::string name;
  std::string attrName;
  SourcePos attrPos;
  std::vector<IndexArg> index;  // Ref: one per dimension; Reduce: the controlled set
  Symbol* symbol = nullptr;
  Attr attr = Attr::Value;
  std::string fileAttr;  // FileAttr, ModelOption: the attribute's name
  // operators
  BinaryOp binary = BinaryOp::Pow;
  Function function = Function::Sqr;
  ReduceOp reduce = ReduceOp::Sum;
  std::vector<std::unique_ptr<Expr>> args;
  std::vector<bool> inverse;        // Sum: subtract this term; Product: divide by it
  std::unique_ptr<Expr> condition;  // Reduce: domain condition
};

enum class StmtKind {
  Assign,
  EquationDef,
  Loop,
  Abort,
  Display,
  Option,
  Solve,
  Put,
  If,
  While,
  For,
  Repeat
};

struct PutItem {
  enum class Kind { Value, Text, Label, NewLine } kind = Kind::Value;
  std::unique_ptr<Expr> value;  // Value, Label (a Ref with Attr::Label)
  std::string text;
  int width = -1;     // -1: the file's default
  int decimals = -1;  // -1: the file's default
  SourcePos pos;
};

struct OptionSetting {
  std::string key;
  std::string value;  // lower-case name, or the number text
  double number = 0;
  bool isNumber = false;
  SourcePos pos;
};

struct Stmt {
  StmtKind kind = StmtKind::Assign;
  SourcePos pos;
  // Assign: target (a Ref), condition on the target, value.  EquationDef: lhs rel rhs.
  std::unique_ptr<Expr> target;
  std::unique_ptr<Expr> condition;
  std::unique_ptr<Expr> value;
  std::unique_ptr<Expr> lhs;
  std::unique_ptr<Expr> rhs;
  Relation relation = Relation::Eq;
  Symbol* symbol = nullptr;      // EquationDef: the equation; Solve: the model; Put: the file
  std::vector<IndexArg> domain;  // EquationDef, Loop: the controlled sets (Loop: at least one)
  bool hasDomain = false;
  std::vector<std::unique_ptr<Stmt>> body;  // Loop, While, For, Repeat; If: the else branch
  // If: each condition with its branch (if, then every elseif).
  std::vector<std::unique_ptr<Expr>> conditions;
  std::vector<std::vector<std::unique_ptr<Stmt>>> branches;
  // For: target (a scalar) runs from value to rhs, step lhs (null: 1); While: condition;
  // Repeat: condition ends the loop ("until").
  bool downTo = false;
  std::string text;                          // Abort
  std::vector<std::unique_ptr<Expr>> items;  // Display: references
  std::vector<std::string> texts;            // Display: quoted texts
  std::vector<OptionSetting> options;
  // Solve
  Symbol* objective = nullptr;
  bool maximize = false;
  std::string modelType;
  // Put
  std::vector<PutItem> putItems;
  bool close = false;
  bool toLog = false;  // put_utility 'log': the items go to the log as one line
};

}  // namespace tarvelin::engine
