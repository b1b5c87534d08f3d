/*
 * Creates the folders leading from a root to a target one at a time. Each is checked with lstat,
 * so a symbolic link counts as not a folder. Only the folders this object made are recorded, so
 * the removal methods undo exactly those, deepest first.
 */
#include "common/made_folders.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace velmor::common {
namespace {

bool IsRealFolder(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool MadeFolders::Create(const std::filesystem::path& root, const std::filesystem::path& folder) {
  if (!IsRealFolder(root)) {
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (!IsRealFolder(root)) return false;
  }
  const std::filesystem::path relative = folder.lexically_normal().lexically_relative(root.lexically_normal());
  // Equal paths give ".", which passes and makes nothing; a leading ".." means the folder lies
  // outside root.
  if (relative.empty() || *relative.begin() == "..") return false;
  std::filesystem::path current = root;
  for (const auto& part : relative) {
    if (part.empty() || part == ".") continue;
    current /= part;
    // A folder that already exists is not recorded, so a later removal never takes away a folder
    // this call did not make.
    if (IsRealFolder(current)) continue;
    if (::mkdir(current.c_str(), 0777) == 0) {
      made_.push_back(current);
      continue;
    }
    if (errno == EEXIST && IsRealFolder(current)) continue;  // made meanwhile by someone else
    return false;
  }
  return true;
}

bool MadeFolders::RemoveAllCounting() {
  bool removed = false;
  // Reverse order removes children before their parents. rmdir refuses a folder that is not empty,
  // so one that holds files stays.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    if (::rmdir(it->c_str()) == 0) removed = true;
  }
  made_.clear();
  return removed;
}

void MadeFolders::RemoveAll() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  made_.clear();
}

}  // namespace velmor::common
