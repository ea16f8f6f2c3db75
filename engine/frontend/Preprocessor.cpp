/*
 * Expands the model text line by line before lexing. It applies %name% substitution, end-of-line
 * comments, macros, $ifThen blocks, $if lines and includes. preprocess runs one Preprocessor whose
 * file() walks a source's lines and hands dollar lines to directive(). directive() may call back
 * into file() for an included file, which shares the same names, macros, comment marker and flags.
 * Each input line gives exactly one output line: control lines are kept for the lexer to skip and
 * inactive lines become empty. Every emit appends to text, origins, dotL and listed together, so
 * errors can carry the output line number and be mapped back through origins.
 */
#include "engine/frontend/Preprocessor.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/frontend/Macros.h"
#include "engine/frontend/Statuses.h"

namespace tarvelin::engine {
namespace {

// Deepest chain of includes, so that a file including itself is an error and not a hang.
constexpr int kMaxIncludeDepth = 40;
// Largest expanded text: includes multiply, and the engine keeps the whole text in memory.
constexpr std::size_t kMaxExpandedBytes = 256u << 20;

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Dots count, so names such as "system.dirsep" or "solveStat.x" can appear between '%' signs.
bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Directives with no effect on the model: titles and listing layout.
const std::set<std::string>& harmlessDirectives() {
  static const std::set<std::string> words = {
      "title", "stitle", "onempty", "offempty", "offsymxref", "onsymxref", "offsymlist",
      "onsymlist", "offuellist", "onuellist", "offuelxref", "onuelxref", "offdigit", "ondigit",
      "offupper", "onupper", "eject", "single", "double", "lines", "hidden", "log", "offlog",
      "onlog", "offinclude", "oninclude", "ondollar", "offdollar", "show", "offwarning",
      "onwarning", "offecho", "stars",
      // Annotations for a web front end's inputs and outputs; a model run reads nothing else
      // from them.
      "onexternalinput", "offexternalinput", "onexternaloutput", "offexternaloutput"};
  return words;
}

// The numbers behind %solveStat.xxx% and %modelStat.xxx%, by lower-case name as lookup() has it.
const std::map<std::string, int>& statusConstants() {
  // Built once from the status lists in Statuses.h. Each entry's constant name is keyed as
  // "solvestat.<constant>" or "modelstat.<constant>" in lower case, the form in which substitute
  // passes names to lookup.
  static const std::map<std::string, int> values = [] {
    std::map<std::string, int> byName;
#define TARVELIN_STATUS(status, number, words, constant) \
  byName.emplace(toLower("solveStat." constant), number);
    TARVELIN_SOLVER_STATUSES(TARVELIN_STATUS)
#undef TARVELIN_STATUS
#define TARVELIN_STATUS(status, number, words, constant) \
  byName.emplace(toLower("modelStat." constant), number);
    TARVELIN_MODEL_STATUSES(TARVELIN_STATUS)
#undef TARVELIN_STATUS
    return byName;
  }();
  return values;
}

class Preprocessor {
 public:
  explicit Preprocessor(Preprocessed& out) : out_(out) {}

