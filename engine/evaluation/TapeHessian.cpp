// The Hessian of a tape: its split into a top and elements (once per tape), and the elements'
// Hessians weighted by their adjoints through the top.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "engine/evaluation/Tape.h"

namespace tarvelin::engine {
namespace {

// Elements whose nodes, counted once per element, exceed this many times the tape's size share
// too much; the tape is then one element.
constexpr std::size_t kSharingLimit = 8;

}  // namespace

void Tape::prepare() const {
  if (prepared_) return;
  splitElements();
  // Pattern entries by (k, l): a table while the columns are few, a hash map beyond.
  const std::size_t width = columns_.size();
  const bool dense = width <= 1024;
  std::vector<int> table(dense ? width * width : 0, -1);
  std::unordered_map<std::size_t, int> index;
  for (Element& e : elements_) {
    e.slots.reserve(e.columns.size() * (e.columns.size() + 1) / 2);
    for (std::size_t k = 0; k < e.columns.size(); ++k) {
      for (std::size_t l = 0; l <= k; ++l) {
        std::size_t key =
            static_cast<std::size_t>(e.columns[k]) * width + static_cast<std::size_t>(e.columns[l]);
        int& slot = dense ? table[key] : index.try_emplace(key, -1).first->second;
        if (slot < 0) {
          slot = static_cast<int>(pattern_.size());
          pattern_.emplace_back(e.columns[k], e.columns[l]);
        }
        e.slots.push_back(slot);
      }
    }
  }
  prepared_ = true;
}

namespace {

bool isLinear(const std::vector<TapeNode>& nodes, std::size_t i) {
  const TapeNode& t = nodes[i];
  auto isConst = [&](int j) { return nodes[static_cast<std::size_t>(j)].op == Operation::Const; };
  switch (t.op) {
    case Operation::Add:
    case Operation::Sub:
    case Operation::Neg:
      return true;
    case Operation::Mul:
      return isConst(t.a) || isConst(t.b);
    case Operation::Div:
      return isConst(t.b);
    default:
      return false;
  }
}

bool isSquare(const TapeNode& t) {
  return t.op == Operation::Sqr ||
         ((t.op == Operation::PowC || t.op == Operation::PowInt) && t.c == 2);
}

enum Mark : char { None, Top, Nonlinear };

// Marks the top from the root down: linear operations and functions of one argument reached
// from the root through linear operations only; below them the nonlinear parts. Records the top
// (descending) and its squares with their constant weights (the weight through linear
// operations only, not a number below a function).
std::vector<char> markTop(const std::vector<TapeNode>& nodes, int root, std::vector<int>& top,
                          std::vector<std::pair<int, double>>& squares) {
  const std::size_t n = nodes.size();
  std::vector<char> mark(n, None);
  std::vector<double> constantWeight(n, 0.0);
  auto reach = [&](int child, double w) {
    auto c = static_cast<std::size_t>(child);
    if (isLeaf(nodes[c].op)) return;
    constantWeight[c] += w;
    if (mark[c] == None) {
      mark[c] = isLinear(nodes, c) || isFunctionOfOne(nodes[c].op) ? Top : Nonlinear;
    }
  };
  reach(root, 1.0);
  const double unknown = std::nan("");
  auto constOf = [&](int j) { return nodes[static_cast<std::size_t>(j)].c; };
  for (std::size_t i = static_cast<std::size_t>(root) + 1; i-- > 0;) {
    if (mark[i] != Top) continue;
    top.push_back(static_cast<int>(i));
    const TapeNode& t = nodes[i];
    double w = constantWeight[i];
    switch (t.op) {
      case Operation::Add:
        reach(t.a, w);
        reach(t.b, w);
        break;
      case Operation::Sub:
        reach(t.a, w);
        reach(t.b, -w);
        break;
      case Operation::Neg:
        reach(t.a, -w);
        break;
      case Operation::Mul:
        if (nodes[static_cast<std::size_t>(t.a)].op == Operation::Const) {
          reach(t.b, w * constOf(t.a));
        } else {
          reach(t.a, w * constOf(t.b));
        }
        break;
      case Operation::Div:
        reach(t.a, w / constOf(t.b));
        break;
      default:  // a function
        if (isSquare(t)) squares.emplace_back(static_cast<int>(i), w);
        reach(t.a, unknown);
        break;
    }
  }
  return mark;
}

// Finds what lies below a node, and which element already holds most of it.
class Gatherer {
 public:
  explicit Gatherer(const std::vector<TapeNode>& nodes)
      : owner(nodes.size(), -1), nodes_(nodes), seen_(nodes.size(), -1) {}

