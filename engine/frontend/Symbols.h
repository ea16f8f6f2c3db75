#pragma once
// The symbols a model declares (sets, parameters, variables, equations, models, files) and the
// labels that sets hold. Labels are case-insensitive; the first spelling is kept for output.
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvelin::engine {

struct Stmt;
struct PutFile;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Bounds of this magnitude or more mean "no bound".
constexpr double kNoBound = 1e19;

// A bound as the solvers take it: -inf/+inf for "no bound".
inline double solverBound(double value) {
  if (value <= -kNoBound) return -kInf;
  if (value >= kNoBound) return kInf;
  return value;
}

class LabelTable {
 public:
  int intern(const std::string& label);
  int find(const std::string& label) const;  // -1 when unknown
  const std::string& name(int id) const { return names_[static_cast<std::size_t>(id)]; }

 private:
  bool is(int id, const std::string& label) const;  // the label's name, in any case

  std::vector<std::string> names_;
  std::unordered_map<std::string, int> ids_;
  mutable int lastFound_ = -1;
};

enum class SymbolKind { Set, Parameter, Variable, Equation, Model, File };
enum class VarKind { Free, Positive, Negative };
enum class Relation { Eq, Le, Ge };

struct VarValue {
  double level = 0;
  double lower = -kInf;
  double upper = kInf;
  double marginal = 0;
};

struct EqValue {
  double level = 0;
  double marginal = 0;
};

struct ModelAttributes {
  double modelStatus = 0;
  double solverStatus = 0;
  double objectiveValue = 0;
  double iterationsUsed = 0;
  double secondsUsed = 0;
  double rows = 0;
  double columns = 0;
  double iterationLimit = 2e9;
  double timeLimit = 1000;
  std::map<std::string, double> options;  // attributes with no effect here: m.limrow, m.optfile
};

struct Symbol {
  SymbolKind kind = SymbolKind::Set;
  std::string name;  // as declared
  std::string text;  // explanatory text
  int line = 0;
  int id = 0;
  Symbol* aliasOf = nullptr;  // an alias names the set it stands for
  Symbol* parent = nullptr;   // a subset "Set j(i)": the set its elements come from
  // The labels one symbol's data gave for a domain written '*' (a set of that symbol's own).
  bool universe = false;
  // A subset that statements assign to: its elements change as the program runs, so no symbol
  // may be declared over it.
  bool dynamic = false;
  // The sets a parameter, variable or equation is indexed over (roots, not aliases); its
  // values are stored flat, the last index running fastest.
  std::vector<Symbol*> domain;

  // Set. A set over two or more sets (a set of tuples) keeps its members as flags in `values`
  // over its `domain`, as a parameter keeps its values; a one-dimensional set keeps `elements`.
  std::vector<int> elements;
  std::unordered_map<int, int> positions;  // label id -> position
  // Parameter (one value for a scalar)
  std::vector<double> values;
  bool isScalarDeclaration = false;
  // Variable
  VarKind varKind = VarKind::Free;
  std::vector<VarValue> vars;
  // Equation
  const Stmt* definition = nullptr;
  std::vector<EqValue> eqs;
  // Model
  bool allEquations = false;
  std::vector<Symbol*> equations;
  ModelAttributes model;
  // File
  std::shared_ptr<PutFile> file;

  const Symbol* root() const { return aliasOf ? aliasOf : this; }
  Symbol* root() { return aliasOf ? aliasOf : this; }
  bool indexed() const { return !domain.empty(); }
  std::size_t size() const {
    std::size_t n = 1;
    for (const Symbol* set : domain) n *= set->elements.size();
    return n;
  }
};

const char* symbolKindName(SymbolKind kind);

class SymbolTable {
 public:
  Symbol* find(const std::string& lowerName) const;
  Symbol* add(SymbolKind kind, const std::string& name, const std::string& lowerName, int line);
  int count() const { return static_cast<int>(symbols_.size()); }
  const std::vector<std::unique_ptr<Symbol>>& all() const { return symbols_; }
  LabelTable& labels() { return labels_; }
  const LabelTable& labels() const { return labels_; }

 private:
  std::vector<std::unique_ptr<Symbol>> symbols_;
  std::unordered_map<std::string, Symbol*> byName_;
  LabelTable labels_;
};

// The labels of one element of an indexed symbol, by its flat position: "a.b" (separator
// "."), or "'a','b'" (separator "','"), as listings and messages write them.
std::string elementLabels(const Symbol& symbol, std::size_t flat, const LabelTable& labels,
                          const char* separator = ".");

// The flat position of the element with these positions in each domain set.
std::size_t flatPosition(const Symbol& symbol, const std::vector<int>& positions);

// The domain a set's members are checked against when the set is read as a value: the sets of
// a set of tuples, the parent of a subset, nothing for a plain set.
std::vector<Symbol*> setDomain(const Symbol& set);

// How many members a set has (a set of tuples: its flags that are set).
std::size_t cardinality(const Symbol& set);

// Whether a set's elements all belong to `domain`: the set itself, one of its subsets, or any
// set where the domain is a '*'.
bool fitsDomain(const Symbol& set, const Symbol& domain);

// Adds a label to a set; false when it is already there.
bool addElement(Symbol& set, int label);

}  // namespace tarvelin::engine
