#include "engine/Fuzz.h"

#include <sstream>
#include <string_view>

#include "engine/Driver.h"

namespace tarvelin::engine {

int fuzzModelInput(const std::uint8_t* data, std::size_t size) {
  EngineOptions options;
  options.writeFiles = false;
  options.printSolverLog = false;
  options.maxIterations = 50;
  // Big sets are linear work, but a set of millions of labels outlasts the fuzzer's timeout
  // under the sanitizers; smaller limits keep the search on the paths that can break.
  options.limits.maxSetElements = 100'000;
  options.limits.maxSymbolValues = 1'000'000;
  std::ostringstream log;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  return runModelText("fuzz.gms", text, options, log).exitCode;
}

}  // namespace tarvelin::engine
