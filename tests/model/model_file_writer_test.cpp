/*
 * These tests build a model file from a template and a data file and check both what is written to
 * MaxwellOut.gms and the order of what is logged. Each build constructs a ModelFileWriter from the
 * fixture's template, settings, dialogs, log and report callbacks. It asks the dialogs for the
 * data file, reads its blocks separated by empty lines, and writes CRLF lines in which '#' lines
 * become the count line, '@' lines become the next block's numbered values and '_' lines become
 * settings. The fixture keeps one temporary folder and template across builds, so later builds and
 * reassignments act on the state earlier ones left.
 */
#include "model/ModelFileWriter.h"

#include <gtest/gtest.h>

#include "model/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/Recorders.h"
#include "tests/support/TempFolder.h"

namespace tarvelin {
namespace {

using testsupport::CurrentTempFolder;
using testsupport::EventRecorder;
using testsupport::readBytes;
using testsupport::RecordingDialogs;
using testsupport::writeBytes;
using Events = std::vector<std::string>;

const char* const kLoaded = "All data successfully loaded.";
const char* const kInconsistent = "Error! The data file is not consistent!";
const char* const kCheckFile = "Check the file with data!";
const char* const kConopt = "Optimization solver CONOPT chosen.";

// Formats one data line as the writer emits it: index, three spaces, value, CRLF. Values have a
// sign column that is a space when positive, 15 significant digits and a four-digit exponent.
std::string line(const std::string& number, const char* value) {
  return number + "   " + value + "\r\n";
}

class ModelFileWriterTest : public ::testing::Test {
 protected:
  // Writes both inputs into the temporary folder and makes the dialog answer the data file's
  // absolute path.
  void writeInputs(const std::string& templateText, const std::string& dataText) {
    writeBytes("template.gms", templateText);
    writeBytes("data.txt", dataText);
    dialogs.dataFile = (folder.path() / "data.txt").string();
  }
  // The whole build happens inside the constructor; the temporary object is discarded at once.
  void build() { ModelFileWriter(modelTemplate, settings, dialogs, log, reports); }
  void build(const std::string& templateText, const std::string& dataText) {
    writeInputs(templateText, dataText);
    build();
  }
  std::string output() const { return readBytes("MaxwellOut.gms"); }
  // Returns the FileError code, or 0 when the build succeeds. Any other exception propagates to
  // the test.
  int fileErrorOfBuild() {
    try {
      build();
    } catch (const FileError& e) {
      return e.code();
    }
    return 0;
  }

