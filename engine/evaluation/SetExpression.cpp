/*
 * Compiles an assignment, or a value alone, over the statement's sets into a flat list of
 * operations and evaluates that list over blocks of up to kPointBlock points. Store is the sink
 * lowerData calls back: each call appends one Op to ops_ and returns its index, so an operation's
 * operands always come before it and one pass in index order evaluates a block. At each run, start
 * fills the constant and invariant rows of work_ and resolve turns every Load's index terms into a
 * base pointer, a fixed offset and a stride per set. run and evaluate then fill positions_ block
 * by block, evaluate, and either write the target or copy out the value row; any false return
 * hands the work back to the interpreter.
 */
#include "engine/evaluation/SetExpression.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

namespace tarvelin::engine {

// resolve and run address a variable's attributes as flat doubles, four to a variable with level
// first, so this layout must hold.
static_assert(sizeof(VarValue) == 4 * sizeof(double) && std::is_standard_layout_v<VarValue>,
              "a variable's attributes are four doubles");

// The compiled statement's operations, as the lowering gives them (Lowering.h).
class SetExpression::Store final : public LoweredData {
 public:
  // Writes straight into out's ops_ and loads_; env is read only to check that an enclosing loop's
  // set currently has a position.
  Store(SetExpression& out, const Env& env) : out_(out), env_(env) {}

  const std::vector<const Symbol*>& sets() const override { return out_.sets_; }

  // A constant's row is filled once per run by start, and evaluateOperations skips it.
  int constant(double value) override {
    Op op;
    op.kind = OpKind::Const;
    op.value = value;
    return add(std::move(op));
  }
  // Only the node is kept; start evaluates it through the interpreter at each run, so it may
  // depend on enclosing loops but is the same at every point of the run.
  int invariant(const Expr& expr) override {
    Op op;
    op.kind = OpKind::Invariant;
    op.expr = &expr;
    return add(std::move(op));
  }
  // Records the set's index among sets_; evaluateOperations turns the position into ord by adding
  // one, so the first element has ord 1.
  int ord(const Symbol* set) override {
    Op op;
    op.kind = OpKind::Ord;
    op.set = setIndex(set);
    return add(std::move(op));
  }
  int operation(Operation which, int a, int b) override {
    Op op;
    op.kind = OpKind::Operation;
    op.operation = which;
    op.a = a;
    op.b = b;
    return add(std::move(op));
  }
  // The node is kept so applyBinary gets its operator and source position.
  int binary(const Expr& expr, int a, int b) override {
    return withOperands(OpKind::Binary, a, b, &expr);
  }
  // No second operand: b stays -1, so evaluateOperations passes a null b.
  int logicalNot(int a) override { return withOperands(OpKind::Not, a, -1, nullptr); }
  int select(int value, int condition) override {
    return withOperands(OpKind::Select, value, condition, nullptr);
  }
  int ifThen(int condition, int then, int otherwise) override {
    Op op;
    op.kind = OpKind::IfThen;
    op.a = condition;
    op.b = then;
    op.c = otherwise;
    return add(std::move(op));
  }
  // Returns -1 for more than kMaxArgs arguments, since callBlock gathers them into a fixed array
  // of four doubles per point.
  int call(const Expr& expr, std::vector<int> args) override {
    if (args.size() > kMaxArgs) return -1;
    Op op;
    op.kind = OpKind::Call;
    op.expr = &expr;
    op.args = std::move(args);
    return add(std::move(op));
  }
  int load(const Expr& ref) override;

  // A target: the symbol's place at each point, as a load.
  bool target(const Expr& ref, Load& out) {
    // A parameter can only be assigned its value; a variable its level, lower, upper or fixed; any
    // other symbol or attribute refuses the statement.
    if (ref.symbol->kind == SymbolKind::Parameter) {
      if (ref.attr != Attr::Value) return false;
    } else if (ref.symbol->kind == SymbolKind::Variable) {
      // Fixed writes level, lower and upper, the first three from the level on.
      if (ref.attr == Attr::Level || ref.attr == Attr::Fixed) {
        out.field = 0;
      } else if (ref.attr == Attr::Lower) {
        out.field = 1;
      } else if (ref.attr == Attr::Upper) {
        out.field = 2;
      } else {
        return false;
      }
    } else {
      return false;
    }
    return indexTerms(ref, out);
  }

  // Whether the symbol is read anywhere in expr.
  static bool reads(const Expr& expr, const Symbol* symbol) {
    if (expr.symbol == symbol) return true;
    if (expr.condition && reads(*expr.condition, symbol)) return true;
    return std::any_of(expr.args.begin(), expr.args.end(),
                       [&](const auto& a) { return reads(*a, symbol); });
  }

