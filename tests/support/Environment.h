// The environment: the folders ctest names for every test, and environments for children.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvelin::testsupport {

// A variable that ctest sets for every test (TARVELIN_STANDINS_DIR and the like); fails the
// test and gives "" when it is missing.
std::string requiredEnv(const char* name);
std::filesystem::path requiredEnvPath(const char* name);

// This process's environment with `changes` applied: a value sets the variable, std::nullopt
// removes it. For a child process; this process's own environment stays as it is.
std::vector<std::string> environmentWith(
    const std::map<std::string, std::optional<std::string>>& changes = {});

}  // namespace tarvelin::testsupport
