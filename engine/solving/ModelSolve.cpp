/*
 * Generates the model for one solve statement, runs either the trust-region least-squares method
 * (when generation returned a least-squares form) or Ipopt, and then adjusts the status the solve
 * reports. solveModel copies the columns' starting values before the solve, so that checkRunOff
 * can compare the solution's levels against them. After the solver has written its result back,
 * checkRunOff may turn a reported optimum into a feasible solution with a divergence message. For
 * the Ipopt path only, markLinearOptimum may raise Locally Optimal to Optimal for a linear lp or
 * rmip model. The log lines and the two returned lines record what was requested, what solved the
 * model and why.
 */
#include "engine/solving/ModelSolve.h"

#include <algorithm>
#include <cmath>

#include "engine/solving/LeastSquares.h"
#include "engine/solving/LeastSquaresSolve.h"
#include "engine/solving/ModelInstance.h"

namespace tarvelin::engine {
namespace {

// Used in place of "Ipopt" in the log, the listing and the method line whenever the instance
// carries a least-squares form.
const char* const kLeastSquaresMethod = "the engine's trust-region least-squares method";

// Copies each column's VarValue in column order, so entry c belongs to column c, which is how
// ranOff indexes its starts.
std::vector<VarValue> columnValues(const ModelInstance& m) {
  std::vector<VarValue> values;
  for (const Column& c : m.columns)
    values.push_back(c.variable->vars[static_cast<std::size_t>(c.position)]);
  return values;
}

// Keeps only the levels, in the same column order as the values passed in.
std::vector<double> levels(const std::vector<VarValue>& values) {
  std::vector<double> out;
  for (const VarValue& v : values) out.push_back(v.level);
  return out;
}

// An optimum reported where a variable ran off is the objective levelling off, not a minimum;
// and a solve that stalled where a variable ran off stalled because there is none to find.
void checkRunOff(SolveSummary& summary, const ModelInstance& m, const SymbolTable& symbols,
                 const std::vector<double>& starts) {
  // A solve that stopped on its own at a feasible point, without cutShort set, counts as stalled.
  const bool stalled = summary.modelStatus == ModelStatus::FeasibleSolution &&
                       summary.solverStatus == SolverStatus::TerminatedBySolver &&
                       !summary.cutShort;
  // Checks only solves that returned a solution and are either an optimum or stalled; every other
  // status is left as it is.
  if (!summary.solutionReturned || (!isOptimum(summary.modelStatus) && !stalled)) return;
  std::string runOff = ranOff(m, symbols, starts);
  if (runOff.empty()) return;
  // A stalled solve already has these two statuses, so for it only the message changes.
  summary.solverStatus = SolverStatus::TerminatedBySolver;
  summary.modelStatus = ModelStatus::FeasibleSolution;
  summary.message = "the solve diverged: " + runOff +
                    "; the objective levels off there without a minimum. Bound that variable "
                    "or start it closer to the solution";
}

// Collects distinct variable symbols, compared by pointer, in the order of their first column; the
// linear scan grows with the square of the number of distinct variables.
std::vector<const Symbol*> variablesOf(const ModelInstance& m) {
  std::vector<const Symbol*> variables;
  for (const Column& c : m.columns) {
    bool seen = false;
    for (const Symbol* v : variables) seen = seen || v == c.variable;
    if (!seen) variables.push_back(c.variable);
  }
  return variables;
}

// Whether a tape is linear (or constant) in its columns: its Hessian has no structural entry.
bool linearTape(const Tape& tape) {
  // An empty pattern means the tape has no second-derivative entries, so it is constant or linear
  // in its columns.
  return tape.hessianPattern().empty();
}

// A linear program's local optimum is its optimum: declared lp or rmip and linear throughout,
// a solve that ends Locally Optimal ends Optimal, as an LP solver says.
void markLinearOptimum(SolveSummary& summary, const ModelInstance& m, const Stmt& solve) {
  // Applies only to a Locally Optimal result of a model declared lp or rmip.
  if (summary.modelStatus != ModelStatus::LocallyOptimal ||
      (solve.modelType != "lp" && solve.modelType != "rmip"))
    return;
  // An eliminated objective is minimised as its own tape rather than held in a row, so that tape
  // has to be linear as well.
  if (m.objectiveEliminated && !linearTape(m.objectiveTape)) return;
  for (const Row& row : m.rows) {
    if (!linearTape(row.tape)) return;
  }
  summary.modelStatus = ModelStatus::Optimal;
}

}  // namespace

ModelSolveOutcome solveModel(const Stmt& solve, Env& env, const std::string& requestedSolver,
                             const SolverLimits& limits, const KnownOptimum& known,
                             std::ostream& log, const std::string& where) {
  const bool ipoptNamed = requestedSolver == "IPOPT" || requestedSolver == "IPOPTH";
  // The third argument is false exactly when Ipopt or IPOPTH was named.
  ModelInstance instance = generateModel(solve, env, !ipoptNamed);
  const bool leastSquares = instance.leastSquares != nullptr;
  const std::string method = leastSquares ? kLeastSquaresMethod : "Ipopt";
  const std::string& objective = solve.objective->name;
  ModelSolveOutcome out;
  // For example, with requestedSolver "ABC" and no least-squares form, the solver line reads "---
  // Solver: ABC requested; this engine has no ABC, so Ipopt solves the model instead."
  std::string asked =
      requestedSolver.empty() ? "no NLP solver named" : requestedSolver + " requested";
  std::string solvedBy = requestedSolver.empty() || ipoptNamed
                             ? method + " solves the model"
                             : "this engine has no " + requestedSolver + ", so " + method +
                                   " solves the model instead";
  out.solverLine = "--- Solver: " + asked + "; " + solvedBy + ".";
  std::string reason;
  if (leastSquares) {
    reason = "the objective " + objective + " is a sum of squares of " +
             std::to_string(instance.leastSquares->residuals) +
             " residuals and the model has no constraints but bounds";
  } else if (ipoptNamed) {
    reason = "Ipopt was named";
  } else {
    reason = "not a least-squares model: " + instance.notLeastSquares;
  }
  // An eliminated objective equation is no longer among the rows, so it is counted back in here.
  out.generatedRows = instance.rows.size() + (instance.objectiveEliminated ? 1 : 0);
  out.generatedColumns = instance.columns.size();
  log << "--- " << where << " " << out.generatedRows << " rows, " << out.generatedColumns
      << " columns\n";
  if (instance.objectiveEliminated && !leastSquares) {
    log << "--- The objective " << objective << " is defined by equation "
        << instance.objectiveEquation->name << "; Ipopt minimises its right-hand side directly\n";
  }
  log << "--- " << instance.projectedLevels << " level(s) projected onto their bounds\n";
  log << "--- Method: " << method << ", because " << reason << "\n";
  out.methodLine = asked + "; " + solvedBy + ": " + reason;

  // Captured before the solve, because the solve writes its levels back into these same symbols.
  std::vector<VarValue> starts = columnValues(instance);
  out.summary = leastSquares ? solveLeastSquares(instance, env.symbols, limits, known, log)
                             : solveWithIpopt(instance, limits, log);
  out.summary.methodReason = reason;
  // Runs after the solver has set its statuses and written its levels, which ranOff reads from the
  // symbols.
  checkRunOff(out.summary, instance, env.symbols, levels(starts));
  // The least-squares path keeps its own status unchanged.
  if (!leastSquares) markLinearOptimum(out.summary, instance, solve);
  out.variables = variablesOf(instance);
  return out;
}

}  // namespace tarvelin::engine
