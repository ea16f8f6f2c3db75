// The attributes of a reference (x.l, m.modelstat, f.nw, ...): which the symbol's kind has, and
// which may be assigned.
#include <map>
#include <set>

#include "engine/frontend/Checker.h"

namespace tarvelin::engine {
namespace {

// The names after the dot that a variable accepts, mapped to the attribute stored on the
// reference. The table is a function-local static, so it is built once, on first use.
const std::map<std::string, Attr>& variableAttrs() {
  static const std::map<std::string, Attr> attrs = {{"l", Attr::Level},    {"lo", Attr::Lower},
                                                    {"up", Attr::Upper},   {"fx", Attr::Fixed},
                                                    {"m", Attr::Marginal}, {"scale", Attr::Scale}};
  return attrs;
}

// The model attributes known by name. Of these, resolveModelAttr lets only iterlim and reslim be
// assigned; the rest may only be read.
const std::map<std::string, Attr>& modelAttrs() {
  static const std::map<std::string, Attr> attrs = {
      {"modelstat", Attr::ModelStatus}, {"solvestat", Attr::SolverStatus},
      {"objval", Attr::ObjectiveValue}, {"iterusd", Attr::IterationsUsed},
      {"resusd", Attr::SecondsUsed},    {"numequ", Attr::Rows},
      {"numvar", Attr::Columns},        {"iterlim", Attr::IterationLimit},
      {"reslim", Attr::TimeLimit}};
  return attrs;
}

// Model attributes that steer listings or other solvers: accepted and kept, with no effect on
// what Ipopt computes.
bool isModelOption(const std::string& name) {
  static const std::set<std::string> names = {
      "limrow",    "limcol",    "solprint", "sysout",   "optfile",  "scaleopt",  "workfactor",
      "workspace", "holdfixed", "tolproj",  "dictfile", "threads",  "optcr",     "optca",
      "nodlim",    "domlim",    "bratio",   "cheat",    "cutoff",   "trylinear", "solvelink",
      "savepoint", "prioropt",  "integer1", "integer2", "integer3", "integer4",  "integer5"};
  return names.count(name) != 0;
}

// Every accepted file attribute resolves to the same Attr::FileAttr, so the caller also keeps the
// written name in expr.fileAttr to tell them apart.
bool isFileAttr(const std::string& name) {
  return name == "nw" || name == "nd" || name == "nr" || name == "nz" || name == "pw" ||
         name == "lw" || name == "tw" || name == "ap";
}

}  // namespace

// Sets expr.attr from the symbol's kind and the written attribute name, which is empty when none
// is written, or throws through fail. isTarget is true when the reference is assigned to. The
// error points at the attribute, or at the reference itself when no attribute was written.
void Checker::resolveAttr(Expr& expr, Context context, bool isTarget) {
  Symbol& symbol = *expr.symbol;
  const std::string& a = expr.attrName;
  switch (symbol.kind) {
    case SymbolKind::Set:
      return resolveSetAttr(expr, context);
    case SymbolKind::Parameter:
      // A parameter takes no attribute at all: a bare reference reads its value, and any suffix
      // fails.
      if (!a.empty()) {
        fail(expr.attrPos, "parameter '" + symbol.name + "' has no attribute '." + a + "'");
      }
      expr.attr = Attr::Value;
      return;
    case SymbolKind::Variable:
      return resolveVariableAttr(expr, context, isTarget);
    case SymbolKind::Equation:
      // An equation's .scale may be read or assigned. Its .l and .m may only be read, so "e.l = 1"
      // fails, and so does a bare equation name.
      if (a == "scale") {
        expr.attr = Attr::Scale;
      } else if (a == "l" && !isTarget) {
        expr.attr = Attr::Level;
      } else if (a == "m" && !isTarget) {
        expr.attr = Attr::Marginal;
      } else {
        fail(a.empty() ? expr.pos : expr.attrPos,
             "equation '" + symbol.name + "' can be read only as .l or .m outside its definition");
      }
      return;
    case SymbolKind::Model:
      return resolveModelAttr(expr, isTarget);
    case SymbolKind::File:
      if (!isFileAttr(a)) {
        fail(a.empty() ? expr.pos : expr.attrPos,
             "file '" + symbol.name + "' needs an attribute: .nw .nd .nr .nz .pw .lw .tw .ap");
      }
      expr.attr = Attr::FileAttr;
      expr.fileAttr = a;
      return;
  }
}

void Checker::resolveSetAttr(Expr& expr, Context context) {
  const std::string& a = expr.attrName;
  // .tl resolves only inside a put statement. Anywhere else it falls through to the failure below.
  if (a == "tl" && context.inPut) {
    expr.attr = Attr::Label;
    return;
  }
  // An indexed set with no attribute, such as s(i) in a condition, tests membership. A bare s
  // fails.
  if (a.empty() && !expr.index.empty()) {
    expr.attr = Attr::Member;
    return;
  }
  fail(a.empty() ? expr.pos : expr.attrPos,
       a.empty() ? "set '" + expr.symbol->name + "' cannot be used as a value"
                 : "attribute '." + a + "' of set '" + expr.symbol->name +
                       "' is not supported here (.tl in put statements)");
}

void Checker::resolveVariableAttr(Expr& expr, Context context, bool isTarget) {
  const std::string& a = expr.attrName;
  // Under $onDotL, which the program records per source line, a bare variable outside an equation
  // reads its level.
  if (a.empty() && !context.inEquation && program_.dotLAt(expr.pos.line)) {
    expr.attr = Attr::Level;  // $onDotL: the level, as if written x.l
    return;
  }
  // Inside an equation, a bare variable stands for the unknown itself. hasVariable marks the
  // reference so that later checks can tell it apart from data.
  if (a.empty()) {
    if (!context.inEquation) {
      fail(expr.pos,
           "variable '" + expr.symbol->name + "' needs an attribute here (.l, .lo, .up or .fx)");
    }
    expr.attr = Attr::Value;
    expr.hasVariable = true;
    return;
  }
  auto it = variableAttrs().find(a);
  if (it == variableAttrs().end()) {
    fail(expr.attrPos, "variable attribute '." + a + "' is not supported by this engine");
  }
  // .fx is accepted only as a target; reading it fails.
  if (it->second == Attr::Fixed && !isTarget) fail(expr.attrPos, "'.fx' can only be assigned");
  expr.attr = it->second;
}

void Checker::resolveModelAttr(Expr& expr, bool isTarget) {
  const std::string& a = expr.attrName;
  // Options are checked before the attribute table and are accepted both for reading and for
  // assignment. Because they share one Attr, the option's name is stored in fileAttr.
  if (isModelOption(a)) {
    expr.attr = Attr::ModelOption;
    expr.fileAttr = a;
    return;
  }
  auto it = modelAttrs().find(a);
  if (it == modelAttrs().end()) {
    fail(a.empty() ? expr.pos : expr.attrPos,
         "model '" + expr.symbol->name +
             "' needs an attribute such as .modelstat, .solvestat or .objval");
  }
  // Of the named attributes, only the two limits may be assigned, so "m.objval = 0" fails here.
  if (isTarget && it->second != Attr::IterationLimit && it->second != Attr::TimeLimit) {
    fail(expr.attrPos, "model attribute '." + a + "' is set by the solve and cannot be assigned");
  }
  expr.attr = it->second;
}

}  // namespace tarvelin::engine
