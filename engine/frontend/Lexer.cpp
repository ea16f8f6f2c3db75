/*
 * Turns preprocessed model text into one flat token list plus a list of errors. lex walks the
 * source line by line, drops lines that give no tokens, and hands each other line to a short-lived
 * LineLexer. Every LineLexer appends to the same LexResult and shares one bracket stack, so a
 * bracket opened on one line may close on a later one. Inside a line, run picks a scanner by the
 * first character (name, number, quoted text or punctuation), and each scanner moves the column
 * past what it read. Errors are recorded and scanning goes on, so one pass reports every bad
 * character.
 */
#include "engine/frontend/Lexer.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tarvelin::engine {
namespace {

// Each byte is cast to unsigned char first, since std::tolower on a negative char value is
// undefined, and bytes above 127 give such values where char is signed.
std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isIdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The word after "$" in column 1, lower case.
std::string dollarWord(std::string_view line) {
  // Index 0 is the '$' itself. Blanks after it are skipped, so "$  ontext" and "$ontext" both give
  // "ontext". A line holding only "$" gives an empty word.
  std::size_t i = 1;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::size_t start = i;
  while (i < line.size() && isIdentChar(line[i])) ++i;
  return toLower(line.substr(start, i - start));
}

// Scans a single line. i_ is the column of the next unread character, and every branch of run
// advances it, so the loop ends at the line's end.
class LineLexer {
 public:
  LineLexer(LexResult& out, std::string_view line, int lineNumber, std::size_t lineOffset,
            std::vector<char>& open)
      : out_(out), line_(line), lineNumber_(lineNumber), lineOffset_(lineOffset), open_(open) {}

  void run() {
    while (i_ < line_.size()) {
      char c = line_[i_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
      } else if (isIdentStart(c)) {
        ident();
      } else if (isDigit(c) || (c == '.' && i_ + 1 < line_.size() && isDigit(line_[i_ + 1]))) {
        number();
      } else if (c == '\'' || c == '"') {
        quoted(c);
      } else {
        punct(c);
      }
    }
  }

 private:
  // Builds a token at the current column without adding it; the caller fills in the text and
  // pushes it. emplace instead adds the token first and lets the caller fill it in place.
  Token start(TokenKind kind) {
    Token t;
    t.kind = kind;
    t.pos = {lineNumber_, static_cast<int>(i_)};
    t.offset = lineOffset_ + i_;
    return t;
  }
  // A token of this kind starting at column `column`, added to the list.
  Token& emplace(TokenKind kind, std::size_t column) {
    Token& t = out_.tokens.emplace_back();
    t.kind = kind;
    t.pos = {lineNumber_, static_cast<int>(column)};
    t.offset = lineOffset_ + column;
    return t;
  }
  void error(std::size_t column, std::string message) {
    out_.errors.push_back({{lineNumber_, static_cast<int>(column)}, std::move(message)});
  }

  void ident() {
    Token t = start(TokenKind::Ident);
    std::size_t b = i_;
    while (i_ < line_.size() && isIdentChar(line_[i_])) ++i_;
    t.text = std::string(line_.substr(b, i_ - b));
    t.lower = toLower(t.text);
    out_.tokens.push_back(std::move(t));
  }

  // Reads digits, an optional fraction and an optional exponent, then converts the text with
  // std::from_chars. Unless the text turns out to be a label, a Number token is added even when
  // the text gave an error, so the parser still finds a value in its place.
  void number() {
    const std::size_t b = i_;
    while (i_ < line_.size() && isDigit(line_[i_])) ++i_;
    // "1." is a number, but "1..": never a number followed by an equation mark here.
    if (i_ < line_.size() && line_[i_] == '.' &&
        !(i_ + 1 < line_.size() && (line_[i_ + 1] == '.' || isIdentStart(line_[i_ + 1])))) {
      // The dot belongs to the number unless another dot or a letter follows it. "1..5" gives 1,
      // '..', 5, and "1.e5" gives 1, '.', then the name e5, while "2.5" and "3." keep the dot.
      ++i_;
      while (i_ < line_.size() && isDigit(line_[i_])) ++i_;
    }
    // The exponent is taken only when a digit follows the 'e' and its optional sign. Otherwise the
    // 'e' stays unread: "2e" then becomes the label "2e" below, and "1e+" gives the label "1e"
    // followed by '+'.
    if (i_ < line_.size() && (line_[i_] == 'e' || line_[i_] == 'E')) {
      std::size_t e = i_ + 1;
      if (e < line_.size() && (line_[e] == '+' || line_[e] == '-')) ++e;
      if (e < line_.size() && isDigit(line_[e])) {
        i_ = e;
        while (i_ < line_.size() && isDigit(line_[i_])) ++i_;
      }
    }
    std::string_view digits = line_.substr(b, i_ - b);
    double value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range) {
      // Too small for a double is zero; too large is an error rather than a silent infinity.
      std::size_t e = digits.find_first_of("eE");
      // Only a '-' after the exponent marker is read as underflow: "1e-400" becomes 0 with no
      // error, while "1e400" is reported.
      if (e != std::string_view::npos && digits.find('-', e) != std::string_view::npos) {
        value = 0;
      } else {
        error(b, "number '" + std::string(digits) + "' is out of range");
      }
    } else if (ec != std::errc() || ptr != digits.data() + digits.size()) {
      error(b, "malformed number '" + std::string(digits) + "'");
    }
    if (i_ < line_.size() && isIdentStart(line_[i_])) {
      // Digits followed by letters ("2a", "1990q1") are a label, as in data lists.
      bool digitsOnly = true;
      for (char c : digits) digitsOnly = digitsOnly && isDigit(c);
      // Only pure digit runs become labels. "1.5a" or "1e3x" is reported at the letter, the
      // letters are skipped, and the Number token for the part before them is still added.
      if (digitsOnly) {
        while (i_ < line_.size() && isIdentChar(line_[i_])) ++i_;
        Token& t = emplace(TokenKind::Ident, b);
        t.text = std::string(line_.substr(b, i_ - b));
        t.lower = toLower(t.text);
        return;
      }
      error(i_, "a number runs into a name: '" + std::string(digits) + line_[i_] + "'");
      while (i_ < line_.size() && isIdentChar(line_[i_])) ++i_;
    }
    // Built in place: data lists are mostly numbers.
    Token& t = emplace(TokenKind::Number, b);
    t.text = std::string(digits);
    t.number = value;
  }

