#pragma once
// Recursive-descent parser over the tokens of one model file (grammar: Token.h). Declarations
// enter the symbol table with their data as they are parsed; executable statements go through
// the checker, so names are resolved in declaration order as the language requires.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/frontend/Checker.h"
#include "engine/frontend/Program.h"
#include "engine/frontend/Token.h"

namespace tarvelin::engine {

class Parser {
 public:
  Parser(Program& program, std::vector<Token> tokens);
  void parseProgram();

 private:
  friend class DepthGuard;
  // Statements (Parser.cpp)
  std::unique_ptr<Stmt> parseStatement(bool insideLoop);
  std::unique_ptr<Stmt> parseAssignOrEquation();
  std::unique_ptr<Stmt> parseEquationDef(Symbol* equation, const Token& name);
  std::unique_ptr<Stmt> parseLoop(const Token& keyword);
  std::unique_ptr<Stmt> parseIf(const Token& keyword);
  std::unique_ptr<Stmt> parseWhile(const Token& keyword);
  std::unique_ptr<Stmt> parseFor(const Token& keyword);
  std::unique_ptr<Stmt> parseRepeat(const Token& keyword);
  // Statements up to one of the words (or ")"), each ended by ";"; the stop is not consumed.
  void parseBody(std::vector<std::unique_ptr<Stmt>>& body,
                 std::initializer_list<const char*> stops);
  std::unique_ptr<Stmt> parseAbort(const Token& keyword);
  std::unique_ptr<Stmt> parseDisplay(const Token& keyword);
  std::unique_ptr<Stmt> parseOption(const Token& keyword);
  std::unique_ptr<Stmt> parseSolve(const Token& keyword);
  std::unique_ptr<Stmt> parsePut(const Token& keyword, bool close);
  std::unique_ptr<Stmt> parsePutUtility(const Token& keyword);
  void parseDomain(std::vector<IndexArg>& domain, std::unique_ptr<Expr>& condition);
  std::unique_ptr<Expr> parseMemberDomain(const Token& set, std::vector<IndexArg>& domain);
  void skipToStatementEnd();

  // Declarations (ParserDecl.cpp)
  bool parseDeclaration(const Token& keyword, bool insideLoop);
  void declareSets();
  void declareAlias();
  void declareParameters(bool scalars);
  void declareVariables(VarKind kind, bool typed);
  void retypeVariable(Symbol& variable, VarKind kind, bool typed, const Token& name);
  void declareEquations();
  void declareModel();
  void declareFile();
  bool moreItems();
  Symbol* newSymbol(SymbolKind kind, const Token& name);
  std::vector<Symbol*> optionalDomain(const Token& name);
  std::string optionalText();
  void parseSetElements(Symbol& set);
  std::string parseLabel(const Token& token);
  void parseParameterData(Symbol& parameter);
  std::size_t labelledDataDimension() const;
  void parseTupleElements(Symbol& set);
  bool atGroupedEntry() const;
  void parseEntry(Symbol& symbol, std::vector<bool>& seen, std::vector<int>& positions,
                  std::vector<std::size_t>& flats);
  std::size_t parseElement(Symbol& symbol, std::size_t parts, std::size_t first,
                           std::vector<int>& positions, std::vector<bool>& seen);
  void growUniverse(Symbol& symbol, std::size_t k, int label, std::vector<bool>& seen);
  struct TableReading;
  void declareTable();
  void readTableHeadings(TableReading& reading);
  void readTableRow(TableReading& reading);
  double parseSignedValue();

  // Expressions (ParserExpr.cpp)
  std::unique_ptr<Expr> parseExpr();
  std::unique_ptr<Expr> parseOr();
  std::unique_ptr<Expr> parseAnd();
  std::unique_ptr<Expr> parseNot();
  std::unique_ptr<Expr> parseComparison();
  std::unique_ptr<Expr> parseAdditive();
  std::unique_ptr<Expr> parseMultiplicative();
  std::unique_ptr<Expr> parseUnary();
  std::unique_ptr<Expr> parsePower();
  std::unique_ptr<Expr> parsePostfix();
  std::unique_ptr<Expr> parsePrimary();
  std::unique_ptr<Expr> parseReference(const Token& name);
  std::unique_ptr<Expr> parseCall(const Token& name);
  IndexArg parseSetOrLabel();
  void parseLag(IndexArg& arg);
  std::unique_ptr<Expr> parseReduce(const Token& name);

  // Tokens
  const Token& peek(std::size_t ahead = 0) const;
  const Token& advance();
  bool at(TokenKind kind) const { return peek().kind == kind; }
  bool atWord(const char* word) const;
  bool atDeclarationWord() const;
  bool accept(TokenKind kind);
  const Token& expect(TokenKind kind, const char* what);
  const Token& expectName(const char* what);
  [[noreturn]] void fail(SourcePos pos, std::string message) const;
  [[noreturn]] void failAt(const Token& token, const char* expected) const;

  Program& program_;
  std::vector<Token> tokens_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool noSlash_ = false;  // inside a put item "/" ends the line instead of dividing
  Checker checker_;
};

// Counts nesting of statements and sub-expressions while it lives, so that hostile input gives
// an error and not a stack overflow.
class DepthGuard {
 public:
  DepthGuard(Parser& parser, SourcePos pos);
  ~DepthGuard();
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  Parser& parser_;
};

// "a and b" (either may be absent), for conditions the parser adds.
std::unique_ptr<Expr> bothConditions(std::unique_ptr<Expr> a, std::unique_ptr<Expr> b);

// Write an equation defined over a shifted domain, e(i+1).., or over a subset of its declared
// domain, e(s).., over the declared domain with a condition (EquationDomain.cpp).
void unshiftEquationDomain(Stmt& stmt);
void subsetEquationDomain(Stmt& stmt, const SymbolTable& symbols);

// Words the language reserves: they cannot name symbols.
bool isReservedWord(const std::string& lower);

// A word that gives a solve's direction ("minimizing", "max", ...).
bool isSenseWord(const std::string& lower);

// A word that begins a declaration ("set", "parameters", "positive", ...); such a word also
// ends the declaration before it, as GAMS reads a missing ';' there.
bool isDeclarationWord(const std::string& lower);

}  // namespace tarvelin::engine
