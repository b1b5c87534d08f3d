/*
 * Answers the session's questions through modal Qt dialogs and message boxes. Each call builds its
 * dialog on the stack, runs it to completion and then reads the result. The overwrite and report
 * dialogs receive a callback that opens the file manager at a path.
 */
#include "app/forms/gui_session_ui.h"

#include <QApplication>
#include <QWidget>
#include <filesystem>

#include "app/forms/Zip_PassWord_Unit.h"
#include "app/forms/Zip_Progress_Unit.h"
#include "app/forms/Zip_Result_Unit.h"
#include "app/forms/Zip_overwrite_Unit.h"
#include "app/forms/app_message_box.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/shell_actions.h"

namespace velmor::forms {

bool TGuiSessionUI::AskPassword(std::string& password) {
  TZip_PassWord_Form dialog;
  // A dialog that is not accepted leaves password unchanged and reports a cancel.
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.Password();
  return true;
}

bool TGuiSessionUI::AskPasswordAgain(std::string& password) {
  TZip_PassWord_Form dialog;
  // Same dialog as AskPassword, first marked to say the earlier password was rejected.
  dialog.ShowRejected();
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.Password();
  return true;
}

void TGuiSessionUI::ProcessEvents() { QCoreApplication::processEvents(); }

app::TOverwriteAnswer TGuiSessionUI::AskOverwrite(const std::string& existingFile, uint64_t entrySize,
                                                  engine::FileTime entryTime) {
  // The "show in folder" callback captures this, so the dialog must not outlive this object.
  TZip_OverWrite_Form dialog([this](const std::string& path) { ShowInFolder(path); });
  dialog.OverWriteShow(existingFile, std::filesystem::path(existingFile).filename().string(), entrySize, entryTime);
  // The dialog's button number is cast directly to TOverwriteChoice, so the two orders must match.
  return {static_cast<app::TOverwriteChoice>(dialog.SelButton_Num()), dialog.ApplyToAll()};
}

std::unique_ptr<app::TProgressUI> TGuiSessionUI::CreateProgress() { return std::make_unique<TZip_Progress_Form>(); }

void TGuiSessionUI::SetMainWindowEnabled(bool enabled) {
  // While an operation runs the main window may be hidden and shown again; find it each time.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // The main window is matched by object name, and every top-level window with that name is
    // changed.
    if (window->objectName() == QStringLiteral("zip_main_Form")) window->setEnabled(enabled);
  }
}

bool TGuiSessionUI::ShowReport(const app::TExtractReport& report) {
  TZip_Result_Form dialog([this](const std::string& path) { ShowInFolder(path); });
  dialog.SetReport(report);
  // The exec result is ignored; only the open-folder checkbox state at close matters.
  dialog.exec();
  return dialog.OpenFolder();
}

void TGuiSessionUI::ShowInFolder(const std::string& path) { ShowItemInFileManager(path); }

void TGuiSessionUI::ShowError(const std::string& message) {
  AppMessageBox(VisibleMainWindow(), QString::fromStdString(message), QMessageBox::Warning, QMessageBox::Ok);
}

bool TGuiSessionUI::AskContinue(const std::string& question) {
  // No is the default button, so Enter or a closed box gives false.
  return AppMessageBox(VisibleMainWindow(), QString::fromStdString(question), QMessageBox::Warning,
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace velmor::forms
