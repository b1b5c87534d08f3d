#pragma once
// Small desktop services in their freedesktop form: special folders, the notice that file
// associations changed, the updater's start at log-on, and version information of a program.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmor::common {

// Special-folder numbers (the Windows CSIDL values the callers use).
enum SpecialFolder : int {
  kFolderDesktop = 0x0000,      // the XDG desktop folder (user-dirs.dirs, else ~/Desktop)
  kFolderPersonal = 0x0005,     // the XDG documents folder (else the home folder)
  kFolderLibraries = 12,        // the home folder
  kFolderRecent = 15,           // no folder on Linux: empty
  kFolderComputer = 0x0011,     // "/"
  kFolderAppData = 0x001A,      // $XDG_CONFIG_HOME
  kFolderProgramFiles = 0x0026, // $VELMOR_PROGRAM_FILES, default /opt
  kFolderProfile = 0x0028,      // the home folder
};

// The folder's path with a trailing "/", or empty for a folder Linux does not have. The
// folder is not created.
std::string GetSpecialFolderPath(int csidl);

// Tells the desktop that associations changed: refreshes the user's desktop-entry cache
// (update-desktop-database on $XDG_DATA_HOME/applications) and, when the user has MIME
// packages of their own, the user's MIME database. False when a refresh that was needed
// failed (for example the tool is not installed); the associations themselves are written.
bool NotifyAssociationsChanged();

// The autostart entry that starts a program at log-on under this name:
// $XDG_CONFIG_HOME/autostart/<name without ".exe">.desktop.
std::filesystem::path RunAtLogonFile(std::string_view name);

// Removes the start at log-on registered under the name. A missing entry is not an error;
// false only when an existing entry could not be removed. programPath is the program it
// starts, kept for callers that name both.
bool RemoveRunAtLogon(std::string_view name, const std::filesystem::path& programPath);

// A string of a program's version information. For a desktop entry (a ".desktop" file), the
// keys "FileDescription" and "ProductName" answer its Name. Anything else answers empty.
std::string GetVersionInfoValue(const std::filesystem::path& file, std::string_view key);

}  // namespace velmor::common
