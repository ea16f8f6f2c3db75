/*
 * Keeps a table of text macros and rewrites source lines with them. define parses a name, an
 * optional parameter list and a body, and stores them under the lower-case name, replacing any
 * earlier macro of that name. expand scans a line for words outside quotes. For each macro name it
 * splits the call's arguments, puts them in place of the parameters in the body, and expands that
 * text again one level deeper. A malformed call or too deep a nesting sets the error and gives
 * back the line unchanged.
 */
#include "engine/frontend/Macros.h"

#include <cctype>

namespace tarvelin::engine {
namespace {

// Macros that expand into themselves end here with an error instead of running forever.
constexpr int kMaxExpansionDepth = 32;

bool isWordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// The end of the word starting at `i`.
std::size_t wordEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && isWordChar(text[i])) ++i;
  return i;
}

// The arguments of a call whose "(" is at `open`, split at the commas outside inner
// parentheses; `close` gets the position after ")". False when ")" is missing.
bool splitArguments(std::string_view text, std::size_t open, std::vector<std::string>& args,
                    std::size_t& close) {
  // nesting counts inner parentheses, so in "f(g(a,b),c)" the arguments are "g(a,b)" and "c".
  // Quotes are not looked at, and "f()" gives one empty argument.
  int nesting = 0;
  std::size_t start = open + 1;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {
      ++nesting;
    } else if (c == ')' && nesting > 0) {
      --nesting;
    } else if (c == ')' || (c == ',' && nesting == 0)) {
      args.emplace_back(trimmed(text.substr(start, i - start)));
      start = i + 1;
      if (c == ')') {
        close = i + 1;
        return true;
      }
    }
  }
  return false;
}

// The body with each parameter word replaced by its argument.
std::string substituteParams(const std::string& body, const std::vector<std::string>& params,
                             const std::vector<std::string>& args) {
  std::string out;
  std::size_t i = 0;
  while (i < body.size()) {
    // Only the first character of a word is a candidate. A word is replaced when its lower-case
    // form equals a parameter, and the argument goes in as written: with parameter a and argument
    // i, "x(a)+a2+A" becomes "x(i)+a2+i". When two parameters share a name, the first one wins.
    if (!isWordStart(body[i]) || (i > 0 && isWordChar(body[i - 1]))) {
      out += body[i++];
      continue;
    }
    std::size_t end = wordEnd(body, i);
    std::string word = lower(std::string_view(body).substr(i, end - i));
    std::size_t k = 0;
    while (k < params.size() && params[k] != word) ++k;
    out += k < params.size() ? args[k] : body.substr(i, end - i);
    i = end;
  }
  return out;
}

}  // namespace

std::string MacroTable::define(std::string_view text) {
  text = trimmed(text);
  if (text.empty() || !isWordStart(text[0])) return "$macro needs a name";
  std::size_t end = wordEnd(text, 0);
  Macro macro;
  std::string name = lower(text.substr(0, end));
  std::size_t bodyStart = end;
  // The parameter list must follow the name with no space, so "m (a) b" defines m without
  // parameters and with body "(a) b". Each parameter must be one whole word, so "m()" is refused
  // because its one parameter is empty.
  if (end < text.size() && text[end] == '(') {
    std::vector<std::string> params;
    if (!splitArguments(text, end, params, bodyStart)) return "$macro " + name + ": no ')'";
    for (const std::string& param : params) {
      if (param.empty() || !isWordStart(param[0]) || wordEnd(param, 0) != param.size()) {
        return "$macro " + name + ": '" + param + "' is not a parameter name";
      }
      macro.params.push_back(lower(param));
    }
  }
  macro.body = std::string(trimmed(text.substr(bodyStart)));
  // A later definition of the same name replaces the earlier one.
  macros_[name] = std::move(macro);
  return "";
}

std::string MacroTable::expand(std::string line, std::string& error) const {
  if (macros_.empty()) return line;  // most models: every line passes through untouched
  return expandDepth(line, 0, error);
}

std::string MacroTable::expandDepth(std::string_view line, int depth, std::string& error) const {
  std::string out;
  std::size_t i = 0;
  char quote = 0;
  while (i < line.size()) {
    char c = line[i];
    // While quote holds an opening quote, every character is copied until that same quote comes
    // again; the other quote character inside does not end it.
    if (quote || c == '\'' || c == '"') {
      quote = quote == c ? 0 : (quote ? quote : c);
      out += line[i++];
      continue;
    }
    // A word counts only at its start and never after '.', so in "x.m" the name m is left alone
    // even when m is a macro. In "2m" the m follows a digit and is also left alone.
    if (!isWordStart(c) || (i > 0 && (isWordChar(line[i - 1]) || line[i - 1] == '.'))) {
      out += line[i++];
      continue;
    }
    std::size_t end = wordEnd(line, i);
    auto found = macros_.find(lower(line.substr(i, end - i)));
    if (found == macros_.end()) {
      out.append(line.substr(i, end - i));
      i = end;
      continue;
    }
    const Macro& macro = found->second;
    std::vector<std::string> args;
    std::size_t next = end;
    // A macro without parameters takes no arguments, so a "(" after its name stays in the line
    // after the body.
    if (!macro.params.empty()) {
      if (end >= line.size() || line[end] != '(' || !splitArguments(line, end, args, next)) {
        error = "macro '" + found->first + "' needs its arguments in parentheses";
        return std::string(line);
      }
      if (args.size() != macro.params.size()) {
        error = "macro '" + found->first + "' takes " + std::to_string(macro.params.size()) +
                (macro.params.size() == 1 ? " argument" : " arguments") + ", not " +
                std::to_string(args.size());
        return std::string(line);
      }
    }
    // The depth is tested only when a macro is found, so a body that names its own macro is
    // expanded 32 times before this error.
    if (depth >= kMaxExpansionDepth) {
      error = "macro '" + found->first + "' expands into itself";
      return std::string(line);
    }
    out += expandDepth(substituteParams(macro.body, macro.params, args), depth + 1, error);
    // An error deeper down makes each level give back its own input, so the caller of expand gets
    // the original line.
    if (!error.empty()) return std::string(line);
    i = next;
  }
  return out;
}

}  // namespace tarvelin::engine
