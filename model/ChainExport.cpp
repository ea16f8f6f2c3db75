/*
 * Turns a fit report into four texts for other tools and writes them into one folder: a Modelica
 * model of the chain, a MATLAB/Octave script that builds K, the Prony series and the time
 * responses as CSV. Each public builder recomputes the chain from the report's coefficient values
 * through chainOf. The builders keep no shared state, so they may be called in any order.
 * writeChainExport makes the folder, builds all four texts first and only then writes them in a
 * fixed order.
 */
#include "model/ChainExport.h"

#include <filesystem>
#include <system_error>

#include "model/Errors.h"
#include "model/TextFile.h"
#include "model/TextForms.h"

namespace tarvelin {

namespace {

// Every digit a double holds, so that a reader gets the fitted value back exactly.
std::string exact(double value) {
  return formatNumber("%.17g", value);
}

// Six significant digits in exponent form, for text meant to be read rather than re-parsed, such
// as the documentation's table and the interval bounds.
std::string brief(double value) {
  return formatNumber("%.6E", value);
}

std::string fileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string coefficientName(Coefficient c) {
  return std::string(coefficientInfo(c).name);
}

// Text inside a Modelica string that holds HTML.
std::string modelicaHtml(const std::string& text) {
  // Escapes the five characters that would break the HTML or the Modelica string. A quote becomes
  // &quot; rather than a backslash, so documentation's later quote escaping never meets a quote
  // that came from this text.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A MATLAB single-quoted text.
std::string matlabText(const std::string& text) {
  // Doubles each single quote, as a MATLAB character literal needs. It drops carriage returns and
  // line feeds, because the text lands in a one-line % comment and a line break would start code.
  std::string out;
  for (const char c : text) {
    if (c == '\'') out += '\'';
    if (c != '\n' && c != '\r') out += c;
  }
  return out;
}

std::string intervalText(const CoefficientEstimate& e) {
  // A pinned coefficient has no interval, so its limit is named instead. Without an interval lower
  // bound the row says "not computable". The upper bound is read only when the lower one is
  // present, because fillCovariance sets both together.
  if (e.atLimit != LimitMark::None) {
    return e.atLimit == LimitMark::Lower ? "at its lower limit" : "at its upper limit";
  }
  if (!e.intervalLow) return "not computable";
  return brief(*e.intervalLow) + " to " + brief(*e.intervalHigh);
}

const char* modelicaUnit(Coefficient c) {
  // Coefficients ordered before k1 are stiffnesses and get the spring unit. Every later one is a
  // damping.
  return static_cast<int>(c) < static_cast<int>(Coefficient::k1) ? "N.m/rad" : "N.m.s/rad";
}

std::string documentation(const FitReport& report, const std::string& dataFile) {
  // The caption and file name pass through modelicaHtml, because they are arbitrary text placed
  // inside HTML.
  std::string html = "<html>\n<p>" +
                     modelicaHtml(std::string(variantInfo(report.variant).caption)) +
                     " fitted by Tarvelin to the frequency sweep " +
                     modelicaHtml(fileNameOf(dataFile)) + " (" + std::to_string(report.points) +
                     " points; objective, the sum of squared relative errors of stiffness and "
                     "damping: " +
                     brief(report.objective) + ").</p>\n";
  html +=
      "<table border=\"1\">\n<tr><th>coefficient</th><th>value</th><th>95% interval</th>"
      "<th>unit</th></tr>\n";
  for (const auto& e : report.coefficients) {
    html += "<tr><td>" + coefficientName(e.id) + "</td><td>" + brief(e.value) + "</td><td>" +
            intervalText(e) + "</td><td>" + modelicaUnit(e.id) + "</td></tr>\n";
  }
  html +=
      "</table>\n<p>Flange_a and flange_b are the two ends of the part; a twist between "
      "them gives the fitted dynamic stiffness and damping.</p>\n</html>";
  // Inside the Modelica string the HTML's own quotes are escaped.
  std::string escaped;
  // Every raw quote left here belongs to the HTML markup written above, for example border="1".
  // Each one gets a backslash so that the whole page fits inside one Modelica string.
  for (const char c : html) {
    if (c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string placement(int x, int y) {
  // A 20 by 20 box centred on (x, y). For example, placement(-100, 0) gives
  // extent={{-110,-10},{-90,10}}.
  return "annotation (Placement(transformation(extent={{" + std::to_string(x - 10) + "," +
         std::to_string(y - 10) + "},{" + std::to_string(x + 10) + "," + std::to_string(y + 10) +
         "}})))";
}

constexpr const char* kRotational = "Modelica.Mechanics.Rotational.";

}  // namespace

std::string modelicaModelName(VariantId variant) {
  // Maxwell3 and any value not listed fall through to the default name.
  switch (variant) {
    case VariantId::Maxwell4:
      return "Maxwell4Fitted";
    case VariantId::Maxwell3Spring:
      return "Maxwell3SpringFitted";
    case VariantId::Kelvin3:
      return "Kelvin3Fitted";
    case VariantId::Maxwell3:
      break;
  }
  return "Maxwell3Fitted";
}

std::string modelicaModel(const FitReport& report, const std::string& dataFile) {
  std::vector<double> values;
  for (const auto& e : report.coefficients) values.push_back(e.value);
  const RheologicalChain chain = chainOf(report.variant, values);
  const std::string name = modelicaModelName(report.variant);
  std::string decl;
  std::string eq;
  // Collects the equation section's connect lines in order, while the component declarations go
  // into decl.
  const auto connect = [&](const std::string& a, const std::string& b) {
    eq += "  connect(" + a + ", " + b + ");\n";
  };
  decl += "  " + std::string(kRotational) +
          "Interfaces.Flange_a flange_a \"One end of the part\"\n    " + placement(-100, 0) + ";\n";
  decl += "  " + std::string(kRotational) +
          "Interfaces.Flange_b flange_b \"The other end of the part\"\n    " + placement(100, 0) +
          ";\n";
  const std::size_t count = chain.elements.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i + 1);
    const ChainElement& e = chain.elements[i];
    if (chain.inSeries()) {
      // Kelvin elements one after the other from flange_a to flange_b.
      const int x = -60 + static_cast<int>(i) * 120 / static_cast<int>(count > 1 ? count - 1 : 1);
      decl += "  " + std::string(kRotational) + "Components.SpringDamper springDamper" + n +
              "(c=" + exact(e.stiffness) + ", d=" + exact(e.damping) + ") \"c" + n +
              " [N.m/rad], k" + n + " [N.m.s/rad]\"\n    " + placement(x, 0) + ";\n";
      // The first element hangs on flange_a. Each later element hangs on flange_b of the one
      // before, whose number is i because the names count from 1.
      connect(i == 0 ? std::string("flange_a") : "springDamper" + std::to_string(i) + ".flange_b",
              "springDamper" + n + ".flange_a");
    } else {
      // Maxwell elements side by side between the flanges: a spring, then a damper.
      const int y = 60 - static_cast<int>(i) * 40;
      decl += "  " + std::string(kRotational) + "Components.Spring spring" + n +
              "(c=" + exact(e.stiffness) + ") \"c" + n + " [N.m/rad]\"\n    " + placement(-30, y) +
              ";\n";
      decl += "  " + std::string(kRotational) + "Components.Damper damper" + n +
              "(d=" + exact(e.damping) + ") \"k" + n + " [N.m.s/rad]\"\n    " + placement(30, y) +
              ";\n";
      connect("flange_a", "spring" + n + ".flange_a");
      connect("spring" + n + ".flange_b", "damper" + n + ".flange_a");
      connect("damper" + n + ".flange_b", "flange_b");
    }
  }
  // Closes the series chain by tying its last element to flange_b. A chain with no elements would
  // name a springDamper0 that was never declared.
  if (chain.inSeries()) connect("springDamper" + std::to_string(count) + ".flange_b", "flange_b");
  // Only Maxwell3Spring gets the extra spring between the flanges, placed below the Maxwell rows.
  if (report.variant == VariantId::Maxwell3Spring) {
    decl += "  " + std::string(kRotational) +
            "Components.Spring spring4(c=" + exact(chain.parallelSpring) +
            ") \"c4, the spring in parallel [N.m/rad]\"\n    " + placement(0, -80) + ";\n";
    connect("flange_a", "spring4.flange_a");
    connect("spring4.flange_b", "flange_b");
  }
  // The model's description string uses the raw caption. Only the documentation string is
  // HTML-escaped.
  return "model " + name + "\n  \"" + std::string(variantInfo(report.variant).caption) +
         " fitted by Tarvelin\"\n" + decl + "equation\n" + eq +
         "  annotation (Documentation(info=\"" + documentation(report, dataFile) + "\"));\nend " +
         name + ";\n";
}

std::string transferFunctionScript(const FitReport& report, const std::string& dataFile) {
  std::vector<double> values;
  for (const auto& e : report.coefficients) values.push_back(e.value);
  const RheologicalChain chain = chainOf(report.variant, values);
  // Formats values as a MATLAB row vector, space-separated at full precision, for example [1 2.5].
  const auto row = [](const std::vector<double>& v) {
    std::string text = "[";
    for (std::size_t i = 0; i < v.size(); ++i) text += (i ? " " : "") + exact(v[i]);
    return text + "]";
  };
  std::vector<double> c;
  std::vector<double> k;
  for (const ChainElement& e : chain.elements) {
    c.push_back(e.stiffness);
    k.push_back(e.damping);
  }
  std::string s = "% " + std::string(variantInfo(report.variant).caption) +
                  " fitted by Tarvelin to " + matlabText(fileNameOf(dataFile)) + ".\n";
  s += "% Leaves K in the workspace: the transfer function from the twist [rad] between the\n"
       "% part's two ends to the torque [N.m] (control toolbox, or GNU Octave's control\n"
       "% package: pkg load control). Dynamic stiffness S = real(K(iw)), damping D = "
       "imag(K(iw))/w.\n";
  // Octave needs its control package loaded before tf exists. MATLAB does not define
  // OCTAVE_VERSION and skips this step.
  s += "if exist('OCTAVE_VERSION', 'builtin')\n  pkg load control\nend\n";
  s += "tarvelinC = " + row(c) + ";  % element stiffnesses c [N.m/rad]\n";
  s += "tarvelinK = " + row(k) + ";  % element dampings k [N.m.s/rad]\n";
  if (chain.inSeries()) {
    s += "% Kelvin elements in series: 1/K is the sum of 1/(c + k s). K is improper (its\n"
         "% numerator's degree is higher): in Simulink use the compliance 1/K, from torque\n"
         "% to twist.\n";
    // tf(1, [k c]) is 1/(k s + c). The compliances of the elements in series add up, and K is the
    // inverse of that sum.
    s += "tarvelinCompliance = tf(0, 1);\n"
         "for tarvelinI = 1:numel(tarvelinC)\n"
         "  tarvelinCompliance = tarvelinCompliance + tf(1, [tarvelinK(tarvelinI) "
         "tarvelinC(tarvelinI)]);\n"
         "end\n"
         "K = 1 / tarvelinCompliance;\n"
         "clear tarvelinC tarvelinK tarvelinI tarvelinCompliance\n";
  } else {
    s += "% Maxwell elements in parallel: K is the sum of c k s / (c + k s)";
    s += chain.variant == VariantId::Maxwell3Spring ? ", plus the spring c4.\n" : ".\n";
    // K starts from the parallel spring for every Maxwell variant. Only Maxwell3Spring gets the c4
    // remark after it.
    s += "K = tf(" + exact(chain.parallelSpring) + ", 1);";
    s += chain.variant == VariantId::Maxwell3Spring ? "  % c4 [N.m/rad]\n" : "\n";
    // Each element adds c k s / (k s + c), written as numerator [c*k 0] over denominator [k c].
    s += "for tarvelinI = 1:numel(tarvelinC)\n"
         "  K = K + tf([tarvelinC(tarvelinI) * tarvelinK(tarvelinI) 0], [tarvelinK(tarvelinI) "
         "tarvelinC(tarvelinI)]);\n"
         "end\n"
         "clear tarvelinC tarvelinK tarvelinI\n";
  }
  return s;
}

std::string pronySeriesCsv(const RheologicalChain& chain) {
  // The Kelvin chain returns a one-line explanation instead of CSV.
  if (chain.inSeries()) {
    return "No Prony series: the Kelvin chain in series has none, since its equivalent of "
           "parallel elements holds a free damper (a twist step would take an infinite "
           "torque).\n";
  }
  // The instantaneous stiffness is the parallel spring plus every element's stiffness. Each weight
  // is a share of this sum, so the weights add up to 1.
  double instantaneous = chain.parallelSpring;
  for (const ChainElement& e : chain.elements) instantaneous += e.stiffness;
  std::string csv = "term,stiffness [N.m/rad],relaxation time k/c [s],weight\n";
  // The long-time row leaves the relaxation-time field empty, since a spring alone does not relax.
  csv += "long-time," + exact(chain.parallelSpring) + ",," +
         exact(chain.parallelSpring / instantaneous) + "\n";
  for (std::size_t i = 0; i < chain.elements.size(); ++i) {
    const ChainElement& e = chain.elements[i];
    csv += std::to_string(i + 1) + "," + exact(e.stiffness) + "," + exact(e.damping / e.stiffness) +
           "," + exact(e.stiffness / instantaneous) + "\n";
  }
  return csv;
}

std::string timeResponsesCsv(const ChainTimeResponses& responses, const std::vector<double>& axis) {
  std::string csv =
      "time [s],relaxation torque [N.m per rad of twist],creep twist [rad per N.m of "
      "torque]\n";
  for (const double t : axis) {
    // A response that the chain lacks leaves its column empty on every row, so every row still has
    // three fields.
    csv += exact(t) + "," + (responses.relaxation ? exact(responses.relaxation->at(t)) : "") + "," +
           (responses.creep ? exact(responses.creep->at(t)) : "") + "\n";
  }
  return csv;
}

std::vector<std::string> writeChainExport(const FitReport& report, const std::string& dataFile,
                                          const std::string& folder) {
  std::error_code error;
  // Failure is reported through an error code, not an exception. A plain file with the folder's
  // name sets no error here but fails is_directory, and the message then says so.
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder)) {
    throw Error("Cannot make the folder " + folder +
                (error ? ": " + error.message() : ": a file of that name is there"));
  }
  std::vector<double> values;
  for (const auto& e : report.coefficients) values.push_back(e.value);
  const RheologicalChain chain = chainOf(report.variant, values);
  const ChainTimeResponses responses = timeResponses(chain);
  // All four texts are built before any file is written. A failure while building one therefore
  // leaves nothing on disk.
  const std::vector<std::pair<std::string, std::string>> files = {
      {modelicaModelName(report.variant) + ".mo", modelicaModel(report, dataFile)},
      {kTransferFunctionScript, transferFunctionScript(report, dataFile)},
      {kPronyFile, pronySeriesCsv(chain)},
      {kResponsesFile, timeResponsesCsv(responses, responseTimeAxis(responses))},
  };
  std::vector<std::string> written;
  for (const auto& [name, text] : files) {
    // Each file is written as it is reached, so a failure partway leaves the earlier files in
    // place and the later ones unwritten.
    const std::string path = (std::filesystem::path(folder) / name).string();
    writeTextLines(path, text);
    written.push_back(path);
  }
  return written;
}

}  // namespace tarvelin
