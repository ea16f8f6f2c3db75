// The context menu of "Results" through the real window: there only with loaded results (its
// tool tip says so), and each entry at work - the comparison of the four variants as a process
// of its own while the window goes on, the export, and the time responses.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>

#include "tests/ui/WindowHarness.h"
#include "ui/ResultsDialogs.h"
#include "ui/ResultsMenu.h"

using namespace tarvelin;
using namespace tarvelin::testsupport;

namespace {

QString resource(const char* name) {
  return QString::fromLocal8Bit(qgetenv("TARVELIN_RESOURCES_DIR")) + QLatin1Char('/') +
         QString::fromLatin1(name);
}

// The window with the kelvin3 or maxwell3 sample built and "run", and the coefficients that
// generated the sample in output2.dat, loaded.
TForm1& windowWithResults(WindowHarness& h, VariantId variant) {
  const char* sample = variant == VariantId::Kelvin3 ? "kelvin3.txt" : "maxwell3.txt";
  QFile::copy(resource("samples/") + QString::fromLatin1(sample),
              QString::fromStdString(h.path(sample)));
  h.useDataFile(sample);
  TForm1& form = h.open();
  h.click(form.variantRadio(variant));
  h.click(form.Button1);
  h.click(form.Button2);
  h.writeFile("output2.dat", variant == VariantId::Kelvin3
                                 ? "3e5\n1.2e5\n6e4\n150\n1200\n6000\n"
                                 : "4e6\n6e5\n1.5e5\n6000\n9000\n22500\n");
  h.click(form.Button4);
  return form;
}

void rightClick(QWidget* widget) {
  QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(200, 210));
  // Where the platform makes no context menu event of a right click, ask as it would.
  if (!QApplication::activePopupWidget()) {
    emit widget->customContextMenuRequested(QPoint(200, 210));
  }
}

}  // namespace

class ResultsMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void onlyWithResults();
  void exportWritesTheFiles();
  void exportCancelledWritesNothing();
  void timeResponses_data();
  void timeResponses();
  void comparisonRunsBesideTheWindow();
  void comparisonGivenUpEndsItsFits();
};

void ResultsMenuTest::onlyWithResults() {
  WindowHarness h;
  TForm1& form = h.open();
  QCOMPARE(form.GroupBox5->contextMenuPolicy(), Qt::CustomContextMenu);
  QVERIFY(!form.resultsMenu().available());
  QVERIFY(form.GroupBox5->toolTip().isEmpty());
  rightClick(form.GroupBox5);
  QVERIFY(!form.resultsMenu().menu()->isVisible());
  form.close();

  WindowHarness loaded;
  TForm1& withResults = windowWithResults(loaded, VariantId::Maxwell3);
  QVERIFY(withResults.resultsMenu().available());
  QVERIFY(withResults.GroupBox5->toolTip().startsWith(QStringLiteral("Right-click here for more")));
  rightClick(withResults.GroupBox5);
  QTRY_VERIFY(withResults.resultsMenu().menu()->isVisible());
  QStringList entries;
  for (QAction* action : withResults.resultsMenu().menu()->actions()) entries << action->text();
  QCOMPARE(entries, QStringList({"Compare the four variants on this data file...",
                                 "Export the fitted model...", "Time responses..."}));
  withResults.resultsMenu().menu()->close();

  // "Option reset" takes the results, and the menu with them.
  loaded.click(withResults.Button3);
  QVERIFY(!withResults.resultsMenu().available());
  QVERIFY(withResults.GroupBox5->toolTip().isEmpty());
  rightClick(withResults.GroupBox5);
  QVERIFY(!withResults.resultsMenu().menu()->isVisible());
  QVERIFY(loaded.dialogs.errors.empty());
}

