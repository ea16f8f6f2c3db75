#pragma once
// Splits a model file into tokens, after the preprocessor (Preprocessor.h) has applied its
// dollar control lines. Comment lines ("*" in column 1), $ontext/$offtext blocks and dollar
// control lines produce no tokens. "[ ]" and "{ }" are parentheses.
#include <vector>

#include "engine/frontend/Source.h"
#include "engine/frontend/Token.h"

namespace tarvelin::engine {

struct LexResult {
  std::vector<Token> tokens;  // always ends with an End token
  std::vector<Diagnostic> errors;
};

LexResult lex(const SourceFile& source);

}  // namespace tarvelin::engine
