#pragma once
// Runs a compiled program's statements in order: assignments, loops, aborts, displays, options,
// solves and put statements. Execution errors throw ExecError with the loop elements added.
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Listing.h"
#include "engine/evaluation/Evaluator.h"
#include "engine/frontend/Program.h"
#include "engine/solving/SolveSummary.h"

namespace tarvelin::engine {

class SetExpression;

struct RunOptions {
  bool writeFiles = true;      // put files on disk; otherwise kept in memory
  bool printSolverLog = true;  // each solve's iteration log, into the listing
  double maxIterations = 3000;
};

class Executor {
 public:
  Executor(Program& program, Listing& listing, std::ostream& log, RunOptions options);
  ~Executor();

  void run();
  // Writes what remains of open put files and closes them.
  void finish();
  const std::vector<SolveSummary>& solves() const { return solves_; }
  // The current element of every enclosing loop ("j = 7"), for messages after an error.
  std::string loopElements() const { return env_.loopElements(); }

 private:
  void execute(const Stmt& stmt);
  void assign(const Stmt& stmt);
  void assignOne(const Stmt& stmt);
  void assignSubset(Symbol& set, const Expr& target, bool member);
  void restoreSubsetOrder(Symbol& set);
  void loop(const Stmt& stmt);
  // Runs body once for every combination of the sets' elements, the first set outermost.
  void runOver(const std::vector<const Symbol*>& sets, std::size_t k,
               const std::function<void()>& body);
  void branch(const Stmt& stmt);
  void countedLoop(const Stmt& stmt);
  void abort(const Stmt& stmt);
  void display(const Stmt& stmt);
  void option(const Stmt& stmt);
  void solve(const Stmt& stmt);
  void put(const Stmt& stmt);
  void writeItem(PutFile& file, const PutItem& item);
  void openFile(PutFile& file);
  void closeFile(PutFile& file);
  // Ends the file's current line: into the file, or a line of the log.
  void endLine(PutFile& file);
  void append(PutFile& file, const std::string& text);
  void setFileAttribute(PutFile& file, const std::string& name, double value, SourcePos pos);
  std::string where(const Stmt& stmt) const;

  Program& program_;
  Listing& listing_;
  std::ostream& log_;
  RunOptions options_;
  Env env_;
  Symbol* currentFile_ = nullptr;
  // A dynamic subset assigned by the statement running: whether its elements need compacting,
  // and sorting (see restoreSubsetOrder).
  bool subsetChanged_ = false;
  bool subsetUnordered_ = false;
  std::string requestedSolver_;
  // What the solves of each model have left for the next one: the method line the console last
  // showed, and the best objective reached at a verified optimum (later solves stalling above
  // it are cut short).
  struct ModelHistory {
    int solves = 0;
    std::string methodLine;
    double bestObjective = std::numeric_limits<double>::infinity();
  };
  std::unordered_map<const Symbol*, ModelHistory> histories_;
  // option solprint: the solution listing after each solve, only its summary, or nothing.
  enum class SolutionPrint { On, Off, Silent };
  SolutionPrint solutionPrint_ = SolutionPrint::On;
  double iterationLimit_ = 2e9;
  double timeLimit_ = 1000;
  std::vector<SolveSummary> solves_;
  // Assignments over sets, compiled at their first run (null: the interpreter runs them).
  std::unordered_map<const Stmt*, std::unique_ptr<SetExpression>> compiled_;
};

}  // namespace tarvelin::engine
