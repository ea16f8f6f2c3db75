/*
 * Exercises TextFile against real files in a temporary current folder: reading lines with their
 * line ends removed, writing through a buffer that reaches the disk only when it fills or on
 * close, and the numbered FileError codes for failed opens, sharing conflicts, a full disk and a
 * closed handle. fileErrorCodeOf turns a thrown FileError into its code, so each case compares a
 * number. A handle must be opened with openRead or createWrite before readLine, write or close,
 * and assign names another file for the next open.
 */
#include "model/TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "model/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace tarvelin {
namespace {

using testsupport::CurrentTempFolder;
using testsupport::readBytes;
using testsupport::writeBytes;

// Returns 0 when the operation ends without a FileError, so a test expecting a code also fails
// when nothing was thrown; any other exception passes straight through.
int fileErrorCodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const FileError& e) {
    return e.code();
  }
  return 0;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // every line read before the end of the file
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
  return os << c.name;
}

class ReadLinesTest : public ::testing::TestWithParam<ReadCase> {};

// Reads until eof turns true, then checks that reading past the end keeps returning empty texts
// instead of throwing, and that eof stays true.
TEST_P(ReadLinesTest, LinesThenEndOfFileThenEmptyTexts) {
  CurrentTempFolder folder;
  writeBytes("in.txt", GetParam().bytes);
  TextFile file("in.txt");
  file.openRead();
  std::vector<std::string> lines;
  while (!file.eof()) lines.push_back(file.readLine());
  EXPECT_EQ(lines, GetParam().lines);
  EXPECT_EQ(file.readLine(), "");
  EXPECT_EQ(file.readLine(), "");
  EXPECT_TRUE(file.eof());
  file.close();
}

