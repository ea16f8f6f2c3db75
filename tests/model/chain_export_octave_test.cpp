// The exported MATLAB/Octave script read back by GNU Octave's control package, in one Octave
// run for the four chains: K from the script gives the chain's stiffness S = Re K(iw) and
// damping D = Im K(iw) / w at every measured frequency, and control's step() of K and 1/K gives
// the closed-form relaxation and creep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "model/ChainExport.h"
#include "model/RheologyModel.h"
#include "model/TimeResponses.h"
#include "tests/model/ChainCases.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::testsupport {
namespace {

namespace fs = std::filesystem;

std::string exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string row(const std::vector<double>& values) {
  std::string text = "[";
  for (const double v : values) text += exact(v) + " ";
  return text + "]";
}

std::vector<std::pair<double, double>> pairsIn(const fs::path& file) {
  std::vector<std::pair<double, double>> pairs;
  std::ifstream in(file);
  for (std::string a, b; in >> a >> b;) pairs.emplace_back(std::stod(a), std::stod(b));
  return pairs;
}

struct Checked {
  ChainCase chain;
  std::vector<double> w;      // rad/s
  std::vector<double> times;  // s
  ChainTimeResponses responses;
};

TEST(ExportedScriptInOctave, GivesTheChainsResponses) {
  TempFolder work;
  std::vector<Checked> checked;
  std::string runs;
  for (const ChainCase& chain : chainCases()) {
    const fs::path folder = work.path() / chain.name;
    writeChainExport(chainReport(chain), sampleFile(chain), folder.string());
    Checked c{chain, {}, {}, timeResponses(chainOf(chain.variant, chain.coefficients))};
    for (const double f : readMeasuredSweep(sampleFile(chain)).frequency) {
      c.w.push_back(2.0 * std::numbers::pi * f);
    }
    const std::vector<double> axis = responseTimeAxis(c.responses);
    for (std::size_t i = 1; i < axis.size(); i += 9) c.times.push_back(axis[i]);
    std::string script =
        "clear all\n" + fs::path(kTransferFunctionScript).stem().string() +
        "\n"
        "names = who();\n"
        "fid = fopen('octave_workspace.txt', 'w'); fprintf(fid, '%s\\n', names{:}); fclose(fid);\n"
        "w = " +
        row(c.w) +
        ";\n"
        "h = squeeze(freqresp(K, w));\n"
        "fid = fopen('octave_sd.txt', 'w');\n"
        "fprintf(fid, '%.17g %.17g\\n', [real(h(:)) imag(h(:)) ./ w(:)]');\n"
        "fclose(fid);\n"
        "t = " +
        row(c.times) +
        ";\n"
        "fid = fopen('octave_steps.txt', 'w');\n"
        "for i = 1:numel(t)\n" +
        (c.responses.relaxation ? "  y = step(K, [0 t(i)]); relaxation = y(end);\n"
                                : "  relaxation = NaN;\n") +
        "  y = step(1 / K, [0 t(i)]);\n"
        "  fprintf(fid, '%.17g %.17g\\n', relaxation, y(end));\n"
        "end\n"
        "fclose(fid);\n";
    writeBytes(folder / "check.m", script);
    runs += "run('" + (folder / "check.m").string() + "'); ";
    checked.push_back(c);
  }
  const ProcessResult octave =
      runProcess({"/usr/bin/octave-cli", "--quiet", "--no-init-file", "--eval", runs}, work.path(),
                 environmentWith());
  ASSERT_EQ(octave.exitCode, 0) << octave.output;

  for (const Checked& c : checked) {
    SCOPED_TRACE(c.chain.name);
    const fs::path folder = work.path() / c.chain.name;
    // The script leaves K and nothing else of its own.
    EXPECT_EQ(readLines(folder / "octave_workspace.txt"), std::vector<std::string>{"K"});

    const auto sd = pairsIn(folder / "octave_sd.txt");
    ASSERT_EQ(sd.size(), c.w.size());
    for (std::size_t i = 0; i < c.w.size(); ++i) {
      const ModelResponse truth =
          modelResponse(c.chain.variant, c.chain.coefficients, c.w[i] / (2.0 * std::numbers::pi));
      EXPECT_NEAR(sd[i].first / truth.stiffness, 1.0, 1e-9) << "S at w = " << c.w[i];
      EXPECT_NEAR(sd[i].second / truth.damping, 1.0, 1e-9) << "D at w = " << c.w[i];
    }

    const auto steps = pairsIn(folder / "octave_steps.txt");
    ASSERT_EQ(steps.size(), c.times.size());
    // Within 1e-6 of the value. Where a relaxation has decayed to almost nothing, step()'s own
    // rounding (about 1e-11 of the response's size at t = 0, from the matrix exponential of
    // the state-space form) is what is left: there 1e-10 of that size.
    const auto agree = [](double octave, const ExponentialSum& closed, double t) {
      return std::abs(octave - closed.at(t)) <=
             1e-6 * std::abs(closed.at(t)) + 1e-10 * std::abs(closed.at(0.0));
    };
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      const double t = c.times[i];
      if (c.responses.relaxation) {
        EXPECT_TRUE(agree(steps[i].first, *c.responses.relaxation, t))
            << "relaxation at t = " << t << ": " << steps[i].first << " against "
            << c.responses.relaxation->at(t);
      } else {
        EXPECT_TRUE(std::isnan(steps[i].first));
      }
      EXPECT_TRUE(agree(steps[i].second, *c.responses.creep, t))
          << "creep at t = " << t << ": " << steps[i].second << " against "
          << c.responses.creep->at(t);
    }
  }
}

}  // namespace
}  // namespace tarvelin::testsupport
