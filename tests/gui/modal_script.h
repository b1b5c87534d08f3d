#pragma once
// Answers the modal windows that open while a test drives the program, in order: each step
// waits for a modal window with its object name and acts on it (fills fields, clicks). A
// modal window that is not the one expected is recorded and closed, so a test never hangs.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/forms/gui_session_ui.h"

namespace velmor::test {

// The program's own answers (its real dialogs), with the file manager replaced by a record.
class RecordingGuiUI : public forms::TGuiSessionUI {
 public:
  void ShowInFolder(const std::string& path) override { shownInFolder.push_back(path); }
  std::vector<std::string> shownInFolder;
};

class TModalScript {
 public:
  using TStep = std::function<void(QWidget* dialog)>;

  TModalScript();
  TModalScript& Then(const char* objectName, TStep step);
  // Every step ran.
  bool Done() const { return steps_.empty(); }
  // Leaves message boxes to a TMessageBoxAnswer of the test instead of closing them as
  // unexpected (both poll, and either could see a box first).
  TModalScript& LeaveMessageBoxes() {
    leaveMessageBoxes_ = true;
    return *this;
  }
  // The object names of modal windows that appeared out of turn.
  std::vector<std::string> Unexpected;

 private:
  void Poll();

  struct TEntry {
    QString name;
    TStep step;
  };
  std::deque<TEntry> steps_;
  QTimer timer_;
  QPointer<QWidget> handled_;
  bool leaveMessageBoxes_ = false;
};

// The child of a window with this object name; fails the test (and returns null) when missing.
template <typename T>
T* Child(QWidget* window, const char* objectName) {
  T* child = window->findChild<T*>(QString::fromLatin1(objectName));
  if (!child) ADD_FAILURE() << "no " << objectName << " in " << window->objectName().toStdString();
  return child;
}

}  // namespace velmor::test
