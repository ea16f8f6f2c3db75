/*
 * Recognises whether a weighted sum of objective terms is a sum of squares, and turns it into
 * residual families compiled as set programs. SquareCollector walks each term recursively. It
 * pushes signs and constant factors into a per-point weight vector, widens the point set at each
 * sum over a set and narrows it at each $ condition. Variable-free parts are evaluated and added
 * to offset. leastSquaresForm then groups the squares by point set, compiles one program per
 * nonempty set with a root per square, and assigns residual rows consecutively. The point sets are
 * owned by the collector, then by the form, because each square points at its set.
 */
#include "engine/solving/LeastSquares.h"

#include <cmath>

namespace tarvelin::engine {
namespace {

// weight has one entry per point of points; its square root is taken when the family is built.
struct Square {
  const Expr* residual = nullptr;
  const PointSet* points = nullptr;
  std::vector<double> weight;
};

// Walks the objective expression down to its squares, with the points each is summed over and
// the weight it carries at each point.
class SquareCollector {
 public:
  SquareCollector(Env& env, const Symbol* skipped) : env_(env), skipped_(skipped) {}

  bool collect(const Expr& e, const PointSet& points, const std::vector<double>& weight) {
    // A reference to the skipped variable's value contributes nothing, neither to offset nor as a
    // square.
    if (e.kind == ExprKind::Ref && e.symbol == skipped_ && e.attr == Attr::Value) return true;
    // Example: weight {2} on a constant 3 adds 6 to offset.
    if (!e.hasVariable) {
      std::vector<double> v = values(e, points);
      for (std::size_t p = 0; p < v.size(); ++p) offset += weight[p] * v[p];
      return true;
    }
    switch (e.kind) {
      case ExprKind::Sum:
        for (std::size_t i = 0; i < e.args.size(); ++i) {
          // A Sum marks subtracted terms with inverse, so their weights are negated.
          if (!collect(*e.args[i], points, e.inverse[i] ? negated(weight) : weight)) return false;
        }
        return true;
      case ExprKind::Neg:
        return collect(*e.args[0], points, negated(weight));
      case ExprKind::Product:
        return product(e, points, weight);
      case ExprKind::Reduce:
        return reduce(e, points, weight);
      case ExprKind::Dollar:
        return dollar(e, points, weight);
      case ExprKind::Call:
        if (e.function == Function::Sqr) return square(*e.args[0], points, weight);
        // power(e, 2) and e ** 2 count only when the exponent has no variables and equals exactly
        // 2 at every point.
        if (e.function == Function::Power && isTwo(*e.args[1], points)) {
          return square(*e.args[0], points, weight);
        }
        break;
      case ExprKind::Binary:
        if (e.binary == BinaryOp::Pow && isTwo(*e.args[1], points)) {
          return square(*e.args[0], points, weight);
        }
        break;
      default:
        break;
    }
    whyNot = "its objective has a term that is not a square";
    return false;
  }

  std::vector<std::unique_ptr<PointSet>> pointSets;
  std::vector<Square> squares;
  double offset = 0;
  std::string whyNot;

 private:
  static std::vector<double> negated(std::vector<double> w) {
    for (double& x : w) x = -x;
    return w;
  }

  std::vector<double> values(const Expr& e, const PointSet& points) {
    std::vector<double> v(points.size);
    for (std::size_t p = 0; p < points.size; ++p) {
      points.bind(p, env_);
      v[p] = evaluate(e, env_);
    }
    // Unbinding after the loop leaves env's set positions as they were for the caller's later
    // evaluations.
    points.unbind(env_);
    return v;
  }

  bool isTwo(const Expr& exponent, const PointSet& points) {
    if (exponent.hasVariable) return false;
    for (double v : values(exponent, points)) {
      if (v != 2) return false;
    }
    return true;
  }

  bool square(const Expr& residual, const PointSet& points, const std::vector<double>& weight) {
    for (double w : weight) {
      // A negative weight is rejected because the residual is scaled by its square root; a zero
      // weight is kept.
      if (w < 0) {
        whyNot = "a square in its objective has a negative weight";
        return false;
      }
    }
    squares.push_back({&residual, &points, weight});
    return true;
  }

  // A square times factors without variables.
  bool product(const Expr& e, const PointSet& points, std::vector<double> weight) {
    const Expr* variablePart = nullptr;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      const Expr& factor = *e.args[i];
      if (factor.hasVariable) {
        // Exactly one factor may contain variables, and it may not be a divisor. Constant factors
        // multiply each point's weight and divisors divide it. Example: 3*sqr(e)/2 gives weight
        // 1.5w.
        if (variablePart || e.inverse[i]) {
          whyNot = "its objective has a term that is not a square";
          return false;
        }
        variablePart = &factor;
        continue;
      }
      std::vector<double> v = values(factor, points);
      for (std::size_t p = 0; p < v.size(); ++p) {
        weight[p] = e.inverse[i] ? divide(weight[p], v[p], factor.pos) : weight[p] * v[p];
      }
    }
    return collect(*variablePart, points, weight);
  }

