#pragma once
// The program's answers to the session's questions, with Qt windows.
#include "app/session_ui.h"

namespace velmor::forms {

class TGuiSessionUI : public app::TSessionUI {
 public:
  // A modal password prompt over the active window (the full password dialog replaces it
  // later). False when the person cancels.
  bool AskPassword(std::string& password) override;

  // Lets pending window events run.
  void ProcessEvents() override;
};

}  // namespace velmor::forms
