// Declarations: sets, aliases, scalars, parameters, variables, equations, models and files,
// with their data lists. Data enter the symbols here, at compile time, as the language has it.
#include <algorithm>
#include <cctype>

#include "engine/frontend/Parser.h"
#include "engine/frontend/PutFile.h"

namespace tarvelin::engine {
namespace {

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "a007" -> prefix "a", digits "007".
void splitNumberedLabel(const std::string& label, std::string& prefix, std::string& digits) {
  std::size_t cut = label.size();
  while (cut > 0 && std::isdigit(static_cast<unsigned char>(label[cut - 1]))) --cut;
  prefix = label.substr(0, cut);
  digits = label.substr(cut);
}

std::string lowerCopy(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool isDeclarationWord(const std::string& w) {
  return w == "set" || w == "sets" || w == "alias" || w == "scalar" || w == "scalars" ||
         w == "table" || w == "parameter" || w == "parameters" || w == "variable" ||
         w == "variables" || w == "equation" || w == "equations" || w == "model" || w == "models" ||
         w == "file" || w == "files" || w == "positive" || w == "negative" || w == "free" ||
         w == "binary" || w == "integer" || w == "acronym" || w == "acronyms";
}

bool Parser::parseDeclaration(const Token& keyword, bool insideLoop) {
  const std::string& w = keyword.lower;
  bool positive = w == "positive";
  bool negative = w == "negative";
  bool freeVar = w == "free";
  // binary, integer and acronym are refused where statements are dispatched.
  if (!isDeclarationWord(w) || w == "binary" || w == "integer" || w == "acronym" ||
      w == "acronyms") {
    return false;
  }
  if (insideLoop) fail(keyword.pos, "declarations are not allowed inside a loop");
  advance();
  if (positive || negative || freeVar) {
    if (!atWord("variable") && !atWord("variables")) failAt(peek(), "'variable'");
    advance();
  }
  if (w == "set" || w == "sets") {
    declareSets();
  } else if (w == "alias") {
    declareAlias();
  } else if (w == "scalar" || w == "scalars") {
    declareParameters(true);
  } else if (w == "parameter" || w == "parameters") {
    declareParameters(false);
  } else if (w == "table") {
    declareTable();
  } else if (w == "equation" || w == "equations") {
    declareEquations();
  } else if (w == "model" || w == "models") {
    declareModel();
  } else if (w == "file" || w == "files") {
    declareFile();
  } else {
    declareVariables(positive ? VarKind::Positive : (negative ? VarKind::Negative : VarKind::Free),
                     positive || negative || freeVar);
  }
  if (!at(TokenKind::Semicolon) && !at(TokenKind::End) && !atDeclarationWord()) {
    failAt(peek(), "';'");
  }
  return true;
}

// True while a declaration has items left; it ends at ";", at the next declaration's keyword or
// at the end of the file.
bool Parser::moreItems() {
  return !at(TokenKind::Semicolon) && !at(TokenKind::End) && !atDeclarationWord();
}

Symbol* Parser::newSymbol(SymbolKind kind, const Token& name) {
  if (name.kind != TokenKind::Ident) failAt(name, "a name");
  if (isReservedWord(name.lower)) {
    fail(name.pos, "'" + name.text + "' is a reserved word and cannot name a symbol");
  }
  if (Symbol* old = program_.symbols.find(name.lower)) {
    fail(name.pos, "'" + name.text + "' is already declared as a " + symbolKindName(old->kind) +
                       " (line " + std::to_string(old->line) + ")");
  }
  return program_.symbols.add(kind, name.text, name.lower, name.pos.line);
}

std::string Parser::optionalText() {
  if (at(TokenKind::String)) return advance().text;
  // Text without quotes: the rest of the name's line up to ",", "/" or ";", whatever words it
  // holds (even the symbol's own name or another's). The next item starts on a new line or
  // after a comma.
  auto ends = [&] {
    return at(TokenKind::End) || at(TokenKind::Comma) || at(TokenKind::Slash) ||
           at(TokenKind::Semicolon);
  };
  if (i_ == 0 || ends() || peek().pos.line != tokens_[i_ - 1].pos.line) return "";
  const Token& first = peek();
  std::size_t endColumn = std::string::npos;
  while (!ends() && peek().pos.line == first.pos.line) advance();
  if (!at(TokenKind::End) && peek().pos.line == first.pos.line) {
    endColumn = static_cast<std::size_t>(peek().pos.column);
  }
  std::string_view line = program_.source.line(first.pos.line);
  std::size_t from = static_cast<std::size_t>(first.pos.column);
  std::string_view text =
      line.substr(from, endColumn == std::string::npos ? std::string_view::npos : endColumn - from);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

std::vector<Symbol*> Parser::optionalDomain(const Token& name) {
  std::vector<Symbol*> domain;
  if (!accept(TokenKind::LParen)) return domain;
  double values = 1;
  do {
    if (at(TokenKind::Star)) {
      // '*': the labels this symbol's data give, in a set of its own.
      const Token& star = advance();
      Symbol* labels = program_.symbols.add(
          SymbolKind::Set, "*", "*" + std::to_string(program_.symbols.count()), star.pos.line);
      labels->universe = true;
      domain.push_back(labels);
      values = 0;
      continue;
    }
    const Token& set = expectName("a set name");
    Symbol* symbol = program_.symbols.find(set.lower);
    if (!symbol) fail(set.pos, "unknown symbol '" + set.text + "'");
    if (symbol->kind != SymbolKind::Set) fail(set.pos, "'" + set.text + "' is not a set");
    if (symbol->root()->domain.size() > 1) {
      fail(set.pos,
           "'" + set.text + "' is a set of tuples; as a domain it is not supported by this engine");
    }
    if (symbol->root()->dynamic) {
      fail(set.pos, "'" + set.text + "' is assigned to (a dynamic set) and cannot be a domain");
    }
    domain.push_back(symbol->root());
    values *= static_cast<double>(symbol->root()->elements.size());
  } while (accept(TokenKind::Comma));
  expect(TokenKind::RParen, "')'");
  if (values > static_cast<double>(program_.limits.maxSymbolValues)) {
    fail(name.pos, "'" + name.text + "' would hold more than " +
                       std::to_string(program_.limits.maxSymbolValues) + " values");
  }
  return domain;
}

void Parser::declareSets() {
  while (moreItems()) {
    const Token& name = advance();
    // "Set i;" and later "Set i / ... /": a set declared without elements may be declared again,
    // over the same domain, to give them.
    Symbol* old = name.kind == TokenKind::Ident ? program_.symbols.find(name.lower) : nullptr;
    bool again =
        old && old->kind == SymbolKind::Set && !old->aliasOf && old->elements.empty() &&
        std::all_of(old->values.begin(), old->values.end(), [](double v) { return v == 0; });
    if (again) {
      // Symbols declared over it since hold no place for elements given now.
      for (const auto& other : program_.symbols.all()) {
        bool uses =
            other->aliasOf == old || other->parent == old ||
            std::find(other->domain.begin(), other->domain.end(), old) != other->domain.end();
        if (uses) {
          fail(name.pos, "'" + name.text + "' is already used by '" + other->name + "' (line " +
                             std::to_string(other->line) +
                             "); its elements must be given before that");
        }
      }
    }
    Symbol* set = again ? old : newSymbol(SymbolKind::Set, name);
    std::vector<Symbol*> domain;
    SourcePos domainPos = peek().pos;
    if (at(TokenKind::LParen)) domain = optionalDomain(name);
    if (again && domain != setDomain(*old)) {
      fail(domainPos, "'" + name.text +
                          "' is already declared as a set over another domain (line " +
                          std::to_string(old->line) + ")");
    }
    if (!domain.empty() && !again) {
      for (const Symbol* d : domain) {
        if (d->universe) fail(domainPos, "sets over '*' are not supported by this engine");
      }
      if (domain.size() == 1) {
        set->parent = domain[0];
      } else {
        set->domain = domain;
        set->values.assign(set->size(), 0.0);
      }
    }
    if (set->domain.size() > 1) {
      // A set of tuples: its members are flags over its domain, given as "a.b" entries.
      set->text = optionalText();
      if (accept(TokenKind::Slash)) parseTupleElements(*set);
      accept(TokenKind::Comma);
      continue;
    }
    set->text = optionalText();
    if (accept(TokenKind::Slash)) parseSetElements(*set);
    if (set->parent) {
      // A subset holds elements of its parent only, in the parent's order.
      for (int label : set->elements) {
        if (!set->parent->positions.count(label)) {
          fail(name.pos, "'" + program_.symbols.labels().name(label) +
                             "' is not an element of set '" + set->parent->name +
                             "' (the domain of subset '" + set->name + "')");
        }
      }
    }
    accept(TokenKind::Comma);
  }
}

std::string Parser::parseLabel(const Token& token) {
  if (token.kind == TokenKind::String) return token.text;
  if (token.kind != TokenKind::Ident &&
      !(token.kind == TokenKind::Number && allDigits(token.text))) {
    failAt(token, "a label");
  }
  // "x-y", "1990-01", "a+b": parts written together, without blanks, are one label.
  std::string label = token.text;
  std::size_t end = token.offset + token.text.size();
  while ((at(TokenKind::Minus) || at(TokenKind::Plus)) && peek().offset == end &&
         (peek(1).kind == TokenKind::Ident || peek(1).kind == TokenKind::Number) &&
         peek(1).offset == end + 1 && peek(1).pos.line == token.pos.line) {
    label += advance().text;
    const Token& part = advance();
    label += part.text;
    end = part.offset + part.text.size();
  }
  return label;
}

void Parser::parseSetElements(Symbol& set) {
  while (!accept(TokenKind::Slash)) {
    const Token& first = advance();
    std::string label = parseLabel(first);
    if (accept(TokenKind::Star)) {
      const Token& lastToken = advance();
      std::string last = parseLabel(lastToken);
      if (label.size() == 1 && last.size() == 1 &&
          std::isalpha(static_cast<unsigned char>(label[0])) &&
          std::isalpha(static_cast<unsigned char>(last[0]))) {
        // "a * e": a range of letters.
        char from = label[0];
        char to = last[0];
        if (std::islower(static_cast<unsigned char>(from)) !=
                std::islower(static_cast<unsigned char>(to)) ||
            from > to) {
          fail(first.pos, "label range '" + label + " * " + last + "' needs two letters in order");
        }
        for (char c = from; c <= to; ++c) {
          if (!addElement(set, program_.symbols.labels().intern(std::string(1, c)))) {
            fail(first.pos,
                 "duplicate element '" + std::string(1, c) + "' in set '" + set.name + "'");
          }
        }
        if (at(TokenKind::String) && peek().pos.line == first.pos.line) advance();
        accept(TokenKind::Comma);
        continue;
      }
      std::string p1, d1, p2, d2;
      splitNumberedLabel(label, p1, d1);
      splitNumberedLabel(last, p2, d2);
      if (d1.empty() || d2.empty() || lowerCopy(p1) != lowerCopy(p2) || d1.size() > 15 ||
          d2.size() > 15) {
        fail(first.pos, "label range '" + label + " * " + last +
                            "' needs two labels that differ only in their trailing number");
      }
      long long from = std::stoll(d1);
      long long to = std::stoll(d2);
      if (from > to) fail(first.pos, "label range '" + label + " * " + last + "' runs backwards");
      if (to - from + 1 + static_cast<long long>(set.elements.size()) >
          program_.limits.maxSetElements) {
        fail(first.pos, "set '" + set.name + "' would hold more than " +
                            std::to_string(program_.limits.maxSetElements) + " elements");
      }
      // Leading zeros give labels of a fixed width ("01 * 10"), as written.
      std::size_t width = (d1.size() == d2.size() && d1.size() > 1 && d1[0] == '0') ? d1.size() : 0;
      set.elements.reserve(set.elements.size() + static_cast<std::size_t>(to - from + 1));
      for (long long n = from; n <= to; ++n) {
        std::string digits = std::to_string(n);
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        if (!addElement(set, program_.symbols.labels().intern(p1 + digits))) {
          fail(first.pos, "duplicate element '" + p1 + digits + "' in set '" + set.name + "'");
        }
      }
    } else {
      if (static_cast<long long>(set.elements.size()) >= program_.limits.maxSetElements) {
        fail(first.pos, "set '" + set.name + "' would hold more than " +
                            std::to_string(program_.limits.maxSetElements) + " elements");
      }
      if (!addElement(set, program_.symbols.labels().intern(label))) {
        fail(first.pos, "duplicate element '" + label + "' in set '" + set.name + "'");
      }
    }
    // Element text: quoted text on the same line as its label.
    if (at(TokenKind::String) && peek().pos.line == first.pos.line) advance();
    accept(TokenKind::Comma);
    if (at(TokenKind::Semicolon) || at(TokenKind::End)) failAt(peek(), "'/' closing the elements");
  }
}

void Parser::declareAlias() {
  do {
    expect(TokenKind::LParen, "'('");
    const Token& first = expectName("a set name");
    Symbol* target = program_.symbols.find(first.lower);
    if (!target) fail(first.pos, "unknown symbol '" + first.text + "'");
    if (target->kind != SymbolKind::Set) fail(first.pos, "'" + first.text + "' is not a set");
    if (target->root()->dynamic || target->root()->domain.size() > 1) {
      fail(first.pos, "an alias of set '" + first.text +
                          "' (a dynamic set or a set of tuples) is not supported by this engine");
    }
    expect(TokenKind::Comma, "','");
    do {
      const Token& name = advance();
      Symbol* alias = newSymbol(SymbolKind::Set, name);
      alias->aliasOf = target->root();
    } while (accept(TokenKind::Comma));
    expect(TokenKind::RParen, "')'");
  } while (accept(TokenKind::Comma) || at(TokenKind::LParen));
}

double Parser::parseSignedValue() {
  double sign = 1;
  if (accept(TokenKind::Minus)) {
    sign = -1;
  } else {
    accept(TokenKind::Plus);
  }
  if (atWord("inf")) {
    advance();
    return sign * kInf;
  }
  return sign * expect(TokenKind::Number, "a number").number;
}

void Parser::declareParameters(bool scalars) {
  while (moreItems()) {
    const Token& name = advance();
    Symbol* parameter = newSymbol(SymbolKind::Parameter, name);
    parameter->isScalarDeclaration = scalars;
    if (scalars && at(TokenKind::LParen)) {
      fail(peek().pos, "a scalar has no index; declare '" + name.text + "' as a parameter");
    }
    parameter->domain = optionalDomain(name);
    parameter->text = optionalText();
    if (!scalars && parameter->domain.empty() && at(TokenKind::Slash)) {
      // "Parameter cost / beef 3.19, chk 2.59 /": labelled data without a domain are over '*'
      // in as many dimensions as the first entry has labels.
      std::size_t parts = labelledDataDimension();
      for (std::size_t k = 0; k < parts; ++k) {
        Symbol* labels = program_.symbols.add(
            SymbolKind::Set, "*", "*" + std::to_string(program_.symbols.count()), name.pos.line);
        labels->universe = true;
        parameter->domain.push_back(labels);
      }
    }
    if (!scalars && parameter->domain.empty() && !at(TokenKind::Slash)) {
      checker_.leaveDimensionOpen(parameter);
    }
    parameter->values.assign(parameter->size(), 0.0);
    if (accept(TokenKind::Slash)) parseParameterData(*parameter);
    accept(TokenKind::Comma);
  }
}

// At the "/" of a data list: how many labels its first entry has ("a 1": 1, "a.x 1": 2), or 0
// for a single number (the value of a scalar).
std::size_t Parser::labelledDataDimension() const {
  const Token& first = peek(1);
  bool label = first.kind == TokenKind::Ident || first.kind == TokenKind::String ||
               (first.kind == TokenKind::Number &&
                first.text.find_first_not_of("0123456789") == std::string::npos &&
                peek(2).kind != TokenKind::Slash);
  if (!label || (first.kind == TokenKind::Ident && first.lower == "inf")) return 0;
  std::size_t parts = 1;
  for (std::size_t k = 2; peek(k).kind == TokenKind::Dot; k += 2) ++parts;
  return parts;
}

// One element of a data list or table: `parts` labels joined by "." (a number such as "1.2"
// is the labels 1 and 2), stored into positions from index `first` on. Returns the token count.
// Adds a label to a '*' domain of a symbol whose data are being read: its values (and the
// flags of entries seen) keep their places, the new label's entries are 0.
void Parser::growUniverse(Symbol& symbol, std::size_t k, int label, std::vector<bool>& seen) {
  if (sizeWithOneMoreLabel(symbol, k) > static_cast<double>(program_.limits.maxSymbolValues)) {
    fail(tokens_[i_ > 0 ? i_ - 1 : 0].pos, "'" + symbol.name + "' would hold more than " +
                                               std::to_string(program_.limits.maxSymbolValues) +
                                               " values");
  }
  std::vector<std::size_t> moved = addUniverseLabel(symbol, k, label);
  std::vector<bool> newSeen(symbol.size(), false);
  for (std::size_t flat = 0; flat < moved.size(); ++flat) newSeen[moved[flat]] = seen[flat];
  seen = std::move(newSeen);
}

std::size_t Parser::parseElement(Symbol& symbol, std::size_t parts, std::size_t first,
                                 std::vector<int>& positions, std::vector<bool>& seen) {
  std::vector<std::pair<std::string, SourcePos>> labels;
  auto separator = [&] {
    bool glued = at(TokenKind::Number) && peek().text.size() > 1 && peek().text[0] == '.';
    if (labels.size() < parts && !glued) expect(TokenKind::Dot, "'.' between labels");
  };
  while (labels.size() < parts) {
    // "x.1": the lexer reads ".1" as a number; here it is the separator and the label 1.
    if (!labels.empty() && at(TokenKind::Number) && peek().text.size() > 1 &&
        peek().text[0] == '.' && allDigits(peek().text.substr(1))) {
      labels.emplace_back(peek().text.substr(1), peek().pos);
      advance();
      separator();
      continue;
    }
    const Token& t = advance();
    if (t.kind == TokenKind::Number && t.text.find('.') != std::string::npos &&
        labels.size() + 2 <= parts) {
      std::size_t dot = t.text.find('.');
      std::string left = t.text.substr(0, dot);
      std::string right = t.text.substr(dot + 1);
      if (allDigits(left) && allDigits(right)) {
        labels.emplace_back(left, t.pos);
        labels.emplace_back(right, t.pos);
        separator();
        continue;
      }
    }
    labels.emplace_back(parseLabel(t), t.pos);
    separator();
  }
  for (std::size_t k = 0; k < parts; ++k) {
    Symbol& set = *symbol.domain[first + k];
    const std::string& label = labels[k].first;
    int id = program_.symbols.labels().find(label);
    auto it = id < 0 ? set.positions.end() : set.positions.find(id);
    if (it == set.positions.end() && set.universe) {
      growUniverse(symbol, first + k, program_.symbols.labels().intern(label), seen);
      it = set.positions.find(program_.symbols.labels().find(label));
    }
    if (it == set.positions.end()) {
      fail(labels[k].second, "'" + label + "' is not an element of set '" + set.name +
                                 "' (domain of '" + symbol.name + "')");
    }
    positions[first + k] = it->second;
  }
  return parts;
}

// The members of a set of tuples: "a.b" entries, each with an optional text on its line.
// Whether the entry ahead groups labels in parentheses: "(a,b).x" or "a.(x,y)".
bool Parser::atGroupedEntry() const {
  for (std::size_t k = 0;; k += 2) {
    if (peek(k).kind == TokenKind::LParen) return true;
    if (peek(k + 1).kind != TokenKind::Dot) return false;
  }
}

// One entry of a data list over all of a symbol's sets, as the flat positions it stands for:
// "a.x" is one, "a.(x,y)" and "(a,b).x" are one per label in the parentheses.
// `positions` and `flats` are the caller's, reused from entry to entry.
void Parser::parseEntry(Symbol& symbol, std::vector<bool>& seen, std::vector<int>& positions,
                        std::vector<std::size_t>& flats) {
  positions.resize(symbol.domain.size());
  flats.clear();
  if (!atGroupedEntry()) {
    parseElement(symbol, symbol.domain.size(), 0, positions, seen);
    flats.push_back(flatPosition(symbol, positions));
    return;
  }
  std::vector<std::vector<int>> choices(symbol.domain.size());
  for (std::size_t k = 0; k < symbol.domain.size(); ++k) {
    if (k > 0) expect(TokenKind::Dot, "'.' between labels");
    const Symbol& set = *symbol.domain[k];
    bool group = accept(TokenKind::LParen);
    do {
      const Token& t = advance();
      std::string label = parseLabel(t);
      int id = program_.symbols.labels().find(label);
      auto it = id < 0 ? set.positions.end() : set.positions.find(id);
      if (it == set.positions.end()) {
        fail(t.pos, "'" + label + "' is not an element of set '" + set.name + "' (domain of '" +
                        symbol.name + "')" +
                        (set.universe ? "; labels in parentheses over '*' are not supported by "
                                        "this engine"
                                      : ""));
      }
      choices[k].push_back(it->second);
    } while (group && accept(TokenKind::Comma));
    if (group) expect(TokenKind::RParen, "')' closing the labels");
  }
  std::vector<std::size_t> pick(choices.size(), 0);
  for (;;) {
    for (std::size_t k = 0; k < choices.size(); ++k) positions[k] = choices[k][pick[k]];
    flats.push_back(flatPosition(symbol, positions));
    std::size_t k = choices.size();
    while (k > 0 && ++pick[k - 1] == choices[k - 1].size()) pick[--k] = 0;
    if (k == 0) return;
  }
}

void Parser::parseTupleElements(Symbol& set) {
  std::vector<bool> seen(set.values.size(), false);
  std::vector<int> positions;
  std::vector<std::size_t> flats;
  while (!accept(TokenKind::Slash)) {
    const Token& first = peek();
    parseEntry(set, seen, positions, flats);
    for (std::size_t position : flats) {
      if (seen[position]) {
        fail(first.pos, "duplicate element '" +
                            elementLabels(set, position, program_.symbols.labels()) + "' in set '" +
                            set.name + "'");
      }
      seen[position] = true;
      set.values[position] = 1;
    }
    if (at(TokenKind::String) && peek().pos.line == first.pos.line) advance();
    accept(TokenKind::Comma);
    if (at(TokenKind::Semicolon) || at(TokenKind::End)) failAt(peek(), "'/' closing the elements");
  }
}

void Parser::parseParameterData(Symbol& parameter) {
  if (!parameter.indexed()) {
    parameter.values[0] = parseSignedValue();
    expect(TokenKind::Slash, "'/' closing the value");
    return;
  }
  std::vector<bool> seen(parameter.values.size(), false);
  std::vector<int> positions;
  std::vector<std::size_t> flats;
  while (!accept(TokenKind::Slash)) {
    const Token& first = peek();
    parseEntry(parameter, seen, positions, flats);
    double value = parseSignedValue();
    for (std::size_t position : flats) {
      if (seen[position]) {
        fail(first.pos, "duplicate entry '" +
                            elementLabels(parameter, position, program_.symbols.labels()) +
                            "' for '" + parameter.name + "'");
      }
      seen[position] = true;
      parameter.values[position] = value;
    }
    accept(TokenKind::Comma);
    if (at(TokenKind::Semicolon) || at(TokenKind::End)) failAt(peek(), "'/' closing the data");
  }
}

// Table name(rows..., columns) [text]
//            c1   c2  ...       (the column labels; values line up under them)
//   r1       v    v
//   +        c3   c4            (a continuation block: more columns)
//   r1       v    v   ;
void Parser::declareTable() {
  const Token& name = advance();
  Symbol* table = newSymbol(SymbolKind::Parameter, name);
  if (!at(TokenKind::LParen)) failAt(peek(), "'(' and the table's sets");
  table->domain = optionalDomain(name);
  if (table->domain.size() < 2) fail(name.pos, "a table needs two or more sets");
  table->values.assign(table->size(), 0.0);
  table->text = optionalText();
  std::vector<bool> seen(table->values.size(), false);
  struct Heading {
    std::size_t start, end;  // columns of the source line it spans
    std::vector<int> positions;
  };
  std::vector<Heading> headings;
  std::size_t columnParts = 0;
  std::vector<int> positions(table->domain.size());
  auto lineOf = [&](std::size_t at) { return tokens_[at].pos.line; };
  auto endColumn = [](const Token& t) {
    return static_cast<std::size_t>(t.pos.column) + t.text.size() +
           (t.kind == TokenKind::String ? 2 : 0);
  };
  // Reads a heading line: labels (joined by "." for two or more column sets) with their spans.
  auto readHeadings = [&] {
    headings.clear();
    int line = peek().pos.line;
    while (!at(TokenKind::Semicolon) && !at(TokenKind::End) && peek().pos.line == line) {
      Heading h;
      h.start = static_cast<std::size_t>(peek().pos.column);
      std::size_t parts = 1;
      std::size_t k = i_;
      while (tokens_[k + 1].kind == TokenKind::Dot && lineOf(k + 1) == line) {
        k += 2;
        ++parts;
      }
      if (columnParts == 0) columnParts = parts;
      if (parts != columnParts || columnParts >= table->domain.size()) {
        fail(peek().pos, "the column headings of table '" + table->name + "' do not fit its sets");
      }
      h.positions.assign(table->domain.size(), 0);
      parseElement(*table, columnParts, table->domain.size() - columnParts, h.positions, seen);
      h.end = endColumn(tokens_[i_ - 1]);
      headings.push_back(std::move(h));
    }
  };
  readHeadings();
  // The rows end at ";", at the end of the file or at a declaration's keyword that begins a line.
  auto atNextDeclaration = [&] {
    return atDeclarationWord() && (i_ == 0 || tokens_[i_ - 1].pos.line != peek().pos.line);
  };
  while (!at(TokenKind::Semicolon) && !at(TokenKind::End) && !atNextDeclaration()) {
    if (at(TokenKind::Plus) && peek(1).pos.line != peek().pos.line) {
      failAt(peek(1), "column headings after '+'");
    }
    if (at(TokenKind::Plus)) {
      advance();
      readHeadings();
      continue;
    }
    int line = peek().pos.line;
    parseElement(*table, table->domain.size() - columnParts, 0, positions, seen);
    while (!at(TokenKind::Semicolon) && !at(TokenKind::End) && peek().pos.line == line) {
      const Token& first = peek();
      double value = parseSignedValue();
      std::size_t start = static_cast<std::size_t>(first.pos.column);
      std::size_t end = endColumn(tokens_[i_ - 1]);
      const Heading* under = nullptr;
      for (const Heading& h : headings) {
        if (start < h.end && h.start < end) under = &h;
      }
      // A value between two headings belongs to the one on its right whose end it does not
      // pass, as numbers are aligned to the right.
      for (std::size_t k = 0; !under && k < headings.size(); ++k) {
        std::size_t previousEnd = k == 0 ? 0 : headings[k - 1].end;
        if (start >= previousEnd && end <= headings[k].end) under = &headings[k];
      }
      if (!under) {
        fail(first.pos, "this value of table '" + table->name + "' is under no column heading");
      }
      for (std::size_t k = table->domain.size() - columnParts; k < table->domain.size(); ++k) {
        positions[k] = under->positions[k];
      }
      std::size_t position = flatPosition(*table, positions);
      if (seen[position]) {
        fail(first.pos, "duplicate entry '" +
                            elementLabels(*table, position, program_.symbols.labels()) + "' for '" +
                            table->name + "'");
      }
      seen[position] = true;
      table->values[position] = value;
    }
  }
}

void Parser::retypeVariable(Symbol& variable, VarKind kind, bool typed, const Token& name) {
  if (at(TokenKind::LParen)) {
    SourcePos pos = peek().pos;
    if (optionalDomain(name) != variable.domain) {
      fail(pos, "'" + name.text + "' is already declared with another domain (line " +
                    std::to_string(variable.line) + ")");
    }
  }
  std::string text = optionalText();
  if (!text.empty()) variable.text = text;
  // A type given again sets the variable's type and its default bounds, as declared at first;
  // declarations act at compile time, so no assigned bound is lost.
  if (!typed) return;
  variable.varKind = kind;
  for (VarValue& v : variable.vars) {
    v.lower = kind == VarKind::Positive ? 0 : -kInf;
    v.upper = kind == VarKind::Negative ? 0 : kInf;
  }
}

void Parser::declareVariables(VarKind kind, bool typed) {
  while (moreItems()) {
    const Token& name = advance();
    Symbol* existing = name.kind == TokenKind::Ident ? program_.symbols.find(name.lower) : nullptr;
    if (existing && existing->kind == SymbolKind::Variable) {
      retypeVariable(*existing, kind, typed, name);
      accept(TokenKind::Comma);
      continue;
    }
    Symbol* variable = newSymbol(SymbolKind::Variable, name);
    variable->varKind = kind;
    variable->domain = optionalDomain(name);
    VarValue initial;
    if (kind == VarKind::Positive) initial.lower = 0;
    if (kind == VarKind::Negative) initial.upper = 0;
    variable->vars.assign(variable->size(), initial);
    variable->text = optionalText();
    accept(TokenKind::Comma);
  }
}

void Parser::declareEquations() {
  while (moreItems()) {
    const Token& name = advance();
    Symbol* equation = newSymbol(SymbolKind::Equation, name);
    equation->domain = optionalDomain(name);
    equation->eqs.assign(equation->size(), EqValue{});
    equation->text = optionalText();
    accept(TokenKind::Comma);
  }
}

void Parser::declareModel() {
  while (moreItems()) {
    const Token& name = advance();
    Symbol* model = newSymbol(SymbolKind::Model, name);
    model->text = optionalText();
    expect(TokenKind::Slash, "'/' and the model's equations");
    if (atWord("all")) {
      advance();
      model->allEquations = true;
      for (const auto& symbol : program_.symbols.all()) {
        if (symbol->kind == SymbolKind::Equation) model->equations.push_back(symbol.get());
      }
    } else {
      do {
        const Token& eq = expectName("an equation name");
        Symbol* equation = program_.symbols.find(eq.lower);
        if (!equation || equation->kind != SymbolKind::Equation) {
          fail(eq.pos, "'" + eq.text + "' is not an equation");
        }
        model->equations.push_back(equation);
      } while (accept(TokenKind::Comma));
    }
    expect(TokenKind::Slash, "'/'");
    accept(TokenKind::Comma);
  }
}

void Parser::declareFile() {
  while (moreItems()) {
    const Token& name = advance();
    Symbol* file = newSymbol(SymbolKind::File, name);
    file->text = optionalText();
    std::string path = lowerCopy(name.text) + ".put";
    if (accept(TokenKind::Slash)) {
      const Token& open = tokens_[i_ - 1];
      if (at(TokenKind::String) && peek(1).kind == TokenKind::Slash) {
        path = advance().text;
      } else {
        // An unquoted path: the text between the slashes, as written.
        while (!at(TokenKind::Slash)) {
          if (at(TokenKind::Semicolon) || at(TokenKind::End)) failAt(peek(), "'/' after the path");
          advance();
        }
        const Token& close = peek();
        path = program_.source.text().substr(open.offset + 1, close.offset - open.offset - 1);
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) {
          path.pop_back();
        }
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.front()))) {
          path.erase(0, 1);
        }
      }
      if (path.empty() || path.find('\n') != std::string::npos) {
        fail(open.pos, "the file name of '" + name.text + "' must stand on one line");
      }
      expect(TokenKind::Slash, "'/'");
    }
    file->file = std::make_shared<PutFile>();
    file->file->path = path;
    accept(TokenKind::Comma);
  }
}

}  // namespace tarvelin::engine
