/*
 * Adapts a generated model instance to Ipopt's TNLP interface, runs Ipopt, and writes the result
 * back to the symbols. InstanceNlp maps solver variables to model columns, leaving out an
 * eliminated objective column. Before each evaluation it refills one full column vector from
 * Ipopt's x, then evaluates the objective, rows, Jacobian and Hessian from the tapes. It also
 * keeps the final point and multipliers that Ipopt passes to finalize_solution. solveWithIpopt
 * builds this problem, configures Ipopt and maps its return status with a feasibility check on the
 * final rows; only when a solution came back does writeSolution store levels, marginals and the
 * objective. Maximisation is handled by negating the objective and its derivatives.
 */
#include "engine/solving/Nlp.h"

#include <IpIpoptApplication.hpp>
#include <IpJournalist.hpp>
#include <IpSolveStatistics.hpp>
#include <IpTNLP.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

namespace tarvelin::engine {
namespace {

// Ipopt's infinity: bounds beyond 1E19 are none.
constexpr double kIpoptInf = 1e20;

// Whatever solverBound returns, an infinite value included, is clamped to plus or minus 1e20, so
// every bound reaches Ipopt as a finite number.
double ipoptBound(double value) {
  return std::clamp(solverBound(value), -kIpoptInf, kIpoptInf);
}

// The problem as Ipopt sees it. Solver variable i is model column solverColumns_[i]; tapes index
// the full column vector, which is refilled from Ipopt's x on every call.
class InstanceNlp : public Ipopt::TNLP {
 public:
  // For example, with 4 columns and column 2 the eliminated objective, solverColumns_ becomes
  // {0,1,3} and columnToSolver_ becomes {0,1,-1,2}.
  explicit InstanceNlp(ModelInstance& m) : m_(m), full_(m.columns.size(), 0.0) {
    columnToSolver_.assign(m.columns.size(), -1);
    for (std::size_t c = 0; c < m.columns.size(); ++c) {
      if (m.objectiveEliminated && static_cast<int>(c) == m.objectiveColumn) continue;
      columnToSolver_[c] = static_cast<int>(solverColumns_.size());
      solverColumns_.push_back(static_cast<int>(c));
    }
    // Each row contributes one Jacobian entry per tape column, in tape column order; eval_jac_g
    // emits both structure and values in this same row-major order.
    for (const Row& row : m.rows) jacobianNonzeros_ += static_cast<int>(row.tape.columns().size());
    if (m.objectiveEliminated) {
      // The objective's pattern is registered before the rows' patterns, and all of them share the
      // deduplicated hessianEntries_.
      addHessianPattern(m.objectiveTape, objectiveHessian_);
      // Only when this is true does intermediate_callback switch to the Gauss-Newton term.
      squares_ = m.objectiveTape.hasSquareParts(m.maximize ? -1 : 1);
    }
    rowHessian_.resize(m.rows.size());
    for (std::size_t r = 0; r < m.rows.size(); ++r)
      addHessianPattern(m.rows[r].tape, rowHessian_[r]);
  }

  int jacobianNonzeros() const { return jacobianNonzeros_; }
  int solverColumnCount() const { return static_cast<int>(solverColumns_.size()); }
  Ipopt::SolverReturn status() const { return status_; }
  bool finalized() const { return finalized_; }
  const std::vector<double>& x() const { return x_; }
  const std::vector<double>& lowerMultipliers() const { return zL_; }
  const std::vector<double>& upperMultipliers() const { return zU_; }
  const std::vector<double>& rowMultipliers() const { return lambda_; }
  const std::vector<double>& rowValues() const { return g_; }

  bool get_nlp_info(Ipopt::Index& n, Ipopt::Index& m, Ipopt::Index& nnzJac, Ipopt::Index& nnzH,
                    IndexStyleEnum& style) override {
    // Counts solver variables only, so an eliminated objective column is not among them.
    n = solverColumnCount();
    m = static_cast<Ipopt::Index>(m_.rows.size());
    nnzJac = jacobianNonzeros_;
    // The number of distinct lower-triangle entries, fixed once the constructor has run.
    nnzH = static_cast<Ipopt::Index>(hessianEntries_.size());
    // Zero-based row and column indices.
    style = C_STYLE;
    return true;
  }

