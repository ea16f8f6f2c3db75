/*
 * Builds the argument lines that start the modelling system, the plotting scripts and the batch
 * comparison.
 */
#include "run/CommandLines.h"

#include "model/ModelFileWriter.h"
#include "run/Standins.h"

namespace tarvelin {

std::string gamsParameters(bool closeWindow) {
  return std::string(closeWindow ? "/c" : "/k") + " gams " + kModelFileName;
}

std::string plotParameters() {
  return "/c matlab -r kresliVysledky -nodesktop -nosplash";
}

std::string responsesPlotParameters() {
  return "/c matlab -r timeResponses -nodesktop -nosplash";
}

std::vector<std::string> comparisonCommand(const SettingsView& settings,
                                           const std::string& dataFile) {
  std::vector<std::string> command{programFolder() + "/tarvelin-batch", "--compare", "--format",
                                   "json"};
  // Only the first selected solver is passed, since the loop breaks after it; with none selected,
  // no --solver is given.
  for (const SolverChoice& solver : kSolvers) {
    if (!settings.isSolverSelected(solver.id)) continue;
    command.insert(command.end(), {"--solver", std::string(solver.shortName)});
    break;
  }
  for (const CoefficientInfo& info : kCoefficients) {
    // Each coefficient adds three --set pairs, one per value kind 0 to 2, each joining a control
    // name to its settings text with =.
    for (int kind = 0; kind < 3; ++kind) {
      const auto k = static_cast<std::size_t>(kind);
      command.push_back("--set");
      command.push_back(std::string(info.control[k]) + "=" +
                        settings.coefficientText(info.id, static_cast<ValueKind>(kind)));
    }
  }
  command.push_back(dataFile);
  return command;
}

}  // namespace tarvelin
