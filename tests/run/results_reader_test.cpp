#include "run/ResultsReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "model/Errors.h"
#include "run/Standins.h"
#include "tests/support/Files.h"
#include "tests/support/Recorders.h"
#include "tests/support/TempFolder.h"

namespace tarvelin {
namespace {

using testsupport::CurrentTempFolder;
using testsupport::EventRecorder;
using testsupport::writeBytes;
using Lines = std::vector<std::string>;

// Keeps one text per coefficient name. A second label for the same coefficient overwrites the
// first, so the map's size counts the distinct coefficients that were labelled.
struct RecordingLabels : ResultLabels {
  void setResultLabel(Coefficient c, const std::string& text) override {
    // The key is the coefficient's name from coefficientInfo, so tests can look a label up as "c1"
    // or "k3".
    labels[std::string(coefficientInfo(c).name)] = text;
  }
  std::map<std::string, std::string> labels;
};

// One variant and the log lines it is expected to write after the "= RESULTS =" header.
struct ResultsCase {
  const char* name;
  VariantId variant;
  Lines log;  // after "= RESULTS ="
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& os, const ResultsCase& c) {
  return os << c.name;
}

class ReadResultsTest : public ::testing::TestWithParam<ResultsCase> {};

// Eight lines in the file; each variant takes as many as it has coefficients, in its order.
TEST_P(ReadResultsTest, EachVariantReadsItsLinesInOrder) {
  CurrentTempFolder folder;
  // These are CR LF line ends, yet the expected values are plain "1" to "8", so the reader must
  // drop the CR. Eight values is as many as Maxwell4 has coefficients, so every variant finds
  // enough lines; the shorter variants leave the rest unread.
  writeBytes("output2.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
  EventRecorder log;
  RecordingLabels labels;
  readResults(GetParam().variant, log, labels);
  Lines expected{"= RESULTS ="};
  expected.insert(expected.end(), GetParam().log.begin(), GetParam().log.end());
  EXPECT_EQ(log.events, expected);
  // There is one label for each logged coefficient. For example, Maxwell3Spring logs seven lines,
  // so it must set seven labels.
  EXPECT_EQ(labels.labels.size(), GetParam().log.size());
}

// Maxwell3 and Kelvin3 read six lines, Maxwell3Spring reads seven (c1 to c4, then k1 to k3), and
// Maxwell4 reads eight. The lambda gives each instance its case name.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadResultsTest,
    ::testing::Values(ResultsCase{"Maxwell3",
                                  VariantId::Maxwell3,
                                  {"c1 = 1", "c2 = 2", "c3 = 3", "k1 = 4", "k2 = 5", "k3 = 6"}},
                      ResultsCase{"Maxwell4",
                                  VariantId::Maxwell4,
                                  {"c1 = 1", "c2 = 2", "c3 = 3", "c4 = 4", "k1 = 5", "k2 = 6",
                                   "k3 = 7", "k4 = 8"}},
                      ResultsCase{
                          "Maxwell3Spring",
                          VariantId::Maxwell3Spring,
                          {"c1 = 1", "c2 = 2", "c3 = 3", "c4 = 4", "k1 = 5", "k2 = 6", "k3 = 7"}},
                      ResultsCase{"Kelvin3",
                                  VariantId::Kelvin3,
                                  {"c1 = 1", "c2 = 2", "c3 = 3", "k1 = 4", "k2 = 5", "k3 = 6"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadResults, TextIsTakenWholeWithItsUnit) {
  CurrentTempFolder folder;
  // Traced through: "  152.5  " goes to c1 with its spaces kept, "1.0E+07" to c2, the empty line
  // to c3 and "0.75" to k1. The file ends before k2 and k3, and both still get an empty value
  // instead of an error.
  writeBytes("output2.dat", "  152.5  \n1.0E+07\n\n0.75\n");
  EventRecorder log;
  RecordingLabels labels;
  readResults(VariantId::Maxwell3, log, labels);
  EXPECT_EQ(log.events, (Lines{"= RESULTS =", "c1 =   152.5  ", "c2 = 1.0E+07",
                               "c3 = ", "k1 = 0.75", "k2 = ", "k3 = "}));
  // A label is the text, one space, then the unit: Nm/rad for the c coefficients and Nms/rad for
  // the k ones. An empty value still gets the space and the unit.
  EXPECT_EQ(labels.labels["c1"], "  152.5   Nm/rad");
  EXPECT_EQ(labels.labels["c3"], " Nm/rad");
  EXPECT_EQ(labels.labels["k1"], "0.75 Nms/rad");
  EXPECT_EQ(labels.labels["k3"], " Nms/rad");
}

TEST(ReadResults, AMissingFileLogsNothing) {
  CurrentTempFolder folder;
  EventRecorder log;
  RecordingLabels labels;
  try {
    // The fresh folder has no output2.dat.
    readResults(VariantId::Maxwell4, log, labels);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), 2);
  }
  // Not even the header is logged, so the file must be opened before anything is written to the
  // log or the labels.
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(labels.labels.empty());
}

// Results written by the run of a model file are never older than it; older ones are left
// from an earlier run. Times are compared to the nanosecond, and equal ones are this run's.
struct AgeCase {
  const char* name;
  bool resultsExist;
  bool modelExists;
  // Offset of output2.dat's write time from MaxwellOut.gms's write time; a negative offset means
  // the results are older.
  std::chrono::nanoseconds resultsAfterModel;
  bool earlier;
};

std::ostream& operator<<(std::ostream& os, const AgeCase& c) {
  return os << c.name;
}

class ResultsAgeTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(ResultsAgeTest, ResultsOlderThanTheModelFileAreAnEarlierRuns) {
  CurrentTempFolder folder;
  const AgeCase& c = GetParam();
  // One fixed base time is set explicitly on both files, so the outcome depends only on the offset
  // and not on when the writes happened.
  const auto modelTime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  if (c.modelExists) {
    writeBytes("MaxwellOut.gms", "model");
    std::filesystem::last_write_time("MaxwellOut.gms", modelTime);
  }
  if (c.resultsExist) {
    writeBytes("output2.dat", "1\n");
    std::filesystem::last_write_time("output2.dat", modelTime + c.resultsAfterModel);
  }
  // When either file is missing, the answer is false.
  EXPECT_EQ(resultsPredateModel(), c.earlier);
}

// Only a strictly negative offset counts as earlier. One nanosecond either way decides the
// outcome, so the times must be compared without rounding.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultsAgeTest,
    ::testing::Values(
        AgeCase{"OlderByOneNanosecond", true, true, std::chrono::nanoseconds(-1), true},
        AgeCase{"OlderByAMinute", true, true, std::chrono::minutes(-1), true},
        AgeCase{"SameTime", true, true, std::chrono::nanoseconds(0), false},
        AgeCase{"NewerByOneNanosecond", true, true, std::chrono::nanoseconds(1), false},
        AgeCase{"NoModelFile", true, false, std::chrono::nanoseconds(0), false},
        AgeCase{"NoResultsFile", false, true, std::chrono::nanoseconds(0), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Results of an earlier run are shown as read, then said to be so; the fit report is neither
// made nor written, and only the labels that were set get the tool tip that says why.
TEST(LoadResults, EarlierResultsAreShownSaidAndNotReported) {
  CurrentTempFolder folder;
  // Six values, one for each Maxwell3 coefficient.
  writeBytes("output2.dat", "152.9\n2\n3\n4\n5\n6\n");
  // A report from an earlier fit; it must come through loadResults unchanged.
  writeBytes("fitreport.txt", "the last good fit's report");
  writeBytes("MaxwellOut.gms", "rebuilt");
  // The results are made five seconds older than the model file, so they count as an earlier
  // run's.
  std::filesystem::last_write_time(
      "output2.dat", std::filesystem::last_write_time("MaxwellOut.gms") - std::chrono::seconds(5));
  EventRecorder log;
  RecordingLabels labels;
  const LoadedResults loaded =
      loadResults(SettingsValues{}, VariantId::Maxwell3, "data.txt", log, labels);
  EXPECT_EQ(log.events,
            (Lines{"= RESULTS =", "c1 = 152.9", "c2 = 2", "c3 = 3", "k1 = 4", "k2 = 5", "k3 = 6",
                   "output2.dat is older than MaxwellOut.gms: these results are not this run's. "
                   "The run did not finish or failed: see MaxwellOut.lst."}));
  // The value is still shown with its unit, even though it comes from an earlier run.
  EXPECT_EQ(labels.labels["c1"], "152.9 Nm/rad");
  EXPECT_TRUE(loaded.earlierRun);
  EXPECT_FALSE(loaded.report.has_value());
  EXPECT_EQ(testsupport::readBytes("fitreport.txt"), "the last good fit's report");
  // k1 was set from the old file, so its tooltip gives the reason on two lines.
  EXPECT_EQ(resultToolTip(loaded, Coefficient::k1),
            "Not this run's result: output2.dat is older than MaxwellOut.gms.\n"
            "The run did not finish or failed: see MaxwellOut.lst.");
  // Maxwell3 has no c4, so that label was never set and its tooltip is empty.
  EXPECT_EQ(resultToolTip(loaded, Coefficient::c4), "");
}

TEST(Standins, AppendedAtTheEndOfPath) {
  EXPECT_EQ(pathWithStandins("/usr/bin:/bin", "/opt/t/standins"), "/usr/bin:/bin:/opt/t/standins");
  EXPECT_EQ(pathWithStandins("", "/opt/t/standins"), "/opt/t/standins");
  const std::string folder = standinsFolder();
  EXPECT_EQ(std::filesystem::path(folder).filename(), "standins");
  // standinsFolder is a folder named "standins" beside the running executable, which is found
  // through /proc/self/exe on Linux.
  EXPECT_EQ(std::filesystem::path(folder).parent_path(),
            std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace tarvelin