  bool get_bounds_info(Ipopt::Index n, Ipopt::Number* xl, Ipopt::Number* xu, Ipopt::Index m,
                       Ipopt::Number* gl, Ipopt::Number* gu) override {
    for (Ipopt::Index i = 0; i < n; ++i) {
      const VarValue& v = value(i);
      xl[i] = ipoptBound(v.lower);
      xu[i] = ipoptBound(v.upper);
    }
    for (Ipopt::Index r = 0; r < m; ++r) {
      const Row& row = m_.rows[static_cast<std::size_t>(r)];
      gl[r] = ipoptBound(row.lower);
      gu[r] = ipoptBound(row.upper);
    }
    return true;
  }

  bool get_starting_point(Ipopt::Index n, bool initX, Ipopt::Number* x, bool initZ, Ipopt::Number*,
                          Ipopt::Number*, Ipopt::Index, bool initLambda, Ipopt::Number*) override {
    // No starting multipliers are supplied; a request for them makes this call fail.
    if (initZ || initLambda) return false;
    if (initX) {
      // Ipopt starts from the variables' current levels.
      for (Ipopt::Index i = 0; i < n; ++i) x[i] = value(i).level;
    }
    return true;
  }

  bool eval_f(Ipopt::Index, const Ipopt::Number* x, bool, Ipopt::Number& f) override {
    load(x);
    double value = 0;
    if (m_.objectiveEliminated) {
      if (!m_.objectiveTape.evaluate(full_.data(), value)) return false;
    } else {
      // When the objective is not eliminated it is an ordinary column, so f is that column's value
      // and its gradient is a unit vector.
      value = full_[static_cast<std::size_t>(m_.objectiveColumn)];
    }
    // Ipopt minimises, so a maximisation hands it the negated objective.
    f = m_.maximize ? -value : value;
    return true;
  }

  bool eval_grad_f(Ipopt::Index n, const Ipopt::Number* x, bool, Ipopt::Number* grad) override {
    load(x);
    // Cleared first, because tape partials are added into it.
    std::fill(grad, grad + n, 0.0);
    double sense = m_.maximize ? -1 : 1;
    if (!m_.objectiveEliminated) {
      grad[columnToSolver_[static_cast<std::size_t>(m_.objectiveColumn)]] = sense;
      return true;
    }
    double value = 0;
    // scratch_[k] is taken as the partial for cols[k], so the loop below depends on the gradient
    // following the tape's column order.
    if (!m_.objectiveTape.gradient(full_.data(), value, scratch_)) return false;
    const std::vector<int>& cols = m_.objectiveTape.columns();
    for (std::size_t k = 0; k < cols.size(); ++k) {
      grad[columnToSolver_[static_cast<std::size_t>(cols[k])]] += sense * scratch_[k];
    }
    return true;
  }

  bool eval_g(Ipopt::Index, const Ipopt::Number* x, bool, Ipopt::Index m,
              Ipopt::Number* g) override {
    load(x);
    for (Ipopt::Index r = 0; r < m; ++r) {
      // A failed evaluation returns false, which Ipopt treats as an evaluation error at this
      // point.
      if (!m_.rows[static_cast<std::size_t>(r)].tape.evaluate(full_.data(), g[r])) return false;
    }
    return true;
  }

