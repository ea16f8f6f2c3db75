/*
 * Parses the token list into the program's statements by recursive descent, and drives the whole
 * front end. fail throws a Diagnostic; parseProgram catches each one, records it, skips to the
 * next ';' and goes on, so one run reports one error per bad statement. Each statement holds a
 * DepthGuard, which counts nesting in depth_ and throws past kMaxNesting. Top-level statements go
 * to checker_ as soon as they are parsed, while statements inside bodies are parsed with
 * insideLoop set and not checked one by one. compileProgram runs the preprocessor, the lexer and
 * the parser in turn, and stops after the first of them that reports errors.
 */
#include "engine/frontend/Parser.h"

#include <algorithm>
#include <set>

#include "engine/frontend/Lexer.h"
#include "engine/frontend/Preprocessor.h"

namespace tarvelin::engine {

// A null condition means none, so the other one is returned as it is. Two conditions become an And
// node at the first one's position, with a depth one more than the deeper side.
std::unique_ptr<Expr> bothConditions(std::unique_ptr<Expr> a, std::unique_ptr<Expr> b) {
  if (!a) return b;
  if (!b) return a;
  auto e = std::make_unique<Expr>();
  e->kind = ExprKind::Binary;
  e->binary = BinaryOp::And;
  e->pos = a->pos;
  e->depth = std::max(a->depth, b->depth) + 1;
  e->args.push_back(std::move(a));
  e->args.push_back(std::move(b));
  return e;
}

// Each parseStatement call holds one guard, so depth_ counts the statements open at once, nested
// bodies included.
DepthGuard::DepthGuard(Parser& parser, SourcePos pos) : parser_(parser) {
  if (++parser_.depth_ > kMaxNesting) {
    --parser_.depth_;  // the destructor does not run when the constructor throws
    parser_.fail(pos, "nesting is deeper than " + std::to_string(kMaxNesting) + " levels");
  }
}

DepthGuard::~DepthGuard() {
  --parser_.depth_;
}

// Expects a lower-case word. The set is built once, on the first call.
bool isReservedWord(const std::string& lower) {
  static const std::set<std::string> words = {
      "set",      "sets",      "alias",    "scalar",   "scalars",     "parameter",  "parameters",
      "variable", "variables", "positive", "negative", "free",        "equation",   "equations",
      "model",    "models",    "file",     "files",    "loop",        "abort",      "display",
      "option",   "options",   "solve",    "put",      "putclose",    "table",      "sum",
      "prod",     "smin",      "smax",     "card",     "ord",         "and",        "or",
      "xor",      "not",       "eq",       "ne",       "lt",          "le",         "gt",
      "ge",       "inf",       "pi",       "using",    "minimizing",  "maximizing", "all",
      "sqr",      "sqrt",      "abs",      "exp",      "log",         "log10",      "power",
      "min",      "max",       "sin",      "cos",      "if",          "else",       "while",
      "for",      "repeat",    "elseif",   "until",    "put_utility", "yes",        "no"};
  return words.count(lower) != 0;
}

Parser::Parser(Program& program, std::vector<Token> tokens)
    : program_(program), tokens_(std::move(tokens)), checker_(program) {}

// Reading past the end gives the last token, which the lexer makes End, so lookahead never leaves
// the list.
const Token& Parser::peek(std::size_t ahead) const {
  std::size_t at = i_ + ahead;
  return at < tokens_.size() ? tokens_[at] : tokens_.back();
}

// Stops on the last token, so repeated calls at End keep returning End.
const Token& Parser::advance() {
  const Token& t = peek();
  if (i_ + 1 < tokens_.size()) ++i_;
  return t;
}

bool Parser::atWord(const char* word) const {
  return at(TokenKind::Ident) && peek().lower == word;
}

bool Parser::atDeclarationWord() const {
  return at(TokenKind::Ident) && isDeclarationWord(peek().lower);
}

bool Parser::accept(TokenKind kind) {
  if (!at(kind)) return false;
  advance();
  return true;
}

// Throws rather than returning. expect and the other callers rely on this, since the lines after a
// failed test run only when the test passed.
void Parser::fail(SourcePos pos, std::string message) const {
  throw Diagnostic{pos, std::move(message)};
}

void Parser::failAt(const Token& token, const char* expected) const {
  fail(token.pos, std::string("expected ") + expected + ", found " + describeToken(token));
}

const Token& Parser::expect(TokenKind kind, const char* what) {
  if (!at(kind)) failAt(peek(), what);
  return advance();
}

const Token& Parser::expectName(const char* what) {
  if (!at(TokenKind::Ident)) failAt(peek(), what);
  return advance();
}

// Also stops at End, so an error in a last statement with no ';' ends the program loop.
void Parser::skipToStatementEnd() {
  while (!at(TokenKind::End) && !at(TokenKind::Semicolon)) advance();
  accept(TokenKind::Semicolon);
}

void Parser::parseProgram() {
  while (!at(TokenKind::End)) {
    if (accept(TokenKind::Semicolon)) continue;
    try {
      std::unique_ptr<Stmt> stmt = parseStatement(false);
      // A statement may end without ';' at the end of the file, and before a declaration's
      // keyword: right after a declaration, or at the start of a line.
      bool declarationNext =
          atDeclarationWord() && (!stmt || tokens_[i_ - 1].pos.line != peek().pos.line);
      // tokens_[i_ - 1] is the statement's last token. A declaration word starting the next line
      // lets the statement end without ';', while the same word on the statement's own line after
      // an assignment still demands one.
      if (!declarationNext && !at(TokenKind::End)) expect(TokenKind::Semicolon, "';'");
      // An equation is defined once its statement is complete and kept.
      if (stmt && stmt->kind == StmtKind::EquationDef) stmt->symbol->definition = stmt.get();
      if (stmt) program_.statements.push_back(std::move(stmt));
    } catch (const Diagnostic& error) {
      // The partly built statement is dropped, and parsing resumes after the next ';'.
      program_.errors.push_back(error);
      skipToStatementEnd();
    }
  }
}

// Declarations are tried first and give no statement. Otherwise the lower-case first word picks
// the parser, and any other word starts an assignment or an equation definition.
std::unique_ptr<Stmt> Parser::parseStatement(bool insideLoop) {
  const Token& first = peek();
  DepthGuard guard(*this, first.pos);
  if (!at(TokenKind::Ident)) failAt(first, "a statement");
  if (parseDeclaration(first, insideLoop)) return nullptr;
  const std::string& word = first.lower;
  std::unique_ptr<Stmt> stmt;
  if (word == "loop") {
    stmt = parseLoop(advance());
  } else if (word == "abort") {
    stmt = parseAbort(advance());
  } else if (word == "display") {
    stmt = parseDisplay(advance());
  } else if (word == "option" || word == "options") {
    stmt = parseOption(advance());
  } else if (word == "solve") {
    stmt = parseSolve(advance());
  } else if (word == "put" || word == "putclose") {
    bool close = word == "putclose";
    stmt = parsePut(advance(), close);
  } else if (word == "put_utility") {
    stmt = parsePutUtility(advance());
  } else if (word == "if") {
    stmt = parseIf(advance());
  } else if (word == "while") {
    stmt = parseWhile(advance());
  } else if (word == "for") {
    stmt = parseFor(advance());
  } else if (word == "repeat") {
    stmt = parseRepeat(advance());
  } else if (word == "execute" || word == "execute_unload" || word == "binary" ||
             word == "integer" || word == "acronym" || word == "singleton") {
    // These keywords are refused at once. fail throws, so no statement is made.
    fail(first.pos, "'" + first.text + "' is not supported by this engine");
  } else {
    stmt = parseAssignOrEquation();
  }
  if (stmt && stmt->kind == StmtKind::EquationDef && insideLoop) {
    fail(first.pos, "equations cannot be defined inside a loop");
  }
  // A loop checks its body itself, with its set controlled.
  if (stmt && !insideLoop) checker_.checkStatement(*stmt);
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseAssignOrEquation() {
  const Token& name = peek();
  // A statement is an equation definition only when the name is already an equation and '(', '..'
  // or '$' follows. "e.l(i) = 0" for an equation e is read as an assignment, because '.' follows
  // the name.
  Symbol* symbol = program_.symbols.find(name.lower);
  if (symbol && symbol->kind == SymbolKind::Equation &&
      (peek(1).kind == TokenKind::LParen || peek(1).kind == TokenKind::DotDot ||
       peek(1).kind == TokenKind::Dollar)) {
    advance();
    return parseEquationDef(symbol, name);
  }
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Assign;
  stmt->pos = name.pos;
  advance();
  stmt->target = parseReference(name);
  if (accept(TokenKind::Dollar)) stmt->condition = parsePrimary();
  // '..' after a name that is not an equation gets its own message instead of "expected '='".
  if (at(TokenKind::DotDot)) fail(peek().pos, "'" + name.text + "' is not an equation");
  expect(TokenKind::Equal, "'='");
  stmt->value = parseExpr();
  return stmt;
}

// Domain entries are plain sets, each with an optional lead or lag read by parseLag, or member
// forms such as arc(i,j). Member conditions and the '$' condition are joined with And, members
// first. The finished statement then goes through unshiftEquationDomain and subsetEquationDomain.
std::unique_ptr<Stmt> Parser::parseEquationDef(Symbol* equation, const Token& name) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::EquationDef;
  stmt->pos = name.pos;
  stmt->symbol = equation;
  std::unique_ptr<Expr> members;  // e(arc(i,j)).. : arc(i,j) is a condition on i and j
  if (accept(TokenKind::LParen)) {
    do {
      const Token& set = expectName("a set name");
      if (at(TokenKind::LParen)) {
        members = bothConditions(std::move(members), parseMemberDomain(set, stmt->domain));
        // continue in a do-while jumps to the condition, so a comma after a member form still
        // reads the next entry.
        continue;
      }
      IndexArg arg;
      arg.name = set.lower;
      arg.pos = set.pos;
      if (at(TokenKind::Plus) || at(TokenKind::Minus)) parseLag(arg);
      stmt->domain.push_back(arg);
    } while (accept(TokenKind::Comma));
    stmt->hasDomain = true;
    expect(TokenKind::RParen, "')'");
  }
  if (accept(TokenKind::Dollar)) stmt->condition = parsePrimary();
  stmt->condition = bothConditions(std::move(members), std::move(stmt->condition));
  expect(TokenKind::DotDot, "'..'");
  stmt->lhs = parseExpr();
  const Token& rel = peek();
  if (rel.kind == TokenKind::RelE) {
    stmt->relation = Relation::Eq;
  } else if (rel.kind == TokenKind::RelL) {
    stmt->relation = Relation::Le;
  } else if (rel.kind == TokenKind::RelG) {
    stmt->relation = Relation::Ge;
  } else {
    // failAt throws, so the advance below runs only past a relation.
    failAt(rel, "=e=, =l= or =g=");
  }
  advance();
  stmt->rhs = parseExpr();
  unshiftEquationDomain(*stmt);
  subsetEquationDomain(*stmt, program_.symbols);
  return stmt;
}

// "arc(i,j)" where sets are named: the sets i and j join the domain, arc(i,j) is returned as
// the condition on them.
std::unique_ptr<Expr> Parser::parseMemberDomain(const Token& set, std::vector<IndexArg>& domain) {
  std::unique_ptr<Expr> member = parseReference(set);
  // arg is a copy, so clearing the lag below changes only the domain entry; the returned member
  // keeps its lead or lag. A quoted label in the member is refused.
  for (IndexArg arg : member->index) {
    if (arg.isLabel) fail(arg.pos, "a set to run over is a set name");
    // "nh(i+1)": i runs over its set where the member with the lead or lag holds.
    arg.lag = 0;
    arg.circular = false;
    arg.fromMember = true;
    domain.push_back(arg);
  }
  return member;
}

// The sets a sum or loop runs over: "i", "(i,j)", and "arc(i,j)" or "s(i)", which run over the
// named sets with the set's members as a condition; then an optional "$" condition.
void Parser::parseDomain(std::vector<IndexArg>& domain, std::unique_ptr<Expr>& condition) {
  // Without its own '(' only one entry is read, so a list of sets must be written in parentheses,
  // as "(i,j)".
  bool paren = accept(TokenKind::LParen);
  std::unique_ptr<Expr> members;
  do {
    const Token& set = expectName("a set name");
    if (at(TokenKind::LParen)) {
      members = bothConditions(std::move(members), parseMemberDomain(set, domain));
      continue;
    }
    IndexArg arg;
    arg.name = set.lower;
    arg.pos = set.pos;
    domain.push_back(arg);
  } while (paren && accept(TokenKind::Comma));
  if (paren) expect(TokenKind::RParen, "')'");
  if (accept(TokenKind::Dollar)) condition = parsePrimary();
  condition = bothConditions(std::move(members), std::move(condition));
}

// Body statements are parsed with insideLoop set, so they are not checked one by one and equation
// definitions are refused. A ';' before the closing ')' is optional, and the final advance takes
// that ')'.
std::unique_ptr<Stmt> Parser::parseLoop(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Loop;
  stmt->pos = keyword.pos;
  expect(TokenKind::LParen, "'('");
  parseDomain(stmt->domain, stmt->condition);
  stmt->hasDomain = true;
  expect(TokenKind::Comma, "','");
  while (!at(TokenKind::RParen)) {
    if (accept(TokenKind::Semicolon)) continue;
    if (at(TokenKind::End)) failAt(peek(), "')' closing the loop");
    std::unique_ptr<Stmt> inner = parseStatement(true);
    if (inner) stmt->body.push_back(std::move(inner));
    if (!at(TokenKind::RParen)) expect(TokenKind::Semicolon, "';' or ')'");
  }
  advance();
  return stmt;
}

// Reads statements until ')' or one of the stop words starts a statement. A ';' is required
// between statements and optional before the stop.
void Parser::parseBody(std::vector<std::unique_ptr<Stmt>>& body,
                       std::initializer_list<const char*> stops) {
  auto atStop = [&] {
    if (at(TokenKind::RParen)) return true;
    for (const char* w : stops) {
      if (atWord(w)) return true;
    }
    return false;
  };
  while (!atStop()) {
    if (accept(TokenKind::Semicolon)) continue;
    if (at(TokenKind::End)) failAt(peek(), "')' closing the statement");
    std::unique_ptr<Stmt> inner = parseStatement(true);
    if (inner) body.push_back(std::move(inner));
    if (!atStop()) expect(TokenKind::Semicolon, "';' or ')'");
  }
}

// conditions[k] belongs to branches[k], and the else statements go to body, so conditions and
// branches always have the same length.
std::unique_ptr<Stmt> Parser::parseIf(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::If;
  stmt->pos = keyword.pos;
  expect(TokenKind::LParen, "'('");
  stmt->conditions.push_back(parseExpr());
  expect(TokenKind::Comma, "','");
  stmt->branches.emplace_back();
  parseBody(stmt->branches.back(), {"elseif", "else"});
  while (atWord("elseif")) {
    advance();
    stmt->conditions.push_back(parseExpr());
    expect(TokenKind::Comma, "','");
    stmt->branches.emplace_back();
    parseBody(stmt->branches.back(), {"elseif", "else"});
  }
  if (atWord("else")) {
    advance();
    parseBody(stmt->body, {});
  }
  expect(TokenKind::RParen, "')' closing the if statement");
  return stmt;
}

std::unique_ptr<Stmt> Parser::parseWhile(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::While;
  stmt->pos = keyword.pos;
  expect(TokenKind::LParen, "'('");
  stmt->condition = parseExpr();
  expect(TokenKind::Comma, "','");
  parseBody(stmt->body, {});
  expect(TokenKind::RParen, "')'");
  return stmt;
}

// The condition after until ends the statement, and a ';' before the closing ')' is allowed.
std::unique_ptr<Stmt> Parser::parseRepeat(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Repeat;
  stmt->pos = keyword.pos;
  expect(TokenKind::LParen, "'('");
  parseBody(stmt->body, {"until"});
  if (!atWord("until")) failAt(peek(), "'until'");
  advance();
  stmt->condition = parseExpr();
  accept(TokenKind::Semicolon);
  expect(TokenKind::RParen, "')'");
  return stmt;
}

// The start value goes to value, the end to rhs, and the optional step after "by" to lhs, which
// stays null when there is no step. downTo records "downto".
std::unique_ptr<Stmt> Parser::parseFor(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::For;
  stmt->pos = keyword.pos;
  expect(TokenKind::LParen, "'('");
  const Token& name = expectName("a scalar to count with");
  stmt->target = parseReference(name);
  if (!accept(TokenKind::Equal)) failAt(peek(), "'='");
  stmt->value = parseExpr();
  if (atWord("downto")) {
    stmt->downTo = true;
  } else if (!atWord("to")) {
    failAt(peek(), "'to' or 'downto'");
  }
  advance();
  stmt->rhs = parseExpr();
  if (atWord("by")) {
    advance();
    stmt->lhs = parseExpr();
  }
  expect(TokenKind::Comma, "','");
  parseBody(stmt->body, {});
  expect(TokenKind::RParen, "')'");
  return stmt;
}

// Both parts are optional, so "abort;" alone is a statement.
std::unique_ptr<Stmt> Parser::parseAbort(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Abort;
  stmt->pos = keyword.pos;
  if (accept(TokenKind::Dollar)) stmt->condition = parsePrimary();
  if (at(TokenKind::String)) stmt->text = advance().text;
  return stmt;
}

// texts and items stay the same length: quoted text gives its text and a null item, and a name
// gives an empty text and its reference.
std::unique_ptr<Stmt> Parser::parseDisplay(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Display;
  stmt->pos = keyword.pos;
  do {
    if (at(TokenKind::String)) {
      stmt->texts.push_back(advance().text);
      stmt->items.push_back(nullptr);
    } else {
      const Token& name = expectName("a name or quoted text to display");
      stmt->texts.emplace_back();
      stmt->items.push_back(parseReference(name));
    }
  } while (accept(TokenKind::Comma));
  return stmt;
}

// Each key must be in harmless, nlp must name a known solver, and the listed limits need a number.
// The value token is consumed only after those tests, so "option nlp = 3" fails because "3" is not
// a solver name.
std::unique_ptr<Stmt> Parser::parseOption(const Token& keyword) {
  // Options that steer listings, other solvers or limits Ipopt does not have.
  static const std::set<std::string> harmless = {
      "limrow", "limcol", "solprint",  "sysout",    "decimals", "optcr",  "optca",   "iterlim",
      "reslim", "nlp",    "domlim",    "solvelink", "threads",  "bratio", "profile", "savepoint",
      "lp",     "qcp",    "dnlp",      "rmip",      "rminlp",   "mip",    "minlp",   "miqcp",
      "rmiqcp", "seed",   "holdfixed", "work",      "eject"};
  static const std::set<std::string> solvers = {"conopt", "conopt3", "conopt4", "emp",   "knitro",
                                                "minos",  "snop",    "snopt",   "ipopt", "ipopth"};
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Option;
  stmt->pos = keyword.pos;
  do {
    OptionSetting setting;
    const Token& key = expectName("an option name");
    setting.key = key.lower;
    setting.pos = key.pos;
    if (!harmless.count(setting.key)) {
      fail(key.pos, "option '" + key.text + "' is not supported by this engine");
    }
    expect(TokenKind::Equal, "'='");
    const Token& value = peek();
    if (value.kind == TokenKind::Number) {
      setting.isNumber = true;
      setting.number = value.number;
      setting.value = value.text;
    } else if (value.kind == TokenKind::Ident) {
      setting.value = value.lower;
    } else {
      failAt(value, "an option value");
    }
    if (setting.key == "nlp" && !solvers.count(setting.value)) {
      fail(value.pos, "solver '" + value.text + "' is not known to this engine");
    }
    if ((setting.key == "iterlim" || setting.key == "reslim" || setting.key == "decimals" ||
         setting.key == "limrow" || setting.key == "limcol" || setting.key == "seed" ||
         setting.key == "domlim") &&
        !setting.isNumber) {
      failAt(value, "a number");
    }
    advance();
    stmt->options.push_back(std::move(setting));
  } while (accept(TokenKind::Comma));
  return stmt;
}

// The direction of a solve. Published models that GAMS runs write "minimizing", "minimize",
// "min", and also "minimazing" or "minimaze"; nothing else can stand in this place, so any word
// of letters beginning with "min" or "max" gives the direction.
bool isSenseWord(const std::string& lower) {
  // rfind with position 0 tests a prefix. "minimazing" passes, while "min2" and "max_x" fail on
  // the digit and the underscore.
  if (lower.rfind("min", 0) != 0 && lower.rfind("max", 0) != 0) return false;
  for (char c : lower) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// The two parts may come in either order, but each only once, and both are needed because the loop
// runs twice. "solve m using nlp minimizing z" and "solve m maximizing z using nlp" pass, while a
// second "using" fails with "expected 'minimizing' or 'maximizing'".
std::unique_ptr<Stmt> Parser::parseSolve(const Token& keyword) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Solve;
  stmt->pos = keyword.pos;
  const Token& model = expectName("a model name");
  stmt->symbol = program_.symbols.find(model.lower);
  if (!stmt->symbol || stmt->symbol->kind != SymbolKind::Model) {
    fail(model.pos, "'" + model.text + "' is not a model");
  }
  bool haveType = false;
  bool haveSense = false;
  for (int part = 0; part < 2; ++part) {
    const Token& word = expectName("'using' or 'minimizing'");
    if (word.lower == "using" && !haveType) {
      const Token& type = expectName("a model type");
      // Only a null note means an unknown type; the note text itself is not used here.
      if (!modelTypeNote(type.lower)) {
        fail(type.pos, "model type '" + type.text + "' is not supported by this engine");
      }
      stmt->modelType = type.lower;
      haveType = true;
    } else if (!haveSense && isSenseWord(word.lower)) {
      stmt->maximize = word.lower.rfind("max", 0) == 0;
      const Token& var = expectName("the objective variable");
      stmt->objective = program_.symbols.find(var.lower);
      if (!stmt->objective || stmt->objective->kind != SymbolKind::Variable) {
        fail(var.pos, "'" + var.text + "' is not a variable");
      }
      if (stmt->objective->indexed()) {
        fail(var.pos, "the objective variable '" + var.text + "' must be a scalar variable");
      }
      haveSense = true;
    } else {
      failAt(word, haveType ? "'minimizing' or 'maximizing'" : "'using'");
    }
  }
  return stmt;
}

// An optional file name comes first, unless a '.' follows it, in which case the name is read as an
// item. Items run until ';', End or ')', which lets a put end a loop body, and commas between
// items are skipped.
std::unique_ptr<Stmt> Parser::parsePut(const Token& keyword, bool close) {
  auto stmt = std::make_unique<Stmt>();
  stmt->kind = StmtKind::Put;
  stmt->pos = keyword.pos;
  stmt->close = close;
  if (at(TokenKind::Ident)) {
    Symbol* symbol = program_.symbols.find(peek().lower);
    if (symbol && symbol->kind == SymbolKind::File && peek(1).kind != TokenKind::Dot) {
      stmt->symbol = symbol;
      advance();
    }
  }
  while (!at(TokenKind::Semicolon) && !at(TokenKind::End) && !at(TokenKind::RParen)) {
    if (accept(TokenKind::Comma)) continue;
    PutItem item;
    item.pos = peek().pos;
    if (accept(TokenKind::Slash)) {
      item.kind = PutItem::Kind::NewLine;
      stmt->putItems.push_back(std::move(item));
      continue;
    }
    if (at(TokenKind::String)) {
      item.kind = PutItem::Kind::Text;
      item.text = advance().text;
    } else {
      // noSlash_ is true only while an item's expression is read, and it is reset when that
      // throws, so it cannot carry into later statements.
      noSlash_ = true;
      try {
        item.value = parseAdditive();
      } catch (...) {
        noSlash_ = false;
        throw;
      }
      noSlash_ = false;
      // A reference with the attribute tl is written as a label.
      if (item.value->kind == ExprKind::Ref && item.value->attrName == "tl") {
        item.kind = PutItem::Kind::Label;
      }
    }
    // Up to two ':' suffixes are read, width first: "x:10:2" gives width 10 and 2 decimals.
    for (int part = 0; part < 2 && accept(TokenKind::Colon); ++part) {
      const Token& n = expect(TokenKind::Number, "a width or a number of decimals");
      if (n.number < 0 || n.number > 255 || n.number != static_cast<int>(n.number)) {
        fail(n.pos, "a width or number of decimals must be a whole number from 0 to 255");
      }
      (part == 0 ? item.width : item.decimals) = static_cast<int>(n.number);
    }
    stmt->putItems.push_back(std::move(item));
  }
  return stmt;
}

// Returns "" for nlp, a note for the types mapped onto NLP, and null for anything else, which
// parseSolve refuses.
const char* modelTypeNote(const std::string& lowerType) {
  // The engine has no integer variables (they are refused where declared), so a mixed-integer
  // type is its own relaxation; linear and quadratic models are NLPs to Ipopt.
  if (lowerType == "nlp") return "";
  if (lowerType == "lp" || lowerType == "qcp" || lowerType == "dnlp") return "taken as NLP";
  if (lowerType == "rmip" || lowerType == "rminlp" || lowerType == "rmiqcp" || lowerType == "mip" ||
      lowerType == "minlp" || lowerType == "miqcp") {
    return "relaxed (the model has no integer variables) and taken as NLP";
  }
  return nullptr;
}

// put_utility 'log' / items: the items, formatted as a put statement formats them, as one line
// of the log. 'log' is the only keyword this engine knows.
std::unique_ptr<Stmt> Parser::parsePutUtility(const Token& keyword) {
  const Token& what = peek();
  // ORing with 0x20 lowers ASCII letters, so 'log', 'LOG' and 'Log' all match.
  const auto isLog = [](const std::string& text) {
    return text.size() == 3 && (text[0] | 0x20) == 'l' && (text[1] | 0x20) == 'o' &&
           (text[2] | 0x20) == 'g';
  };
  if (!at(TokenKind::String) || !isLog(what.text)) {
    failAt(what, "'log' (the only put_utility keyword this engine supports)");
  }
  advance();
  expect(TokenKind::Slash, "'/'");
  // The rest is parsed as a put statement. Newline items are then refused, since the log gets one
  // line.
  auto stmt = parsePut(keyword, false);
  stmt->toLog = true;
  for (const PutItem& item : stmt->putItems) {
    if (item.kind == PutItem::Kind::NewLine) fail(item.pos, "put_utility writes one line: no '/'");
  }
  return stmt;
}

// The preprocessed text replaces the source and keeps the preprocessor's origins and listed lines.
// Each stage stops the run when it reports errors, lexer errors become the program's errors, and
// parseProgram adds parse errors to the same list.
std::unique_ptr<Program> compileProgram(const SourceFile& source, CompileLimits limits) {
  Preprocessed expanded = preprocess(source.name(), source.text());
  SourceFile text(source.name(), expanded.text);
  text.setOrigins(std::move(expanded.origins));
  text.setListed(std::move(expanded.listed));
  auto program = std::make_unique<Program>(std::move(text), limits);
  program->dotL = std::move(expanded.dotL);
  if (!expanded.errors.empty()) {
    program->errors = std::move(expanded.errors);
    return program;
  }
  LexResult lexed = lex(program->source);
  program->errors = lexed.errors;
  if (!lexed.errors.empty()) return program;
  Parser parser(*program, std::move(lexed.tokens));
  parser.parseProgram();
  return program;
}

}  // namespace tarvelin::engine