 private:
  // A linear search; -1 when the set is not one of the statement's sets.
  int setIndex(const Symbol* set) const {
    auto it = std::find(out_.sets_.begin(), out_.sets_.end(), set);
    return it == out_.sets_.end() ? -1 : static_cast<int>(it - out_.sets_.begin());
  }

  // An op's index is its position in ops_, which is also its row in work_.
  int add(Op op) {
    out_.ops_.push_back(std::move(op));
    return static_cast<int>(out_.ops_.size()) - 1;
  }
  int withOperands(OpKind kind, int a, int b, const Expr* expr) {
    Op op;
    op.kind = kind;
    op.a = a;
    op.b = b;
    op.expr = expr;
    return add(std::move(op));
  }

  // The reference's flat position as fixed terms and terms in the statement's sets; false for
  // leads, lags, subsets and labels the data never gave.
  bool indexTerms(const Expr& ref, Load& out) const {
    out.symbol = ref.symbol;
    // An unindexed reference, or a scalar symbol, has no terms and reads flat position 0.
    if (ref.index.empty() || !ref.symbol->indexed()) return true;
    if (ref.index.size() != ref.symbol->domain.size()) return false;
    std::size_t multiplier = 1;
    for (std::size_t k = ref.index.size(); k-- > 0;) {
      const IndexArg& arg = ref.index[k];
      const Symbol& domain = *ref.symbol->domain[k];
      IndexTerm term;
      term.multiplier = multiplier;
      if (arg.isLabel) {
        if (arg.position < 0) return false;
        term.labelPosition = arg.position;
      } else {
        // Refuses a lead or lag, and any set whose root is not this dimension's domain.
        if (arg.lag != 0 || arg.set->root() != &domain) return false;
        term.set = setIndex(arg.set);
        // Not one of the statement's sets: it must be an enclosing loop's set with a current
        // position, which resolve reads once per run as a fixed offset.
        if (term.set < 0) {
          if (env_.position[static_cast<std::size_t>(arg.set->id)] < 0) return false;
          term.loopSet = arg.set;
        }
      }
      out.terms.push_back(term);
      multiplier *= domain.elements.size();
    }
    return true;
  }

