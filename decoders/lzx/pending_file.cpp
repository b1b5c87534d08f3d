#include "pending_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "unlzx_api.h"

namespace velmor::lzx {

std::unique_ptr<PendingFile> PendingFile::Create(const std::filesystem::path& target, mode_t mode) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return nullptr;
  std::unique_ptr<PendingFile> file(new PendingFile(target, mode));
  if (!file->file_.Ok()) return nullptr;
  return file;
}

bool PendingFile::Write(std::span<const uint8_t> bytes) { return file_.Write(bytes); }

int PendingFile::Commit(int64_t unixTime, bool readOnly) {
  const int fd = file_.Descriptor();
  if (fd < 0) return E_EWRITE;
  if (unixTime != 0) {
    const struct timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(unixTime), 0}};
    ::futimens(fd, times);  // a file system without times keeps the file all the same
  }
  if (readOnly) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
  }
  if (file_.Commit()) return E_SUCCESS;
  // A write the disk could not take (reported late, by closing) is a write error; anything
  // else is the rename onto the target.
  const int e = file_.Error();
  return e == ENOSPC || e == EDQUOT || e == EFBIG || e == EIO ? E_EWRITE : E_ECREATE;
}

}  // namespace velmor::lzx
