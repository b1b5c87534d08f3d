#pragma once
// What the window tests share: a session in Korean, the main window over it, a sample archive,
// and a helper that answers the next message box.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QRect>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/forms/zip_main_Unit.h"
#include "app/session/session_ui.h"
#include "app/session/zip_dm_unit.h"

class QAbstractItemView;
class QLabel;

namespace velmor::test {

// Password questions are declined.
class DecliningUI : public app::TSessionUI {
 public:
  bool AskPassword(std::string&) override { return false; }
};

// A 7z archive made with the 7z command:
//   a.txt, docs/Zeta.txt, docs/alpha/x.txt, docs/b.txt, docs/img/c.png, 문서/보고서.txt
// with directory entries for docs, docs/alpha, docs/img and 문서.
std::filesystem::path MakeSampleArchive();

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new main window over the session, shown, after its first-show work has run.
  forms::Tzip_main_Form& ShowWindow(std::vector<std::string> arguments = {});
  void DestroyWindow();
  // A new session (the old one writes its settings first).
  void RestartSession();

  // The captions of the list's rows in their current order.
  std::vector<std::string> ListCaptions() const;
  // Clicks the details view's column header.
  void ClickHeader(int column);
  // The row with this caption, selected alone (fails the test when missing).
  void SelectRowByCaption(const std::string& caption);
  QLabel* StatusPanel(int index) const;
  template <typename T>
  T* Find(const char* objectName) const {
    return window->findChild<T*>(QString::fromLatin1(objectName));
  }

  DecliningUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::unique_ptr<forms::Tzip_main_Form> window;
};

// Answers the next message box that opens modally with a button, and records what it showed.
class TMessageBoxAnswer {
 public:
  explicit TMessageBoxAnswer(QMessageBox::StandardButton answer);
  bool Answered() const { return answered_; }
  QString Title, Text;
  QWidget* Parent = nullptr;
  bool StaysOnTop = false;
  QRect Frame;  // where the box stood on the screen

 private:
  QTimer timer_;
  bool answered_ = false;
};

}  // namespace velmor::test
