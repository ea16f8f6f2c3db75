#pragma once
// The outcome of one solve as a value: its statuses, the objective, the work done, and what the
// solver itself reported.
#include <memory>
#include <string>

#include "engine/solving/FitStatistics.h"
#include "engine/solving/SolveStatus.h"

namespace tarvelin::engine {

struct SolveSummary {
  std::string modelName;
  std::string objectiveName;
  bool maximize = false;
  std::string requestedSolver;  // as the nlp option named it, upper case
  int line = 0;                 // of the solve statement
  SolverStatus solverStatus = SolverStatus::SystemFailure;
  ModelStatus modelStatus = ModelStatus::ErrorNoSolution;
  std::string ipoptStatus;  // the solver's own return status (Ipopt's, or the method's stop)
  double objective = 0;
  int iterations = 0;
  double seconds = 0;
  int rows = 0;     // constraints passed to the solver
  int columns = 0;  // variables passed to the solver
  int nonzeros = 0;
  int projectedLevels = 0;
  bool solutionReturned = false;
  bool objectiveEliminated = false;
  // Which method solved the model, and why that one.
  bool leastSquares = false;
  std::string methodReason;
  // What the user should know about the outcome when it is not a clean optimum.
  std::string message;
  bool cutShort = false;      // ended early: an earlier solve of the model did better
  int evaluations = 0;        // of the residuals, least-squares method
  double startObjective = 0;  // least-squares method: the sum of squares at the start
  std::shared_ptr<const FitStatistics> statistics;  // least-squares method, with a solution
};

}  // namespace tarvelin::engine
