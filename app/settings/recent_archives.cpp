/*
 * Keeps the recent-archives list as a plain vector that passes through the settings store's
 * generic keys. ReadRecentArchives loads it, WithRecentArchive returns an updated copy, and
 * WriteRecentArchives stores it back.
 */
#include "app/settings/recent_archives.h"

#include <algorithm>

#include "app/settings/settings_store.h"

namespace velmor::settings {
namespace {

constexpr std::string_view kRecentSection = "recent";

// Positions count from 0 and keys from 1: position 0 is "file1" and position 9 is "file10".
std::string KeyOf(std::size_t position) { return "file" + std::to_string(position + 1); }

}  // namespace

std::vector<std::string> WithRecentArchive(std::vector<std::string> list, std::string_view path) {
  if (path.empty()) return list;
  // Example: [a, b, c] with b gives [b, a, c].
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  list.insert(list.begin(), std::string(path));
  if (list.size() > kRecentArchiveCount) list.resize(kRecentArchiveCount);
  return list;
}

std::vector<std::string> ReadRecentArchives(const SettingsStore& settings) {
  std::vector<std::string> list;
  for (std::size_t i = 0; i < kRecentArchiveCount; ++i) {
    std::string path = settings.Value(kRecentSection, KeyOf(i));
    // Gaps close up: with "file1" empty and "file2" set, the list starts with the second value.
    if (path.empty() || std::find(list.begin(), list.end(), path) != list.end()) continue;
    list.push_back(std::move(path));
  }
  return list;
}

void WriteRecentArchives(SettingsStore& settings, const std::vector<std::string>& list) {
  for (std::size_t i = 0; i < kRecentArchiveCount; ++i) {
    if (i < list.size()) {
      settings.SetValue(kRecentSection, KeyOf(i), list[i]);
    } else {
      // Keys past the list are removed so a shorter list does not leave old paths behind to be
      // read back.
      settings.RemoveValue(kRecentSection, KeyOf(i));
    }
  }
}

}  // namespace velmor::settings
