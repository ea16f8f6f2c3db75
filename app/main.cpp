// The program `tarvelin`: the one window and its event loop.
//   tarvelin               the window, working in the current folder
//   tarvelin --menu        the window in its own working folder ~/Tarvelin, filled with the
//                          shipped files first (what the desktop entry starts)
//   tarvelin --stage DIR   copies the shipped files into DIR and ends, without a window
#include <QApplication>
#include <QMessageBox>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "model/Errors.h"
#include "run/Staging.h"
#include "run/Standins.h"
#include "run/TerminalLauncher.h"
#include "ui/QtDialogs.h"
#include "ui/Unit1.h"

namespace {

constexpr const char* kUsage =
    "usage: tarvelin [--menu | --stage FOLDER | --help]\n"
    "  (no option)      open the window in the current folder\n"
    "  --menu           open the window in ~/Tarvelin, filled with the shipped templates,\n"
    "                   schema pictures, plotting script and samples (files you changed stay)\n"
    "  --stage FOLDER   copy the shipped files into FOLDER and end (files you changed stay)\n"
    "  --help           this text\n";

void printReport(const std::string& folder, const tarvelin::StagingReport& report) {
  std::cout << "Staged in " << folder << ": " << report.copied.size() << " copied, "
            << report.updated.size() << " updated, " << report.kept.size() << " kept as changed\n";
  for (const auto& name : report.kept) std::cout << "  kept your " << name << "\n";
}

// Stages the shipped files into `folder` and says what it did; false with the reason on
// standard error.
bool stage(const std::string& folder) {
  try {
    printReport(folder, tarvelin::stageSharedFiles(tarvelin::sharedFilesFolder(), folder));
    return true;
  } catch (const tarvelin::Error& error) {
    std::cerr << "tarvelin: " << error.what() << "\n";
    return false;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  bool menu = false;
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--stage") == 0) {
    if (argc != 3) {
      std::cerr << kUsage;
      return 64;
    }
    return stage(argv[2]) ? 0 : 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--menu") == 0) {
    menu = true;
    argv[1] = argv[0];  // Qt reads its own options from the rest
    ++argv;
    --argc;
  }

  QApplication application(argc, argv);
  if (menu) {
    // Without a terminal to read standard error, a failure here is shown in a box.
    QString problem;
    try {
      const std::string folder = tarvelin::menuWorkingFolder();
      tarvelin::stageSharedFiles(tarvelin::sharedFilesFolder(), folder);
      std::error_code error;
      std::filesystem::current_path(folder, error);
      if (error) {
        problem = QStringLiteral("Cannot work in the folder %1: %2")
                      .arg(QString::fromLocal8Bit(folder.c_str()),
                           QString::fromLocal8Bit(error.message().c_str()));
      }
    } catch (const tarvelin::Error& e) {
      problem = QString::fromLocal8Bit(e.what());
    }
    if (!problem.isEmpty()) {
      QMessageBox::critical(nullptr, QStringLiteral("Tarvelin"), problem);
      return 1;
    }
  }
  tarvelin::QtDialogs dialogs(windowFont());
  tarvelin::TerminalLauncher launcher;
  // The creation handler runs inside the constructor; its error box comes before the window.
  TForm1 window(dialogs, launcher);
  Form1 = &window;
  window.show();
  int result = application.exec();
  Form1 = nullptr;
  return result;
}
