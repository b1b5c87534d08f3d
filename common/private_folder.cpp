#include "common/private_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "common/own_temp_names.h"

namespace velmor::common {

bool EnsurePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return (st.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

TPrivateTempFolder::TPrivateTempFolder(const std::filesystem::path& parent) {
  const std::string prefix = "velmor-";
  RemoveStaleProcessFolders(parent, prefix);
  std::string pattern = (parent / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  folder_ = TTempRegistration(RegisterTempFolder(pattern));
}

TPrivateTempFolder::~TPrivateTempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TPrivateTempFolder::RegisterFile(const std::filesystem::path& file) {
  file_ = TTempRegistration(RegisterTempFile(file.string()));
}

}  // namespace velmor::common
