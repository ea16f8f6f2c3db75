// The workflow: start-up, the variant handlers, the build, run, load, plot and reset commands.
#include "ui/Unit1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <exception>

#include "model/Errors.h"
#include "model/ModelFileWriter.h"
#include "model/ValidateSettings.h"
#include "run/CommandLines.h"
#include "run/ResultsReader.h"
#include "ui/ActivityMemo.h"
#include "ui/CommandGroupBox.h"
#include "ui/FormAdapters.h"
#include "ui/ResultsMenu.h"
#include "ui/SchemaPicture.h"

using namespace tarvelin;

// Named by selectVariant and passed to each build's ModelFileWriter.
tarvelin::TextFile ModelTemplate;
TForm1* Form1 = nullptr;

// Controls are created and events bound before ResultsMenu is made, because it needs GroupBox5.
// FormCreate runs last, once every control it touches exists.
TForm1::TForm1(Dialogs& dialogs, Launcher& launcher, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      launcher_(launcher),
      settings_(std::make_unique<FormSettings>(*this)),
      resultLabels_(std::make_unique<FormResultLabels>(*this)) {
  createControls();
  bindEvents();
  resultsMenu_ = std::make_unique<ResultsMenu>(*GroupBox5, *settings_, dialogs_, launcher_);
  runGuarded(&TForm1::FormCreate, this);
}

TForm1::~TForm1() = default;

void TForm1::bindEvents() {
  // The button is captured by value and passed on as the handler's sender.
  auto bind = [this](QPushButton* button, Handler handler) {
    connect(button, &QPushButton::clicked, this, [=, this] { runGuarded(handler, button); });
  };
  bind(Button1, &TForm1::Button1Click);
  bind(Button2, &TForm1::Button2Click);
  bind(Button3, &TForm1::Button3Click);
  bind(Button4, &TForm1::Button4Click);
  bind(Button5, &TForm1::Button5Click);
  // A click on the command group box starts the build, just as Button1 does.
  connect(GroupBox4, &CommandGroupBox::clicked, this,
          [this] { runGuarded(&TForm1::Button1Click, GroupBox4); });
  bindVariant(rb3, &TForm1::rb3Click);
  bindVariant(rb4, &TForm1::rb4Click);
  bindVariant(rbMax3Spring, &TForm1::rbMax3SpringClick);
  bindVariant(rb3Kelvin, &TForm1::rb3KelvinClick);
}

// A variant's handler runs when its radio becomes the selected one, not when it is clicked
// again while selected.
void TForm1::bindVariant(QRadioButton* radio, Handler handler) {
  connect(radio, &QRadioButton::toggled, this, [=, this](bool checked) {
    if (checked) runGuarded(handler, radio);
  });
}

// A std::exception shows its message in the error box, and anything else shows a generic text.
// Either way the handler ends and the window goes on.
void TForm1::runGuarded(Handler handler, QObject* sender) {
  try {
    (this->*handler)(sender);
  } catch (const std::exception& error) {
    dialogs_.showError(errorBoxText(error.what()));
  } catch (...) {
    dialogs_.showError(errorBoxText("Unexpected failure"));
  }
}

void TForm1::Button1Click(QObject* /*Sender*/) {
  // If validation fails, the build stops before anything changes.
  if (!ValidateSettings(*settings_, dialogs_)) return;
  BuildReports reports;
  // The writer calls these as the build goes: consistent data enables Button2, and a completed
  // build locks the settings and disables Button1 until a reset.
  reports.DataConsistent = [this] { Button2->setEnabled(true); };
  reports.BuildCompleted = [this] {
    LockSettings();
    Button1->setEnabled(false);
  };
  // dataFile_ goes in with the dialogs, so the data file chosen during this build is kept for the
  // fit report.
  DataFileKeepingDialogs dialogs(dialogs_, dataFile_);
  ModelFileWriter(ModelTemplate, *settings_, dialogs, *Memo1, reports);
}

void TForm1::rb3Click(QObject* /*Sender*/) {
  selectVariant(VariantId::Maxwell3);
}

void TForm1::FormCreate(QObject* Sender) {
  // Calls the Maxwell3 handler directly, so its template and picture are set whether or not its
  // radio emits toggled. Button4 and Button5 stay disabled until a run.
  rb3Click(Sender);
  Button5->setEnabled(false);
  Button4->setEnabled(false);
}

void TForm1::rb4Click(QObject* /*Sender*/) {
  selectVariant(VariantId::Maxwell4);
}

void TForm1::Button2Click(QObject* /*Sender*/) {
  Memo1->append("Optimization is starting...");
  launcher_.shellExecute(winId(), kOpenOperation, kCommandInterpreter,
                         gamsParameters(rbCMDclose->isChecked()), std::nullopt, kShowCommand);
  Memo1->append("Optimization finished.");
  // Button4 and Button5 are enabled once shellExecute returns, without checking how the run went.
  Button5->setEnabled(true);
  Button4->setEnabled(true);
}

// Undoes a build: the settings unlock, Button1 is enabled and Button2 disabled, every result label
// and its tool tip is cleared, and the results menu loses its report.
void TForm1::Button3Click(QObject* /*Sender*/) {
  UnlockSettings();
  Button1->setEnabled(true);
  Button2->setEnabled(false);
  Memo1->append("Setting reseted.");
  for (const auto& info : kCoefficients) {
    resultLabels_->setResultLabel(info.id, std::string());
    resultLabel(info.id)->setToolTip(QString());
  }
  resultsMenu_->setResults(std::nullopt, "");
  Button5->setEnabled(false);
  Button4->setEnabled(false);
}

void TForm1::Button4Click(QObject* /*Sender*/) {
  // Uses the variant selected in the settings now. The report passed to the menu may be empty,
  // which hides the menu.
  const LoadedResults loaded =
      loadResults(*settings_, selectedVariant(*settings_), dataFile_, *Memo1, *resultLabels_);
  for (const auto& info : kCoefficients) {
    resultLabel(info.id)->setToolTip(QString::fromStdString(resultToolTip(loaded, info.id)));
  }
  resultsMenu_->setResults(loaded.report, dataFile_);
}

void TForm1::Button5Click(QObject* /*Sender*/) {
  launcher_.shellExecute(winId(), kOpenOperation, kCommandInterpreter, plotParameters(),
                         std::nullopt, kShowCommand);
}

void TForm1::rbMax3SpringClick(QObject* /*Sender*/) {
  selectVariant(VariantId::Maxwell3Spring);
}

void TForm1::rb3KelvinClick(QObject* /*Sender*/) {
  selectVariant(VariantId::Kelvin3);
}

// Names the template, shows or hides the c4 and k4 sets, then loads the picture; a picture
// that fails leaves the first two steps done and the previous picture shown.
void TForm1::selectVariant(VariantId id) {
  const ModelVariant& variant = variantInfo(id);
  ModelTemplate.assign(std::string(variant.templateFile));
  // The 14 c4 controls follow usesC4 and the k4 controls follow usesK4.
  const std::array<std::pair<QWidget*, bool>, 14> sets{{
      {c4in, variant.usesC4},
      {k4in, variant.usesK4},
      {labc4in, variant.usesC4},
      {labk4in, variant.usesK4},
      {c4d, variant.usesC4},
      {k4d, variant.usesK4},
      {c4u, variant.usesC4},
      {k4u, variant.usesK4},
      {labc4lim, variant.usesC4},
      {labk4lim, variant.usesK4},
      {lblc4p, variant.usesC4},
      {lblc4, variant.usesC4},
      {lblk4p, variant.usesK4},
      {lblk4, variant.usesK4},
  }};
  for (auto [control, shown] : sets) control->setVisible(shown);
  Image1->setPixmap(QPixmap::fromImage(loadSchemaPicture(std::string(variant.schemaPicture))));
}

// 33 controls, matching the array size declared in the header; the solvers and variants come
// first, then the initial values and the limits.
std::array<QWidget*, 33> TForm1::settingsControls() const {
  return {rbSolverConopt,
          rbSolverEmp,
          rbSolverKnitro,
          rbSolverMinos,
          rbSolverSnop,
          rb3,
          rb4,
          rbMax3Spring,
          rb3Kelvin,
          c1in,
          k1in,
          c2in,
          k2in,
          c3in,
          k3in,
          c4in,
          k4in,
          c1d,
          c1u,
          c2d,
          c2u,
          c3d,
          c3u,
          c4d,
          c4u,
          k1d,
          k1u,
          k2d,
          k2u,
          k3d,
          k3u,
          k4d,
          k4u};
}

void TForm1::LockSettings() {
  for (QWidget* control : settingsControls()) control->setEnabled(false);
}

void TForm1::UnlockSettings() {
  for (QWidget* control : settingsControls()) control->setEnabled(true);
}

QLineEdit* TForm1::coefficientEdit(Coefficient c, ValueKind kind) const {
  // Rows go in the order c1 to c4, then k1 to k4, indexed by the Coefficient's value. Columns are
  // the initial value, the lower and the upper limit, indexed by ValueKind. This holds only while
  // the enums keep that order.
  const std::array<std::array<QLineEdit*, 3>, 8> edits{{
      {c1in, c1d, c1u},
      {c2in, c2d, c2u},
      {c3in, c3d, c3u},
      {c4in, c4d, c4u},
      {k1in, k1d, k1u},
      {k2in, k2d, k2u},
      {k3in, k3d, k3u},
      {k4in, k4d, k4u},
  }};
  return edits[static_cast<std::size_t>(c)][static_cast<std::size_t>(kind)];
}

QRadioButton* TForm1::variantRadio(VariantId id) const {
  // Indexed by VariantId's value, so the order must match the enum: rb3 for Maxwell3, rb4 for
  // Maxwell4, then Maxwell3Spring and Kelvin3.
  const std::array<QRadioButton*, 4> radios{rb3, rb4, rbMax3Spring, rb3Kelvin};
  return radios[static_cast<std::size_t>(id)];
}

QRadioButton* TForm1::solverRadio(SolverId id) const {
  const std::array<QRadioButton*, 5> radios{rbSolverConopt, rbSolverEmp, rbSolverKnitro,
                                            rbSolverMinos, rbSolverSnop};
  return radios[static_cast<std::size_t>(id)];
}

QLabel* TForm1::resultLabel(Coefficient c) const {
  // Indexed by Coefficient's value in the same c1 to c4, k1 to k4 order as coefficientEdit.
  const std::array<QLabel*, 8> labels{lblc1, lblc2, lblc3, lblc4, lblk1, lblk2, lblk3, lblk4};
  return labels[static_cast<std::size_t>(c)];
}
