// The dialogs of the "Results" menu: the comparison of the variants as it runs and then its
// table, the comparison's picture, and the texts the export and the time responses leave.
// Each is a window of its own beside the main window, which goes on taking events.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tarvelin {

class ComparisonDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts `command` (the program, then its arguments) in the current folder at once and
  // shows its progress; its JSON document, once it has ended, becomes the table.
  ComparisonDialog(const std::vector<std::string>& command, QWidget* parent);
  ~ComparisonDialog() override;

  bool running() const { return process_.state() != QProcess::NotRunning; }

  QProgressBar* progress;
  QPlainTextEdit* log;
  QTableWidget* table;
  QLabel* verdict;
  QPushButton* pictureButton;
  QPushButton* closeButton;

 signals:
  void ended();

 private:
  void readLog();
  void processEnded(int exitCode, QProcess::ExitStatus status);
  void showTable(const QByteArray& json);
  void showPicture();

  QProcess process_;
  QString folder_;  // where the comparison runs and leaves compare/
  QByteArray pendingLog_;
};

// A text and its buttons: "Close", and before it those given (a caption and what it does).
QDialog* textDialog(QWidget* parent, const QString& objectName, const QString& title,
                    const QString& text,
                    const std::vector<std::pair<QString, std::function<void()>>>& buttons = {});

// The picture in a window of its own, shrunk to fit the screen where it is larger.
QDialog* pictureDialog(QWidget* parent, const QString& objectName, const QString& title,
                       const QString& file);

}  // namespace tarvelin
