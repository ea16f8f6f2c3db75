/*
 * Interprets a compiled program statement by statement against the shared environment env_. run
 * walks the top-level list, execute dispatches each kind, and control statements recurse into
 * their bodies. Indexed assignments, loops and put labels all rely on env_.position, where runOver
 * writes the current element of each set being run and -1 means the set is not running. Solves go
 * through solveModel, and their results feed model attributes, the listing, the console and
 * solves_. Put output is buffered per PutFile line, so finish must be called after run, also when
 * run throws an ExecError, to write pending lines and close the files.
 */
#include "engine/Executor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <sstream>

#include "engine/evaluation/SetExpression.h"
#include "engine/frontend/PutFile.h"
#include "engine/solving/ModelSolve.h"

namespace tarvelin::engine {
namespace {

// Same unsigned-char cast as for lowering, for bytes above 127.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool isWhole(double v) {
  return std::isfinite(v) && v == std::floor(v);
}

}  // namespace

// program, listing and log are held by reference and must outlive the executor; env_ is built over
// the program's symbols.
Executor::Executor(Program& program, Listing& listing, std::ostream& log, RunOptions options)
    : program_(program), listing_(listing), log_(log), options_(options), env_(program.symbols) {}

Executor::~Executor() = default;

// Maps a line of the combined source back to its own file, e.g. "inc.gms(12)" for a statement from
// an included file.
std::string Executor::where(const Stmt& stmt) const {
  LineOrigin origin = program_.source.origin(stmt.pos.line);  // the included file's own line
  return origin.file + "(" + std::to_string(origin.line) + ")";
}

void Executor::run() {
  // Written once before the first statement, and only when the program uses the random functions.
  if (program_.usesRandom) {
    listing_.line("Note: uniform() and normal() draw from this engine's own generator (seed " +
                  std::to_string(Env::kDefaultSeed) +
                  " unless 'option seed' sets it); the numbers differ from GAMS's sequence.");
  }
  for (const auto& stmt : program_.statements) execute(*stmt);
}

void Executor::execute(const Stmt& stmt) {
  switch (stmt.kind) {
    case StmtKind::Assign:
      assign(stmt);
      break;
    case StmtKind::EquationDef:
      break;  // used when a model is generated
    case StmtKind::Loop:
      loop(stmt);
      break;
    case StmtKind::Abort:
      abort(stmt);
      break;
    case StmtKind::Display:
      display(stmt);
      break;
    case StmtKind::Option:
      option(stmt);
      break;
    case StmtKind::Solve:
      solve(stmt);
      break;
    case StmtKind::Put:
      put(stmt);
      break;
    case StmtKind::If:
      branch(stmt);
      break;
    case StmtKind::While:
      // The condition is checked before each pass and the body runs while it is nonzero; nothing
      // here caps the passes.
      while (evaluate(*stmt.condition, env_) != 0) {
        for (const auto& inner : stmt.body) execute(*inner);
      }
      break;
    case StmtKind::Repeat:
      // The body runs at least once, and the loop ends as soon as the condition becomes nonzero.
      do {
        for (const auto& inner : stmt.body) execute(*inner);
      } while (evaluate(*stmt.condition, env_) == 0);
      break;
    case StmtKind::For:
      countedLoop(stmt);
      break;
  }
}

// conditions[k] guards branches[k], so the first nonzero condition wins and later ones are not
// evaluated; body is the part run only when none matched.
void Executor::branch(const Stmt& stmt) {
  for (std::size_t k = 0; k < stmt.conditions.size(); ++k) {
    if (evaluate(*stmt.conditions[k], env_) == 0) continue;
    for (const auto& inner : stmt.branches[k]) execute(*inner);
    return;
  }
  for (const auto& inner : stmt.body) execute(*inner);
}

