// The fitted chain for other programs and in the time domain: each export read back by a route
// of its own gives the chain's stiffness and damping again; the time responses' closed forms
// are the Laplace transforms they claim; and the information criteria of the comparison.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include "model/ChainExport.h"
#include "model/Errors.h"
#include "model/InformationCriteria.h"
#include "model/RheologyModel.h"
#include "model/TimeResponses.h"
#include "tests/model/ChainCases.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace tarvelin {
namespace {

using testsupport::ChainCase;
using testsupport::chainCases;
using testsupport::chainReport;
using testsupport::readBytes;
using testsupport::TempFolder;

// Relative error of a against b; the 1e-300 floor keeps a zero b from dividing by zero, so when b
// is 0 any nonzero a gives a very large ratio and fails every tolerance used here.
double relative(double a, double b) {
  return std::abs(a - b) / std::max(std::abs(b), 1e-300);
}

// Splits on newlines and drops a trailing carriage return, so files written with CRLF endings
// compare equal to plain strings; a final newline adds no empty last entry, and empty text gives
// no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// Splits on every comma, with no quoting, and keeps empty fields: "a,,b" gives three fields, an
// empty line gives one empty field. When no comma is left, substr with npos takes the rest of the
// line.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    out.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// --- The Modelica model, read as a network of springs and dampers ---

// Components between nodes (connection sets); the stiffness between flange_a and flange_b by
// nodal analysis with flange_b held and flange_a twisted by 1 rad.
class ModelicaNetwork {
 public:
  // Each match captures the component type, its instance name and its parameter list; the list
  // cannot hold a closing parenthesis, and any parameter that is not written stays 0.
  explicit ModelicaNetwork(const std::string& text) {
    const std::regex component(
        R"(Modelica\.Mechanics\.Rotational\.Components\.(Spring|Damper|SpringDamper) (\w+)\(([^)]*)\))");
    for (std::sregex_iterator it(text.begin(), text.end(), component), end; it != end; ++it) {
      Part part{(*it)[1], (*it)[2], 0.0, 0.0};
      const std::string parameters = (*it)[3];
      // Each name=number pair is read; a name of exactly "c" sets the stiffness, and every other
      // name is stored into d.
      const std::regex parameter(R"((\w+)=([-+0-9.eE]+))");
      for (std::sregex_iterator p(parameters.begin(), parameters.end(), parameter), pend; p != pend;
           ++p) {
        ((*p)[1] == "c" ? part.c : part.d) = std::stod((*p)[2]);
      }
      parts.push_back(part);
    }
    // Each connect statement names two pins, either bare ("flange_a") or dotted
    // ("spring1.flange_b"), separated by ", "; join merges them into one node.
    const std::regex connect(R"(connect\((\w+(?:\.\w+)?), (\w+(?:\.\w+)?)\);)");
    for (std::sregex_iterator it(text.begin(), text.end(), connect), end; it != end; ++it) {
      join((*it)[1], (*it)[2]);
    }
  }

