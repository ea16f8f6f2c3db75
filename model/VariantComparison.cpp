/*
 * Ranks the variants fitted to one sweep by AICc and renders that ranking three ways.
 * compareVariants copies each fit into a row and takes the AICc, at-limit coefficients and largest
 * correlation from each evaluated report. It gets deltas and Akaike weights from akaikeWeights,
 * then sorts the rows, numbers the ranked ones and writes the verdict from them. comparisonText,
 * comparisonJson and comparisonCsv only read a finished VariantComparison, so compareVariants
 * comes first. comparisonProgressLine writes the log line that comparisonProgress parses back into
 * its two counts.
 */
#include "model/VariantComparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "model/InformationCriteria.h"
#include "model/TextForms.h"

namespace tarvelin {

namespace {

std::string format(const char* pattern, double value) {
  return formatNumber(pattern, value);
}

// A column of the table and the blank after it.
std::string column(std::string text, std::size_t width) {
  return padded(std::move(text), width) + ' ';
}

std::string shortName(VariantId v) {
  return std::string(variantInfo(v).shortName);
}
std::string caption(VariantId v) {
  return std::string(variantInfo(v).caption);
}

// Scans the off-diagonal entries, skipping pairs without a correlation, and keeps the largest
// absolute value: off-diagonals -0.9 and 0.3 give 0.9. With no such entry, as for a fit of one
// coefficient, the result stays empty.
std::optional<double> largestCorrelation(const FitReport& report) {
  std::optional<double> largest;
  for (std::size_t a = 0; a < report.correlation.size(); ++a) {
    for (std::size_t b = 0; b < report.correlation[a].size(); ++b) {
      const auto& r = report.correlation[a][b];
      if (a == b || !r) continue;
      largest = std::max(largest.value_or(0.0), std::abs(*r));
    }
  }
  return largest;
}

std::string limitNames(const ComparisonRow& row) {
  std::string names;
  for (const Coefficient c : row.atLimit) {
    names += (names.empty() ? "" : ",") + std::string(coefficientInfo(c).name);
  }
  // A dash keeps the table column filled when no coefficient is at a limit; names are joined by
  // commas without spaces.
  return names.empty() ? "-" : names;
}

// Which chain the data support and how clearly, from the differences in AICc (support within
// 2 of the best is substantial, 4 to 7 considerably less, beyond 10 essentially none).
std::string verdictOf(const std::vector<ComparisonRow>& rows) {
  // The rows arrive sorted best first, so the ranked ones keep that order and front() is the
  // lowest AICc.
  std::vector<const ComparisonRow*> ranked;
  for (const auto& row : rows) {
    if (row.rank > 0) ranked.push_back(&row);
  }
  if (ranked.empty()) return "No variant could be fitted and ranked: see the problems above.";
  const ComparisonRow& best = *ranked.front();
  const std::string weight = format("%.2f", best.akaikeWeight);
  if (ranked.size() == 1) {
    return "Only " + caption(best.fit.variant) + " could be fitted and ranked: nothing to compare.";
  }
  const ComparisonRow& next = *ranked[1];
  // The thresholds are tested from the largest down. A delta of 5 fails the first test and gets
  // the sentence of considerably less support; a delta of 1.5 passes none and falls through to the
  // tie case below.
  const double delta = *next.deltaAicc;
  const std::string behind = format("%.1f", delta);
  if (delta > 10.0) {
    return "The data clearly support " + caption(best.fit.variant) + " (Akaike weight " + weight +
           "): the next, " + caption(next.fit.variant) + ", is " + behind +
           " behind in AICc, which leaves it essentially no support.";
  }
  if (delta > 4.0) {
    return "The data support " + caption(best.fit.variant) + " (Akaike weight " + weight + "); " +
           caption(next.fit.variant) + ", " + behind +
           " behind in AICc, has considerably less support.";
  }
  if (delta > 2.0) {
    return "The data favour " + caption(best.fit.variant) + " (Akaike weight " + weight +
           "), but not clearly: " + caption(next.fit.variant) + " is only " + behind +
           " behind in AICc.";
  }
  // Within 2: the data do not decide; the chain with fewer coefficients says as much.
  const ComparisonRow* simplest = &best;
  // Among ranked rows within 2 of the best, picks one whose report lists strictly fewer
  // coefficients. On equal counts the earlier, better ranked row stays, so the best itself wins
  // ties.
  for (const ComparisonRow* row : ranked) {
    if (*row->deltaAicc <= 2.0 &&
        row->fit.report->coefficients.size() < simplest->fit.report->coefficients.size()) {
      simplest = row;
    }
  }
  std::string sentence = "The data do not tell " + caption(best.fit.variant) + " and " +
                         caption(next.fit.variant) + " apart (" + behind +
                         " apart in AICc, less than 2)";
  if (simplest != &best) {
    return sentence + "; " + caption(simplest->fit.variant) +
           ", with fewer coefficients, describes them as well.";
  }
  return sentence + "; " + caption(best.fit.variant) + " ranks first.";
}

}  // namespace

VariantComparison compareVariants(const std::vector<VariantFit>& fits,
                                  const std::string& dataFile) {
  VariantComparison comparison;
  comparison.dataFile = dataFile;
  std::vector<std::optional<double>> criteria;
  for (const VariantFit& fit : fits) {
    ComparisonRow row;
    row.fit = fit;
    if (fit.report && fit.report->evaluated) {
      row.aicc = fit.report->aicc;
      // Each evaluated fit overwrites the point count, so the count of the last evaluated fit
      // stands; the fits share one sweep.
      comparison.points = fit.report->points;
      for (const auto& e : fit.report->coefficients) {
        if (e.atLimit != LimitMark::None) row.atLimit.push_back(e.id);
      }
      row.largestCorrelation = largestCorrelation(*fit.report);
    }
    // A row without an evaluated report pushes an empty criterion, which keeps criteria aligned
    // with rows by index.
    criteria.push_back(row.aicc);
    comparison.rows.push_back(row);
  }
  const std::vector<AkaikeWeight> weights = akaikeWeights(criteria);
  // Deltas and weights are copied by index before sorting, while rows and weights still share the
  // input order; after the sort the indices would no longer match.
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    comparison.rows[i].deltaAicc = weights[i].delta;
    comparison.rows[i].akaikeWeight = weights[i].weight;
  }
  // Rows with an AICc come before rows without one, in ascending AICc. stable_sort keeps the input
  // order among rows without an AICc and among equal values.
  std::stable_sort(comparison.rows.begin(), comparison.rows.end(),
                   [](const ComparisonRow& a, const ComparisonRow& b) {
                     if (a.aicc.has_value() != b.aicc.has_value()) return a.aicc.has_value();
                     return a.aicc && *a.aicc < *b.aicc;
                   });
  int rank = 0;
  for (auto& row : comparison.rows) {
    // Only rows with an AICc are counted, so ranks run 1, 2, 3 without gaps and the unranked rows
    // at the end keep 0.
    if (row.aicc) row.rank = ++rank;
  }
  comparison.verdict = verdictOf(comparison.rows);
  return comparison;
}

