#pragma once
// Freedesktop application entries (".desktop" files): finding one by its desktop id and
// reading the keys Velmor shows (Name, Icon, Exec). On Linux an entry is what Windows calls
// "the program that opens a type": its Name is the program's description.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::common {

struct DesktopEntry {
  std::string name;  // localised when the entry has a Name for the language
  std::string icon;  // a theme icon name or an absolute path; may be empty
  std::string exec;
};

// Reads the [Desktop Entry] group. Nothing when the file is missing, unreadable, has no such
// group or no Name (a malformed entry describes no program). language: "ko-KR", "en", or empty.
std::optional<DesktopEntry> ReadDesktopEntry(const std::filesystem::path& file, std::string_view language = {});

// The folders that hold application entries, most important first:
// $XDG_DATA_HOME/applications, then <each of $XDG_DATA_DIRS>/applications.
std::vector<std::filesystem::path> ApplicationDirs();

// The file of an installed entry ("velmor.desktop"), or empty when none is installed. An id
// with a dash also matches the freedesktop sub-folder form ("kde4-ark.desktop" in kde4/).
std::filesystem::path FindDesktopFile(std::string_view desktopId);

}  // namespace velmor::common