// The 127 x's put the CR at byte 128 and the LF at byte 129, so the pair straddles a 128-byte
// boundary; a CR with no LF after it is dropped, and the byte the CtrlZ cases name ends the text
// even in the middle of a line.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLinesTest,
    ::testing::Values(ReadCase{"CrLf", "a\r\nb", {"a", "b"}},
                      ReadCase{"LfWithFinalLineEnd", "a\nb\n", {"a", "b"}},
                      ReadCase{"LoneCrIsDropped", "a\rb\n", {"ab"}}, ReadCase{"Empty", "", {}},
                      ReadCase{"CtrlZAfterLastLine", "a\r\n\x1a", {"a"}},
                      ReadCase{"CtrlZInsideALine",
                               std::string("ab\x1a"
                                           "cd\nef\n"),
                               {"ab"}},
                      ReadCase{"EmptyLinesKept", "\n\nx\n\n", {"", "", "x", ""}},
                      ReadCase{"CrCrLf", "a\r\r\nb", {"a", "b"}},
                      ReadCase{"BlanksKept", "  5  \r\n", {"  5  "}},
                      ReadCase{"EightBitBytesUnchanged", "\xe9\xff\x01\n", {"\xe9\xff\x01"}},
                      ReadCase{"LineLongerThanTheBuffer",
                               std::string(1000, 'x') + "\r\ny",
                               {std::string(1000, 'x'), "y"}},
                      ReadCase{"CrLfSplitAcrossBuffers",
                               std::string(127, 'x') + "\r\ny",
                               {std::string(127, 'x'), "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A second openRead on a handle that is already open starts over at the first line without any
// close in between.
TEST(TextFile, ReopeningStartsAgainAtTheFirstLine) {
  CurrentTempFolder folder;
  writeBytes("in.txt", "one\ntwo\n");
  TextFile file("in.txt");
  file.openRead();
  EXPECT_EQ(file.readLine(), "one");
  file.openRead();
  EXPECT_EQ(file.readLine(), "one");
  EXPECT_EQ(file.readLine(), "two");
}

TEST(TextFile, WritesThroughTheBufferWithCrLfLineEnds) {
  CurrentTempFolder folder;
  TextFile file("out.txt");
  file.createWrite();
  file.write("x");
  file.writeLineEnd();
  file.writeInteger(-42);
  file.write("   ");
  // The expected text has four blanks after -42: three from the write above and one that
  // writeValue puts before its digits.
  file.writeValue(1.5L);
  const std::string longText(300, 'y');
  // Longer than the buffer, so the buffer must fill and flush during this single write.
  file.write(longText);
  file.close();
  EXPECT_EQ(readBytes("out.txt"), "x\r\n-42    1.50000000000000E+0000" + longText);
}

// The buffer holds 127 bytes without touching the file; the 128th byte writes all 128 at once, and
// close writes the one byte left, 129 in all.
TEST(TextFile, BytesStayInTheBufferUntilItFillsOrCloses) {
  CurrentTempFolder folder;
  TextFile file("out.txt");
  file.createWrite();
  file.write(std::string(127, 'a'));
  EXPECT_EQ(readBytes("out.txt").size(), 0u);
  file.write("b");
  EXPECT_EQ(readBytes("out.txt").size(), 128u);
  file.write("c");
  file.close();
  EXPECT_EQ(readBytes("out.txt").size(), 129u);
}

// createWrite truncates: the older, longer contents leave no tail behind the three new bytes.
TEST(TextFile, CreateEmptiesAnExistingFile) {
  CurrentTempFolder folder;
  writeBytes("out.txt", "old contents that are longer");
  TextFile file("out.txt");
  file.createWrite();
  file.write("new");
  file.close();
  EXPECT_EQ(readBytes("out.txt"), "new");
}

// One handle is reused through assign; the cases show a missing file in an existing folder gives
// 2, a missing folder gives 3 for reading and writing, and a directory gives 5 either way.
TEST(TextFile, OpenFailuresCarryTheirCodeAndLeaveTheHandleClosed) {
  CurrentTempFolder folder;
  std::filesystem::create_directory("folder");
  TextFile file;
  const struct {
    const char* name;
    bool forWriting;
    int code;
  } cases[] = {
      {"missing.txt", false, 2},
      {"no-such-folder/missing.txt", false, 3},
      {"no-such-folder/out.txt", true, 3},
      {"folder", false, 5},
      {"folder", true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    file.assign(c.name);
    EXPECT_EQ(fileErrorCodeOf([&] { c.forWriting ? file.createWrite() : file.openRead(); }),
              c.code);
    EXPECT_FALSE(file.isOpen());
  }
  // A name one character over kMaxNameLength is refused with the same 3 as a missing folder.
  file.assign(std::string(TextFile::kMaxNameLength + 1, 'n'));
  EXPECT_EQ(fileErrorCodeOf([&] { file.openRead(); }), 3);
}

// A failed open leaves the handle closed even when it was open on another file before, so the
// earlier file is not left held.
TEST(TextFile, AFailedOpenClosesTheFileThatWasOpen) {
  CurrentTempFolder folder;
  writeBytes("a.txt", "a\n");
  TextFile file("a.txt");
  file.openRead();
  file.assign("missing.txt");
  EXPECT_EQ(fileErrorCodeOf([&] { file.openRead(); }), 2);
  EXPECT_FALSE(file.isOpen());
}

// A file open for reading cannot be created over, and one open for writing cannot be read:
// otherwise a data file that is also the output would be emptied while it is read.
TEST(TextFile, SharingConflictsAreIoError32AndDestroyNothing) {
  CurrentTempFolder folder;
  writeBytes("data.txt", "1\n2\n");
  TextFile reader("data.txt");
  reader.openRead();
  TextFile writer("data.txt");
  // The refused create must not truncate: the reader still gets its first line and the bytes on
  // disk are unchanged.
  EXPECT_EQ(fileErrorCodeOf([&] { writer.createWrite(); }), 32);
  EXPECT_FALSE(writer.isOpen());
  EXPECT_EQ(reader.readLine(), "1");
  EXPECT_EQ(readBytes("data.txt"), "1\n2\n");

  TextFile secondReader("data.txt");
  secondReader.openRead();  // readers share
  reader.close();
  secondReader.close();

  // With both readers closed the create succeeds and empties the file, so the reader reopened
  // after the writer closes is at eof at once; while the writer holds the file, openRead is
  // refused with 32.
  writer.createWrite();
  EXPECT_EQ(fileErrorCodeOf([&] { reader.openRead(); }), 32);
  writer.close();
  reader.openRead();
  EXPECT_TRUE(reader.eof());
}

// Writes to /dev/full fail with ENOSPC. The 128th byte triggers the flush, which throws while the
// handle stays open and the buffered bytes are dropped; close then fails on the single c byte, and
// a second close has nothing to write and succeeds.
TEST(TextFile, AFullDiskFailsTheWriteAndTheBufferIsDiscarded) {
  TextFile file("/dev/full");
  file.createWrite();
  file.write(std::string(127, 'a'));
  EXPECT_EQ(fileErrorCodeOf([&] { file.write("b"); }), 28);  // ENOSPC
  EXPECT_TRUE(file.isOpen());
  file.write("c");
  EXPECT_EQ(fileErrorCodeOf([&] { file.close(); }), 28);
  EXPECT_TRUE(file.isOpen());
  file.close();  // nothing left to write
  EXPECT_FALSE(file.isOpen());
}

// Never opened, this handle touches no file, so no temporary folder is needed; readLine, write and
// close each throw 103.
TEST(TextFile, OperationsOnAClosedHandleAreRefused) {
  TextFile file("x.txt");
  EXPECT_EQ(fileErrorCodeOf([&] { file.readLine(); }), 103);
  EXPECT_EQ(fileErrorCodeOf([&] { file.write("x"); }), 103);
  EXPECT_EQ(fileErrorCodeOf([&] { file.close(); }), 103);
}

}  // namespace
}  // namespace tarvelin
