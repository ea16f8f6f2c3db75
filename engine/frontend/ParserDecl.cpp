// Declarations: sets, aliases, scalars, parameters, variables, equations, models and files.
// Their data lists and tables are read in ParserData.cpp.
#include <algorithm>
#include <cctype>

#include "engine/frontend/Parser.h"
#include "engine/frontend/PutFile.h"

namespace tarvelin::engine {

// Lower-case keywords that can open a declaration. The type words positive, negative, free, binary
// and integer count too, since they stand before 'variable'. Binary, integer and the acronym words
// are listed even though parseDeclaration refuses them.
bool isDeclarationWord(const std::string& w) {
  return w == "set" || w == "sets" || w == "alias" || w == "scalar" || w == "scalars" ||
         w == "table" || w == "parameter" || w == "parameters" || w == "variable" ||
         w == "variables" || w == "equation" || w == "equations" || w == "model" || w == "models" ||
         w == "file" || w == "files" || w == "positive" || w == "negative" || w == "free" ||
         w == "binary" || w == "integer" || w == "acronym" || w == "acronyms";
}

// Returns false, without consuming anything, for a word it does not treat as a declaration, so the
// caller can try other statements. Otherwise it reads the whole declaration and returns true.
// keyword is the current token: the advance below steps past it.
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
  // Checked before any token is consumed, so the message points at the keyword.
  if (insideLoop) fail(keyword.pos, "declarations are not allowed inside a loop");
  advance();
  // "positive variable x": a type word must be followed by 'variable' or 'variables', which is
  // skipped here.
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
    // typed is true only when a type word came first. A plain "variable" gives Free with typed
    // false, so naming an existing variable again keeps its type (see retypeVariable).
    declareVariables(positive ? VarKind::Positive : (negative ? VarKind::Negative : VarKind::Free),
                     positive || negative || freeVar);
  }
  // A declaration may also end where the next declaration's keyword starts, or at the end of the
  // text. The ';' itself is left for the caller.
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

// A name must be an identifier and not a reserved word. It must also be new under every kind:
// names are compared in lower case, so "Cost" clashes with an earlier "cost". The message gives
// the earlier symbol's kind and line.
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
  // Unquoted text counts only on the same line as the previous token, which is the name or the
  // domain's ')'. A name alone on its line gets "".
  if (i_ == 0 || ends() || peek().pos.line != tokens_[i_ - 1].pos.line) return "";
  const Token& first = peek();
  std::size_t endColumn = std::string::npos;
  while (!ends() && peek().pos.line == first.pos.line) advance();
  // With no terminator on that line, endColumn stays npos and the slice runs to the line's end.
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

// Reads an optional "(a, b, ...)" after a name and returns each set's root(), or an empty list
// when no '(' follows. values is the product of the sets' element counts, kept as a double so a
// large product cannot wrap. For sets of 10 and 20 elements it is 200, compared with
// maxSymbolValues. A '*' sets it to 0, and 0 times anything stays 0, so a domain with '*' is never
// checked against the limit.
std::vector<Symbol*> Parser::optionalDomain(const Token& name) {
  std::vector<Symbol*> domain;
  if (!accept(TokenKind::LParen)) return domain;
  double values = 1;
  do {
    if (at(TokenKind::Star)) {
      // '*': the labels this symbol's data give, in a set of its own.
      const Token& star = advance();
      // Each '*' gets a fresh set shown as "*". Its lookup key appends the current symbol count,
      // which grows with every add, so no two such sets share a key.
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
    // The redeclaration must repeat the domain that setDomain reports for the first one; with no
    // '(' here, domain is empty.
    if (again && domain != setDomain(*old)) {
      fail(domainPos, "'" + name.text +
                          "' is already declared as a set over another domain (line " +
                          std::to_string(old->line) + ")");
    }
    // Only a first declaration takes a domain. One set makes a subset through parent; two or more
    // make a set of tuples, with one 0/1 flag per domain combination in values.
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
    // Checked after the elements are read. A label outside the parent is an error naming the
    // label, the parent and the subset.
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

// "alias (i, j, k), (t, tt)": the first name in each group is the target and the rest become new
// set symbols. Each alias points at the target's root, so an alias of an alias still points at the
// original set. Groups follow one another after ',' or directly after a new '('.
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
    // With no domain, the number of labels in the first data entry fixes the dimension. "/ beef.y1
    // 3 /" gives two separate '*' sets.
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
    // With neither a domain nor data, the dimension is not known here, so the parameter is handed
    // to checker_ to settle later.
    if (!scalars && parameter->domain.empty() && !at(TokenKind::Slash)) {
      checker_.leaveDimensionOpen(parameter);
    }
    // values is sized only after the domain is final, because size() depends on it; the data read
    // next fill these slots.
    parameter->values.assign(parameter->size(), 0.0);
    if (accept(TokenKind::Slash)) parseParameterData(*parameter);
    accept(TokenKind::Comma);
  }
}

// Handles a variable named again in a later declaration. A repeated domain must match, and new
// text replaces the old only when some is given. With a type word (typed), every element's bounds
// are reset to that type's defaults. Positive gives [0, inf], Negative gives [-inf, 0] and Free
// gives [-inf, inf].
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
    // A name already used by another kind of symbol goes on to newSymbol, which reports it as
    // already declared.
    if (existing && existing->kind == SymbolKind::Variable) {
      retypeVariable(*existing, kind, typed, name);
      accept(TokenKind::Comma);
      continue;
    }
    Symbol* variable = newSymbol(SymbolKind::Variable, name);
    variable->varKind = kind;
    variable->domain = optionalDomain(name);
    // The element template keeps VarValue's own defaults, except the bound a sign type fixes at 0.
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
    // One EqValue per element of the domain, or one for an equation without a domain.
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
    // 'all' takes the equations declared before this line: later ones are not in the list, though
    // allEquations is set.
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

// Without a "/ path /", the file name is the lower-case symbol name plus ".put".
void Parser::declareFile() {
  while (moreItems()) {
    const Token& name = advance();
    Symbol* file = newSymbol(SymbolKind::File, name);
    file->text = optionalText();
    std::string path = name.lower + ".put";
    if (accept(TokenKind::Slash)) {
      const Token& open = tokens_[i_ - 1];
      // A quoted path is taken only when the closing '/' follows it directly. Otherwise the tokens
      // up to the next '/' are skipped.
      if (at(TokenKind::String) && peek(1).kind == TokenKind::Slash) {
        path = advance().text;
      } else {
        // An unquoted path: the text between the slashes, as written.
        while (!at(TokenKind::Slash)) {
          if (at(TokenKind::Semicolon) || at(TokenKind::End)) failAt(peek(), "'/' after the path");
          advance();
        }
        const Token& close = peek();
        // The path is cut from the source by the two slashes' offsets and trimmed of blanks at
        // both ends. "File rep / report.txt /" gives "report.txt".
        path = program_.source.text().substr(open.offset + 1, close.offset - open.offset - 1);
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) {
          path.pop_back();
        }
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.front()))) {
          path.erase(0, 1);
        }
      }
      // An empty path, or one whose slashes stand on different lines, is refused.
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
