/*
 * Holds a deduplicated graph of operations over a fixed number of points. Each root's value is
 * computed block by block and, when a Jacobian is given, so are its derivatives with respect to
 * solver columns. SetProgramBuilder adds nodes through operation, data, constant and variable,
 * hashing each with mix so identical nodes share one index. finish sorts and deduplicates the
 * columns and lists, for each root, the nodes it reaches in ascending order. run evaluates every
 * node forward for a block, copies each root's values into outputs, and calls reverseBlock per
 * root to add its adjoints into the Jacobian.
 */
#include "engine/evaluation/SetProgram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvelin::engine {
namespace {

// Folds one value into a hash; collisions are resolved by the equality checks in each lookup.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

// --- evaluation ---

bool SetProgram::run(const double* x, const RootOutput* outputs, const int* solverColumn,
                     double* jacobian, std::size_t rows) {
  // One row per node for values and, only when derivatives are wanted, for adjoints.
  work_.resize(nodes_.size() * kPointBlock);
  if (jacobian) adjoints_.resize(nodes_.size() * kPointBlock);
  at_.resize(nodes_.size());
  for (std::size_t begin = 0; begin < points_; begin += kPointBlock) {
    const std::size_t count = std::min(kPointBlock, points_ - begin);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      // Const nodes point straight into constants_ at this block's offset, so their values are
      // never copied into work_.
      at_[i] = nodes_[i].op == Operation::Const ? &constants_[constantAt_[i] + begin]
                                                : &work_[i * kPointBlock];
    }
    if (!forwardBlock(x, begin, count)) return false;
    for (std::size_t r = 0; r < roots_.size(); ++r) {
      const double* v = at_[static_cast<std::size_t>(roots_[r])];
      for (std::size_t k = 0; k < count; ++k) {
        // Any non-finite root value fails the whole run before it is copied out.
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

// Operands always have smaller indices than the node using them, because the builder appends a
// node after its operands, so one pass in index order computes the block.
bool SetProgram::forwardBlock(const double* x, std::size_t begin, std::size_t n) {
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    if (node.op == Operation::Const) continue;
    double* v = at_[i];
    if (node.op == Operation::Var) {
      const VarLeaf& leaf = leaves_[static_cast<std::size_t>(node.leaf)];
      if (leaf.perPoint.empty()) {
        // A uniform leaf broadcasts one column of x; a per-point leaf gathers x at each point's
        // own column.
        std::fill(v, v + n, x[leaf.column]);
      } else {
        for (std::size_t k = 0; k < n; ++k) v[k] = x[leaf.perPoint[begin + k]];
      }
      continue;
    }
    const double* a = at_[static_cast<std::size_t>(node.a)];
    const double* b = node.b >= 0 ? at_[static_cast<std::size_t>(node.b)] : nullptr;
    if (!operationOverBlock(node.op, a, b, node.c, n, v)) return false;
  }
  return true;
}

// Clears only the nodes this root reaches and seeds the root's adjoint with output.seed, or with 1
// when no seed is given. Walking reach from the highest index down completes each node's adjoint
// before it is passed to its operands, which have smaller indices.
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
    if (node.op == Operation::Var) {
      for (std::size_t p = 0; p < n; ++p) {
        if (!std::isfinite(w[p])) return false;
      }
      const VarLeaf& leaf = leaves_[static_cast<std::size_t>(node.leaf)];
      if (leaf.perPoint.empty()) {
        // The Jacobian is column-major: entry (row, column) sits at solverColumn[column] * rows +
        // row, and this block's rows start at output.firstRow + begin.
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
    // Const leaves end the path and take no adjoint.
    if (isLeaf(node.op)) continue;
    const double* va = at_[static_cast<std::size_t>(node.a)];
    double* da = &adjoints_[static_cast<std::size_t>(node.a) * kPointBlock];
    const double* vb = node.b >= 0 ? at_[static_cast<std::size_t>(node.b)] : nullptr;
    double* db = node.b >= 0 ? &adjoints_[static_cast<std::size_t>(node.b) * kPointBlock] : nullptr;
    const double* v = at_[i];
    switch (node.op) {
      case Operation::Add:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p];
        // When both operands are the same node, as in x + x, da and db alias and the adjoint is
        // added twice, as the derivative requires.
        for (std::size_t p = 0; p < n; ++p) db[p] += w[p];
        break;
      case Operation::Sub:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p];
        for (std::size_t p = 0; p < n; ++p) db[p] -= w[p];
        break;
      case Operation::Mul:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p] * vb[p];
        for (std::size_t p = 0; p < n; ++p) db[p] += w[p] * va[p];
        break;
      case Operation::Div:
        for (std::size_t p = 0; p < n; ++p) da[p] += w[p] / vb[p];
        // d(a / b) / db = -a / b^2, written as -v / b using the stored quotient v.
        for (std::size_t p = 0; p < n; ++p) db[p] -= w[p] * v[p] / vb[p];
        break;
      case Operation::Neg:
        for (std::size_t p = 0; p < n; ++p) da[p] -= w[p];
        break;
      case Operation::Sqr:
        for (std::size_t p = 0; p < n; ++p) da[p] += 2 * va[p] * w[p];
        break;
      default:
        for (std::size_t p = 0; p < n; ++p) {
          // Skipping zero weights saves computing partials and keeps an infinite partial times
          // zero from turning into NaN.
          if (w[p] == 0) continue;
          Partials d = operationPartials(node.op, va[p], vb ? vb[p] : 0, node.c, v[p]);
          da[p] += w[p] * d.da;
          if (db) db[p] += w[p] * d.db;
        }
        break;
    }
  }
  return true;
}

