// The `gams` program on small model files in a temporary folder: exit codes, the listing, the
// command line.
#include <gtest/gtest.h>

#include "tests/engine/EngineTestSupport.h"

namespace tarvelin::engine::test {
namespace {

const char* kSmallModel =
    "Variables x, z;\r\nx.l = 3;\r\nEquation e;\r\ne.. z =e= sqr(x - 2) + 1;\r\n"
    "Model m / all /;\r\noption nlp=minos;\r\nsolve m using nlp minimizing z;\r\n"
    "File r / 'output2.dat' /;\r\nput r;\r\nput x.l:0:6 /;\r\nputclose r;\r\n";

// Each test gets a fresh TempDir, so model files, listings and put files from one test are never
// seen by another.
class GamsProgram : public testing::Test {
 protected:
  // The program's folder comes from TARVELIN_STANDINS_DIR and is wrapped in single quotes. The
  // arguments are appended unquoted, so a string like "model.gms o=other.lst lo=0" reaches the
  // program as separate words. The tests read the result of runProgram as the exit code.
  int gams(const std::string& args) {
    std::string command = "'";
    command += requiredEnv("TARVELIN_STANDINS_DIR");
    command += "/gams' ";
    command += args;
    return runProgram(dir_.path(), command);
  }
  // The tests treat out.txt in the work folder as the program's console log, and attach it to
  // failing assertions.
  std::string output() const { return dir_.read("out.txt"); }
  TempDir dir_;
};

TEST_F(GamsProgram, NormalRunExitsZeroAndWritesListingAndPutFile) {
  dir_.write("model.gms", kSmallModel);
  // This is an ASSERT because every later check reads files that only a successful run writes.
  ASSERT_EQ(gams("model.gms"), 0) << output();
  EXPECT_EQ(dir_.read("output2.dat"), "2.000000\n");
  std::string listing = dir_.read("model.lst");
  EXPECT_NE(listing.find("**** SOLVER STATUS     1 Normal Completion"), std::string::npos);
  EXPECT_NE(listing.find("**** MODEL STATUS      2 Locally Optimal"), std::string::npos);
  EXPECT_NE(listing.find("**** OBJECTIVE VALUE   1.000000000000000E+00"), std::string::npos);
  // The listing echoes each source line after its line number, right-aligned in six columns and
  // followed by two spaces.
  EXPECT_NE(listing.find("     7  solve m using nlp minimizing z;"), std::string::npos);
  std::string log = output();
  EXPECT_NE(log.find("--- Starting compilation"), std::string::npos);
  EXPECT_NE(log.find("--- Starting execution"), std::string::npos);
  // The model asks for MINOS through option nlp=minos, so the console must say which method ran
  // instead.
  EXPECT_NE(log.find("this engine has no MINOS, so the engine's trust-region least-squares method "
                     "solves the model instead"),
            std::string::npos);
  EXPECT_NE(log.find("*** Status: Normal completion"), std::string::npos);
  // The console says what runs and where the results are; the detail is the listing's.
  EXPECT_NE(log.find("--- Putfile r "), std::string::npos) << log;
  EXPECT_NE(log.find("output2.dat\n"), std::string::npos) << log;
  EXPECT_NE(log.find("--- Listing "), std::string::npos) << log;
  // The iteration table and the model status go to the listing only; the last check below confirms
  // the table is there.
  EXPECT_EQ(log.find("  iter  evals"), std::string::npos) << log;
  EXPECT_EQ(log.find("**** MODEL STATUS"), std::string::npos) << log;
  EXPECT_NE(listing.find("  iter  evals   sum of squares"), std::string::npos) << listing;
}

TEST_F(GamsProgram, ExtensionMayBeLeftOff) {
  dir_.write("model.gms", kSmallModel);
  // "model" with no extension is expected to find model.gms, as the put file output2.dat shows.
  EXPECT_EQ(gams("model"), 0) << output();
  EXPECT_EQ(dir_.read("output2.dat"), "2.000000\n");
}

TEST_F(GamsProgram, CompilationErrorExitsTwo) {
  dir_.write("bad.gms", "Scalar a;\na = b;\n");
  EXPECT_EQ(gams("bad.gms"), 2);
  // A compile error is reported as file:line: message, then the source line, then a caret under
  // the column. Here the caret sits after four spaces, under the b of "a = b;".
  EXPECT_NE(output().find("bad.gms:2: unknown symbol 'b'\na = b;\n    ^ near here\n"),
            std::string::npos)
      << output();
  // The listing repeats the error under the echoed line, marked with ****.
  EXPECT_NE(dir_.read("bad.lst").find("****      ^ unknown symbol 'b'"), std::string::npos);
}

TEST_F(GamsProgram, ExecutionErrorExitsThree) {
  // The loop runs for j = 1 and aborts at j = 2, so the message names the loop index value that
  // was current.
  dir_.write("abort.gms", "Set j / 1 * 3 /;\nloop(j, abort$(ord(j) = 2) 'zero value';);\n");
  EXPECT_EQ(gams("abort.gms"), 3);
  EXPECT_NE(output().find("abort.gms:2: abort: zero value (while j = 2)"), std::string::npos)
      << output();
  EXPECT_NE(dir_.read("abort.lst").find("**** abort: zero value (while j = 2) (line 2)"),
            std::string::npos);
}

TEST_F(GamsProgram, MissingModelFile) {
  // A missing model file shares exit code 2 with compilation errors.
  EXPECT_EQ(gams("nothere.gms"), 2);
  EXPECT_NE(output().find("Could not open the model file 'nothere.gms'"), std::string::npos);
}

TEST_F(GamsProgram, ListingOption) {
  dir_.write("model.gms", kSmallModel);
  // o= renames the listing and lo=0 silences the console, which is why the log must be empty.
  EXPECT_EQ(gams("model.gms o=other.lst lo=0"), 0) << output();
  EXPECT_NE(dir_.read("other.lst").find("S O L V E      S U M M A R Y"), std::string::npos);
  EXPECT_EQ(output(), "");
}

// Three solves of one model: the console names the method once, and hears of a solve again
// only when it ends without an optimum. The listing leaves out the lines between $offListing
// and $onListing, and with option solprint = off each solve's summary but no solution listing.
TEST_F(GamsProgram, RepeatedSolvesKeepTheConsoleShortAndTheListingFocused) {
  dir_.write("repeat.gms",
             "$offListing\nSet i / 1 * 3 /;\nParameter y(i) / 1 2.5, 2 2.6, 3 2.7 /;\n"
             "$onListing\nVariables a, z;\nEquation e;\ne.. z =e= sum(i, sqr(y(i) - exp(a)));\n"
             "Model m / e /;\noption solprint = off;\nsolve m using nlp minimizing z;\n"
             "a.l = 0;\nsolve m using nlp minimizing z;\n"
             "a.l = 5;\nm.iterlim = 1;\nsolve m using nlp minimizing z;\n");
  ASSERT_EQ(gams("repeat.gms"), 0) << output();
  const std::string log = output();
  const std::string method = "repeat.gms(10) m: no NLP solver named;";
  ASSERT_NE(log.find(method), std::string::npos) << log;
  // Searching again from one past the first match must find nothing, so the note appears exactly
  // once.
  EXPECT_EQ(log.find(method, log.find(method) + 1), std::string::npos) << log;
  // The third solve starts from a.l = 5 with m.iterlim = 1 and stops at the limit. Its status is
  // 7, not an optimum, so it is reported on the console.
  EXPECT_NE(log.find("repeat.gms(15) m: model status 7 Feasible Solution: the iteration limit of "
                     "1 stopped the solve"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("repeat.gms(12) m: model status"), std::string::npos) << log;

  const std::string listing = dir_.read("repeat.lst");
  // The directive lines themselves are listed and the numbering keeps counting through the hidden
  // lines, so the next listed line is number 5.
  EXPECT_NE(listing.find("     1  $offListing"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Parameter y(i)"), std::string::npos) << listing;
  EXPECT_NE(listing.find("     4  $onListing"), std::string::npos) << listing;
  EXPECT_NE(listing.find("     5  Variables a, z;"), std::string::npos) << listing;
  std::size_t summaries = 0;
  // Each search starts one past the previous match, so every "S O L V E" heading is counted once.
  for (std::size_t at = listing.find("S O L V E"); at != std::string::npos;
       at = listing.find("S O L V E", at + 1)) {
    ++summaries;
  }
  // solprint = off still leaves one summary per solve, but no "---- VAR" solution block.
  EXPECT_EQ(summaries, 3u) << listing;
  EXPECT_EQ(listing.find("---- VAR a"), std::string::npos) << listing;
}

// An error on a line that the listing leaves out still shows that line, under which it stands.
TEST_F(GamsProgram, AnErrorShowsItsLineWhereTheListingIsOff) {
  dir_.write("hidden.gms", "$offListing\nScalar a;\na = b;\n$onListing\n");
  EXPECT_EQ(gams("hidden.gms"), 2);
  const std::string listing = dir_.read("hidden.lst");
  EXPECT_NE(listing.find("     3  a = b;"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Scalar a;"), std::string::npos) << listing;
}

TEST_F(GamsProgram, UnsupportedOptionIsRefused) {
  dir_.write("model.gms", kSmallModel);
  // An unsupported option ends the run with exit code 6 before the model runs, so output2.dat is
  // never written and reads back empty.
  EXPECT_EQ(gams("model.gms pw=80"), 6);
  EXPECT_NE(output().find("option 'pw' is not supported"), std::string::npos) << output();
  EXPECT_EQ(dir_.read("output2.dat"), "");
}

TEST_F(GamsProgram, HelpAndVersionSayWhatTheEngineIs) {
  EXPECT_EQ(gams("--help"), 0);
  EXPECT_NE(output().find("Tarvelin's built-in modelling engine"), std::string::npos) << output();
  EXPECT_NE(output().find("Ipopt"), std::string::npos);
  EXPECT_NE(output().find("It is not GAMS"), std::string::npos);
  EXPECT_EQ(gams("--version"), 0);
  EXPECT_NE(output().find("Tarvelin built-in modelling engine"), std::string::npos);
  EXPECT_NE(output().find("Ipopt"), std::string::npos);
}

TEST(ListingName, DropsFolderAndExtension) {
  // The folder and only the last ".gms" are dropped: "model.v2.gms" keeps ".v2". A name without an
  // extension gets ".lst" appended.
  EXPECT_EQ(listingNameFor("MaxwellOut.gms"), "MaxwellOut.lst");
  EXPECT_EQ(listingNameFor("/tmp/x/model.v2.gms"), "model.v2.lst");
  EXPECT_EQ(listingNameFor("plain"), "plain.lst");
}

}  // namespace
}  // namespace tarvelin::engine::test
