#pragma once
// Whether a file was written: its identity (device and inode), size and modification time.
// AgeFile sets the time far into the past first, so that any write, in place or by renaming a
// new file over it, shows as a different stamp however quickly it follows.
#include <cstdint>
#include <filesystem>
#include <ostream>

namespace velmor::test {

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file itself (a symbolic link is not followed); size -1 when missing.
FileStamp StampOf(const std::filesystem::path& file);
// Sets the file's modification time to 2001-09-09 (the link itself is not followed).
void AgeFile(const std::filesystem::path& file);

std::ostream& operator<<(std::ostream& out, const FileStamp& stamp);

}  // namespace velmor::test
