#pragma once
// Solves a model in its least-squares form with the trust-region reflective method, and writes
// levels, marginals, the model attributes' values and the fit statistics back, as the Ipopt
// path does for other models.
#include <ostream>

#include "engine/ModelInstance.h"
#include "engine/Nlp.h"
#include "engine/SolveSummary.h"

namespace tarvelin::engine {

SolveSummary solveLeastSquares(ModelInstance& instance, const SymbolTable& symbols,
                               const SolverLimits& limits, std::ostream& log);

}  // namespace tarvelin::engine
