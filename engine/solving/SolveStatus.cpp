// Solver and model statuses: their numbers and words, and Ipopt's outcome in them.
#include "engine/solving/SolveStatus.h"

#include <IpReturnCodes.hpp>

#include <cstddef>
#include <ostream>

#include "engine/solving/Nlp.h"

namespace tarvelin::engine {

// Casts the integer to Ipopt's return status and picks both statuses from it. Only the stops that
// leave Ipopt without a verdict on the point use the caller's feasible flag; every other outcome
// fixes the model status itself.
SolveStatuses mapIpoptStatus(int ipoptStatus, bool feasible) {
  // For example, Maximum_Iterations_Exceeded with feasible false gives IterationInterrupt and
  // IntermediateInfeasible, and with feasible true gives IterationInterrupt and FeasibleSolution.
  const ModelStatus partial =
      feasible ? ModelStatus::FeasibleSolution : ModelStatus::IntermediateInfeasible;
  switch (static_cast<Ipopt::ApplicationReturnStatus>(ipoptStatus)) {
    case Ipopt::Solve_Succeeded:
      return {SolverStatus::NormalCompletion, ModelStatus::LocallyOptimal};
    // These two give FeasibleSolution rather than LocallyOptimal, so isOptimum is false for them.
    case Ipopt::Solved_To_Acceptable_Level:
    case Ipopt::Feasible_Point_Found:
      return {SolverStatus::NormalCompletion, ModelStatus::FeasibleSolution};
    case Ipopt::Infeasible_Problem_Detected:
      return {SolverStatus::NormalCompletion, ModelStatus::LocallyInfeasible};
    case Ipopt::Diverging_Iterates:
      return {SolverStatus::TerminatedBySolver, ModelStatus::Unbounded};
    case Ipopt::Maximum_Iterations_Exceeded:
      return {SolverStatus::IterationInterrupt, partial};
    case Ipopt::Maximum_CpuTime_Exceeded:
      return {SolverStatus::ResourceInterrupt, partial};
    case Ipopt::User_Requested_Stop:
      return {SolverStatus::UserInterrupt, partial};
    // For these three stops Ipopt gave up during the iteration, and the point it reached is still
    // reported, as partial says.
    case Ipopt::Search_Direction_Becomes_Too_Small:
    case Ipopt::Restoration_Failed:
    case Ipopt::Error_In_Step_Computation:
      return {SolverStatus::TerminatedBySolver, partial};
    case Ipopt::Invalid_Number_Detected:
      return {SolverStatus::EvaluationInterrupt, ModelStatus::ErrorNoSolution};
    case Ipopt::Not_Enough_Degrees_Of_Freedom:
    case Ipopt::Invalid_Problem_Definition:
    case Ipopt::Invalid_Option:
      return {SolverStatus::SetupFailure, ModelStatus::ErrorNoSolution};
    case Ipopt::Insufficient_Memory:
      return {SolverStatus::SolverFailure, ModelStatus::ErrorNoSolution};
    // Unrecoverable_Exception, NonIpopt_Exception_Thrown, Internal_Error and any number outside
    // the enum all end up here.
    default:
      return {SolverStatus::InternalSolverError, ModelStatus::ErrorNoSolution};
  }
}

// Returns the enumerator's own spelling. The switch has no default, so a number that no case names
// falls through to the final return.
const char* ipoptStatusName(int ipoptStatus) {
  switch (static_cast<Ipopt::ApplicationReturnStatus>(ipoptStatus)) {
    case Ipopt::Solve_Succeeded:
      return "Solve_Succeeded";
    case Ipopt::Solved_To_Acceptable_Level:
      return "Solved_To_Acceptable_Level";
    case Ipopt::Infeasible_Problem_Detected:
      return "Infeasible_Problem_Detected";
    case Ipopt::Search_Direction_Becomes_Too_Small:
      return "Search_Direction_Becomes_Too_Small";
    case Ipopt::Diverging_Iterates:
      return "Diverging_Iterates";
    case Ipopt::User_Requested_Stop:
      return "User_Requested_Stop";
    case Ipopt::Feasible_Point_Found:
      return "Feasible_Point_Found";
    case Ipopt::Maximum_Iterations_Exceeded:
      return "Maximum_Iterations_Exceeded";
    case Ipopt::Restoration_Failed:
      return "Restoration_Failed";
    case Ipopt::Error_In_Step_Computation:
      return "Error_In_Step_Computation";
    case Ipopt::Maximum_CpuTime_Exceeded:
      return "Maximum_CpuTime_Exceeded";
    case Ipopt::Not_Enough_Degrees_Of_Freedom:
      return "Not_Enough_Degrees_Of_Freedom";
    case Ipopt::Invalid_Problem_Definition:
      return "Invalid_Problem_Definition";
    case Ipopt::Invalid_Option:
      return "Invalid_Option";
    case Ipopt::Invalid_Number_Detected:
      return "Invalid_Number_Detected";
    case Ipopt::Unrecoverable_Exception:
      return "Unrecoverable_Exception";
    case Ipopt::NonIpopt_Exception_Thrown:
      return "NonIpopt_Exception_Thrown";
    case Ipopt::Insufficient_Memory:
      return "Insufficient_Memory";
    case Ipopt::Internal_Error:
      return "Internal_Error";
  }
  return "unknown";
}

namespace {

// A status's number and words; a status is its row's index, as its enum and its table are
// both made from the rows of Statuses.h.
struct StatusRow {
  int number;
  const char* text;
};

// Expands the same list macro as the SolverStatus enum but keeps only the number and the words.
// Enumerators count from 0 in list order, so the row at index i belongs to the enumerator whose
// value is i.
constexpr StatusRow kSolverStatuses[] = {
#define TARVELIN_STATUS(status, number, words, constant) {number, words},
    TARVELIN_SOLVER_STATUSES(TARVELIN_STATUS)
#undef TARVELIN_STATUS
};

// Built the same way from the model-status list, so its indices match the ModelStatus enumerators.
constexpr StatusRow kModelStatuses[] = {
#define TARVELIN_STATUS(status, number, words, constant) {number, words},
    TARVELIN_MODEL_STATUSES(TARVELIN_STATUS)
#undef TARVELIN_STATUS
};

// The language numbers its statuses from 1 without gaps, in the rows' order: a mistyped or
// moved number stops the build.
template <std::size_t N>
constexpr bool numberedInOrder(const StatusRow (&rows)[N]) {
  // Row i must carry number i + 1. For example, the third row must say 3.
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].number != static_cast<int>(i) + 1) return false;
  }
  return true;
}
// Both checks run at compile time, because the tables and the check are constexpr.
static_assert(numberedInOrder(kSolverStatuses));
static_assert(numberedInOrder(kModelStatuses));

// Indexes the table by the enumerator's underlying value. It checks nothing, so the status must be
// one of the enumerators.
template <typename Status, std::size_t N>
const StatusRow& row(const StatusRow (&rows)[N], Status status) {
  return rows[static_cast<std::size_t>(status)];
}

}  // namespace

// Given the static_assert, this equals the enumerator's value plus one. For example, the
// enumerator at index 1 gives 2.
int number(SolverStatus status) {
  return row(kSolverStatuses, status).number;
}

int number(ModelStatus status) {
  return row(kModelStatuses, status).number;
}

// The pointer refers to a string literal held in the table, so it stays valid after the call.
const char* text(SolverStatus status) {
  return row(kSolverStatuses, status).text;
}

const char* text(ModelStatus status) {
  return row(kModelStatuses, status).text;
}

// Writes no newline and returns the stream, so it can be chained with further output.
std::ostream& operator<<(std::ostream& out, SolverStatus status) {
  return out << number(status) << " " << text(status);
}

std::ostream& operator<<(std::ostream& out, ModelStatus status) {
  return out << number(status) << " " << text(status);
}

}  // namespace tarvelin::engine
