#pragma once
// The steps of the trust-region reflective method: the bounds' affine scaling, the variables'
// scale from the Jacobian, the trust-region subproblem solved exactly through an SVD, the choice
// among the step cut back at a bound, its reflection and the gradient step, and the radius.
#include <Eigen/Dense>
#include <utility>
#include <vector>

namespace tarvelin::engine::trust_region {

using Eigen::MatrixXd;
using Eigen::VectorXd;

bool hasFiniteBound(const VectorXd& lower, const VectorXd& upper);

// -1 where x is on (within rtol of) its lower bound, 1 on its upper, 0 inside.
std::vector<int> activeBounds(const VectorXd& x, const VectorXd& lower, const VectorXd& upper,
                              double rtol);

// Moves x off its bounds into the interior: by the relative step, or by one ulp for step 0.
VectorXd strictlyFeasible(VectorXd x, const VectorXd& lower, const VectorXd& upper, double step);

// Coleman and Li's scaling: the distance to the bound the gradient points to (v), and the sign
// of its derivative (dv).
void boundScaling(const VectorXd& x, const VectorXd& g, const VectorXd& lower,
                  const VectorXd& upper, VectorXd& v, VectorXd& dv);

// Variables scaled by the norms of the Jacobian's columns, which never shrink.
void jacobianScale(const MatrixXd& jacobian, VectorXd& scale, VectorXd& scaleInverse, bool first);

// 1/2 |J s|^2 + 1/2 s' diag(h) s + g' s
double quadratic(const MatrixXd& jh, const VectorXd& gh, const VectorXd& s, const VectorXd& diag);

// The exact trust-region step from the SVD of the (augmented, scaled) Jacobian: Gauss-Newton
// when it fits, otherwise the Levenberg-Marquardt parameter alpha found by Newton's method on
// |p(alpha)| = delta (More's algorithm).
struct SubproblemStep {
  VectorXd p;
  double alpha = 0;
};

SubproblemStep solveSubproblem(Eigen::Index n, Eigen::Index m, const VectorXd& uf,
                               const VectorXd& s, const MatrixXd& v, double delta,
                               double initialAlpha);

struct Step {
  VectorXd step, stepHat;
  double predictedReduction = 0;
};

// Of the trust-region step (cut back at the first bound it meets), its reflection off that
// bound and the scaled gradient step, the one whose quadratic model is lowest.
Step selectStep(const VectorXd& x, const MatrixXd& jh, const VectorXd& diagH, const VectorXd& gh,
                VectorXd p, VectorXd pHat, const VectorXd& d, double delta, const VectorXd& lower,
                const VectorXd& upper, double theta);

// The new radius and the ratio of actual to predicted reduction.
std::pair<double, double> updateRadius(double delta, double actual, double predicted,
                                       double stepNorm, bool boundaryHit);

}  // namespace tarvelin::engine::trust_region
