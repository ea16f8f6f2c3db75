#pragma once
// The covariance of a least-squares estimate, s^2 (J'J)^-1, from the singular value
// decomposition of the Jacobian J of the residuals, which tells a singular J apart. The fit
// report of the fitted model and the modelling engine's fit statistics both take it from here.
#include <Eigen/Dense>
#include <algorithm>
#include <limits>

namespace tarvelin::numeric {

struct LeastSquaresCovariance {
  Eigen::JacobiSVD<Eigen::MatrixXd> svd;  // of the Jacobian as given (thin V)
  double tolerance = 0;                   // singular values up to it count as zero
  bool singular = false;
  Eigen::MatrixXd covariance;  // of the parameters; empty where J is singular

  // The number of singular values above the tolerance.
  Eigen::Index rank() const { return (svd.singularValues().array() > tolerance).count(); }
};

// jacobian: one column per estimated parameter, at least one; variance: s^2. Where the columns
// were scaled by `scale` (J D, so that the rank test compares like with like), the covariance
// is given back in the unscaled parameters, D (s^2 (D J'J D)^-1) D.
inline LeastSquaresCovariance leastSquaresCovariance(const Eigen::MatrixXd& jacobian,
                                                     double variance,
                                                     const Eigen::VectorXd& scale = {}) {
  LeastSquaresCovariance out;
  out.svd.compute(jacobian, Eigen::ComputeThinV);
  const Eigen::VectorXd& sigma = out.svd.singularValues();
  out.tolerance = std::numeric_limits<double>::epsilon() *
                  static_cast<double>(std::max(jacobian.rows(), jacobian.cols())) * sigma[0];
  out.singular = sigma[0] == 0 || sigma[sigma.size() - 1] <= out.tolerance;
  if (out.singular) return out;
  // (J'J)^-1 = V diag(1/sigma^2) V'.
  const Eigen::MatrixXd vs = out.svd.matrixV() * sigma.cwiseInverse().asDiagonal();
  out.covariance = vs * vs.transpose() * variance;
  if (scale.size() > 0) {
    out.covariance = (scale.asDiagonal() * out.covariance * scale.asDiagonal()).eval();
  }
  return out;
}

}  // namespace tarvelin::numeric
