#pragma once
// A compiled model file: its source, symbols with their declared data, and the statements to run.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frontend/Ast.h"
#include "engine/frontend/Source.h"
#include "engine/frontend/Symbols.h"

namespace tarvelin::engine {

// Sizes past which a declaration is a compilation error, so that "/ 1 * 999999999999 /" is an
// error, not an exhausted machine.
struct CompileLimits {
  long long maxSetElements = 10'000'000;
  long long maxSymbolValues = 50'000'000;  // the product of an indexed symbol's sets' sizes
};

struct Program {
  Program(SourceFile file, CompileLimits compileLimits)
      : source(std::move(file)), limits(compileLimits) {}
  SourceFile source;
  CompileLimits limits;
  SymbolTable symbols;
  std::vector<std::unique_ptr<Stmt>> statements;
  std::vector<Diagnostic> errors;  // compilation errors, in source order
  bool usesRandom = false;         // uniform() or normal() appear
  std::vector<char> dotL;          // by source line (from 1 at [0]): $onDotL in force
  bool dotLAt(int line) const {
    return line >= 1 && static_cast<std::size_t>(line) <= dotL.size() &&
           dotL[static_cast<std::size_t>(line) - 1] != 0;
  }
};

// What a solve does with a model type: "" for nlp, how the type was relaxed or taken as an
// NLP, or nullptr when the engine cannot solve that type.
const char* modelTypeNote(const std::string& lowerType);

// Lexes, parses and checks. Errors do not throw; they are collected in Program::errors.
std::unique_ptr<Program> compileProgram(const SourceFile& source, CompileLimits limits = {});

}  // namespace tarvelin::engine
