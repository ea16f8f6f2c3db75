// The window's real dialogs, answered from inside their own event loops.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "model/Errors.h"
#include "tests/support/TempFolder.h"
#include "ui/QtDialogs.h"
#include "ui/Unit1.h"

using namespace tarvelin;

namespace {

// Runs `answer` on the modal dialog once it is open.
void whenOpen(const std::function<void(QWidget*)>& answer) {
  // The zero-delay timer fires only once control is back in an event loop. The dialog call that
  // follows blocks in its own modal loop, so the callback runs while the dialog is open, and it
  // must close the dialog for that call to return.
  QTimer::singleShot(0, [answer] {
    // QVERIFY inside a lambda that returns void only leaves the lambda. If no modal widget is
    // open, a failure is recorded and `answer` is not called.
    QWidget* dialog = QApplication::activeModalWidget();
    QVERIFY(dialog);
    answer(dialog);
  });
}

// Taking the longest text keeps empty or short labels, such as one holding an icon, from standing
// in for the message. On a tie, the first label found is kept.
QString longestLabelText(QWidget* box) {
  QString text;
  for (auto* label : box->findChildren<QLabel*>()) {
    if (label->text().size() > text.size()) text = label->text();
  }
  return text;
}

}  // namespace

// Each slot arms whenOpen before making the blocking QtDialogs call, then checks what the callback
// captured once that call has returned.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void messageBox_data();
  void messageBox();
  void errorBox();
  void dataFileDialog_data();
  void dataFileDialog();
};

void DialogsTest::messageBox_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("key");
  QTest::newRow("closed with Escape")
      << "Incorrect input for initial value of c1!" << int(Qt::Key_Escape);
  QTest::newRow("closed with Enter")
      << "Incorrect input for upper limit of k4!" << int(Qt::Key_Return);
  // "word " repeated 400 times is 2000 characters, and trimming drops the last space, leaving
  // 1999. That is far wider than half a screen, so the box has to wrap the text to pass the width
  // check.
  QTest::newRow("long text") << QStringLiteral("word ").repeated(400).trimmed()
                             << int(Qt::Key_Escape);
}

// Caption "Error", the text unchanged, at most half the screen wide, centred on the screen,
// and closed by Enter (OK is the default button) as by Escape.
void DialogsTest::messageBox() {
  QFETCH(QString, text);
  QFETCH(int, key);
  QtDialogs dialogs(windowFont());
  QString title, shown;
  QFont font;
  QRect place;
  bool okIsDefault = false;
  // Everything is read before the key click, because the click closes the box and the widget goes
  // away.
  whenOpen([&](QWidget* box) {
    title = box->windowTitle();
    font = box->font();
    shown = longestLabelText(box);
    place = box->geometry();
    auto buttons = box->findChildren<QPushButton*>();
    // Enter reaches OK only if it is the single push button and the default one. A second button,
    // or a missing default, fails here.
    okIsDefault = buttons.size() == 1 && buttons.front()->text() == QStringLiteral("OK") &&
                  buttons.front()->isDefault();
    QTest::keyClick(box, static_cast<Qt::Key>(key));
  });
  // Returns only after the callback's key click has closed the box, so all the captured values are
  // filled by now.
  dialogs.showMessage(text.toStdString());
  QCOMPARE(title, QStringLiteral("Error"));
  QCOMPARE(font, windowFont());
  QCOMPARE(shown, text);
  QVERIFY(okIsDefault);
  QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // On failure, the message shows the box's actual width.
  QVERIFY2(place.width() <= screen.width() / 2, qPrintable(QString::number(place.width())));
  // A tolerance of one pixel allows for the rounding when an odd size is centred.
  QVERIFY(qAbs(place.center().x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(place.center().y() - screen.center().y()) <= 1);
}

void DialogsTest::errorBox() {
  QtDialogs dialogs(windowFont());
  QString title, text;
  QFont font;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  whenOpen([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    QVERIFY(box);
    title = box->windowTitle();
    font = box->font();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    // Accepting closes the box so that showError returns.
    box->accept();
  });
  dialogs.showError("File not found.");
  // The title must equal programTitle of this executable's path, and for this test binary that
  // gives "dialogs_test".
  QCOMPARE(title.toStdString(),
           programTitle(QCoreApplication::applicationFilePath().toStdString()));
  QCOMPARE(title, QStringLiteral("dialogs_test"));
  QCOMPARE(text, QStringLiteral("File not found."));
  QCOMPARE(font, windowFont());
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void DialogsTest::dataFileDialog_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accept");
  QTest::newRow("an existing file") << "sweep.txt" << true;
  QTest::newRow("a name with no file") << "typo.txt" << true;
  QTest::newRow("cancelled") << "sweep.txt" << false;
}

// The filter is "Text file (*.txt)", shown as "Text file"; the answer is the chosen file's full
// name. A typed name need not exist: the build reports that itself.
void DialogsTest::dataFileDialog() {
  QFETCH(QString, typed);
  QFETCH(bool, accept);
  // The folder holds an empty sweep.txt, so one row names an existing file and the "typo.txt" row
  // names a file that does not exist.
  tarvelin::testsupport::CurrentTempFolder folder;
  folder.write("sweep.txt", "");
  const QString folderPath = QString::fromStdString(folder.path().string());
  QtDialogs dialogs(windowFont());
  QStringList filters;
  QString shownFilter;
  QFont font;
  QString shownFolder;
  whenOpen([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    QVERIFY(dialog);
    filters = dialog->nameFilters();
    font = dialog->font();
    // What the user reads in the file type box.
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
      shownFilter = types->currentText();
    }
    // The directory is set before the file is selected, so the typed bare name resolves inside the
    // temporary folder. The expected answer is built from the folder as the dialog reports it, not
    // from folderPath.
    dialog->setDirectory(folderPath);
    shownFolder = dialog->directory().absolutePath();
    dialog->selectFile(typed);
    if (accept) {
      QMetaObject::invokeMethod(dialog, "accept");
    } else {
      dialog->reject();
    }
  });
  // Blocks until the callback accepts or rejects. A cancel gives an empty optional.
  std::optional<std::string> chosen = dialogs.chooseDataFile();
  QCOMPARE(filters, QStringList{QStringLiteral("Text file (*.txt)")});
  QCOMPARE(shownFilter, QStringLiteral("Text file"));
  QCOMPARE(font, windowFont());
  if (accept) {
    QVERIFY(chosen.has_value());
    // With shownFolder "/tmp/f" and typed "typo.txt", the expected answer is "/tmp/f/typo.txt",
    // whether or not that file exists.
    QCOMPARE(QString::fromStdString(*chosen), QDir(shownFolder).filePath(typed));
  } else {
    QVERIFY(!chosen.has_value());
  }
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
