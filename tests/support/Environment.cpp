/*
 * Reads the variables that ctest is expected to set, failing the test when one is missing or
 * empty. It also builds environment lists for child processes from this process's environ, without
 * changing environ itself.
 */
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

extern char** environ;

namespace tarvelin::testsupport {

std::string requiredEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    ADD_FAILURE() << name << " is not set: run the tests through ctest";
    return "";
  }
  return value;
}

std::filesystem::path requiredEnvPath(const char* name) {
  return requiredEnv(name);
}

std::vector<std::string> environmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The name is the text before the first '='. Changed and removed names are both dropped here;
    // only the ones with values are added back below.
    const std::string name = text.substr(0, text.find('='));
    if (changes.count(name) == 0) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

}  // namespace tarvelin::testsupport