void Executor::countedLoop(const Stmt& stmt) {
  double from = evaluate(*stmt.value, env_);
  double to = evaluate(*stmt.rhs, env_);
  double by = stmt.lhs ? evaluate(*stmt.lhs, env_) : 1;
  // Written as !(by > 0) so that a NaN step is rejected as well as zero or negative.
  if (!(by > 0) || !std::isfinite(from) || !std::isfinite(to)) {
    throw ExecError{stmt.pos, "a for statement needs finite ends and a positive step (from " +
                                  formatNumber(from) + " to " + formatNumber(to) + " by " +
                                  formatNumber(by) + ")"};
  }
  // The count is fixed when the loop starts; the body may change the scalar, not the count.
  double count = std::floor((stmt.downTo ? from - to : to - from) / by + 1e-12) + 1;
  // The scalar is overwritten before every pass, so a body change lasts only until the next pass;
  // afterwards it holds the last value set.
  double& value = stmt.target->symbol->values[0];
  for (double k = 0; k < count; ++k) {
    value = stmt.downTo ? from - k * by : from + k * by;
    for (const auto& inner : stmt.body) execute(*inner);
  }
}

// E.g. x(i,j) = ... inside loop(i): i has a position, so free becomes {j} and only j is run here.
// Each set enters free once, in index order.
void Executor::assign(const Stmt& stmt) {
  // The target's sets that no enclosing loop runs are run here, the first outermost.
  std::vector<const Symbol*> free;
  const Expr& target = *stmt.target;
  // A scalar target has no index sets to run; a Member target is scanned even when its symbol is
  // not indexed.
  if (target.symbol->indexed() || target.attr == Attr::Member) {
    for (const IndexArg& arg : target.index) {
      if (arg.isLabel) continue;
      if (env_.position[static_cast<std::size_t>(arg.set->id)] >= 0) continue;
      if (std::find(free.begin(), free.end(), arg.set) == free.end()) free.push_back(arg.set);
    }
  }
  if (!free.empty()) {
    // Over sets the statement runs itself, the compiled form where it has one; at a point it
    // cannot take, the interpreter runs the statement again and reports the error.
    auto [it, added] = compiled_.try_emplace(&stmt);
    if (added || (it->second && it->second->sets() != free)) {
      it->second = SetExpression::compile(stmt, free, env_);
    }
    if (it->second && it->second->run(env_)) return;
  }
  runOver(free, 0, [&] { assignOne(stmt); });
  // Subset order is repaired once per statement, not once per element assigned.
  if (subsetChanged_) restoreSubsetOrder(*target.symbol);
}

// A dynamic subset's elements stand in the order of its domain, as a declared subset's do.
// During a statement, a removed label only leaves `positions` (membership is right at once) and
// an added one is appended; here the elements are compacted and, if need be, sorted once.
void Executor::restoreSubsetOrder(Symbol& set) {
  // An element survives only if positions still maps it to this very slot. E.g. elements [a, b, c]
  // with b removed leaves positions {a:0, c:2}, so kept is [a, c], and positions is rewritten to
  // {a:0, c:1}.
  subsetChanged_ = false;
  std::vector<int> kept;
  kept.reserve(set.positions.size());
  for (std::size_t p = 0; p < set.elements.size(); ++p) {
    auto it = set.positions.find(set.elements[p]);
    if (it != set.positions.end() && it->second == static_cast<int>(p)) {
      kept.push_back(set.elements[p]);
    }
  }
  // The sort by parent order runs only when some added label came before the previous last
  // element.
  if (subsetUnordered_) {
    const Symbol& parent = *set.parent;
    std::sort(kept.begin(), kept.end(),
              [&](int a, int b) { return parent.positions.at(a) < parent.positions.at(b); });
    subsetUnordered_ = false;
  }
  set.elements = std::move(kept);
  for (std::size_t p = 0; p < set.elements.size(); ++p) {
    set.positions[set.elements[p]] = static_cast<int>(p);
  }
}

