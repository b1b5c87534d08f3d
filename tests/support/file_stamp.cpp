/*
 * Reads and ages file stamps with lstat and utimensat, so a symbolic link is described and touched
 * itself, not its target.
 */
#include "support/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace velmor::test {

FileStamp StampOf(const std::filesystem::path& file) {
  struct stat st {};
  // A failed lstat, such as on a missing file, yields the default stamp with size -1.
  if (::lstat(file.c_str(), &st) != 0) return {};
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

void AgeFile(const std::filesystem::path& file) {
  // Access and modification times are both set to the same whole second.
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::ostream& operator<<(std::ostream& out, const FileStamp& stamp) {
  return out << "{inode " << stamp.inode << ", size " << stamp.size << ", modified " << stamp.modifiedSeconds << "."
             << stamp.modifiedNanoseconds << "}";
}

}  // namespace velmor::test
