#include "engine/solving/LeastSquaresSolve.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "engine/evaluation/Evaluator.h"
#include "engine/solving/LeastSquares.h"
#include "engine/solving/TrustRegion.h"

namespace tarvelin::engine {
namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

// A point is stationary when no column of the Jacobian of a variable inside its bounds (or
// pushed away from its active bound) has a cosine with the residual vector above this.
constexpr double kStationaryCosine = 1e-4;
// Variables within this relative distance of a bound the gradient presses against are on it;
// within the second, they are put on it where the sum of squares does not rise.
constexpr double kOnBound = 1e-8;
constexpr double kNearBound = 1e-4;

// The residual vector and its Jacobian over the solver's variables: the model's columns other
// than the objective and fixed variables.
class InstanceResiduals : public ResidualFunction {
 public:
  explicit InstanceResiduals(ModelInstance& m)
      : m_(m), form_(*m.leastSquares), full_(m.columns.size(), 0.0) {
    solverOf_.assign(m.columns.size(), -1);
    for (std::size_t c = 0; c < m.columns.size(); ++c) {
      const VarValue& v = value(c);
      full_[c] = v.level;
      if (static_cast<int>(c) == m.objectiveColumn || v.lower == v.upper) continue;
      solverOf_[c] = static_cast<int>(solverColumns_.size());
      solverColumns_.push_back(static_cast<int>(c));
    }
    // Fixed variables' derivatives go to a last column that is dropped.
    for (std::size_t c = 0; c < solverOf_.size(); ++c) {
      if (solverOf_[c] >= 0) continue;
      solverOf_[c] = static_cast<int>(solverColumns_.size());
      hasFixed_ = hasFixed_ || static_cast<int>(c) != m.objectiveColumn;
    }
    if (hasFixed_) buffer_.resize(form_.residuals * (solverColumns_.size() + 1));
    outputs_.resize(form_.programs.size());
    for (std::size_t p = 0; p < form_.programs.size(); ++p) {
      outputs_[p].resize(form_.programs[p].roots().size());
    }
    for (const ResidualFamily& f : form_.families) {
      SetProgram::RootOutput& o = outputs_[f.program][f.root];
      o.seed = f.sqrtWeight.data();
      o.firstRow = f.firstRow;
    }
  }

  int residuals() const override { return static_cast<int>(form_.residuals); }
  int parameters() const override { return static_cast<int>(solverColumns_.size()); }
  const std::vector<int>& solverColumns() const { return solverColumns_; }
  VarValue& value(std::size_t column) {
    const Column& c = m_.columns[column];
    return c.variable->vars[static_cast<std::size_t>(c.position)];
  }

  bool evaluate(const double* x, double* r) override { return run(x, r, nullptr); }

  bool evaluateWithJacobian(const double* x, double* r, double* jacobian) override {
    const std::size_t entries = form_.residuals * solverColumns_.size();
    if (!hasFixed_) {
      std::fill(jacobian, jacobian + entries, 0.0);
      return run(x, r, jacobian);
    }
    std::fill(buffer_.begin(), buffer_.end(), 0.0);
    if (!run(x, r, buffer_.data())) return false;
    std::copy(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(entries), jacobian);
    return true;
  }

 private:
  // Each program's roots write their values into r at their rows, scaled by the square root of
  // their weights, as the Jacobian rows are.
  bool run(const double* x, double* r, double* jacobian) {
    for (std::size_t i = 0; i < solverColumns_.size(); ++i) {
      full_[static_cast<std::size_t>(solverColumns_[i])] = x[i];
    }
    for (std::size_t p = 0; p < form_.programs.size(); ++p) {
      std::vector<SetProgram::RootOutput>& outputs = outputs_[p];
      for (SetProgram::RootOutput& o : outputs) o.values = r + o.firstRow;
      SetProgram& program = form_.programs[p];
      bool ok = jacobian ? program.evaluateWithJacobian(full_.data(), outputs.data(),
                                                        solverOf_.data(), jacobian, form_.residuals)
                         : program.evaluate(full_.data(), outputs.data());
      if (!ok) return false;
    }
    for (const ResidualFamily& f : form_.families) {
      double* values = r + f.firstRow;
      for (std::size_t k = 0; k < f.sqrtWeight.size(); ++k) values[k] *= f.sqrtWeight[k];
    }
    return true;
  }

