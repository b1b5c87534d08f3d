#pragma once
// The session's questions answered on a terminal: the password is read from standard input
// (--password-stdin) or typed at a prompt on the terminal with echo off; never taken from an
// argument, where other users could read it.
#include <string>

#include "app/session_ui.h"

namespace velmor::cli {

class TerminalUI : public app::TSessionUI {
 public:
  explicit TerminalUI(bool passwordFromStdin) : passwordFromStdin_(passwordFromStdin) {}
  bool AskPassword(std::string& password) override;

 private:
  bool passwordFromStdin_;
  bool stdinUsed_ = false;
};

}  // namespace velmor::cli
