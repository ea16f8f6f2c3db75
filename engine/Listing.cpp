/*
 * Builds the whole listing as one string in memory and writes it to disk in a single step. Listing
 * appends to text_ only through line() and block(), plus the hand-built numbered lines in
 * source(). solveSummaryLines and statisticsLines return plain lines, so other output can reuse
 * them; solveSummary() frames them with blank lines. variables() prints a table of bounds, levels
 * and marginals. write() then replaces the target file with the text.
 */
#include "engine/Listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "engine/evaluation/Evaluator.h"

namespace tarvelin::engine {
namespace {

// Text already at or past the width comes back whole, so an overlong entry pushes the later
// columns right rather than being cut.
std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Right-aligns within the width: padLeft("7", 4) gives "   7". Longer text is returned unchanged.
std::string padLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Values as the listing shows them: "." for zero, +INF / -INF for infinite bounds.
std::string listingValue(double value) {
  if (value == 0) return ".";
  // Any magnitude at or beyond kNoBound counts as an infinite bound, not only true infinities.
  if (std::fabs(value) >= kNoBound) return value > 0 ? "+INF" : "-INF";
  char buffer[64];
  // Ten significant digits, with trailing zeros dropped by %g: 2.5 shows as "2.5" and 1/3 as
  // "0.3333333333".
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

}  // namespace

std::string formatObjective(double value) {
  char buffer[64];
  // One digit before the point and fifteen after give sixteen significant digits in exponent form.
  std::snprintf(buffer, sizeof buffer, "%.15E", value);
  return buffer;
}

void Listing::header(const std::string& title) {
  line(title);
  line("");
}

void Listing::line(const std::string& text) {
  text_ += text;
  text_ += '\n';
}

void Listing::block(const std::string& lines) {
  text_ += lines;
  // An empty string adds nothing, not even a blank line; use line("") for that.
  if (!lines.empty() && lines.back() != '\n') text_ += '\n';
}

void Listing::source(const SourceFile& source, const std::vector<Diagnostic>& errors) {
  // A multimap, because one line can carry several diagnostics; equal_range returns them in the
  // order they were inserted.
  std::multimap<int, const Diagnostic*> byLine;
  for (const Diagnostic& d : errors) byLine.emplace(d.pos.line, &d);
  line("C o m p i l a t i o n");
  line("");
  for (int n = 1; n <= source.lineCount(); ++n) {
    auto range = byLine.equal_range(n);
    // Unlisted lines are skipped unless a diagnostic points at them.
    if (!source.listed(n) && range.first == range.second) continue;  // errors show their line
    // "%6d  " and the line, without printf: a model file may have many thousand lines.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    auto width = static_cast<std::size_t>(end - digits);
    // Right-aligns the number in six columns like "%6d": for n = 42 the width is 2, so four spaces
    // come first. Numbers with more than six digits get no padding.
    text_.append(width < 6 ? 6 - width : 0, ' ');
    text_.append(digits, end);
    text_ += "  ";
    text_ += source.line(n);
    text_ += '\n';
    for (auto it = range.first; it != range.second; ++it) {
      // The caret is indented by the diagnostic's column, counted after the "****  " prefix.
      line("****  " + std::string(static_cast<std::size_t>(it->second->pos.column), ' ') + "^ " +
           it->second->message);
    }
  }
  line("");
  if (!errors.empty()) {
    // Counts diagnostics, not lines: two errors on one line count as 2.
    line("**** " + std::to_string(errors.size()) + " ERROR(S)");
    line("");
  }
}

std::vector<std::string> solveSummaryLines(const SolveSummary& s) {
  std::vector<std::string> out;
  out.push_back("               S O L V E      S U M M A R Y");
  out.push_back("");
  out.push_back("     MODEL   " + padRight(s.modelName, 20) + "OBJECTIVE  " + s.objectiveName);
  out.push_back("     TYPE    NLP                 DIRECTION  " +
                std::string(s.maximize ? "MAXIMIZE" : "MINIMIZE"));
  out.push_back("     SOLVER  " + padRight(s.leastSquares ? "LSQ-TRF" : "IPOPT", 20) +
                "FROM LINE  " + std::to_string(s.line));
  out.push_back("");
  std::string requested =
      s.requestedSolver.empty() ? std::string("(none named)") : s.requestedSolver;
  if (s.leastSquares) {
    out.push_back("     Solver requested: " + requested +
                  "; solved by the trust-region least-squares method inside this engine:");
  } else {
    out.push_back("     Solver requested: " + requested +
                  "; solved by Ipopt, the solver inside this engine.");
  }
  if (!s.methodReason.empty()) out.push_back("     " + s.methodReason + ".");
  out.push_back("");
  // number() gives the status code and text() its name, e.g. "1" followed by the name.
  out.push_back("**** SOLVER STATUS     " + std::to_string(number(s.solverStatus)) + " " +
                text(s.solverStatus));
  out.push_back("**** MODEL STATUS      " + std::to_string(number(s.modelStatus)) + " " +
                text(s.modelStatus));
  // The objective is printed only when the solver returned a solution.
  if (s.solutionReturned) out.push_back("**** OBJECTIVE VALUE   " + formatObjective(s.objective));
  if (!s.message.empty()) out.push_back("**** " + s.message);
  out.push_back("");
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, " RESOURCE USAGE          %10.6f seconds", s.seconds);
  out.push_back(buffer);
  std::snprintf(buffer, sizeof buffer, " ITERATION COUNT         %10d", s.iterations);
  out.push_back(buffer);
  if (s.leastSquares) {
    std::snprintf(buffer, sizeof buffer, " RESIDUAL EVALUATIONS    %10d", s.evaluations);
    out.push_back(buffer);
    out.push_back(" METHOD STOPPED          " + s.ipoptStatus);
  } else {
    out.push_back(" IPOPT RETURN STATUS     " + s.ipoptStatus);
  }
  std::snprintf(buffer, sizeof buffer, " LEVELS PROJECTED ONTO BOUNDS BEFORE THE SOLVE  %d",
                s.projectedLevels);
  out.push_back(buffer);
  return out;
}

void Listing::solveSummary(const SolveSummary& summary) {
  line("");
  for (const std::string& l : solveSummaryLines(summary)) line(l);
  line("");
  if (summary.statistics) {
    for (const std::string& l : statisticsLines(*summary.statistics)) line(l);
    line("");
  }
}

std::vector<std::string> statisticsLines(const FitStatistics& s) {
  std::vector<std::string> out;
  char buffer[200];
  out.push_back("               L E A S T - S Q U A R E S   S T A T I S T I C S");
  out.push_back("");
  std::snprintf(buffer, sizeof buffer, " RESIDUALS (N)              %10d", s.residuals);
  out.push_back(buffer);
  std::snprintf(buffer, sizeof buffer, " VARIABLES INSIDE BOUNDS (P)%10d", s.freeVariables);
  out.push_back(buffer);
  std::snprintf(buffer, sizeof buffer, " DEGREES OF FREEDOM (N - P) %10d", s.degreesOfFreedom);
  out.push_back(buffer);
  out.push_back(" RESIDUAL SUM OF SQUARES    " + formatObjective(s.sumOfSquares));
  if (s.degreesOfFreedom > 0) {
    out.push_back(" RESIDUAL STANDARD ERROR    " + formatObjective(s.residualStandardError));
  }
  out.push_back("");
  if (!s.unavailable.empty()) out.push_back(" No standard errors: " + s.unavailable + ".");
  std::size_t width = 12;
  // The name column fits the longest name plus two spaces, and is never narrower than 12.
  for (const std::string& name : s.names) width = std::max(width, name.size() + 2);
  out.push_back(padRight(" VARIABLE", width + 1) + padLeft("LEVEL", 24) +
                padLeft("STANDARD ERROR", 24) + padLeft("RELATIVE", 12));
  std::vector<std::size_t> free;
  for (std::size_t i = 0; i < s.names.size(); ++i) {
    std::string row =
        padRight(" " + s.names[i], width + 1) + padLeft(formatObjective(s.levels[i]), 24);
    // A negative atBound means the lower bound and a positive one the upper. Such variables get no
    // standard error and stay out of the correlation table.
    if (s.atBound[i] != 0) {
      row += padLeft(s.atBound[i] < 0 ? "at its lower bound" : "at its upper bound", 24);
    } else {
      free.push_back(i);
      // When unavailable is set, rows show only the name and level; the reason was printed above
      // the table.
      if (s.unavailable.empty()) {
        row += padLeft(formatObjective(s.standardErrors[i]), 24);
        // The relative error is skipped at a zero level, where it would divide by zero. For
        // example, error 0.05 on level -2 prints "2.5%".
        if (s.levels[i] != 0) {
          std::snprintf(buffer, sizeof buffer, "%.3g%%",
                        100 * s.standardErrors[i] / std::fabs(s.levels[i]));
          row += padLeft(buffer, 12);
        }
      }
    }
    out.push_back(row);
  }
  // The correlation table needs at least two free variables. Its numbers 1, 2, ... index the free
  // list, not the full list of names.
  if (s.unavailable.empty() && free.size() > 1) {
    out.push_back("");
    out.push_back(" CORRELATION OF THE VARIABLES INSIDE THEIR BOUNDS");
    std::string header = padRight("", width + 1);
    for (std::size_t k = 0; k < free.size(); ++k) header += padLeft(std::to_string(k + 1), 8);
    out.push_back(header);
    for (std::size_t a = 0; a < free.size(); ++a) {
      // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "x" + a temporary.
      std::string label = " ";
      label += std::to_string(a + 1);
      label += ' ';
      label += s.names[free[a]];
      std::string row = padRight(label, width + 1);
      // Only the lower triangle, diagonal included, is printed, because the matrix is symmetric.
      for (std::size_t b = 0; b <= a; ++b) {
        std::snprintf(buffer, sizeof buffer, "%8.4f",
                      s.correlation(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)));
        row += buffer;
      }
      out.push_back(row);
    }
  }
  return out;
}

