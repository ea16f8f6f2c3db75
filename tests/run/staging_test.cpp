// Staging the shipped files into a working folder: new files come in, files the user changed
// stay as they are, files still as staged follow a newer shipped version.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "model/Errors.h"
#include "run/Staging.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace tarvelin {
namespace {

using testsupport::readBytes;
using testsupport::TempFolder;
using testsupport::writeBytes;
using Names = std::vector<std::string>;

class StagingTest : public ::testing::Test {
 protected:
  // Each test starts with two shipped files and no working folder, so the first staging must
  // create that folder.
  StagingTest() {
    std::filesystem::create_directories(shipped());
    writeBytes(shipped() / "Maxwell3.gms", "template\n");
    writeBytes(shipped() / "maxwell3.txt", "1\n\n2\n\n3\n");
  }
  std::filesystem::path shipped() const { return temp_.path() / "share"; }
  // The space in the name checks that staging handles paths with spaces.
  std::filesystem::path work() const { return temp_.path() / "work folder"; }
  StagingReport stage() const { return stageSharedFiles(shipped().string(), work().string()); }

  TempFolder temp_;
};

TEST_F(StagingTest, FillsAMissingFolderWithEveryShippedFile) {
  const auto report = stage();
  EXPECT_EQ(report.copied, (Names{"Maxwell3.gms", "maxwell3.txt"}));
  EXPECT_EQ(readBytes(work() / "Maxwell3.gms"), "template\n");
  EXPECT_EQ(readBytes(work() / "maxwell3.txt"), "1\n\n2\n\n3\n");
}

TEST_F(StagingTest, AgainChangesNothing) {
  stage();
  const auto report = stage();
  // A second staging with nothing changed reports nothing copied, updated or kept.
  EXPECT_TRUE(report.copied.empty() && report.updated.empty() && report.kept.empty());
}

TEST_F(StagingTest, NeverOverwritesAFileTheUserChanged) {
  stage();
  writeBytes(work() / "Maxwell3.gms", "my own model\n");
  writeBytes(shipped() / "Maxwell3.gms", "template, second version\n");
  // Two rounds show that the file is reported as kept every time. A newer shipped version does not
  // make the user's file count as staged.
  for (int round = 0; round < 2; ++round) {
    const auto report = stage();
    EXPECT_EQ(report.kept, Names{"Maxwell3.gms"});
    EXPECT_EQ(readBytes(work() / "Maxwell3.gms"), "my own model\n");
  }
}

TEST_F(StagingTest, KeepsAFileThatWasThereBeforeStaging) {
  std::filesystem::create_directories(work());
  // A file that is already in the working folder before the first staging counts as the user's.
  writeBytes(work() / "maxwell3.txt", "measured by me\n");
  const auto report = stage();
  EXPECT_EQ(report.kept, Names{"maxwell3.txt"});
  EXPECT_EQ(readBytes(work() / "maxwell3.txt"), "measured by me\n");
}

TEST_F(StagingTest, UpdatesAFileStillAsStaged) {
  stage();
  writeBytes(shipped() / "Maxwell3.gms", "template, second version\n");
  const auto report = stage();
  EXPECT_EQ(report.updated, Names{"Maxwell3.gms"});
  EXPECT_EQ(readBytes(work() / "Maxwell3.gms"), "template, second version\n");
  // The user's later change is still recognised as theirs.
  writeBytes(work() / "Maxwell3.gms", "mine\n");
  // After the update, "as staged" means the second version, so the user's edit is detected against
  // that version and not against the first.
  writeBytes(shipped() / "Maxwell3.gms", "template, third version\n");
  EXPECT_EQ(stage().kept, Names{"Maxwell3.gms"});
}

TEST_F(StagingTest, MissingShippedFilesAreAnError) {
  std::filesystem::remove_all(shipped());
  EXPECT_THROW(stage(), Error);
  // A failed staging leaves no working folder behind.
  EXPECT_FALSE(std::filesystem::exists(work()));
}

TEST(MenuWorkingFolder, IsTarvelinInTheHomeFolder) {
  // HOME is saved here and put back at the end, since setenv changes it for the whole test
  // process.
  const char* saved = std::getenv("HOME");
  const std::string home = saved ? saved : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(menuWorkingFolder(), "/home/someone/Tarvelin");
  ::setenv("HOME", "", 1);
  // An empty HOME is refused in the same way as an unset one.
  EXPECT_THROW(menuWorkingFolder(), Error);
  ::unsetenv("HOME");
  EXPECT_THROW(menuWorkingFolder(), Error);
  // When HOME was unset to begin with, the unsetenv above has already restored that state.
  if (saved) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace tarvelin
