#pragma once
// One solve statement: the model generated, the method chosen (the trust-region least-squares
// method for a least-squares model unless Ipopt was named; Ipopt otherwise), the solve, and
// the checks that keep a status of optimal honest. Levels, marginals and the summary are left
// as the chosen solution has them.
#include <ostream>
#include <string>
#include <vector>

#include "engine/evaluation/Evaluator.h"
#include "engine/solving/LeastSquaresSolve.h"
#include "engine/solving/Nlp.h"
#include "engine/solving/SolveSummary.h"

namespace tarvelin::engine {

struct ModelSolveOutcome {
  SolveSummary summary;
  std::size_t generatedRows = 0;  // equation rows, the objective's definition included
  std::size_t generatedColumns = 0;
  std::string solverLine;                // what solved the model, for the listing
  std::string methodLine;                // which method and why, in one line
  std::vector<const Symbol*> variables;  // the model's variables, in order of first use
};

// Everything the solve has to say beyond its outcome (generation, the method's iteration log,
// Ipopt's output, the second opinion) goes to `detail`, which the listing takes.
ModelSolveOutcome solveModel(const Stmt& solve, Env& env, const std::string& requestedSolver,
                             const SolverLimits& limits, const KnownOptimum& known,
                             std::ostream& detail, const std::string& where);

}  // namespace tarvelin::engine
