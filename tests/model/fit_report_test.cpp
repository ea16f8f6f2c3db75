// The fit report: the model's exact derivatives, Student's t, the report's numbers against an
// independent SciPy computation, and the exact rows of what cannot be computed.
#include "model/FitReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "model/Errors.h"
#include "model/RheologyModel.h"
#include "model/StudentT.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace tarvelin {
namespace {

using testsupport::CurrentTempFolder;
using testsupport::readBytes;
using testsupport::writeBytes;

// Builds a sample path from the TARVELIN_RESOURCES_DIR environment variable, or the relative
// folder "resources" when it is unset, followed by "/samples/" and the name. With no variable set,
// "maxwell3.txt" becomes "resources/samples/maxwell3.txt".
std::string resource(const std::string& name) {
  const char* dir = std::getenv("TARVELIN_RESOURCES_DIR");
  return std::string(dir ? dir : "resources") + "/samples/" + name;
}

// --- The exact Jacobian against central differences ---

struct ModelCase {
  // Also becomes the test's name through the lambda at the end of the instantiation.
  const char* name;
  VariantId variant;
  // The point where the gradients are checked. Every entry must be nonzero, because both the step
  // h and the tolerance scale are proportional to it.
  std::vector<double> coefficients;
};

class ModelDerivatives : public ::testing::TestWithParam<ModelCase> {};

// At each of five frequencies from 0.05 to 400, every entry of the exact stiffness and damping
// gradients is compared with a symmetric difference quotient taken around that one coefficient.
TEST_P(ModelDerivatives, MatchCentralDifferences) {
  const ModelCase& c = GetParam();
  for (const double f : {0.05, 0.5, 3.0, 50.0, 400.0}) {
    const ModelResponse exact = modelResponse(c.variant, c.coefficients, f);
    for (std::size_t i = 0; i < c.coefficients.size(); ++i) {
      std::vector<double> up = c.coefficients;
      std::vector<double> down = c.coefficients;
      // The step is relative to the coefficient's size, so values from 150 to 4e6 are each moved
      // by one part in 1e5; c = 6e3 gives h = 0.06. std::abs keeps h positive for the negative
      // coefficients of the last case.
      const double h = 1e-5 * std::abs(c.coefficients[i]);
      up[i] += h;
      down[i] -= h;
      const ModelResponse a = modelResponse(c.variant, up, f);
      const ModelResponse b = modelResponse(c.variant, down, f);
      // A central quotient has error of second order in h, which is what lets the 1e-7 relative
      // tolerance below be met.
      const double dS = (a.stiffness - b.stiffness) / (2 * h);
      const double dD = (a.damping - b.damping) / (2 * h);
      // Relative to the size of the response over the coefficient, so a derivative that is
      // nearly zero is compared on the scale that matters.
      const double scaleS = std::abs(exact.stiffness / c.coefficients[i]);
      const double scaleD = std::abs(exact.damping / c.coefficients[i]);
      EXPECT_NEAR(exact.stiffnessGradient[i], dS, 1e-7 * scaleS) << "f " << f << " i " << i;
      EXPECT_NEAR(exact.dampingGradient[i], dD, 1e-7 * scaleD) << "f " << f << " i " << i;
    }
  }
}

// The last case reuses Kelvin3 with two coefficients negated, so the exact derivatives are also
// checked away from positive values.
INSTANTIATE_TEST_SUITE_P(
    Variants, ModelDerivatives,
    ::testing::Values(
        ModelCase{"Maxwell3", VariantId::Maxwell3, {4e6, 6e5, 1.5e5, 6e3, 9e3, 2.25e4}},
        ModelCase{"Maxwell4", VariantId::Maxwell4, {4e6, 8e5, 2e5, 5e4, 4e3, 8e3, 2e4, 5e4}},
        ModelCase{
            "Maxwell3Spring", VariantId::Maxwell3Spring, {3e6, 5e5, 1e5, 2e4, 4.5e3, 7.5e3, 1.5e4}},
        ModelCase{"Kelvin3", VariantId::Kelvin3, {3e5, 1.2e5, 6e4, 150, 1200, 6000}},
        ModelCase{"NegativeValues", VariantId::Kelvin3, {-3e5, 1.2e5, 6e4, 150, -1200, 6000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelResponse, MaxwellElementAndSpringValues) {
  // One element c = 2, k = 1 at w = 2: E = 4 + 4 = 8, S = 2 * 4 / 8 = 1, D = 4 / 8 = 0.5;
  // the spring adds 3 to S. Coefficients of the others make no contribution when tiny.
  const double f = 1.0 / M_PI;
  // f = 1/π gives ω = 2πf = 2, as the comment above uses. The spring is the fourth value, 3, and
  // the element's own pair is 2 and 1.
  const ModelResponse r = modelResponse(VariantId::Maxwell3Spring,
                                        std::vector<double>{2, 1e-300, 1e-300, 3, 1, 1, 1}, f);
  // The expected 4 is the element's stiffness of 1 plus the spring's 3.
  EXPECT_NEAR(r.stiffness, 4.0, 1e-12);
  EXPECT_NEAR(r.damping, 0.5, 1e-12);
}

// --- Student's t quantile against scipy.stats.t.ppf ---

TEST(StudentT, QuantilesMatchScipy) {
  struct Row {
    double probability, dof, quantile;
  };
  // scipy.stats.t.ppf(probability, dof), SciPy 1.10.1; its inversion is good to about 1e-10
  // (scipy.special.betainc at these values is off 0.975 by that much).
  const Row rows[] = {{0.975, 1, 12.706204736432095},    {0.975, 2, 4.302652729911275},
                      {0.975, 3, 3.182446305284263},     {0.975, 5, 2.5705818366147395},
                      {0.975, 10, 2.2281388519649385},   {0.975, 30, 2.0422724563012373},
                      {0.975, 74, 1.99254349484682},     {0.975, 113, 1.98118035937458},
                      {0.975, 1000, 1.9623390808264074}, {0.995, 1, 63.65674116287399},
                      {0.995, 60, 2.6602830311506858},   {0.6, 5, 0.2671808657039658},
                      {0.4, 5, -0.2671808657039658}};
  // The 1e-9 relative tolerance sits just above the reference's own inversion error. The 0.4 and
  // 0.6 rows at 5 degrees of freedom also require the quantile to be odd about probability 0.5.
  for (const Row& row : rows) {
    EXPECT_NEAR(studentTQuantile(row.probability, row.dof), row.quantile,
                1e-9 * std::abs(row.quantile))
        << row.probability << " " << row.dof;
  }
}

// --- The report against SciPy on the samples ---

std::map<std::string, double> scipyReference(const std::string& variant, const std::string& data,
                                             const std::string& start) {
  // Runs the reference script through popen, passing the variant, the quoted data path and the
  // unquoted start values after --fit so they split into separate arguments. It returns the
  // name/value pairs the script prints; the map is empty only when the process cannot be started,
  // which the caller asserts against.
  const std::string script = std::string(TARVELIN_TEST_SOURCE_DIR) + "/fit_report_reference.py";
  // Debian's interpreter, which has python3-scipy, not whatever python3 comes first.
  const std::string command =
      "/usr/bin/python3 '" + script + "' " + variant + " '" + data + "' --fit " + start;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  // pclose gives the exit status. A nonzero exit fails the test, but whatever was read is still
  // parsed and returned.
  EXPECT_EQ(::pclose(pipe), 0) << command;
  std::map<std::string, double> values;
  std::istringstream lines(text);
  std::string name;
  double value;
  while (lines >> name >> value) values[name] = value;
  return values;
}

// One sample fit: name is the variant argument the reference script receives and also the test
// name; file is looked up through resource().
struct SampleCase {
  const char* name;
  VariantId variant;
  const char* file;
  const char* start;  // as in samples.tsv
};

class ReportAgainstScipy : public ::testing::TestWithParam<SampleCase> {};

// The report is evaluated at the coefficients the reference fit found, so both sides describe the
// same point and only the derived statistics are compared.
TEST_P(ReportAgainstScipy, SameNumbersAtTheSciPyFit) {
  const SampleCase& c = GetParam();
  const std::string data = resource(c.file);
  std::map<std::string, double> ref = scipyReference(c.name, data, c.start);
  ASSERT_FALSE(ref.empty());
  const std::vector<Coefficient> ids = fittedCoefficients(c.variant);
  std::vector<double> values;
  // Values are taken in fittedCoefficients order by coefficient name. ref.at throws if the script
  // printed no line for a name.
  for (const Coefficient id : ids) values.push_back(ref.at(std::string(coefficientInfo(id).name)));

  // One default CoefficientLimits per coefficient; the loop below expects none of them to mark a
  // coefficient as at a limit.
  const FitReport report = computeFitReport(c.variant, readMeasuredSweep(data), values,
                                            std::vector<CoefficientLimits>(ids.size()));
  // Any note means some statistic was left out. The streamed front() is evaluated only when the
  // assertion fails, that is, when notes is non-empty.
  ASSERT_TRUE(report.notes.empty()) << report.notes.front();
  // The tolerance is relative to the expected value, so an expected zero would require an exact
  // match.
  const auto near = [](double actual, double expected, double relative) {
    EXPECT_NEAR(actual, expected, relative * std::abs(expected));
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string name(coefficientInfo(ids[i]).name);
    SCOPED_TRACE(name);
    const CoefficientEstimate& e = report.coefficients[i];
    EXPECT_EQ(e.atLimit, LimitMark::None);
    ASSERT_TRUE(e.standardError);
    // The reference differentiates numerically: agreement to a few parts in a million.
    near(*e.standardError, ref.at(name + "_se"), 1e-5);
    near(*e.relativeStandardError, ref.at(name + "_se") / std::abs(values[i]), 1e-5);
    near(*e.intervalLow, ref.at(name + "_low"), 1e-7);
    near(*e.intervalHigh, ref.at(name + "_high"), 1e-7);
    // The correlation uses an absolute tolerance, since its entries lie within [-1, 1] and may be
    // near zero. The "corr_i_j" keys use positions in fittedCoefficients order.
    for (std::size_t j = 0; j < ids.size(); ++j) {
      EXPECT_NEAR(*report.correlation[i][j],
                  ref.at("corr_" + std::to_string(i) + "_" + std::to_string(j)), 1e-5);
    }
  }
  // These statistics do not depend on the reference's numerical differentiation, so they must
  // match to 1e-10 or better.
  near(report.objective, ref.at("objective"), 1e-10);
  near(report.rmsRelativeErrorStiffness, ref.at("rms_s"), 1e-10);
  near(report.rmsRelativeErrorDamping, ref.at("rms_d"), 1e-10);
  near(*report.rSquaredStiffness, ref.at("r2_s"), 1e-12);
  near(*report.rSquaredDamping, ref.at("r2_d"), 1e-12);
  near(*report.residualStandardError, ref.at("residual_standard_error"), 1e-10);
  near(*report.tQuantile, ref.at("t"), 1e-9);
  near(*report.aic, ref.at("aic"), 1e-10);
  near(*report.bic, ref.at("bic"), 1e-10);
  // Every measured point yields two residuals, one for stiffness and one for damping.
  EXPECT_EQ(report.residuals, 2 * report.points);
  EXPECT_EQ(report.estimated, static_cast<int>(ids.size()));
}

// The start strings are passed to the reference script as its starting values for the fit.
INSTANTIATE_TEST_SUITE_P(
    Samples, ReportAgainstScipy,
    ::testing::Values(
        SampleCase{"maxwell3", VariantId::Maxwell3, "maxwell3.txt", "5E6 5E5 1E5 5E3 1E4 2E4"},
        SampleCase{"maxwell4", VariantId::Maxwell4, "maxwell4.txt",
                   "5E6 1E6 1E5 1E4 5E3 1E4 1E4 1E5"},
        SampleCase{"maxwell3spring", VariantId::Maxwell3Spring, "maxwell3spring.txt",
                   "1E6 1E5 1E5 1E4 1E3 1E4 1E4"},
        SampleCase{"kelvin3", VariantId::Kelvin3, "kelvin3.txt", "5E5 1E5 5E4 1E2 1E3 1E4"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What cannot be computed, in words ---

// The maxwell3 sample as the window's default values leave it: c1 and k2 on their lower limits.
const std::vector<double> kPinnedFit = {-9.999999967804E+08, 3.797339169263E+04,
                                        7.158434541569E+05,  5.511984999622E+03,
                                        -9.999999973431E+05, 1.796196963786E+04};

TEST(FitReportRows, ACoefficientAtALimitHasNoIntervalAndIsNotEstimated) {
  // typedLimits turns the default settings' limit texts into the limits that pin c1 and k2 of
  // kPinnedFit.
  const SettingsValues defaults;
  const FitReport report =
      computeFitReport(VariantId::Maxwell3, readMeasuredSweep(resource("maxwell3.txt")), kPinnedFit,
                       typedLimits(defaults, VariantId::Maxwell3));
  EXPECT_EQ(report.coefficients[0].atLimit, LimitMark::Lower);
  EXPECT_EQ(report.coefficients[4].atLimit, LimitMark::Lower);
  EXPECT_FALSE(report.coefficients[0].standardError);
  EXPECT_TRUE(report.coefficients[1].standardError);
  // The two coefficients at their limits are not counted: 6 − 2 = 4 estimated.
  EXPECT_EQ(report.estimated, 4);
  const std::string text = fitReportText(report);
  EXPECT_NE(text.find("\nc1  -9.999999967804E+08  at its lower limit: no interval\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nk2  -9.999999973431E+05  at its lower limit: no interval\n"),
            std::string::npos);
  // The degrees of freedom are residuals minus estimated coefficients, so 76 + 4 = 80 residuals,
  // that is, 40 measured points.
  EXPECT_NE(text.find("(95% intervals with Student's t = 1.9917, 76 degrees of freedom)"),
            std::string::npos);
  // The correlation row of a pinned coefficient shows a dash in each of the six columns.
  EXPECT_NE(text.find("\nc1     -       -       -       -       -       -\n"), std::string::npos);
  EXPECT_EQ(coefficientToolTip(report, Coefficient::c1), "At its lower limit: no interval");
  // The JSON writes the value to more digits than the text does and gives null for each missing
  // statistic.
  EXPECT_NE(fitReportJson(report).find("{\"name\": \"c1\", \"value\": -999999996.78040004, "
                                       "\"at_limit\": \"lower\", \"standard_error\": null, "
                                       "\"relative_standard_error\": null, \"interval_95\": null}"),
            std::string::npos);
}

TEST(FitReportRows, AnUpperLimitAndAZeroLimitAreMarked) {
  // An interior-point solver leaves a coefficient pinned at 0 a hair inside; 1E19 is no limit.
  std::vector<CoefficientLimits> limits(6, CoefficientLimits{0.0, 1e19});
  // k3's upper limit equals its value exactly, so it is marked Upper. The 0.4 of c2 is treated as
  // on its lower limit of 0 under the tolerance the comment above describes.
  limits[5].upper = 2.247706528452E+04;
  const std::vector<double> values = {3.996422904153E+06, 0.4,
                                      1.501212083973E+05, 6.033521726064E+03,
                                      8.992579826100E+03, 2.247706528452E+04};
  const FitReport report = computeFitReport(
      VariantId::Maxwell3, readMeasuredSweep(resource("maxwell3.txt")), values, limits);
  // c1 at about 4e6 is far from both 0 and 1e19, so it is not marked.
  EXPECT_EQ(report.coefficients[0].atLimit, LimitMark::None);
  EXPECT_EQ(report.coefficients[1].atLimit, LimitMark::Lower);
  EXPECT_EQ(report.coefficients[5].atLimit, LimitMark::Upper);
  EXPECT_EQ(coefficientToolTip(report, Coefficient::k3), "At its upper limit: no interval");
}

TEST(FitReportRows, ASingularJacobianNamesTheCoefficientsTheDataCannotTellApart) {
  // Two identical elements: the data determine only their sums.
  const std::vector<double> twins = {2e6, 2e6, 1.5e5, 6e3, 6e3, 2.25e4};
  const FitReport report =
      computeFitReport(VariantId::Maxwell3, readMeasuredSweep(resource("maxwell3.txt")), twins,
                       std::vector<CoefficientLimits>(6));
  // Two twin pairs lose two ranks: 6 − 2 = 4. Only the four coefficients of the twin elements are
  // named, while c3 and k3 stay determined.
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_EQ(report.notes[0],
            "The Jacobian is singular (rank 4 of 6): the data do not determine c1, c2, k1, k2 "
            "separately, so there are no standard errors, intervals or correlations.");
  // The correlation matrix is left empty rather than filled with unset entries.
  EXPECT_TRUE(report.correlation.empty());
  EXPECT_TRUE(report.residualStandardError);  // the goodness of fit still stands
  const std::string text = fitReportText(report);
  // Every coefficient row, including c3's, which the data do determine, points to the note instead
  // of showing numbers.
  EXPECT_NE(text.find("\nc3  1.500000000000E+05   not computable (see below)\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nNot computed\n- The Jacobian is singular (rank 4 of 6)"),
            std::string::npos);
  // No missing statistic may leak into the text as "nan".
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(coefficientToolTip(report, Coefficient::c3), "No interval: " + report.notes[0]);
}

TEST(FitReportRows, AZeroSpringLeavesItsDamperUndetermined) {
  // With c1 at zero, the note is expected at rank 5 of 6 and to name k1 alone.
  const std::vector<double> values = {0.0, 6e5, 1.5e5, 6e3, 9e3, 2.25e4};
  const FitReport report =
      computeFitReport(VariantId::Maxwell3, readMeasuredSweep(resource("maxwell3.txt")), values,
                       std::vector<CoefficientLimits>(6));
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].find("(rank 5 of 6): the data do not determine k1 separately"),
            std::string::npos)
      << report.notes[0];
}

TEST(FitReportRows, NoDegreesOfFreedomIsSaidInWords) {
  // The data file has three blocks separated by empty lines: frequencies, then stiffness, then
  // damping. Three points give 6 residuals for the 6 Maxwell3 coefficients.
  CurrentTempFolder folder;
  writeBytes("three.txt", "1\n2\n4\n\n100\n200\n300\n\n10\n8\n5\n");
  const FitReport report =
      computeFitReport(VariantId::Maxwell3, readMeasuredSweep("three.txt"),
                       {4e2, 1e2, 50, 20, 5, 2}, std::vector<CoefficientLimits>(6));
  EXPECT_EQ(report.residuals, 6);
  EXPECT_EQ(report.estimated, 6);
  EXPECT_FALSE(report.residualStandardError);
  EXPECT_FALSE(report.tQuantile);
  // AIC is still reported even though the degrees of freedom are zero.
  EXPECT_TRUE(report.aic);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_EQ(report.notes[0],
            "n = 6 residuals for p = 6 coefficients leave no degrees of freedom: no residual "
            "standard error, standard errors, intervals or correlations.");
  const std::string text = fitReportText(report);
  // A missing statistic becomes "not computable" in the same column as a number would, and null in
  // the JSON.
  EXPECT_NE(text.find("residual standard error                     not computable\n"),
            std::string::npos)
      << text;
  EXPECT_NE(fitReportJson(report).find("\"residual_standard_error\": null"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST(FitReportRows, AModelThatCannotBeEvaluatedGivesNoNumbers) {
  // Unlike the zero c1 alone above, also zeroing k1 (fourth value) is expected to make the model
  // unevaluable. The goodness-of-fit section is then dropped, and neither the text nor the JSON
  // prints nan.
  const std::vector<double> values = {0.0, 6e5, 1.5e5, 0.0, 9e3, 2.25e4};
  const FitReport report =
      computeFitReport(VariantId::Maxwell3, readMeasuredSweep(resource("maxwell3.txt")), values,
                       std::vector<CoefficientLimits>(6));
  EXPECT_FALSE(report.evaluated);
  const std::string text = fitReportText(report);
  EXPECT_EQ(text.find("Goodness of fit"), std::string::npos);
  EXPECT_NE(text.find("- The model cannot be evaluated at these coefficients"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(fitReportJson(report).find("nan"), std::string::npos);
}

TEST(FitReportRows, AToolTipGivesTheIntervalAndTheRelativeError) {
  const std::vector<double> values = {3.996422904153E+06, 5.946301810958E+05, 1.501212083973E+05,
                                      6.033521726064E+03, 8.992579826100E+03, 2.247706528452E+04};
  const FitReport report =
      computeFitReport(VariantId::Maxwell3, readMeasuredSweep(resource("maxwell3.txt")), values,
                       std::vector<CoefficientLimits>(6));
  // The interval is shown to five significant digits with the coefficient's unit, Nm/rad for c and
  // Nms/rad for k. The relative standard error is shown as a percentage.
  EXPECT_EQ(coefficientToolTip(report, Coefficient::c1),
            "95% interval: 3.9383E+06 to 4.0545E+06 Nm/rad\nRelative standard error: 0.73%");
  EXPECT_EQ(coefficientToolTip(report, Coefficient::k3),
            "95% interval: 2.2390E+04 to 2.2565E+04 Nms/rad\nRelative standard error: 0.196%");
}

// --- Reading the inputs ---

struct InputCase {
  const char* name;
  const char* data;
  const char* results;
  const char* message;
};

class FitReportInputs : public ::testing::TestWithParam<InputCase> {};

// fitReportFromFiles must throw Error with exactly the table's message; returning normally is a
// failure.
TEST_P(FitReportInputs, RefusedWithAMessage) {
  const InputCase& c = GetParam();
  CurrentTempFolder folder;
  writeBytes("data.txt", c.data);
  writeBytes("output2.dat", c.results);
  try {
    fitReportFromFiles(SettingsValues(), VariantId::Maxwell3, "data.txt", "output2.dat");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// Two points: frequencies 1 and 2, stiffness 10 and 20, damping 0.5 and 0.25. The results file
// holds one line per Maxwell3 coefficient, in the order c1, c2, c3, k1, k2, k3.
const char* const kGoodData = "1\n2\n\n10\n20\n\n0.5\n0.25\n";
const char* const kGoodResults = "1\n2\n3\n4\n5\n6\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FitReportInputs,
    ::testing::Values(
        InputCase{"UnevenBlocks", "1\n2\n\n10\n\n0.5\n0.25\n", kGoodResults,
                  "The data file is not consistent: its blocks hold 2, 1 and 2 values"},
        InputCase{"Empty", "", kGoodResults, "The data file holds no measured points"},
        InputCase{"ZeroStiffness", "1\n2\n\n10\n0\n\n0.5\n0.25\n", kGoodResults,
                  "A measured stiffness (second block of the data file) is zero at point 2: it "
                  "has no relative error; correct or remove that point"},
        InputCase{"ZeroDamping", "1\n2\n\n10\n20\n\n0\n0.25\n", kGoodResults,
                  "A measured damping (third block of the data file) is zero at point 1: it has "
                  "no relative error; correct or remove that point"},
        InputCase{"BadDataLine", "1\n2,5\n\n10\n20\n\n0.5\n0.25\n", kGoodResults,
                  "'2,5' is not a valid floating point value"},
        InputCase{"ShortResults", kGoodData, "1\n2\n3\n4\n", "output2.dat has no line for k2"},
        InputCase{"ResultNoNumber", kGoodData, "1\n2\n3\n****\n5\n6\n",
                  "output2.dat: the line for k1 is no number: '****'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitReportFile, WrittenAsATextFileWithTheReport) {
  CurrentTempFolder folder;
  writeBytes("data.txt", "1\n2\n4\n8\n\n100\n200\n300\n350\n\n10\n8\n5\n3\n");
  // Spaces around a number on a results line are accepted.
  writeBytes("output2.dat", " 4.0E+02\n1.0E+02 \n50\n20\n5\n2\n");
  const FitReport report =
      fitReportFromFiles(SettingsValues(), VariantId::Maxwell3, "data.txt", "output2.dat");
  EXPECT_EQ(report.coefficients[0].value, 400.0);
  EXPECT_EQ(report.coefficients[1].value, 100.0);
  writeFitReportFile(report);
  std::string expected = fitReportText(report);
  std::string crlf;
  // The file is expected to be the report text with each LF turned into CRLF.
  for (const char ch : expected) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(readBytes(kFitReportFileName), crlf);
}

}  // namespace
}  // namespace tarvelin
