#pragma once
// The windows a command handed over by the file manager shows besides the session's own.
#include "app/session/hand_off.h"

namespace velmor::forms {

class TfrmVersionCheck;

class TGuiHandOffWindows : public app::THandOffWindows {
 public:
  // notice: the update notice window shown after the command when an update is ready.
  explicit TGuiHandOffWindows(TfrmVersionCheck* notice = nullptr) : notice_(notice) {}
  // The extract-to dialog (TZip_ExtractTo_Form) for the session's open archive.
  std::optional<app::TExtractToChoice> AskExtractTo(app::Tzip_dm& session) override;
  // The new-archive dialog (TZip_Addcompression_Form) prefilled with the add list.
  std::optional<app::TNewArchiveChoice> AskNewArchive(const std::vector<std::string>& addList) override;
  // The update notice window, modally.
  void ShowUpdateNotice() override;
  // A desktop notification (a message box when no notification service takes it).
  void Notify(const app::THandOffNotice& notice) override;

 private:
  TfrmVersionCheck* notice_;
};

}  // namespace velmor::forms
