#include "engine/evaluation/SetProgram.h"

#include "engine/evaluation/SetExpression.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvelin::engine {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

void PointSet::bind(std::size_t point, Env& env) const {
  const std::size_t width = sets.size();
  for (std::size_t k = 0; k < width; ++k) {
    env.position[static_cast<std::size_t>(sets[k]->id)] = positions[point * width + k];
  }
}

void PointSet::unbind(Env& env) const {
  for (const Symbol* set : sets) env.position[static_cast<std::size_t>(set->id)] = -1;
}

// --- evaluation ---

bool SetProgram::run(const double* x, const RootOutput* outputs, const int* solverColumn,
                     double* jacobian, std::size_t rows) {
  work_.resize(nodes_.size() * kPointBlock);
  if (jacobian) adjoints_.resize(nodes_.size() * kPointBlock);
  at_.resize(nodes_.size());
  for (std::size_t begin = 0; begin < points_; begin += kPointBlock) {
    const std::size_t count = std::min(kPointBlock, points_ - begin);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      at_[i] = nodes_[i].op == TapeOp::Const ? &constants_[constantAt_[i] + begin]
                                             : &work_[i * kPointBlock];
    }
    if (!forwardBlock(x, begin, count)) return false;
    for (std::size_t r = 0; r < roots_.size(); ++r) {
      const double* v = at_[static_cast<std::size_t>(roots_[r])];
      for (std::size_t k = 0; k < count; ++k) {
        if (!std::isfinite(v[k])) return false;
      }
      std::copy(v, v + count, outputs[r].values + begin);
      if (jacobian && !reverseBlock(r, outputs[r], solverColumn, jacobian, rows, begin, count)) {
        return false;
      }
    }
  }
  return true;
}

bool SetProgram::forwardBlock(const double* x, std::size_t begin, std::size_t n) {
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    if (node.op == TapeOp::Const) continue;
    double* v = at_[i];
    if (node.op == TapeOp::Var) {
      const VarLeaf& leaf = leaves_[static_cast<std::size_t>(node.leaf)];
      if (leaf.perPoint.empty()) {
        std::fill(v, v + n, x[leaf.column]);
      } else {
        for (std::size_t k = 0; k < n; ++k) v[k] = x[leaf.perPoint[begin + k]];
      }
      continue;
    }
    const double* a = at_[static_cast<std::size_t>(node.a)];
    const double* b = node.b >= 0 ? at_[static_cast<std::size_t>(node.b)] : nullptr;
    // The frequent operations in loops of their own; the rest through the shared rules.
    switch (node.op) {
      case TapeOp::Add:
        for (std::size_t k = 0; k < n; ++k) v[k] = a[k] + b[k];
        break;
      case TapeOp::Sub:
        for (std::size_t k = 0; k < n; ++k) v[k] = a[k] - b[k];
        break;
      case TapeOp::Mul:
        for (std::size_t k = 0; k < n; ++k) v[k] = a[k] * b[k];
        break;
      case TapeOp::Neg:
        for (std::size_t k = 0; k < n; ++k) v[k] = -a[k];
        break;
      case TapeOp::Sqr:
        for (std::size_t k = 0; k < n; ++k) v[k] = a[k] * a[k];
        break;
      case TapeOp::Div: {
        bool ok = true;
        for (std::size_t k = 0; k < n; ++k) {
          ok = ok && b[k] != 0;
          v[k] = a[k] / b[k];
        }
        if (!ok) return false;
        break;
      }
      default:
        for (std::size_t k = 0; k < n; ++k) {
          if (!tapeValue(node.op, a[k], b ? b[k] : 0, node.c, v[k])) return false;
        }
        break;
    }
  }
  return true;
}

