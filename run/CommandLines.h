// The parameter lines of the command interpreter for the optimization run and the plots.
#pragma once

#include <string>
#include <vector>

#include "model/Settings.h"

namespace tarvelin {

// "/c gams MaxwellOut.gms" when the window closes afterwards, else "/k gams MaxwellOut.gms".
std::string gamsParameters(bool closeWindow);

// "/c matlab -r kresliVysledky -nodesktop -nosplash".
std::string plotParameters();

// "/c matlab -r timeResponses -nodesktop -nosplash": the time responses' picture.
std::string responsesPlotParameters();

// The comparison of the variants as the window starts it: tarvelin-batch beside this program,
// with --compare --format json, the solver and every coefficient text of `settings`, and the
// data file. The program first, then its arguments.
std::vector<std::string> comparisonCommand(const SettingsView& settings,
                                           const std::string& dataFile);

}  // namespace tarvelin
