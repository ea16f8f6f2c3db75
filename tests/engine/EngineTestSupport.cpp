/*
 * Runs model text for the engine tests without writing files or printing the solver log, and reads
 * back the text of one put file and the numbers in a text.
 */
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace tarvelin::engine::test {

EngineResult runText(const std::string& text) {
  EngineOptions options;
  options.writeFiles = false;
  options.printSolverLog = false;
  std::ostringstream log;
  return runModelText("test.gms", text, options, log);
}

std::string putText(const EngineResult& result, const std::string& path) {
  for (const auto& [name, text] : result.putFiles) {
    if (name == path) return text;
  }
  return "";
}

std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

}  // namespace tarvelin::engine::test