bool SetProgram::reverseBlock(std::size_t r, const RootOutput& output, const int* solverColumn,
                              double* jacobian, std::size_t rows, std::size_t begin,
                              std::size_t n) {
  const std::vector<int>& reach = reach_[r];
  for (int i : reach) std::fill_n(&adjoints_[static_cast<std::size_t>(i) * kPointBlock], n, 0.0);
  double* rootAdjoint = &adjoints_[static_cast<std::size_t>(roots_[r]) * kPointBlock];
  if (output.seed) {
    std::copy(output.seed + begin, output.seed + begin + n, rootAdjoint);
  } else {
    std::fill_n(rootAdjoint, n, 1.0);
  }
  const std::size_t firstRow = output.firstRow + begin;
  for (std::size_t k = reach.size(); k-- > 0;) {
    const auto i = static_cast<std::size_t>(reach[k]);
    const Node& node = nodes_[i];
    const double* w = &adjoints_[i * kPointBlock];
    if (node.op == TapeOp::Var) {
      for (std::size_t p = 0; p < n; ++p) {
        if (!std::isfinite(w[p])) return false;
      }
      const VarLeaf& leaf = leaves_[static_cast<std::size_t>(node.leaf)];
      if (leaf.perPoint.empty()) {
        double* out =
            jacobian + static_cast<std::size_t>(solverColumn[leaf.column]) * rows + firstRow;
        for (std::size_t p = 0; p < n; ++p) out[p] += w[p];
      } else {
        for (std::size_t p = 0; p < n; ++p) {
          jacobian[static_cast<std::size_t>(solverColumn[leaf.perPoint[begin + p]]) * rows +
                   firstRow + p] += w[p];
        }
      }
      continue;
    }
    if (isLeaf(node.op)) continue;
    const double* va = at_[static_cast<std::size_t>(node.a)];
    double* da = &adjoints_[static_cast<std::size_t>(node.a) * kPointBlock];
    const double* vb = node.b >= 0 ? at_[static_cast<std::size_t>(node.b)] : nullptr;
    double* db = node.b >= 0 ? &adjoints_[static_cast<std::size_t>(node.b) * kPointBlock] : nullptr;
    const double* v = at_[i];
    switch (node.op) {
      case TapeOp::Add:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p];
        for (std::size_t p = 0; p < n; ++p) db[p] += w[p];
        break;
      case TapeOp::Sub:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p];
        for (std::size_t p = 0; p < n; ++p) db[p] -= w[p];
        break;
      case TapeOp::Mul:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p] * vb[p];
        for (std::size_t p = 0; p < n; ++p) db[p] += w[p] * va[p];
        break;
      case TapeOp::Div:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p] / vb[p];
        for (std::size_t p = 0; p < n; ++p) db[p] -= w[p] * v[p] / vb[p];
        break;
      case TapeOp::Neg:
        for (std::size_t p = 0; p < n; ++p) da[p] -= w[p];
        break;
      case TapeOp::Sqr:
        for (std::size_t p = 0; p < n; ++p) da[p] += 2 * va[p] * w[p];
        break;
      default:
        for (std::size_t p = 0; p < n; ++p) {
          if (w[p] == 0) continue;
          Partials d = tapePartials(node.op, va[p], vb ? vb[p] : 0, node.c, v[p]);
          da[p] += w[p] * d.da;
          if (db) db[p] += w[p] * d.db;
        }
        break;
    }
  }
  return true;
}

// --- compilation ---

SetCompiler::SetCompiler(Env& env, const PointSet& points, ColumnOf columnOf)
    : env_(env), points_(points), columnOf_(std::move(columnOf)) {
  program_.points_ = points.size;
}

std::size_t SetCompiler::addRoot(const Expr& expr) {
  program_.roots_.push_back(compile(expr));
  return program_.roots_.size() - 1;
}

SetProgram SetCompiler::finish() {
  SetProgram& p = program_;
  std::sort(p.columns_.begin(), p.columns_.end());
  p.columns_.erase(std::unique(p.columns_.begin(), p.columns_.end()), p.columns_.end());
  for (int root : p.roots_) {
    std::vector<char> needed(p.nodes_.size(), 0);
    needed[static_cast<std::size_t>(root)] = 1;
    for (std::size_t i = p.nodes_.size(); i-- > 0;) {
      if (!needed[i]) continue;
      const SetProgram::Node& node = p.nodes_[i];
      if (isLeaf(node.op)) continue;
      needed[static_cast<std::size_t>(node.a)] = 1;
      if (node.b >= 0) needed[static_cast<std::size_t>(node.b)] = 1;
    }
    std::vector<int> reach;
    for (std::size_t i = 0; i < needed.size(); ++i) {
      if (needed[i]) reach.push_back(static_cast<int>(i));
    }
    p.reach_.push_back(std::move(reach));
  }
  return std::move(program_);
}

int SetCompiler::add(TapeOp op, int a, int b, double c) {
  if ((op == TapeOp::Add || op == TapeOp::Mul) && a > b) std::swap(a, b);
  std::uint64_t h = mix(mix(mix(static_cast<std::uint64_t>(op), static_cast<std::uint64_t>(a)),
                            static_cast<std::uint64_t>(b)),
                        bitsOf(c));
  auto [first, last] = table_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    const SetProgram::Node& n = program_.nodes_[it->second];
    if (n.op == op && n.a == a && n.b == b && bitsOf(n.c) == bitsOf(c)) {
      return static_cast<int>(it->second);
    }
  }
  table_.emplace(h, program_.nodes_.size());
  program_.nodes_.push_back({op, a, b, c, -1});
  program_.constantAt_.push_back(0);
  return static_cast<int>(program_.nodes_.size()) - 1;
}

int SetCompiler::constant(double value) {
  return data(std::vector<double>(program_.points_, value));
}

