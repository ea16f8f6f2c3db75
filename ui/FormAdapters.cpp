/*
 * Adapts the window's controls to the core's interfaces. Settings are read from the edits and
 * radios each time they are asked. Result labels get their text and accessible name together. The
 * chosen data file is also copied into a string the caller owns.
 */
#include "ui/FormAdapters.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/Unit1.h"

namespace tarvelin {

std::string FormSettings::coefficientText(Coefficient c, ValueKind kind) const {
  return form_.coefficientEdit(c, kind)->text().toLocal8Bit().toStdString();
}

bool FormSettings::isVariantSelected(VariantId id) const {
  return form_.variantRadio(id)->isChecked();
}

bool FormSettings::isSolverSelected(SolverId id) const {
  return form_.solverRadio(id)->isChecked();
}

std::optional<std::string> DataFileKeepingDialogs::chooseDataFile() {
  std::optional<std::string> chosen = dialogs_.chooseDataFile();
  // A cancelled dialog leaves the kept file name as it was.
  if (chosen) dataFile_ = *chosen;
  return chosen;
}

QString resultAccessibleName(Coefficient c, const QString& text) {
  const QString name = QString::fromLatin1(coefficientInfo(c).name) + QStringLiteral(" result");
  return text.isEmpty() ? name : name + QStringLiteral(": ") + text;
}

void FormResultLabels::setResultLabel(Coefficient c, const std::string& text) {
  QLabel* label = form_.resultLabel(c);
  const QString shown = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
  label->setText(shown);
  label->setAccessibleName(resultAccessibleName(c, shown));
  // The label resizes to fit the new text.
  label->adjustSize();
}

}  // namespace tarvelin