  // sum(i$condition, term): the points grow by the elements of i where the condition holds.
  bool reduce(const Expr& e, const PointSet& points, const std::vector<double>& weight) {
    // Only sum reductions are accepted; prod, smin and smax are rejected.
    if (e.reduce != ReduceOp::Sum) {
      whyNot = "its objective has a term that is not a square";
      return false;
    }
    const Symbol* set = e.index[0].set;
    auto inner = std::make_unique<PointSet>();
    inner->sets = points.sets;
    inner->sets.push_back(set);
    inner->size = 0;
    std::vector<double> innerWeight;
    // Each element is written into the reduced set's env position, so the condition evaluates with
    // that index bound. The position is reset to -1 afterwards.
    int& slot = env_.position[static_cast<std::size_t>(set->id)];
    const std::size_t elements = set->root()->elements.size();
    for (std::size_t p = 0; p < points.size; ++p) {
      points.bind(p, env_);
      for (std::size_t element = 0; element < elements; ++element) {
        slot = static_cast<int>(element);
        if (e.condition && evaluate(*e.condition, env_) == 0) continue;
        // Inner positions are laid out row by row: each point's outer positions, then the element.
        // Example: 2 outer points and 3 passing elements give 6 inner points, each carrying its
        // outer point's weight.
        for (std::size_t k = 0; k < points.sets.size(); ++k) {
          inner->positions.push_back(points.positions[p * points.sets.size() + k]);
        }
        inner->positions.push_back(static_cast<int>(element));
        innerWeight.push_back(weight[p]);
        ++inner->size;
      }
    }
    slot = -1;
    points.unbind(env_);
    // The reference is taken before the move; moving the unique_ptr keeps the PointSet's address.
    const PointSet& innerPoints = *inner;
    pointSets.push_back(std::move(inner));
    return collect(*e.args[0], innerPoints, innerWeight);
  }

  // term$condition: the points where the condition holds.
  bool dollar(const Expr& e, const PointSet& points, const std::vector<double>& weight) {
    // A condition must be variable-free, because it selects points before anything is solved.
    if (e.args[1]->hasVariable) {
      whyNot = "its objective has a condition on variables";
      return false;
    }
    std::vector<double> holds = values(*e.args[1], points);
    auto kept = std::make_unique<PointSet>();
    kept->sets = points.sets;
    kept->size = 0;
    std::vector<double> keptWeight;
    const std::size_t width = points.sets.size();
    for (std::size_t p = 0; p < points.size; ++p) {
      // A zero value means the condition fails, and the point is dropped together with its weight.
      if (holds[p] == 0) continue;
      for (std::size_t k = 0; k < width; ++k)
        kept->positions.push_back(points.positions[p * width + k]);
      keptWeight.push_back(weight[p]);
      ++kept->size;
    }
    const PointSet& keptPoints = *kept;
    pointSets.push_back(std::move(kept));
    return collect(*e.args[0], keptPoints, keptWeight);
  }

  Env& env_;
  const Symbol* skipped_;
};

}  // namespace

std::optional<LeastSquaresForm> leastSquaresForm(const std::vector<ObjectiveTerm>& terms,
                                                 const Symbol* skipped, Env& env,
                                                 std::vector<Column>& columns,
                                                 ColumnIndex& columnIndex, std::string& whyNot) {
  SquareCollector collector(env, skipped);
  auto single = std::make_unique<PointSet>();
  const PointSet& start = *single;
  collector.pointSets.push_back(std::move(single));
  for (const ObjectiveTerm& term : terms) {
    // Each term starts as a single weight, its own, on the starting point set.
    if (!collector.collect(*term.expression, start, {term.weight})) {
      whyNot = collector.whyNot;
      return std::nullopt;
    }
  }
  if (collector.squares.empty()) {
    whyNot = "its objective has no square of an expression with variables";
    return std::nullopt;
  }
  LeastSquaresForm form;
  form.offset = collector.offset;
  form.squares = static_cast<int>(collector.squares.size());
  // One program per set of points, with a root per square summed over those points.
  for (const auto& points : collector.pointSets) {
    // A point set with no points gets no program, and its squares add no rows.
    if (points->size == 0) continue;
    std::optional<SetProgramBuilder> compiler;
    for (const Square& square : collector.squares) {
      if (square.points != points.get()) continue;
      // The compiler is created only for a point set that at least one square uses. Its numbering
      // callback appends a column for each new variable instance it meets.
      if (!compiler) compiler.emplace(env, *points, columnIndex.numbering(columns));
      ResidualFamily family;
      family.program = form.programs.size();
      family.root = compiler->addRoot(*square.residual);
      // Rows are assigned consecutively. Example: a family whose point set has 5 points uses rows
      // firstRow through firstRow + 4.
      family.firstRow = form.residuals;
      family.sqrtWeight.reserve(square.weight.size());
      for (double w : square.weight) family.sqrtWeight.push_back(std::sqrt(w));
      form.residuals += points->size;
      form.families.push_back(std::move(family));
    }
    points->unbind(env);
    if (compiler) form.programs.push_back(compiler->finish());
  }
  // Squares were found, but every one of them is summed over empty sets.
  if (form.residuals == 0) {
    whyNot = "its objective's squares are summed over empty sets";
    return std::nullopt;
  }
  // Moved last, so the form owns the point sets that its families and programs were built on.
  form.pointSets = std::move(collector.pointSets);
  return form;
}

}  // namespace tarvelin::engine
