#pragma once
// The session's questions answered on a terminal: the password is read from standard input
// (--password-stdin) or typed at a prompt on the terminal with echo off, never taken from an
// argument, where other users could read it. Duplicate files are asked about on the terminal;
// without one, the existing file is kept.
#include <ostream>
#include <string>

#include "app/session_ui.h"

namespace velmor::cli {

class TerminalUI : public app::TSessionUI {
 public:
  TerminalUI(bool passwordFromStdin, std::ostream& out) : passwordFromStdin_(passwordFromStdin), out_(out) {}
  bool AskPassword(std::string& password) override;
  app::TOverwriteAnswer AskOverwrite(const std::string& existingFile, uint64_t entrySize,
                                     engine::FileTime entryTime) override;
  // Prints one line per row: outcome, tab, path (escaped as common::EscapeControls does).
  bool ShowReport(const app::TExtractReport& report) override;
  // Prints the message on standard error, on one line.
  void ShowError(const std::string& message) override;

  const app::TExtractReport& LastReport() const { return last_; }

 private:
  bool passwordFromStdin_;
  std::ostream& out_;
  bool stdinUsed_ = false;
  app::TExtractReport last_;
};

// The English word the command line prints for an outcome.
const char* OutcomeWord(engine::TJclCompressionOperationSuccess s);

}  // namespace velmor::cli
