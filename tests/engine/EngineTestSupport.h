#pragma once
// Helpers for the engine tests: runs of model text with put files kept in memory, and the
// numbers of a text; folders, files and processes come from tests/support.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Driver.h"
#include "tests/support/Environment.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::engine::test {

// Runs model text without touching the disk; "test.gms" names it in messages.
EngineResult runText(const std::string& text);

// The text a run wrote to a put file ("" when the file was never written).
std::string putText(const EngineResult& result, const std::string& path);

// The shared test support under the names these tests use.
using TempDir = testsupport::TempFolder;
using testsupport::requiredEnv;
using testsupport::runProgram;

// The numbers in a text, in order (put output, a listing line).
std::vector<double> numbers(const std::string& text);

}  // namespace tarvelin::engine::test
