/*
 * Builds a tape by appending each node after its operands, so index order is evaluation order, and
 * evaluates it. Non-variable nodes are deduplicated through an open-addressing table; Var nodes
 * are deduplicated per column instead. forward caches node values and their point, which reverse
 * and gradient reuse.
 */
#include "engine/evaluation/Tape.h"

#include <cmath>

namespace tarvelin::engine {
namespace {

// Mixes c's bits, both operand indices packed into one 64-bit word, and the operation, then folds
// high bits down so the bits the table mask keeps depend on all of them.
std::size_t hashOf(const TapeNode& n) {
  std::uint64_t h = bitsOf(n.c) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<std::uint64_t>(static_cast<unsigned>(n.a)) << 32 | static_cast<unsigned>(n.b)) *
       0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint64_t>(n.op) * 0x165667B19E3779F9ull;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

// c is compared through bitsOf, the key hashOf also uses, so nodes found equal always share a
// probe chain.
bool sameNode(const TapeNode& x, const TapeNode& y) {
  return x.op == y.op && x.a == y.a && x.b == y.b && bitsOf(x.c) == bitsOf(y.c);
}

}  // namespace

int Tape::add(const TapeNode& node) {
  // Keeps the table at most half full: it is rebuilt when it has fewer than two slots per node
  // counting this one. With 40 nodes and 64 slots, 64 < 82 triggers a rebuild to 256, the first
  // power of two of at least 164.
  if (table_.size() < 2 * (nodes_.size() + 1)) {
    std::size_t size = 64;
    while (size < 4 * (nodes_.size() + 1)) size *= 2;
    table_.assign(size, 0);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].op == Operation::Var) continue;
      std::size_t h = hashOf(nodes_[i]) & (size - 1);
      while (table_[h] != 0) h = (h + 1) & (size - 1);
      table_[h] = static_cast<int>(i) + 1;
    }
  }
  std::size_t mask = table_.size() - 1;
  std::size_t h = hashOf(node) & mask;
  // Linear probing: an empty slot ends the chain, so reaching one means no equal node exists and
  // the new node takes that slot.
  while (table_[h] != 0) {
    int existing = table_[h] - 1;
    if (sameNode(nodes_[static_cast<std::size_t>(existing)], node)) return existing;
    h = (h + 1) & mask;
  }
  nodes_.push_back(node);
  table_[h] = static_cast<int>(nodes_.size());
  prepared_ = false;
  valuesValid_ = false;
  return static_cast<int>(nodes_.size()) - 1;
}

int Tape::constant(double value) {
  return add({Operation::Const, -1, -1, value});
}

int Tape::variable(int column) {
  if (int local = localIndexOf(column); local >= 0) {
    return varNodes_[static_cast<std::size_t>(local)];
  }
  const int local = static_cast<int>(columns_.size());
  columns_.push_back(column);
  // A Var node keeps the model column in a and its local index in b; forward reads x[a] and never
  // treats them as operands.
  nodes_.push_back({Operation::Var, column, local, 0});
  varNodes_.push_back(static_cast<int>(nodes_.size()) - 1);
  // Switches from linear search to a column-indexed table once more than kColumnsSearched columns
  // are read: on the 33rd column the first 32 are entered here, the new one just below.
  if (localOfColumn_.empty() && columns_.size() > kColumnsSearched) {
    for (std::size_t k = 0; k + 1 < columns_.size(); ++k) setLocalIndex(columns_[k], k);
  }
  if (!localOfColumn_.empty()) setLocalIndex(column, columns_.size() - 1);
  prepared_ = false;
  valuesValid_ = false;
  return varNodes_.back();
}

void Tape::setLocalIndex(int column, std::size_t local) {
  if (column >= static_cast<int>(localOfColumn_.size())) {
    localOfColumn_.resize(static_cast<std::size_t>(column) + 1, -1);
  }
  localOfColumn_[static_cast<std::size_t>(column)] = static_cast<int>(local);
}

// Most tapes read a few columns, searched in place: a table over all the model's columns in
// every row's tape would cost rows x columns to build.
int Tape::localIndexOf(int column) const {
  if (localOfColumn_.empty()) {
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      if (columns_[k] == column) return static_cast<int>(k);
    }
    return -1;
  }
  return column < static_cast<int>(localOfColumn_.size())
             ? localOfColumn_[static_cast<std::size_t>(column)]
             : -1;
}