  // args are the $batInclude arguments reached as %1%, %2%, and so on, and depth is the include
  // depth. The loop stops when exit_ ends the whole run or $exit ends this file.
  void file(const std::string& name, std::string_view text, int depth,
            const std::vector<std::string>& args) {
    SourceFile source(name, text);
    std::filesystem::path folder = std::filesystem::path(name).parent_path();
    bool inText = false;
    // $ifThen blocks: whether each level is on, and whether a branch was taken.
    struct Block {
      bool outerActive;
      bool active;
      bool taken;
    };
    std::vector<Block> blocks;
    for (int n = 1; n <= source.lineCount() && !exit_ && !exitFile_; ++n) {
      std::string_view raw = source.line(n);
      // The check comes before each emit. On overflow exit_ is set, so every enclosing file()
      // stops as well.
      if (out_.text.size() + raw.size() > kMaxExpandedBytes) {
        error("the model text grows beyond " + std::to_string(kMaxExpandedBytes >> 20) +
              " MB with its includes");
        exit_ = true;
        return;
      }
      // Computed before the block words are handled, so an $ifThen line itself is judged by the
      // level around it.
      bool active = blocks.empty() || blocks.back().active;
      // Inside $onText, lines are copied as written, with no substitution and regardless of
      // blocks. Only a line starting with '$' whose word is offtext ends the block.
      if (inText) {
        if (!raw.empty() && raw[0] == '$' && directiveWord(raw) == "offtext") inText = false;
        emit(std::string(raw), name, n);
        continue;
      }
      // A '*' in the first column is a comment line, copied without substitution.
      if (!raw.empty() && raw[0] == '*') {
        emit(std::string(raw), name, n);
        continue;
      }
      // An inactive line is emitted empty to keep the line count. An active one is substituted,
      // then cut at the end-of-line marker, then macro-expanded, in that order.
      if (raw.empty() || raw[0] != '$') {
        if (!active) {
          emit(std::string(), name, n);
          continue;
        }
        std::string macroError;
        emit(macros_.expand(stripEolComment(substitute(raw, args)), macroError), name, n);
        if (!macroError.empty()) error(macroError);
        continue;
      }
      // A dollar control line: kept as written (the lexer skips it) unless a $if yields a
      // statement.
      std::string line = substitute(raw, args);
      std::string word = directiveWord(line);
      if (word == "ifthen" || word == "ifthene" || word == "ifthenl" || word == "ifteni" ||
          word == "ifitheni" || word == "iftheni" || word == "elseif" || word == "elseifi" ||
          word == "else" || word == "endif") {
        emit(std::string(raw), name, n);
        std::size_t at = afterWord(line);
        if (word == "endif") {
          if (blocks.empty()) {
            error("$endIf without $ifThen");
          } else {
            blocks.pop_back();
          }
        } else if (word == "else" || word == "elseif" || word == "elseifi") {
          if (blocks.empty()) {
            error("$" + word + " without $ifThen");
            continue;
          }
          Block& b = blocks.back();
          bool cond = false;
          if (word == "else") {
            cond = true;
          } else if (b.outerActive && !b.taken) {
            std::size_t rest = 0;
            cond = condition(line, at, word == "elseifi", folder, rest);
          }
          b.active = b.outerActive && !b.taken && cond;
          b.taken = b.taken || b.active;
        } else {
          if (word == "ifthene" || word == "ifthenl") {
            error("'$" + word + "' is not supported by this engine");
            continue;
          }
          std::size_t rest = 0;
          // An inactive level never evaluates the condition, so a nested block under it starts
          // with cond false and counts as taken.
          bool cond =
              active && condition(line, at, word == "iftheni" || word == "ifitheni", folder, rest);
          blocks.push_back({active, cond, cond});
        }
        continue;
      }
      // Other directives inside an inactive block are neither applied nor kept: the line is
      // emitted empty.
      if (!active) {
        emit(std::string(), name, n);
        continue;
      }
      if (word == "ontext") inText = true;
      directive(line, raw, word, name, n, folder, depth, args);
    }
    // Reported at the output line of the last $onText, which directive() recorded in firstLineOf_.
    if (inText) out_.errors.push_back({{firstLineOf_, 0}, "$ontext without $offtext"});
    if (!blocks.empty()) error("$ifThen without $endIf");
  }

 private:
  void emit(const std::string& line, const std::string& file, int n) {
    out_.text += line;
    out_.text += '\n';
    out_.origins.push_back({file, n});
    out_.dotL.push_back(dotL_ ? 1 : 0);
    out_.listed.push_back(listing_ ? 1 : 0);
  }

  // Takes back the last line emitted, `raw`.
  void unemit(std::string_view raw) {
    out_.text.resize(out_.text.size() - raw.size() - 1);
    out_.origins.pop_back();
    out_.dotL.pop_back();
    out_.listed.pop_back();
  }

  // The number of output lines so far; after an emit it is that line's own number.
  int currentLine() const { return static_cast<int>(out_.origins.size()); }
  void error(std::string message) {
    out_.errors.push_back({{currentLine(), 0}, std::move(message)});
  }

  // The word after '$' and any blanks, in lower case and made of letters, digits and '_'.
  // "$setGlobal n 3" gives "setglobal".
  static std::string directiveWord(std::string_view line) {
    std::size_t i = 1;
    while (i < line.size() && isBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
      ++i;
    }
    return toLower(line.substr(start, i - start));
  }