// s(i) = yes / no: adds or removes the label at hand (see restoreSubsetOrder).
void Executor::assignSubset(Symbol& set, const Expr& target, bool member) {
  // The index's current label; the set's membership is keyed by label, not by position.
  int label = indexLabel(target.index[0], env_);
  if (label < 0) return;  // a lead or lag past the set's end assigns nothing
  auto it = set.positions.find(label);
  // Adding a present label or removing an absent one changes nothing and leaves both flags as they
  // were.
  if (member && it == set.positions.end()) {
    const auto& order = set.parent->positions;
    // E.g. parent order a, b, c and subset [c]: adding a compares parent positions 0 < 2, marks
    // the subset unordered, and a is appended now and sorted at the statement's end.
    if (!set.elements.empty() && order.at(label) < order.at(set.elements.back())) {
      subsetUnordered_ = true;
    }
    set.positions[label] = static_cast<int>(set.elements.size());
    set.elements.push_back(label);
    subsetChanged_ = true;
  } else if (!member && it != set.positions.end()) {
    // Only positions forgets the label; its entry in elements stays until restoreSubsetOrder
    // compacts the list.
    set.positions.erase(it);
    subsetChanged_ = true;
  }
}

// One recursion level per set; at the last level the body runs once, so an empty list (a scalar
// assignment) runs it exactly once, and a set with no elements runs it never.
void Executor::runOver(const std::vector<const Symbol*>& sets, std::size_t k,
                       const std::function<void()>& body) {
  if (k == sets.size()) {
    body();
    return;
  }
  int& slot = env_.position[static_cast<std::size_t>(sets[k]->id)];
  // The count comes from the root's element list, the list that positions index when labels are
  // looked up in this file.
  std::size_t count = sets[k]->root()->elements.size();
  // After an error the positions stay, so that the message can name the elements.
  for (std::size_t p = 0; p < count; ++p) {
    slot = static_cast<int>(p);
    runOver(sets, k + 1, body);
  }
  // Resetting to -1 marks the set as not running, which the free-set scan in assign relies on.
  slot = -1;
}

void Executor::assignOne(const Stmt& stmt) {
  // The condition is tested per element before the value, so a false condition skips evaluating
  // the right-hand side.
  if (stmt.condition && evaluate(*stmt.condition, env_) == 0) return;
  double value = evaluate(*stmt.value, env_);
  const Expr& target = *stmt.target;
  Symbol& symbol = *target.symbol;
  // Sets with fewer than two domain entries are kept as ordered membership lists; tuple sets store
  // 0 or 1 in values.
  if (symbol.kind == SymbolKind::Set && symbol.domain.size() < 2) {
    assignSubset(symbol, target, value != 0);
    return;
  }
  int at = referencePosition(target, env_);
  if (at < 0) return;  // a lead or lag past the set's end assigns nothing
  std::size_t position = static_cast<std::size_t>(at);
  switch (symbol.kind) {
    case SymbolKind::Parameter:
      symbol.values[position] = value;
      return;
    case SymbolKind::Set:  // a set of tuples: "yes" or any nonzero value makes a member
      symbol.values[position] = value != 0 ? 1 : 0;
      return;
    case SymbolKind::Variable: {
      VarValue& v = symbol.vars[position];
      switch (target.attr) {
        case Attr::Level:
          v.level = value;
          break;
        case Attr::Lower:
          v.lower = value;
          break;
        case Attr::Upper:
          v.upper = value;
          break;
        case Attr::Fixed:
          // Fixing sets level, lower and upper all to the one value.
          v.level = v.lower = v.upper = value;
          break;
        // Other variable attributes are ignored when assigned.
        default:
          break;
      }
      return;
    }
    case SymbolKind::Model:
      if (target.attr == Attr::ModelOption) {
        // The value is stored and the listing notes it, once for every assignment.
        symbol.model.options[target.fileAttr] = value;
        listing_.line("Model attribute " + symbol.name + "." + target.fileAttr + " = " +
                      formatNumber(value) + " has no effect in this engine.");
      }
      // These feed the minimum that solve takes over the iteration and time limits.
      if (target.attr == Attr::IterationLimit) symbol.model.iterationLimit = value;
      if (target.attr == Attr::TimeLimit) symbol.model.timeLimit = value;
      return;
    case SymbolKind::File:
      setFileAttribute(*symbol.file, target.fileAttr, value, target.pos);
      return;
    default:
      return;
  }
}

