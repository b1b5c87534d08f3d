/*
 * Names the volumes of split archives and picks a set name that clashes with no existing file.
 * Split separates the stem from the last extension. VolumePattern puts ".%.3d" between the two,
 * and AnyVolumeExists scans the folder with IsVolumeOf. FreeVolumeSetName puts both checks into
 * UniqueName's predicate, so each numbered candidate is tested as a whole set.
 */
#include "app/dialog_logic/volume_set_name.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/dialog_logic/unique_name.h"

namespace velmor::app {
namespace {

struct TStemAndExtension {
  std::string stem;  // the file name up to its last "."
  std::string ext;   // from the last "." on; empty when there is none
};

TStemAndExtension Split(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.find_last_of('.');
  // A leading dot counts here, so ".zip" splits into stem "" and extension ".zip".
  if (dot == std::string::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

bool IsVolumeOf(const std::string& candidate, const TStemAndExtension& set) {
  const std::string prefix = set.stem + ".";
  // The shortest match is the prefix, three digits and the extension. For a.zip, "a.001.zip" (2 +
  // 3 + 4 characters) passes, while "a.01.zip" is too short.
  if (candidate.size() < prefix.size() + 3 + set.ext.size()) return false;
  if (candidate.compare(0, prefix.size(), prefix) != 0) return false;
  if (candidate.compare(candidate.size() - set.ext.size(), set.ext.size(), set.ext) != 0) return false;
  const auto first = candidate.begin() + static_cast<std::ptrdiff_t>(prefix.size());
  const auto last = candidate.end() - static_cast<std::ptrdiff_t>(set.ext.size());
  // The comparisons are case-sensitive, so "a.001.ZIP" is not a volume of a.zip.
  return std::all_of(first, last, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool Exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

}  // namespace

std::string VolumePattern(const std::string& path) {
  const TStemAndExtension parts = Split(path);
  // Example: "/d/a.zip" becomes "/d/a.%.3d.zip".
  return (std::filesystem::path(path).parent_path() / (parts.stem + ".%.3d" + parts.ext)).string();
}

bool AnyVolumeExists(const std::string& path) {
  const TStemAndExtension set = Split(path);
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent, so the current directory is scanned instead.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // If the folder cannot be read or listed, the scan ends and reports no volume.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsVolumeOf(it->path().filename().string(), set)) return true;
  }
  return false;
}

std::string FreeVolumeSetName(const std::string& path) {
  // A candidate such as a(2).zip is taken if a(2).zip exists or if any a(2).NNN.zip does.
  return UniqueName(path, [](const std::string& candidate) { return Exists(candidate) || AnyVolumeExists(candidate); });
}

}  // namespace velmor::app
