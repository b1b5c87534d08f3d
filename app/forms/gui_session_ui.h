#pragma once
// The program's answers to the session's questions, with Qt windows: the password and
// duplicate-file dialogs, the progress window, the report, and the file manager.
#include "app/session/session_ui.h"

namespace velmor::forms {

class TGuiSessionUI : public app::TSessionUI {
 public:
  // The password dialog. False when the person cancels.
  bool AskPassword(std::string& password) override;
  // The password dialog again, saying that the password given before was wrong.
  bool AskPasswordAgain(std::string& password) override;

  // Lets pending window events run.
  void ProcessEvents() override;

  // The duplicate-file dialog for the existing file.
  app::TOverwriteAnswer AskOverwrite(const std::string& existingFile, uint64_t entrySize,
                                     engine::FileTime entryTime) override;

  // A new progress window (TZip_Progress_Form), not shown yet.
  std::unique_ptr<app::TProgressUI> CreateProgress() override;

  // Disables or enables the shown main window (nothing when none is shown).
  void SetMainWindowEnabled(bool enabled) override;

  // The report window, modal; returns its open-folder choice as it stands when it closes.
  bool ShowReport(const app::TExtractReport& report) override;

  // The file manager at the file's folder, with the file selected.
  void ShowInFolder(const std::string& path) override;

  // A message box over the shown main window (on the screen without one) saying why a write
  // failed.
  void ShowError(const std::string& message) override;

  // A Yes/No message box over the shown main window, No as its default; no unless Yes is pressed.
  bool AskContinue(const std::string& question) override;
};

}  // namespace velmor::forms
