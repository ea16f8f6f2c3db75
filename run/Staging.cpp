/*
 * Copies shipped files into a working folder while keeping a record there of each staged file's
 * checksum, so that a later staging can tell an untouched earlier copy from a user's edit.
 * stageSharedFiles lists and sorts the sources, loads the record, decides each file by comparing
 * checksums, and writes the whole record back at the end.
 */
#include "run/Staging.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <system_error>

#include "model/Errors.h"

namespace tarvelin {
namespace fs = std::filesystem;
namespace {

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Error("Cannot read \"" + file.string() + "\"");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FNV-1a, 64 bits: stable across builds, which std::hash is not required to be.
std::string checksum(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  }
  std::ostringstream text;
  text << std::hex << hash;
  return text.str();
}

// Each line is a checksum, a space, and the rest of the line as the name, so names with spaces
// survive. A duplicate name keeps its last checksum, and a missing record gives an empty map.
std::map<std::string, std::string> readRecord(const fs::path& file) {
  std::map<std::string, std::string> record;
  std::ifstream in(file);
  std::string name, sum;
  while (in >> sum && std::getline(in >> std::ws, name)) record[name] = sum;
  return record;
}

void writeRecord(const fs::path& file, const std::map<std::string, std::string>& record) {
  std::ofstream out(file, std::ios::trunc);
  for (const auto& [name, sum] : record) out << sum << ' ' << name << '\n';
  if (!out.flush()) throw Error("Cannot write \"" + file.string() + "\"");
}

void copyOver(const fs::path& source, const fs::path& target) {
  std::error_code error;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  if (error) {
    throw Error("Cannot copy \"" + source.string() + "\" to \"" + target.string() +
                "\": " + error.message());
  }
}

}  // namespace

StagingReport stageSharedFiles(const std::string& from, const std::string& to) {
  std::error_code error;
  if (!fs::is_directory(from, error)) {
    throw Error("The shipped files are missing: \"" + from + "\" is no folder");
  }
  fs::create_directories(to, error);
  if (error || !fs::is_directory(to)) {
    throw Error("Cannot make the working folder \"" + to + "\": " + error.message());
  }
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.is_regular_file()) sources.push_back(entry.path());
  }
  // Sorting puts each list in the report in file name order.
  std::sort(sources.begin(), sources.end());

  const fs::path recordFile = fs::path(to) / kStagingRecord;
  auto record = readRecord(recordFile);
  StagingReport report;
  for (const auto& source : sources) {
    const std::string name = source.filename().string();
    const fs::path target = fs::path(to) / name;
    const std::string shipped = checksum(readBytes(source));
    // Per file, for example with X recorded and Y shipped: a target holding Y is already current,
    // and one holding X is unchanged since staging and gets replaced. Any other content, or a name
    // the record does not list, is the user's.
    if (!fs::exists(target, error)) {
      copyOver(source, target);
      report.copied.push_back(name);
    } else {
      const std::string present = checksum(readBytes(target));
      if (present == shipped) {
        // Already the shipped version.
      } else if (record.count(name) && record[name] == present) {
        copyOver(source, target);
        report.updated.push_back(name);
      } else {
        report.kept.push_back(name);
        continue;  // the user's file: its record stays as it was
      }
    }
    // Copied, updated and already current files all record the shipped checksum.
    record[name] = shipped;
  }
  // The record is written only after every file is handled, so a copy error thrown earlier leaves
  // the old record as it was.
  writeRecord(recordFile, record);
  return report;
}

std::string menuWorkingFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw Error("No home folder (HOME is not set) for the working folder");
  return (fs::path(home) / "Tarvelin").string();
}

}  // namespace tarvelin