  // Complex stiffness at angular frequency w: the real part is the stiffness and the imaginary
  // part is w times the damping, which is how the tests read it back. nodeOf numbers each
  // union-find root in order of first use, so flange_a and flange_b come first.
  std::complex<double> stiffness(double w) {
    std::map<std::string, int> index;
    const auto nodeOf = [&](const std::string& pin) {
      const std::string root = find(pin);
      return index.emplace(root, static_cast<int>(index.size())).first->second;
    };
    const int a = nodeOf("flange_a");
    const int b = nodeOf("flange_b");
    struct Branch {
      int from, to;
      std::complex<double> admittance;
    };
    std::vector<Branch> branches;
    for (const Part& part : parts) {
      // Admittance of one branch: a spring gives c, a damper gives i w d, and a spring-damper
      // gives both. For example, c = 1000 and d = 5 at w = 10 give 1000 + 50i.
      const std::complex<double> y = part.type == "Spring" ? std::complex<double>(part.c, 0.0)
                                     : part.type == "Damper"
                                         ? std::complex<double>(0.0, w * part.d)
                                         : std::complex<double>(part.c, w * part.d);
      // A component's flange that no connect statement names gets a node of its own, which then
      // dangles.
      branches.push_back({nodeOf(part.name + ".flange_a"), nodeOf(part.name + ".flange_b"), y});
    }
    const int n = static_cast<int>(index.size());
    // Nodal admittance matrix: each branch adds its admittance on both diagonal entries and
    // subtracts it off the diagonal, so every row sums to zero.
    Eigen::MatrixXcd laplacian = Eigen::MatrixXcd::Zero(n, n);
    for (const Branch& br : branches) {
      laplacian(br.from, br.from) += br.admittance;
      laplacian(br.to, br.to) += br.admittance;
      laplacian(br.from, br.to) -= br.admittance;
      laplacian(br.to, br.from) -= br.admittance;
    }
    // Angles: 1 at flange_a, 0 at flange_b, the inner nodes free of outside torque.
    std::vector<int> inner;
    // Every node other than the two flanges is unknown and must carry zero net torque.
    for (int i = 0; i < n; ++i) {
      if (i != a && i != b) inner.push_back(i);
    }
    Eigen::VectorXcd angle = Eigen::VectorXcd::Zero(n);
    angle(a) = 1.0;
    // With flange_b at angle 0, only flange_a's column enters the right-hand side: L_inner,inner
    // times the inner angles equals minus L_inner,a times 1. With no inner nodes, the angles are
    // already known.
    if (!inner.empty()) {
      const auto m = static_cast<Eigen::Index>(inner.size());
      Eigen::MatrixXcd block(m, m);
      Eigen::VectorXcd rhs(m);
      for (Eigen::Index i = 0; i < m; ++i) {
        rhs(i) = -laplacian(inner[static_cast<std::size_t>(i)], a);
        for (Eigen::Index j = 0; j < m; ++j) {
          block(i, j) =
              laplacian(inner[static_cast<std::size_t>(i)], inner[static_cast<std::size_t>(j)]);
        }
      }
      const Eigen::VectorXcd solved = block.fullPivLu().solve(rhs);
      for (Eigen::Index i = 0; i < m; ++i) angle(inner[static_cast<std::size_t>(i)]) = solved(i);
    }
    // Row a of L times the angles is the torque needed at flange_a. For example, springs c1 and c2
    // in series give an inner angle of c1/(c1+c2), so the torque is c1 c2/(c1+c2).
    return (laplacian * angle)(a);  // the torque at flange_a
  }

  // Type is one of Spring, Damper or SpringDamper as matched; c and d hold the parsed values.
  struct Part {
    std::string type, name;
    double c, d;
  };
  std::vector<Part> parts;

 private:
  // Union-find lookup with path compression; a pin never joined is its own root.
  std::string find(const std::string& pin) {
    auto it = parent_.find(pin);
    if (it == parent_.end() || it->second == pin) return pin;
    return it->second = find(it->second);
  }
  // Hangs the root of a under the root of b; pins already in one set are left alone.
  void join(const std::string& a, const std::string& b) {
    const std::string ra = find(a);
    const std::string rb = find(b);
    if (ra != rb) parent_[ra] = rb;
  }
  std::map<std::string, std::string> parent_;
};

// Each case builds its fit report, reads that sample's measured sweep and writes the export into
// the temporary folder's "export" subfolder; files keeps the paths that writeChainExport returns.
class ChainExportTest : public ::testing::TestWithParam<ChainCase> {
 protected:
  void SetUp() override {
    report = chainReport(GetParam());
    sweep = readMeasuredSweep(testsupport::sampleFile(GetParam()));
    files = writeChainExport(report, testsupport::sampleFile(GetParam()),
                             (folder.path() / "export").string());
  }
  std::string exported(const std::string& name) const {
    return readBytes(folder.path() / "export" / name);
  }
  // The chain's own stiffness and damping at every measured frequency, against `at`.
  template <class F>
  void expectSweep(F at) {
    // Frequencies are in Hz: the truth comes from modelResponse at f, while `at` receives the
    // angular frequency 2 pi f and must return the pair (stiffness, damping), each within 1e-9
    // relative.
    for (const double f : sweep.frequency) {
      const ModelResponse truth = modelResponse(GetParam().variant, GetParam().coefficients, f);
      const auto [s, d] = at(2.0 * std::numbers::pi * f);
      EXPECT_LT(relative(s, truth.stiffness), 1e-9) << "S at " << f << " Hz";
      EXPECT_LT(relative(d, truth.damping), 1e-9) << "D at " << f << " Hz";
    }
  }

