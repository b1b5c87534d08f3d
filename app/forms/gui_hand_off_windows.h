#pragma once
// The windows a command handed over by the file manager shows besides the session's own.
#include "app/session/hand_off.h"

namespace velmor::forms {

class TGuiHandOffWindows : public app::THandOffWindows {
 public:
  // The extract-to dialog (TZip_ExtractTo_Form) for the session's open archive.
  std::optional<app::TExtractToChoice> AskExtractTo(app::Tzip_dm& session) override;
  // The new-archive dialog (TZip_Addcompression_Form) prefilled with the add list.
  std::optional<app::TNewArchiveChoice> AskNewArchive(const std::vector<std::string>& addList) override;
};

}  // namespace velmor::forms