std::string comparisonText(const VariantComparison& c) {
  // n is twice the point count because each point gives two residuals, the ones behind the RMS S
  // and RMS D columns.
  std::string out = "Comparison of the variants on " +
                    std::filesystem::path(c.dataFile).filename().string() + " (" +
                    std::to_string(c.points) + " points, n = " + std::to_string(2 * c.points) +
                    " residuals)\n\n";
  out += column("rank", 4) + column("variant", 14) + column("p", 2) + column("objective", 12) +
         column("RMS S", 7) + column("RMS D", 7) + column("AICc", 10) + column("dAICc", 8) +
         column("weight", 6) + column("BIC", 10) + column("at a limit", 10) + "max|corr|\n";
  std::string problems;
  for (const ComparisonRow& row : c.rows) {
    const std::string name = shortName(row.fit.variant);
    // A row whose report is missing or not evaluated prints only its name. Its problem, or a
    // standard phrase when the fit gave none, goes to the list under the table.
    if (!row.fit.report || !row.fit.report->evaluated) {
      out += column("-", 4) + column(name, 14) + "no fit\n";
      problems += name + ": " +
                  (row.fit.problem.empty() ? std::string("the model cannot be evaluated at the "
                                                         "fitted coefficients")
                                           : row.fit.problem) +
                  "\n";
      continue;
    }
    const FitReport& r = *row.fit.report;
    // Rank 0 prints as a dash. The two error columns are relative errors shown in percent with
    // three significant digits.
    out += column(row.rank ? std::to_string(row.rank) : "-", 4) + column(name, 14) +
           column(std::to_string(r.estimated), 2) + column(format("%.6E", r.objective), 12) +
           column(format("%.3g%%", 100.0 * r.rmsRelativeErrorStiffness), 7) +
           column(format("%.3g%%", 100.0 * r.rmsRelativeErrorDamping), 7) +
           column(row.aicc ? format("%.2f", *row.aicc) : "-", 10) +
           column(row.deltaAicc ? format("%.2f", *row.deltaAicc) : "-", 8) +
           column(format("%.3f", row.akaikeWeight), 6) +
           column(r.bic ? format("%.2f", *r.bic) : "-", 10) + column(limitNames(row), 10) +
           (row.largestCorrelation ? format("%.3f", *row.largestCorrelation) : "-") + "\n";
  }
  if (!problems.empty()) out += "\n" + problems;
  out += "\n" + c.verdict + "\n";
  out +=
      "\nAICc = n ln(objective / n) + 2 p + 2 p (p + 1) / (n - p - 1), BIC = n ln(objective / n) "
      "+ p ln n;\np counts the coefficients not at a limit; Akaike weight = exp(-dAICc / 2), "
      "normalised.\n";
  return out;
}