  TempFolder folder;
  FitReport report;
  MeasuredSweep sweep;
  std::vector<std::string> files;
};

// The four paths must come back in this fixed order, each inside the export folder, and no file
// may be empty.
TEST_P(ChainExportTest, WritesItsFourFiles) {
  const std::string modelName = modelicaModelName(GetParam().variant);
  const std::vector<std::string> names = {modelName + ".mo", kTransferFunctionScript, kPronyFile,
                                          kResponsesFile};
  ASSERT_EQ(files.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(files[i], (folder.path() / "export" / names[i]).string());
    EXPECT_FALSE(exported(names[i]).empty()) << names[i];
  }
}

TEST_P(ChainExportTest, ModelicaModelGivesTheFittedStiffnessAndDamping) {
  const std::string text = exported(modelicaModelName(GetParam().variant) + ".mo");
  // rfind at position 0 equal to 0 tests for a prefix, so the model must open with its name line
  // ending in CRLF.
  EXPECT_EQ(text.rfind("model " + modelicaModelName(GetParam().variant) + "\r\n", 0), 0u);
  EXPECT_NE(text.find("Interfaces.Flange_a flange_a"), std::string::npos);
  EXPECT_NE(text.find("Interfaces.Flange_b flange_b"), std::string::npos);
  ModelicaNetwork network(text);
  EXPECT_EQ(network.parts.size(), GetParam().variant == VariantId::Kelvin3          ? 3u
                                  : GetParam().variant == VariantId::Maxwell4       ? 8u
                                  : GetParam().variant == VariantId::Maxwell3Spring ? 7u
                                                                                    : 6u);
  // Damping is read as the imaginary part divided by w, because a damper's admittance is i w d.
  expectSweep([&](double w) {
    const std::complex<double> k = network.stiffness(w);
    return std::pair{k.real(), k.imag() / w};
  });
  // The documentation holds every coefficient's 95% interval.
  for (const auto& e : report.coefficients) {
    ASSERT_TRUE(e.intervalLow) << coefficientInfo(e.id).name;
    // The interval is formatted as %.6E, so the documentation must spell both bounds with exactly
    // these seven significant digits.
    char interval[80];
    std::snprintf(interval, sizeof interval, "%.6E to %.6E", *e.intervalLow, *e.intervalHigh);
    EXPECT_NE(text.find(interval), std::string::npos) << interval;
  }
}

TEST_P(ChainExportTest, PronySeriesGivesTheFittedStiffnessAndDamping) {
  const std::vector<std::string> rows = lines(exported(kPronyFile));
  // Kelvin3 yields no series, only a single line whose reason mentions the free damper.
  if (GetParam().variant == VariantId::Kelvin3) {
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("No Prony series: ", 0), 0u);
    EXPECT_NE(rows[0].find("free damper"), std::string::npos);
    return;
  }
  ASSERT_EQ(rows[0], "term,stiffness [N.m/rad],relaxation time k/c [s],weight");
  // Row 1 is the long-time term: its field 1 is G_inf and its field 3 its weight. Each later row
  // holds a stiffness, a relaxation time and a weight.
  const std::vector<std::string> longTime = fields(rows[1]);
  ASSERT_EQ(longTime[0], "long-time");
  double weights = std::stod(longTime[3]);
  const double g0 = std::stod(longTime[1]);
  std::vector<std::pair<double, double>> terms;  // stiffness, relaxation time
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const std::vector<std::string> f = fields(rows[i]);
    terms.emplace_back(std::stod(f[1]), std::stod(f[2]));
    weights += std::stod(f[3]);
  }
  // The long-time weight and all term weights must sum to one.
  EXPECT_NEAR(weights, 1.0, 1e-14);
  // G(t) = G_inf + sum G_i exp(-t / tau_i): K(iw) = G_inf + sum G_i iw tau_i / (1 + iw tau_i).
  expectSweep([&](double w) {
    double s = g0;
    double d = 0.0;
    for (const auto& [g, tau] : terms) {
      // G iw tau/(1 + iw tau) = G (w^2 tau^2 + i w tau)/(1 + w^2 tau^2); dividing the imaginary
      // part by w gives the damping. For example, G = 1000, tau = 0.01 and w = 100 give wt2 = 1,
      // adding 500 to s and 5 to d.
      const double wt2 = w * w * tau * tau;
      s += g * wt2 / (1.0 + wt2);
      d += g * tau / (1.0 + wt2);
    }
    return std::pair{s, d};
  });
}

