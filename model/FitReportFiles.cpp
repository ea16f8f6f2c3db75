// What the fit report reads (the measured sweep, the fitted coefficients, the typed limits)
// and the report file it leaves.
#include <array>
#include <exception>

#include "model/Errors.h"
#include "model/FitReport.h"
#include "model/Numbers.h"
#include "model/RheologyModel.h"
#include "model/TextFile.h"

namespace tarvelin {

namespace {

// One block: lines up to an empty one or the end of the file, as the build copies them.
std::vector<double> readBlock(TextFile& data) {
  // Each non-empty line must parse as a data value; a ConversionError from parseDataValue leaves
  // this function at once, so one bad line stops the whole read.
  std::vector<double> block;
  for (;;) {
    const std::string text = data.readLine();
    // The empty line that ends a block is consumed here, so the next call starts at the first line
    // of the following block.
    if (text.empty()) break;
    block.push_back(static_cast<double>(parseDataValue(text)));
  }
  return block;
}

// Only the first zero is reported, and points are counted from 1: a zero at index 2 is named
// "point 3". A zero is refused because the relative error divides by the measured value.
void checkNoZero(const std::vector<double>& block, const char* what) {
  for (std::size_t j = 0; j < block.size(); ++j) {
    if (block[j] != 0.0) continue;
    throw Error(std::string("A measured ") + what + " is zero at point " + std::to_string(j + 1) +
                ": it has no relative error; correct or remove that point");
  }
}

}  // namespace

MeasuredSweep readMeasuredSweep(const std::string& fileName) {
  TextFile data(fileName);
  data.openRead();
  MeasuredSweep sweep;
  sweep.frequency = readBlock(data);
  sweep.stiffness = readBlock(data);
  sweep.damping = readBlock(data);
  data.close();
  // Lengths are compared before emptiness is checked. Blocks of 5, 5 and 4 values give the counts
  // in the message, while three empty blocks pass here and fail on the next check.
  if (sweep.frequency.size() != sweep.stiffness.size() ||
      sweep.stiffness.size() != sweep.damping.size()) {
    throw Error("The data file is not consistent: its blocks hold " +
                std::to_string(sweep.frequency.size()) + ", " +
                std::to_string(sweep.stiffness.size()) + " and " +
                std::to_string(sweep.damping.size()) + " values");
  }
  if (sweep.frequency.empty()) throw Error("The data file holds no measured points");
  // Stiffness is checked before damping, so when both hold a zero the stiffness point is the one
  // named.
  checkNoZero(sweep.stiffness, "stiffness (second block of the data file)");
  checkNoZero(sweep.damping, "damping (third block of the data file)");
  return sweep;
}

std::vector<double> readFittedValues(VariantId variant, const std::string& fileName) {
  TextFile results(fileName);
  results.openRead();
  std::vector<double> values;
  // One line is read per coefficient, in fittedCoefficients order, and lines after the last one
  // are ignored. eof is tested before each read, so a short file names the first coefficient that
  // has no line.
  for (const Coefficient c : fittedCoefficients(variant)) {
    const std::string name(coefficientInfo(c).name);
    if (results.eof()) throw Error(fileName + " has no line for " + name);
    std::string text = results.readLine();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    try {
      values.push_back(static_cast<double>(parseDataValue(text)));
    } catch (const ConversionError&) {
      throw Error(fileName + ": the line for " + name + " is no number: '" + text + "'");
    }
  }
  results.close();
  return values;
}

std::vector<CoefficientLimits> typedLimits(const SettingsView& settings, VariantId variant) {
  std::vector<CoefficientLimits> limits;
  for (const Coefficient c : fittedCoefficients(variant)) {
    CoefficientLimits typed;
    // A lower or upper text that does not parse keeps the default of -1e300 or 1e300, which leaves
    // that side open.
    try {
      typed.lower =
          static_cast<double>(parseDataValue(settings.coefficientText(c, ValueKind::Lower)));
    } catch (const ConversionError&) {
    }
    try {
      typed.upper =
          static_cast<double>(parseDataValue(settings.coefficientText(c, ValueKind::Upper)));
    } catch (const ConversionError&) {
    }
    // The limits follow the same fittedCoefficients order as readFittedValues, so index i of both
    // vectors refers to the same coefficient.
    limits.push_back(typed);
  }
  return limits;
}

FitReport fitReportFromFiles(const SettingsView& settings, VariantId variant,
                             const std::string& dataFile, const std::string& resultsFile) {
  // The data file is read first, so when both files are bad, the data file's error is the one
  // reported.
  const MeasuredSweep sweep = readMeasuredSweep(dataFile);
  const std::vector<double> values = readFittedValues(variant, resultsFile);
  return computeFitReport(variant, sweep, values, typedLimits(settings, variant));
}

void writeFitReportFile(const FitReport& report, const std::string& fileName) {
  writeTextLines(fileName, fitReportText(report));
}

LoadedResultsReport reportLoadedResults(const SettingsView& settings, VariantId variant,
                                        const std::string& dataFile, const std::string& resultsFile,
                                        const std::string& reportFile) {
  LoadedResultsReport loaded;
  // Every failure becomes one log line that names the report file and gives the exception text
  // passed through errorBoxText.
  const auto notWritten = [&](const std::exception& e) {
    loaded.problem = "Fit report not written to " + reportFile + ": " + errorBoxText(e.what());
  };
  // Without a data file, no report is computed and no file is touched.
  if (dataFile.empty()) {
    loaded.problem = "Fit report not written to " + reportFile + ": no data file was loaded.";
    return loaded;
  }
  try {
    // Only Error is caught here; an exception of any other type reaches the caller.
    loaded.report = fitReportFromFiles(settings, variant, dataFile, resultsFile);
  } catch (const Error& e) {
    notWritten(e);
    return loaded;
  }
  // When only the writing fails, the computed report is kept for the tool tips, and `problem` says
  // why the file is missing.
  try {
    writeFitReportFile(*loaded.report, reportFile);
  } catch (const Error& e) {
    notWritten(e);
  }
  return loaded;
}

}  // namespace tarvelin