// --- building ---

SetProgramBuilder::SetProgramBuilder(Env& env, const PointSet& points, ColumnOf columnOf)
    : env_(env), points_(points), columnOf_(std::move(columnOf)) {
  program_.points_ = points.size;
}

// Lowers the expression with this builder as the node sink; the result is the index of the new
// root.
std::size_t SetProgramBuilder::addRoot(const Expr& expr) {
  program_.roots_.push_back(Lowering(env_, points_, columnOf_, *this).lower(expr));
  return program_.roots_.size() - 1;
}

SetProgram SetProgramBuilder::finish() {
  SetProgram& p = program_;
  // Columns are gathered from every leaf as they are added, so they are sorted and made unique
  // here.
  std::sort(p.columns_.begin(), p.columns_.end());
  p.columns_.erase(std::unique(p.columns_.begin(), p.columns_.end()), p.columns_.end());
  for (int root : p.roots_) {
    std::vector<char> needed(p.nodes_.size(), 0);
    needed[static_cast<std::size_t>(root)] = 1;
    // One descending pass marks everything the root needs, because every operand's index is below
    // its user's.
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

int SetProgramBuilder::operation(Operation op, int a, int b, double c) {
  // Add and Mul commute, so their operands are ordered first and a + b and b + a share one node.
  if ((op == Operation::Add || op == Operation::Mul) && a > b) std::swap(a, b);
  std::uint64_t h = mix(mix(mix(static_cast<std::uint64_t>(op), static_cast<std::uint64_t>(a)),
                            static_cast<std::uint64_t>(b)),
                        bitsOf(c));
  auto [first, last] = table_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    const SetProgram::Node& n = program_.nodes_[it->second];
    // c is compared by its bits, so 0 and -0 give different nodes.
    if (n.op == op && n.a == a && n.b == b && bitsOf(n.c) == bitsOf(c)) {
      return static_cast<int>(it->second);
    }
  }
  table_.emplace(h, program_.nodes_.size());
  program_.nodes_.push_back({op, a, b, c, -1});
  // constantAt_ stays parallel to nodes_; its entry matters only for Const nodes.
  program_.constantAt_.push_back(0);
  return static_cast<int>(program_.nodes_.size()) - 1;
}

int SetProgramBuilder::constant(double value) {
  // A constant is stored as a full row of points_ copies, so it shares a node with equal per-point
  // data.
  return data(std::vector<double>(program_.points_, value));
}

// A constant node with a value per point; equal data is one node.
int SetProgramBuilder::data(std::vector<double> values) {
  std::uint64_t h = 0xD1B54A32D192ED03ull;
  for (double v : values) h = mix(h, bitsOf(v));
  auto [first, last] = table_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    const std::size_t i = it->second;
    if (program_.nodes_[i].op == Operation::Const &&
        std::equal(
            values.begin(), values.end(),
            program_.constants_.begin() + static_cast<std::ptrdiff_t>(program_.constantAt_[i]))) {
      return static_cast<int>(i);
    }
  }
  table_.emplace(h, program_.nodes_.size());
  // The node's c keeps the first value (0 for empty data); the values themselves go to constants_
  // starting at constantAt_.
  program_.nodes_.push_back({Operation::Const, -1, -1, values.empty() ? 0 : values[0], -1});
  program_.constantAt_.push_back(program_.constants_.size());
  program_.constants_.insert(program_.constants_.end(), values.begin(), values.end());
  return static_cast<int>(program_.nodes_.size()) - 1;
}

// The same variable at the same points is one leaf.
int SetProgramBuilder::variable(std::vector<int> columns) {
  // When every point uses the same column, the leaf keeps that one column. The hash is then taken
  // over that single column, so uniform requests match whatever their length.
  const bool uniform =
      std::all_of(columns.begin(), columns.end(), [&](int c) { return c == columns.front(); });
  std::uint64_t h = 0x2545F4914F6CDD1Dull;
  for (int c : uniform ? std::vector<int>(1, columns.front()) : columns) {
    h = mix(h, static_cast<std::uint64_t>(c));
  }
  auto [first, last] = variables_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    const SetProgram::VarLeaf& other =
        program_.leaves_[static_cast<std::size_t>(program_.nodes_[it->second].leaf)];
    if (uniform ? other.column == columns.front() : other.perPoint == columns) {
      return static_cast<int>(it->second);
    }
  }
  SetProgram::VarLeaf leaf;
  if (uniform) {
    leaf.column = columns.front();
    program_.columns_.push_back(leaf.column);
  } else {
    program_.columns_.insert(program_.columns_.end(), columns.begin(), columns.end());
    leaf.perPoint = std::move(columns);
  }
  program_.leaves_.push_back(std::move(leaf));
  variables_.emplace(h, program_.nodes_.size());
  program_.nodes_.push_back(
      {Operation::Var, -1, -1, 0, static_cast<int>(program_.leaves_.size()) - 1});
  program_.constantAt_.push_back(0);
  return static_cast<int>(program_.nodes_.size()) - 1;
}

}  // namespace tarvelin::engine
