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

// The temporary folder's "velmor", unless another user holds that name there (a shared /tmp):
// then one of this user's own.
std::filesystem::path OpenTempBase() {
  const std::filesystem::path shared = common::TempDir() / "velmor";
  struct stat st {};
  if (::lstat(shared.c_str(), &st) != 0 || (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())) return shared;
  return common::TempDir() / ("velmor-user" + std::to_string(::geteuid()));
}

}  // namespace

std::filesystem::path NestedArchiveFolder() { return common::AppDataDir() / "Velmor"; }
std::filesystem::path NestedArchiveWorkFolder() { return NestedArchiveFolder() / OwnFolderName(); }
std::filesystem::path PreviewFolder() { return NestedArchiveFolder() / "img" / OwnFolderName(); }
std::filesystem::path OpenTempFolder() { return OpenTempBase() / OwnFolderName(); }

bool EnsureWorkFolder(const std::filesystem::path& folder) {
  return common::EnsurePrivateFolder(folder.parent_path()) && common::EnsurePrivateFolder(folder);
}

bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path rel = file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

void RemoveStaleWorkFolders() {
  for (const auto& base : {NestedArchiveFolder(), NestedArchiveFolder() / "img", OpenTempBase()}) {
    common::RemoveStaleProcessFolders(base, "");
  }
}

}  // namespace velmor::app
