// The context menu of the "Results" group: once results are loaded, it offers the comparison
// of the four variants on the data file, the export of the fitted chain and its time
// responses. The comparison runs as its own process (tarvelin-batch --compare), so the window
// goes on taking events while the four fits run.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "model/Dialogs.h"
#include "model/FitReport.h"
#include "model/Settings.h"
#include "run/Launcher.h"

class QAction;
class QGroupBox;
class QMenu;
class QWidget;

namespace tarvelin {

class ComparisonDialog;

class ResultsMenu : public QObject {
  Q_OBJECT

 public:
  ResultsMenu(QGroupBox& results, const SettingsView& settings, Dialogs& dialogs,
              Launcher& launcher);
  ~ResultsMenu() override;

  // The loaded results: the menu and its tool tip are there while a report is.
  void setResults(const std::optional<FitReport>& report, const std::string& dataFile);
  bool available() const { return report_.has_value(); }

  // The menu as it is about to be shown (its actions, enabled or not).
  QMenu* menu() const { return menu_; }
  QAction* compareAction() const { return compare_; }
  QAction* exportAction() const { return export_; }
  QAction* responsesAction() const { return responses_; }

  // Asks for the folder the export goes into; nothing when cancelled. A folder dialog unless
  // replaced (tests answer it themselves).
  std::function<std::optional<std::string>()> chooseExportFolder;

  void compareVariants();
  void exportFittedModel();
  void showTimeResponses();

 private:
  void showMenu(const QPoint& at);
  // A failure of a menu command ends it with the error box, as the window's handlers do.
  void guarded(const std::function<void()>& command);

  QGroupBox& results_;
  const SettingsView& settings_;
  Dialogs& dialogs_;
  Launcher& launcher_;
  QMenu* menu_;
  QAction* compare_;
  QAction* export_;
  QAction* responses_;
  std::optional<FitReport> report_;
  std::string dataFile_;
  QPointer<ComparisonDialog> comparison_;
};

}  // namespace tarvelin
