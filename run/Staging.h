// Filling a working folder with the shipped files (templates, schema pictures, plotting script,
// samples), and the program's own working folder for a start from the desktop menu.
#pragma once

#include <string>
#include <vector>

namespace tarvelin {

struct StagingReport {
  std::vector<std::string> copied;   // new in the folder
  std::vector<std::string> updated;  // replaced by a newer shipped version; never changed here
  std::vector<std::string> kept;     // changed by the user since it was staged: left alone
};

// The record of what was staged, in the working folder: a file name and a checksum a line.
inline constexpr const char* kStagingRecord = ".tarvelin-staged";

// Copies every regular file of `from` into `to` (created when missing). A file already in `to`
// is replaced only when it is still exactly what an earlier staging put there; a file the user
// changed, or one that staging did not put there, is never overwritten. Throws Error when `from`
// is no folder or a copy fails.
StagingReport stageSharedFiles(const std::string& from, const std::string& to);

// The working folder of a start from the menu: "Tarvelin" in the home folder ($HOME).
// Throws Error when HOME is unset or empty.
std::string menuWorkingFolder();

}  // namespace tarvelin
