// The run-off check: a solve whose variable ran off from its start by orders of magnitude, with
// no constraint holding it there, found no minimum but the objective levelling off.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/solving/ModelInstance.h"

namespace tarvelin::engine {
namespace {

std::string shortNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4G", value);
  return buffer;
}

// The columns that appear in a constraint holding at the solution: an equality, or an
// inequality at one of its limits. The row defining the objective is no constraint here.
std::vector<char> heldByActiveRows(const ModelInstance& instance) {
  std::vector<double> x(instance.columns.size());
  for (std::size_t c = 0; c < instance.columns.size(); ++c) {
    const Column& col = instance.columns[c];
    x[c] = col.variable->vars[static_cast<std::size_t>(col.position)].level;
  }
  std::vector<char> held(instance.columns.size(), 0);
  for (const Row& row : instance.rows) {
    const std::vector<int>& columns = row.tape.columns();
    if (std::find(columns.begin(), columns.end(), instance.objectiveColumn) != columns.end()) {
      continue;
    }
    double value = 0;
    if (!row.tape.evaluate(x.data(), value)) continue;
    auto near = [&](double bound) {
      return std::isfinite(bound) &&
             std::fabs(value - bound) <= 1e-6 * std::max(1.0, std::fabs(bound));
    };
    if (row.relation != Relation::Eq && !near(row.lower) && !near(row.upper)) continue;
    for (int c : columns) held[static_cast<std::size_t>(c)] = 1;
  }
  return held;
}

}  // namespace

std::string ranOff(const ModelInstance& instance, const SymbolTable& symbols,
                   const std::vector<double>& starts) {
  std::vector<char> held;
  for (std::size_t c = 0; c < instance.columns.size(); ++c) {
    if (static_cast<int>(c) == instance.objectiveColumn) continue;
    const Column& col = instance.columns[c];
    const VarValue& v = col.variable->vars[static_cast<std::size_t>(col.position)];
    double limit = kRunOffFactor * std::max(1.0, std::fabs(starts[c]));
    if (std::fabs(v.level) <= limit || v.level == v.lower || v.level == v.upper) continue;
    // A large level that a constraint holds (an amount of money a balance fixes) is no run-off.
    if (held.empty()) held = heldByActiveRows(instance);
    if (!held[c]) {
      return instanceName(*col.variable, col.position, symbols) + " ran off to " +
             shortNumber(v.level) + " from its start " + shortNumber(starts[c]);
    }
  }
  return "";
}

}  // namespace tarvelin::engine