// K(s) on the real axis, straight from the chain's definition.
double stiffnessOnRealAxis(const ChainCase& c, double s) {
  // In series, the compliances 1/(k + c s) of the elements add. Otherwise the parallel spring adds
  // to the terms k c s/(k + c s) of the elements in parallel.
  const RheologicalChain chain = chainOf(c.variant, c.coefficients);
  if (chain.inSeries()) {
    double compliance = 0.0;
    for (const auto& e : chain.elements) compliance += 1.0 / (e.stiffness + e.damping * s);
    return 1.0 / compliance;
  }
  double k = chain.parallelSpring;
  for (const auto& e : chain.elements)
    k += e.stiffness * e.damping * s / (e.stiffness + e.damping * s);
  return k;
}

// The Laplace transform of constant + slope t + sum a exp(-t / tau).
double transform(const ExponentialSum& f, double s) {
  // The transforms are c/s for a constant, m/s^2 for a slope m t, and a/(s + 1/tau) for each
  // exponential; only positive real s is used here.
  double value = f.constant / s + f.slope / (s * s);
  for (std::size_t i = 0; i < f.amplitudes.size(); ++i) {
    value += f.amplitudes[i] / (s + 1.0 / f.times[i]);
  }
  return value;
}

TEST_P(ChainExportTest, TimeResponsesAreTheStepResponsesOfTheChain) {
  // A unit torque step has transform 1/s, so the creep must transform to 1/(s K(s)); a unit twist
  // step likewise gives a relaxation of K(s)/s. The loop checks 16 points, s = 1e-3 times 3.7^n
  // for n = 0 to 15.
  const ChainTimeResponses r = timeResponses(chainOf(GetParam().variant, GetParam().coefficients));
  ASSERT_TRUE(r.creep);
  // Only Kelvin3 has no relaxation; on a mismatch, the note is printed.
  EXPECT_EQ(r.relaxation.has_value(), GetParam().variant != VariantId::Kelvin3) << r.relaxationNote;
  // Each time constant is positive, so every exponential decays.
  for (const double t : r.creep->times) EXPECT_GT(t, 0.0);  // real and negative roots
  for (double s = 1e-3; s < 1e6; s *= 3.7) {
    const double k = stiffnessOnRealAxis(GetParam(), s);
    EXPECT_LT(relative(transform(*r.creep, s), 1.0 / (s * k)), 1e-10) << "creep at s = " << s;
    if (r.relaxation) {
      EXPECT_LT(relative(transform(*r.relaxation, s), k / s), 1e-10) << "relaxation at s = " << s;
    }
  }
  // The CSV holds both on the axis, as written by the closed forms.
  const std::vector<double> axis = responseTimeAxis(r);
  const std::vector<std::string> rows = lines(exported(kResponsesFile));
  // One header row, then one row per time on the axis.
  ASSERT_EQ(rows.size(), axis.size() + 1);
  for (std::size_t i = 0; i < axis.size(); ++i) {
    const std::vector<std::string> f = fields(rows[i + 1]);
    ASSERT_EQ(f.size(), 3u) << rows[i + 1];
    // Exact equality means the CSV must write enough digits for each value to read back to the
    // same double.
    EXPECT_EQ(std::stod(f[0]), axis[i]);
    // When there is no relaxation, its column is left empty rather than dropped.
    EXPECT_EQ(f[1].empty(), !r.relaxation);
    if (r.relaxation) {
      EXPECT_EQ(std::stod(f[1]), r.relaxation->at(axis[i]));
    }
    EXPECT_EQ(std::stod(f[2]), r.creep->at(axis[i]));
  }
}