  static std::size_t afterWord(std::string_view line) {
    std::size_t i = 1;
    while (i < line.size() && isBlank(line[i])) ++i;
    while (i < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
      ++i;
    }
    return i;
  }

  // %name% replaced by its text; unknown names stay as written.
  std::string substitute(std::string_view line, const std::vector<std::string>& args) const {
    if (line.find('%') == std::string_view::npos) return std::string(line);
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
      if (line[i] != '%') {
        out += line[i++];
        continue;
      }
      std::size_t close = line.find('%', i + 1);
      std::string_view name =
          close == std::string_view::npos ? std::string_view() : line.substr(i + 1, close - i - 1);
      bool valid = !name.empty();
      for (char c : name) valid = valid && isNameChar(c);
      std::string value;
      if (valid && lookup(toLower(name), args, value)) {
        out += value;
        i = close + 1;
      } else {
        out += line[i++];
      }
    }
    return out;
  }

  bool lookup(const std::string& name, const std::vector<std::string>& args,
              std::string& value) const {
    // $set names are looked up first, so they shadow argument numbers and the built-in names
    // below.
    if (auto it = names_.find(name); it != names_.end()) {
      value = it->second;
      return true;
    }
    // An all-digit name selects a $batInclude argument from 1 to args.size(). With args {a, b},
    // "%2%" gives "b", while "%0%" and "%3%" stay as written. Numbers above 1000 are rejected as
    // they are read.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
      std::size_t k = 0;
      for (char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        k = k * 10 + static_cast<std::size_t>(c - '0');
        if (k > 1000) return false;
      }
      if (k >= 1 && k <= args.size()) {
        value = args[k - 1];
        return true;
      }
      return false;
    }
    if (auto it = statusConstants().find(name); it != statusConstants().end()) {
      value = std::to_string(it->second);
      return true;
    }
    // User strings of the command line, which this engine does not take: empty.
    if (name == "gams.u1" || name == "gams.u2" || name == "gams.u3" || name == "gams.u4" ||
        name == "gams.user1" || name == "gams.user2" || name == "gams.user3" ||
        name == "gams.user4") {
      value.clear();
      return true;
    }
    if (name == "system.dirsep") {
      value = "/";
      return true;
    }
    return false;
  }