  ModelInstance& m_;
  LeastSquaresForm& form_;
  std::vector<double> full_;
  std::vector<int> solverOf_;
  std::vector<int> solverColumns_;
  bool hasFixed_ = false;       // fixed variables read by the residuals
  std::vector<double> buffer_;  // the Jacobian with a column for them
  std::vector<std::vector<SetProgram::RootOutput>> outputs_;  // per program, per root
};

std::string formatShort(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4G", value);
  return buffer;
}

// Puts each variable within `tolerance` (relative) of a bound that the gradient presses it
// against onto that bound, and marks it in `active`; with noWorse, only where the sum of squares
// does not rise by more than rounding. Leaves the result as it was where the residuals cannot be
// evaluated there.
void snapOntoBounds(ResidualFunction& residuals, TrustRegionResult& result, const VectorXd& lower,
                    const VectorXd& upper, double tolerance, bool noWorse,
                    std::vector<int>& active) {
  const Eigen::Index n = result.x.size();
  VectorXd g = result.jacobian.transpose() * result.residuals;
  std::vector<int> moved = active;
  VectorXd snapped = result.x;
  for (Eigen::Index i = 0; i < n; ++i) {
    auto& a = moved[static_cast<std::size_t>(i)];
    if (a != 0) continue;
    double reach = tolerance * std::max(1.0, std::fabs(result.x[i]));
    if (std::isfinite(lower[i]) && result.x[i] - lower[i] <= reach && g[i] >= 0) {
      a = -1;
      snapped[i] = lower[i];
    } else if (std::isfinite(upper[i]) && upper[i] - result.x[i] <= reach && g[i] <= 0) {
      a = 1;
      snapped[i] = upper[i];
    }
  }
  if (snapped == result.x) return;
  VectorXd r(result.residuals.size());
  MatrixXd j(result.jacobian.rows(), result.jacobian.cols());
  if (!residuals.evaluateWithJacobian(snapped.data(), r.data(), j.data()) || !r.allFinite()) {
    return;
  }
  if (noWorse && r.squaredNorm() > result.residuals.squaredNorm() * (1 + 1e-12)) return;
  result.x = snapped;
  result.residuals = r;
  result.jacobian = j;
  active = moved;
}

// Residuals whose sum of squares fell this far below the start's are zero: their direction is
// rounding noise, so no cosine of it means anything.
constexpr double kZeroResidualRatio = 1e-20;
// So are residuals within this many units of rounding of the terms they are made of, measured
// by |J_ij x_j| summed over a row (the terms of a model that fits the data to the last digits,
// as a solve started at such a fit sees them).
constexpr double kRoundingUnits = 1e3;

bool zeroResiduals(const MatrixXd& jacobian, const VectorXd& residuals, const VectorXd& x,
                   double startObjective) {
  const double rNorm = residuals.norm();
  if (rNorm == 0 || rNorm * rNorm <= kZeroResidualRatio * startObjective) return true;
  const double terms = (jacobian.cwiseAbs() * x.cwiseAbs()).norm();
  return rNorm <= kRoundingUnits * std::numeric_limits<double>::epsilon() * terms;
}

// The largest cosine between the residual vector and the Jacobian column of a variable that is
// free to move against its gradient: 0 at a stationary point within the bounds.
double stationarity(const MatrixXd& jacobian, const VectorXd& residuals, const VectorXd& x,
                    const std::vector<int>& active, double startObjective) {
  double rNorm = residuals.norm();
  if (zeroResiduals(jacobian, residuals, x, startObjective)) return 0;
  double worst = 0;
  for (Eigen::Index i = 0; i < jacobian.cols(); ++i) {
    double g = jacobian.col(i).dot(residuals);
    int a = active[static_cast<std::size_t>(i)];
    if ((a == -1 && g >= 0) || (a == 1 && g <= 0)) continue;  // pressed against its bound
    double cNorm = jacobian.col(i).norm();
    if (cNorm == 0) continue;
    worst = std::max(worst, std::fabs(g) / (cNorm * rNorm));
  }
  return worst;
}

}  // namespace

