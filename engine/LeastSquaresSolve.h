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

// Whether the variables' current levels (another solver's solution) are a stationary point of
// the sum of squares within the bounds; startObjective sets the scale below which the
// residuals count as zero. False also where the residuals cannot be evaluated.
bool stationaryAtLevels(ModelInstance& instance, double startObjective);

}  // namespace tarvelin::engine
