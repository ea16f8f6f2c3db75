#include "run/Standins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace tarvelin {
namespace fs = std::filesystem;

std::string programFolder() {
  std::error_code error;
  // /proc/self/exe links to the running executable; when it cannot be read, the current folder is
  // used instead.
  const auto executable = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::current_path() : executable.parent_path()).string();
}

std::string standinsFolder() {
  const fs::path program = programFolder();
  std::error_code error;
  if (fs::is_directory(program / "standins", error)) return (program / "standins").string();
  return (program / TARVELIN_STANDINS_FROM_BIN).lexically_normal().string();
}

std::string sharedFilesFolder() {
  return (fs::path(programFolder()) / TARVELIN_SHARE_FROM_BIN).lexically_normal().string();
}

std::string pathWithStandins(const std::string& path, const std::string& folder) {
  // Joining onto an empty PATH would give ":folder", whose empty first entry findOnPath reads as
  // the current folder.
  if (path.empty()) return folder;
  return path + ":" + folder;
}

std::string findOnPath(const std::string& name, const std::string& path) {
  if (name.find('/') != std::string::npos) return name;
  const auto isExecutableFile = [](const std::string& candidate) {
    struct stat info {};
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
  };
  std::size_t start = 0;
  // The <= lets a trailing colon or an empty PATH yield one last empty entry; for example "a::b:"
  // tries a, ., b and . in turn.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

std::vector<std::string> childEnvironment(const std::string& standins) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    // Every PATH entry is dropped here; one rebuilt PATH is appended last, so an unset PATH yields
    // just the folder.
    if (std::strncmp(*entry, "PATH=", 5) != 0) result.emplace_back(*entry);
  }
  result.push_back("PATH=" + pathWithStandins(path ? path : "", standins));
  return result;
}

}  // namespace tarvelin