  // The nodes and columns below node `from` (itself included), ascending; stamp tells this
  // search's visits from earlier ones.
  void gather(int from, int stamp) {
    found.clear();
    columns.clear();
    owners_.clear();
    stack_.assign(1, from);
    while (!stack_.empty()) {
      auto u = static_cast<std::size_t>(stack_.back());
      stack_.pop_back();
      if (seen_[u] == stamp) continue;
      seen_[u] = stamp;
      found.push_back(static_cast<int>(u));
      if (owner[u] >= 0) owners_.push_back(owner[u]);
      const TapeNode& t = nodes_[u];
      if (t.op == Operation::Var) {
        columns.push_back(t.b);
      } else if (t.op != Operation::Const) {
        stack_.push_back(t.a);
        if (t.b >= 0) stack_.push_back(t.b);
      }
    }
    std::sort(found.begin(), found.end());
    std::sort(columns.begin(), columns.end());
  }

  // The parts element holding most of the nodes found, and how many (-1 for none).
  int mostShared(std::size_t& count) {
    std::sort(owners_.begin(), owners_.end());
    int best = -1;
    count = 0;
    for (std::size_t a = 0; a < owners_.size();) {
      std::size_t b = a;
      while (b < owners_.size() && owners_[b] == owners_[a]) ++b;
      if (b - a > count) {
        count = b - a;
        best = owners_[a];
      }
      a = b;
    }
    return best;
  }

  std::vector<int> found, columns;
  std::vector<int> owner;  // the parts element that last took the node

 private:
  const std::vector<TapeNode>& nodes_;
  std::vector<int> seen_, stack_, owners_;
};

}  // namespace

// Marks the top, then gathers the elements: merged parts, and one element per function of the
// top for its outer product.
void Tape::splitElements() const {
  elements_.clear();
  top_.clear();
  squares_.clear();
  pattern_.clear();
  if (root_ < 0 || columns_.empty()) return;
  const std::size_t n = nodes_.size();
  std::vector<char> mark = markTop(nodes_, root_, top_, squares_);
  Gatherer g(nodes_);
  std::vector<int> merged;
  std::size_t total = 0;
  for (std::size_t i = 0; i < n && total <= kSharingLimit * n; ++i) {
    if (mark[i] == Top && isFunctionOfOne(nodes_[i].op)) {
      g.gather(nodes_[i].a, static_cast<int>(2 * i));
      if (g.columns.empty()) continue;
      Element e;
      e.roots.push_back(nodes_[i].a);
      e.outer = static_cast<int>(i);
      e.nodes = g.found;
      e.columns = g.columns;
      total += g.found.size();
      elements_.push_back(std::move(e));
      continue;
    }
    if (mark[i] != Nonlinear) continue;
    g.gather(static_cast<int>(i), static_cast<int>(2 * i + 1));
    std::size_t shared = 0;
    int target = g.mostShared(shared);
    if (target >= 0 && 2 * shared >= g.found.size() &&
        g.columns == elements_[static_cast<std::size_t>(target)].columns) {
      Element& e = elements_[static_cast<std::size_t>(target)];
      merged.clear();
      std::set_union(e.nodes.begin(), e.nodes.end(), g.found.begin(), g.found.end(),
                     std::back_inserter(merged));
      total += merged.size() - e.nodes.size();
      e.nodes.swap(merged);
      e.roots.push_back(static_cast<int>(i));
    } else {
      Element e;
      e.roots.push_back(static_cast<int>(i));
      e.nodes = g.found;
      e.columns = g.columns;
      total += g.found.size();
      target = static_cast<int>(elements_.size());
      elements_.push_back(std::move(e));
    }
    for (int u : g.found) g.owner[static_cast<std::size_t>(u)] = target;
  }
  if (total > kSharingLimit * n) {
    // The terms share too much: the whole tape is one part, its root weighted by the scale.
    elements_.clear();
    top_.clear();
    squares_.clear();
    Element e;
    e.roots.push_back(root_);
    for (std::size_t i = 0; i <= static_cast<std::size_t>(root_); ++i) {
      e.nodes.push_back(static_cast<int>(i));
      if (nodes_[i].op == Operation::Var) e.columns.push_back(nodes_[i].b);
    }
    std::sort(e.columns.begin(), e.columns.end());
    elements_.push_back(std::move(e));
  }
}

const std::vector<std::pair<int, int>>& Tape::hessianPattern() const {
  prepare();
  return pattern_;
}

bool Tape::hasSquareParts(double scale) const {
  prepare();
  for (const auto& [node, weight] : squares_) {
    if (weight * scale > 0) return true;
  }
  return false;
}

void Tape::computePartials() const {
  const std::size_t n = nodes_.size();
  da_.resize(n);
  db_.resize(n);
  daa_.resize(n);
  dab_.resize(n);
  dbb_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TapeNode& t = nodes_[i];
    Partials p;
    if (!isLeaf(t.op)) {
      double va = values_[static_cast<std::size_t>(t.a)];
      double vb = t.b >= 0 ? values_[static_cast<std::size_t>(t.b)] : 0;
      p = operationPartials(t.op, va, vb, t.c, values_[i]);
    }
    da_[i] = p.da;
    db_[i] = p.db;
    daa_[i] = p.daa;
    dab_[i] = p.dab;
    dbb_[i] = p.dbb;
  }
}