  bool eval_jac_g(Ipopt::Index, const Ipopt::Number* x, bool, Ipopt::Index, Ipopt::Index,
                  Ipopt::Index* iRow, Ipopt::Index* jCol, Ipopt::Number* values) override {
    std::size_t k = 0;
    // A null values pointer marks the structure call; otherwise the values are written in the same
    // order as the structure.
    if (!values) {
      for (std::size_t r = 0; r < m_.rows.size(); ++r) {
        for (int c : m_.rows[r].tape.columns()) {
          iRow[k] = static_cast<Ipopt::Index>(r);
          jCol[k] = columnToSolver_[static_cast<std::size_t>(c)];
          ++k;
        }
      }
      return true;
    }
    load(x);
    for (const Row& row : m_.rows) {
      double value = 0;
      if (!row.tape.gradient(full_.data(), value, scratch_)) return false;
      // Assumes that scratch_ holds exactly one partial per tape column, matching the structure
      // above.
      for (double d : scratch_) values[k++] = d;
    }
    return true;
  }

  bool eval_h(Ipopt::Index, const Ipopt::Number* x, bool, Ipopt::Number objFactor, Ipopt::Index,
              const Ipopt::Number* lambda, bool, Ipopt::Index, Ipopt::Index* iRow,
              Ipopt::Index* jCol, Ipopt::Number* values) override {
    // Entries are lower-triangle pairs (a >= b), as addHessianPattern stored them.
    if (!values) {
      for (std::size_t k = 0; k < hessianEntries_.size(); ++k) {
        iRow[k] = hessianEntries_[k].first;
        jCol[k] = hessianEntries_[k].second;
      }
      return true;
    }
    load(x);
    // Cleared first, because the objective and several rows can add into the same slot.
    std::fill(values, values + hessianEntries_.size(), 0.0);
    if (m_.objectiveEliminated) {
      // objFactor is Ipopt's weight on the objective; the sign applies the same negation as
      // eval_f.
      double scale = objFactor * (m_.maximize ? -1 : 1);
      if (!addHessian(m_.objectiveTape, scale, objectiveHessian_, values, gaussNewton_)) {
        return false;
      }
    }
    for (std::size_t r = 0; r < m_.rows.size(); ++r) {
      // Each row's Hessian is scaled by its multiplier; addHessian skips rows whose multiplier is
      // zero.
      if (!addHessian(m_.rows[r].tape, lambda[r], rowHessian_[r], values)) return false;
    }
    return true;
  }

  // The exact Hessian first. Where Ipopt had to regularise it (not convex there: an iteration
  // then crawls), squares in the objective get the Gauss-Newton term alone, which is positive
  // semidefinite, for as long as the objective keeps falling by a fifth or more per iteration;
  // then the exact Hessian again, so the solve ends with Newton steps at a true local optimum.
  bool intermediate_callback(Ipopt::AlgorithmMode mode, Ipopt::Index, Ipopt::Number objective,
                             Ipopt::Number, Ipopt::Number, Ipopt::Number, Ipopt::Number,
                             Ipopt::Number regularisation, Ipopt::Number, Ipopt::Number,
                             Ipopt::Index, const Ipopt::IpoptData*,
                             Ipopt::IpoptCalculatedQuantities*) override {
    // Without square parts the exact Hessian is always used.
    if (!squares_) return true;
    // Outside regular mode (the restoration phase) the exact Hessian is restored.
    if (mode != Ipopt::RegularMode) {
      gaussNewton_ = false;
    } else if (gaussNewton_) {
      // For example, with previous_ 100, an objective of 75 keeps Gauss-Newton (a fall of 25
      // against 20), while an objective of 85 ends it (a fall of 15).
      gaussNewton_ = previous_ - objective >= 0.2 * std::fabs(previous_);
    } else {
      // The switch only affects Hessians Ipopt evaluates after this iteration.
      gaussNewton_ = regularisation > 0;
    }
    previous_ = objective;
    return true;
  }

