// Where Tarvelin's own stand-ins for outside programs (gams, matlab) and its shared files live,
// and how a started command finds the stand-ins: at the END of its PATH, so that real installed
// programs win. Both folders are found from the running program's own location, in the build
// tree and in an installed layout alike.
#pragma once

#include <string>
#include <vector>

namespace tarvelin {

// The folder that holds the running executable.
std::string programFolder();

// The stand-ins: "standins" beside the program (the build tree), else the installed
// libexec/tarvelin relative to the program's bin/.
std::string standinsFolder();

// The shipped templates, schema pictures, plotting script and samples: share/tarvelin
// relative to the program's bin/, in the build tree as installed.
std::string sharedFilesFolder();

// PATH with the folder appended (an empty PATH gives just the folder).
std::string pathWithStandins(const std::string& path, const std::string& folder);

// The program NAME as a search of the colon-separated PATH finds it (an empty entry is the
// current folder); a NAME with a "/" is taken as it is. Empty when nothing is found.
std::string findOnPath(const std::string& name, const std::string& path);

// The environment a started command gets: this process's environment with the stand-ins
// folder at the end of its PATH. This process's own environment is left as it is.
std::vector<std::string> childEnvironment(const std::string& standins);

}  // namespace tarvelin
