// The fitted chain written for other programs: a Modelica model, a MATLAB/Octave script that
// builds the transfer function K, the Prony series of the relaxation function and the time
// responses as CSV.
#pragma once

#include <string>
#include <vector>

#include "model/FitReport.h"
#include "model/TimeResponses.h"

namespace tarvelin {

inline constexpr const char* kTransferFunctionScript = "stiffnessTransferFunction.m";
inline constexpr const char* kPronyFile = "prony.csv";
inline constexpr const char* kResponsesFile = "responses.csv";

// "Maxwell3Fitted": the Modelica model's name, and with ".mo" its file's.
std::string modelicaModelName(VariantId variant);

// The model of `report`'s chain from Modelica.Mechanics.Rotational components between
// flange_a and flange_b, its documentation holding the 95% intervals. `dataFile` is named in it.
std::string modelicaModel(const FitReport& report, const std::string& dataFile);
// A script that leaves K = tf(...) in the workspace, from twist [rad] to torque [Nm].
std::string transferFunctionScript(const FitReport& report, const std::string& dataFile);
// The Prony series of the relaxation function as CSV, or for the Kelvin chain the one line
// that says why it has none.
std::string pronySeriesCsv(const RheologicalChain& chain);
// time, relaxation torque and creep twist on the axis; an empty field where a response does
// not exist.
std::string timeResponsesCsv(const ChainTimeResponses& responses, const std::vector<double>& axis);

// Writes the four files into `folder` (created where missing) and gives their names, in the
// order written. Throws Error when the folder cannot be made, FileError when a file cannot be
// written.
std::vector<std::string> writeChainExport(const FitReport& report, const std::string& dataFile,
                                          const std::string& folder);

}  // namespace tarvelin
