/*
 * Runs a comparison command as a child process and turns its output into a results window, and
 * builds the plain text and picture windows that go beside the main window. ComparisonDialog
 * starts the process in its constructor, in the current folder. It streams standard error line by
 * line into the log and moves the progress bar forward on lines that comparisonProgress
 * recognises. It reads standard output only once the process has finished, and on a normal zero
 * exit parses it as a JSON document into the table and the verdict. It emits ended when the
 * process finishes or cannot start, and deletes itself on close, killing a comparison still
 * running. textDialog and pictureDialog build windows that delete themselves on close and share
 * the button row of buttonRow.
 */
#include "ui/ResultsDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/VariantComparison.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif

namespace tarvelin {

namespace {

// Any value that is not a JSON number (missing, null or text) shows as "-"; with 'f' and precision
// 0, 7.6 shows as "8".
QString number(const QJsonValue& value, char format, int precision) {
  return value.isDouble() ? QString::number(value.toDouble(), format, precision)
                          : QStringLiteral("-");
}

// The value is a fraction: 0.01234 becomes 1.234, and with three significant digits it shows as
// "1.23%". A value that is not a number shows "-".
QString percent(const QJsonValue& value) {
  return value.isDouble() ? QString::number(100.0 * value.toDouble(), 'g', 3) + QLatin1Char('%')
                          : QStringLiteral("-");
}

// Anything that is not an array, or an empty array, gives "-"; an element that is not a string
// adds an empty name between the commas.
QString names(const QJsonValue& value) {
  QStringList list;
  for (const QJsonValue& name : value.toArray()) list << name.toString();
  return list.isEmpty() ? QStringLiteral("-") : list.join(QLatin1Char(','));
}

// The stretch pushes the buttons to the right, with the given ones first and close last. Closing
// also deletes dialogs that set WA_DeleteOnClose. The caller takes the returned layout over with
// addLayout.
QHBoxLayout* buttonRow(QDialog* dialog, QPushButton* close,
                       const std::vector<QPushButton*>& before) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : before) row->addWidget(button);
  row->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  return row;
}

}  // namespace

ComparisonDialog::ComparisonDialog(const std::vector<std::string>& command, QWidget* parent)
    : QDialog(parent), folder_(QDir::currentPath()) {
  setObjectName(QStringLiteral("ComparisonDialog"));
  setWindowTitle(QStringLiteral("Compare the four variants"));
  // Closing deletes the dialog, so the destructor ends a running comparison, and the QPointer that
  // ResultsMenu holds becomes null, which allows a new comparison.
  setAttribute(Qt::WA_DeleteOnClose);
  progress = new QProgressBar(this);
  // The bar counts ended fits out of the number of variants, and reads, for example, "2 of 4 fits
  // ended".
  progress->setRange(0, static_cast<int>(kVariants.size()));
  progress->setValue(0);
  progress->setFormat(QStringLiteral("%v of %m fits ended"));
  log = new QPlainTextEdit(this);
  log->setReadOnly(true);
  table = new QTableWidget(this);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();  // the rank is a column
  // The table and the verdict stay hidden until showTable fills them.
  table->hide();
  verdict = new QLabel(this);
  verdict->setWordWrap(true);
  verdict->hide();
  pictureButton = new QPushButton(QStringLiteral("Show the picture"), this);
  // Enabled only by showTable, once the picture file is found.
  pictureButton->setEnabled(false);
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(progress);
  layout->addWidget(table, 1);
  layout->addWidget(verdict);
  layout->addWidget(log, 1);
  layout->addLayout(buttonRow(this, closeButton, {pictureButton}));
  resize(900, 420);

  connect(pictureButton, &QPushButton::clicked, this, &ComparisonDialog::showPicture);
  // Only standard error is read as it arrives; standard output stays buffered and is read whole in
  // processEnded.
  connect(&process_, &QProcess::readyReadStandardError, this, &ComparisonDialog::readLog);
  connect(&process_, &QProcess::finished, this, &ComparisonDialog::processEnded);
  // Only FailedToStart is handled here, because Qt emits no finished signal in that case. Crashes
  // and kills still reach processEnded through finished.
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    log->appendPlainText(QStringLiteral("The comparison could not start: ") +
                         process_.errorString());
    emit ended();
  });
  // command[0] is the program and the rest are its arguments, so command must hold at least the
  // program.
  QStringList arguments;
  for (std::size_t i = 1; i < command.size(); ++i) {
    arguments << QString::fromLocal8Bit(command[i].c_str());
  }
  process_.setWorkingDirectory(folder_);