  void quoted(char quote) {
    Token t = start(TokenKind::String);
    // There are no escapes. The text runs to the next copy of the opening quote on the same line,
    // so the other quote character inside is kept as text.
    std::size_t close = line_.find(quote, i_ + 1);
    // An unclosed quote reports an error, drops the rest of the line and adds no token.
    if (close == std::string_view::npos) {
      error(i_, "text in quotes is not closed on its line");
      i_ = line_.size();
      return;
    }
    t.text = std::string(line_.substr(i_ + 1, close - i_ - 1));
    i_ = close + 1;
    out_.tokens.push_back(std::move(t));
  }

  bool next(char c) const { return i_ + 1 < line_.size() && line_[i_ + 1] == c; }
  void emit(TokenKind kind, std::size_t length) {
    Token t = start(kind);
    t.text = std::string(line_.substr(i_, length));
    i_ += length;
    out_.tokens.push_back(std::move(t));
  }

  // "[ ]" and "{ }" are parentheses too; each closes only its own kind.
  void openBracket(char c) {
    // Every opening kind becomes LParen and every closing kind RParen, so the parser cannot tell
    // them apart. The character is kept on open_ only to report a closer of the wrong kind.
    open_.push_back(c);
    emit(TokenKind::LParen, 1);
  }
  void closeBracket(char c) {
    char expected = c == ')' ? '(' : c == ']' ? '[' : '{';
    // A closer with nothing open passes without an error here. A mismatched closer still pops, so
    // "( ]" reports once and leaves the stack empty.
    if (!open_.empty()) {
      if (open_.back() != expected) {
        error(i_, std::string("'") + c + "' closes '" + open_.back() + "'");
      }
      open_.pop_back();
    }
    emit(TokenKind::RParen, 1);
  }

  // Two-character operators are found by peeking one character ahead with next. Any character not
  // listed is reported, skipped, and gives no token.
  void punct(char c) {
    switch (c) {
      case '(':
      case '[':
      case '{':
        return openBracket(c);
      case ')':
      case ']':
      case '}':
        return closeBracket(c);
      case ',':
        return emit(TokenKind::Comma, 1);
      case ';':
        return emit(TokenKind::Semicolon, 1);
      case '/':
        return emit(TokenKind::Slash, 1);
      case '+':
        return emit(TokenKind::Plus, 1);
      case '-':
        return emit(TokenKind::Minus, 1);
      case '$':
        return emit(TokenKind::Dollar, 1);
      case ':':
        // ":=" assigns like "=".
        return next('=') ? emit(TokenKind::Equal, 2) : emit(TokenKind::Colon, 1);
      case '*':
        return next('*') ? emit(TokenKind::StarStar, 2) : emit(TokenKind::Star, 1);
      case '.':
        return next('.') ? emit(TokenKind::DotDot, 2) : emit(TokenKind::Dot, 1);
      case '<':
        // '<>' is tested before '<=' and '<', and each two-character form needs its second
        // character directly after the '<'.
        if (next('>')) return emit(TokenKind::NotEqual, 2);
        return next('=') ? emit(TokenKind::LessEq, 2) : emit(TokenKind::Less, 1);
      case '>':
        return next('=') ? emit(TokenKind::GreaterEq, 2) : emit(TokenKind::Greater, 1);
      case '=':
        return equalSign();
      default:
        break;
    }
    error(i_, std::string("unexpected character '") + c + "'");
    ++i_;
  }