int Tape::unary(Operation op, int a, double c) {
  return add({op, a, -1, c});
}

int Tape::binary(Operation op, int a, int b) {
  // Both orders of a commutative operation are one node.
  if ((op == Operation::Add || op == Operation::Mul) && a > b) std::swap(a, b);
  return add({op, a, b, 0});
}

bool Tape::forward(const double* x) const {
  // The solver asks for value, gradient and Hessian at one point in turn: sweep once.
  if (valuesValid_) {
    bool same = true;
    for (std::size_t k = 0; k < columns_.size() && same; ++k) {
      same = bitsOf(x[columns_[k]]) == bitsOf(valuesAt_[k]);
    }
    if (same) return true;
  }
  valuesValid_ = false;
  values_.resize(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const TapeNode& n = nodes_[i];
    double va = n.a >= 0 && n.op != Operation::Var ? values_[static_cast<std::size_t>(n.a)] : 0;
    double vb = n.b >= 0 && n.op != Operation::Var ? values_[static_cast<std::size_t>(n.b)] : 0;
    double v = 0;
    if (n.op == Operation::Const) {
      v = n.c;
    } else if (n.op == Operation::Var) {
      v = x[n.a];
    } else if (!operationValue(n.op, va, vb, n.c, v)) {
      return false;
    }
    // Any non-finite intermediate fails the evaluation, even one a later operation might absorb.
    if (!std::isfinite(v)) return false;
    values_[i] = v;
  }
  valuesAt_.resize(columns_.size());
  for (std::size_t k = 0; k < columns_.size(); ++k) valuesAt_[k] = x[columns_[k]];
  valuesValid_ = true;
  return true;
}

bool Tape::evaluate(const double* x, double& value) const {
  if (!forward(x)) return false;
  value = values_[static_cast<std::size_t>(root_)];
  return true;
}

void Tape::reverse(std::vector<double>& adjoint) const {
  // Seeds the root with 1 and pushes adjoints to operands in descending index order, so each
  // adjoint is complete before it is passed on. Uses values_ from a successful forward sweep at
  // the same point.
  adjoint.assign(nodes_.size(), 0.0);
  adjoint[static_cast<std::size_t>(root_)] = 1;
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    const TapeNode& n = nodes_[i];
    double w = adjoint[i];
    // Leaves, and nodes the root does not reach, have nothing to pass on.
    if (w == 0 || isLeaf(n.op)) continue;
    auto a = static_cast<std::size_t>(n.a);
    auto b = static_cast<std::size_t>(n.b);
    // The frequent operations without their second derivatives.
    switch (n.op) {
      case Operation::Add:
        adjoint[a] += w;
        adjoint[b] += w;
        continue;
      case Operation::Sub:
        adjoint[a] += w;
        adjoint[b] += w * -1.0;
        continue;
      case Operation::Mul:
        adjoint[a] += w * values_[b];
        adjoint[b] += w * values_[a];
        continue;
      case Operation::Neg:
        adjoint[a] += w * -1.0;
        continue;
      case Operation::Sqr:
        adjoint[a] += w * (2 * values_[a]);
        continue;
      default:
        break;
    }
    double va = values_[a];
    double vb = n.b >= 0 ? values_[b] : 0;
    // Other operations take their first partials from operand and result values; db is used only
    // when there is a second operand.
    Partials p = operationPartials(n.op, va, vb, n.c, values_[i]);
    adjoint[a] += w * p.da;
    if (n.b >= 0) adjoint[b] += w * p.db;
  }
}

bool Tape::gradient(const double* x, double& value, std::vector<double>& gradient) const {
  if (!forward(x)) return false;
  value = values_[static_cast<std::size_t>(root_)];
  reverse(adjoints_);
  // gradient[k] is the adjoint of local column k's Var node; on a non-finite entry the call
  // returns false with later entries left 0.
  gradient.assign(columns_.size(), 0.0);
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    double g = adjoints_[static_cast<std::size_t>(varNodes_[k])];
    if (!std::isfinite(g)) return false;
    gradient[k] = g;
  }
  return true;
}

}  // namespace tarvelin::engine