// Each instance is named after its case, as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Samples, ChainExportTest, ::testing::ValuesIn(chainCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Time responses: what exists, and why ---

TEST(TimeResponses, SayWhatEachChainDoes) {
  // The comment's k1..k3 are the dampers 6000, 9000 and 22500, so the slope is 1/37500, about
  // 2.67e-5 rad/s per N.m; at t = 0 only the springs act, giving 1/4.75e6.
  const ChainTimeResponses maxwell =
      timeResponses(chainOf(VariantId::Maxwell3, chainCases()[0].coefficients));
  // Without a spring in parallel the chain flows: 1 / (k1 + k2 + k3) rad/s per Nm.
  EXPECT_DOUBLE_EQ(maxwell.creep->slope, 1.0 / (6000 + 9000 + 22500));
  EXPECT_NE(maxwell.creepNote.find("flows without end"), std::string::npos);
  EXPECT_LT(relative(maxwell.creep->at(0.0), 1.0 / (4e6 + 6e5 + 1.5e5)), 1e-12);
  EXPECT_EQ(maxwell.creep->times.size(), 2u);  // the roots of K(s) / s

  const ChainTimeResponses spring =
      timeResponses(chainOf(VariantId::Maxwell3Spring, chainCases()[2].coefficients));
  // A parallel spring of 2e4 stops the flow: creep settles at 1/2e4 and relaxation at 2e4 by t =
  // 1e4.
  EXPECT_EQ(spring.creep->slope, 0.0);
  EXPECT_NEAR(spring.creep->at(1e4), 1.0 / 2e4, 1e-18);  // settles at 1/c4
  EXPECT_EQ(spring.creep->times.size(), 3u);
  EXPECT_DOUBLE_EQ(spring.relaxation->at(1e4), 2e4);

  const ChainTimeResponses kelvin =
      timeResponses(chainOf(VariantId::Kelvin3, chainCases()[3].coefficients));
  EXPECT_FALSE(kelvin.relaxation);
  EXPECT_NE(kelvin.relaxationNote.find("infinite torque"), std::string::npos);
  // Long after the step, the Kelvin chain's compliance is the sum of its spring compliances, about
  // 2.83e-5 rad per N.m.
  EXPECT_DOUBLE_EQ(kelvin.creep->at(1e6), 1.0 / 3e5 + 1.0 / 1.2e5 + 1.0 / 6e4);
}

TEST(TimeResponses, NoneForASpringOrDamperThatIsNotPositive) {
  // Each row has one coefficient that is zero or negative, together with the wording the creep
  // note must contain; neither response exists, and the time axis is empty.
  for (const auto& [variant, values, name] :
       std::vector<std::tuple<VariantId, std::vector<double>, std::string>>{
           {VariantId::Maxwell3, {4e6, -6e5, 1.5e5, 6000, 9000, 22500}, "c2 = -6.0000E+05 Nm/rad"},
           {VariantId::Kelvin3, {3e5, 1.2e5, 6e4, 150, 0, 6000}, "k2 = 0.0000E+00 Nms/rad"},
           {VariantId::Maxwell3Spring,
            {3e6, 5e5, 1e5, -1, 4500, 7500, 15000},
            "c4 = -1.0000E+00"}}) {
    const ChainTimeResponses r = timeResponses(chainOf(variant, values));
    EXPECT_FALSE(r.relaxation);
    EXPECT_FALSE(r.creep);
    EXPECT_NE(r.creepNote.find(name), std::string::npos) << r.creepNote;
    EXPECT_TRUE(responseTimeAxis(r).empty());
  }
}

