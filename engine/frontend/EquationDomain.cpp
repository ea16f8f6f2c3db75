// Equations defined over another domain than the one declared, written by the parser over the
// declared one, so that nothing after it meets them:
//   a shifted domain: "e(i+1).. x(i+1) =e= x(i) + d(i);" has the row e(i+1) for every i whose
//   i+1 exists, the same rows as "e(i)$i(i-1).. x(i) =e= x(i-1) + d(i-1);"
//   a subset of it: "e(s).. x(s) =l= 1;" over i is "e(i)$s(i).. x(i) =l= 1;".
#include "engine/frontend/Parser.h"

namespace tarvelin::engine {
namespace {

struct Shift {
  std::string set;  // the name written in the domain
  int lag = 0;      // as written: e(i+1) is 1
  bool circular = false;
};

void shiftBack(Expr& e, const Shift& shift) {
  if (e.kind == ExprKind::Ord || e.kind == ExprKind::Card) {
    if (!e.index.empty() && e.index[0].name == shift.set && e.kind == ExprKind::Ord) {
      throw Diagnostic{e.pos, "ord(" + shift.set +
                                  ") in an equation defined over a shifted domain is not "
                                  "supported by this engine"};
    }
  } else if (e.kind != ExprKind::Reduce) {
    // A sum's own index names the sets it runs over; they are not references to shift.
    for (IndexArg& arg : e.index) {
      if (arg.isLabel || arg.name != shift.set) continue;
      if (arg.lag == 0) arg.circular = shift.circular;
      arg.lag -= shift.lag;
    }
  }
  for (auto& arg : e.args) {
    if (arg) shiftBack(*arg, shift);
  }
  if (e.condition) shiftBack(*e.condition, shift);
}

void rename(Expr& e, const std::string& from, const std::string& to) {
  for (IndexArg& arg : e.index) {
    if (!arg.isLabel && arg.name == from) arg.name = to;
  }
  if ((e.kind == ExprKind::Ord || e.kind == ExprKind::Card) && e.name == from) {
    // ord and card of the subset are not those of the declared domain.
    throw Diagnostic{e.pos, "ord or card of '" + from +
                                "' in an equation defined over a subset of its domain is not "
                                "supported by this engine"};
  }
  for (auto& arg : e.args) {
    if (arg) rename(*arg, from, to);
  }
  if (e.condition) rename(*e.condition, from, to);
}

// "s(i)": whether the set s holds the element i runs over.
std::unique_ptr<Expr> memberOf(const std::string& set, const std::string& index, SourcePos pos,
                               int lag) {
  auto member = std::make_unique<Expr>();
  member->kind = ExprKind::Ref;
  member->pos = pos;
  member->name = set;
  IndexArg arg;
  arg.name = index;
  arg.pos = pos;
  arg.lag = lag;
  member->index.push_back(arg);
  return member;
}

}  // namespace

void subsetEquationDomain(Stmt& stmt, const SymbolTable& symbols) {
  const Symbol& equation = *stmt.symbol;
  for (std::size_t k = 0; k < stmt.domain.size() && k < equation.domain.size(); ++k) {
    IndexArg& arg = stmt.domain[k];
    const Symbol* set = symbols.find(arg.name);
    const Symbol* declared = equation.domain[k];
    if (!set || set->kind != SymbolKind::Set || set->root() == declared || declared->universe ||
        set->root()->domain.size() > 1 || !fitsDomain(*set, *declared)) {
      continue;  // the checker says what is wrong, if anything
    }
    std::string subset = arg.name;
    for (Expr* part : {stmt.lhs.get(), stmt.rhs.get(), stmt.condition.get()}) {
      if (part) rename(*part, subset, declared->name);
    }
    arg.name = declared->name;
    stmt.condition =
        bothConditions(memberOf(subset, arg.name, arg.pos, 0), std::move(stmt.condition));
  }
}

void unshiftEquationDomain(Stmt& stmt) {
  for (IndexArg& arg : stmt.domain) {
    if (arg.lag == 0) continue;
    Shift shift{arg.name, arg.lag, arg.circular};
    arg.lag = 0;
    arg.circular = false;
    for (Expr* part : {stmt.lhs.get(), stmt.rhs.get(), stmt.condition.get()}) {
      if (part) shiftBack(*part, shift);
    }
    if (shift.circular) continue;
    // The row exists where the shifted element does: i(i-1) for e(i+1).
    stmt.condition = bothConditions(memberOf(shift.set, shift.set, arg.pos, -shift.lag),
                                    std::move(stmt.condition));
  }
}

}  // namespace tarvelin::engine