void Listing::variables(const SymbolTable& symbols, const std::vector<const Symbol*>& variables) {
  std::vector<std::string> names;
  // The width is fixed in this first pass so that every row of the block shares it. The names are
  // stored so that the second pass can reuse them.
  std::size_t width = 24;  // long names (many labels) widen the first column for the whole block
  for (const Symbol* v : variables) {
    for (std::size_t p = 0; p < v->vars.size(); ++p) {
      std::string name = "---- VAR " + v->name;
      if (v->indexed()) name += "('" + elementLabels(*v, p, symbols.labels(), "','") + "')";
      width = std::max(width, name.size() + 1);
      names.push_back(std::move(name));
    }
  }
  line(padRight("", width) + padLeft("LOWER", 18) + padLeft("LEVEL", 18) + padLeft("UPPER", 18) +
       padLeft("MARGINAL", 18));
  line("");
  // k walks names in the same variable and position order in which the first pass built them.
  std::size_t k = 0;
  for (const Symbol* v : variables) {
    for (const VarValue& x : v->vars) {
      line(padRight(names[k++], width) + padLeft(listingValue(x.lower), 18) +
           padLeft(listingValue(x.level), 18) + padLeft(listingValue(x.upper), 18) +
           padLeft(listingValue(x.marginal), 18));
    }
  }
  line("");
}

bool Listing::write(const std::string& path) const {
  // Binary mode writes the line feeds unchanged, and trunc replaces any earlier listing.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text_;
  // Returns false when the file could not be opened or the write failed.
  return static_cast<bool>(out);
}

}  // namespace tarvelin::engine
