#pragma once
// Starting Qt without a display: instead of Qt's abort, a clear message and exit status 1.
namespace velmor::entry {

// False (after writing a message to standard error) when no display is configured at all:
// no DISPLAY, no WAYLAND_DISPLAY and no QT_QPA_PLATFORM.
bool DisplayConfigured();

// While it lives, a fatal error of Qt (such as a display that cannot be opened) writes a
// clear message to standard error and ends the process with status 1.
class TQtStartGuard {
 public:
  TQtStartGuard();
  ~TQtStartGuard();
  TQtStartGuard(const TQtStartGuard&) = delete;
  TQtStartGuard& operator=(const TQtStartGuard&) = delete;
};

}  // namespace velmor::entry