// Two elements of one relaxation time are one element: the creep's roots stay between poles.
TEST(TimeResponses, ElementsOfOneRelaxationTimeActAsOne) {
  // The dampers over the springs give 2000/2e6 = 1000/1e6 = 1e-3 s for the first two elements, so
  // the creep has two exponentials where three distinct times would give three.
  const ChainCase twins{"twins", VariantId::Maxwell3Spring, {2e6, 1e6, 1e5, 1e4, 2000, 1000, 5000}};
  const ChainTimeResponses r = timeResponses(chainOf(twins.variant, twins.coefficients));
  ASSERT_TRUE(r.creep);
  EXPECT_EQ(r.creep->times.size(), 2u);
  for (double s = 1e-2; s < 1e5; s *= 5.3) {
    EXPECT_LT(relative(transform(*r.creep, s), 1.0 / (s * stiffnessOnRealAxis(twins, s))), 1e-10);
  }
}

TEST(TimeResponses, AxisSpansTheTimeConstantsWithTwoDecadesToSpare) {
  ChainTimeResponses r;
  r.timeConstants = {0.02, 1e-3, 0.5};
  const std::vector<double> axis = responseTimeAxis(r);
  EXPECT_EQ(axis.front(), 0.0);
  EXPECT_NEAR(axis[1], 1e-5, 1e-18);
  EXPECT_NEAR(axis.back(), 50.0, 1e-12);
  EXPECT_TRUE(std::is_sorted(axis.begin(), axis.end()));
  EXPECT_GE(axis.size(), 1u + 25u * 6u);  // 6.7 decades, 25 points each
}

// A regular file occupies the export folder's path, so the export must throw.
TEST(ChainExport, AFileWhereTheFolderShouldBeIsRefused) {
  TempFolder folder;
  const std::string taken = folder.write("taken", "x").string();
  const FitReport report = chainReport(chainCases()[0]);
  EXPECT_THROW(writeChainExport(report, "maxwell3.txt", taken), Error);
}

// --- Information criteria ---

TEST(InformationCriteria, LeastSquaresForms) {
  // n = 80, p = 6, RSS = 0.0023: n ln(RSS/n) = -836.549...
  const double term = 80.0 * std::log(0.0023 / 80.0);
  // AIC adds 2p = 12 to n ln(RSS/n).
  EXPECT_DOUBLE_EQ(*leastSquaresAic(80, 6, 0.0023), term + 12.0);
  // AICc further adds 2p(p+1)/(n-p-1) = 2*6*7/73 = 84/73.
  EXPECT_DOUBLE_EQ(*leastSquaresAicc(80, 6, 0.0023), term + 12.0 + 84.0 / 73.0);
  // BIC charges ln n per coefficient instead.
  EXPECT_DOUBLE_EQ(*leastSquaresBic(80, 6, 0.0023), term + 6.0 * std::log(80.0));
  // An objective of zero has no logarithm, so no value is returned.
  EXPECT_FALSE(leastSquaresAic(80, 6, 0.0));
  EXPECT_FALSE(leastSquaresAicc(7, 6, 0.1));  // n - p - 1 = 0
  EXPECT_TRUE(leastSquaresAicc(8, 6, 0.1));
}

TEST(InformationCriteria, AkaikeWeights) {
  // Deltas are taken from the smallest present value; a missing criterion gets no delta and weight
  // 0. The others weigh exp(-delta/2), normalised: 1, e^-2 and 1 over 2 + e^-2.
  const std::vector<AkaikeWeight> w = akaikeWeights({-100.0, std::nullopt, -96.0, -100.0});
  EXPECT_EQ(*w[0].delta, 0.0);
  EXPECT_FALSE(w[1].delta);
  EXPECT_EQ(w[1].weight, 0.0);
  EXPECT_EQ(*w[2].delta, 4.0);
  const double e = std::exp(-2.0);
  EXPECT_DOUBLE_EQ(w[0].weight, 1.0 / (2.0 + e));
  EXPECT_DOUBLE_EQ(w[2].weight, e / (2.0 + e));
  EXPECT_DOUBLE_EQ(w[0].weight + w[2].weight + w[3].weight, 1.0);
}

}  // namespace
}  // namespace tarvelin
