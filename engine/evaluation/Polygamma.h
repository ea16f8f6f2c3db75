#pragma once
// The derivatives of gamma and logGamma: the digamma function psi = (log gamma)' and the
// trigamma function psi', to a relative error of about 1e-14 away from the poles at zero and
// the negative whole numbers (not a number at the poles).

namespace tarvelin::engine {

double digamma(double x);
double trigamma(double x);

}  // namespace tarvelin::engine
