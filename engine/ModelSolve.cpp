#include "engine/ModelSolve.h"

#include <algorithm>
#include <cmath>

#include "engine/LeastSquares.h"
#include "engine/LeastSquaresSolve.h"
#include "engine/ModelInstance.h"

namespace tarvelin::engine {
namespace {

const char* const kLeastSquaresMethod = "the engine's trust-region least-squares method";

std::vector<VarValue> columnValues(const ModelInstance& m) {
  std::vector<VarValue> values;
  for (const Column& c : m.columns)
    values.push_back(c.variable->vars[static_cast<std::size_t>(c.position)]);
  return values;
}

void setColumnValues(const ModelInstance& m, const std::vector<VarValue>& values) {
  for (std::size_t c = 0; c < m.columns.size(); ++c) {
    m.columns[c].variable->vars[static_cast<std::size_t>(m.columns[c].position)] = values[c];
  }
}

std::vector<double> levels(const std::vector<VarValue>& values) {
  std::vector<double> out;
  for (const VarValue& v : values) out.push_back(v.level);
  return out;
}

// An optimum reported where a variable ran off is the objective levelling off, not a minimum.
void checkRunOff(SolveSummary& summary, const ModelInstance& m, const SymbolTable& symbols,
                 const std::vector<double>& starts) {
  if (!summary.solutionReturned || (summary.modelStatus != 1 && summary.modelStatus != 2)) return;
  std::string runOff = ranOff(m, symbols, starts);
  if (runOff.empty()) return;
  summary.solverStatus = 4;  // Terminated By Solver
  summary.modelStatus = 7;   // Feasible Solution
  summary.message = "the solve diverged: " + runOff +
                    "; the objective levels off there without a minimum. Bound that variable "
                    "or start it closer to the solution";
}

bool optimal(const SolveSummary& s) {
  return s.solutionReturned && (s.modelStatus == 1 || s.modelStatus == 2);
}

// A least-squares solution with a variable on a bound, or one that is no optimum, may be a
// poor local one that the start led to: Ipopt, whose interior path keeps off the bounds, tries
// from the same start, and the lower objective stands.
bool wantsSecondOpinion(const SolveSummary& s) {
  if (!optimal(s)) return true;
  if (!s.statistics) return false;
  for (int bound : s.statistics->atBound) {
    if (bound != 0) return true;
  }
  return false;
}

// Ipopt's second opinion costs about a second per 10,000 residuals; beyond that it is skipped.
constexpr std::size_t kMaxSecondOpinionResiduals = 20000;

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
  return tape.hessianPattern().empty();
}

// A linear program's local optimum is its optimum: declared lp or rmip and linear throughout,
// a solve that ends Locally Optimal ends Optimal, as an LP solver says.
void markLinearOptimum(SolveSummary& summary, const ModelInstance& m, const Stmt& solve) {
  if (summary.modelStatus != 2 || (solve.modelType != "lp" && solve.modelType != "rmip")) return;
  if (m.objectiveEliminated && !linearTape(m.objectiveTape)) return;
  for (const Row& row : m.rows) {
    if (!linearTape(row.tape)) return;
  }
  summary.modelStatus = 1;
}

}  // namespace

