#pragma once
// $macro NAME(A, B) BODY: from the next line on, NAME(x, y) is replaced by BODY with the words
// A and B replaced by x and y (whole words, in any case); NAME without arguments stands for its
// body alone. A body may use macros defined before it is expanded.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::engine {

class MacroTable {
 public:
  // The text after "$macro". Returns an error message, or "" when the macro is defined.
  std::string define(std::string_view text);
  // The line with every macro call replaced; `error` gets a message when a call is malformed.
  std::string expand(std::string line, std::string& error) const;
  bool empty() const { return macros_.empty(); }

 private:
  struct Macro {
    std::vector<std::string> params;  // lower case
    std::string body;
  };
  std::string expandDepth(std::string_view line, int depth, std::string& error) const;

  std::map<std::string, Macro> macros_;  // by lower-case name
};

}  // namespace tarvelin::engine