namespace {

// A solve is cut short when, at the average pace of its last kProgressWindow iterations, it
// would need more than kCutIterations further iterations to come down to an objective an earlier
// solve of the model reached (it is stalling above it), or when it has come within the residual
// variance of it and crawls on by less than kCrawlFraction of that variance over the window (it
// is crawling into the same basin).
constexpr int kProgressWindow = 10;
constexpr double kCutIterations = 30;
constexpr double kCrawlFraction = 1e-2;

class StallAboveKnown {
 public:
  enum class Reason { None, Stalling, Crawling };
  StallAboveKnown(double known, double offset, double residuals, double variables,
                  std::shared_ptr<Reason> reason)
      : known_(known),
        offset_(offset),
        freedom_(std::max(1.0, residuals - variables)),
        reason_(std::move(reason)) {}
  bool operator()(int /*iteration*/, double cost) {
    double objective = 2 * cost + offset_;
    recent_.push_back(objective);
    if (recent_.size() <= static_cast<std::size_t>(kProgressWindow)) return false;
    double fall = recent_.front() - objective;
    recent_.erase(recent_.begin());
    double gap = objective - known_;
    double variance = std::fabs(objective) / freedom_;
    if (gap > variance && gap > kCutIterations * fall / kProgressWindow) {
      *reason_ = Reason::Stalling;
    } else if (std::fabs(gap) <= variance && fall < kCrawlFraction * variance) {
      *reason_ = Reason::Crawling;
    }
    return *reason_ != Reason::None;
  }

 private:
  double known_;
  double offset_;
  double freedom_;
  std::shared_ptr<Reason> reason_;
  std::vector<double> recent_;
};

// The solver's variables (the model's columns other than the objective and fixed variables):
// their levels, the start, and their bounds.
struct Box {
  VectorXd x, lower, upper;
};

Box startingBox(InstanceResiduals& residuals) {
  const std::vector<int>& columns = residuals.solverColumns();
  const auto n = static_cast<Eigen::Index>(columns.size());
  Box box{VectorXd(n), VectorXd(n), VectorXd(n)};
  for (Eigen::Index i = 0; i < n; ++i) {
    const VarValue& v =
        residuals.value(static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]));
    box.x[i] = v.level;
    box.lower[i] = solverBound(v.lower);
    box.upper[i] = solverBound(v.upper);
  }
  return box;
}

// The method's limits, its iteration log into `detail` when the limits ask for it, and the cut
// above an objective an earlier solve reached (its reason into cutReason).
TrustRegionOptions methodOptions(const SolverLimits& limits, const KnownOptimum& known,
                                 const ModelInstance& instance, Eigen::Index n,
                                 const std::shared_ptr<StallAboveKnown::Reason>& cutReason,
                                 std::ostream& detail) {
  TrustRegionOptions options;
  options.iterationLimit = static_cast<int>(std::clamp(limits.iterationLimit, 0.0, 1e8));
  options.timeLimit = limits.timeLimit;
  if (limits.printLog) {
    detail
        << "\n  iter  evals   sum of squares    reduction    step norm   optimality  rel. offset\n";
    options.progress = [&detail](int iteration, int evaluations, double cost, double reduction,
                                 double step, double optimality, double offset) {
      char line[160];
      std::snprintf(line, sizeof line, "%6d %6d   %.8E   %.3E   %.3E   %.3E   %.3E\n", iteration,
                    evaluations, 2 * cost, 2 * reduction, step, optimality, offset);
      detail << line;
    };
  }
  if (std::isfinite(known.objective)) {
    options.cutShort = StallAboveKnown(known.objective, instance.leastSquares->offset,
                                       static_cast<double>(instance.leastSquares->residuals),
                                       static_cast<double>(n), cutReason);
  }
  return options;
}