bool Tape::hessian(const double* x, double scale, std::vector<double>& values,
                   bool gaussNewton) const {
  prepare();
  values.assign(pattern_.size(), 0.0);
  if (pattern_.empty() || scale == 0) return true;
  if (!forward(x)) return false;
  computePartials();
  if (!topWeights(scale, gaussNewton)) return false;
  position_.resize(nodes_.size());
  elementColumn_.resize(columns_.size());
  for (const Element& e : elements_) {
    if (!elementHessian(e, values)) return false;
  }
  return true;
}

// Adjoints through the top, from the root's (the scale) down. Gauss-Newton: a square with a
// positive adjoint passes none to its argument, so the argument's curvature drops out.
bool Tape::topWeights(double scale, bool gaussNewton) const {
  weight_.assign(nodes_.size(), 0.0);
  weight_[static_cast<std::size_t>(root_)] = scale;
  for (int node : top_) {
    auto u = static_cast<std::size_t>(node);
    double w = weight_[u];
    if (w == 0) continue;
    const TapeNode& t = nodes_[u];
    if (!std::isfinite(da_[u]) || !std::isfinite(db_[u]) || !std::isfinite(daa_[u])) return false;
    if (gaussNewton && isSquare(t) && w > 0) continue;
    weight_[static_cast<std::size_t>(t.a)] += w * da_[u];
    if (t.b >= 0) weight_[static_cast<std::size_t>(t.b)] += w * db_[u];
  }
  return true;
}

void Tape::enterElement(const Element& e) const {
  for (std::size_t i = 0; i < e.nodes.size(); ++i) {
    position_[static_cast<std::size_t>(e.nodes[i])] = static_cast<int>(i);
  }
  for (std::size_t j = 0; j < e.columns.size(); ++j) {
    elementColumn_[static_cast<std::size_t>(e.columns[j])] = static_cast<int>(j);
  }
}

// Reverse sweep over the element's nodes from the adjoints seeded in elementAdjoints_.
void Tape::elementReverse(const Element& e) const {
  for (std::size_t i = e.nodes.size(); i-- > 0;) {
    auto u = static_cast<std::size_t>(e.nodes[i]);
    const TapeNode& t = nodes_[u];
    double w = elementAdjoints_[i];
    if (w == 0 || isLeaf(t.op)) continue;
    elementAdjoints_[static_cast<std::size_t>(position_[static_cast<std::size_t>(t.a)])] +=
        w * da_[u];
    if (t.b >= 0) {
      elementAdjoints_[static_cast<std::size_t>(position_[static_cast<std::size_t>(t.b)])] +=
          w * db_[u];
    }
  }
}

// An outer product: one gradient. Parts: forward-over-reverse over the element's nodes, all
// its columns' directions in one sweep, the roots seeded with their adjoints through the top.
bool Tape::elementHessian(const Element& e, std::vector<double>& values) const {
  return e.outer >= 0 ? outerProductHessian(e, values) : partsHessian(e, values);
}

