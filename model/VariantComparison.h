// The four variants fitted to one sweep, ranked by AICc (model/InformationCriteria.h), with a
// sentence that says which chain the data support and how clearly.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/FitReport.h"

namespace tarvelin {

// One variant's fit: its report, or why there is none.
struct VariantFit {
  VariantId variant = VariantId::Maxwell3;
  std::optional<FitReport> report;
  std::string problem;
};

struct ComparisonRow {
  VariantFit fit;
  int rank = 0;  // 1 for the best; 0 for a fit that has no AICc
  std::optional<double> aicc;
  std::optional<double> deltaAicc;
  double akaikeWeight = 0.0;
  std::vector<Coefficient> atLimit;
  std::optional<double> largestCorrelation;  // the largest |correlation| of two coefficients
};

struct VariantComparison {
  std::string dataFile;
  int points = 0;
  std::vector<ComparisonRow> rows;  // best first; fits without an AICc last
  std::string verdict;
};

VariantComparison compareVariants(const std::vector<VariantFit>& fits, const std::string& dataFile);

// The ranked table with the verdict, for people; and as JSON, one document.
std::string comparisonText(const VariantComparison& comparison);
std::string comparisonJson(const VariantComparison& comparison);
// What the comparison picture's script reads: a header line, then a line per fitted variant,
// best first: rank,short name,caption,delta AICc,Akaike weight,RMS S,RMS D.
std::string comparisonCsv(const VariantComparison& comparison);

// The log line that says one fit of a comparison has ended, and the counts read back from it.
std::string comparisonProgressLine(int done, int total, VariantId variant,
                                   const std::string& outcome);
std::optional<std::pair<int, int>> comparisonProgress(const std::string& line);

}  // namespace tarvelin
