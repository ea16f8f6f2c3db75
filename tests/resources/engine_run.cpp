/*
 * Starts the gams program in the folder named by TARVELIN_STANDINS_DIR on a model file, in the
 * current folder and with the environment environmentWith builds, and reads a listing's
 * solve-summary lines into optional numbers.
 */
#include "tests/resources/engine_run.h"

#include "tests/support/Environment.h"

namespace tarvelin::testsupport {
namespace {

std::optional<std::string> afterPrefix(const std::string& line, const std::string& prefix) {
  if (line.rfind(prefix, 0) != 0) return std::nullopt;
  return line.substr(prefix.size());
}

}  // namespace

ProcessResult runEngine(const std::string& modelFile) {
  const std::string program = requiredEnv("TARVELIN_STANDINS_DIR") + "/gams";
  return runProcess({program, modelFile}, std::filesystem::current_path(), environmentWith());
}

// A later summary line overwrites an earlier one, so a listing with several solves yields the last
// one's values; stoi reads the leading number, "     1 Normal Completion" giving 1, and a line
// that never appears leaves its field empty.
SolveSummary readSolveSummary(const std::filesystem::path& listing) {
  SolveSummary summary;
  for (const auto& line : readLines(listing)) {
    if (auto rest = afterPrefix(line, "**** SOLVER STATUS")) {
      summary.solverStatus = std::stoi(*rest);
    } else if (auto rest = afterPrefix(line, "**** MODEL STATUS")) {
      summary.modelStatus = std::stoi(*rest);
    } else if (auto rest = afterPrefix(line, "**** OBJECTIVE VALUE")) {
      summary.objective = std::stod(*rest);
    }
  }
  return summary;
}

}  // namespace tarvelin::testsupport
