/*
 * Shows the program's dialogs with Qt: a file chooser for the data file, a custom box titled
 * "Error" for messages, and a critical box titled by programTitle for errors. Each dialog opens on
 * the active window, runs modally and uses the stored font. Texts pass between std::string and
 * QString in the local 8-bit encoding.
 */
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "model/Errors.h"

namespace tarvelin {
namespace {

QString fromText(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QRect screenArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, a fixed 1024 by 768 area is used, so the message box still gets a
  // width limit and a centre.
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

std::optional<std::string> QtDialogs::chooseDataFile() {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The typed name need not exist: the build reports a missing file itself.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("Text file (*.txt)"));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFont(font_);
  dialog.setSizeGripEnabled(true);
  // Rejecting the dialog, or accepting with no file, gives no value.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The path is made absolute, so it does not depend on the working directory.
  return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toLocal8Bit().toStdString();
}

void QtDialogs::showMessage(const std::string& text) {
  QDialog box(QApplication::activeWindow());
  box.setWindowTitle(QStringLiteral("Error"));
  box.setWindowModality(Qt::ApplicationModal);
  box.setFont(font_);

  auto* icon = new QLabel(&box);
  int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side));
  auto* message = new QLabel(fromText(text), &box);
  message->setWordWrap(true);
  // The whole box stays within half the screen's width.
  int widest = screenArea().width() / 2 - side - 48;
  message->setMaximumWidth(widest);
  // A short text stays on one line; only what does not fit is wrapped.
  message->setMinimumWidth(
      std::min(widest, message->fontMetrics().horizontalAdvance(message->text())));
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* ok = new QPushButton(QStringLiteral("OK"), &box);
  ok->setDefault(true);  // Enter closes the box; Escape closes any dialog
  QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(message, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(&box);
  layout->addLayout(row);
  layout->addLayout(buttons);
  // SetFixedSize fixes the box at the layout's size hint, so its size follows the text and the
  // user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  box.adjustSize();
  // The box is centred on the screen's available area, not on its parent window.
  box.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, box.size(), screenArea()));
  box.exec();
}

void QtDialogs::showError(const std::string& text) {
  // The title comes from programTitle applied to the executable's path.
  std::string title =
      programTitle(QCoreApplication::applicationFilePath().toLocal8Bit().toStdString());
  QMessageBox box(QMessageBox::Critical, fromText(title), fromText(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.setFont(font_);
  box.exec();
}

}  // namespace tarvelin
