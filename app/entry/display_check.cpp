/*
 * Checks for a display before Qt starts. While a TQtStartGuard lives, a fatal Qt message is
 * printed with a short explanation and the process exits with status 1.
 */
#include "app/entry/display_check.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace velmor::entry {

namespace {

constexpr const char* kNoDisplay =
    "Velmor needs a graphical display and could not open one.\n"
    "Start it from a desktop session, or under a virtual display: xvfb-run -a Velmor [ARCHIVE]\n";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as not set.
  return value && *value;
}

void FatalToExit(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplay, stderr);
    // std::_Exit ends the process without running atexit handlers.
    std::_Exit(1);
  }
}

}  // namespace

bool DisplayConfigured() {
  // QT_QPA_PLATFORM counts as well, so an explicitly chosen platform passes without DISPLAY.
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return true;
  std::fputs(kNoDisplay, stderr);
  return false;
}

TQtStartGuard::TQtStartGuard() { qInstallMessageHandler(FatalToExit); }

// Passing nullptr restores Qt's default message handling once the guard ends.
TQtStartGuard::~TQtStartGuard() { qInstallMessageHandler(nullptr); }

}  // namespace velmor::entry
