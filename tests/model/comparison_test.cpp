// The comparison of the variants: ranking by AICc, the Akaike weights, fits without a result,
// the sentence on how clearly the data decide, and the progress lines the window reads.
#include "model/VariantComparison.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/InformationCriteria.h"

namespace tarvelin {
namespace {

// A report of `p` coefficients (none at a limit) with the objective `rss` on 40 points.
VariantFit fitOf(VariantId variant, int p, double rss) {
  // The report has n = 80 residuals on 40 points, with coefficient ids 0 to p-1 set to 1 and no
  // intervals; AICc and BIC come from the same least-squares forms the comparison ranks on. The
  // problem text is empty.
  FitReport report;
  report.variant = variant;
  report.evaluated = true;
  report.points = 40;
  report.residuals = 80;
  report.estimated = p;
  report.objective = rss;
  report.aicc = leastSquaresAicc(80, p, rss);
  report.bic = leastSquaresBic(80, p, rss);
  for (int i = 0; i < p; ++i) {
    CoefficientEstimate estimate{};
    estimate.id = static_cast<Coefficient>(i);
    estimate.value = 1.0;
    report.coefficients.push_back(estimate);
  }
  return {variant, report, ""};
}

// The objective that puts a fit of p coefficients `delta` behind one of 6 at 0.0023 in AICc.
double objectiveBehind(int p, double delta) {
  // Inverts AICc = 80 ln(rss/80) + penalty for rss. For p = 8 the penalty is 16 + 144/71, about
  // 18.03, and the result lies delta above the 6-coefficient fit at 0.0023.
  const double target = *leastSquaresAicc(80, 6, 0.0023) + delta;
  const double penalty = 2.0 * p + 2.0 * p * (p + 1.0) / (80.0 - p - 1.0);
  return 80.0 * std::exp((target - penalty) / 80.0);
}

TEST(Comparison, RanksByAiccAndWeighs) {
  // The rows are given out of order, with Maxwell3Spring unfitted. The ranking sorts the fitted
  // rows by AICc, puts the unfitted one last with rank 0, and Kelvin3's objective of 0.5 places it
  // third.
  const VariantComparison c =
      compareVariants({fitOf(VariantId::Maxwell3, 6, 0.0023),
                       fitOf(VariantId::Maxwell4, 8, objectiveBehind(8, 3.0)),
                       {VariantId::Maxwell3Spring, std::nullopt, "gams ended with exit code 3"},
                       fitOf(VariantId::Kelvin3, 6, 0.5)},
                      "/data/maxwell3.txt");
  ASSERT_EQ(c.rows.size(), 4u);
  EXPECT_EQ(c.rows[0].fit.variant, VariantId::Maxwell3);
  EXPECT_EQ(c.rows[1].fit.variant, VariantId::Maxwell4);
  EXPECT_EQ(c.rows[2].fit.variant, VariantId::Kelvin3);
  EXPECT_EQ(c.rows[3].fit.variant, VariantId::Maxwell3Spring);
  EXPECT_EQ(c.rows[0].rank, 1);
  EXPECT_EQ(c.rows[3].rank, 0);
  EXPECT_NEAR(*c.rows[1].deltaAicc, 3.0, 1e-9);
  EXPECT_NEAR(c.rows[0].akaikeWeight + c.rows[1].akaikeWeight + c.rows[2].akaikeWeight, 1.0, 1e-15);
  // The ratio of the weights is exp(-delta/2) = exp(-1.5) for a delta of 3.
  EXPECT_NEAR(c.rows[1].akaikeWeight / c.rows[0].akaikeWeight, std::exp(-1.5), 1e-12);
  EXPECT_EQ(c.rows[3].akaikeWeight, 0.0);

  // The text, the JSON and the CSV all read the same comparison; only the unfitted variant's
  // reason is checked in text and JSON.
  const std::string text = comparisonText(c);
  EXPECT_NE(text.find("Comparison of the variants on maxwell3.txt (40 points, n = 80"),
            std::string::npos);
  EXPECT_NE(text.find("maxwell3spring: gams ended with exit code 3"), std::string::npos) << text;
  EXPECT_NE(text.find("-    maxwell3spring no fit"), std::string::npos) << text;
  const std::string json = comparisonJson(c);
  EXPECT_NE(
      json.find("{\"variant\": \"maxwell3\", \"caption\": \"3 Maxwell elements\", \"rank\": 1"),
      std::string::npos)
      << json;
  EXPECT_NE(json.find("\"problem\": \"gams ended with exit code 3\"}"), std::string::npos);
  EXPECT_EQ(comparisonCsv(c).find("maxwell3spring"), std::string::npos);  // drawn only if fitted
}

struct VerdictCase {
  const char* name;
  double delta;  // of the second, a Maxwell chain of 8 coefficients
  const char* starts;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

// The verdict's opening words must match the case's delta; at delta 12 the leader's weight is 1/(1
// + e^-6), about 0.9975, printed as 1.00.
TEST_P(Verdict, SaysHowClearlyTheDataDecide) {
  const VariantComparison c =
      compareVariants({fitOf(VariantId::Maxwell3, 6, 0.0023),
                       fitOf(VariantId::Maxwell4, 8, objectiveBehind(8, GetParam().delta))},
                      "d.txt");
  EXPECT_EQ(c.verdict.rfind(GetParam().starts, 0), 0u) << c.verdict;
}

INSTANTIATE_TEST_SUITE_P(
    ByDelta, Verdict,
    ::testing::Values(
        VerdictCase{"Clear", 12.0,
                    "The data clearly support 3 Maxwell elements (Akaike weight 1.00)"},
        VerdictCase{"Considerable", 6.0, "The data support 3 Maxwell elements"},
        VerdictCase{"Favour", 3.0, "The data favour 3 Maxwell elements"},
        VerdictCase{"Undecided", 1.0, "The data do not tell 3 Maxwell elements and 4 Maxwell"}),
    [](const auto& info) { return std::string(info.param.name); });

// Within 2 of each other, the chain with fewer coefficients is named even when it ranks second.
TEST(Comparison, UndecidedNamesTheSimplerChain) {
  // A delta of -1 puts Maxwell4 first by 1 in AICc, yet the verdict must still point to Maxwell3's
  // 6 coefficients.
  const VariantComparison c =
      compareVariants({fitOf(VariantId::Maxwell3, 6, 0.0023),
                       fitOf(VariantId::Maxwell4, 8, objectiveBehind(8, -1.0))},
                      "d.txt");
  ASSERT_EQ(c.rows[0].fit.variant, VariantId::Maxwell4);
  EXPECT_NE(
      c.verdict.find("; 3 Maxwell elements, with fewer coefficients, describes them as well."),
      std::string::npos)
      << c.verdict;
}

TEST(Comparison, NothingFitted) {
  // A single failed fit yields no rank, and the verdict starts by saying nothing could be fitted.
  const VariantComparison c =
      compareVariants({{VariantId::Maxwell3, std::nullopt, "cannot start gams"}}, "d.txt");
  EXPECT_EQ(c.rows[0].rank, 0);
  EXPECT_EQ(c.verdict.rfind("No variant could be fitted", 0), 0u);
}

TEST(Comparison, ProgressLinesReadBack) {
  // The progress line must read back to (3, 4); a count above the total, another line, or a line
  // without "ended" must give nothing.
  const std::string line =
      comparisonProgressLine(3, 4, VariantId::Kelvin3, "objective 1.345384E-03");
  EXPECT_EQ(line, "Fit 3 of 4 ended: kelvin3, objective 1.345384E-03");
  EXPECT_EQ(comparisonProgress(line), std::make_pair(3, 4));
  EXPECT_FALSE(comparisonProgress("Fit 5 of 4 ended: x"));
  EXPECT_FALSE(comparisonProgress("Comparing the 4 variants"));
  EXPECT_FALSE(comparisonProgress("Fit 1 of 4"));
}

}  // namespace
}  // namespace tarvelin
