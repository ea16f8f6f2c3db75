// Data lists and tables: the elements of sets, the values of parameters, tables with their
// column headings. Data enter the symbols here, at compile time, as the language has it.
#include <cctype>

#include "engine/frontend/Parser.h"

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

// A column heading of a table: its labels' positions, and the columns of the line it spans.
struct TableHeading {
  std::size_t start = 0, end = 0;
  std::vector<int> positions;
};

// The source column just after a token (a quoted label's quotes included).
std::size_t endColumn(const Token& t) {
  return static_cast<std::size_t>(t.pos.column) + t.text.size() +
         (t.kind == TokenKind::String ? 2 : 0);
}

// The heading a value spanning columns [start, end) of its line belongs to, or null.
const TableHeading* headingOver(const std::vector<TableHeading>& headings, std::size_t start,
                                std::size_t end) {
  const TableHeading* under = nullptr;
  for (const TableHeading& h : headings) {
    if (start < h.end && h.start < end) under = &h;
  }
  // A value between two headings belongs to the one on its right whose end it does not
  // pass, as numbers are aligned to the right.
  for (std::size_t k = 0; !under && k < headings.size(); ++k) {
    std::size_t previousEnd = k == 0 ? 0 : headings[k - 1].end;
    if (start >= previousEnd && end <= headings[k].end) under = &headings[k];
  }
  return under;
}

}  // namespace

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

// A table being read: the entries given so far and the column headings in force.
struct Parser::TableReading {
  Symbol& table;
  std::vector<bool> seen;
  std::vector<TableHeading> headings{};
  std::size_t columnParts = 0;  // the column sets, 0 before the first heading line
  std::vector<int> positions;   // of the entry at hand
};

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
  TableReading reading{.table = *table,
                       .seen = std::vector<bool>(table->values.size(), false),
                       .positions = std::vector<int>(table->domain.size())};
  readTableHeadings(reading);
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
      readTableHeadings(reading);
      continue;
    }
    readTableRow(reading);
  }
}

// A heading line: labels (joined by "." for two or more column sets) with their spans.
void Parser::readTableHeadings(TableReading& reading) {
  Symbol& table = reading.table;
  reading.headings.clear();
  int line = peek().pos.line;
  while (!at(TokenKind::Semicolon) && !at(TokenKind::End) && peek().pos.line == line) {
    TableHeading h;
    h.start = static_cast<std::size_t>(peek().pos.column);
    std::size_t parts = 1;
    std::size_t k = i_;
    while (tokens_[k + 1].kind == TokenKind::Dot && tokens_[k + 1].pos.line == line) {
      k += 2;
      ++parts;
    }
    if (reading.columnParts == 0) reading.columnParts = parts;
    if (parts != reading.columnParts || reading.columnParts >= table.domain.size()) {
      fail(peek().pos, "the column headings of table '" + table.name + "' do not fit its sets");
    }
    h.positions.assign(table.domain.size(), 0);
    parseElement(table, reading.columnParts, table.domain.size() - reading.columnParts, h.positions,
                 reading.seen);
    h.end = endColumn(tokens_[i_ - 1]);
    reading.headings.push_back(std::move(h));
  }
}

// A row: its labels, then values, each under the heading it lines up with.
void Parser::readTableRow(TableReading& reading) {
  Symbol& table = reading.table;
  std::vector<int>& positions = reading.positions;
  const std::size_t rowParts = table.domain.size() - reading.columnParts;
  int line = peek().pos.line;
  parseElement(table, rowParts, 0, positions, reading.seen);
  while (!at(TokenKind::Semicolon) && !at(TokenKind::End) && peek().pos.line == line) {
    const Token& first = peek();
    double value = parseSignedValue();
    std::size_t start = static_cast<std::size_t>(first.pos.column);
    std::size_t end = endColumn(tokens_[i_ - 1]);
    const TableHeading* under = headingOver(reading.headings, start, end);
    if (!under) {
      fail(first.pos, "this value of table '" + table.name + "' is under no column heading");
    }
    for (std::size_t k = rowParts; k < table.domain.size(); ++k) {
      positions[k] = under->positions[k];
    }
    std::size_t position = flatPosition(table, positions);
    if (reading.seen[position]) {
      fail(first.pos, "duplicate entry '" +
                          elementLabels(table, position, program_.symbols.labels()) + "' for '" +
                          table.name + "'");
    }
    reading.seen[position] = true;
    table.values[position] = value;
  }
}

}  // namespace tarvelin::engine
