#include "app/forms/gui_hand_off_windows.h"

#include "app/forms/Zip_ExtractTo_Unit.h"

namespace velmor::forms {

std::optional<app::TExtractToChoice> TGuiHandOffWindows::AskExtractTo(app::Tzip_dm& session) {
  TZip_ExtractTo_Form dialog(session.ArchiveName());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return app::TExtractToChoice{dialog.GetDestination(), dialog.GetDuplicateAction(), dialog.GetUseTree(),
                               dialog.GetOpenFolder()};
}

}  // namespace velmor::forms
