// Temporary folders for tests: real files, since the program's rules are about real bytes.
#pragma once

#include <filesystem>
#include <string>

namespace tarvelin::testsupport {

// A fresh empty folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes or reads a file of the folder by its name.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A temporary folder that is the process's current folder for the life of the object, since
// the program names its files relative to the current folder.
class CurrentTempFolder : public TempFolder {
 public:
  CurrentTempFolder();
  ~CurrentTempFolder();

 private:
  std::filesystem::path previous_;
};

}  // namespace tarvelin::testsupport
