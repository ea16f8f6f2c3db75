#pragma once
// Expressions compiled once for all the points of a set and evaluated over them together. A
// point binds one element to each controlling set (j, or (i, j) for nested sums). The
// operations are the tape's (Operations.h), but every node holds one value per point, so a sweep
// runs each operation over all points in a tight loop instead of walking one tape per point.
// Leaves are constants, data (a value per point: any part without variables, evaluated once)
// and variables (a column per point). A program has one or more roots over the same points;
// reverse sweeps, one per root, give each point's row of the Jacobian.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/evaluation/Lowering.h"

namespace tarvelin::engine {

class SetProgram {
 public:
  std::size_t points() const { return points_; }
  const std::vector<int>& roots() const { return roots_; }
  std::size_t size() const { return nodes_.size(); }
  // The model columns the program reads, distinct, ascending.
  const std::vector<int>& columns() const { return columns_; }

  // Where a root's values go, and the rows of the Jacobian it adds to.
  struct RootOutput {
    double* values = nullptr;      // values[p] for every point
    const double* seed = nullptr;  // the Jacobian rows are seed[p] * d root(p) / d column
    std::size_t firstRow = 0;      // of the root's first point in the Jacobian
  };

  // The roots' values at x (model columns), outputs[r] for root r. False on a domain error or
  // a value that is not a finite number at any point.
  bool evaluate(const double* x, const RootOutput* outputs) {
    return run(x, outputs, nullptr, nullptr, 0);
  }
  // The values, and each root's Jacobian rows added into the column-major matrix
  // jacobian[solverColumn[column] * rows + firstRow + p]. False also when a derivative is not a
  // finite number.
  bool evaluateWithJacobian(const double* x, const RootOutput* outputs, const int* solverColumn,
                            double* jacobian, std::size_t rows) {
    return run(x, outputs, solverColumn, jacobian, rows);
  }

 private:
  friend class SetProgramBuilder;
  struct Node {
    Operation op = Operation::Const;
    int a = -1;
    int b = -1;
    double c = 0;
    int leaf = -1;  // Var: index into leaves_ (columns per point); Const: -1 or data
  };
  struct VarLeaf {
    int column = -1;            // the same column at every point, or
    std::vector<int> perPoint;  // a column per point
  };

  bool run(const double* x, const RootOutput* outputs, const int* solverColumn, double* jacobian,
           std::size_t rows);
  bool forwardBlock(const double* x, std::size_t begin, std::size_t count);
  bool reverseBlock(std::size_t r, const RootOutput& output, const int* solverColumn,
                    double* jacobian, std::size_t rows, std::size_t begin, std::size_t count);

  std::size_t points_ = 0;
  std::vector<Node> nodes_;
  std::vector<VarLeaf> leaves_;
  std::vector<int> roots_;
  std::vector<int> columns_;
  // Constant and data nodes: a value per point, filled at compile time, from constantAt_[node].
  std::vector<double> constants_;
  std::vector<std::size_t> constantAt_;
  // The other nodes' values and adjoints for one block: work_[node * kPointBlock + k].
  std::vector<double> work_;
  std::vector<double> adjoints_;
  std::vector<double*> at_;              // each node's values in the current block
  std::vector<std::vector<int>> reach_;  // per root: the nodes it reads, ascending
};

// Builds a program over the points of a PointSet from expressions, lowered with their sets bound
// at each point (Lowering.h). Equal operations on equal operands, and equal data, are stored once.
class SetProgramBuilder final : public LoweredProgram {
 public:
  SetProgramBuilder(Env& env, const PointSet& points, ColumnOf columnOf);
  // Lowers expr as a new root; returns the root's index.
  std::size_t addRoot(const Expr& expr);
  SetProgram finish();

  int constant(double value) override;
  int data(std::vector<double> values) override;
  int variable(std::vector<int> columns) override;
  int operation(Operation op, int a, int b = -1, double c = 0) override;

 private:
  Env& env_;
  const PointSet& points_;
  ColumnOf columnOf_;
  SetProgram program_;
  // Nodes by the hash of what they compute, for sharing.
  std::unordered_multimap<std::uint64_t, std::size_t> table_;
  std::unordered_multimap<std::uint64_t, std::size_t> variables_;
};

}  // namespace tarvelin::engine