// The trust-region method from the start; with no variable to move, the residuals there.
TrustRegionResult minimize(InstanceResiduals& residuals, const Box& box,
                           const TrustRegionOptions& options) {
  if (box.x.size() > 0) return solveTrustRegion(residuals, box.x, box.lower, box.upper, options);
  TrustRegionResult result;
  VectorXd r(residuals.residuals());
  result.x = box.x;
  if (residuals.evaluate(box.x.data(), r.data())) {
    result.residuals = r;
    result.jacobian = MatrixXd(r.size(), 0);
    result.stop = TrustRegionStop::Gradient;
  } else {
    result.stop = TrustRegionStop::StartNotEvaluable;
  }
  return result;
}

// Writes the levels, and marginals (the objective's gradient) on active bounds, of the
// variables, the objective variable and its defining row; returns the objective.
double writeSolution(ModelInstance& instance, InstanceResiduals& residuals,
                     const TrustRegionResult& result, const std::vector<int>& active) {
  const std::vector<int>& columns = residuals.solverColumns();
  VectorXd g = 2 * (result.jacobian.transpose() * result.residuals);
  for (Eigen::Index i = 0; i < result.x.size(); ++i) {
    VarValue& v = residuals.value(static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]));
    v.level = result.x[i];
    v.marginal = active[static_cast<std::size_t>(i)] != 0 ? g[i] : 0;
  }
  for (std::size_t c = 0; c < instance.columns.size(); ++c) {
    VarValue& v = residuals.value(c);
    if (static_cast<int>(c) != instance.objectiveColumn && v.lower == v.upper) v.marginal = 0;
  }
  const Column& zc = instance.columns[static_cast<std::size_t>(instance.objectiveColumn)];
  VarValue& z = zc.variable->vars[static_cast<std::size_t>(zc.position)];
  z.level = result.residuals.squaredNorm() + instance.leastSquares->offset;
  z.marginal = 0;
  EqValue& e =
      instance.objectiveEquation->eqs[static_cast<std::size_t>(instance.objectiveEquationPosition)];
  e.level = 0;
  e.marginal = 1 / instance.objectiveSign;  // z = f: the row's multiplier is 1/a
  return z.level;
}

// The statuses say what the point is: a stationary point within the bounds (by the cosine of
// stationarity()), or not, and why the method stopped there.
void judgePoint(SolveSummary& summary, TrustRegionStop stop, double cosine, int iterationLimit,
                StallAboveKnown::Reason cutReason, const KnownOptimum& known) {
  switch (stop) {
    case TrustRegionStop::EvaluationLimit:
      summary.solverStatus = SolverStatus::IterationInterrupt;
      summary.modelStatus = ModelStatus::FeasibleSolution;
      summary.message = "the iteration limit of " + std::to_string(iterationLimit) +
                        " stopped the solve before a stationary point: raise the limit (option "
                        "iterlim) or start closer to the solution";
      return;
    case TrustRegionStop::TimeLimit:
      summary.solverStatus = SolverStatus::ResourceInterrupt;
      summary.modelStatus = ModelStatus::FeasibleSolution;
      summary.message =
          "the time limit stopped the solve before a stationary point (option reslim)";
      return;
    default:
      break;
  }
  if (cosine <= kStationaryCosine) {
    summary.solverStatus = SolverStatus::NormalCompletion;
    summary.modelStatus = ModelStatus::LocallyOptimal;
    return;
  }
  summary.solverStatus = SolverStatus::TerminatedBySolver;
  summary.modelStatus = ModelStatus::FeasibleSolution;
  if (stop == TrustRegionStop::ObjectiveSettled) {
    summary.message =
        "the sum of squares no longer changes at the precision of the data, "
        "but the point is not stationary (cosine " +
        formatShort(cosine) +
        "): the data leave some coefficients undetermined, such as two "
        "elements that merge or one that turns into a spring or a damper";
  } else if (stop == TrustRegionStop::CutShort) {
    summary.message = "cut short at a point that is not stationary: " +
                      std::string(cutReason == StallAboveKnown::Reason::Stalling
                                      ? "it made too little progress above the objective "
                                      : "it crawled on at the objective ") +
                      formatShort(known.objective) + " that an earlier solve of the model reached";
  } else {
    summary.message =
        "the solve stalled at a point that is not stationary (the residuals and "
        "a column of the Jacobian have cosine " +
        formatShort(cosine) + "): rescale the variables or start elsewhere";
  }
}