std::string comparisonJson(const VariantComparison& c) {
  std::string out = "{\n  \"data_file\": " + jsonString(c.dataFile) +
                    ",\n  \"points\": " + std::to_string(c.points) +
                    ",\n  \"n\": " + std::to_string(2 * c.points) + ",\n  \"variants\": [\n";
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const ComparisonRow& row = c.rows[i];
    // The value lambda prints null for unfitted rows, so the placeholder 0.0 passed for those rows
    // is never written.
    const bool fitted = row.fit.report && row.fit.report->evaluated;
    const auto value = [&](double v) { return fitted ? jsonNumber(v) : std::string("null"); };
    out += "    {\"variant\": " + jsonString(shortName(row.fit.variant)) +
           ", \"caption\": " + jsonString(caption(row.fit.variant)) +
           ", \"rank\": " + (row.rank ? std::to_string(row.rank) : std::string("null"));
    out += ", \"coefficients\": {";
    // Coefficient values are written whenever a report exists, even one that was not evaluated.
    if (row.fit.report) {
      for (std::size_t k = 0; k < row.fit.report->coefficients.size(); ++k) {
        const auto& e = row.fit.report->coefficients[k];
        out += (k ? ", " : "") + jsonString(std::string(coefficientInfo(e.id).name)) + ": " +
               jsonNumber(e.value);
      }
    }
    out += "}, \"p\": " + (fitted ? std::to_string(row.fit.report->estimated) : "null");
    // The Akaike weight is written only for rows with an AICc, so unranked rows show null instead
    // of their 0.0.
    out += ", \"objective\": " + value(fitted ? row.fit.report->objective : 0.0) +
           ", \"rms_relative_error_stiffness\": " +
           value(fitted ? row.fit.report->rmsRelativeErrorStiffness : 0.0) +
           ", \"rms_relative_error_damping\": " +
           value(fitted ? row.fit.report->rmsRelativeErrorDamping : 0.0) +
           ", \"aicc\": " + jsonNumber(row.aicc) +
           ", \"delta_aicc\": " + jsonNumber(row.deltaAicc) + ", \"akaike_weight\": " +
           jsonNumber(row.aicc ? std::optional(row.akaikeWeight) : std::nullopt) +
           ", \"aic\": " + jsonNumber(fitted ? row.fit.report->aic : std::nullopt) +
           ", \"bic\": " + jsonNumber(fitted ? row.fit.report->bic : std::nullopt) +
           ", \"at_limit\": [";
    for (std::size_t k = 0; k < row.atLimit.size(); ++k) {
      out += (k ? ", " : "") + jsonString(std::string(coefficientInfo(row.atLimit[k]).name));
    }
    // Only the last variant object goes without a trailing comma, as a JSON array requires.
    out += "], \"largest_abs_correlation\": " + jsonNumber(row.largestCorrelation) +
           ", \"problem\": " + (row.fit.problem.empty() ? "null" : jsonString(row.fit.problem)) +
           "}" + (i + 1 < c.rows.size() ? "," : "") + "\n";
  }
  return out + "  ],\n  \"verdict\": " + jsonString(c.verdict) + "\n}\n";
}

std::string comparisonCsv(const VariantComparison& c) {
  std::string csv = "rank,variant,caption,delta_aicc,akaike_weight,rms_s,rms_d\n";
  for (const ComparisonRow& row : c.rows) {
    // Unranked rows are left out. A ranked row has an AICc, which compareVariants sets only from
    // an evaluated report, so the report can be dereferenced.
    if (!row.rank) continue;
    csv += std::to_string(row.rank) + "," + shortName(row.fit.variant) + "," +
           caption(row.fit.variant) + "," + jsonNumber(row.deltaAicc) + "," +
           jsonNumber(row.akaikeWeight) + "," +
           jsonNumber(row.fit.report->rmsRelativeErrorStiffness) + "," +
           jsonNumber(row.fit.report->rmsRelativeErrorDamping) + "\n";
  }
  return csv;
}

std::string comparisonProgressLine(int done, int total, VariantId variant,
                                   const std::string& outcome) {
  return "Fit " + std::to_string(done) + " of " + std::to_string(total) +
         " ended: " + shortName(variant) + ", " + outcome;
}

std::optional<std::pair<int, int>> comparisonProgress(const std::string& line) {
  int done = 0;
  int total = 0;
  int used = 0;
  // %n stores how many characters were read and is not counted in the return, so used stays 0
  // unless the literal "ended:" matched after both numbers. "Fit 2 of 4 ended: ..." gives (2, 4),
  // while "Fit 5 of 4 ended:" is rejected.
  if (std::sscanf(line.c_str(), "Fit %d of %d ended:%n", &done, &total, &used) == 2 && used > 0 &&
      done >= 1 && done <= total) {
    return std::make_pair(done, total);
  }
  return std::nullopt;
}

}  // namespace tarvelin
