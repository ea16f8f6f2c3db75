/*
 * Reads and writes whole files in binary mode, so line ends pass through as they are; only
 * readLines drops a trailing CR.
 */
#include "tests/support/Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tarvelin::testsupport {

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // flush fails when the file could not be opened or written, and that failure is turned into an
  // exception.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tarvelin::testsupport