  // The middle letter of "=x=" is compared in any case, so "=E=" gives RelE. Other letters fall
  // through to a single '=': "==" gives two Equal tokens, and "=a=" gives '=', the name a, then
  // '='.
  void equalSign() {
    if (i_ + 2 < line_.size() && line_[i_ + 2] == '=') {
      switch (std::tolower(static_cast<unsigned char>(line_[i_ + 1]))) {
        case 'e':
          return emit(TokenKind::RelE, 3);
        case 'l':
          return emit(TokenKind::RelL, 3);
        case 'g':
          return emit(TokenKind::RelG, 3);
        case 'n':
        case 'x':
        case 'c':
        case 'b':
          // These relations give an error, and their three characters are skipped with no token.
          error(i_, "equation type '" + std::string(line_.substr(i_, 3)) +
                        "' is not supported by this engine (use =e=, =l= or =g=)");
          i_ += 3;
          return;
        default:
          break;
      }
    }
    emit(TokenKind::Equal, 1);
  }

  // out_ and open_ belong to lex and outlive this object, which lives for one line only.
  LexResult& out_;
  std::string_view line_;
  int lineNumber_;
  std::size_t lineOffset_;
  std::vector<char>& open_;
  std::size_t i_ = 0;
};

}  // namespace

// Gives a fixed phrase per kind for messages; a value that matches no case falls through to
// "token".
const char* tokenKindName(TokenKind kind) {
  switch (kind) {
    case TokenKind::Ident:
      return "name";
    case TokenKind::Number:
      return "number";
    case TokenKind::String:
      return "quoted text";
    case TokenKind::LParen:
      return "'('";
    case TokenKind::RParen:
      return "')'";
    case TokenKind::Comma:
      return "','";
    case TokenKind::Semicolon:
      return "';'";
    case TokenKind::Slash:
      return "'/'";
    case TokenKind::Star:
      return "'*'";
    case TokenKind::StarStar:
      return "'**'";
    case TokenKind::Plus:
      return "'+'";
    case TokenKind::Minus:
      return "'-'";
    case TokenKind::Dot:
      return "'.'";
    case TokenKind::DotDot:
      return "'..'";
    case TokenKind::Dollar:
      return "'$'";
    case TokenKind::Colon:
      return "':'";
    case TokenKind::Equal:
      return "'='";
    case TokenKind::NotEqual:
      return "'<>'";
    case TokenKind::Less:
      return "'<'";
    case TokenKind::LessEq:
      return "'<='";
    case TokenKind::Greater:
      return "'>'";
    case TokenKind::GreaterEq:
      return "'>='";
    case TokenKind::RelE:
      return "'=e='";
    case TokenKind::RelL:
      return "'=l='";
    case TokenKind::RelG:
      return "'=g='";
    case TokenKind::End:
      return "end of file";
  }
  return "token";
}

// Tokens that carry text show it, so a message reads "found 'x'" or "found number 3"; other kinds
// use tokenKindName.
std::string describeToken(const Token& token) {
  switch (token.kind) {
    case TokenKind::Ident:
      return "'" + token.text + "'";
    case TokenKind::Number:
      return "number " + token.text;
    case TokenKind::String:
      return "'" + token.text + "' (quoted text)";
    default:
      return tokenKindName(token.kind);
  }
}

LexResult lex(const SourceFile& source) {
  // Dollar control lines were applied by the preprocessor; what is left of them here, and
  // comment lines and $ontext blocks, give no tokens.
  LexResult out;
  // Data lists make most of a long file: about one token per eight bytes there.
  out.tokens.reserve(source.text().size() / 8 + 16);
  // True from a $ontext line up to the next $offtext line. Lines in between are dropped whole, '*'
  // and '$' lines included, and a missing $offtext drops the rest of the file without an error.
  bool inText = false;
  std::vector<char> open;
  std::size_t offset = 0;
  for (int n = 1; n <= source.lineCount(); ++n) {
    std::string_view line = source.line(n);
    // Offsets count one separator character after each line, so line n starts at the sum of the
    // earlier line lengths plus n - 1.
    std::size_t lineOffset = offset;
    offset += line.size() + 1;
    if (inText) {
      if (!line.empty() && line[0] == '$' && dollarWord(line) == "offtext") inText = false;
      continue;
    }
    // Only '*' in column 1 makes a comment; an indented '*' is lexed as Star.
    if (!line.empty() && line[0] == '*') continue;
    if (!line.empty() && line[0] == '$') {
      if (dollarWord(line) == "ontext") inText = true;
      continue;
    }
    // open is never checked after the last line, so brackets still open at the end give no lexer
    // error.
    LineLexer(out, line, n, lineOffset, open).run();
  }
  Token end;
  end.kind = TokenKind::End;
  // The End token sits just past the last character of the last line, with an offset equal to the
  // text size.
  end.pos = {source.lineCount(), static_cast<int>(source.line(source.lineCount()).size())};
  end.offset = source.text().size();
  out.tokens.push_back(end);
  return out;
}

}  // namespace tarvelin::engine
