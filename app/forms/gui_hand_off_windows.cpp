/*
 * Implements the hand-off windows with modal Qt dialogs. Each Ask method runs its dialog and
 * copies the chosen values into the session's choice struct, returning nullopt when the dialog is
 * not accepted.
 */
#include "app/forms/gui_hand_off_windows.h"

#include "app/forms/Zip_AddCompression_Unit.h"
#include "app/forms/Zip_ExtractTo_Unit.h"
#include "app/forms/Zip_VerCheck_Unit.h"
#include "app/forms/desktop_notification.h"

namespace velmor::forms {

std::optional<app::TExtractToChoice> TGuiHandOffWindows::AskExtractTo(app::Tzip_dm& session) {
  TZip_ExtractTo_Form dialog(session.ArchiveName());
  // The recent destinations come from the session's settings, so the dialog can offer them.
  dialog.UseRecentDestinations(session.Settings());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The values are read only after an accepted exec, so they reflect the person's final input.
  return app::TExtractToChoice{dialog.GetDestination(), dialog.GetDuplicateAction(), dialog.GetUseTree(),
                               dialog.GetOpenFolder()};
}

std::optional<app::TNewArchiveChoice> TGuiHandOffWindows::AskNewArchive(const std::vector<std::string>& addList) {
  TZip_Addcompression_Form dialog;
  dialog.AddItemList(addList);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return app::TNewArchiveChoice{dialog.FileName(), dialog.FListFiles(), dialog.GetCompressionLevel(),
                                dialog.GetPassword(), dialog.GetVolumeSize()};
}

void TGuiHandOffWindows::ShowUpdateNotice() {
  // When no notice window was given, nothing is shown.
  if (notice_) notice_->ShowModalNotice();
}

// Only the summary and body of the notice are passed on.
void TGuiHandOffWindows::Notify(const app::THandOffNotice& notice) { TellWithoutWindow(notice.summary, notice.body); }

}  // namespace velmor::forms
