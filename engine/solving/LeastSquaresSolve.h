#pragma once
// Solves a model in its least-squares form with the trust-region reflective method, and writes
// levels, marginals, the model attributes' values and the fit statistics back, as the Ipopt
// path does for other models.
#include <limits>
#include <ostream>

#include "engine/solving/ModelInstance.h"
#include "engine/solving/Nlp.h"
#include "engine/solving/SolveSummary.h"

namespace tarvelin::engine {

// The best objective that earlier solves of the same model reached at a verified optimum: a
// solve that makes too little progress above it is cut short, as a start of a multi-start fit
// heading for a basin already found, or stalling, would be. Infinity where there is none (then
// nothing is cut).
struct KnownOptimum {
  double objective = std::numeric_limits<double>::infinity();
};

// The iteration log goes to `detail` (the listing) when the limits ask for it.
SolveSummary solveLeastSquares(ModelInstance& instance, const SymbolTable& symbols,
                               const SolverLimits& limits, const KnownOptimum& known,
                               std::ostream& detail);

}  // namespace tarvelin::engine