// A constant node with a value per point; equal data is one node.
int SetCompiler::data(std::vector<double> values) {
  std::uint64_t h = 0xD1B54A32D192ED03ull;
  for (double v : values) h = mix(h, bitsOf(v));
  auto [first, last] = table_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    const std::size_t i = it->second;
    if (program_.nodes_[i].op == TapeOp::Const &&
        std::equal(
            values.begin(), values.end(),
            program_.constants_.begin() + static_cast<std::ptrdiff_t>(program_.constantAt_[i]))) {
      return static_cast<int>(i);
    }
  }
  table_.emplace(h, program_.nodes_.size());
  program_.nodes_.push_back({TapeOp::Const, -1, -1, values.empty() ? 0 : values[0], -1});
  program_.constantAt_.push_back(program_.constants_.size());
  program_.constants_.insert(program_.constants_.end(), values.begin(), values.end());
  return static_cast<int>(program_.nodes_.size()) - 1;
}

std::vector<double> SetCompiler::valuesAtPoints(const Expr& expr) {
  std::vector<double> values(program_.points_);
  if (!values.empty() && !dependsOnSets(expr, points_.sets) && !drawsRandom(expr)) {
    // The same at every point: evaluated once, the last point bound after as the loop leaves it.
    points_.bind(0, env_);
    std::fill(values.begin(), values.end(), evaluate(expr, env_));
    points_.bind(values.size() - 1, env_);
    return values;
  }
  if (auto compiled = SetExpression::compile(expr, points_.sets, env_);
      compiled &&
      compiled->evaluate(env_, points_.positions.data(), values.size(), values.data())) {
    if (!values.empty()) points_.bind(values.size() - 1, env_);
    return values;
  }
  for (std::size_t p = 0; p < program_.points_; ++p) {
    points_.bind(p, env_);
    values[p] = evaluate(expr, env_);
  }
  return values;
}

bool SetCompiler::uniformCondition(const Expr& condition) {
  std::vector<double> values = valuesAtPoints(condition);
  bool first = !values.empty() && values[0] != 0;
  for (double v : values) {
    if ((v != 0) != first) {
      throw NotUniformOverPoints("a condition on a part with variables holds at some points only");
    }
  }
  return first;
}

int SetCompiler::variable(const Expr& expr) {
  if (program_.points_ == 0) return constant(0);
  SetProgram::VarLeaf leaf;
  std::vector<int> perPoint(program_.points_);
  // A variable indexed by none of the points' sets is the same column at every point.
  const std::size_t distinct = dependsOnSets(expr, points_.sets) ? program_.points_ : 1;
  for (std::size_t p = 0; p < distinct; ++p) {
    points_.bind(p, env_);
    int position = referencePosition(expr, env_);
    if (position < 0) throw NotUniformOverPoints("a lead or lag goes past the end of its set");
    perPoint[p] = columnOf_(expr.symbol, position);
  }
  if (distinct == 1) {
    std::fill(perPoint.begin(), perPoint.end(), perPoint.front());
    points_.bind(program_.points_ - 1, env_);
  }
  bool uniform =
      std::all_of(perPoint.begin(), perPoint.end(), [&](int c) { return c == perPoint.front(); });
  // The same variable at the same points is one leaf.
  std::uint64_t h = 0x2545F4914F6CDD1Dull;
  for (int c : uniform ? std::vector<int>(1, perPoint.front()) : perPoint) {
    h = mix(h, static_cast<std::uint64_t>(c));
  }
  auto [first, last] = variables_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    const SetProgram::VarLeaf& other =
        program_.leaves_[static_cast<std::size_t>(program_.nodes_[it->second].leaf)];
    if (uniform ? other.column == perPoint.front() : other.perPoint == perPoint) {
      return static_cast<int>(it->second);
    }
  }
  if (uniform) {
    leaf.column = perPoint.front();
    program_.columns_.push_back(leaf.column);
  } else {
    program_.columns_.insert(program_.columns_.end(), perPoint.begin(), perPoint.end());
    leaf.perPoint = std::move(perPoint);
  }
  program_.leaves_.push_back(std::move(leaf));
  variables_.emplace(h, program_.nodes_.size());
  program_.nodes_.push_back(
      {TapeOp::Var, -1, -1, 0, static_cast<int>(program_.leaves_.size()) - 1});
  program_.constantAt_.push_back(0);
  return static_cast<int>(program_.nodes_.size()) - 1;
}

int SetCompiler::leafOrConstant(const Expr& expr) {
  return data(valuesAtPoints(expr));
}