void Executor::setFileAttribute(PutFile& file, const std::string& name, double value,
                                SourcePos pos) {
  // Every check runs before any field is written, so a rejected value leaves the file unchanged;
  // e.g. nd = 16 throws ".nd = 16: must be a whole number from 0 to 15". A name not listed passes
  // the checks and changes no field.
  auto require = [&](bool ok, const char* rule) {
    if (!ok) throw ExecError{pos, "." + name + " = " + formatNumber(value) + ": " + rule};
  };
  if (name == "nw" || name == "lw" || name == "tw") {
    require(isWhole(value) && value >= 0 && value <= 255, "must be a whole number from 0 to 255");
  } else if (name == "nd") {
    require(isWhole(value) && value >= 0 && value <= 15, "must be a whole number from 0 to 15");
  } else if (name == "nr") {
    require(value == 0 || value == 1 || value == 2,
            "must be 0 (F or E), 1 (fixed) or 2 (scientific)");
  } else if (name == "nz") {
    // nz need not be whole; NaN fails because it is not finite.
    require(value >= 0 && std::isfinite(value), "must not be negative");
  } else if (name == "pw") {
    require(isWhole(value) && value >= 1 && value <= 32767,
            "must be a whole number from 1 to 32767");
  } else if (name == "ap") {
    require(value == 0 || value == 1, "must be 0 or 1");
  }
  if (name == "nw") file.nw = value;
  if (name == "nd") file.nd = value;
  if (name == "nr") file.nr = value;
  if (name == "nz") file.nz = value;
  if (name == "pw") file.pw = value;
  if (name == "lw") file.lw = value;
  if (name == "tw") file.tw = value;
  if (name == "ap") file.ap = value;
}

// Each domain set is pushed on env_.loops, the record of running loops, and a condition is tested
// for every element combination before the body.
void Executor::loop(const Stmt& stmt) {
  std::vector<const Symbol*> sets;
  for (const IndexArg& arg : stmt.domain) {
    sets.push_back(arg.set);
    env_.loops.push_back(arg.set);
  }
  runOver(sets, 0, [&] {
    if (stmt.condition && evaluate(*stmt.condition, env_) == 0) return;
    for (const auto& inner : stmt.body) execute(*inner);
  });
  // Removes exactly the sets this loop pushed, so nested loops unwind in order.
  env_.loops.resize(env_.loops.size() - sets.size());
}

void Executor::abort(const Stmt& stmt) {
  if (stmt.condition && evaluate(*stmt.condition, env_) == 0) return;
  // The true flag marks an abort, which runModelText reports with an "abort:" prefix instead of
  // "execution error:".
  throw ExecError{stmt.pos, stmt.text.empty() ? std::string("(no text)") : stmt.text, true};
}

