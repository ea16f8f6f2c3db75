#pragma once
// The least-squares form of a model. When the objective variable is defined by the model's one
// equation, "z =e= expression", and the expression is a sum of squares (terms sqr(e),
// power(e, 2), e ** 2, summed over sets, added, times constants that are not negative, plus
// constants), the model is a bounded nonlinear least-squares problem over the residual vector
// r = sqrt(weight) * e, with z = |r|^2 + offset. The residuals are compiled as set programs
// (one per set of points, one root per square), so values and the exact Jacobian come from
// tight loops over the points.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/evaluation/SetProgram.h"
#include "engine/solving/Columns.h"

namespace tarvelin::engine {

struct ResidualFamily {
  std::size_t program = 0;
  std::size_t root = 0;
  std::size_t firstRow = 0;
  std::vector<double> sqrtWeight;  // per point
};

struct LeastSquaresForm {
  std::vector<std::unique_ptr<PointSet>> pointSets;
  std::vector<SetProgram> programs;
  std::vector<ResidualFamily> families;
  std::size_t residuals = 0;
  double offset = 0;  // the objective's constant terms
  int squares = 0;    // square terms written in the objective (before expansion over sets)
};

// An expression of the objective, times a constant.
struct ObjectiveTerm {
  const Expr* expression = nullptr;
  double weight = 1;
};

// The form of the objective, the sum of `terms`, or the reason it is none ("a term that is not
// a square", ...). References to `skipped` (the objective variable in a row that defines it
// linearly, accounted for by the caller) are left out. Columns of the variables it uses are
// added to columns.
std::optional<LeastSquaresForm> leastSquaresForm(const std::vector<ObjectiveTerm>& terms,
                                                 const Symbol* skipped, Env& env,
                                                 std::vector<Column>& columns,
                                                 ColumnIndex& columnIndex, std::string& whyNot);

}  // namespace tarvelin::engine