#ifdef Q_OS_UNIX
  // The comparison and the fits it starts make a process group of their own, so that giving
  // the comparison up ends its fits too.
  process_.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
  // The process is started only after every connection exists, so no early output or start failure
  // goes unseen.
  process_.start(QString::fromLocal8Bit(command.front().c_str()), arguments);
}

// On Unix the negative id signals the whole process group set up in the constructor, so the fits
// die too. Waiting up to 5 s keeps the QProcess from being destroyed while its child still runs.
ComparisonDialog::~ComparisonDialog() {
  // A comparison given up: its fits end with it.
  if (running()) {
#ifdef Q_OS_UNIX
    ::kill(-static_cast<pid_t>(process_.processId()), SIGKILL);
#endif
    process_.kill();
    process_.waitForFinished(5000);
  }
}

// Only complete lines are logged; a trailing part without a line end stays in pendingLog_ for the
// next call. For example "a\nb" logs "a" and keeps "b".
void ComparisonDialog::readLog() {
  pendingLog_ += process_.readAllStandardError();
  for (qsizetype end; (end = pendingLog_.indexOf('\n')) >= 0;) {
    const std::string line = pendingLog_.left(end).toStdString();
    pendingLog_.remove(0, end + 1);
    log->appendPlainText(QString::fromLocal8Bit(line.c_str()));
    if (const auto counts = comparisonProgress(line)) progress->setValue(counts->first);
  }
}

void ComparisonDialog::processEnded(int exitCode, QProcess::ExitStatus status) {
  // Drains what is left of standard error first. Text left without a final line end is then logged
  // as the last line.
  readLog();
  if (!pendingLog_.isEmpty()) log->appendPlainText(QString::fromLocal8Bit(pendingLog_));
  const QByteArray json = process_.readAllStandardOutput();
  // The table appears only on a normal exit with code 0. A crash, a kill or a nonzero code adds a
  // message to the log instead.
  if (status == QProcess::NormalExit && exitCode == 0) {
    showTable(json);
  } else {
    log->appendPlainText(
        status == QProcess::NormalExit
            ? QStringLiteral("The comparison ended with exit code %1.").arg(exitCode)
            : QStringLiteral("The comparison was ended before it finished."));
  }
  emit ended();
}