  static constexpr std::size_t kMaxArgs = 4;
  SetExpression& out_;
  const Env& env_;
};

// Value and level both read field 0; the marginal (field 3) can be read although target never
// accepts it. The Load goes into loads_ and a Load op points at it.
int SetExpression::Store::load(const Expr& ref) {
  Load l;
  if (ref.symbol->kind == SymbolKind::Parameter) {
    if (ref.attr != Attr::Value) return -1;
  } else if (ref.symbol->kind == SymbolKind::Variable) {
    switch (ref.attr) {
      case Attr::Value:
      case Attr::Level:
        l.field = 0;
        break;
      case Attr::Lower:
        l.field = 1;
        break;
      case Attr::Upper:
        l.field = 2;
        break;
      case Attr::Marginal:
        l.field = 3;
        break;
      default:
        return -1;
    }
  } else {
    return -1;
  }
  if (!indexTerms(ref, l)) return -1;
  out_.loads_.push_back(std::move(l));
  Op op;
  op.kind = OpKind::Load;
  op.load = static_cast<int>(out_.loads_.size()) - 1;
  return add(std::move(op));
}

// Refuses an empty set list and any statement whose target is read in its value or condition. The
// target is lowered first, then the condition, then the value; value_ and condition_ are the
// indices of their final ops. sizes_ counts each set's root elements, which fixes the number of
// points run visits.
std::unique_ptr<SetExpression> SetExpression::compile(const Stmt& stmt,
                                                      const std::vector<const Symbol*>& sets,
                                                      const Env& env) {
  if (sets.empty()) return nullptr;
  const Symbol* symbol = stmt.target->symbol;
  if (Store::reads(*stmt.value, symbol) ||
      (stmt.condition && Store::reads(*stmt.condition, symbol)))
    return nullptr;
  auto out = std::unique_ptr<SetExpression>(new SetExpression);
  out->sets_ = sets;
  for (const Symbol* set : sets) out->sizes_.push_back(set->root()->elements.size());
  Store store(*out, env);
  if (!store.target(*stmt.target, out->target_)) return nullptr;
  out->targetAttr_ = stmt.target->attr;
  if (stmt.condition) {
    out->condition_ = lowerData(*stmt.condition, store);
    if (out->condition_ < 0) return nullptr;
  }
  out->value_ = lowerData(*stmt.value, store);
  if (out->value_ < 0) return nullptr;
  return out;
}

// No target and no sizes_: evaluate takes the points from its caller.
std::unique_ptr<SetExpression> SetExpression::compile(const Expr& value,
                                                      const std::vector<const Symbol*>& sets,
                                                      const Env& env) {
  if (sets.empty()) return nullptr;
  auto out = std::unique_ptr<SetExpression>(new SetExpression);
  out->sets_ = sets;
  Store store(*out, env);
  out->value_ = lowerData(value, store);
  if (out->value_ < 0) return nullptr;
  return out;
}

// Parameters read their values with stride 1; a variable reads from its field with stride 4.
// Statement-set terms add to that set's stride and every other term to the fixed offset. Example:
// x.lo(i, 'b') over domains of 3 and 5 with 'b' at position 2 and i the only set: strides[0] = 5 *
// 4 = 20, fixed = 2 * 4 = 8, base = &level + 1, so i = 1 reads base[28], the lower bound of flat
// element 7.
void SetExpression::resolve(Load& load, const Env& env) const {
  Symbol& symbol = *load.symbol;
  if (symbol.kind == SymbolKind::Parameter) {
    load.base = symbol.values.data();
    load.elementStride = 1;
  } else {
    // A variable's attributes read as every fourth double from its field on.
    load.base = symbol.vars.empty() ? nullptr : &symbol.vars.front().level + load.field;
    load.elementStride = 4;
  }
  load.fixed = 0;
  // A set the reference never names keeps stride 0, so the load is the same along it.
  load.strides.assign(sets_.size(), 0);
  for (const IndexTerm& t : load.terms) {
    if (t.set >= 0) {
      load.strides[static_cast<std::size_t>(t.set)] += t.multiplier * load.elementStride;
    } else {
      std::size_t p =
          t.labelPosition >= 0
              ? static_cast<std::size_t>(t.labelPosition)
              : static_cast<std::size_t>(env.position[static_cast<std::size_t>(t.loopSet->id)]);
      load.fixed += p * t.multiplier;
    }
  }
  load.fixed *= load.elementStride;
}

// An ExecError thrown inside a function or binary operator becomes false, and the caller falls
// back to the interpreter.
bool SetExpression::evaluateBlock(std::size_t count) {
  try {
    return evaluateOperations(count);
  } catch (const ExecError&) {
    return false;  // the interpreter reports it, at its point
  }
}

// Runs every op over the block in index order, writing row i of work_; operands live in earlier
// rows, so they are already filled.
bool SetExpression::evaluateOperations(std::size_t count) {
  bool finite = true;
  for (std::size_t i = 0; i < ops_.size(); ++i) {
    const Op& op = ops_[i];
    double* out = &work_[i * kPointBlock];
    const double* a = op.a >= 0 ? &work_[static_cast<std::size_t>(op.a) * kPointBlock] : nullptr;
    const double* b = op.b >= 0 ? &work_[static_cast<std::size_t>(op.b) * kPointBlock] : nullptr;
    switch (op.kind) {
      case OpKind::Const:
      case OpKind::Invariant:
        continue;  // filled once per run
      case OpKind::Load:
        loadBlock(loads_[static_cast<std::size_t>(op.load)], count, out);
        break;
      case OpKind::Ord:
        for (std::size_t k = 0; k < count; ++k) {
          // Ord is the one-based position of the set at each point.
          out[k] = static_cast<double>(positions_[static_cast<std::size_t>(op.set)][k] + 1);
        }
        break;
      case OpKind::Operation:
        // Outside the domain, or a value that is not a finite number: the interpreter's case.
        if (!operationOverBlock(op.operation, a, b, 0, count, out)) return false;
        break;
      case OpKind::Not:
        // Logical not: 1 where the operand is zero, else 0.
        for (std::size_t k = 0; k < count; ++k) out[k] = a[k] == 0 ? 1 : 0;
        break;
      case OpKind::Binary:
        for (std::size_t k = 0; k < count; ++k) {
          out[k] = applyBinary(op.expr->binary, a[k], b[k], op.expr->pos);
        }
        break;
      case OpKind::Select:
        // Select keeps the value where the condition is nonzero and gives 0 elsewhere.
        for (std::size_t k = 0; k < count; ++k) out[k] = b[k] != 0 ? a[k] : 0;
        break;
      case OpKind::IfThen: {
        const double* c = &work_[static_cast<std::size_t>(op.c) * kPointBlock];
        for (std::size_t k = 0; k < count; ++k) out[k] = a[k] != 0 ? b[k] : c[k];
        break;
      }
      case OpKind::Call:
        if (!callBlock(op, count, out)) return false;
        break;
    }
    // The interpreter checks sums and products for undefined results; every result is
    // checked here, and anything not a number goes back to the interpreter.
    for (std::size_t k = 0; k < count; ++k) finite = finite && !std::isnan(out[k]);
    if (!finite) return false;
  }
  return true;
}

// With one set the address is base + fixed + stride * position; otherwise every set's stride times
// its position is summed per point.
void SetExpression::loadBlock(const Load& l, std::size_t count, double* out) const {
  if (sets_.size() == 1) {  // the usual sweep over one set
    const std::size_t* at = positions_[0].data();
    const double* base = l.base + l.fixed;
    const std::size_t stride = l.strides[0];
    for (std::size_t k = 0; k < count; ++k) out[k] = base[stride * at[k]];
    return;
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t at = l.fixed;
    for (std::size_t s = 0; s < sets_.size(); ++s) at += l.strides[s] * positions_[s][k];
    out[k] = l.base[at];
  }
}

// Gathers each point's arguments from their work rows into a small array. It always returns true;
// a NaN result is caught by the check in evaluateOperations, and a thrown ExecError is caught in
// evaluateBlock.
bool SetExpression::callBlock(const Op& op, std::size_t count, double* out) const {
  double args[4];
  std::size_t n = op.args.size();
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t j = 0; j < n; ++j) {
      args[j] = work_[static_cast<std::size_t>(op.args[j]) * kPointBlock + k];
    }
    out[k] = applyFunction(op.expr->function, std::span<const double>(args, n), op.expr->pos);
  }
  return true;
}

