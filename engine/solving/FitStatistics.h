#pragma once
// Statistics of a least-squares solution from the Jacobian of the residuals there: residual sum
// of squares, degrees of freedom, residual standard error s, the covariance s^2 (J'J)^-1 of the
// variables inside their bounds, their standard errors and correlations. A variable on an
// active bound is not estimated: it is marked, and the others are estimated with it fixed.
#include <Eigen/Dense>
#include <string>
#include <vector>

namespace tarvelin::engine {

struct FitStatistics {
  int residuals = 0;
  int freeVariables = 0;
  int degreesOfFreedom = 0;
  double sumOfSquares = 0;
  double residualStandardError = 0;  // 0 when there are no degrees of freedom
  std::vector<std::string> names;
  std::vector<double> levels;
  std::vector<int> atBound;  // -1 lower, 1 upper, 0 inside
  // Per variable; meaningful only where atBound is 0 and unavailable is empty.
  std::vector<double> standardErrors;
  // Over the variables inside their bounds, in their order.
  Eigen::MatrixXd correlation;
  std::string unavailable;  // why the standard errors cannot be given, in words
};

FitStatistics fitStatistics(const Eigen::MatrixXd& jacobian, const Eigen::VectorXd& residuals,
                            const std::vector<int>& atBound);

}  // namespace tarvelin::engine
