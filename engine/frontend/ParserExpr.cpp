// Expressions. Chains of "+ -" and "* /" become one node each, so that a very long statement
// makes a wide tree, not a deep one; everything that nests goes through a depth guard.
#include <cctype>
#include <cmath>
#include <map>

#include "engine/frontend/Parser.h"

namespace tarvelin::engine {
namespace {

// depth is left at its default; callers that attach children set it from childDepth.
std::unique_ptr<Expr> makeExpr(ExprKind kind, SourcePos pos) {
  auto e = std::make_unique<Expr>();
  e->kind = kind;
  e->pos = pos;
  return e;
}

// The deepest child, counting args and the condition; null args are skipped.
int childDepth(const Expr& e) {
  int depth = 0;
  for (const auto& arg : e.args) {
    if (arg) depth = std::max(depth, arg->depth);
  }
  if (e.condition) depth = std::max(depth, e.condition->depth);
  return depth;
}

}  // namespace

// Entry point for a full expression, also used for parenthesised parts, call arguments and reduce
// bodies. noSlash_ is cleared so '/' means division inside them, even where an outer context lets
// '/' end an expression. The saved setting is restored on both return and throw.
std::unique_ptr<Expr> Parser::parseExpr() {
  DepthGuard guard(*this, peek().pos);
  const bool savedNoSlash = noSlash_;
  noSlash_ = false;
  std::unique_ptr<Expr> e;
  try {
    e = parseOr();
  } catch (...) {
    noSlash_ = savedNoSlash;
    throw;
  }
  noSlash_ = savedNoSlash;
  return e;
}

// Builds a binary node and checks the depth of the tree it makes.
static std::unique_ptr<Expr> binaryNode(BinaryOp op, SourcePos pos, std::unique_ptr<Expr> left,
                                        std::unique_ptr<Expr> right) {
  auto e = makeExpr(ExprKind::Binary, pos);
  e->binary = op;
  e->args.push_back(std::move(left));
  e->args.push_back(std::move(right));
  e->depth = childDepth(*e) + 1;
  if (e->depth > kMaxNesting) {
    throw Diagnostic{pos, "nesting is deeper than " + std::to_string(kMaxNesting) + " levels"};
  }
  return e;
}

// Precedence runs from lowest to highest: or/xor, and, not, comparison, + -, * /, unary sign, **,
// $, primary. The loops are left-associative: "a or b xor c" is (a or b) xor c.
std::unique_ptr<Expr> Parser::parseOr() {
  auto left = parseAnd();
  while (atWord("or") || atWord("xor")) {
    const Token& op = advance();
    left = binaryNode(op.lower == "or" ? BinaryOp::Or : BinaryOp::Xor, op.pos, std::move(left),
                      parseAnd());
  }
  return left;
}

std::unique_ptr<Expr> Parser::parseAnd() {
  auto left = parseNot();
  while (atWord("and")) {
    const Token& op = advance();
    left = binaryNode(BinaryOp::And, op.pos, std::move(left), parseNot());
  }
  return left;
}

// "not not x" recurses once per 'not', each under its own DepthGuard.
std::unique_ptr<Expr> Parser::parseNot() {
  if (!atWord("not")) return parseComparison();
  const Token& op = advance();
  std::unique_ptr<Expr> inner;
  {
    DepthGuard guard(*this, op.pos);
    inner = parseNot();
  }
  auto e = makeExpr(ExprKind::Not, op.pos);
  e->args.push_back(std::move(inner));
  e->depth = childDepth(*e) + 1;
  return e;
}

// Comparisons may be symbols or words ("lt", "ge"). A chain folds left: "a < b < c" is (a < b) <
// c.
std::unique_ptr<Expr> Parser::parseComparison() {
  auto left = parseAdditive();
  static const std::map<std::string, BinaryOp> words = {{"eq", BinaryOp::Eq}, {"ne", BinaryOp::Ne},
                                                        {"lt", BinaryOp::Lt}, {"le", BinaryOp::Le},
                                                        {"gt", BinaryOp::Gt}, {"ge", BinaryOp::Ge}};
  while (true) {
    const Token& t = peek();
    BinaryOp op;
    if (t.kind == TokenKind::Equal) {
      op = BinaryOp::Eq;
    } else if (t.kind == TokenKind::NotEqual) {
      op = BinaryOp::Ne;
    } else if (t.kind == TokenKind::Less) {
      op = BinaryOp::Lt;
    } else if (t.kind == TokenKind::LessEq) {
      op = BinaryOp::Le;
    } else if (t.kind == TokenKind::Greater) {
      op = BinaryOp::Gt;
    } else if (t.kind == TokenKind::GreaterEq) {
      op = BinaryOp::Ge;
    } else if (t.kind == TokenKind::Ident && words.count(t.lower)) {
      op = words.at(t.lower);
    } else {
      return left;
    }
    advance();
    left = binaryNode(op, t.pos, std::move(left), parseAdditive());
  }
}

// A single term is returned as is. Otherwise the whole chain becomes one Sum node with a sign flag
// per term: "a - b + c" gives args [a, b, c] and inverse [false, true, false].
std::unique_ptr<Expr> Parser::parseAdditive() {
  auto first = parseMultiplicative();
  if (!at(TokenKind::Plus) && !at(TokenKind::Minus)) return first;
  auto e = makeExpr(ExprKind::Sum, first->pos);
  e->args.push_back(std::move(first));
  e->inverse.push_back(false);
  while (at(TokenKind::Plus) || at(TokenKind::Minus)) {
    bool minus = advance().kind == TokenKind::Minus;
    e->args.push_back(parseMultiplicative());
    e->inverse.push_back(minus);
  }
  e->depth = childDepth(*e) + 1;
  return e;
}

std::unique_ptr<Expr> Parser::parseMultiplicative() {
  auto first = parseUnary();
  // While noSlash_ is set, '/' ends the product instead of dividing.
  auto more = [&] { return at(TokenKind::Star) || (at(TokenKind::Slash) && !noSlash_); };
  if (!more()) return first;
  auto e = makeExpr(ExprKind::Product, first->pos);
  e->args.push_back(std::move(first));
  e->inverse.push_back(false);
  while (more()) {
    bool divide = advance().kind == TokenKind::Slash;
    e->args.push_back(parseUnary());
    e->inverse.push_back(divide);
  }
  e->depth = childDepth(*e) + 1;
  return e;
}

// A '+' sign is dropped; each '-' adds a Neg node. The sign binds looser than '**', so "-x**2" is
// Neg(Pow(x, 2)).
std::unique_ptr<Expr> Parser::parseUnary() {
  if (!at(TokenKind::Minus) && !at(TokenKind::Plus)) return parsePower();
  const Token& op = advance();
  std::unique_ptr<Expr> inner;
  {
    DepthGuard guard(*this, op.pos);
    inner = parseUnary();
  }
  if (op.kind == TokenKind::Plus) return inner;
  auto e = makeExpr(ExprKind::Neg, op.pos);
  e->args.push_back(std::move(inner));
  e->depth = childDepth(*e) + 1;
  return e;
}

// Left-associative: "a**b**c" is (a**b)**c.
std::unique_ptr<Expr> Parser::parsePower() {
  auto left = parsePostfix();
  while (at(TokenKind::StarStar)) {
    const Token& op = advance();
    left = binaryNode(BinaryOp::Pow, op.pos, std::move(left), parsePostfix());
  }
  return left;
}

std::unique_ptr<Expr> Parser::parsePostfix() {
  auto value = parsePrimary();
  // The right side of '$' is a single primary, and repeated conditions nest to the left. "x$a$b"
  // is Dollar(Dollar(x, a), b), and "x$a + b" is (x$a) + b.
  while (at(TokenKind::Dollar)) {
    const Token& op = advance();
    auto e = makeExpr(ExprKind::Dollar, op.pos);
    e->args.push_back(std::move(value));
    e->args.push_back(parsePrimary());
    e->depth = childDepth(*e) + 1;
    if (e->depth > kMaxNesting) {
      fail(op.pos, "nesting is deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    value = std::move(e);
  }
  return value;
}

std::unique_ptr<Expr> Parser::parsePrimary() {
  const Token& t = peek();
  if (t.kind == TokenKind::Number) {
    advance();
    auto e = makeExpr(ExprKind::Number, t.pos);
    e->number = t.number;
    return e;
  }
  if (t.kind == TokenKind::LParen) {
    advance();
    auto e = parseExpr();
    expect(TokenKind::RParen, "')'");
    return e;
  }
  if (t.kind != TokenKind::Ident) failAt(t, "an expression");
  advance();
  // pi, inf, yes and no become numbers: yes is 1 and no is 0.
  if (t.lower == "pi" || t.lower == "inf") {
    auto e = makeExpr(ExprKind::Number, t.pos);
    e->number = t.lower == "pi" ? 3.14159265358979323846 : kInf;
    return e;
  }
  if (t.lower == "yes" || t.lower == "no") {
    auto e = makeExpr(ExprKind::Number, t.pos);
    e->number = t.lower == "yes" ? 1 : 0;
    return e;
  }
  // A name followed by '(' is a reduction for sum/prod/smin/smax. Otherwise it is a function call
  // only when no symbol has that name, so a declared symbol wins over a function of the same name.
  if (at(TokenKind::LParen)) {
    if (t.lower == "sum" || t.lower == "prod" || t.lower == "smin" || t.lower == "smax") {
      return parseReduce(t);
    }
    if (!program_.symbols.find(t.lower)) return parseCall(t);
  }
  return parseReference(t);
}

// Splits a multi-set reduction into one node per set, with the condition on the innermost.
// sum((i,j)$c, x) gives an inner node over j carrying condition c and body x, wrapped in an outer
// node over i. The nesting depth is checked once the wrapping is done.
std::unique_ptr<Expr> Parser::parseReduce(const Token& name) {
  auto e = makeExpr(ExprKind::Reduce, name.pos);
  e->reduce = name.lower == "sum"    ? ReduceOp::Sum
              : name.lower == "prod" ? ReduceOp::Prod
              : name.lower == "smin" ? ReduceOp::Smin
                                     : ReduceOp::Smax;
  expect(TokenKind::LParen, "'('");
  std::vector<IndexArg> domain;
  parseDomain(domain, e->condition);
  expect(TokenKind::Comma, "','");
  e->args.push_back(parseExpr());
  expect(TokenKind::RParen, "')'");
  // sum((i,j)$c, x) is sum(i, sum(j$c, x)): one set per node, the condition innermost.
  e->index.push_back(domain.back());
  e->depth = childDepth(*e) + 1;
  // k runs from domain.size()-2 down to 0, so the first set of the domain ends up outermost.
  for (std::size_t k = domain.size() - 1; k-- > 0;) {
    auto outer = makeExpr(ExprKind::Reduce, name.pos);
    outer->reduce = e->reduce;
    outer->index.push_back(domain[k]);
    outer->args.push_back(std::move(e));
    outer->depth = childDepth(*outer) + 1;
    e = std::move(outer);
  }
  if (e->depth > kMaxNesting) {
    fail(name.pos, "nesting is deeper than " + std::to_string(kMaxNesting) + " levels");
  }
  return e;
}

namespace {

// A function's enum value and the range of argument counts it accepts.
struct FunctionInfo {
  Function function;
  std::size_t minArgs;
  std::size_t maxArgs;
};

// The functions by their names in lower case: the rows of Functions.h, and the others.
std::map<std::string, FunctionInfo> makeFunctionTable() {
  // kMany stands as an open upper bound for min and max.
  constexpr std::size_t kMany = 1000;
  std::map<std::string, FunctionInfo> functions = {{"ln", {Function::Log, 1, 1}},
                                                   {"power", {Function::Power, 2, 2}},
                                                   {"min", {Function::Min, 2, kMany}},
                                                   {"max", {Function::Max, 2, kMany}},
                                                   {"arctan2", {Function::ArcTan2, 2, 2}},
                                                   {"mod", {Function::Mod, 2, 2}},
                                                   {"round", {Function::Round, 1, 2}},
                                                   {"trunc", {Function::Trunc, 1, 1}},
                                                   {"floor", {Function::Floor, 1, 1}},
                                                   {"ceil", {Function::Ceil, 1, 1}},
                                                   {"sign", {Function::Sign, 1, 1}},
                                                   {"rpower", {Function::RPower, 2, 2}},
                                                   {"cvpower", {Function::CvPower, 2, 2}},
                                                   {"vcpower", {Function::VcPower, 2, 2}},
                                                   {"signpower", {Function::SignPower, 2, 2}},
                                                   {"uniform", {Function::Uniform, 2, 2}},
                                                   {"normal", {Function::Normal, 2, 2}},
                                                   {"ifthen", {Function::IfThen, 3, 3}},
                                                   {"div", {Function::Div, 2, 2}}};
  for (const NamedFunction& f : kFunctionsOfOneArgumentByName) {
    std::string name = f.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // emplace does not overwrite an existing key, so a name in the list above keeps its own row
    // and range.
    functions.emplace(name, FunctionInfo{f.function, 1, 1});
  }
  return functions;
}

// Built once on first use; a function-local static is initialised only once, even across threads.
const std::map<std::string, FunctionInfo>& functionTable() {
  static const std::map<std::string, FunctionInfo> functions = makeFunctionTable();
  return functions;
}

}  // namespace

// "i+1", "i-2", "i++1", "i--1": a whole number of places along the set's order.
void Parser::parseLag(IndexArg& arg) {
  bool minus = at(TokenKind::Minus);
  advance();
  if (at(minus ? TokenKind::Minus : TokenKind::Plus)) {
    advance();
    arg.circular = true;
  }
  const Token& n = peek();
  if (n.kind != TokenKind::Number || n.number != std::floor(n.number) || n.number > 1e6) {
    fail(n.pos, "a lead or lag must be a whole number (such as i+1); '" + n.text +
                    "' as a lead or lag is not supported by this engine");
  }
  advance();
  arg.lag = static_cast<int>(minus ? -n.number : n.number);
}

IndexArg Parser::parseSetOrLabel() {
  IndexArg arg;
  const Token& t = peek();
  arg.pos = t.pos;
  // A quoted label keeps its case; a set name is kept in lower case.
  if (t.kind == TokenKind::String) {
    arg.isLabel = true;
    arg.name = t.text;
  } else if (t.kind == TokenKind::Ident) {
    arg.name = t.lower;
  } else {
    failAt(t, "a set name or a quoted label");
  }
  advance();
  return arg;
}

std::unique_ptr<Expr> Parser::parseCall(const Token& name) {
  expect(TokenKind::LParen, "'('");
  // card and ord take exactly one set name, stored both as the node's name and as its only index.
  if (name.lower == "card" || name.lower == "ord") {
    auto e = makeExpr(name.lower == "card" ? ExprKind::Card : ExprKind::Ord, name.pos);
    const Token& set = expectName("a set name");
    e->name = set.lower;
    IndexArg arg;
    arg.name = set.lower;
    arg.pos = set.pos;
    e->index.push_back(arg);
    expect(TokenKind::RParen, "')'");
    return e;
  }
  if (name.lower == "sameas") {
    auto e = makeExpr(ExprKind::SameAs, name.pos);
    e->name = name.lower;
    e->index.push_back(parseSetOrLabel());
    expect(TokenKind::Comma, "','");
    e->index.push_back(parseSetOrLabel());
    expect(TokenKind::RParen, "')'");
    return e;
  }
  auto found = functionTable().find(name.lower);
  if (found == functionTable().end()) {
    fail(name.pos, "unknown symbol or function '" + name.text + "'");
  }
  auto e = makeExpr(ExprKind::Call, name.pos);
  e->function = found->second.function;
  e->name = name.lower;
  do {
    e->args.push_back(parseExpr());
  } while (accept(TokenKind::Comma));
  expect(TokenKind::RParen, "')'");
  std::size_t n = e->args.size();
  // The argument count is checked after all arguments are read, and the message points at the
  // function's name.
  if (n < found->second.minArgs || n > found->second.maxArgs) {
    fail(name.pos, "wrong number of arguments for '" + name.text + "'");
  }
  // Marks the program as drawing random numbers.
  if (e->function == Function::Uniform || e->function == Function::Normal) {
    program_.usesRandom = true;
  }
  e->depth = childDepth(*e) + 1;
  return e;
}

// A reference is "name", "name.attr" or either with an index list, as in x.l(t-1). Only a set
// name, never a quoted label, may carry a lead or lag.
std::unique_ptr<Expr> Parser::parseReference(const Token& name) {
  auto e = makeExpr(ExprKind::Ref, name.pos);
  e->name = name.lower;
  if (accept(TokenKind::Dot)) {
    const Token& attr = expectName("an attribute");
    e->attrName = attr.lower;
    e->attrPos = attr.pos;
  }
  if (accept(TokenKind::LParen)) {
    do {
      IndexArg arg = parseSetOrLabel();
      if (!arg.isLabel && (at(TokenKind::Plus) || at(TokenKind::Minus))) parseLag(arg);
      e->index.push_back(arg);
    } while (accept(TokenKind::Comma));
    expect(TokenKind::RParen, "')'");
  }
  return e;
}

}  // namespace tarvelin::engine
