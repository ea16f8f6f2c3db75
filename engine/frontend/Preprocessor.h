#pragma once
// The dollar control lines of a model file, applied before the lexer runs:
//   $set / $setGlobal / $setLocal NAME text, $drop NAME    compile-time names
//   %NAME%                                                  replaced by its text on every line
//   $if [not] set NAME | exist FILE | A == B  line-rest     ($ifi compares without case)
//   $include FILE   (also $batInclude without arguments)    relative to the including file
//   $eolCom XX, $onEolCom ("!!"), $offEolCom                end-of-line comments
//   $offListing / $onListing                                the listing leaves lines out
//   $macro NAME(A, B) BODY                                  calls replaced by the body
//   $onText ... $offText, $title, $onEmpty and other listing options (no effect)
//   $onExternalInput / $offExternalInput (and Output)       annotations, no effect
//   $abort text, $exit
// Anything else that changes the model ($gdxIn, $onEcho, ...) is refused here, with
// its name and "not supported by this engine".
//
// The result keeps one output line per input line, so that positions stay valid: directive
// lines stay as written (the lexer skips "$" lines), a "$if" whose rest is a statement keeps
// that statement in its columns, and an included file's lines come in place of the $include.
#include <string>
#include <string_view>
#include <vector>

#include "engine/frontend/Source.h"

namespace tarvelin::engine {

struct Preprocessed {
  std::string text;
  std::vector<LineOrigin> origins;  // one per output line
  std::vector<Diagnostic> errors;   // positions are output lines
  // One per output line: whether $onDotL is in force there (a variable named without an
  // attribute outside equations means its level).
  std::vector<char> dotL;
  // One per output line: whether the listing echoes it ($offListing .. $onListing hide lines,
  // such as long data lists).
  std::vector<char> listed;
};

// `fileName` names the top file; includes are read relative to its folder.
Preprocessed preprocess(const std::string& fileName, std::string_view text);

}  // namespace tarvelin::engine