void Executor::display(const Stmt& stmt) {
  // The head shows the line within the statement's own file, not the combined source.
  const std::string head =
      "---- " + std::to_string(program_.source.origin(stmt.pos.line).line) + " ";
  for (std::size_t i = 0; i < stmt.items.size(); ++i) {
    const Expr* item = stmt.items[i].get();
    // A null item is a text entry; texts runs parallel to items.
    if (!item) {
      listing_.line(head + stmt.texts[i]);
      continue;
    }
    const Symbol& s = *item->symbol;
    auto label = [&](std::size_t p) {
      return program_.symbols.labels().name(s.root()->elements[p]);
    };
    auto labels = [&](std::size_t p, const char* separator) {
      return elementLabels(s, p, program_.symbols.labels(), separator);
    };
    // Attributes of variables skip this path and are shown by the variable table below.
    if (!item->attrName.empty() && s.kind != SymbolKind::Variable) {
      // An attribute of a model, file or equation: one value per element.
      for (std::size_t p = 0; p < s.size(); ++p) {
        std::string name = s.name + "." + item->attrName;
        if (s.indexed()) name += "('" + labels(p, "','") + "')";
        listing_.line(head + name + " = " +
                      formatNumber(readAttribute(s, item->attr, item->fileAttr, p)));
      }
      continue;
    }
    switch (s.kind) {
      case SymbolKind::Set: {
        // A tuple set prints one line per member with all its labels; a one-dimensional set prints
        // its elements in order on one line, e.g. "---- 7 SET i = a b c".
        if (s.root()->domain.size() > 1) {
          listing_.line(head + "SET " + s.name);
          for (std::size_t p = 0; p < s.root()->values.size(); ++p) {
            if (s.root()->values[p] != 0) {
              listing_.line("    " + elementLabels(*s.root(), p, program_.symbols.labels()));
            }
          }
          break;
        }
        std::string line = head + "SET " + s.name + " =";
        for (std::size_t p = 0; p < s.root()->elements.size(); ++p) {
          line += ' ';
          line += label(p);
        }
        listing_.line(line);
        break;
      }
      case SymbolKind::Parameter:
        // A scalar parameter is shown even when zero; an indexed one shows only its nonzero
        // entries, labels joined with '.'.
        if (!s.indexed()) {
          listing_.line(head + "PARAMETER " + s.name + " = " + formatNumber(s.values[0]));
        } else {
          listing_.line(head + "PARAMETER " + s.name);
          for (std::size_t p = 0; p < s.values.size(); ++p) {
            if (s.values[p] != 0) {
              listing_.line("    " + labels(p, ".") + " " + formatNumber(s.values[p]));
            }
          }
        }
        break;
      case SymbolKind::Variable:
        listing_.variables(program_.symbols, {&s});
        break;
      default:
        listing_.line(head + symbolKindName(s.kind) + " " + s.name);
        break;
    }
  }
}

// Settings are applied in order, so a later key in one statement wins, and they last for all later
// solves. The seed is the absolute value truncated, e.g. -3.7 seeds with 3; a solprint value other
// than off or silent means On.
void Executor::option(const Stmt& stmt) {
  for (const OptionSetting& o : stmt.options) {
    if (o.key == "nlp") requestedSolver_ = upper(o.value);
    if (o.key == "iterlim") iterationLimit_ = o.number;
    if (o.key == "reslim") timeLimit_ = o.number;
    if (o.key == "seed") env_.random.seed(static_cast<std::uint64_t>(std::fabs(o.number)));
    if (o.key == "solprint") {
      solutionPrint_ = o.value == "off"      ? SolutionPrint::Off
                       : o.value == "silent" ? SolutionPrint::Silent
                                             : SolutionPrint::On;
    }
  }
}

