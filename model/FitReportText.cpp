// The fit report's three written forms: the text for people, JSON for scripts, and one result
// label's tool tip.
#include <cmath>
#include <cstdio>

#include "model/FitReport.h"
#include "model/TextForms.h"

namespace tarvelin {

namespace {

std::string format(const char* pattern, double value) {
  return formatNumber(pattern, value);
}

// Used for standard errors and interval ends: four decimals in E notation, for example 1.2346E+03.
std::string sci(double value) {
  return format("%.4E", value);
}
// Takes a fraction, not a percentage: 0.01234 gives "1.23%", because %.3g keeps three significant
// digits.
std::string percent(double fraction) {
  return format("%.3g%%", 100.0 * fraction);
}

std::string name(Coefficient c) {
  return std::string(coefficientInfo(c).name);
}
std::string unit(Coefficient c) {
  return std::string(coefficientInfo(c).unit);
}

// Any mark other than Lower gives the upper-limit words, so callers test for None first.
const char* limitWords(LimitMark mark) {
  return mark == LimitMark::Lower ? "at its lower limit" : "at its upper limit";
}

// The column widths 4, 21, 13 and 10 match the header that fitReportText writes. When
// standardError is set, both interval ends are dereferenced without a check, so they must be set
// together with it.
std::string coefficientRow(const CoefficientEstimate& e) {
  std::string row = padded(name(e.id), 4) + padded(format("%.12E", e.value), 21);
  if (e.atLimit != LimitMark::None) {
    return row + limitWords(e.atLimit) + ": no interval";
  }
  if (!e.standardError) return row + "not computable (see below)";
  row += padded(sci(*e.standardError), 13);
  // The relative standard error can be empty while the standard error is set; a dash then fills
  // its column.
  row += padded(e.relativeStandardError ? percent(*e.relativeStandardError) : "-", 10);
  return row + "[" + sci(*e.intervalLow) + ", " + sci(*e.intervalHigh) + "]" + unit(e.id);
}

std::string optionalText(const std::optional<double>& value, const char* pattern) {
  return value ? format(pattern, *value) : "not computable";
}

void appendCorrelation(std::string& out, const FitReport& report) {
  // Without correlations the whole section, heading included, is left out.
  if (report.correlation.empty()) return;
  out += "\nCorrelation matrix\n    ";
  for (const auto& e : report.coefficients) out += padded(name(e.id), 8);
  while (out.back() == ' ') out.pop_back();
  out += "\n";
  for (std::size_t a = 0; a < report.coefficients.size(); ++a) {
    out += padded(name(report.coefficients[a].id), 4);
    for (std::size_t b = 0; b < report.coefficients.size(); ++b) {
      // Assumes correlation is square, with one row and one column per entry of coefficients.
      const auto& r = report.correlation[a][b];
      // "%+.3f" always shows the sign, for example +0.982 or -0.105; a missing value prints as an
      // aligned dash.
      out += padded(r ? format("%+.3f", *r) : "   -", 8);
    }
    while (out.back() == ' ') out.pop_back();
    out += "\n";
  }
}

void appendGoodness(std::string& out, const FitReport& report) {
  // The widest label, the objective's, is 42 characters, so padding to 44 lines up every value in
  // one column.
  const auto line = [&](const char* label, const std::string& value) {
    out += padded(label, 44) + value + "\n";
  };
  out += "\nGoodness of fit\n";
  line("objective (sum of squared relative errors)", format("%.6E", report.objective));
  line("RMS relative error of stiffness", percent(report.rmsRelativeErrorStiffness));
  line("RMS relative error of damping", percent(report.rmsRelativeErrorDamping));
  line("R^2 of stiffness", optionalText(report.rSquaredStiffness, "%.6f"));
  line("R^2 of damping", optionalText(report.rSquaredDamping, "%.6f"));
  line("residual standard error", optionalText(report.residualStandardError, "%.4E"));
  line("n (residuals: two per point)", std::to_string(report.residuals));
  line("p (coefficients not at a limit)", std::to_string(report.estimated));
  line("AIC", optionalText(report.aic, "%.3f"));
  line("BIC", optionalText(report.bic, "%.3f"));
}

std::string json(const std::optional<double>& value) {
  return jsonNumber(value);
}

}  // namespace

std::string fitReportText(const FitReport& report) {
  std::string out = "Fit report: " + std::string(variantInfo(report.variant).caption) + "\n";
  out += std::to_string(report.points) +
         " measured points: n = " + std::to_string(report.residuals) +
         " residuals (relative errors of stiffness and\n"
         "damping), p = " +
         std::to_string(report.estimated) + " coefficients estimated\n\n";
  out += "Coefficients";
  // The degrees of freedom are printed as n - p, the same count the t quantile was taken for.
  if (report.tQuantile) {
    out += " (95% intervals with Student's t = " + format("%.4f", *report.tQuantile) + ", " +
           std::to_string(report.residuals - report.estimated) + " degrees of freedom)";
  }
  out += "\n" + padded("", 4) + padded("value", 21) + padded("std. error", 13) +
         padded("rel. SE", 10) + "95% interval\n";
  for (const auto& e : report.coefficients) out += coefficientRow(e) + "\n";
  // Correlations and goodness of fit appear only when the model could be evaluated; otherwise the
  // report holds the coefficient rows and the notes.
  if (report.evaluated) {
    appendCorrelation(out, report);
    appendGoodness(out, report);
  }
  if (!report.notes.empty()) {
    out += "\nNot computed\n";
    for (const auto& note : report.notes) out += "- " + note + "\n";
  }
  return out;
}

std::string fitReportJson(const FitReport& report) {
  std::string out =
      "{\n  \"variant\": " + jsonString(std::string(variantInfo(report.variant).caption)) + ",\n";
  out += "  \"coefficients\": [\n";
  for (std::size_t i = 0; i < report.coefficients.size(); ++i) {
    const auto& e = report.coefficients[i];
    // at_limit is the JSON string "lower" or "upper", or null.
    const char* limit = e.atLimit == LimitMark::Lower   ? "\"lower\""
                        : e.atLimit == LimitMark::Upper ? "\"upper\""
                                                        : "null";
    out +=
        "    {\"name\": " + jsonString(name(e.id)) + ", \"value\": " + json(e.value) +
        ", \"at_limit\": " + limit + ", \"standard_error\": " + json(e.standardError) +
        ", \"relative_standard_error\": " + json(e.relativeStandardError) + ", \"interval_95\": " +
        (e.intervalLow ? "[" + json(e.intervalLow) + ", " + json(e.intervalHigh) + "]" : "null") +
        "}" + (i + 1 < report.coefficients.size() ? "," : "") + "\n";
  }
  out += "  ],\n  \"correlation\": ";
  if (report.correlation.empty()) {
    out += "null";
  } else {
    out += "[";
    for (std::size_t a = 0; a < report.correlation.size(); ++a) {
      out += a ? ", [" : "[";
      for (std::size_t b = 0; b < report.correlation[a].size(); ++b) {
        out += (b ? ", " : "") + json(report.correlation[a][b]);
      }
      out += "]";
    }
    out += "]";
  }
  // Values that are not optional are written as null when the model was not evaluated, because
  // their default of 0 is not a result.
  const auto ifEvaluated = [&](double value) {
    return report.evaluated ? json(value) : std::string("null");
  };
  out += ",\n  \"points\": " + std::to_string(report.points) +
         ",\n  \"n\": " + std::to_string(report.residuals) +
         ",\n  \"p\": " + std::to_string(report.estimated) +
         ",\n  \"objective\": " + ifEvaluated(report.objective) +
         ",\n  \"rms_relative_error_stiffness\": " + ifEvaluated(report.rmsRelativeErrorStiffness) +
         ",\n  \"rms_relative_error_damping\": " + ifEvaluated(report.rmsRelativeErrorDamping) +
         ",\n  \"r_squared_stiffness\": " + json(report.rSquaredStiffness) +
         ",\n  \"r_squared_damping\": " + json(report.rSquaredDamping) +
         ",\n  \"residual_standard_error\": " + json(report.residualStandardError) +
         ",\n  \"aic\": " + json(report.aic) + ",\n  \"bic\": " + json(report.bic) +
         ",\n  \"t_quantile\": " + json(report.tQuantile) + ",\n  \"notes\": [";
  for (std::size_t i = 0; i < report.notes.size(); ++i) {
    out += (i ? ", " : "") + jsonString(report.notes[i]);
  }
  return out + "]\n}\n";
}

std::string coefficientToolTip(const FitReport& report, Coefficient c) {
  for (const auto& e : report.coefficients) {
    if (e.id != c) continue;
    if (e.atLimit != LimitMark::None) {
      // Adding 3 skips the leading "at ", giving "At its lower limit: no interval".
      return std::string("At ") + (limitWords(e.atLimit) + 3) + ": no interval";
    }
    if (!e.standardError) {
      // Only the first note is shown, even when the report holds several.
      return "No interval: " +
             (report.notes.empty() ? std::string("see the fit report") : report.notes.front());
    }
    return "95% interval: " + sci(*e.intervalLow) + " to " + sci(*e.intervalHigh) + unit(c) +
           "\nRelative standard error: " +
           (e.relativeStandardError ? percent(*e.relativeStandardError) : std::string("-"));
  }
  // A coefficient that is not in the report gets an empty tool tip.
  return "";
}

}  // namespace tarvelin