  // Cuts the line at the first marker outside quotes. A quote runs to the next quote of the same
  // kind. With "!!", "x = 1; !! note" becomes "x = 1; ", but "'a !! b'" is left whole.
  std::string stripEolComment(std::string line) const {
    if (eolCom_.empty()) return line;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (line.compare(i, eolCom_.size(), eolCom_) == 0) {
        line.erase(i);
        break;
      }
    }
    return line;
  }

  // One item of a $if line: quoted text, or a run of characters up to a blank.
  static std::string item(std::string_view line, std::size_t& i) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size()) return {};
    char c = line[i];
    if (c == '\'' || c == '"') {
      std::size_t close = line.find(c, i + 1);
      if (close == std::string_view::npos) close = line.size();
      std::string text(line.substr(i + 1, close - i - 1));
      i = std::min(close + 1, line.size());
      return text;
    }
    std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    return std::string(line.substr(start, i - start));
  }

  // The condition of a $if line starting at `i`; `rest` is where the line goes on after it.
  bool condition(std::string_view line, std::size_t i, bool ignoreCase,
                 const std::filesystem::path& folder, std::size_t& rest) {
    bool negate = false;
    std::size_t save = i;
    std::string word = toLower(item(line, i));
    if (word == "not") {
      negate = true;
      save = i;
      word = toLower(item(line, i));
    }
    bool result = false;
    if (word == "set" || word == "setglobal" || word == "setlocal") {
      std::string name = toLower(item(line, i));
      result = names_.count(name) != 0;
    } else if (word == "exist") {
      std::string path = item(line, i);
      std::error_code ec;
      result = !path.empty() && std::filesystem::exists(folder / path, ec);
    } else if (word == "errorfree") {
      result = out_.errors.empty();
    } else if (word == "declared" || word == "defined" || word == "dimension" ||
               word == "settype" || word == "decla_ok" || word == "putopen" || word == "solver" ||
               word == "warnings" || word == "readable" || word == "dexist") {
      error("'$if " + word + "' is not supported by this engine");
      rest = line.size();
      return false;
    } else {
      // A comparison: A == B, written with or without blanks around "==".
      i = save;
      // "%n%==3" arrives as "3==3", one item that is split at '=='. When the '==' ends the item,
      // as in "3== 3", the right side is the next item.
      std::string left = item(line, i);
      std::string right;
      std::size_t eq = left.find("==");
      // A quoted left side is never split, so "'a==b' == x" compares the text a==b.
      if (eq != std::string::npos && left.front() != '\'' && left.front() != '"') {
        right = left.substr(eq + 2);
        left.erase(eq);
        if (right.empty()) right = item(line, i);
      } else {
        std::size_t j = i;
        while (j < line.size() && isBlank(line[j])) ++j;
        if (line.compare(j, 2, "==") != 0) {
          error("a $if condition must be 'set NAME', 'exist FILE' or 'A == B'");
          rest = line.size();
          return false;
        }
        i = j + 2;
        right = item(line, i);
      }
      result = ignoreCase ? toLower(left) == toLower(right) : left == right;
    }
    rest = i;
    return negate ? !result : result;
  }

  // One dollar control line (not $ifThen and its block words, which `file` handles).
  void directive(const std::string& line, std::string_view raw, const std::string& word,
                 const std::string& file, int n, const std::filesystem::path& folder, int depth,
                 const std::vector<std::string>& args) {
    // $if lines emit their own line, so they are handled before the emit below.
    std::size_t at = afterWord(line);
    if (word == "if" || word == "ifi" || word == "ife") {
      conditionalLine(line, raw, word, at, file, n, folder, depth, args);
      return;
    }
    // Emitted before acting, so errors and lineOption's listed.back() refer to this directive's
    // line.
    emit(std::string(raw), file, n);
    std::string_view rest = trim(std::string_view(line).substr(at));
    if (word == "ontext" || word == "offtext") {
      // While a $onText block is open, file() copies lines itself, so an $offText reaching here
      // has no block to close.
      if (word == "offtext") error("$offtext without $ontext");
      if (word == "ontext") firstLineOf_ = currentLine();
      return;
    }
    if (word == "set" || word == "setglobal" || word == "setlocal") {
      defineName(word, rest);
    } else if (word == "drop" || word == "dropglobal" || word == "droplocal") {
      std::size_t i = 0;
      names_.erase(toLower(item(rest, i)));
    } else if (word == "include" || word == "batinclude") {
      include(word, rest, folder, depth);
    } else if (word == "macro") {
      std::string message = macros_.define(rest);
      if (!message.empty()) error(message);
    } else if (word == "abort") {
      // Recorded as an error only; the lines after it are still read.
      error("$abort: " + std::string(rest));
    } else if (word == "exit") {
      // Ends the current file. includeFile clears the flag afterwards, so the including file goes
      // on; at the top level the run ends.
      exitFile_ = true;
    } else if (!lineOption(word, rest) && !harmlessDirectives().count(word)) {
      error("dollar control option '$" + word + "' is not supported by this engine");
    }
  }

  // $if COND REST: when the condition holds, REST is another directive, which takes this line's
  // place, or a statement, which stays in its columns with the condition turned to blanks.
  void conditionalLine(const std::string& line, std::string_view raw, const std::string& word,
                       std::size_t at, const std::string& file, int n,
                       const std::filesystem::path& folder, int depth,
                       const std::vector<std::string>& args) {
    emit(std::string(raw), file, n);
    if (word == "ife") {
      error("'$ife' is not supported by this engine");
      return;
    }
    std::size_t rest = 0;
    if (!condition(line, at, word == "ifi", folder, rest)) return;
    while (rest < line.size() && isBlank(line[rest])) ++rest;
    if (rest >= line.size()) return;
    if (line[rest] == '$') {
      unemit(raw);
      std::string next = line.substr(rest);
      std::string nextWord = directiveWord(next);
      // The raw line is emitted back so the line count stays one per input line.
      if (nextWord == "ontext") {
        error("'$ontext' after '$if' is not supported by this engine");
        emit(std::string(raw), file, n);
        return;
      }
      directive(next, raw, nextWord, file, n, folder, depth, args);
      return;
    }
    std::string macroError;
    std::string statement(rest, ' ');
    statement += macros_.expand(stripEolComment(line.substr(rest)), macroError);
    out_.text.resize(out_.text.size() - raw.size() - 1);
    out_.text += statement;
    out_.text += '\n';
    if (!macroError.empty()) error(macroError);
  }

  // $set NAME text (and $setGlobal, $setLocal): text in quotes loses them.
  void defineName(const std::string& word, std::string_view rest) {
    std::size_t i = 0;
    std::string name = toLower(item(rest, i));
    if (name.empty()) {
      error("$" + word + " needs a name");
      return;
    }
    for (char c : name) {
      if (!isNameChar(c)) {
        error("'" + name + "' is not a name for $" + word);
        return;
      }
    }
    std::string_view value = trim(rest.substr(i));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    names_[name] = std::string(value);
  }

  // Options that change how the following lines are read or listed; false for other words.
  bool lineOption(const std::string& word, std::string_view rest) {
    if (word == "eolcom") {
      std::size_t i = 0;
      std::string marker = item(rest, i);
      // A marker must have one or two characters; a bad one leaves the current marker in force.
      if (marker.empty() || marker.size() > 2) {
        error("$eolCom needs a marker of one or two characters");
      } else {
        eolCom_ = marker;
      }
    } else if (word == "ondotl" || word == "offdotl") {
      dotL_ = word == "ondotl";
    } else if (word == "onlisting" || word == "offlisting") {
      // The directive's own line stays listed, as the place where lines start or stop being
      // left out.
      listing_ = word == "onlisting";
      out_.listed.back() = 1;
    } else if (word == "oneolcom") {
      // $onEolCom uses "!!" only when no marker was set before.
      if (eolCom_.empty()) eolCom_ = "!!";
    } else if (word == "offeolcom") {
      eolCom_.clear();
    } else {
      return false;
    }
    return true;
  }

  // $include FILE, $batInclude FILE ARG...
  void include(const std::string& word, std::string_view rest, const std::filesystem::path& folder,
               int depth) {
    std::size_t i = 0;
    std::string path = item(rest, i);
    std::vector<std::string> fileArgs;
    if (word == "batinclude") {
      for (std::string arg = item(rest, i); !arg.empty(); arg = item(rest, i)) {
        fileArgs.push_back(arg);
      }
    }
    if (path.empty()) {
      error("$" + word + " needs a file name");
    } else if (depth + 1 > kMaxIncludeDepth) {
      error("includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files");
    } else {
      includeFile(path, folder, depth, fileArgs);
    }
  }

  void includeFile(const std::string& path, const std::filesystem::path& folder, int depth,
                   const std::vector<std::string>& args) {
    // A relative path is taken from the including file's folder. When no regular file has that
    // name but the name plus ".gms" has one, that file is used.
    std::filesystem::path full =
        std::filesystem::path(path).is_absolute() ? std::filesystem::path(path) : folder / path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec) &&
        std::filesystem::is_regular_file(full.string() + ".gms", ec)) {
      full += ".gms";
    }
    std::ifstream in(full, std::ios::binary);
    if (!std::filesystem::is_regular_file(full, ec) || !in) {
      error("cannot open the include file '" + full.string() + "'");
      return;
    }
    std::ostringstream text;
    // The whole file is read in binary form and expanded at depth+1, sharing names, macros and
    // line options.
    text << in.rdbuf();
    // $exit ends the included file only; an $eolCom set there stays in force.
    file(full.string(), text.str(), depth + 1, args);
    exitFile_ = false;
  }

  Preprocessed& out_;
  // $set names, keyed in lower case.
  std::map<std::string, std::string> names_;
  MacroTable macros_;
  std::string eolCom_;
  bool dotL_ = false;
  // Lines are listed until $offListing.
  bool listing_ = true;
  bool exit_ = false;
  bool exitFile_ = false;
  // Output line of the most recent $onText, for the unclosed-block error.
  int firstLineOf_ = 0;
};

}  // namespace

// The top file starts at depth 0 with no arguments; the result gathers text, origins, flags and
// errors.
Preprocessed preprocess(const std::string& fileName, std::string_view text) {
  Preprocessed out;
  Preprocessor(out).file(fileName, text, 0, {});
  return out;
}

}  // namespace tarvelin::engine