// phi''(r) adj(u) grad(r) grad(r)' for the function u = phi(r) of the top.
bool Tape::outerProductHessian(const Element& e, std::vector<double>& values) const {
  auto u = static_cast<std::size_t>(e.outer);
  const double c = weight_[u] * daa_[u];
  if (c == 0) return true;
  enterElement(e);
  elementAdjoints_.assign(e.nodes.size(), 0.0);
  elementAdjoints_[positionOf(e.roots[0])] = 1;
  elementReverse(e);
  const std::size_t k = e.columns.size();
  std::size_t slot = 0;
  for (std::size_t a = 0; a < k; ++a) {
    double ga = elementAdjoints_[columnPosition(e, a)];
    if (!std::isfinite(ga)) return false;
    for (std::size_t b = 0; b <= a; ++b) {
      values[static_cast<std::size_t>(e.slots[slot++])] +=
          c * ga * elementAdjoints_[columnPosition(e, b)];
    }
  }
  return true;
}

bool Tape::partsHessian(const Element& e, std::vector<double>& values) const {
  bool any = false;
  for (int r : e.roots) any = any || weight_[static_cast<std::size_t>(r)] != 0;
  if (!any) return true;
  enterElement(e);
  elementAdjoints_.assign(e.nodes.size(), 0.0);
  for (int r : e.roots) elementAdjoints_[positionOf(r)] += weight_[static_cast<std::size_t>(r)];
  elementReverse(e);
  elementTangents(e);
  if (!elementAdjointTangents(e)) return false;
  std::size_t slot = 0;
  const std::size_t k = e.columns.size();
  for (std::size_t a = 0; a < k; ++a) {
    const double* row = &adjointTangents_[columnPosition(e, a) * k];
    for (std::size_t b = 0; b <= a; ++b) {
      double h = row[b];
      if (!std::isfinite(h)) return false;
      values[static_cast<std::size_t>(e.slots[slot++])] += h;
    }
  }
  return true;
}

// Forward: each node's derivatives along every column of the element.
void Tape::elementTangents(const Element& e) const {
  const std::size_t m = e.nodes.size();
  const std::size_t k = e.columns.size();
  tangents_.assign(m * k, 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    auto u = static_cast<std::size_t>(e.nodes[i]);
    const TapeNode& t = nodes_[u];
    double* tan = &tangents_[i * k];
    if (t.op == Operation::Var) {
      tan[elementColumn_[static_cast<std::size_t>(t.b)]] = 1;
    } else if (t.op != Operation::Const) {
      const double* ta = &tangents_[positionOf(t.a) * k];
      double pa = da_[u];
      if (t.b >= 0) {
        const double* tb = &tangents_[positionOf(t.b) * k];
        double pb = db_[u];
        for (std::size_t j = 0; j < k; ++j) tan[j] = pa * ta[j] + pb * tb[j];
      } else {
        for (std::size_t j = 0; j < k; ++j) tan[j] = pa * ta[j];
      }
    }
  }
}

// Reverse over the tangents: the adjoints' derivatives along every column, whose rows at the
// columns' nodes are the element's Hessian. False at a partial that is not finite.
bool Tape::elementAdjointTangents(const Element& e) const {
  const std::size_t m = e.nodes.size();
  const std::size_t k = e.columns.size();
  adjointTangents_.assign(m * k, 0.0);
  for (std::size_t i = m; i-- > 0;) {
    auto u = static_cast<std::size_t>(e.nodes[i]);
    const TapeNode& t = nodes_[u];
    if (isLeaf(t.op)) continue;
    double w = elementAdjoints_[i];
    const double* at = &adjointTangents_[i * k];
    bool active = w != 0;
    for (std::size_t j = 0; j < k && !active; ++j) active = at[j] != 0;
    if (!active) continue;
    if (!std::isfinite(da_[u]) || !std::isfinite(db_[u]) || !std::isfinite(daa_[u]) ||
        !std::isfinite(dab_[u]) || !std::isfinite(dbb_[u])) {
      return false;
    }
    const double* ta = &tangents_[positionOf(t.a) * k];
    double* ata = &adjointTangents_[positionOf(t.a) * k];
    if (t.b >= 0) {
      const double* tb = &tangents_[positionOf(t.b) * k];
      double* atb = &adjointTangents_[positionOf(t.b) * k];
      double pa = da_[u], pb = db_[u], paa = daa_[u], pab = dab_[u], pbb = dbb_[u];
      for (std::size_t j = 0; j < k; ++j) {
        ata[j] += at[j] * pa + w * (paa * ta[j] + pab * tb[j]);
        atb[j] += at[j] * pb + w * (pab * ta[j] + pbb * tb[j]);
      }
    } else {
      double pa = da_[u], paa = daa_[u];
      for (std::size_t j = 0; j < k; ++j) ata[j] += at[j] * pa + w * paa * ta[j];
    }
  }
  return true;
}

}  // namespace tarvelin::engine
