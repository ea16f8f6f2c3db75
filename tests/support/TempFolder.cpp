/*
 * Creates a uniquely named empty folder under the system temporary folder, reads and writes its
 * files by name, and removes it with its contents on destruction; the derived class also makes it
 * the current folder and restores the earlier one when it goes.
 */
#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tests/support/Files.h"

namespace tarvelin::testsupport {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so pattern then holds the created
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Errors are swallowed so that the destructor cannot throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = path_ / name;
  writeBytes(file, bytes);
  return file;
}

std::string TempFolder::read(const std::string& name) const {
  return readBytes(path_ / name);
}

// The earlier folder is captured before the body changes it.
CurrentTempFolder::CurrentTempFolder() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path());
}

CurrentTempFolder::~CurrentTempFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace tarvelin::testsupport
