#pragma once
// A TSessionUI that answers from a script and records what it was asked.
#include <deque>
#include <optional>
#include <string>

#include "app/session_ui.h"

namespace velmor::test {

class ScriptedUI : public app::TSessionUI {
 public:
  // Each password request takes the next answer; nullopt means the person cancels.
  std::deque<std::optional<std::string>> passwords;
  int passwordRequests = 0;

  bool AskPassword(std::string& password) override;
};

}  // namespace velmor::test