void ResultsMenuTest::exportWritesTheFiles() {
  WindowHarness h;
  TForm1& form = windowWithResults(h, VariantId::Maxwell3);
  const std::string folder = h.path("export");
  form.resultsMenu().chooseExportFolder = [&] { return std::optional<std::string>(folder); };
  form.resultsMenu().exportAction()->trigger();
  QVERIFY(h.dialogs.errors.empty());
  for (const char* name :
       {"Maxwell3Fitted.mo", "stiffnessTransferFunction.m", "prony.csv", "responses.csv"}) {
    QVERIFY2(std::filesystem::exists(folder + "/" + name), name);
  }
  auto* dialog = form.findChild<QDialog*>(QStringLiteral("ExportDialog"));
  QVERIFY(dialog);
  QVERIFY(dialog->isVisible());
  const QString text = dialog->findChild<QLabel*>(QStringLiteral("text"))->text();
  QVERIFY2(text.contains(QString::fromStdString(folder + "/prony.csv")), qPrintable(text));
  dialog->close();

  // A folder that cannot be made is the error box.
  h.writeFile("taken", "x");
  form.resultsMenu().chooseExportFolder = [&] {
    return std::optional<std::string>(h.path("taken"));
  };
  form.resultsMenu().exportAction()->trigger();
  QCOMPARE(h.dialogs.errors.size(), std::size_t{1});
  QVERIFY(QString::fromStdString(h.dialogs.errors[0]).startsWith("Cannot make the folder "));
}

void ResultsMenuTest::exportCancelledWritesNothing() {
  WindowHarness h;
  TForm1& form = windowWithResults(h, VariantId::Kelvin3);
  form.resultsMenu().chooseExportFolder = [] { return std::optional<std::string>(); };
  form.resultsMenu().exportAction()->trigger();
  QVERIFY(!form.findChild<QDialog*>(QStringLiteral("ExportDialog")));
  QVERIFY(h.dialogs.errors.empty());
}

void ResultsMenuTest::timeResponses_data() {
  QTest::addColumn<int>("variant");
  QTest::addColumn<QString>("relaxation");
  QTest::newRow("maxwell3") << static_cast<int>(VariantId::Maxwell3)
                            << QStringLiteral("The torque relaxes from 4.7500E+06");
  QTest::newRow("kelvin3") << static_cast<int>(VariantId::Kelvin3)
                           << QStringLiteral("No relaxation: every spring");
}

void ResultsMenuTest::timeResponses() {
  QFETCH(int, variant);
  QFETCH(QString, relaxation);
  WindowHarness h;
  TForm1& form = windowWithResults(h, static_cast<VariantId>(variant));
  const QStringList logBefore = h.log();
  form.resultsMenu().responsesAction()->trigger();
  QVERIFY(h.dialogs.errors.empty());
  auto* dialog = form.findChild<QDialog*>(QStringLiteral("TimeResponsesDialog"));
  QVERIFY(dialog);
  const QString text = dialog->findChild<QLabel*>(QStringLiteral("text"))->text();
  QVERIFY2(text.contains(relaxation), qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("Time constants [s]: ")), qPrintable(text));
  QVERIFY(h.readFile("responses.csv").rfind("time [s],relaxation torque", 0) == 0);

  QPushButton* plot = nullptr;
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Plot with MATLAB")) plot = button;
  }
  QVERIFY(plot);
  h.click(plot);
  QCOMPARE(h.launcher.calls.size(), std::size_t{2});  // the run, then the picture
  QCOMPARE(h.launcher.calls.back().parameters,
           std::string("/c matlab -r timeResponses -nodesktop -nosplash"));
  QCOMPARE(h.log(), logBefore);  // the menu's commands write no log lines
}

// A `gams` that takes a second and answers each variant's folder with the coefficients that
// generated its sample (the engine's own fits are checked in compare_samples_test).
const char* const kSlowGams = R"(#!/bin/sh
sleep 1
case ${PWD##*/} in
  maxwell3) set -- 4e6 6e5 1.5e5 6000 9000 22500 ;;
  maxwell4) set -- 4e6 8e5 2e5 5e4 4000 8000 20000 50000 ;;
  maxwell3spring) set -- 3e6 5e5 1e5 2e4 4500 7500 15000 ;;
  *) set -- 3e5 1.2e5 6e4 150 1200 6000 ;;
esac
for value; do echo "$value"; done > output2.dat
printf '1 100 101 10 10.2\n2 200 197 9 9.1\n4 300 302 8 7.9\n' > fitted.dat
)";

