#pragma once
// The listing file ("<base>.lst"): the numbered source with errors under their lines, display
// output, solve summaries with the final values of the variables, and the end status.
#include <string>
#include <vector>

#include "engine/frontend/Program.h"
#include "engine/solving/SolveSummary.h"

namespace tarvelin::engine {

class Listing {
 public:
  void header(const std::string& title);
  void source(const SourceFile& source, const std::vector<Diagnostic>& errors);
  void line(const std::string& text);
  // Text of whole lines, each ending in a line feed, taken as it is.
  void block(const std::string& lines);
  void solveSummary(const SolveSummary& summary);
  void variables(const SymbolTable& symbols, const std::vector<const Symbol*>& variables);
  const std::string& text() const { return text_; }
  bool write(const std::string& path) const;

 private:
  std::string text_;
};

// The solve summary lines shared by console and listing.
std::vector<std::string> solveSummaryLines(const SolveSummary& summary);

// The statistics of a least-squares solve: residual sum of squares, degrees of freedom, each
// variable's standard error (or its active bound), the correlations.
std::vector<std::string> statisticsLines(const FitStatistics& statistics);

// "1.234567890123457E-02": enough digits to reproduce the value.
std::string formatObjective(double value);

}  // namespace tarvelin::engine