void ComparisonDialog::showTable(const QByteArray& json) {
  // Output that is not valid JSON, or is not an object, gives an empty object: zero rows and an
  // empty verdict.
  const QJsonObject document = QJsonDocument::fromJson(json).object();
  const QJsonArray variants = document.value(QStringLiteral("variants")).toArray();
  const QStringList headers = {
      QStringLiteral("rank"),      QStringLiteral("variant"),    QStringLiteral("p"),
      QStringLiteral("objective"), QStringLiteral("RMS S"),      QStringLiteral("RMS D"),
      QStringLiteral("AICc"),      QStringLiteral("dAICc"),      QStringLiteral("weight"),
      QStringLiteral("BIC"),       QStringLiteral("at a limit"), QStringLiteral("max |corr|")};
  table->setColumnCount(static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->setRowCount(static_cast<int>(variants.size()));
  for (int row = 0; row < variants.size(); ++row) {
    const QJsonObject v = variants[row].toObject();
    // The rank shows as a whole number when it is a JSON number, and as "-" otherwise.
    const QStringList cells = {v.value(QStringLiteral("rank")).isDouble()
                                   ? QString::number(v.value(QStringLiteral("rank")).toInt())
                                   : QStringLiteral("-"),
                               v.value(QStringLiteral("variant")).toString(),
                               number(v.value(QStringLiteral("p")), 'f', 0),
                               number(v.value(QStringLiteral("objective")), 'E', 6),
                               percent(v.value(QStringLiteral("rms_relative_error_stiffness"))),
                               percent(v.value(QStringLiteral("rms_relative_error_damping"))),
                               number(v.value(QStringLiteral("aicc")), 'f', 2),
                               number(v.value(QStringLiteral("delta_aicc")), 'f', 2),
                               number(v.value(QStringLiteral("akaike_weight")), 'f', 3),
                               number(v.value(QStringLiteral("bic")), 'f', 2),
                               names(v.value(QStringLiteral("at_limit"))),
                               number(v.value(QStringLiteral("largest_abs_correlation")), 'f', 3)};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // A variant's "problem" text becomes the tool tip of every cell in its row.
      const QJsonValue problem = v.value(QStringLiteral("problem"));
      if (problem.isString()) item->setToolTip(problem.toString());
      table->setItem(row, column, item);
    }
  }
  table->resizeColumnsToContents();
  table->show();
  verdict->setText(document.value(QStringLiteral("verdict")).toString());
  verdict->show();
  // The button is enabled only if the comparison left compare/compare.png under folder_; otherwise
  // its tool tip points to the log.
  pictureButton->setEnabled(QFileInfo::exists(folder_ + QStringLiteral("/compare/compare.png")));
  if (!pictureButton->isEnabled()) {
    pictureButton->setToolTip(QStringLiteral("No picture was drawn: see the log above."));
  }
}

// Each click opens a new picture window owned by this dialog, so the picture windows are deleted
// along with it.
void ComparisonDialog::showPicture() {
  pictureDialog(this, QStringLiteral("ComparisonPicture"),
                QStringLiteral("The four variants and their residuals"),
                folder_ + QStringLiteral("/compare/compare.png"))
      ->show();
}

// The label's text can be selected but not edited. Each extra button's action is connected with
// the dialog as context, so the connection ends when the dialog is deleted.
QDialog* textDialog(QWidget* parent, const QString& objectName, const QString& title,
                    const QString& text,
                    const std::vector<std::pair<QString, std::function<void()>>>& buttons) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(objectName);
  dialog->setWindowTitle(title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* label = new QLabel(text, dialog);
  label->setObjectName(QStringLiteral("text"));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  std::vector<QPushButton*> extra;
  for (const auto& [caption, action] : buttons) {
    auto* button = new QPushButton(caption, dialog);
    QObject::connect(button, &QPushButton::clicked, dialog, action);
    extra.push_back(button);
  }
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(label);
  layout->addLayout(buttonRow(dialog, new QPushButton(QStringLiteral("Close"), dialog), extra));
  // The width is fixed at 560, and the height is what the wrapped text and the buttons need.
  dialog->resize(560, dialog->sizeHint().height());
  return dialog;
}

QDialog* pictureDialog(QWidget* parent, const QString& objectName, const QString& title,
                       const QString& file) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(objectName);
  dialog->setWindowTitle(title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* label = new QLabel(dialog);
  label->setObjectName(QStringLiteral("picture"));
  QPixmap picture(file);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The room is 90% of the primary screen's available area, or 1000×800 when there is no screen.
  const QSize room = screen ? screen->availableSize() * 0.9 : QSize(1000, 800);
  // The picture is shrunk only when it is too large in either dimension, keeping its shape:
  // 2000×1000 in 1000×800 room becomes 1000×500. Smaller pictures keep their size.
  if (!picture.isNull() && (picture.width() > room.width() || picture.height() > room.height())) {
    picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // A file that cannot be read as a picture leaves a text naming the file in place of the picture.
  if (picture.isNull()) {
    label->setText(QStringLiteral("Cannot read the picture ") + file);
  } else {
    label->setPixmap(picture);
  }
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(label);
  layout->addLayout(buttonRow(dialog, new QPushButton(QStringLiteral("Close"), dialog), {}));
  return dialog;
}

}  // namespace tarvelin