ModelSolveOutcome solveModel(const Stmt& solve, Env& env, const std::string& requestedSolver,
                             const SolverLimits& limits, std::ostream& log,
                             const std::string& where) {
  const bool ipoptNamed = requestedSolver == "IPOPT" || requestedSolver == "IPOPTH";
  ModelInstance instance = generateModel(solve, env, !ipoptNamed);
  const bool leastSquares = instance.leastSquares != nullptr;
  const std::string method = leastSquares ? kLeastSquaresMethod : "Ipopt";
  const std::string& objective = solve.objective->name;
  ModelSolveOutcome out;
  std::string asked =
      requestedSolver.empty() ? "no NLP solver named" : requestedSolver + " requested";
  out.solverLine =
      "--- Solver: " + asked + "; " +
      (requestedSolver.empty() || ipoptNamed ? method + " solves the model."
                                             : "this engine has no " + requestedSolver + ", so " +
                                                   method + " solves the model instead.");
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
  out.generatedRows = instance.rows.size() + (instance.objectiveEliminated ? 1 : 0);
  out.generatedColumns = instance.columns.size();
  log << "--- " << where << " " << out.generatedRows << " rows, " << out.generatedColumns
      << " columns\n";
  if (instance.objectiveEliminated && !leastSquares) {
    log << "--- The objective " << objective << " is defined by equation "
        << instance.objectiveEquation->name << "; Ipopt minimises its right-hand side directly\n";
  }
  log << "--- " << instance.projectedLevels << " level(s) projected onto their bounds\n";
  log << out.solverLine << "\n";
  log << "--- Method: " << method << ", because " << reason << "\n";
  log.flush();

  std::vector<VarValue> starts = columnValues(instance);
  out.summary = leastSquares ? solveLeastSquares(instance, env.symbols, limits, log)
                             : solveWithIpopt(instance, limits);
  out.summary.methodReason = reason;
  checkRunOff(out.summary, instance, env.symbols, levels(starts));
  if (!leastSquares) markLinearOptimum(out.summary, instance, solve);
  out.variables = variablesOf(instance);
  if (!leastSquares || !wantsSecondOpinion(out.summary)) return out;
  if (instance.leastSquares->residuals > kMaxSecondOpinionResiduals) {
    log << "--- The least-squares solution has a variable on a bound or is no optimum; with "
        << instance.leastSquares->residuals
        << " residuals Ipopt would take long to try from the same start, so it does not\n";
    return out;
  }

  // The second opinion, from the same start.
  std::vector<VarValue> first = columnValues(instance);
  setColumnValues(instance, starts);
  log << "--- The least-squares solution has a variable on a bound or is no optimum: Ipopt "
         "tries from the same start\n";
  ModelInstance general = generateModel(solve, env, false);
  std::vector<VarValue> generalStarts = columnValues(general);
  SolveSummary second = solveWithIpopt(general, limits);
  checkRunOff(second, general, env.symbols, levels(generalStarts));
  // Ipopt's own test of optimality is scaled; the least-squares one is not fooled by a plateau.
  if (optimal(second) && !stationaryAtLevels(instance, out.summary.startObjective)) {
    second.solverStatus = 4;  // Terminated By Solver
    second.modelStatus = 7;   // Feasible Solution
    second.message = "Ipopt stopped at a point that is not stationary for the sum of squares";
  }
  // Objectives within rounding of each other, or of zero, are equal.
  const double slack = 1e-9 * std::fabs(out.summary.objective) + 1e-15 * out.summary.startObjective;
  bool better = optimal(second) &&
                (!optimal(out.summary) || second.objective < out.summary.objective - slack);
  if (better) {
    log << "--- Ipopt reached a lower objective (" << formatNumber(second.objective) << " against "
        << formatNumber(out.summary.objective) << "): its solution is kept\n";
    second.methodReason = "the least-squares method's solution (objective " +
                          formatNumber(out.summary.objective) +
                          ") had a variable on a bound or was no optimum, and Ipopt from the same "
                          "start did better";
    second.seconds += out.summary.seconds;
    out.summary = std::move(second);
    out.solverLine += " Ipopt's solution from the same start was better and is kept.";
    out.generatedRows = general.rows.size() + (general.objectiveEliminated ? 1 : 0);
    out.variables = variablesOf(general);
    return out;
  }
  log << "--- Ipopt did not do better: the least-squares solution stands\n";
  setColumnValues(instance, first);
  // Ipopt wrote the objective equation's values too; the least-squares solve's stand.
  EqValue& e =
      instance.objectiveEquation->eqs[static_cast<std::size_t>(instance.objectiveEquationPosition)];
  e.level = 0;
  e.marginal = 1 / instance.objectiveSign;  // z = f: the row's multiplier is 1/a
  out.summary.seconds += second.seconds;
  return out;
}

}  // namespace tarvelin::engine
