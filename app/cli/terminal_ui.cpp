#include "app/cli/terminal_ui.h"

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace velmor::cli {
namespace {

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

}  // namespace

bool TerminalUI::AskPassword(std::string& password) {
  if (passwordFromStdin_) {
    // Standard input holds one password; a second request gets nothing new.
    if (stdinUsed_) return false;
    stdinUsed_ = true;
    password = ReadLine(STDIN_FILENO);
    return !password.empty();
  }
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) return false;
  const char prompt[] = "Password: ";
  (void)!::write(tty, prompt, sizeof prompt - 1);
  termios old {};
  const bool haveTerm = tcgetattr(tty, &old) == 0;
  if (haveTerm) {
    termios quiet = old;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  password = ReadLine(tty);
  if (haveTerm) tcsetattr(tty, TCSAFLUSH, &old);
  (void)!::write(tty, "\n", 1);
  ::close(tty);
  return !password.empty();
}

}  // namespace velmor::cli
