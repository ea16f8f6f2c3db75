/*
 * Turns the arguments of tarvelin-batch into BatchOptions, and supplies the usage and help texts
 * that runBatch prints. The parser walks the arguments once. Each one sets a flag, takes a value
 * (inline after '=' or from the next argument) or becomes the single data file. Any problem writes
 * one line to `err` and gives nothing. Only after the walk are the combinations checked: a data
 * file is required, and at most one of --run, --report, --compare and --export may be given. A
 * --set text is stored as typed; the parser does not check that it is a number.
 */
#include <ostream>
#include <string_view>

#include "app/batch/BatchCommand.h"

namespace tarvelin::batch {

namespace {

// "c1in", "c1d", "c1u", ... as the window names its edits.
bool findEdit(std::string_view control, Coefficient& coefficient, ValueKind& kind) {
  // Each coefficient has three control names, and the position of a name among them is cast to its
  // ValueKind, so the order of `info.control` must follow the order of the enum.
  for (const auto& info : kCoefficients) {
    for (int k = 0; k < 3; ++k) {
      if (info.control[static_cast<std::size_t>(k)] == control) {
        coefficient = info.id;
        kind = static_cast<ValueKind>(k);
        return true;
      }
    }
  }
  // No coefficient has that name, so the caller rejects the whole NAME=TEXT.
  return false;
}

}  // namespace

// The variant and solver names come from their own tables, so the usage line follows those tables
// without edits here.
std::string batchUsage() {
  return "usage: tarvelin-batch [--variant " + variantShortNames() +
         "]\n"
         "                      [--solver " +
         solverShortNames() +
         "] [--set NAME=TEXT]...\n"
         "                      [--run] [--format text|json] DATAFILE\n"
         "       tarvelin-batch --report [--variant V] [--set NAME=TEXT]... [--format text|json]\n"
         "                      DATAFILE\n"
         "       tarvelin-batch --compare [--solver S] [--set NAME=TEXT]... [--format text|json]\n"
         "                      DATAFILE\n"
         "       tarvelin-batch --export DIR [--variant V] [--set NAME=TEXT]... DATAFILE\n";
}

// The help text describes what runBatch, runComparison and the exit codes do, but it is a fixed
// string and is not derived from them, so a change in behaviour there needs the same change here.
std::string batchHelp() {
  return batchUsage() +
         "\n"
         "Builds the model file MaxwellOut.gms in the current folder from the variant's\n"
         "template (Maxwell3.gms, Maxwell4.gms, Maxwell3Spring.gms or Maxwell3Kelvin.gms, read\n"
         "from the current folder) and DATAFILE, exactly as the window's build does: the\n"
         "coefficient texts are checked first, then the template is copied with its directives\n"
         "filled in. The build's log lines go to standard output (to standard error with\n"
         "--format json).\n"
         "\n"
         "  --variant V    the model variant (default maxwell3: 3 Maxwell elements)\n"
         "  --solver S     the solver named in the model file (default conopt)\n"
         "  --set NAME=TEXT\n"
         "                 a coefficient text as typed in the window's edit NAME: c1in..k4in\n"
         "                 (initial values), c1d..k4d (lower limits), c1u..k4u (upper limits).\n"
         "                 Unset texts keep the window's defaults.\n"
         "  --run          after a consistent build, run `gams MaxwellOut.gms` (a GAMS on the\n"
         "                 PATH, else Tarvelin's built-in engine), wait for it, and print the\n"
         "                 fitted coefficients read from output2.dat as \"Load results\" does,\n"
         "                 then the fit report (below), also written to fitreport.txt\n"
         "  --report       no build and no run: print the fit report of the output2.dat in the\n"
         "                 current folder (left by a run here or elsewhere, GAMS or the\n"
         "                 built-in engine), fitted to DATAFILE with variant V. Give the same\n"
         "                 --set limits as the fit had: a coefficient at a limit is marked.\n"
         "                 An output2.dat older than the MaxwellOut.gms beside it is left from\n"
         "                 a run that did not finish or failed: that is said, and no report\n"
         "                 is made (exit status 4)\n"
         "  --format F     the fit report (or the comparison) as text (default) or as json, for\n"
         "                 scripts. With json, standard output holds the one JSON document and\n"
         "                 nothing else: the log lines, the modelling system's output and the\n"
         "                 results go to standard error\n"
         "  --compare      fit all four variants to DATAFILE, each in its own folder\n"
         "                 compare/<variant>/ from its template with the --set texts (else the\n"
         "                 window's defaults), as many at a time as the machine has processors;\n"
         "                 print them ranked by AICc with a sentence on which chain the data\n"
         "                 support, write compare/compare.txt, and draw compare/compare.png with\n"
         "                 compareVariants.m (MATLAB, else GNU Octave)\n"
         "  --export DIR   no build and no run: write the chain of the output2.dat in the current\n"
         "                 folder (variant V, fitted to DATAFILE, as --report reads it) into DIR:\n"
         "                 a Modelica model, stiffnessTransferFunction.m (leaves K = tf(...)),\n"
         "                 prony.csv (Maxwell variants), responses.csv (the torque after a unit\n"
         "                 twist step and the twist after a unit torque step), and responses.png\n"
         "                 drawn with timeResponses.m\n"
         "  --help         this text\n"
         "\n"
         "The fit report: per coefficient its standard error, relative standard error and 95%\n"
         "interval (Student's t with n - p degrees of freedom; n = two residuals per point, the\n"
         "relative errors of stiffness and damping; p = the coefficients not at a limit), or a\n"
         "mark where it sits at a limit; the correlation matrix; the objective, the RMS relative\n"
         "error and R^2 of stiffness and of damping, the residual standard error, n, p, AIC and\n"
         "BIC. What cannot be computed (a singular Jacobian, n <= p) is said in words.\n"
         "The comparison: AICc = n ln(objective / n) + 2p + 2p(p + 1)/(n - p - 1), its\n"
         "difference to the best, the Akaike weight exp(-dAICc/2) normalised, and BIC.\n"
         "\n"
         "Exit status:\n"
         "  0   the build completed and the three data blocks agree (and the run succeeded)\n"
         "  1   a coefficient text is no number (the message goes to standard error)\n"
         "  2   a file, conversion or overflow error, or a data or results file the fit report\n"
         "      cannot read (the message goes to standard error)\n"
         "  3   the build completed but the data blocks disagree\n"
         "  4   the modelling system failed or could not be started (with --run; with\n"
         "      --compare: for every variant), or output2.dat is older than MaxwellOut.gms:\n"
         "      the run did not finish or failed\n"
         "  64  a bad option\n";
}

std::optional<BatchOptions> parseBatchOptions(const std::vector<std::string>& args,
                                              std::ostream& err) {
  BatchOptions options;
  std::optional<std::string> dataFile;
  // `i` also moves forward inside `value`, so an option and its separate value use up two
  // arguments in one pass.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    // Only arguments that begin with "--" are split at their first '='. For example,
    // "--set=c1in=2" gives the option "--set" with the value "c1in=2", while a data file named
    // "a=b.txt" is kept whole.
    if (arg.rfind("--", 0) == 0) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.erase(eq);
      }
    }
    // An inline value comes first; otherwise the next argument is taken as it is, even one that
    // starts with '-'. So "--format json" and "--format=json" give the same result.
    const auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      err << "tarvelin-batch: " << arg << " needs a value\n";
      return std::nullopt;
    };

    // Help returns at once with the options so far, so it skips the data-file and exclusion
    // checks, and any arguments after it are never read.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    } else if (arg == "--run" && !inlineValue) {
      options.run = true;
    } else if (arg == "--report" && !inlineValue) {
      options.report = true;
    } else if (arg == "--compare" && !inlineValue) {
      options.compare = true;
    } else if (arg == "--export") {
      const auto text = value();
      if (!text) return std::nullopt;
      // An empty folder, as in "--export=", is refused here rather than left for writing to fail
      // later.
      if (text->empty()) {
        err << "tarvelin-batch: --export needs a folder\n";
        return std::nullopt;
      }
      options.exportFolder = *text;
    } else if (arg == "--format") {
      const auto text = value();
      if (!text) return std::nullopt;
      if (*text != "text" && *text != "json") {
        err << "tarvelin-batch: unknown format '" << *text << "' (text or json)\n";
        return std::nullopt;
      }
      // The last --format given wins, because each one overwrites the flag.
      options.json = *text == "json";
    } else if (arg == "--variant") {
      const auto text = value();
      if (!text) return std::nullopt;
      const auto id = variantNamed(*text);
      if (!id) {
        err << "tarvelin-batch: unknown variant '" << *text << "'\n";
        return std::nullopt;
      }
      options.settings.variant = *id;
      // `variantGiven` is recorded because settings.variant always holds a default, so the value
      // alone cannot show whether --variant was given.
      options.variantGiven = true;
    } else if (arg == "--solver") {
      const auto text = value();
      if (!text) return std::nullopt;
      const auto id = solverNamed(*text);
      if (!id) {
        err << "tarvelin-batch: unknown solver '" << *text << "'\n";
        return std::nullopt;
      }
      options.settings.solver = *id;
    } else if (arg == "--set") {
      const auto text = value();
      if (!text) return std::nullopt;
      // The split is at the first '=', so the text itself may contain '=' or be empty. "c1in=1e-3"
      // gives the name "c1in" and the text "1e-3"; "c1in=" sets the empty text.
      const auto eq = text->find('=');
      Coefficient coefficient;
      ValueKind kind;
      if (eq == std::string::npos || !findEdit(text->substr(0, eq), coefficient, kind)) {
        err << "tarvelin-batch: --set takes NAME=TEXT with NAME one of c1in..k4in, c1d..k4d, "
               "c1u..k4u, not '"
            << *text << "'\n";
        return std::nullopt;
      }
      options.settings.setText(coefficient, kind, text->substr(eq + 1));
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "tarvelin-batch: unknown option '" << args[i] << "'\n";
      return std::nullopt;
    } else if (dataFile) {
      err << "tarvelin-batch: one data file only, got '" << *dataFile << "' and '" << arg << "'\n";
      return std::nullopt;
    } else {
      dataFile = arg;
    }
  }
  // A data file is required by every command except help, which has already returned.
  if (!dataFile) {
    err << "tarvelin-batch: no data file given\n";
    return std::nullopt;
  }
  // This pair is checked before the general count so that it gets its own, more specific message.
  if (options.run && options.report) {
    err << "tarvelin-batch: --run and --report exclude each other (--run reports too)\n";
    return std::nullopt;
  }
  // With a count of zero, runBatch only builds the model file.
  const int commands = int{options.run} + int{options.report} + int{options.compare} +
                       int{options.exportFolder.has_value()};
  if (commands > 1) {
    err << "tarvelin-batch: --run, --report, --compare and --export exclude each other\n";
    return std::nullopt;
  }
  // --compare sets the variant for each fit itself, so an explicit --variant is refused rather
  // than ignored.
  if (options.compare && options.variantGiven) {
    err << "tarvelin-batch: --compare fits every variant: no --variant with it\n";
    return std::nullopt;
  }
  options.dataFile = *dataFile;
  return options;
}

}  // namespace tarvelin::batch
