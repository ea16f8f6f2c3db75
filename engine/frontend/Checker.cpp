/*
 * Checks the parsed program statement by statement: it binds each reference to its symbol,
 * attribute and index positions, and throws a Diagnostic for whatever the engine cannot run. The
 * shared state is controlled_, a stack of the sets that are controlled at the current point.
 * Loops, sums, equation domains and indexed assignment targets push sets onto it, and each
 * statement or reduction trims it back to the depth it had on entry. checkExpr works bottom-up and
 * sets hasVariable on each expression, which later checks use to refuse conditions, comparisons
 * and calls on variables. Sums over a set of tuples whose first set is already controlled are
 * rewritten in place before they are checked.
 */
#include "engine/frontend/Checker.h"

#include <algorithm>

namespace tarvelin::engine {
namespace {

// "sum(arc(i,j), ...)" where i is already controlled: no run over i, only the condition on the
// element at hand; where it fails, the operation's empty value.
void reduceOverElementAtHand(Expr& expr) {
  // The body is moved out first because clearing args would destroy it; the same Expr node is then
  // rebuilt in place and keeps its pos.
  std::unique_ptr<Expr> body = std::move(expr.args[0]);
  expr.args.clear();
  expr.index.clear();
  // With no condition, the element at hand always counts, so a one-term Sum with inverse false
  // yields just the body's value.
  if (!expr.condition) {
    expr.kind = ExprKind::Sum;
    expr.args.push_back(std::move(body));
    expr.inverse.assign(1, false);
  } else if (expr.reduce == ReduceOp::Sum) {
    // For a sum the condition becomes a dollar: args[0] is the body and args[1] is the condition,
    // the layout that checkOperation tests.
    expr.kind = ExprKind::Dollar;
    expr.args.push_back(std::move(body));
    expr.args.push_back(std::move(expr.condition));
  } else {
    // For prod, smin and smax the empty value is written out: 1, kInf or -kInf, used as the third
    // argument of ifThen.
    auto empty = std::make_unique<Expr>();
    empty->pos = expr.pos;
    empty->number = expr.reduce == ReduceOp::Prod   ? 1.0
                    : expr.reduce == ReduceOp::Smin ? kInf
                                                    : -kInf;
    // The condition goes first because checkCallOfVariables requires argument 0 of ifThen to be
    // constant. The name is set as well because its messages are built from expr.name.
    expr.kind = ExprKind::Call;
    expr.function = Function::IfThen;
    expr.name = "ifThen";
    expr.args.push_back(std::move(expr.condition));
    expr.args.push_back(std::move(body));
    expr.args.push_back(std::move(empty));
  }
}

}  // namespace

// Every failed check throws, so code after a fail call runs only when the check passed.
void Checker::fail(SourcePos pos, std::string message) const {
  throw Diagnostic{pos, std::move(message)};
}

// Never returns null: an unknown name throws.
Symbol* Checker::lookup(const std::string& name, SourcePos pos) const {
  Symbol* symbol = program_.symbols.find(name);
  if (!symbol) fail(pos, "unknown symbol '" + name + "'");
  return symbol;
}

// Compares pointers, so an alias and the set it names count as different entries.
bool Checker::isControlled(const Symbol* set) const {
  return std::find(controlled_.begin(), controlled_.end(), set) != controlled_.end();
}

// Refuses a set of tuples named alone, and refuses a set that is already controlled, so sum(i,
// sum(i, ...)) fails at the inner i.
Symbol* Checker::controlSet(IndexArg& arg) {
  Symbol* set = lookup(arg.name, arg.pos);
  if (set->kind != SymbolKind::Set) fail(arg.pos, "'" + set->name + "' is not a set");
  if (set->root()->domain.size() > 1) {
    fail(arg.pos, "set of tuples '" + set->name + "' is run over with its sets named, as in " +
                      set->name + "(i,j)");
  }
  if (isControlled(set)) fail(arg.pos, "set '" + set->name + "' is already controlled here");
  arg.set = set;
  controlled_.push_back(set);
  return set;
}

void Checker::checkBody(std::vector<std::unique_ptr<Stmt>>& body) {
  for (auto& stmt : body) checkStatement(*stmt);
}

void Checker::checkStatement(Stmt& stmt) {
  std::size_t mark = controlled_.size();
  switch (stmt.kind) {
    case StmtKind::Assign: {
      // The target is checked first, with isTarget true, so that its sets are pushed before the
      // condition and value are checked. For example, in a(i) = b(i) the set i is controlled on
      // the right-hand side.
      checkRef(*stmt.target, {}, true);
      if (stmt.condition) checkExpr(*stmt.condition, {});
      checkExpr(*stmt.value, {});
      break;
    }
    case StmtKind::EquationDef:
      checkEquationDef(stmt);
      break;
    case StmtKind::Loop:
      checkLoop(stmt);
      break;
    case StmtKind::Abort:
      if (stmt.condition) checkExpr(*stmt.condition, {});
      break;
    case StmtKind::If:
      for (auto& condition : stmt.conditions) checkExpr(*condition, {});
      for (auto& branch : stmt.branches) checkBody(branch);
      checkBody(stmt.body);
      break;
    case StmtKind::While:
    case StmtKind::Repeat:
      checkExpr(*stmt.condition, {});
      checkBody(stmt.body);
      break;
    case StmtKind::For:
      checkFor(stmt);
      break;
    case StmtKind::Display:
      checkDisplay(stmt);
      break;
    // Option and solve statements hold nothing to resolve here.
    case StmtKind::Option:
    case StmtKind::Solve:
      break;
    case StmtKind::Put: {
      // Items are checked with inPut set, the context in which Attr::Label references are allowed.
      Context context;
      context.inPut = true;
      for (auto& item : stmt.putItems) {
        if (item.value) checkExpr(*item.value, context);
      }
      break;
    }
  }
  controlled_.resize(mark);
}

void Checker::checkEquationDef(Stmt& stmt) {
  Symbol& eq = *stmt.symbol;
  if (eq.definition) {
    fail(stmt.pos, "equation '" + eq.name + "' is already defined (line " +
                       std::to_string(eq.definition->pos.line) + ")");
  }
  // The number of index sets must match the declaration; a scalar equation takes none.
  if (stmt.domain.size() != eq.domain.size()) {
    fail(stmt.pos, eq.indexed() ? "equation '" + eq.name + "' is declared over " + domainText(eq) +
                                      " and must be defined over it"
                                : "equation '" + eq.name + "' is scalar and takes no index");
  }
  for (std::size_t k = 0; k < stmt.domain.size(); ++k) {
    // Each set is controlled, and its root() must be exactly the declared domain set at that
    // position.
    Symbol* set = controlSet(stmt.domain[k]);
    if (set->root() != eq.domain[k]) {
      fail(stmt.domain[k].pos, "set '" + set->name + "' is not the domain of '" + eq.name +
                                   "' (declared over " + domainText(eq) + ")");
    }
  }
  // The condition is checked with an empty context, after the domain sets are controlled, so that
  // it may name them.
  if (stmt.condition) checkExpr(*stmt.condition, {});
  Context context;
  context.inEquation = true;
  checkExpr(*stmt.lhs, context);
  checkExpr(*stmt.rhs, context);
  // hasVariable is known only after checkExpr has run, so this test must follow it.
  if (stmt.condition && stmt.condition->hasVariable) {
    fail(stmt.condition->pos, "a condition cannot depend on a variable (use its level .l)");
  }
}

void Checker::checkLoop(Stmt& stmt) {
  // "loop(arc(i,j), ...)" inside a loop over i runs over j alone.
  std::erase_if(stmt.domain, [&](const IndexArg& arg) {
    if (!arg.fromMember) return false;
    Symbol* set = program_.symbols.find(arg.name);
    return set && isControlled(set);
  });
  for (IndexArg& arg : stmt.domain) controlSet(arg);
  if (stmt.condition) checkExpr(*stmt.condition, {});
  checkBody(stmt.body);
}

void Checker::checkFor(Stmt& stmt) {
  Expr& target = *stmt.target;
  target.symbol = lookup(target.name, target.pos);
  // The counter must be a scalar parameter written bare, with no index and no attribute.
  if (target.symbol->kind != SymbolKind::Parameter || target.symbol->indexed() ||
      !target.index.empty() || !target.attrName.empty()) {
    fail(target.pos, "a for statement counts with a scalar parameter");
  }
  checkExpr(*stmt.value, {});
  checkExpr(*stmt.rhs, {});
  if (stmt.lhs) checkExpr(*stmt.lhs, {});
  checkBody(stmt.body);
}

void Checker::checkDisplay(Stmt& stmt) {
  for (auto& item : stmt.items) {
    if (!item) continue;
    Symbol* symbol = lookup(item->name, item->pos);
    item->symbol = symbol;
    if (!item->index.empty()) fail(item->index[0].pos, "display shows whole symbols");
    if (!item->attrName.empty()) {
      // Sets and parameters have no attributes to display, while models and files can be displayed
      // only through one.
      if (symbol->kind == SymbolKind::Set || symbol->kind == SymbolKind::Parameter) {
        fail(item->attrPos, std::string(symbolKindName(symbol->kind)) + " '" + symbol->name +
                                "' has no attribute '." + item->attrName + "'");
      }
      resolveAttr(*item, {}, false);
    } else if (symbol->kind == SymbolKind::Model || symbol->kind == SymbolKind::File) {
      fail(item->pos, "display a model or file through an attribute, such as '" + symbol->name +
                          (symbol->kind == SymbolKind::Model ? ".modelstat'" : ".nw'"));
    }
  }
}

std::string Checker::domainText(const std::vector<Symbol*>& domain) {
  std::string out;
  // For example, {i, j} gives "sets 'i', 'j'", and {i} gives "set 'i'".
  for (const Symbol* set : domain) out += (out.empty() ? "'" : ", '") + set->name + "'";
  return (domain.size() == 1 ? "set " : "sets ") + out;
}

std::string Checker::domainText(const Symbol& symbol) {
  return domainText(symbol.domain);
}

void Checker::checkIndex(Expr& expr, Symbol& symbol, bool isTarget) {
  // A set used as a value is indexed over the domain from setDomain, or over its own root when
  // that is empty.
  if (expr.attr == Attr::Member) {
    // A set read as a value: its index runs over the set's domain, or over the set itself.
    std::vector<Symbol*> domain = setDomain(symbol);
    if (domain.empty()) domain.push_back(symbol.root());
    checkIndexOver(expr, symbol, domain, isTarget);
    return;
  }
  // erase returns 1 only on the first use, so every later use is checked against the domain built
  // here. Each index gets a new universe set whose key "*N" is unique, taken from the symbol
  // count.
  if (dimensionOpen_.erase(&symbol) != 0) {
    // Its first use gives its dimension, a '*' domain for each index.
    for (std::size_t k = 0; k < expr.index.size(); ++k) {
      Symbol* labels =
          program_.symbols.add(SymbolKind::Set, "*", "*" + std::to_string(program_.symbols.count()),
                               expr.index[k].pos.line);
      labels->universe = true;
      symbol.domain.push_back(labels);
    }
    if (!expr.index.empty()) symbol.values.clear();
  }
  bool indexed = symbol.kind == SymbolKind::Set || symbol.indexed();
  // A set used as a value, as in j.tl, takes no index and must be controlled.
  if (symbol.kind == SymbolKind::Set) {
    // j.tl: the set itself is the index.
    if (!expr.index.empty()) fail(expr.index[0].pos, "'" + symbol.name + "' takes no index here");
    if (!isControlled(&symbol)) {
      fail(expr.pos, "set '" + symbol.name + "' is not controlled here (use it inside a loop)");
    }
    return;
  }
  // A scalar symbol, or a file attribute, accepts no index.
  if (!indexed || expr.attr == Attr::FileAttr) {
    if (!expr.index.empty()) {
      fail(expr.index[0].pos, "'" + symbol.name + "' is scalar and takes no index");
    }
    return;
  }
  checkIndexOver(expr, symbol, symbol.domain, isTarget);
}

void Checker::checkIndexOver(Expr& expr, Symbol& symbol, const std::vector<Symbol*>& sets,
                             bool isTarget) {
  // The error points at the first index, or at the name when no index was written.
  if (expr.index.size() != sets.size()) {
    fail(expr.index.empty() ? expr.pos : expr.index[0].pos,
         "'" + symbol.name + "' is indexed over " + domainText(sets) + " and needs " +
             std::to_string(sets.size()) + (sets.size() == 1 ? " index" : " indices"));
  }
  for (std::size_t k = 0; k < expr.index.size(); ++k) {
    IndexArg& arg = expr.index[k];
    const Symbol& domain = *sets[k];
    if (arg.isLabel) {
      // A negative id means the label was never interned, so it cannot be in any domain.
      int id = program_.symbols.labels().find(arg.name);
      auto it = id < 0 ? domain.positions.end() : domain.positions.find(id);
      // Over '*', a missing label read as a value gets position -1. A target grows the domain
      // instead, after a size check: for a 3×4 symbol growing dimension 1, the check is 3×5 = 15
      // against maxSymbolValues.
      if (it == domain.positions.end() && domain.universe) {
        // Over '*' a label the data did not give reads 0, as any entry without data; an
        // assignment to it adds it to the labels.
        if (!isTarget) {
          arg.position = -1;
          continue;
        }
        if (sizeWithOneMoreLabel(symbol, k) >
            static_cast<double>(program_.limits.maxSymbolValues)) {
          fail(arg.pos, "'" + symbol.name + "' would hold more than " +
                            std::to_string(program_.limits.maxSymbolValues) + " values");
        }
        addUniverseLabel(symbol, k, program_.symbols.labels().intern(arg.name));
        // Looked up again because addUniverseLabel has changed the domain's positions.
        it = domain.positions.find(program_.symbols.labels().find(arg.name));
      }
      if (it == domain.positions.end()) {
        fail(arg.pos, "'" + arg.name + "' is not an element of set '" + domain.name + "'");
      }
      arg.position = it->second;
      continue;
    }
    Symbol* set = lookup(arg.name, arg.pos);
    if (set->kind != SymbolKind::Set) fail(arg.pos, "'" + set->name + "' is not a set");
    if (domain.universe && isTarget) {
      fail(arg.pos, "assigning to '" + symbol.name +
                        "' over its '*' domain through a set is not supported by this engine");
    }
    // A set that fails fitsDomain for this position is refused.
    if (!fitsDomain(*set, domain)) {
      fail(arg.pos, "set '" + set->name + "' is not the domain of '" + symbol.name +
                        "' (declared over " + domainText(sets) + ")");
    }
    if (!isControlled(set)) {
      fail(arg.pos, "set '" + set->name +
                        "' is not controlled here (use sum, loop or an indexed assignment)");
    }
    arg.set = set;
  }
}

void Checker::checkRef(Expr& expr, Context context, bool isTarget) {
  expr.symbol = lookup(expr.name, expr.pos);
  // An assigned set passes its own checks before its attribute is resolved.
  bool assignedSet = isTarget && expr.symbol->kind == SymbolKind::Set;
  if (assignedSet) checkAssignedSet(expr);
  resolveAttr(expr, context, isTarget);
  if (isTarget) {
    SymbolKind kind = expr.symbol->kind;
    if (kind != SymbolKind::Parameter && kind != SymbolKind::Variable &&
        kind != SymbolKind::Model && kind != SymbolKind::File && expr.attr != Attr::Scale &&
        !assignedSet) {
      fail(expr.pos, "a " + std::string(symbolKindName(kind)) + " cannot be assigned to");
    }
    if (kind == SymbolKind::Variable && expr.attr == Attr::Marginal) {
      fail(expr.attrPos, "'.m' is set by the solve and cannot be assigned");
    }
    // An indexed target controls its set, unless an enclosing loop already does.
    if (expr.symbol->indexed() || assignedSet) {
      for (const IndexArg& arg : expr.index) {
        if (arg.isLabel) continue;
        Symbol* set = program_.symbols.find(arg.name);
        if (set && set->kind == SymbolKind::Set && !isControlled(set)) controlled_.push_back(set);
      }
    }
  }
  // Runs last, after the target's sets are pushed, so the isControlled checks in checkIndexOver
  // pass for them.
  checkIndex(expr, *expr.symbol, isTarget);
}

// A set assigned to: a set of tuples keeps flags, as a parameter does; a subset becomes dynamic,
// its elements changing as statements run, so nothing may be declared over it, and it may not
// change while a statement runs over it.
void Checker::checkAssignedSet(const Expr& target) {
  Symbol& set = *target.symbol;
  if (set.aliasOf) {
    fail(target.pos,
         "assign to set '" + set.aliasOf->name + "' itself, not to its alias '" + set.name + "'");
  }
  // A set of tuples returns here; none of the subset rules below apply to it.
  if (set.domain.size() > 1) return;
  if (!set.parent) {
    fail(target.pos,
         "set '" + set.name + "' has no domain; only a subset, such as s(i), can be assigned to");
  }
  if (target.index.empty()) {
    fail(target.pos, "assign to subset '" + set.name + "' over its domain, as in " + set.name +
                         "(" + set.parent->name + ")");
  }
  if (isControlled(&set)) {
    fail(target.pos, "set '" + set.name + "' cannot change while it is run over");
  }
  // Any symbol that aliases this set, has it as its parent, or is declared over it blocks the
  // assignment.
  for (const auto& other : program_.symbols.all()) {
    bool uses = other->aliasOf == &set || other->parent == &set ||
                std::find(other->domain.begin(), other->domain.end(), &set) != other->domain.end();
    if (uses) {
      fail(target.pos, "set '" + set.name + "' is the domain of '" + other->name + "' (line " +
                           std::to_string(other->line) + ") and cannot be assigned to");
    }
  }
  // Marked dynamic only after every refusal above has passed.
  set.dynamic = true;
}

// Functions of variables in an equation need derivatives; those without one (or with a jump)
// are refused, and some arguments must be constants.
void Checker::checkCallOfVariables(const Expr& expr) const {
  // Fails if argument k depends on a variable.
  auto constantArg = [&](std::size_t k, const char* what) {
    if (expr.args[k]->hasVariable) {
      fail(expr.args[k]->pos,
           std::string("the ") + what + " of " + expr.name + "() must not depend on a variable");
    }
  };
  // Differentiable functions of one argument accept variables with no further rule.
  if (isDifferentiableFunctionOfOne(expr.function)) return;
  switch (expr.function) {
    // These accept variables in any argument.
    case Function::Power:
    case Function::Min:
    case Function::Max:
    case Function::RPower:
      return;
    // The exponent (argument 1) must be constant; cvPower needs a constant base and ifThen a
    // constant condition.
    case Function::VcPower:
    case Function::SignPower:
      return constantArg(1, "exponent");
    case Function::CvPower:
      return constantArg(0, "base");
    case Function::IfThen:
      return constantArg(0, "condition");
    default:
      fail(expr.pos, "function '" + expr.name + "' of a variable is not supported by this engine");
  }
}

void Checker::checkExpr(Expr& expr, Context context) {
  switch (expr.kind) {
    case ExprKind::Number:
      return;
    case ExprKind::Ref:
      return checkRef(expr, context, false);
    case ExprKind::Card:
    case ExprKind::Ord:
      return checkCardOrOrd(expr);
    case ExprKind::SameAs:
      return checkSameAs(expr);
    case ExprKind::Reduce:
      return checkReduce(expr, context);
    default:
      return checkOperation(expr, context);
  }
}

void Checker::checkCardOrOrd(Expr& expr) {
  IndexArg& arg = expr.index[0];
  Symbol* set = lookup(arg.name, arg.pos);
  if (set->kind != SymbolKind::Set) fail(arg.pos, "'" + set->name + "' is not a set");
  // ord() reads the element at hand, so its set must be controlled; card() does not need that.
  if (expr.kind == ExprKind::Ord && !isControlled(set)) {
    fail(arg.pos, "set '" + set->name + "' is not controlled here, so ord() has no element");
  }
  arg.set = set;
  expr.symbol = set;
}

void Checker::checkSameAs(Expr& expr) {
  for (IndexArg& arg : expr.index) {
    if (arg.isLabel) continue;
    Symbol* set = lookup(arg.name, arg.pos);
    if (set->kind != SymbolKind::Set) fail(arg.pos, "'" + set->name + "' is not a set");
    if (!isControlled(set)) {
      fail(arg.pos, "set '" + set->name + "' is not controlled here, so sameas() has no element");
    }
    arg.set = set;
  }
}

void Checker::checkReduce(Expr& expr, Context context) {
  if (expr.index[0].fromMember) {
    Symbol* set = program_.symbols.find(expr.index[0].name);
    // If find returns null, control falls through to controlSet, whose lookup throws "unknown
    // symbol".
    if (set && isControlled(set)) {
      reduceOverElementAtHand(expr);
      // The rewritten node is now a Sum, a Dollar or a Call, and is checked again through
      // checkExpr.
      checkExpr(expr, context);
      return;
    }
  }
  // The set pushed by controlSet is in scope for the condition and body only.
  std::size_t mark = controlled_.size();
  controlSet(expr.index[0]);
  if (expr.condition) {
    checkExpr(*expr.condition, context);
    if (expr.condition->hasVariable) {
      fail(expr.condition->pos, "a condition cannot depend on a variable (use its level .l)");
    }
  }
  checkExpr(*expr.args[0], context);
  // Taken from the body alone, since a condition with a variable has already been refused.
  expr.hasVariable = expr.args[0]->hasVariable;
  controlled_.resize(mark);
}

// Operators, functions and conditions: their operands, then what variables may appear in.
void Checker::checkOperation(Expr& expr, Context context) {
  for (auto& arg : expr.args) {
    checkExpr(*arg, context);
    // hasVariable becomes true if any operand has a variable.
    expr.hasVariable = expr.hasVariable || arg->hasVariable;
  }
  if (expr.kind == ExprKind::Dollar && expr.args[1]->hasVariable) {
    fail(expr.args[1]->pos, "a condition cannot depend on a variable (use its level .l)");
  }
  // The dollar's own value depends only on args[0], and its condition was refused above if it had
  // a variable.
  if (expr.kind == ExprKind::Dollar) expr.hasVariable = expr.args[0]->hasVariable;
  if (expr.kind == ExprKind::Call && expr.hasVariable) checkCallOfVariables(expr);
  // Not, and every binary operator except Pow, counts as logical.
  bool logical =
      expr.kind == ExprKind::Not || (expr.kind == ExprKind::Binary && expr.binary != BinaryOp::Pow);
  if (logical && expr.hasVariable) {
    fail(expr.pos, "comparisons and logical operators of variables are not allowed in an NLP");
  }
}

// Computed in double so that the product cannot overflow before it is compared with the limit.
// Sizes {2, 3} with k = 0 give 3×3 = 9.
double sizeWithOneMoreLabel(const Symbol& symbol, std::size_t k) {
  double size = 1;
  for (std::size_t d = 0; d < symbol.domain.size(); ++d) {
    size *= static_cast<double>(symbol.domain[d]->elements.size() + (d == k ? 1 : 0));
  }
  return size;
}

std::vector<std::size_t> addUniverseLabel(Symbol& symbol, std::size_t k, int label) {
  // The old sizes are recorded before addElement, because existing flat positions must be decoded
  // with them.
  std::vector<std::size_t> oldSizes;
  for (const Symbol* set : symbol.domain) oldSizes.push_back(set->elements.size());
  addElement(*symbol.domain[k], label);
  // Sized for the grown domain, with every new entry 0.
  std::vector<double> values(symbol.size(), 0.0);
  std::vector<std::size_t> moved(symbol.values.size());
  std::vector<int> positions(symbol.domain.size());
  for (std::size_t flat = 0; flat < symbol.values.size(); ++flat) {
    std::size_t rest = flat;
    // Decodes row-major, last dimension fastest: with old sizes {2, 3}, flat 4 gives positions {1,
    // 1}. flatPosition then gives the new place, which is recorded in moved.
    for (std::size_t d = oldSizes.size(); d-- > 0;) {
      positions[d] = static_cast<int>(rest % oldSizes[d]);
      rest /= oldSizes[d];
    }
    moved[flat] = flatPosition(symbol, positions);
    values[moved[flat]] = symbol.values[flat];
  }
  symbol.values = std::move(values);
  return moved;
}

}  // namespace tarvelin::engine
