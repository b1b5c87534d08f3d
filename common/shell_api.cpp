/*
 * Maps Windows-style desktop services onto freedesktop files and tools. Special folders come from
 * user-dirs.dirs or home-based fallbacks. Association changes rerun the desktop and MIME cache
 * tools through RunProgram. Start at log-on is a file in the autostart folder, and version strings
 * come from desktop entries.
 */
#include "common/shell_api.h"

#include <fstream>

#include "common/desktop_entry.h"
#include "common/platform_folders.h"
#include "common/run_program.h"
#include "common/text_utf.h"

namespace velmor::common {
namespace {

namespace fs = std::filesystem;

// A folder of user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), or the fallback.
fs::path UserDir(const std::string& key, const fs::path& fallback) {
  std::ifstream in(AppDataDir() / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    // The first line of the form KEY="value" whose value starts with $HOME or is absolute wins;
    // other values are skipped.
    if (line.rfind(key + "=\"", 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size() + 2, line.size() - key.size() - 3);
    // "$HOME/Desktop" becomes the home folder followed by "/Desktop".
    if (value.rfind("$HOME", 0) == 0) return HomeDir().string() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return fallback;
}

std::string WithSlash(const fs::path& p) {
  std::string s = p.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

}  // namespace

std::string GetSpecialFolderPath(int csidl) {
  switch (csidl) {
    case kFolderDesktop: return WithSlash(UserDir("XDG_DESKTOP_DIR", HomeDir() / "Desktop"));
    case kFolderPersonal: return WithSlash(UserDir("XDG_DOCUMENTS_DIR", HomeDir()));
    case kFolderLibraries:
    case kFolderProfile: return WithSlash(HomeDir());
    case kFolderComputer: return "/";
    case kFolderAppData: return WithSlash(AppDataDir());
    case kFolderProgramFiles: return WithSlash(ProgramFilesDir());
    default: return {};
  }
}

bool NotifyAssociationsChanged() {
  bool ok = true;
  std::error_code ec;
  const fs::path applications = DataHomeDir() / "applications";
  if (fs::is_directory(applications, ec)) {
    // RunProgram comes before "&& ok", so each tool still runs after an earlier failure, and ok
    // stays false once any refresh fails.
    ok = RunProgram({"update-desktop-database", "-q", applications.string()}) == 0 && ok;
  }
  const fs::path mime = DataHomeDir() / "mime";
  if (fs::is_directory(mime / "packages", ec)) {
    ok = RunProgram({"update-mime-database", mime.string()}) == 0 && ok;
  }
  return ok;
}

fs::path RunAtLogonFile(std::string_view name) {
  std::string stem(name);
  // A ".exe" suffix in any case is dropped only when something remains, so "Upd.EXE" gives
  // "Upd.desktop" but ".exe" becomes ".exe.desktop".
  if (stem.size() > 4 && AsciiLower(stem.substr(stem.size() - 4)) == ".exe") stem.resize(stem.size() - 4);
  return AppDataDir() / "autostart" / (stem + ".desktop");
}

bool RemoveRunAtLogon(std::string_view name, const fs::path& /*programPath*/) {
  if (name.empty() || name.find('/') != std::string_view::npos) return true;
  std::error_code ec;
  const fs::path file = RunAtLogonFile(name);
  // symlink_status does not follow a link, so a dangling autostart link counts as present and is
  // itself removed.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return true;
  return fs::remove(file, ec) && !ec;
}

std::string GetVersionInfoValue(const fs::path& file, std::string_view key) {
  if (file.extension() != ".desktop") return {};
  if (key != "FileDescription" && key != "ProductName") return {};
  const auto entry = ReadDesktopEntry(file);
  return entry ? entry->name : std::string();
}

}  // namespace velmor::common