// The fit statistics at the solution, with the variables' names and levels.
std::shared_ptr<FitStatistics> statisticsAt(const TrustRegionResult& result,
                                            const std::vector<int>& active,
                                            const ModelInstance& instance,
                                            const std::vector<int>& columns,
                                            const SymbolTable& symbols) {
  auto statistics =
      std::make_shared<FitStatistics>(fitStatistics(result.jacobian, result.residuals, active));
  for (Eigen::Index i = 0; i < result.x.size(); ++i) {
    const Column& col =
        instance.columns[static_cast<std::size_t>(columns[static_cast<std::size_t>(i)])];
    statistics->names.push_back(instanceName(*col.variable, col.position, symbols));
    statistics->levels.push_back(result.x[i]);
  }
  return statistics;
}

double secondsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

SolveSummary solveLeastSquares(ModelInstance& instance, const SymbolTable& symbols,
                               const SolverLimits& limits, const KnownOptimum& known,
                               std::ostream& detail) {
  auto started = std::chrono::steady_clock::now();
  SolveSummary summary;
  summary.leastSquares = true;
  summary.projectedLevels = instance.projectedLevels;
  summary.objectiveEliminated = true;
  InstanceResiduals residuals(instance);
  const std::vector<int>& columns = residuals.solverColumns();
  const auto n = static_cast<Eigen::Index>(columns.size());
  summary.rows = 0;
  summary.columns = static_cast<int>(n);
  summary.nonzeros = static_cast<int>(std::min<double>(
      static_cast<double>(n) * static_cast<double>(instance.leastSquares->residuals), 2e9));

  const Box box = startingBox(residuals);
  auto cutReason = std::make_shared<StallAboveKnown::Reason>(StallAboveKnown::Reason::None);
  const TrustRegionOptions options = methodOptions(limits, known, instance, n, cutReason, detail);
  TrustRegionResult result = minimize(residuals, box, options);
  summary.iterations = result.iterations;
  summary.cutShort = result.stop == TrustRegionStop::CutShort;
  summary.evaluations = result.evaluations;
  summary.ipoptStatus = trustRegionStopText(result.stop);
  if (result.stop == TrustRegionStop::StartNotEvaluable) {
    summary.solverStatus = SolverStatus::EvaluationInterrupt;
    summary.modelStatus = ModelStatus::ErrorNoSolution;
    summary.message =
        "the residuals cannot be evaluated at the start (a domain error or a value "
        "that is not a finite number): start the variables elsewhere";
    summary.seconds = secondsSince(started);
    return summary;
  }

  // Variables that converged onto a bound the gradient presses against are reported on it.
  std::vector<int> active(static_cast<std::size_t>(n), 0);
  snapOntoBounds(residuals, result, box.lower, box.upper, kOnBound, false, active);
  // The method's iterates approach a bound only geometrically, so a variable on its way there
  // may stop a little short: it is put on the bound where that costs nothing.
  snapOntoBounds(residuals, result, box.lower, box.upper, kNearBound, true, active);
  summary.objective = writeSolution(instance, residuals, result, active);
  summary.solutionReturned = true;

  summary.startObjective = 2 * result.startCost;
  const double cosine =
      stationarity(result.jacobian, result.residuals, result.x, active, summary.startObjective);
  judgePoint(summary, result.stop, cosine, options.iterationLimit, *cutReason, known);
  summary.statistics = statisticsAt(result, active, instance, columns, symbols);
  summary.seconds = secondsSince(started);
  return summary;
}

}  // namespace tarvelin::engine
