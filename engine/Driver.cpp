/*
 * Runs one model through the engine. runModelFile resolves the path and reads the file in one
 * piece, then runModelText compiles it, runs an Executor only when compilation had no errors, and
 * builds the listing along the way. The EngineResult collects the exit code, the first formatted
 * error, the listing text, each solve's summary and every put file that was opened.
 * EngineOptions::writeFiles decides whether the listing and put files reach the disk. The log
 * stream receives progress lines from start to the final elapsed-time line.
 */
#include "engine/Driver.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Executor.h"
#include "engine/Listing.h"
#include "engine/frontend/Program.h"
#include "engine/frontend/PutFile.h"

namespace tarvelin::engine {
namespace {

const char* kEngineTitle =
    "Tarvelin built-in modelling engine: a subset of the GAMS language, solved with a "
    "trust-region least-squares method or Ipopt";

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool isRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Seconds since start with three decimals, e.g. 1.23456 s gives "1.235 s".
std::string elapsed(std::chrono::steady_clock::time_point start) {
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f s", s);
  return buffer;
}

// Where a file the run wrote stands, so the user finds it from any folder.
std::string absolute(const std::string& path) {
  // If the path cannot be made absolute, it is returned as given.
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

}  // namespace

// Only the part after the last slash or backslash is used, so the listing lands in the current
// folder: "models/fit.v2.gms" gives "fit.v2.lst", "run" gives "run.lst", and ".hidden" keeps its
// leading dot (dot at 0) and gives ".hidden.lst".
std::string listingNameFor(const std::string& modelPath) {
  std::size_t slash = modelPath.find_last_of("/\\");
  std::string base = slash == std::string::npos ? modelPath : modelPath.substr(slash + 1);
  std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base + ".lst";
}

EngineResult runModelText(const std::string& fileName, std::string_view text,
                          const EngineOptions& options, std::ostream& log) {
  auto start = std::chrono::steady_clock::now();
  EngineResult result;
  Listing listing;
  listing.header(kEngineTitle);
  log << "--- " << kEngineTitle << "\n";
  log << "--- Starting compilation\n";
  // The source and its errors go into the listing whether or not compilation succeeded.
  std::unique_ptr<Program> program = compileProgram(SourceFile(fileName, text), options.limits);
  listing.source(program->source, program->errors);
  if (!program->errors.empty()) {
    for (const Diagnostic& d : program->errors) {
      std::string message = formatDiagnostic(program->source, d.pos, d.message);
      // Every diagnostic is logged, but result.error keeps only the first.
      if (result.error.empty()) result.error = message;
      log << message << "\n";
    }
    log << "*** Status: Compilation error(s)\n";
    listing.line("**** USER ERROR(S) ENCOUNTERED: compilation error(s)");
    result.exitCode = kExitCompilationError;
  } else {
    log << "--- " << fileName << "(" << program->source.lineCount() << ") compiled\n";
    log << "--- Starting execution\n";
    listing.line("E x e c u t i o n");
    listing.line("");
    RunOptions run;
    run.writeFiles = options.writeFiles;
    run.printSolverLog = options.printSolverLog;
    run.maxIterations = options.maxIterations;
    Executor executor(*program, listing, log, run);
    // finish runs on both the normal and the error path, so put files get their pending line and
    // are closed before their paths are collected below.
    try {
      executor.run();
      executor.finish();
      log << "*** Status: Normal completion\n";
      listing.line("**** Normal completion");
    } catch (const ExecError& e) {
      executor.finish();
      std::string message = e.isAbort ? "abort: " + e.message : "execution error: " + e.message;
      // Taken after the error, while the loop positions that runOver leaves in place still name
      // the elements being run.
      std::string loops = executor.loopElements();
      if (!loops.empty()) message += " (while " + loops + ")";
      result.error = formatDiagnostic(program->source, e.pos, message);
      log << result.error << "\n*** Status: Execution error(s)\n";
      listing.line("**** " + message + " (line " + std::to_string(e.pos.line) + ")");
      listing.line("**** USER ERROR(S) ENCOUNTERED: execution error");
      result.exitCode = kExitExecutionError;
    }
    // Solves and put files are gathered after either outcome, so a run that fails partway still
    // reports the solves before the failure.
    result.solves = executor.solves();
    for (const auto& symbol : program->symbols.all()) {
      if (symbol->kind == SymbolKind::File && symbol->file && symbol->file->opened) {
        // When writeFiles is set the Executor writes lines to the stream and leaves memory
        // untouched; the text half is filled only by in-memory runs.
        result.putFiles.emplace_back(symbol->file->path, symbol->file->memory);
        if (options.writeFiles) {
          log << "--- Putfile " << symbol->name << " " << absolute(symbol->file->path) << "\n";
        }
      }
    }
  }
  // The listing text is taken before any write, so the result carries it even when the file cannot
  // be written.
  result.listing = listing.text();
  if (options.writeFiles) {
    // fileName is the resolved name from runModelFile, so "fit" that ran as fit.gms still gives
    // fit.lst.
    std::string path = options.listingPath.empty() ? listingNameFor(fileName) : options.listingPath;
    if (listing.write(path)) {
      log << "--- Listing " << absolute(path) << " (each solve's log and summary)\n";
    } else {
      log << "*** Could not write the listing file '" << path << "'\n";
    }
  }
  log << "--- Job " << fileName << " stop, elapsed " << elapsed(start) << "\n";
  log.flush();
  return result;
}

EngineResult runModelFile(const std::string& path, const EngineOptions& options,
                          std::ostream& log) {
  std::string actual = path;
  // ".gms" is tried only when the path as given is not a regular file; with both "fit" and
  // "fit.gms" present, "fit" runs.
  if (!isRegularFile(actual) && isRegularFile(actual + ".gms")) actual += ".gms";
  std::ifstream in(actual, std::ios::binary);
  if (!isRegularFile(actual) || !in) {
    EngineResult result;
    result.exitCode = kExitCompilationError;
    // The message names the path as the user gave it; an unreadable file is reported with the
    // compilation-error code 2.
    result.error = "*** Could not open the model file '" + path + "'";
    log << result.error << "\n";
    return result;
  }
  // One read of the whole file: a long data list makes it megabytes, and a stream copied into a
  // string holds it twice over.
  std::error_code sizeError;
  auto size = std::filesystem::file_size(actual, sizeError);
  // If the size is unknown the buffer starts empty and the append below reads the whole file.
  std::string text(sizeError ? 0 : static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Shrinking to gcount drops the unread tail when the file turned out shorter than its size; a
  // read that hit the end leaves the stream failed, which skips the append.
  text.resize(static_cast<std::size_t>(in.gcount()));
  // Whatever the size did not tell (a file still growing), read on to its end.
  if (in) text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The resolved name goes on so messages and the listing name show the file that was actually
  // read.
  return runModelText(actual, text, options, log);
}

}  // namespace tarvelin::engine
