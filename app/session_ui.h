#pragma once
// What the session needs from whoever shows things to the person and answers questions.
// The program answers with its Qt dialogs, the command line with terminal prompts, and tests
// with scripted answers, so every rule of the session is tested without a window.
#include <string>

namespace velmor::app {

class TSessionUI {
 public:
  virtual ~TSessionUI() = default;

  // Asks for a password. False when the person cancels; the text is then ignored.
  virtual bool AskPassword(std::string& password) = 0;

  // Lets pending window events run (repaints, button presses) during a long operation.
  virtual void ProcessEvents() {}
};

}  // namespace velmor::app
