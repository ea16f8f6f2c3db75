// The command line of the `gams` program: `gams FILE [key=value ...]`.
#include <cctype>
#include <iostream>

#include "engine/Driver.h"

namespace tarvelin::engine {
namespace {

// Printed by --help and also after the missing-file error, so a bare `gams` shows the usage on the
// error stream.
const char* kUsage =
    "Usage: gams FILE [key=value ...]\n"
    "\n"
    "Tarvelin's built-in modelling engine. It runs a model file written in the subset of the\n"
    "GAMS language that Tarvelin's model templates use, solves the nonlinear program, and\n"
    "writes the put files and the listing FILE.lst. A least-squares model (the objective a\n"
    "sum of squares, bounds only) is solved by a trust-region reflective least-squares method,\n"
    "every other model by Ipopt; \"option nlp = ipopt;\" asks for Ipopt always. It is not GAMS:\n"
    "where GAMS is installed, that one comes first on the PATH and runs instead.\n"
    "\n"
    "FILE      the model file; \".gms\" may be left off\n"
    "Options (key=value, case-insensitive):\n"
    "  o=PATH    write the listing to PATH instead of FILE.lst (also: output=PATH)\n"
    "  lo=N      log option: 0 no console log, 3 the console log (the default; also 1, 2, 4)\n"
    "\n"
    "Exit codes: 0 normal completion, 2 compilation error, 3 execution error,\n"
    "            6 command-line error.\n";

const char* kVersion =
    "Tarvelin built-in modelling engine 0.2 (GAMS language subset; least squares: trust-region "
    "reflective method; NLP solver: Ipopt 3.11)\n";

// Each char goes through unsigned char first, because std::tolower given a negative char value
// (bytes above 127) is undefined.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// overflow returns the character it was given, not EOF, so every write counts as a success and a
// stream over this buffer never sets badbit while the text is dropped.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

}  // namespace

// Arguments are read left to right and the first problem returns at once, so in `gams m x=1
// --help` the bad x=1 ends the run with 6 before --help is seen. Help or version ends with 0
// without running anything.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file;
  EngineOptions options;
  bool quiet = false;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "/?") {
      out << kUsage;
      return kExitNormal;
    }
    if (arg == "--version" || arg == "-v") {
      out << kVersion;
      return kExitNormal;
    }
    std::size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      // A second bare word, or one starting with '-' that is not a known switch, is rejected.
      if (!file.empty() || (!arg.empty() && arg[0] == '-')) {
        err << "gams: unexpected argument '" << arg << "' (see gams --help)\n";
        return kExitParameterError;
      }
      file = arg;
      continue;
    }
    // Only the key is lowered and stripped of leading dashes, so "-O=out.lst" and
    // "--output=out.lst" both set the listing path while the value keeps its case. "=x" leaves an
    // empty key and falls to the unsupported branch.
    std::string key = lower(arg.substr(0, eq));
    while (!key.empty() && key[0] == '-') key.erase(0, 1);
    std::string value = arg.substr(eq + 1);
    if (key == "o" || key == "output") {
      options.listingPath = value;
    } else if (key == "lo" || key == "logoption") {
      if (value != "0" && value != "1" && value != "2" && value != "3" && value != "4") {
        err << "gams: option lo takes 0 to 4, not '" << value << "'\n";
        return kExitParameterError;
      }
      // Only lo=0 silences the run; 1, 2 and 4 are accepted and act like 3.
      quiet = value == "0";
    } else {
      err << "gams: option '" << arg.substr(0, eq)
          << "' is not supported by Tarvelin's built-in engine (it accepts o= and lo=)\n";
      return kExitParameterError;
    }
  }
  if (file.empty()) {
    err << "gams: no model file given\n" << kUsage;
    return kExitParameterError;
  }
  // The silent stream lives on this frame and is used only for the runModelFile call below.
  NullBuffer nothing;
  std::ostream silent(&nothing);
  options.printSolverLog = !quiet;
  EngineResult result = runModelFile(file, options, quiet ? silent : out);
  // With the console log dropped, the first error is still written to err so a quiet run does not
  // fail without a word.
  if (quiet && !result.error.empty()) err << result.error << "\n";
  return result.exitCode;
}

}  // namespace tarvelin::engine
