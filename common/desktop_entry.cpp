/*
 * Reads the name, icon and command from the [Desktop Entry] group of a desktop file, preferring a
 * Name translated for the given language. It also finds the file for a desktop id by searching the
 * user's applications folder and then the system ones. Read failures and exceptions give an empty
 * result rather than an error.
 */
#include "common/desktop_entry.h"

#include <fstream>

#include "common/platform_folders.h"

namespace velmor::common {
namespace {

namespace fs = std::filesystem;

// Trailing carriage returns are removed as well, so that files with CRLF line ends parse.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool ReadableFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && std::ifstream(file).good();
}

// "ko-KR" -> {"ko_KR", "ko"}
std::vector<std::string> LocaleKeys(std::string_view language) {
  std::string full(language);
  for (char& c : full) if (c == '-') c = '_';
  std::vector<std::string> keys;
  // With an empty language no keys are returned, so every Name[...] is ignored.
  if (full.empty()) return keys;
  keys.push_back(full);
  // Only the first underscore is cut, so "sr_RS@latin" gives "sr_RS@latin" and then "sr".
  const size_t cut = full.find('_');
  if (cut != std::string::npos) keys.push_back(full.substr(0, cut));
  return keys;
}

}  // namespace

std::optional<DesktopEntry> ReadDesktopEntry(const fs::path& file, std::string_view language) {
  try {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::string> localeKeys = LocaleKeys(language);
    bool inGroup = false, sawGroup = false;
    DesktopEntry entry;
    std::string localName;
    // A rank equal to the number of keys means no translated name has been found yet.
    size_t localRank = localeKeys.size();
    std::string line;
    while (std::getline(in, line)) {
      const std::string_view l = Trim(line);
      if (l.empty() || l.front() == '#') continue;
      if (l.front() == '[') {
        // Any other group header ends the group; a second [Desktop Entry] header enters it again.
        inGroup = l == "[Desktop Entry]";
        sawGroup = sawGroup || inGroup;
        continue;
      }
      if (!inGroup) continue;
      const size_t eq = l.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string_view key = Trim(l.substr(0, eq));
      const std::string value(Trim(l.substr(eq + 1)));
      if (key == "Name") entry.name = value;
      else if (key == "Icon") entry.icon = value;
      else if (key == "Exec") entry.exec = value;
      else if (key.size() > 6 && key.substr(0, 5) == "Name[" && key.back() == ']') {
        const std::string_view locale = key.substr(5, key.size() - 6);
        // Only a better rank than the current one can win, so "ko_KR" beats "ko" in either order.
        for (size_t rank = 0; rank < localRank; ++rank) {
          if (localeKeys[rank] == locale) {
            localName = value;
            localRank = rank;
            break;
          }
        }
      }
    }
    // A file without the group or without an untranslated Name is rejected, even when a translated
    // Name exists.
    if (!sawGroup || entry.name.empty()) return std::nullopt;
    if (!localName.empty()) entry.name = localName;
    return entry;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<fs::path> ApplicationDirs() {
  // The user's own folder comes first, so its files hide system files of the same id.
  std::vector<fs::path> dirs{DataHomeDir() / "applications"};
  for (const fs::path& dir : SystemDataDirs()) dirs.push_back(dir / "applications");
  return dirs;
}

fs::path FindDesktopFile(std::string_view desktopId) {
  // A slash would let the id reach outside the applications folders.
  if (desktopId.empty() || desktopId.find('/') != std::string_view::npos) return {};
  const std::string id(desktopId);
  for (const fs::path& dir : ApplicationDirs()) {
    if (ReadableFile(dir / id)) return dir / id;
    const size_t dash = id.find('-');
    // Only the first dash is split, so "org-foo-bar.desktop" is also tried as
    // "org/foo-bar.desktop".
    if (dash != std::string::npos && ReadableFile(dir / id.substr(0, dash) / id.substr(dash + 1))) {
      return dir / id.substr(0, dash) / id.substr(dash + 1);
    }
  }
  return {};
}

}  // namespace velmor::common
