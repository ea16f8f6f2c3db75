// Recording fakes for the seams the tests cannot click through: the activity log, the dialogs
// and the launcher of the command window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/ActivityLog.h"
#include "model/Dialogs.h"
#include "model/Errors.h"
#include "run/Launcher.h"

namespace tarvelin::testsupport {

// Log lines and reports in the order they happened; reports appear as "<DataConsistent>".
struct EventRecorder : ActivityLog {
  void append(const std::string& line) override { events.push_back(line); }
  std::vector<std::string> events;
};

struct RecordingDialogs : Dialogs {
  std::optional<std::string> chooseDataFile() override {
    ++dataFileAsked;
    return dataFile;
  }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showError(const std::string& text) override { errors.push_back(text); }

  std::optional<std::string> dataFile;
  int dataFileAsked = 0;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
};

struct LaunchCall {
  WindowHandle owner;
  std::string operation, file, parameters;
  std::optional<std::string> directory;
  int showCommand;
};

struct RecordingLauncher : Launcher {
  void shellExecute(WindowHandle owner, const std::string& operation, const std::string& file,
                    const std::string& parameters, const std::optional<std::string>& directory,
                    int showCommand) override {
    calls.push_back({owner, operation, file, parameters, directory, showCommand});
    if (!failWith.empty()) throw Error(failWith);
  }
  std::vector<LaunchCall> calls;
  std::string failWith;  // when set, every start fails with this message
};

}  // namespace tarvelin::testsupport