  CurrentTempFolder folder;
  SettingsValues settings;
  RecordingDialogs dialogs;
  EventRecorder log;
  // Kept across builds, so tests can check that it is closed afterwards and can reassign its name.
  TextFile modelTemplate{"template.gms"};
  // Both callbacks push markers into the same log, so their order relative to the log lines can be
  // checked.
  BuildReports reports{[this] { log.events.push_back("<DataConsistent>"); },
                       [this] { log.events.push_back("<BuildCompleted>"); }};
};

// A count directive '#' and three '@' data directives, each '@' preceded by a label line that is
// copied.
const std::string kThreeDirectives = "Set j\n#\nf\n@\nS\n@\nD\n@\n";

TEST_F(ModelFileWriterTest, ExpandsCountAndThreeBlocksAndReportsInOrder) {
  // "-0" keeps its sign in the output, and every value is rewritten in the fixed exponent form.
  build(kThreeDirectives, "1.5\n2\n\n10\n-0\n\n0.001\n2.5E-3\n");
  EXPECT_EQ(output(), "Set j\r\n/ 1 * 2 /;\r\nf\r\n" + line("1", " 1.50000000000000E+0000") +
                          line("2", " 2.00000000000000E+0000") + "S\r\n" +
                          line("1", " 1.00000000000000E+0001") +
                          line("2", "-0.00000000000000E+0000") + "D\r\n" +
                          line("1", " 1.00000000000000E-0003") +
                          line("2", " 2.50000000000000E-0003"));
  // Expected order: loaded, count, consistency callback, solver line, completion callback.
  EXPECT_EQ(log.events, (Events{kLoaded, "Number of data: 2", "<DataConsistent>", kConopt,
                                "<BuildCompleted>"}));
  EXPECT_FALSE(modelTemplate.isOpen());
}

// Data files that differ only after the third block or in line ends give the same model.
TEST_F(ModelFileWriterTest, TrailingEmptyLinesAndLineEndsDoNotMatter) {
  build(kThreeDirectives, "1\n2\n\n3\n4\n\n5\n6\n");
  const std::string expected = output();
  // The same data with no final newline, with CRLF line ends, and with extra trailing empty lines.
  for (const char* data : {"1\n2\n\n3\n4\n\n5\n6", "1\r\n2\r\n\r\n3\r\n4\r\n\r\n5\r\n6\r\n",
                           "1\n2\n\n3\n4\n\n5\n6\n\n\n\n"}) {
    SCOPED_TRACE(data);
    log.events.clear();
    build(kThreeDirectives, data);
    EXPECT_EQ(output(), expected);
    EXPECT_EQ(log.events[1], "Number of data: 2");
  }
}

struct CountCase {
  const char* name;
  const char* data;
  const char* countLine;
  std::array<int, 3> blockLines;  // value lines written per block
  // Whether the log shows the loaded/consistent sequence or the two error lines.
  bool consistent;
};

std::ostream& operator<<(std::ostream& os, const CountCase& c) {
  return os << c.name;
}

class DataLayoutTest : public ModelFileWriterTest,
                       public ::testing::WithParamInterface<CountCase> {};

TEST_P(DataLayoutTest, CountAndBlocksFollowTheEmptyLines) {
  const CountCase& c = GetParam();
  // '|' lines separate the three '@' blocks, so the output can be split back into blocks by
  // counting lines.
  build("#\n@\n|\n@\n|\n@\n", c.data);
  const std::string out = output();
  EXPECT_EQ(out.substr(0, out.find("\r\n")), c.countLine);
  std::array<int, 3> blockLines{};
  int block = 0;
  // Walks the CRLF-terminated lines after the count line; each '|' line moves to the next block.
  for (std::size_t at = out.find("\r\n") + 2; at < out.size(); at = out.find("\r\n", at) + 2) {
    if (out[at] == '|') {
      ++block;
    } else {
      ++blockLines[static_cast<std::size_t>(block)];
    }
  }
  EXPECT_EQ(blockLines, c.blockLines);
  const Events consistentEnd{"<DataConsistent>", kConopt, "<BuildCompleted>"};
  const Events inconsistent{kInconsistent, kCheckFile, kConopt, "<BuildCompleted>"};
  if (c.consistent) {
    ASSERT_EQ(log.events.size(), 5u);
    EXPECT_EQ(log.events[0], kLoaded);
    EXPECT_EQ(Events(log.events.begin() + 2, log.events.end()), consistentEnd);
  } else {
    EXPECT_EQ(log.events, inconsistent);
  }
}

// The count equals the lines before the first empty line, but with no empty line it is one less
// than the lines in the file: "1 2 3 4" gives 3 and "7" gives 0. A block still writes every value
// it read, and only an empty file counts as consistent.
INSTANTIATE_TEST_SUITE_P(
    Table, DataLayoutTest,
    ::testing::Values(
        CountCase{"TwoEmptyLinesMakeAnEmptyBlock",
                  "1\n2\n\n\n3\n4\n\n5\n6\n",
                  "/ 1 * 2 /;",
                  {2, 0, 2},
                  false},
        CountCase{"NoEmptyLineCountsOneLess", "1\n2\n3\n4\n", "/ 1 * 3 /;", {4, 0, 0}, false},
        CountCase{"EmptyFile", "", "/ 1 * 0 /;", {0, 0, 0}, true},
        CountCase{"FirstLineEmpty", "\n1\n2\n\n3\n4\n", "/ 1 * 0 /;", {0, 2, 2}, false},
        CountCase{"OneLineOnly", "7\n", "/ 1 * 0 /;", {1, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelFileWriterTest, EmptyDataFileIsConsistentWithZeroPoints) {
  build(kThreeDirectives, "");
  EXPECT_EQ(log.events, (Events{kLoaded, "Number of data: 0", "<DataConsistent>", kConopt,
                                "<BuildCompleted>"}));
}

TEST_F(ModelFileWriterTest, TemplateWithoutDataDirectivesParsesNothingButOpensTheFile) {
  // With no '#' or '@' nothing is parsed, so the invalid lines pass, but the data file is still
  // opened: once it is removed, the build fails with code 2.
  build("x = 1;\n", "not a number\n\nnor this\n");
  EXPECT_EQ(output(), "x = 1;\r\n");
  EXPECT_EQ(log.events[1], "Number of data: 0");
  std::filesystem::remove("data.txt");
  EXPECT_EQ(fileErrorOfBuild(), 2);
}

TEST_F(ModelFileWriterTest, AFourthBlockIsReadAndDroppedUnparsed) {
  // The fourth block is read but never parsed, so "not a number" raises no error. The count is 1
  // because one line precedes the first empty line.
  build("@\n@\n@\n@\nend\n", "1\n\n2\n\n3\n\nnot a number\n   \n");
  EXPECT_EQ(output(), line("1", " 1.00000000000000E+0000") + line("1", " 2.00000000000000E+0000") +
                          line("1", " 3.00000000000000E+0000") + "end\r\n");
  EXPECT_EQ(log.events[1], "Number of data: 1");
}

TEST_F(ModelFileWriterTest, TwoDataDirectivesLeaveTheThirdBlockEmpty) {
  // Only two blocks are taken, so the log reports the data inconsistent even though the file holds
  // three equal blocks.
  build("@\n@\n", "1\n\n2\n\n3\n");
  EXPECT_EQ(log.events[0], kInconsistent);
}

TEST_F(ModelFileWriterTest, EachTemplateLineKindWritesWhatItShould) {
  settings.setText(Coefficient::c1, ValueKind::Initial, "1.5e2");
  settings.setText(Coefficient::c4, ValueKind::Initial, "not checked");  // hidden in rb3
  // After '_', only letters A to X and Z act; Z writes the solver's option line. Trailing text
  // after a letter is ignored, a copied line keeps its spaces, empty lines are dropped, and a last
  // line without an end still gets CRLF.
  build(std::string("_\n_a\n_Y\n_0\n_ \n_[\n") +                         // write nothing
            "_Z and text\n_A and text\n_D\n_X\n#any text\n" +            // directives
            " #copied\n\n  trailing  \n*comment\n" +                     // copied, empty dropped
            "last line without end",
        "");
  EXPECT_EQ(output(),
            "option nlp=conopt;\r\n1.5e2\r\nnot checked\r\n1E6\r\n/ 1 * 0 /;\r\n"
            " #copied\r\n  trailing  \r\n*comment\r\nlast line without end\r\n");
}

TEST_F(ModelFileWriterTest, SettingLettersFollowThreeRunsOfEight) {
  std::string templateText;
  // Letters A to X, 24 in all: three runs of eight covering initial, lower and upper values for c1
  // to c4 then k1 to k4.
  for (char letter = 'A'; letter <= 'X'; ++letter) templateText += std::string("_") + letter + "\n";
  build(templateText, "");
  EXPECT_EQ(output(),
            "1E7\r\n-1E4\r\n1E4\r\n1E2\r\n1E2\r\n5E2\r\n1.5E2\r\n1E2\r\n"
            "-1E9\r\n-1E9\r\n-1E9\r\n-1E9\r\n-1E6\r\n-1E6\r\n-1E6\r\n-1E6\r\n"
            "1E19\r\n1E19\r\n1E19\r\n1E19\r\n1E6\r\n1E6\r\n1E6\r\n1E6\r\n");
}

TEST_F(ModelFileWriterTest, TheSelectedSolverWritesItsOptionLineAndLogLine) {
  const std::pair<SolverId, const char*> solvers[] = {{SolverId::Conopt, "option nlp=conopt;"},
                                                      {SolverId::Emp, "option nlp=emp;"},
                                                      {SolverId::Knitro, "option nlp=knitro;"},
                                                      {SolverId::Minos, "option nlp=minos;"},
                                                      {SolverId::Snop, "option nlp=snop;"}};
  for (const auto& [solver, optionLine] : solvers) {
    settings.solver = solver;
    log.events.clear();
    build("_Z\n", "");
    EXPECT_EQ(output(), std::string(optionLine) + "\r\n");
    // The solver's log line is fourth, after loaded, count and the consistency marker.
    EXPECT_EQ(log.events[3], solverInfo(solver).logLine);
  }
}

// Each bad value reaches a ConversionError carrying its exact text, including a line of spaces
// only.
TEST_F(ModelFileWriterTest, AValueThatIsNoNumberEndsTheBuildWithItsText) {
  for (const char* bad : {"1,5", "   ", "abc"}) {
    SCOPED_TRACE(bad);
    log.events.clear();
    writeInputs(kThreeDirectives, std::string("1\n2\n\n3\n") + bad + "\n\n5\n6\n");
    try {
      build();
      ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.text(), bad);
    }
    // The error comes before "All data successfully loaded.", so nothing is logged.
    EXPECT_TRUE(log.events.empty());
    // What was written before the bad line stays written.
    EXPECT_NE(output().find(line("1", " 3.00000000000000E+0000")), std::string::npos);
  }
}

TEST_F(ModelFileWriterTest, CancellingTheDialogChangesNothing) {
  writeBytes("MaxwellOut.gms", "previous model");
  // An empty dialog answer means the user cancelled: the old model file, the log and the
  // template's closed state all stay as they were.
  dialogs.dataFile.reset();
  writeBytes("template.gms", kThreeDirectives);
  build();
  EXPECT_EQ(dialogs.dataFileAsked, 1);
  EXPECT_EQ(output(), "previous model");
  EXPECT_TRUE(log.events.empty());
  EXPECT_FALSE(modelTemplate.isOpen());
}

TEST_F(ModelFileWriterTest, ASecondBuildReplacesTheModelFileWhole) {
  build(kThreeDirectives, "1\n2\n3\n\n4\n5\n6\n\n7\n8\n9\n");
  build(kThreeDirectives, "1\n\n2\n\n3\n");
  // The second build truncates the model file, so no lines of the longer first model remain.
  EXPECT_EQ(output(), "Set j\r\n/ 1 * 1 /;\r\nf\r\n" + line("1", " 1.00000000000000E+0000") +
                          "S\r\n" + line("1", " 2.00000000000000E+0000") + "D\r\n" +
                          line("1", " 3.00000000000000E+0000"));
}

// Codes by case: missing template 2, data path in a missing folder 3, data file that is the model
// file 32, model path that is a directory 5.
TEST_F(ModelFileWriterTest, FileFailuresStopBeforeAnyLogLineAndKeepTheOldModel) {
  writeInputs(kThreeDirectives, "1\n\n2\n\n3\n");
  writeBytes("MaxwellOut.gms", "previous model");

  modelTemplate.assign("missing.gms");
  EXPECT_EQ(fileErrorOfBuild(), 2);
  modelTemplate.assign("template.gms");

  dialogs.dataFile = "/no/such/folder/data.txt";
  EXPECT_EQ(fileErrorOfBuild(), 3);

  // The data file is the model file itself: refused, not emptied while it is read.
  dialogs.dataFile = (folder.path() / "MaxwellOut.gms").string();
  EXPECT_EQ(fileErrorOfBuild(), 32);
  EXPECT_EQ(output(), "previous model");

  std::filesystem::remove("MaxwellOut.gms");
  std::filesystem::create_directory("MaxwellOut.gms");
  dialogs.dataFile = (folder.path() / "data.txt").string();
  EXPECT_EQ(fileErrorOfBuild(), 5);

  EXPECT_TRUE(log.events.empty());
}

TEST_F(ModelFileWriterTest, TheTemplateIsReadFromItsFirstLineAfterAFailedBuild) {
  // The first build fails on "oops" and leaves the template open. The next build must still
  // restart from "first" rather than continue where the failure stopped.
  writeInputs("first\n@\n", "oops\n");
  EXPECT_THROW(build(), ConversionError);
  EXPECT_TRUE(modelTemplate.isOpen());
  writeBytes("data.txt", "1\n");
  build();
  EXPECT_EQ(output(), "first\r\n" + line("1", " 1.00000000000000E+0000"));
}

TEST_F(ModelFileWriterTest, TheTemplateIsOpenedUnderTheNameItHasAtTheBuild) {
  writeInputs("one\n", "");
  writeBytes("other.gms", "other\n");
  // The reassignment happens after the inputs are written; the build opens the template under the
  // name in effect when it runs.
  modelTemplate.assign("other.gms");
  build();
  EXPECT_EQ(output(), "other\r\n");
}

}  // namespace
}  // namespace tarvelin
