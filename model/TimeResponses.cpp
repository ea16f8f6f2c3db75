#include "model/TimeResponses.h"

#include <algorithm>
#include <cmath>

#include "model/TextForms.h"

namespace tarvelin {

double ExponentialSum::at(double t) const {
  double value = constant + slope * t;
  for (std::size_t i = 0; i < amplitudes.size(); ++i)
    value += amplitudes[i] * std::exp(-t / times[i]);
  return value;
}

namespace {

std::string number(double value) {
  return formatNumber("%.4E", value);
}

// The coefficient that is not positive, by name and value; empty when all are.
std::string firstNonPositive(const RheologicalChain& chain) {
  const auto describe = [](const std::string& name, double value, const char* unit) {
    return name + " = " + number(value) + unit;
  };
  for (std::size_t i = 0; i < chain.elements.size(); ++i) {
    const std::string index = std::to_string(i + 1);
    if (!(chain.elements[i].stiffness > 0.0)) {
      return describe("c" + index, chain.elements[i].stiffness, " Nm/rad");
    }
    if (!(chain.elements[i].damping > 0.0)) {
      return describe("k" + index, chain.elements[i].damping, " Nms/rad");
    }
  }
  if (chain.variant == VariantId::Maxwell3Spring && !(chain.parallelSpring > 0.0)) {
    return describe("c4", chain.parallelSpring, " Nm/rad");
  }
  return "";
}

// A Maxwell element as K's pole -rate with the weight c: K(s) = c4 + sum c s / (s + rate).
// Elements of one relaxation time are one element (their poles coincide).
struct Pole {
  double rate;
  double stiffness;
};

std::vector<Pole> polesOf(const RheologicalChain& chain) {
  std::vector<Pole> poles;
  for (const ChainElement& e : chain.elements)
    poles.push_back({e.stiffness / e.damping, e.stiffness});
  std::sort(poles.begin(), poles.end(),
            [](const Pole& a, const Pole& b) { return a.rate < b.rate; });
  std::vector<Pole> merged;
  for (const Pole& p : poles) {
    if (!merged.empty() && p.rate - merged.back().rate <= 1e-12 * p.rate) {
      merged.back().stiffness += p.stiffness;
    } else {
      merged.push_back(p);
    }
  }
  return merged;
}

// K(s) on the real axis: increasing between its poles.
double stiffnessAt(const std::vector<Pole>& poles, double spring, double s) {
  double value = spring;
  for (const Pole& p : poles) value += p.stiffness * s / (s + p.rate);
  return value;
}

// The root of an increasing function between two points where it has opposite signs, to the
// last bit.
template <class F>
double rootBetween(double low, double high, F f) {
  for (;;) {
    const double middle = 0.5 * (low + high);
    if (middle <= low || middle >= high) return middle;
    (f(middle) < 0.0 ? low : high) = middle;
  }
}

ExponentialSum maxwellRelaxation(const RheologicalChain& chain) {
  ExponentialSum g;
  g.constant = chain.parallelSpring;
  for (const ChainElement& e : chain.elements) {
    g.amplitudes.push_back(e.stiffness);
    g.times.push_back(e.damping / e.stiffness);
  }
  return g;
}

// The creep of Maxwell elements in parallel, J(t) = L^-1[1 / (s K(s))], by residues at the
// roots z of K: 1 / (z K'(z)) each, and 1/c4 at s = 0. Without c4, K = s G(s) and the double
// pole at 0 gives t / G(0) + (-G'(0)) / G(0)^2, the roots of G each 1 / (z^2 G'(z)).
ExponentialSum maxwellCreep(const RheologicalChain& chain) {
  const std::vector<Pole> poles = polesOf(chain);
  const double spring = chain.parallelSpring;
  std::vector<double> roots;
  const auto K = [&](double s) { return stiffnessAt(poles, spring, s); };
  for (std::size_t j = 0; j + 1 < poles.size(); ++j) {
    roots.push_back(rootBetween(-poles[j + 1].rate, -poles[j].rate, K));
  }
  if (spring > 0.0) roots.push_back(rootBetween(-poles.front().rate, 0.0, K));

  ExponentialSum j;
  if (spring > 0.0) {
    j.constant = 1.0 / spring;
    for (const double z : roots) {
      double slope = 0.0;  // K'(z)
      for (const Pole& p : poles) slope += p.stiffness * p.rate / ((z + p.rate) * (z + p.rate));
      j.amplitudes.push_back(1.0 / (z * slope));
      j.times.push_back(-1.0 / z);
    }
    return j;
  }
  double viscosity = 0.0;  // G(0) = sum c / rate = sum k
  double curvature = 0.0;  // -G'(0) = sum c / rate^2
  for (const Pole& p : poles) {
    viscosity += p.stiffness / p.rate;
    curvature += p.stiffness / (p.rate * p.rate);
  }
  j.slope = 1.0 / viscosity;
  j.constant = curvature / (viscosity * viscosity);
  for (const double z : roots) {
    double slope = 0.0;  // G'(z)
    for (const Pole& p : poles) slope -= p.stiffness / ((z + p.rate) * (z + p.rate));
    j.amplitudes.push_back(1.0 / (z * z * slope));
    j.times.push_back(-1.0 / z);
  }
  return j;
}

ExponentialSum kelvinCreep(const RheologicalChain& chain) {
  ExponentialSum j;
  for (const ChainElement& e : chain.elements) {
    j.constant += 1.0 / e.stiffness;
    j.amplitudes.push_back(-1.0 / e.stiffness);
    j.times.push_back(e.damping / e.stiffness);
  }
  return j;
}

}  // namespace

ChainTimeResponses timeResponses(const RheologicalChain& chain) {
  ChainTimeResponses r;
  if (const std::string bad = firstNonPositive(chain); !bad.empty()) {
    r.relaxationNote = r.creepNote = "No time responses: " + bad +
                                     " is not positive; they are given for chains of positive "
                                     "springs and dampers only.";
    return r;
  }
  if (chain.inSeries()) {
    r.relaxationNote =
        "No relaxation: every spring of the Kelvin chain has a damper beside it, so a sudden "
        "twist would take an infinite torque at its start.";
    r.creep = kelvinCreep(chain);
    r.creepNote = "The twist creeps from 0 to " + number(r.creep->constant) +
                  " rad per Nm, the sum of 1/c, with the retardation times k/c.";
    r.timeConstants = r.creep->times;
  } else {
    r.relaxation = maxwellRelaxation(chain);
    r.creep = maxwellCreep(chain);
    const double instantaneous = r.relaxation->at(0.0);
    r.relaxationNote =
        "The torque relaxes from " + number(instantaneous) + " Nm per rad (all springs) to " +
        (chain.parallelSpring > 0.0 ? number(chain.parallelSpring) + " Nm per rad, the spring c4."
                                    : std::string("0: without a spring in parallel nothing holds a "
                                                  "twist for good."));
    r.creepNote = "The twist starts at " + number(1.0 / instantaneous) + " rad per Nm and " +
                  (chain.parallelSpring > 0.0
                       ? "settles at " + number(1.0 / chain.parallelSpring) + " rad per Nm, 1/c4."
                       : "then flows without end at " + number(r.creep->slope) +
                             " rad/s per Nm, 1/(sum of k): without a spring in parallel every "
                             "damper gives way under a constant torque.");
    r.timeConstants = r.relaxation->times;
    r.timeConstants.insert(r.timeConstants.end(), r.creep->times.begin(), r.creep->times.end());
  }
  return r;
}

std::vector<double> responseTimeAxis(const ChainTimeResponses& responses) {
  if (responses.timeConstants.empty()) return {};
  const auto [shortest, longest] =
      std::minmax_element(responses.timeConstants.begin(), responses.timeConstants.end());
  const double first = std::log10(*shortest / 100.0);
  const double last = std::log10(*longest * 100.0);
  const int steps = std::max(1, static_cast<int>(std::ceil((last - first) * 25.0)));
  std::vector<double> axis{0.0};
  for (int i = 0; i <= steps; ++i)
    axis.push_back(std::pow(10.0, first + (last - first) * i / steps));
  return axis;
}

}  // namespace tarvelin