// The console hears of a solve only what a person needs while it runs: the first time a model
// is solved (or its method changes), what solves it and why; and any solve that does not end at
// an optimum, with its status and the reason. Everything else goes to the listing.
void Executor::solve(const Stmt& stmt) {
  Symbol& model = *stmt.symbol;
  const std::string type = upper(stmt.modelType);
  std::ostringstream detail;
  detail << "--- " << where(stmt) << " Generating " << type << " model " << model.name << "\n";
  // One history per model symbol, created with zero solves on the model's first solve.
  ModelHistory& history = histories_[&model];
  if (std::string note = modelTypeNote(stmt.modelType); !note.empty()) {
    // The console gets the model-type note only on a model's first solve; the listing detail gets
    // it every time.
    if (history.solves == 0) log_ << "--- Model type " << type << " " << note << "\n";
    detail << "Model type " << type << " " << note << ".\n";
  }
  SolverLimits limits;
  // The tightest limit wins, e.g. option iterlim 1000, model attribute 500 and engine 3000 give
  // 500.
  limits.iterationLimit =
      std::min({iterationLimit_, model.model.iterationLimit, options_.maxIterations});
  limits.timeLimit = std::min(timeLimit_, model.model.timeLimit);
  limits.printLog = options_.printSolverLog;
  // The best objective from earlier optimal minimizing solves of this model goes to the solver as
  // a known optimum.
  KnownOptimum known{history.bestObjective};
  ModelSolveOutcome outcome =
      solveModel(stmt, env_, requestedSolver_, limits, known, detail, where(stmt));
  // The method line reaches the console only when it differs from the one last logged for this
  // model.
  if (outcome.methodLine != history.methodLine) {
    log_ << "--- " << where(stmt) << " " << model.name << ": " << outcome.methodLine << "\n";
    history.methodLine = outcome.methodLine;
  }
  SolveSummary& summary = outcome.summary;
  summary.modelName = model.name;
  summary.objectiveName = stmt.objective->name;
  summary.maximize = stmt.maximize;
  summary.requestedSolver = requestedSolver_;
  summary.line = stmt.pos.line;
  // An optimum needs both a returned solution and an optimal status; anything else is reported on
  // the console with its status and message.
  const bool optimum = summary.solutionReturned && isOptimum(summary.modelStatus);
  if (!optimum) {
    log_ << "--- " << where(stmt) << " " << model.name << ": model status " << summary.modelStatus;
    if (!summary.message.empty()) log_ << ": " << summary.message;
    log_ << "\n";
  }
  ++history.solves;
  // Only optimal minimizations can lower the best objective; maximizing solves leave it.
  if (optimum && !summary.maximize && summary.objective < history.bestObjective) {
    history.bestObjective = summary.objective;
  }

  ModelAttributes& attrs = model.model;
  attrs.modelStatus = number(summary.modelStatus);
  attrs.solverStatus = number(summary.solverStatus);
  attrs.iterationsUsed = summary.iterations;
  attrs.secondsUsed = summary.seconds;
  attrs.rows = static_cast<double>(outcome.generatedRows);
  attrs.columns = static_cast<double>(outcome.generatedColumns);
  // With no solution returned, the objective attribute keeps the previous solve's value.
  if (summary.solutionReturned) attrs.objectiveValue = summary.objective;

  listing_.block(detail.str());
  listing_.line(outcome.solverLine);
  // Silent writes neither the summary nor the variables, Off writes the summary only, On writes
  // both.
  if (solutionPrint_ != SolutionPrint::Silent) listing_.solveSummary(summary);
  if (solutionPrint_ == SolutionPrint::On) listing_.variables(program_.symbols, outcome.variables);
  solves_.push_back(summary);
}

void Executor::openFile(PutFile& file) {
  // A file with a stream is already open, so ap counts only at the first open after a close.
  if (file.stream) return;
  bool append = file.ap == 1;
  if (options_.writeFiles) {
    auto mode = std::ios::binary | (append ? std::ios::app : std::ios::trunc);
    file.stream = std::make_unique<std::ofstream>(file.path, mode);
    if (!*file.stream) {
      file.stream.reset();
      // The position is left empty here; put fills in the statement's position before rethrowing.
      throw ExecError{{}, "cannot open put file '" + file.path + "' for writing"};
    }
  } else {
    // In memory mode an unopened ofstream is the open marker; without append, earlier memory text
    // is discarded.
    file.stream = std::make_unique<std::ofstream>();  // never opened: marks the file as open
    if (!append) file.memory.clear();
  }
  // opened stays true after closeFile, which lets runModelText list every file that was ever
  // written.
  file.opened = true;
}

