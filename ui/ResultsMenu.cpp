/*
 * Gives the results group box a right-click menu that pops up only while setResults holds a
 * FitReport. Each of the three actions runs inside guarded, so a thrown std::exception ends in the
 * error box. Comparing opens at most one ComparisonDialog at a time, tracked by a QPointer that
 * clears itself when the dialog is deleted. Exporting asks for a folder through the replaceable
 * chooseExportFolder and lists the files written. The time responses step writes a CSV file and
 * shows its notes, with a plot button when there is a response to plot.
 */
#include "ui/ResultsMenu.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <exception>

#include "model/ChainExport.h"
#include "model/Errors.h"
#include "model/TextFile.h"
#include "model/TimeResponses.h"
#include "run/CommandLines.h"
#include "ui/ResultsDialogs.h"

namespace tarvelin {

namespace {

// The explicit size keeps the whole string, including any null bytes, when it is decoded from the
// local 8-bit encoding.
QString fromText(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Shown as the group's tool tip only while a report is loaded.
const char* const kMenuTip =
    "Right-click here for more: compare the four variants on this data file, export the "
    "fitted model, time responses.";

// The coefficient values in the report's order, which chainOf takes along with the variant.
std::vector<double> valuesOf(const FitReport& report) {
  std::vector<double> values;
  for (const auto& e : report.coefficients) values.push_back(e.value);
  return values;
}

}  // namespace

ResultsMenu::ResultsMenu(QGroupBox& results, const SettingsView& settings, Dialogs& dialogs,
                         Launcher& launcher)
    : results_(results),
      settings_(settings),
      dialogs_(dialogs),
      launcher_(launcher),
      menu_(new QMenu(&results)),
      compare_(menu_->addAction(QStringLiteral("Compare the four variants on this data file..."))),
      export_(menu_->addAction(QStringLiteral("Export the fitted model..."))),
      responses_(menu_->addAction(QStringLiteral("Time responses..."))) {
  // The default chooser starts in the current folder. A cancelled dialog returns an empty string,
  // which becomes nullopt.
  chooseExportFolder = [this]() -> std::optional<std::string> {
    const QString folder = QFileDialog::getExistingDirectory(
        results_.window(), QStringLiteral("Export the fitted model into"), QDir::currentPath());
    if (folder.isEmpty()) return std::nullopt;
    return folder.toLocal8Bit().toStdString();
  };
  // With this policy a right-click emits customContextMenuRequested with the position in the
  // group's own coordinates.
  results_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&results_, &QWidget::customContextMenuRequested, this, &ResultsMenu::showMenu);
  connect(compare_, &QAction::triggered, this, [this] { guarded([this] { compareVariants(); }); });
  connect(export_, &QAction::triggered, this, [this] { guarded([this] { exportFittedModel(); }); });
  connect(responses_, &QAction::triggered, this,
          [this] { guarded([this] { showTimeResponses(); }); });
}

ResultsMenu::~ResultsMenu() = default;

// Passing nullopt clears the tool tip, and showMenu then shows nothing.
void ResultsMenu::setResults(const std::optional<FitReport>& report, const std::string& dataFile) {
  report_ = report;
  dataFile_ = dataFile;
  results_.setToolTip(report_ ? QString::fromLatin1(kMenuTip) : QString());
}

void ResultsMenu::showMenu(const QPoint& at) {
  // Without a report nothing pops up. The position is mapped to screen coordinates for popup.
  if (!report_) return;
  menu_->popup(results_.mapToGlobal(at));
}

void ResultsMenu::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    // Only std::exception is caught here, unlike TForm1::runGuarded, which also catches anything
    // else.
    dialogs_.showError(errorBoxText(error.what()));
  }
}

void ResultsMenu::compareVariants() {
  if (!report_) return;
  if (comparison_) {  // one comparison at a time: the running one comes to the front
    comparison_->raise();
    comparison_->activateWindow();
    return;
  }
  // The dialog belongs to the window and deletes itself on close, which sets comparison_ back to
  // null.
  comparison_ = new ComparisonDialog(comparisonCommand(settings_, dataFile_), results_.window());
  comparison_->show();
}

void ResultsMenu::exportFittedModel() {
  if (!report_) return;
  const std::optional<std::string> folder = chooseExportFolder();
  if (!folder) return;
  const std::vector<std::string> files = writeChainExport(*report_, dataFile_, *folder);
  QString text = QStringLiteral("Wrote:\n");
  for (const std::string& file : files) text += QStringLiteral("  ") + fromText(file) + "\n";
  // Only the Kelvin3 variant adds the Prony series as CSV text below the list of files.
  if (report_->variant == VariantId::Kelvin3) {
    text += "\n" + fromText(pronySeriesCsv(chainOf(report_->variant, valuesOf(*report_))));
  }
  textDialog(results_.window(), QStringLiteral("ExportDialog"),
             QStringLiteral("Export the fitted model"), text.trimmed())
      ->show();
}

void ResultsMenu::showTimeResponses() {
  if (!report_) return;
  // The CSV file is written to the working folder before any dialog appears. If writing throws,
  // guarded shows the error and no dialog opens.
  const ChainTimeResponses responses = timeResponses(chainOf(report_->variant, valuesOf(*report_)));
  writeTextLines(kResponsesFile, timeResponsesCsv(responses, responseTimeAxis(responses)));
  QString text = QStringLiteral("Relaxation (torque after a twist step of 1 rad): ") +
                 fromText(responses.relaxationNote) +
                 QStringLiteral("\n\nCreep (twist after a torque step of 1 Nm): ") +
                 fromText(responses.creepNote);
  if (!responses.timeConstants.empty()) {
    QStringList times;
    for (const double t : responses.timeConstants) times << QString::number(t, 'g', 4);
    text += QStringLiteral("\n\nTime constants [s]: ") + times.join(QStringLiteral(", "));
  }
  text += QStringLiteral("\n\nBoth over time are in ") + QString::fromLatin1(kResponsesFile) +
          QStringLiteral(" in the working folder.");
  std::vector<std::pair<QString, std::function<void()>>> buttons;
  // The plot button appears only when there is a relaxation or a creep response. Its action is
  // guarded again because it runs later from the dialog, outside the guard of the menu action.
  if (responses.relaxation || responses.creep) {
    buttons.emplace_back(QStringLiteral("Plot with MATLAB"), [this] {
      guarded([this] {
        launcher_.shellExecute(results_.window()->winId(), kOpenOperation, kCommandInterpreter,
                               responsesPlotParameters(), std::nullopt, kShowCommand);
      });
    });
  }
  textDialog(results_.window(), QStringLiteral("TimeResponsesDialog"),
             QStringLiteral("Time responses"), text, buttons)
      ->show();
}

}  // namespace tarvelin
