#include "app/session/work_folders.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "common/own_temp_names.h"
#include "common/platform_folders.h"
#include "common/private_folder.h"

namespace velmor::app {

namespace {

std::string OwnFolderName() { return std::to_string(::getpid()); }

}  // namespace

std::filesystem::path NestedArchiveFolder() { return common::AppDataDir() / "Velmor"; }
std::filesystem::path NestedArchiveWorkFolder() { return NestedArchiveFolder() / OwnFolderName(); }
std::filesystem::path PreviewFolder() { return NestedArchiveFolder() / "img" / OwnFolderName(); }
std::filesystem::path OpenTempFolder() { return common::UserWorkFolder() / OwnFolderName(); }

bool EnsureWorkFolder(const std::filesystem::path& folder) {
  // AppData/Velmor also holds the file manager's list file, whose writer makes the folder
  // with the default permissions, and lies in the user's own configuration folder: the
  // folders there are narrowed. The user's working folder is made by this program alone,
  // 0700, and one found otherwise is not used.
  const std::filesystem::path parent = folder.parent_path();
  const auto existing = parent == NestedArchiveFolder() || parent == NestedArchiveFolder() / "img"
                            ? common::TExistingFolder::Narrow
                            : common::TExistingFolder::Refuse;
  return common::EnsurePrivateFolder(parent, existing) && common::EnsurePrivateFolder(folder);
}

bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path rel = file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

void RemoveStaleWorkFolders() {
  for (const auto& base : {NestedArchiveFolder(), NestedArchiveFolder() / "img", common::UserWorkFolder()}) {
    common::RemoveStaleProcessFolders(base, "");
  }
}

}  // namespace velmor::app