void Executor::endLine(PutFile& file) {
  // A log line goes to the console with a plain newline; a file line gets putLineEnd.
  if (file.toLog) {
    log_ << file.line << "\n";
  } else {
    file.line += putLineEnd();
    if (options_.writeFiles) {
      *file.stream << file.line;
    } else {
      file.memory += file.line;
    }
  }
  file.line.clear();  // keeps its room for the next line
}

void Executor::append(PutFile& file, const std::string& text) {
  // Past the page width the item starts a new line; a put_utility log line stays one line,
  // however long.
  if (!file.toLog && !file.line.empty() &&
      file.line.size() + text.size() > static_cast<std::size_t>(file.pw)) {
    endLine(file);
  }
  file.line += text;
}

void Executor::writeItem(PutFile& file, const PutItem& item) {
  switch (item.kind) {
    case PutItem::Kind::NewLine:
      endLine(file);
      return;
    case PutItem::Kind::Text:
      // A negative width on the item means the file's default width applies: tw for text, lw for
      // labels, nw for numbers.
      append(file,
             formatPutText(item.text, item.width >= 0 ? item.width : static_cast<int>(file.tw)));
      return;
    case PutItem::Kind::Label: {
      const Symbol* set = item.value->symbol;
      // The label is the current element of a set that some loop or assignment is running.
      int pos = env_.position[static_cast<std::size_t>(set->id)];
      const std::string& label =
          program_.symbols.labels().name(set->root()->elements[static_cast<std::size_t>(pos)]);
      append(file, formatPutText(label, item.width >= 0 ? item.width : static_cast<int>(file.lw)));
      return;
    }
    case PutItem::Kind::Value: {
      double value = evaluate(*item.value, env_);
      int width = item.width >= 0 ? item.width : static_cast<int>(file.nw);
      // An explicit decimal count is capped at 15, the same top that nd allows.
      int decimals = item.decimals >= 0 ? std::min(item.decimals, 15) : static_cast<int>(file.nd);
      append(file, formatPutNumber(value, width, decimals, static_cast<int>(file.nr), file.nz));
      return;
    }
  }
}

void Executor::closeFile(PutFile& file) {
  // The pending line is written without a line end, and dropping the stream means a later put
  // opens the file again in the mode ap then gives.
  if (!file.stream) return;
  if (options_.writeFiles) {
    *file.stream << file.line;
    file.stream->close();
  } else {
    file.memory += file.line;
  }
  file.line.clear();
  file.stream.reset();
}

void Executor::put(const Stmt& stmt) {
  // Each put_utility log statement uses a fresh file with default attributes and always ends its
  // line.
  if (stmt.toLog) {
    PutFile line;  // the language's default attributes
    line.toLog = true;
    for (const PutItem& item : stmt.putItems) writeItem(line, item);
    endLine(line);
    return;
  }
  // The selected file stays current for later put statements that name no file.
  if (stmt.symbol) currentFile_ = stmt.symbol;
  if (!currentFile_) {
    throw ExecError{stmt.pos, "no put file is selected (write 'put <file>;' first)"};
  }
  PutFile& file = *currentFile_->file;
  try {
    openFile(file);
  } catch (ExecError& e) {
    // openFile's error carries no position, so it is given the position of this put.
    e.pos = stmt.pos;
    throw;
  }
  for (const PutItem& item : stmt.putItems) writeItem(file, item);
  if (stmt.close) closeFile(file);
  // The stream state shows a failed write; a file closed by this statement has no stream and is
  // not checked.
  if (options_.writeFiles && file.stream && !*file.stream) {
    throw ExecError{stmt.pos, "writing to put file '" + file.path + "' failed"};
  }
}

void Executor::finish() {
  // closeFile does nothing for files never opened or already closed, so this covers every file
  // symbol.
  for (const auto& symbol : program_.symbols.all()) {
    if (symbol->kind == SymbolKind::File && symbol->file) closeFile(*symbol->file);
  }
}

}  // namespace tarvelin::engine
