// Solver and model statuses: their numbers and words in one table, and Ipopt's outcome in them.
#include "engine/solving/SolveStatus.h"

#include <IpReturnCodes.hpp>

#include <iterator>
#include <ostream>

#include "engine/solving/Nlp.h"

namespace tarvelin::engine {

SolveStatuses mapIpoptStatus(int ipoptStatus, bool feasible) {
  const ModelStatus partial =
      feasible ? ModelStatus::FeasibleSolution : ModelStatus::IntermediateInfeasible;
  switch (static_cast<Ipopt::ApplicationReturnStatus>(ipoptStatus)) {
    case Ipopt::Solve_Succeeded:
      return {SolverStatus::NormalCompletion, ModelStatus::LocallyOptimal};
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
    default:
      return {SolverStatus::InternalSolverError, ModelStatus::ErrorNoSolution};
  }
}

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

template <typename Status>
struct StatusRow {
  Status status;
  int number;
  const char* text;
};

constexpr StatusRow<SolverStatus> kSolverStatuses[] = {
    {SolverStatus::NormalCompletion, 1, "Normal Completion"},
    {SolverStatus::IterationInterrupt, 2, "Iteration Interrupt"},
    {SolverStatus::ResourceInterrupt, 3, "Resource Interrupt"},
    {SolverStatus::TerminatedBySolver, 4, "Terminated By Solver"},
    {SolverStatus::EvaluationInterrupt, 5, "Evaluation Interrupt"},
    {SolverStatus::CapabilityProblems, 6, "Capability Problems"},
    {SolverStatus::LicensingProblems, 7, "Licensing Problems"},
    {SolverStatus::UserInterrupt, 8, "User Interrupt"},
    {SolverStatus::SetupFailure, 9, "Error Setup Failure"},
    {SolverStatus::SolverFailure, 10, "Error Solver Failure"},
    {SolverStatus::InternalSolverError, 11, "Error Internal Solver Error"},
    {SolverStatus::ProcessingSkipped, 12, "Solve Processing Skipped"},
    {SolverStatus::SystemFailure, 13, "Error System Failure"},
};

constexpr StatusRow<ModelStatus> kModelStatuses[] = {
    {ModelStatus::Optimal, 1, "Optimal"},
    {ModelStatus::LocallyOptimal, 2, "Locally Optimal"},
    {ModelStatus::Unbounded, 3, "Unbounded"},
    {ModelStatus::Infeasible, 4, "Infeasible"},
    {ModelStatus::LocallyInfeasible, 5, "Locally Infeasible"},
    {ModelStatus::IntermediateInfeasible, 6, "Intermediate Infeasible"},
    {ModelStatus::FeasibleSolution, 7, "Feasible Solution"},
    {ModelStatus::IntegerSolution, 8, "Integer Solution"},
    {ModelStatus::IntermediateNonInteger, 9, "Intermediate Non-Integer"},
    {ModelStatus::IntegerInfeasible, 10, "Integer Infeasible"},
    {ModelStatus::LicensingProblem, 11, "Licensing Problem"},
    {ModelStatus::ErrorUnknown, 12, "Error Unknown"},
    {ModelStatus::ErrorNoSolution, 13, "Error No Solution"},
    {ModelStatus::NoSolutionReturned, 14, "No Solution Returned"},
    {ModelStatus::SolvedUnique, 15, "Solved Unique"},
    {ModelStatus::Solved, 16, "Solved"},
    {ModelStatus::SolvedSingular, 17, "Solved Singular"},
    {ModelStatus::UnboundedNoSolution, 18, "Unbounded - No Solution"},
    {ModelStatus::InfeasibleNoSolution, 19, "Infeasible - No Solution"},
};

// A status is its row's index: every enumerator has its row, in order.
template <typename Status, std::size_t N>
constexpr bool rowsInOrder(const StatusRow<Status> (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].status) != i) return false;
  }
  return true;
}
static_assert(rowsInOrder(kSolverStatuses) &&
              std::size(kSolverStatuses) ==
                  static_cast<std::size_t>(SolverStatus::SystemFailure) + 1);
static_assert(rowsInOrder(kModelStatuses) &&
              std::size(kModelStatuses) ==
                  static_cast<std::size_t>(ModelStatus::InfeasibleNoSolution) + 1);

template <typename Status, std::size_t N>
const StatusRow<Status>& row(const StatusRow<Status> (&rows)[N], Status status) {
  return rows[static_cast<std::size_t>(status)];
}

}  // namespace

int number(SolverStatus status) {
  return row(kSolverStatuses, status).number;
}

int number(ModelStatus status) {
  return row(kModelStatuses, status).number;
}

const char* text(SolverStatus status) {
  return row(kSolverStatuses, status).text;
}

const char* text(ModelStatus status) {
  return row(kModelStatuses, status).text;
}

std::ostream& operator<<(std::ostream& out, SolverStatus status) {
  return out << number(status) << " " << text(status);
}

std::ostream& operator<<(std::ostream& out, ModelStatus status) {
  return out << number(status) << " " << text(status);
}

}  // namespace tarvelin::engine
