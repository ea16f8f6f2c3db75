#pragma once
// Solves a generated model instance with Ipopt, with exact first and second derivatives from
// the tapes, and writes levels, marginals and the model attributes back to the symbols.
#include <ostream>

#include "engine/solving/ModelInstance.h"
#include "engine/solving/SolveStatus.h"
#include "engine/solving/SolveSummary.h"

namespace tarvelin::engine {

struct SolverLimits {
  double iterationLimit = 3000;
  double timeLimit = 1000;
  bool printLog = true;  // the solver's iteration log, into the detail stream (the listing)
};

// Ipopt's output goes to `detail` when the limits ask for its log.
SolveSummary solveWithIpopt(ModelInstance& instance, const SolverLimits& limits,
                            std::ostream& detail);

// Ipopt's return status (the ApplicationReturnStatus value) as solver and model status.
SolveStatuses mapIpoptStatus(int ipoptStatus, bool feasible);

// Ipopt's name for its return status ("Solve_Succeeded").
const char* ipoptStatusName(int ipoptStatus);

}  // namespace tarvelin::engine
