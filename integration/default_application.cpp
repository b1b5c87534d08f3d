/*
 * Finds a MIME type's default desktop id by searching the configuration folders and then the
 * application folders, trying each desktop-specific mimeapps.list before the plain one, and
 * finally the defaults.list and mimeinfo.cache files of the application folders. A mimeapps.list
 * entry is taken only when its desktop file is found, while a cache line yields its first id
 * unchecked.
 */
#include "integration/default_application.h"

#include <fstream>
#include <vector>

#include "common/desktop_entry.h"
#include "common/platform_folders.h"
#include "common/text_utf.h"
#include "common/user_file.h"
#include "integration/mimeapps_list.h"

namespace velmor::integration {
namespace {

namespace fs = std::filesystem;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string> DesktopPrefixes() {
  std::vector<std::string> prefixes;
  // XDG_CURRENT_DESKTOP "GNOME:Unity" gives "gnome-", "unity-" and then "" for the plain file;
  // empty segments, as in "A::B", are skipped, and an unset variable gives only "".
  const char* current = std::getenv("XDG_CURRENT_DESKTOP");
  std::string list = current ? current : "";
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) prefixes.push_back(common::AsciiLower(list.substr(start, end - start)) + "-");
    start = end + 1;
  }
  prefixes.emplace_back();
  return prefixes;
}

std::string FromMimeAppsLists(const fs::path& dir, std::string_view mimeType) {
  for (const std::string& prefix : DesktopPrefixes()) {
    const common::UserFileRead read = common::ReadUserFile(dir / (prefix + "mimeapps.list"));
    if (!read.ok || !read.existed) continue;
    const auto value = MimeAppsList(read.bytes).Get(kDefaultApplications, mimeType);
    if (!value) continue;
    std::string_view rest = *value;
    // Walks the semicolon list in order, trimming each id: "gone.desktop; b.desktop;" returns
    // "b.desktop" when only b is installed, and the trailing ';' leaves an empty rest that ends
    // the loop.
    while (!rest.empty()) {
      const size_t semi = rest.find(';');
      const std::string id(Trim(rest.substr(0, semi)));
      if (!id.empty() && !common::FindDesktopFile(id).empty()) return id;
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return {};
}

// The first "type=" line of a cache file, whatever its group.
std::string FromCache(const fs::path& file, std::string_view mimeType) {
  std::ifstream in(file);
  std::string line;
  const std::string prefix = std::string(mimeType) + "=";
  while (std::getline(in, line)) {
    // rfind from position 0 matches only at the start of the line, so the type name appearing
    // later in some other line is never taken.
    if (line.rfind(prefix, 0) == 0) return FirstDesktopId(std::string_view(line).substr(prefix.size()));
  }
  return {};
}

}  // namespace

std::string FirstDesktopId(std::string_view value) {
  return std::string(Trim(value.substr(0, value.find(';'))));
}

std::string DefaultApplicationFor(std::string_view mimeType) {
  // Any exception from the folder lookups or file reads ends the search with an empty result.
  try {
    if (mimeType.empty()) return {};
    // The user's configuration folder comes before the system ones, so a user's choice wins.
    std::vector<fs::path> configDirs{common::AppDataDir()};
    for (const auto& d : common::SystemConfigDirs()) configDirs.push_back(d);
    for (const auto& dir : configDirs) {
      if (std::string id = FromMimeAppsLists(dir, mimeType); !id.empty()) return id;
    }
    const std::vector<fs::path> appDirs = common::ApplicationDirs();
    for (const auto& dir : appDirs) {
      if (std::string id = FromMimeAppsLists(dir, mimeType); !id.empty()) return id;
    }
    for (const auto& dir : appDirs) {
      for (const char* cache : {"defaults.list", "mimeinfo.cache"}) {
        if (std::string id = FromCache(dir / cache, mimeType); !id.empty()) return id;
      }
    }
  } catch (...) {
  }
  return {};
}

}  // namespace velmor::integration
