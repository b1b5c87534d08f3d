#pragma once
// The archives opened last, as the File menu lists them: newest first, each path once, at
// most kRecentArchiveCount. Kept in the settings file, section "recent", keys "file1" (the
// newest) to "file10".
#include <string>
#include <string_view>
#include <vector>

namespace velmor::settings {

class SettingsStore;

inline constexpr std::size_t kRecentArchiveCount = 10;

// The list with path put first: an earlier place of the same path is dropped, and the oldest
// names beyond kRecentArchiveCount fall off. An empty path leaves the list as it is.
std::vector<std::string> WithRecentArchive(std::vector<std::string> list, std::string_view path);

// The list as the settings hold it; empty values, repeats and keys beyond the count are left
// out.
std::vector<std::string> ReadRecentArchives(const SettingsStore& settings);
// Replaces the list in the settings (written with the settings file).
void WriteRecentArchives(SettingsStore& settings, const std::vector<std::string>& list);

}  // namespace velmor::settings
