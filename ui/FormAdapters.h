// The window's controls seen through the core's interfaces: the settings as the edits and
// radios hold them at the moment of asking, and the result labels.
#pragma once

#include <QString>

#include "model/Dialogs.h"
#include "model/Settings.h"
#include "run/ResultsReader.h"

class TForm1;

namespace tarvelin {

class FormSettings : public SettingsView {
 public:
  explicit FormSettings(const TForm1& form) : form_(form) {}
  std::string coefficientText(Coefficient c, ValueKind kind) const override;
  bool isVariantSelected(VariantId id) const override;
  bool isSolverSelected(SolverId id) const override;

 private:
  const TForm1& form_;
};

// What a screen reader reads for a result label: "c1 result" while it is empty, and with its
// text once it shows one, "c1 result: 3.996422899139E+06 Nm/rad".
QString resultAccessibleName(Coefficient c, const QString& text);

// Sets a label's text and its accessible name together, so the value is what is read.
class FormResultLabels : public ResultLabels {
 public:
  explicit FormResultLabels(const TForm1& form) : form_(form) {}
  void setResultLabel(Coefficient c, const std::string& text) override;

 private:
  const TForm1& form_;
};

// The dialogs as the build sees them: the window's own, with the chosen data file kept for
// the fit report that "Load results" writes.
class DataFileKeepingDialogs : public Dialogs {
 public:
  DataFileKeepingDialogs(Dialogs& dialogs, std::string& dataFile)
      : dialogs_(dialogs), dataFile_(dataFile) {}
  std::optional<std::string> chooseDataFile() override;
  void showMessage(const std::string& text) override { dialogs_.showMessage(text); }
  void showError(const std::string& text) override { dialogs_.showError(text); }

 private:
  Dialogs& dialogs_;
  std::string& dataFile_;
};

}  // namespace tarvelin
