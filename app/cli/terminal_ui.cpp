/*
 * Answers the session's questions for the command line. Passwords come from standard input, or
 * from /dev/tty with echo switched off. Overwrite questions are asked on /dev/tty. Report rows go
 * to the given output stream, and each error goes to standard error as one line. Between calls the
 * object remembers whether standard input's password was already taken and how many times a wrong
 * password has been asked again.
 */
#include "app/cli/terminal_ui.h"

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "common/text_controls.h"

namespace velmor::cli {
namespace {

using OS = engine::TJclCompressionOperationSuccess;

// Reads one byte at a time, so nothing past the newline is taken from the descriptor and the rest
// of standard input stays unread. End of input or a read error ends the line with what was read so
// far. A trailing carriage return from CRLF input is dropped, so "pw\r\n" gives "pw".
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1) {
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Opens the controlling terminal; -1 when there is none.
int OpenTerminal() { return ::open("/dev/tty", O_RDWR | O_CLOEXEC); }

// Discards write's result, so a failed or short write to the terminal is not reported.
void Say(int fd, const std::string& text) { (void)!::write(fd, text.data(), text.size()); }

}  // namespace

const char* OutcomeWord(OS s) {
  switch (s) {
    case OS::osOK: return "OK";
    case OS::osSkip: return "SKIPPED";
    case OS::osWrongPassword: return "FAILED (wrong password)";
    case OS::osUnsafePath: return "FAILED (unsafe path refused)";
    case OS::osWriteError: return "FAILED (cannot write)";
    case OS::osDiskFull: return "FAILED (disk full)";
    case OS::osLinkTargetMissing: return "FAILED (link target not extracted)";
    case OS::osCRCError: return "FAILED (CRC error)";
    case OS::osDataError: return "FAILED (data error)";
    case OS::osUnsupportedMethod: return "FAILED (unsupported method)";
    case OS::osMemoryLimit: return "FAILED (needs more memory than Velmor allows)";
    // Outcomes not listed above print as NOT DONE.
    default: return "NOT DONE";
  }
}

bool TerminalUI::AskPassword(std::string& password) {
  if (passwordFromStdin_) {
    // Standard input holds one password; a second request gets nothing new.
    if (stdinUsed_) return false;
    // Marked used before reading, so even an empty read counts as the one password standard input
    // gives.
    stdinUsed_ = true;
    password = ReadLine(STDIN_FILENO);
    return !password.empty();
  }
  return PromptOnTerminal("", password);
}

bool TerminalUI::AskPasswordAgain(std::string& password) {
  // retries_ counts every re-ask. With kMaxRetries of 2, the first and second calls prompt
  // (retries_ becomes 1, then 2) and the third returns false, so a terminal user types at most
  // three passwords, counting the first prompt.
  if (passwordFromStdin_ || ++retries_ > kMaxRetries) return false;
  return PromptOnTerminal("Wrong password.\n", password);
}

bool TerminalUI::PromptOnTerminal(const std::string& before, std::string& password) {
  const int tty = OpenTerminal();
  if (tty < 0) return false;
  Say(tty, before + "Password: ");
  termios old {};
  // When the descriptor has no terminal attributes, the password is read with echo left as it is.
  const bool haveTerm = tcgetattr(tty, &old) == 0;
  if (haveTerm) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // TCSAFLUSH also discards input typed before the prompt, so earlier keystrokes are not taken
    // as the password.
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  password = ReadLine(tty);
  // Echo is restored before anything else is written; the newline after it stands in for the Enter
  // key that was not echoed.
  if (haveTerm) tcsetattr(tty, TCSAFLUSH, &old);
  Say(tty, "\n");
  ::close(tty);
  return !password.empty();
}

app::TOverwriteAnswer TerminalUI::AskOverwrite(const std::string& existingFile, uint64_t, engine::FileTime) {
  const int tty = OpenTerminal();
  // Without a terminal, the existing file is kept and the choice is not applied to later files.
  if (tty < 0) return {app::TOverwriteChoice::Skip, false};
  app::TOverwriteAnswer answer{app::TOverwriteChoice::Skip, false};
  for (;;) {
    Say(tty, common::EscapeControls(existingFile) + " exists. [o]verwrite, [s]kip, [r]ename, [c]ancel (capital letter: for all)? ");
    const std::string reply = ReadLine(tty);
    if (reply.empty()) continue;
    const char c = reply[0];
    // A capital letter applies the same choice to every later file: "S" gives Skip with applyToAll
    // set.
    answer.applyToAll = c >= 'A' && c <= 'Z';
    // OR-ing with 0x20 folds an ASCII capital to its lowercase letter, so 'O' and 'o' both match;
    // any other first character asks again.
    switch (c | 0x20) {
      case 'o': answer.choice = app::TOverwriteChoice::Overwrite; break;
      case 's': answer.choice = app::TOverwriteChoice::Skip; break;
      case 'r': answer.choice = app::TOverwriteChoice::Rename; break;
      case 'c': answer.choice = app::TOverwriteChoice::Stop; break;
      default: continue;
    }
    break;
  }
  ::close(tty);
  return answer;
}

bool TerminalUI::ShowReport(const app::TExtractReport& report) {
  // Row by row: each row's path is made, printed and let go.
  lastRows_ = report.RowCount();
  for (size_t i = 0; i < lastRows_; ++i) {
    const app::TReportRow row = report.Row(i);
    // The path is escaped, so a name holding a newline still stays on its one row.
    out_ << OutcomeWord(row.result) << '\t' << common::EscapeControls(row.path) << '\n';
  }
  out_.flush();
  return false;
}

bool TerminalUI::AskContinue(const std::string& question) {
  ShowError(question);
  ShowError(force_ ? "going on (--force)" : "not going on (--force goes on)");
  return force_;
}

void TerminalUI::ShowError(const std::string& message) {
  // The message's own line breaks become spaces; anything else hidden in it (a name) is escaped.
  std::string oneLine = message;
  for (char& c : oneLine) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::cerr << "velmor-cli: " << common::EscapeControls(oneLine) << '\n';
}

}  // namespace velmor::cli