  void finalize_solution(Ipopt::SolverReturn status, Ipopt::Index n, const Ipopt::Number* x,
                         const Ipopt::Number* zL, const Ipopt::Number* zU, Ipopt::Index m,
                         const Ipopt::Number* g, const Ipopt::Number* lambda, Ipopt::Number,
                         const Ipopt::IpoptData*, Ipopt::IpoptCalculatedQuantities*) override {
    // Copies everything Ipopt hands over; finalized_ tells feasibleAtEnd and solveWithIpopt that
    // these vectors are filled.
    status_ = status;
    finalized_ = true;
    x_.assign(x, x + n);
    zL_.assign(zL, zL + n);
    zU_.assign(zU, zU + n);
    g_.assign(g, g + m);
    lambda_.assign(lambda, lambda + m);
  }

  const VarValue& bounds(int i) { return value(i); }

  // The full column vector at a solver point (the eliminated objective column left at 0).
  const std::vector<double>& columnsAt(const std::vector<double>& x) {
    // Returns a reference to full_, which the next load overwrites, so callers copy it.
    load(x.data());
    return full_;
  }

 private:
  // A reference into the symbol's VarValue for solver variable i, read for bounds and starting
  // levels.
  VarValue& value(Ipopt::Index i) {
    const Column& c =
        m_.columns[static_cast<std::size_t>(solverColumns_[static_cast<std::size_t>(i)])];
    return c.variable->vars[static_cast<std::size_t>(c.position)];
  }

  void load(const Ipopt::Number* x) {
    for (std::size_t i = 0; i < solverColumns_.size(); ++i) {
      full_[static_cast<std::size_t>(solverColumns_[i])] = x[i];
    }
  }

  // Maps each entry of a tape's Hessian pattern to a solver Hessian entry.
  void addHessianPattern(const Tape& tape, std::vector<int>& slots) {
    const std::vector<int>& cols = tape.columns();
    for (const auto& [k, l] : tape.hessianPattern()) {
      int a = columnToSolver_[static_cast<std::size_t>(cols[static_cast<std::size_t>(k)])];
      int b = columnToSolver_[static_cast<std::size_t>(cols[static_cast<std::size_t>(l)])];
      std::pair<int, int> entry = a >= b ? std::make_pair(a, b) : std::make_pair(b, a);
      // second < full_.size(), so the key is unique per pair; for example, with 5 columns the
      // entry (3,1) gets key 16.
      long long key =
          static_cast<long long>(entry.first) * static_cast<long long>(full_.size()) + entry.second;
      auto [it, inserted] = hessianIndex_.emplace(key, static_cast<int>(hessianEntries_.size()));
      if (inserted) hessianEntries_.push_back(entry);
      // One slot per pattern entry, in pattern order, so addHessian can add scratch_[k] into
      // values[slots[k]].
      slots.push_back(it->second);
    }
  }

  bool addHessian(const Tape& tape, double scale, const std::vector<int>& slots,
                  Ipopt::Number* values, bool gaussNewton = false) {
    // A zero multiplier or an empty (linear) pattern contributes nothing, and the tape is not
    // evaluated.
    if (scale == 0 || slots.empty()) return true;
    // The entries are written scaled and in pattern order.
    if (!tape.hessian(full_.data(), scale, scratch_, gaussNewton)) return false;
    for (std::size_t k = 0; k < slots.size(); ++k) values[slots[k]] += scratch_[k];
    return true;
  }

