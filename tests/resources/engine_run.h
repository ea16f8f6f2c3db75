// Runs the built-in engine on a model file in the current folder and reads what it leaves.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace tarvelin::testsupport {

// Runs `${TARVELIN_STANDINS_DIR}/gams <modelFile>` in the current folder and waits for it.
ProcessResult runEngine(const std::string& modelFile);

// The solve summary lines of a listing: "**** SOLVER STATUS     1 Normal Completion" etc.
struct SolveSummary {
  std::optional<int> solverStatus;
  std::optional<int> modelStatus;
  std::optional<double> objective;
};
SolveSummary readSolveSummary(const std::filesystem::path& listing);

}  // namespace tarvelin::testsupport
