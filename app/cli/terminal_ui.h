#pragma once
// The session's questions answered on a terminal: the password is read from standard input
// (--password-stdin) or typed at a prompt on the terminal with echo off, never taken from an
// argument, where other users could read it. Duplicate files are asked about on the terminal;
// without one, the existing file is kept.
#include <ostream>
#include <string>

#include "app/session/session_ui.h"

namespace velmor::cli {

class TerminalUI : public app::TSessionUI {
 public:
  // force answers yes to every "go on?" question (--force); otherwise the answer is no.
  TerminalUI(bool passwordFromStdin, std::ostream& out, bool force = false)
      : passwordFromStdin_(passwordFromStdin), out_(out), force_(force) {}
  bool AskPassword(std::string& password) override;
  // After a wrong password: on a terminal, says so and asks again (a few times at most);
  // standard input holds one password and is never asked again.
  bool AskPasswordAgain(std::string& password) override;
  app::TOverwriteAnswer AskOverwrite(const std::string& existingFile, uint64_t entrySize,
                                     engine::FileTime entryTime) override;
  // Prints one line per row: outcome, tab, path (escaped as common::EscapeControls does).
  bool ShowReport(const app::TExtractReport& report) override;
  // Prints the message on standard error, on one line.
  void ShowError(const std::string& message) override;
  // Prints the question on standard error with the answer: yes with --force, else no.
  bool AskContinue(const std::string& question) override;

  // The number of rows the last report printed (its rows are not kept: a report of a million
  // entries would be held twice).
  size_t LastReportRows() const { return lastRows_; }

 private:
  bool passwordFromStdin_;
  std::ostream& out_;
  // Prompts on the controlling terminal with echo off, after the text before.
  bool PromptOnTerminal(const std::string& before, std::string& password);

  static constexpr int kMaxRetries = 2;
  bool force_;
  bool stdinUsed_ = false;
  int retries_ = 0;
  size_t lastRows_ = 0;
};

// The English word the command line prints for an outcome.
const char* OutcomeWord(engine::TJclCompressionOperationSuccess s);

}  // namespace velmor::cli