  ModelInstance& m_;
  // Indexed by model column; the eliminated objective column stays 0, because load never writes
  // it.
  std::vector<double> full_;
  std::vector<int> solverColumns_;
  std::vector<int> columnToSolver_;
  int jacobianNonzeros_ = 0;
  // Maps a pair key to its index in hessianEntries_, so a pair shared by several tapes gets one
  // entry.
  std::unordered_map<long long, int> hessianIndex_;
  std::vector<std::pair<int, int>> hessianEntries_;
  std::vector<int> objectiveHessian_;
  std::vector<std::vector<int>> rowHessian_;
  // Shared output buffer for tape gradients and Hessians; each call overwrites it.
  std::vector<double> scratch_;
  bool squares_ = false;
  bool gaussNewton_ = false;
  // The objective at the last iteration, read only while Gauss-Newton is on.
  double previous_ = 0;
  // Holds INTERNAL_ERROR until finalize_solution overwrites it.
  Ipopt::SolverReturn status_ = Ipopt::INTERNAL_ERROR;
  bool finalized_ = false;
  std::vector<double> x_, zL_, zU_, g_, lambda_;
};

double rowViolation(const Row& row, double g) {
  // For example, with bounds 0 and 10, g = 12 gives 2, and g = 5 gives 0.
  return std::max({0.0, row.lower - g, g - row.upper});
}

// Ipopt with the engine's options: exact Hessians, bounds as written, the limits; nothing on
// the console, its iteration table and summary into `detail` when the limits ask for its log.
Ipopt::SmartPtr<Ipopt::IpoptApplication> configuredIpopt(const SolverLimits& limits,
                                                         std::ostream& detail) {
  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = IpoptApplicationFactory();
  // A print level of 0 keeps Ipopt off the console; the journal below is the only output when the
  // log is asked for.
  app->Options()->SetIntegerValue("print_level", 0);
  if (limits.printLog) {
    auto* journal = new Ipopt::StreamJournal("detail", Ipopt::J_ITERSUMMARY);
    journal->SetOutputStream(&detail);
    app->Jnlst()->AddJournal(journal);
  }
  // Suppresses Ipopt's startup banner.
  app->Options()->SetStringValue("sb", "yes");
  // Bounds exactly as written, so the objective belongs to a point within them.
  app->Options()->SetNumericValue("bound_relax_factor", 0.0);
  app->Options()->SetStringValue("hessian_approximation", "exact");
  app->Options()->SetStringValue("mu_strategy", "adaptive");
  app->Options()->SetIntegerValue("max_iter",
                                  static_cast<int>(std::min(limits.iterationLimit, 2e9)));
  // Kept positive, so a zero or negative time limit still gives Ipopt a valid option.
  app->Options()->SetNumericValue("max_cpu_time", std::max(limits.timeLimit, 1e-3));
  return app;
}

// Whether Ipopt's final point satisfies every row.
bool feasibleAtEnd(const InstanceNlp& nlp, const ModelInstance& instance, int columns) {
  // Without a finalized point of the right size there is nothing to check, so the point counts as
  // infeasible.
  if (!nlp.finalized() || nlp.x().size() != static_cast<std::size_t>(columns)) return false;
  for (std::size_t r = 0; r < instance.rows.size(); ++r) {
    // An absolute tolerance of 1e-6 on each row.
    if (rowViolation(instance.rows[r], nlp.rowValues()[r]) > 1e-6) return false;
  }
  return true;
}

// Writes levels and marginals in the language's sense back to the symbols; returns the
// objective. The marginal is the objective's rate of change, so a minimisation gives zL - zU
// and the row marginal -lambda.
double writeSolution(ModelInstance& instance, InstanceNlp& nlp) {
  double sense = instance.maximize ? -1 : 1;
  // An interior point method stops a hair inside an active bound; report the bound itself.
  std::vector<double> x = nlp.x();
  for (std::size_t i = 0; i < x.size(); ++i) {
    const VarValue& v = nlp.bounds(static_cast<int>(i));
    auto near = [&](double bound) {
      // For example, a bound of 100 gives a tolerance of 1.01e-7, so 100.00000005 is snapped to
      // 100; infinite bounds are never snapped to.
      return std::fabs(bound) < kNoBound &&
             std::fabs(x[i] - bound) <= 1e-9 * (1 + std::fabs(bound));
    };
    if (near(v.lower)) x[i] = v.lower;
    // The upper bound is tested second, so when both bounds are this close the level becomes the
    // upper bound.
    if (near(v.upper)) x[i] = v.upper;
  }
  // A copy of the full column vector at the snapped point, used below for the eliminated
  // objective.
  std::vector<double> full = nlp.columnsAt(x);
  // c walks every model column and i only the solver columns; skipping the eliminated objective
  // does not advance i.
  for (std::size_t c = 0, i = 0; c < instance.columns.size(); ++c) {
    const Column& col = instance.columns[c];
    VarValue& v = col.variable->vars[static_cast<std::size_t>(col.position)];
    if (instance.objectiveEliminated && static_cast<int>(c) == instance.objectiveColumn) continue;
    v.level = x[i];
    // Only an active bound has a marginal; inside its bounds the interior point method leaves
    // a tiny multiplier of the order of its barrier parameter.
    bool active = x[i] == v.lower || x[i] == v.upper;
    // For example, a minimisation at its lower bound with zL = 3 and zU = 0 gets marginal 3; the
    // same point in a maximisation gets -3.
    v.marginal = active ? sense * (nlp.lowerMultipliers()[i] - nlp.upperMultipliers()[i]) : 0;
    ++i;
  }
  for (std::size_t r = 0; r < instance.rows.size(); ++r) {
    const Row& row = instance.rows[r];
    EqValue& e = row.equation->eqs[static_cast<std::size_t>(row.position)];
    e.level = nlp.rowValues()[r];
    // Ipopt's lambda is the multiplier of the minimised problem; the sign gives the rate of change
    // of the model's objective.
    e.marginal = -sense * nlp.rowMultipliers()[r];
  }
  // When the objective is not eliminated, the loop above has already written its level.
  const Column& zc = instance.columns[static_cast<std::size_t>(instance.objectiveColumn)];
  VarValue& z = zc.variable->vars[static_cast<std::size_t>(zc.position)];
  if (instance.objectiveEliminated) {
    double f = 0;
    // If the evaluation fails, z keeps its previous level.
    if (instance.objectiveTape.evaluate(full.data(), f)) z.level = f;
    z.marginal = 0;
    EqValue& e = instance.objectiveEquation
                     ->eqs[static_cast<std::size_t>(instance.objectiveEquationPosition)];
    // With z set to f, the defining row holds exactly.
    e.level = 0;
    e.marginal = 1 / instance.objectiveSign;  // z = f: the row's multiplier is 1/a
  }
  return z.level;
}

}  // namespace

SolveSummary solveWithIpopt(ModelInstance& instance, const SolverLimits& limits,
                            std::ostream& detail) {
  // The timer covers building the problem and configuring Ipopt, not only the optimisation.
  auto start = std::chrono::steady_clock::now();
  SolveSummary summary;
  summary.projectedLevels = instance.projectedLevels;
  summary.objectiveEliminated = instance.objectiveEliminated;
  Ipopt::SmartPtr<InstanceNlp> nlp = new InstanceNlp(instance);
  summary.rows = static_cast<int>(instance.rows.size());
  // Excludes an eliminated objective column, as Ipopt sees it.
  summary.columns = nlp->solverColumnCount();
  summary.nonzeros = nlp->jacobianNonzeros();

  Ipopt::SmartPtr<Ipopt::IpoptApplication> app = configuredIpopt(limits, detail);
  Ipopt::ApplicationReturnStatus status = app->Initialize();
  // If initialisation fails, its status is the one reported and no optimisation runs.
  if (status == Ipopt::Solve_Succeeded)
    status = app->OptimizeTNLP(Ipopt::SmartPtr<Ipopt::TNLP>(nlp));
  summary.ipoptStatus = ipoptStatusName(status);
  // The statistics are read only when Ipopt provides them.
  if (Ipopt::IsValid(app->Statistics())) summary.iterations = app->Statistics()->IterationCount();

  const SolveStatuses statuses =
      mapIpoptStatus(status, feasibleAtEnd(*nlp, instance, summary.columns));
  summary.solverStatus = statuses.solver;
  summary.modelStatus = statuses.model;
  summary.solutionReturned =
      nlp->finalized() && summary.modelStatus != ModelStatus::ErrorNoSolution;
  if (summary.solutionReturned) summary.objective = writeSolution(instance, *nlp);
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

}  // namespace tarvelin::engine
