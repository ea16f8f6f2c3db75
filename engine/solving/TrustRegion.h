#pragma once
// Bounded nonlinear least squares: minimise 1/2 |r(x)|^2 subject to lower <= x <= upper, by a
// trust-region reflective method (Coleman and Li's affine scaling of the bounds, reflections
// off the bounds, the trust-region subproblem solved exactly through a singular value
// decomposition) with variables scaled by the columns of the Jacobian. Without finite bounds
// it is the plain trust-region Levenberg-Marquardt iteration. The iterates stay strictly
// inside the bounds; a variable that converges onto a bound is reported on it.
#include <Eigen/Dense>
#include <functional>
#include <string>
#include <vector>

namespace tarvelin::engine {

class ResidualFunction {
 public:
  virtual ~ResidualFunction() = default;
  virtual int residuals() const = 0;
  virtual int parameters() const = 0;
  // r(x); false where the residuals cannot be evaluated (a domain error, not a finite number).
  virtual bool evaluate(const double* x, double* r) = 0;
  // r(x) and the Jacobian, column-major, residuals() rows.
  virtual bool evaluateWithJacobian(const double* x, double* r, double* jacobian) = 0;
};

enum class TrustRegionStop {
  Gradient,         // the scaled gradient vanished
  CostChange,       // the cost changes by less than the relative tolerance
  StepSize,         // the step is below the relative tolerance
  EvaluationLimit,  // the iteration limit
  TimeLimit,
  StartNotEvaluable,  // the residuals cannot be evaluated at the start
  Stalled,            // no step reduces the cost, yet the step tolerance is not met
  PrecisionOfData,    // the relative offset fell below its tolerance
  ObjectiveSettled,   // the sum of squares no longer changes at the precision of the data
  CutShort,           // the caller's test (options.cutShort) ended the solve
};

struct TrustRegionOptions {
  double costTolerance = 1e-12;
  double stepTolerance = 1e-12;
  double gradientTolerance = 1e-12;
  // Bates and Watts' relative offset: the Gauss-Newton step that remains, in units of the
  // radius of the fit's confidence region. Below this the coefficients no longer change at the
  // precision the data carry.
  double relativeOffsetTolerance = 1e-6;
  // The sum of squares has settled when its last `settleIterations` iterations together lowered
  // it by less than this fraction of the residual variance (sum of squares / (m - n)): less
  // than the data can tell apart, whatever the coefficients still do along directions the data
  // do not determine.
  int settleIterations = 20;
  double settleFraction = 1e-4;
  int iterationLimit = 3000;
  double timeLimit = 1000;  // seconds
  // Called after each accepted iteration (for the log); relativeOffset is the one at the point
  // the iteration started from.
  std::function<void(int iteration, int evaluations, double cost, double reduction, double stepNorm,
                     double optimality, double relativeOffset)>
      progress;
  // Called after each accepted iteration with the cost (1/2 |r|^2); true ends the solve.
  std::function<bool(int iteration, double cost)> cutShort;
};

struct TrustRegionResult {
  Eigen::VectorXd x;
  Eigen::VectorXd residuals;
  Eigen::MatrixXd jacobian;  // at x
  double cost = 0;           // 1/2 |r|^2
  double startCost = 0;      // 1/2 |r|^2 at the start
  int iterations = 0;
  int evaluations = 0;  // of the residuals
  int jacobians = 0;
  TrustRegionStop stop = TrustRegionStop::Gradient;
  std::vector<int> active;  // -1 on its lower bound, 1 on its upper, 0 inside
};

TrustRegionResult solveTrustRegion(ResidualFunction& f, Eigen::VectorXd x,
                                   const Eigen::VectorXd& lower, const Eigen::VectorXd& upper,
                                   const TrustRegionOptions& options);

const char* trustRegionStopText(TrustRegionStop stop);

}  // namespace tarvelin::engine
