/*
 * Implements case-insensitive label interning, the registry of declared symbols keyed by
 * lower-case name, and helpers that convert between a symbol's flat value position and its
 * positions in each domain set. LabelTable keeps each label's first spelling in names_ and maps
 * its lower-cased form to an id, which is that spelling's index in names_. find remembers its last
 * hit in a mutable field, so lookups in declaration order skip hashing. elementLabels and
 * flatPosition are inverses: the last domain index runs fastest.
 */
#include "engine/frontend/Symbols.h"

#include <cctype>

namespace tarvelin::engine {
namespace {
// Each byte is cast to unsigned char before tolower, because passing a negative char value to
// tolower is undefined.
std::string lowerCopy(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

int LabelTable::intern(const std::string& label) {
  std::string key = lowerCopy(label);
  auto it = ids_.find(key);
  if (it != ids_.end()) return it->second;
  // The new id is the size of names_ before the push, so ids run densely from 0 and name(id)
  // indexes names_ directly. Example: interning "Ab" and then "aB" returns 0 both times and keeps
  // the spelling "Ab".
  int id = static_cast<int>(names_.size());
  names_.push_back(label);
  ids_.emplace(std::move(key), id);
  return id;
}

// Compares case-insensitively without building a lowered copy. The id must be a valid index into
// names_.
bool LabelTable::is(int id, const std::string& label) const {
  const std::string& name = names_[static_cast<std::size_t>(id)];
  if (name.size() != label.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        std::tolower(static_cast<unsigned char>(label[i])))
      return false;
  }
  return true;
}

int LabelTable::find(const std::string& label) const {
  // Data lists name the labels mostly in the order they were declared: the one after the last
  // found is tried first, which saves a hash lookup (a cache miss or two in a large table).
  int next = lastFound_ + 1;
  // The assignment inside the return updates the cache. Because lastFound_ starts at -1, the first
  // lookup tries id 0. Example: after finding id 4, looking up the label with id 5 succeeds here
  // with no hash lookup.
  if (next < static_cast<int>(names_.size()) && is(next, label)) return lastFound_ = next;
  auto it = ids_.find(lowerCopy(label));
  // A miss returns -1 and leaves lastFound_ where it was.
  if (it == ids_.end()) return -1;
  return lastFound_ = it->second;
}

const char* symbolKindName(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::Set:
      return "set";
    case SymbolKind::Parameter:
      return "parameter";
    case SymbolKind::Variable:
      return "variable";
    case SymbolKind::Equation:
      return "equation";
    case SymbolKind::Model:
      return "model";
    case SymbolKind::File:
      return "file";
  }
  // Reached only for a value outside the six named enumerators.
  return "symbol";
}

// The caller must pass the name already in lower case; this lookup does not lower it.
Symbol* SymbolTable::find(const std::string& lowerName) const {
  auto it = byName_.find(lowerName);
  return it == byName_.end() ? nullptr : it->second;
}

Symbol* SymbolTable::add(SymbolKind kind, const std::string& name, const std::string& lowerName,
                         int line) {
  auto symbol = std::make_unique<Symbol>();
  symbol->kind = kind;
  symbol->name = name;
  symbol->line = line;
  symbol->id = static_cast<int>(symbols_.size());
  Symbol* raw = symbol.get();
  // Holding each Symbol through a unique_ptr keeps its address fixed when symbols_ grows, so the
  // raw pointers in byName_ stay valid.
  symbols_.push_back(std::move(symbol));
  // operator[] overwrites an existing entry, so adding a name twice points lookups at the newer
  // symbol while the older one stays in symbols_.
  byName_[lowerName] = raw;
  return raw;
}

bool addElement(Symbol& set, int label) {
  // emplace leaves an existing entry alone, so a duplicate label keeps its first position and is
  // not appended. A new label's position is the current element count.
  auto [it, inserted] = set.positions.emplace(label, static_cast<int>(set.elements.size()));
  if (inserted) set.elements.push_back(label);
  return inserted;
}

std::string elementLabels(const Symbol& symbol, std::size_t flat, const LabelTable& labels,
                          const char* separator) {
  std::vector<std::size_t> positions(symbol.domain.size());
  // Decodes the mixed-radix number from the last index back. Example: domain sizes 3 and 4 with
  // flat 7 give 7 % 4 = 3, then flat 1 and 1 % 3 = 1, so positions {1, 3}. The n == 0 guard avoids
  // dividing by zero.
  for (std::size_t k = symbol.domain.size(); k-- > 0;) {
    std::size_t n = symbol.domain[k]->elements.size();
    positions[k] = n == 0 ? 0 : flat % n;
    flat = n == 0 ? 0 : flat / n;
  }
  std::string out;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    if (k > 0) out += separator;
    out += labels.name(symbol.domain[k]->elements[positions[k]]);
  }
  return out;
}

std::vector<Symbol*> setDomain(const Symbol& set) {
  const Symbol& s = *set.root();
  // Only a set over two or more sets returns its domain; a one-dimensional set falls back to its
  // parent.
  if (s.domain.size() > 1) return s.domain;
  if (s.parent) return {s.parent};
  return {};
}

std::size_t cardinality(const Symbol& set) {
  const Symbol& s = *set.root();
  if (s.domain.size() < 2) return s.elements.size();
  std::size_t n = 0;
  // A set of tuples counts its nonzero flags rather than its elements.
  for (double flag : s.values) n += flag != 0 ? 1 : 0;
  return n;
}

bool fitsDomain(const Symbol& set, const Symbol& domain) {
  if (domain.universe) return true;
  // Walks up the subset chain, resolving an alias at every step, so a subset of an alias of the
  // domain also fits.
  for (const Symbol* s = set.root(); s; s = s->parent ? s->parent->root() : nullptr) {
    if (s == &domain) return true;
  }
  return false;
}

std::size_t flatPosition(const Symbol& symbol, const std::vector<int>& positions) {
  std::size_t flat = 0;
  for (std::size_t k = 0; k < symbol.domain.size(); ++k) {
    // Horner form. With sizes 3 and 4, positions {1, 3} give 1*4+3 = 7. positions needs at least
    // one entry per domain set.
    flat = flat * symbol.domain[k]->elements.size() + static_cast<std::size_t>(positions[k]);
  }
  return flat;
}

}  // namespace tarvelin::engine
