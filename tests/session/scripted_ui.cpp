#include "session/scripted_ui.h"

namespace velmor::test {

bool ScriptedUI::AskPassword(std::string& password) {
  ++passwordRequests;
  if (passwords.empty()) return false;
  auto answer = passwords.front();
  passwords.pop_front();
  if (!answer) return false;
  password = *answer;
  return true;
}

}  // namespace velmor::test
