// The comparison and the export on each shipped sample, with the built-in engine and the
// matlab stand-in as a user runs them: tarvelin-batch --compare with the window's defaults
// ranks the variant that generated the sample first, or within 2 of the first in AICc; its
// objective for that variant is the one a separate --run reaches; standard output is one JSON
// document; and the comparison and time response pictures are drawn.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <iostream>
#include <map>

#include "tests/run/plot_picture.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::testsupport {
namespace {

namespace fs = std::filesystem;

// Runs tarvelin-batch in `folder`, its standard output into `outputFile` there; the log, from
// standard error, comes back in the result.
ProcessResult batch(const fs::path& folder, const std::vector<std::string>& args,
                    const std::string& outputFile) {
  std::vector<std::string> argv = {
      "/bin/sh", "-c", "exec \"$0\" \"$@\" > " + outputFile,
      (requiredEnvPath("TARVELIN_BIN_DIR") / "tarvelin-batch").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(
      argv, folder,
      environmentWith({{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}));
}

QJsonObject jsonDocument(const fs::path& file) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromStdString(readBytes(file)), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError)
      << file << ": " << error.errorString().toStdString() << "\n"
      << readBytes(file);
  return document.object();
}

// What a working folder holds, staged from the shipped files.
void stage(const fs::path& folder, const std::string& sample) {
  const fs::path resources = requiredEnvPath("TARVELIN_RESOURCES_DIR");
  for (const char* name : {"Maxwell3.gms", "Maxwell4.gms", "Maxwell3Spring.gms",
                           "Maxwell3Kelvin.gms", "compareVariants.m", "timeResponses.m"}) {
    fs::copy_file(resources / name, folder / name);
  }
  fs::copy_file(resources / "samples" / sample, folder / sample);
}

class CompareSample : public ::testing::TestWithParam<const char*> {};

TEST_P(CompareSample, RanksTheGeneratingVariantAndMatchesItsOwnRun) {
  const std::string variant = GetParam();
  const std::string sample = variant + ".txt";
  TempFolder work;
  stage(work.path(), sample);

  const ProcessResult compared =
      batch(work.path(), {"--compare", "--format", "json", sample}, "comparison.json");
  ASSERT_EQ(compared.exitCode, 0) << compared.output;
  const QJsonObject comparison = jsonDocument(work.path() / "comparison.json");
  const QJsonArray rows = comparison.value("variants").toArray();
  ASSERT_EQ(rows.size(), 4) << compared.output;
  std::map<std::string, double> objectives;
  bool found = false;
  for (const auto& value : rows) {
    const QJsonObject row = value.toObject();
    objectives[row.value("variant").toString().toStdString()] = row.value("objective").toDouble();
    if (row.value("variant").toString().toStdString() != variant) continue;
    found = true;
    EXPECT_TRUE(row.value("rank").toInt() == 1 || row.value("delta_aicc").toDouble() <= 2.0)
        << variant << " ranks " << row.value("rank").toInt() << ", "
        << row.value("delta_aicc").toDouble() << " behind:\n"
        << readBytes(work.path() / "compare" / "compare.txt");
  }
  ASSERT_TRUE(found);
  std::cout << readBytes(work.path() / "compare" / "compare.txt");

  // The picture of the four fits: 10 x 8 inches at 100 dpi, four panels drawn.
  const fs::path picture = work.path() / "compare" / "compare.png";
  const auto size = pngSize(picture);
  ASSERT_TRUE(size) << compared.output;
  EXPECT_EQ(size->width, 1000u);
  EXPECT_EQ(size->height, 800u);
  EXPECT_EQ(stackedPanels(picture), 4);

  // A variant alone, from the same defaults, in a folder of its own, reaches the objective the
  // comparison gave it: the generating one on every sample, all four on the first.
  const std::vector<std::string> alone =
      variant == "maxwell3"
          ? std::vector<std::string>{"maxwell3", "maxwell4", "maxwell3spring", "kelvin3"}
          : std::vector<std::string>{variant};
  for (const std::string& each : alone) {
    const fs::path folder = work.path() / ("alone-" + each);
    fs::create_directory(folder);
    stage(folder, sample);
    const ProcessResult ran =
        batch(folder, {"--run", "--format", "json", "--variant", each, sample}, "run.txt");
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    const std::string runOutput = readBytes(folder / "run.txt");
    // The report's JSON object: after the log lines, or alone where they go elsewhere.
    std::size_t start = 0;
    if (runOutput.rfind("{\n", 0) != 0) {
      const std::size_t at = runOutput.find("\n{\n");
      ASSERT_NE(at, std::string::npos) << runOutput;
      start = at + 1;
    }
    writeBytes(folder / "report.json", runOutput.substr(start));
    const double objective = jsonDocument(folder / "report.json").value("objective").toDouble();
    EXPECT_NEAR(objectives[each] / objective, 1.0, 1e-6) << each;
  }

  // Its export, with the picture of the time responses.
  const fs::path fitted = work.path() / ("alone-" + variant);
  const ProcessResult exported =
      batch(fitted, {"--export", "chain", "--variant", variant, sample}, "export.txt");
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  EXPECT_NE(readBytes(fitted / "export.txt").find("chain/responses.png"), std::string::npos)
      << readBytes(fitted / "export.txt") << exported.output;
  const auto responses = pngSize(fitted / "chain" / "responses.png");
  ASSERT_TRUE(responses) << exported.output;
  EXPECT_EQ(responses->width, 1000u);
  EXPECT_EQ(stackedPanels(fitted / "chain" / "responses.png"), variant == "kelvin3" ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Samples, CompareSample,
                         ::testing::Values("maxwell3", "maxwell4", "maxwell3spring", "kelvin3"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tarvelin::testsupport
