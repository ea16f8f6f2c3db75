// The plotting script on a real sweep over four decades (tests/run/fixtures): fitted from the
// window's default values by tarvelin-batch and the built-in engine, then plotted headless.
// The picture must carry the residual panel, the value axes must be logarithmic, and the 95%
// intervals of fitreport.txt must stand beside the coefficients, unless the report belongs to
// another fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run/plot_picture.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

namespace tarvelin::testsupport {
namespace {

namespace fs = std::filesystem;

TEST(PlotRealSweep, ResidualPanelLogAxesAndIntervals) {
  const fs::path resources = requiredEnvPath("TARVELIN_RESOURCES_DIR");
  TempFolder work;
  for (const fs::path& file : {resources / "Maxwell3.gms", resources / "kresliVysledky.m",
                               fs::path(TARVELIN_PLOT_FIXTURES_DIR) / "epdm-rubber.txt"}) {
    fs::copy_file(file, work.path() / file.filename());
  }
  std::vector<std::string> environment =
      environmentWith({{"DISPLAY", std::nullopt},
                       {"WAYLAND_DISPLAY", std::nullopt},
                       {"PATH", requiredEnvPath("TARVELIN_STANDINS_DIR").string() + ":" +
                                    std::string(std::getenv("PATH"))}});
  const ProcessResult fitted =
      runProcess({(requiredEnvPath("TARVELIN_BIN_DIR") / "tarvelin-batch").string(), "--run",
                  "--variant", "maxwell3", "epdm-rubber.txt"},
                 work.path(), environment);
  ASSERT_EQ(fitted.exitCode, 0) << fitted.output;
  ASSERT_TRUE(fs::exists(work.path() / "fitreport.txt")) << fitted.output;

  const std::vector<std::string> plot = {
      (requiredEnvPath("TARVELIN_STANDINS_DIR") / "matlab").string(), "-r", "kresliVysledky",
      "-nodesktop", "-nosplash"};
  const ProcessResult plotted = runProcess(plot, work.path(), environment);
  ASSERT_EQ(plotted.exitCode, 0) << plotted.output;
  const fs::path picture = work.path() / "fitted.png";
  expectPlotPicture(picture);
  // Three panels, the residuals lowest, filled with axes, markers and lines.
  EXPECT_EQ(stackedPanels(picture), 3);
  const auto residualInk = bandInkShare(picture, 0.75, 0.93);
  ASSERT_TRUE(residualInk.has_value());
  EXPECT_GT(*residualInk, 0.03);
  // S spans two decades and D three on this sweep; the residuals are a linear axis.
  EXPECT_NE(plotted.output.find("Axes: stiffness log, damping log, residuals linear"),
            std::string::npos)
      << plotted.output;
  EXPECT_NE(plotted.output.find("95% intervals (fitreport.txt):\n  c1 ["), std::string::npos)
      << plotted.output;

  // A report of another fit is not shown beside these coefficients.
  std::string report = readBytes(work.path() / "fitreport.txt");
  const auto c1 = report.find("\nc1  ");
  ASSERT_NE(c1, std::string::npos);
  report.replace(c1 + 5, 1, report[c1 + 5] == '9' ? "1" : "9");
  writeBytes(work.path() / "fitreport.txt", report);
  const ProcessResult stale = runProcess(plot, work.path(), environment);
  ASSERT_EQ(stale.exitCode, 0) << stale.output;
  EXPECT_NE(stale.output.find("Not showing the intervals of fitreport.txt: it belongs to "
                              "another fit."),
            std::string::npos)
      << stale.output;
  EXPECT_EQ(stale.output.find("95% intervals"), std::string::npos);
  expectPlotPicture(picture);
}

}  // namespace
}  // namespace tarvelin::testsupport