int SetCompiler::compile(const Expr& expr) {
  if (!expr.hasVariable) return leafOrConstant(expr);
  switch (expr.kind) {
    case ExprKind::Ref:
      return variable(expr);
    case ExprKind::Neg:
      return add(TapeOp::Neg, compile(*expr.args[0]));
    case ExprKind::Sum:
      return sum(expr);
    case ExprKind::Product:
      return product(expr);
    case ExprKind::Binary:
      return power(expr);
    case ExprKind::Call:
      return call(expr);
    case ExprKind::Reduce:
      return reduce(expr);
    case ExprKind::Dollar:
      if (!uniformCondition(*expr.args[1])) return constant(0);
      return compile(*expr.args[0]);
    default:
      break;
  }
  throw ExecError{expr.pos, "this operation is not supported on variables in an NLP"};
}

int SetCompiler::sum(const Expr& expr) {
  int acc = -1;
  for (std::size_t i = 0; i < expr.args.size(); ++i) {
    int term = compile(*expr.args[i]);
    bool minus = expr.inverse[i];
    if (acc < 0) {
      acc = minus ? add(TapeOp::Neg, term) : term;
    } else {
      acc = add(minus ? TapeOp::Sub : TapeOp::Add, acc, term);
    }
  }
  return acc;
}

int SetCompiler::product(const Expr& expr) {
  int acc = -1;
  for (std::size_t i = 0; i < expr.args.size(); ++i) {
    int factor = compile(*expr.args[i]);
    bool divide = expr.inverse[i];
    if (acc < 0) {
      acc = divide ? add(TapeOp::Div, constant(1), factor) : factor;
    } else {
      acc = add(divide ? TapeOp::Div : TapeOp::Mul, acc, factor);
    }
  }
  return acc;
}

// A reduction over a set inside a part with variables: one branch per element, the element
// bound at every point alike.
int SetCompiler::reduce(const Expr& expr) {
  const IndexArg& arg = expr.index[0];
  const Symbol& root = *arg.set->root();
  int& slot = env_.position[static_cast<std::size_t>(arg.set->id)];
  TapeOp op = expr.reduce == ReduceOp::Sum    ? TapeOp::Add
              : expr.reduce == ReduceOp::Prod ? TapeOp::Mul
              : expr.reduce == ReduceOp::Smin ? TapeOp::Min
                                              : TapeOp::Max;
  int acc = -1;
  for (std::size_t e = 0; e < root.elements.size(); ++e) {
    slot = static_cast<int>(e);
    if (expr.condition && !uniformCondition(*expr.condition)) continue;
    int term = compile(*expr.args[0]);
    slot = static_cast<int>(e);
    acc = acc < 0 ? term : add(op, acc, term);
  }
  slot = -1;
  if (acc >= 0) return acc;
  return constant(expr.reduce == ReduceOp::Sum    ? 0.0
                  : expr.reduce == ReduceOp::Prod ? 1.0
                  : expr.reduce == ReduceOp::Smin ? kInf
                                                  : -kInf);
}

int SetCompiler::call(const Expr& expr) {
  if (expr.function == Function::Min || expr.function == Function::Max) {
    TapeOp op = expr.function == Function::Min ? TapeOp::Min : TapeOp::Max;
    int acc = -1;
    for (const auto& a : expr.args) {
      int n = compile(*a);
      acc = acc < 0 ? n : add(op, acc, n);
    }
    return acc;
  }
  if (expr.function == Function::Power) {
    if (expr.args[1]->hasVariable) {
      throw ExecError{expr.pos, "power(x, n) needs a constant n; use x ** y"};
    }
    std::vector<double> n = valuesAtPoints(*expr.args[1]);
    for (double e : n) {
      if (e != std::round(e)) {
        throw ExecError{expr.pos, "power(x, " + formatNumber(e) + "): the exponent must be whole"};
      }
      if (e != n.front()) throw NotUniformOverPoints("power(x, n) with n varying by point");
    }
    return add(TapeOp::PowInt, compile(*expr.args[0]), -1, n.empty() ? 0 : n.front());
  }
  std::optional<TapeOp> op = unaryTapeOp(expr.function);
  // Functions with constant parameters (signPower, rPower, ifThen, ...) go the general way.
  if (!op) throw NotUniformOverPoints("its objective uses " + expr.name + "()");
  return add(*op, compile(*expr.args[0]));
}

int SetCompiler::power(const Expr& expr) {
  if (expr.binary != BinaryOp::Pow) {
    throw ExecError{expr.pos, "comparisons of variables are not allowed in an NLP"};
  }
  int base = compile(*expr.args[0]);
  if (!expr.args[1]->hasVariable) {
    std::vector<double> c = valuesAtPoints(*expr.args[1]);
    for (double e : c) {
      if (e != c.front()) throw NotUniformOverPoints("x ** c with c varying by point");
    }
    return add(TapeOp::PowC, base, -1, c.empty() ? 0 : c.front());
  }
  return add(TapeOp::Pow, base, compile(*expr.args[1]));
}

}  // namespace tarvelin::engine
