// Whole files as bytes or lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvelin::testsupport {

// The file's bytes; "" when it cannot be read.
std::string readBytes(const std::filesystem::path& file);
// Replaces the file's bytes; throws when it cannot be written.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
// The file's lines without their line ends (CR LF or LF).
std::vector<std::string> readLines(const std::filesystem::path& file);

}  // namespace tarvelin::testsupport
