#pragma once
// What a solve ended with, as values: the solver status says how the solver ended, the model
// status what the point it returned is. Their numbers and words are the modelling language's;
// a status becomes a number only where it leaves the engine (the listing, model attributes).
// Each status is one row of frontend/Statuses.h.
#include <iosfwd>

#include "engine/frontend/Statuses.h"

namespace tarvelin::engine {

enum class SolverStatus {
#define TARVELIN_STATUS(status, ...) status,
  TARVELIN_SOLVER_STATUSES(TARVELIN_STATUS)
#undef TARVELIN_STATUS
};

enum class ModelStatus {
#define TARVELIN_STATUS(status, ...) status,
  TARVELIN_MODEL_STATUSES(TARVELIN_STATUS)
#undef TARVELIN_STATUS
};

// The language's number for a status (Locally Optimal is 2) and its words.
int number(SolverStatus status);
int number(ModelStatus status);
const char* text(SolverStatus status);
const char* text(ModelStatus status);

// "2 Locally Optimal": the number, then the words.
std::ostream& operator<<(std::ostream& out, SolverStatus status);
std::ostream& operator<<(std::ostream& out, ModelStatus status);

// Whether the point is an optimum, global or local.
inline bool isOptimum(ModelStatus status) {
  return status == ModelStatus::Optimal || status == ModelStatus::LocallyOptimal;
}

// Both statuses of one outcome.
struct SolveStatuses {
  SolverStatus solver;
  ModelStatus model;
};

}  // namespace tarvelin::engine