// The four variants fitted to the maxwell3 sample by tarvelin-batch, started from the window:
// the window takes events while they run, the dialog counts the fits and then shows the table,
// the sentence and the picture.
void ResultsMenuTest::comparisonRunsBesideTheWindow() {
  WindowHarness h;
  QVERIFY(QDir(QString::fromStdString(h.path("."))).mkdir(QStringLiteral("bin")));
  h.writeFile("bin/gams", kSlowGams);
  QFile::setPermissions(QString::fromStdString(h.path("bin/gams")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(h.path("bin")) + ':' + path);
  QVERIFY(QFile::copy(resource("compareVariants.m"),
                      QString::fromStdString(h.path("compareVariants.m"))));
  TForm1& form = windowWithResults(h, VariantId::Maxwell3);
  // The window's defaults, as a user who has not typed: the comparison takes its texts.
  form.resultsMenu().compareAction()->trigger();
  auto* dialog = form.findChild<ComparisonDialog*>(QStringLiteral("ComparisonDialog"));
  QVERIFY(dialog);
  QVERIFY(dialog->running());  // started, not waited for
  // The window goes on taking clicks while the fits run.
  h.click(form.rbCMDnotclose);
  QVERIFY(form.rbCMDnotclose->isChecked());
  // A second request brings the running comparison forward instead of starting another.
  form.resultsMenu().compareAction()->trigger();
  QCOMPARE(form.findChildren<ComparisonDialog*>().size(), qsizetype{1});

  QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 120000);
  QTRY_VERIFY(dialog->table->isVisible());
  QCOMPARE(dialog->progress->value(), 4);
  QVERIFY2(dialog->log->toPlainText().contains(QStringLiteral("Fit 4 of 4 ended: ")),
           qPrintable(dialog->log->toPlainText()));
  QCOMPARE(dialog->table->rowCount(), 4);
  QCOMPARE(dialog->table->item(0, 1)->text(), QStringLiteral("maxwell3"));
  QCOMPARE(dialog->table->item(0, 0)->text(), QStringLiteral("1"));
  QVERIFY(!dialog->verdict->text().isEmpty());
  QVERIFY(h.exists("compare/compare.txt"));
  QVERIFY2(dialog->pictureButton->isEnabled(), qPrintable(dialog->log->toPlainText()));
  h.click(dialog->pictureButton);
  auto* picture = dialog->findChild<QDialog*>(QStringLiteral("ComparisonPicture"));
  QVERIFY(picture);
  QVERIFY(!picture->findChild<QLabel*>(QStringLiteral("picture"))->pixmap().isNull());
  QVERIFY(h.dialogs.errors.empty());
  qputenv("PATH", path);
}

// Closing the dialog while the fits run ends them, not only tarvelin-batch.
void ResultsMenuTest::comparisonGivenUpEndsItsFits() {
  WindowHarness h;
  QVERIFY(QDir(QString::fromStdString(h.path("."))).mkdir(QStringLiteral("bin")));
  h.writeFile("bin/gams", "#!/bin/sh\necho $$ > pid\nsleep 300\n");
  QFile::setPermissions(QString::fromStdString(h.path("bin/gams")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(h.path("bin")) + ':' + path);
  TForm1& form = windowWithResults(h, VariantId::Maxwell3);
  form.resultsMenu().compareAction()->trigger();
  auto* dialog = form.findChild<ComparisonDialog*>(QStringLiteral("ComparisonDialog"));
  QVERIFY(dialog);
  QTRY_VERIFY_WITH_TIMEOUT(!h.readFile("compare/maxwell3/pid").empty() &&
                               h.readFile("compare/maxwell3/pid") != "<missing>",
                           60000);
  const QString pid = QString::fromStdString(h.readFile("compare/maxwell3/pid")).trimmed();
  h.click(dialog->closeButton);
  QTRY_VERIFY(!form.findChild<ComparisonDialog*>(QStringLiteral("ComparisonDialog")));
  // Gone, or a zombie waiting for whoever adopted it.
  const auto ended = [&] {
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
  };
  QTRY_VERIFY_WITH_TIMEOUT(ended(), 10000);
  qputenv("PATH", path);
}

QTEST_MAIN(ResultsMenuTest)
#include "results_menu_test.moc"
