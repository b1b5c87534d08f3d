/*
 * Checks or makes folders that only the effective user may use, and chooses the per-user work
 * folder. TPrivateTempFolder keeps a mkdtemp folder that is registered with the temp registry and
 * removed with its contents when the object ends.
 */
#include "common/private_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/own_temp_names.h"
#include "common/platform_folders.h"

namespace velmor::common {

bool EnsurePrivateFolder(const std::filesystem::path& folder, TExistingFolder existing) {
  std::error_code ec;
  // Errors while making the parents are ignored; a failure shows up as the open below failing.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  // mkdir succeeds only for a new folder, so made tells a fresh folder from one found in place.
  const bool made = ::mkdir(folder.c_str(), 0700) == 0;
  // Opened without following a link, so that the folder checked is the folder narrowed.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  // Refuse turns away only a folder found in place with group or other bits; Narrow, and a new
  // folder, go on to the chmod below.
  if (ok && !made && existing == TExistingFolder::Refuse && (st.st_mode & 077) != 0) ok = false;
  // The umask may have taken the owner's bits of a new folder; set-group-id may be inherited.
  if (ok && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok;
}

std::filesystem::path UserWorkFolder() {
  const std::filesystem::path runtime = RuntimeDir();
  struct stat st {};
  if (runtime.is_absolute() && ::lstat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 077) == 0) {
    return runtime / "velmor";
  }
  return UserCacheFolder();
}

std::filesystem::path UserCacheFolder() { return CacheHomeDir() / "velmor"; }

TPrivateTempFolder::TPrivateTempFolder(const std::filesystem::path& parent, const std::string& prefix) {
  RemoveStaleProcessFolders(parent, prefix);
  std::string pattern = (parent / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  // On failure path_ stays empty and nothing is registered, so the destructor does nothing.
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
