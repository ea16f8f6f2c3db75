#pragma once
// The language's solver and model statuses, one row each: the enumerator (of SolverStatus and
// ModelStatus, solving/SolveStatus.h), the language's number, the words the listing prints, and
// the name of the compile-time constant (%solveStat.NAME%, %modelStat.NAME%, which the
// preprocessor replaces by the number). The numbers run from 1 without gaps, in row order.
// The constant's name is the language's own and need not be the words run together
// (solveStat.internalSolverFailure is "Error Internal Solver Error").

// clang-format off
#define TARVELIN_SOLVER_STATUSES(ROW) \
  ROW(NormalCompletion, 1, "Normal Completion", "normalCompletion") \
  ROW(IterationInterrupt, 2, "Iteration Interrupt", "iterationInterrupt") \
  ROW(ResourceInterrupt, 3, "Resource Interrupt", "resourceInterrupt") \
  ROW(TerminatedBySolver, 4, "Terminated By Solver", "terminatedBySolver") \
  ROW(EvaluationInterrupt, 5, "Evaluation Interrupt", "evaluationInterrupt") \
  ROW(CapabilityProblems, 6, "Capability Problems", "capabilityProblems") \
  ROW(LicensingProblems, 7, "Licensing Problems", "licensingProblems") \
  ROW(UserInterrupt, 8, "User Interrupt", "userInterrupt") \
  ROW(SetupFailure, 9, "Error Setup Failure", "setupFailure") \
  ROW(SolverFailure, 10, "Error Solver Failure", "solverFailure") \
  ROW(InternalSolverError, 11, "Error Internal Solver Error", "internalSolverFailure") \
  ROW(ProcessingSkipped, 12, "Solve Processing Skipped", "solveProcessingSkipped") \
  ROW(SystemFailure, 13, "Error System Failure", "systemFailure")

#define TARVELIN_MODEL_STATUSES(ROW) \
  ROW(Optimal, 1, "Optimal", "optimal") \
  ROW(LocallyOptimal, 2, "Locally Optimal", "locallyOptimal") \
  ROW(Unbounded, 3, "Unbounded", "unbounded") \
  ROW(Infeasible, 4, "Infeasible", "infeasible") \
  ROW(LocallyInfeasible, 5, "Locally Infeasible", "locallyInfeasible") \
  ROW(IntermediateInfeasible, 6, "Intermediate Infeasible", "intermediateInfeasible") \
  ROW(FeasibleSolution, 7, "Feasible Solution", "feasibleSolution") \
  ROW(IntegerSolution, 8, "Integer Solution", "integerSolution") \
  ROW(IntermediateNonInteger, 9, "Intermediate Non-Integer", "intermediateNonInteger") \
  ROW(IntegerInfeasible, 10, "Integer Infeasible", "integerInfeasible") \
  ROW(LicensingProblem, 11, "Licensing Problem", "licensingProblem") \
  ROW(ErrorUnknown, 12, "Error Unknown", "errorUnknown") \
  ROW(ErrorNoSolution, 13, "Error No Solution", "errorNoSolution") \
  ROW(NoSolutionReturned, 14, "No Solution Returned", "noSolutionReturned") \
  ROW(SolvedUnique, 15, "Solved Unique", "solvedUnique") \
  ROW(Solved, 16, "Solved", "solved") \
  ROW(SolvedSingular, 17, "Solved Singular", "solvedSingular") \
  ROW(UnboundedNoSolution, 18, "Unbounded - No Solution", "unboundedNoSolution") \
  ROW(InfeasibleNoSolution, 19, "Infeasible - No Solution", "infeasibleNoSolution")
// clang-format on
