/*
 * Parses the icon index with Load into its [GROUPICON] and [DEFAULTICON] sections, then derives
 * either the extension list or one icon's theme name. ReadIconList matches each ICON script line
 * to a group icon by identifier and stores ".EXT=identifier" at that icon's position, so list
 * indexes follow [GROUPICON] order. Each public function reloads the file on every call and turns
 * any exception into the not-found result.
 */
#include "integration/icon_list.h"

#include <map>

#include "common/user_file.h"

namespace velmor::integration {
namespace {

struct Library {
  std::vector<std::pair<std::string, std::string>> groupIcons;  // identifier, theme name
  std::vector<std::string> defaultIcon;                         // script lines
  // Set by the section header alone, so an empty [DEFAULTICON] section still counts as present.
  bool hasDefaultIcon = false;
};

std::optional<Library> Load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const common::UserFileRead read = common::ReadUserFile(file);
  if (!read.ok) return std::nullopt;
  Library lib;
  enum { None, Groups, Default } section = None;
  size_t start = 0;
  while (start < read.bytes.size()) {
    size_t end = read.bytes.find('\n', start);
    if (end == std::string::npos) end = read.bytes.size();
    std::string line = read.bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "[GROUPICON]") {
      section = Groups;
    } else if (line == "[DEFAULTICON]") {
      section = Default;
      lib.hasDefaultIcon = true;
    } else if (!line.empty() && line.front() == '[') {
      section = None;
    } else if (section == Groups && !line.empty() && line.front() != '#') {
      const size_t eq = line.find('=');
      lib.groupIcons.emplace_back(line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1));
    } else if (section == Default) {
      // Every line is kept, blank or comment alike; ReadIconList skips those without ICON as the
      // second field.
      lib.defaultIcon.push_back(line);
    }
  }
  return lib;
}

// Splits at single spaces: each space separates two fields (so two spaces make an empty one).
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return fields;
}

// The file name without folder ("/" or "\") and without its last extension.
std::string BaseName(std::string path) {
  // "icons/a.tar.gz" gives "a.tar": folders go and only the last extension is cut.
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) path = path.substr(slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.resize(dot);
  return path;
}

}  // namespace

std::filesystem::path IconLibraryPath(const std::filesystem::path& programDir) {
  return programDir / std::string(kIconLibraryName);
}

std::optional<std::vector<std::string>> ReadIconList(const std::filesystem::path& library) {
  try {
    const std::optional<Library> lib = Load(library);
    if (!lib) return std::nullopt;
    if (!lib->hasDefaultIcon) return std::vector<std::string>{};
    std::vector<std::string> list(lib->groupIcons.size());
    for (const std::string& line : lib->defaultIcon) {
      const std::vector<std::string> f = Fields(line);
      if (f.size() < 3 || f[1] != "ICON") continue;
      std::string file = f[2];
      // A leading quote removes the first and last character: "\"icons/7z.svg\"" becomes
      // icons/7z.svg, BaseName gives "7z", and the line reads ".7z=101".
      if (!file.empty() && file.front() == '"') file = file.size() >= 2 ? file.substr(1, file.size() - 2) : std::string();
      for (size_t i = 0; i < lib->groupIcons.size(); ++i) {
        // Only the first group icon with that identifier gets the line; an identifier missing from
        // [GROUPICON] adds nothing.
        if (lib->groupIcons[i].first == f[0]) {
          list[i] = "." + BaseName(file) + "=" + f[0];
          break;
        }
      }
    }
    return list;
  } catch (...) {
    return std::nullopt;
  }
}

std::string IconLibraryIconName(const std::filesystem::path& library, std::string_view identifier) {
  try {
    const std::optional<Library> lib = Load(library);
    if (!lib) return {};
    for (const auto& [id, name] : lib->groupIcons) {
      if (id == identifier) return name;
    }
  } catch (...) {
  }
  return {};
}

}  // namespace velmor::integration