// Gives each op one row of kPointBlock doubles and each set one position row. Constants and
// invariants are spread over their rows here, and a NaN among them refuses the run. The loads are
// resolved after that, reading the enclosing loops' current positions from env.
bool SetExpression::start(Env& env) {
  work_.resize(ops_.size() * kPointBlock);
  positions_.assign(sets_.size(), std::vector<std::size_t>(kPointBlock));
  try {
    for (std::size_t i = 0; i < ops_.size(); ++i) {
      Op& op = ops_[i];
      if (op.kind == OpKind::Invariant) op.value = engine::evaluate(*op.expr, env);
      if (op.kind == OpKind::Const || op.kind == OpKind::Invariant) {
        if (std::isnan(op.value)) return false;
        std::fill_n(&work_[i * kPointBlock], kPointBlock, op.value);
      }
    }
  } catch (const ExecError&) {
    return false;  // the interpreter reports it
  }
  for (Load& l : loads_) resolve(l, env);
  // target_.symbol is null for a value compiled alone.
  if (target_.symbol) resolve(target_, env);
  return true;
}

// The number of points is the product of the set sizes; if any set is empty there is nothing to
// assign, and start is never called.
bool SetExpression::run(Env& env) {
  std::size_t points = 1;
  for (std::size_t n : sizes_) points *= n;
  if (points == 0) return true;
  if (!start(env)) return false;
  // The sets' positions at the first point of a block, the last set fastest.
  std::vector<std::size_t> at(sets_.size(), 0);
  for (std::size_t begin = 0; begin < points; begin += kPointBlock) {
    std::size_t count = std::min(kPointBlock, points - begin);
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t s = 0; s < sets_.size(); ++s) positions_[s][k] = at[s];
      for (std::size_t s = sets_.size(); s-- > 0;) {
        if (++at[s] < sizes_[s]) break;
        at[s] = 0;
      }
    }
    if (!evaluateBlock(count)) return false;
    const double* value = &work_[static_cast<std::size_t>(value_) * kPointBlock];
    const double* condition =
        condition_ >= 0 ? &work_[static_cast<std::size_t>(condition_) * kPointBlock] : nullptr;
    double* base = target_.base;
    for (std::size_t k = 0; k < count; ++k) {
      // Points whose condition is zero keep their old values.
      if (condition && condition[k] == 0) continue;
      std::size_t where = target_.fixed;
      for (std::size_t s = 0; s < sets_.size(); ++s) {
        where += target_.strides[s] * positions_[s][k];
      }
      if (targetAttr_ == Attr::Fixed) {
        // Fixed writes the same value to the three consecutive doubles starting at the level.
        // Blocks written before a false return stay written; because the target is never read on
        // the right, the interpreter's rerun assigns the same values to them.
        base[where] = base[where + 1] = base[where + 2] = value[k];  // level, lower, upper
      } else {
        base[where] = value[k];
      }
    }
  }
  return true;
}

// positions holds, for each point, one position per set; each block's value row is copied to out
// starting at begin.
bool SetExpression::evaluate(Env& env, const int* positions, std::size_t points, double* out) {
  if (points == 0) return true;
  if (!start(env)) return false;
  const std::size_t width = sets_.size();
  for (std::size_t begin = 0; begin < points; begin += kPointBlock) {
    std::size_t count = std::min(kPointBlock, points - begin);
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t s = 0; s < width; ++s) {
        positions_[s][k] = static_cast<std::size_t>(positions[(begin + k) * width + s]);
      }
    }
    if (!evaluateBlock(count)) return false;
    const double* value = &work_[static_cast<std::size_t>(value_) * kPointBlock];
    std::copy(value, value + count, out + begin);
  }
  return true;
}

}  // namespace tarvelin::engine
