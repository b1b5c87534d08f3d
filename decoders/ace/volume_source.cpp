/*
 * Provides the byte access behind an ACE archive. FileVolume reads a regular file by offset with
 * pread, and MemoryVolume serves a span it does not own. The providers hand out volumes by index.
 * FileVolumeProvider derives every later volume name from the first path, so Exists and Open both
 * go through NameOf and agree on which file index n means. MemoryVolumeProvider only ever has
 * volume 0.
 */
#include "decoders/ace/volume_source.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {

std::unique_ptr<FileVolume> FileVolume::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Opening a directory read-only succeeds on POSIX, so the regular-file test after fstat is what
  // turns it away, and it is reported as EISDIR.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int saved = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    // close may change errno, so the reason is saved before it and restored for the caller.
    errno = saved;
    return nullptr;
  }
  return std::unique_ptr<FileVolume>(new FileVolume(fd, static_cast<uint64_t>(st.st_size)));
}

FileVolume::~FileVolume() { ::close(fd_); }

size_t FileVolume::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  // The size recorded at open bounds the loop, so bytes a file gains later are not read. A short
  // pread is repeated for the rest, and 0 means end of file.
  while (done < out.size() && offset + done < size_) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AceError(AceFailure::ReadError, std::string("read error: ") + std::strerror(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t MemoryVolume::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  if (offset >= bytes_.size()) return 0;
  const size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FileVolumeProvider::NameOf(size_t index) const {
  if (index == 0) return first_;
  const size_t slash = first_.find_last_of('/');
  const size_t dot = first_.find_last_of('.');
  // A dot inside a directory name, as in "dir.v/a", is not an extension, so there the whole path
  // becomes the stem.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? first_.substr(0, dot) : first_;
  const std::string extension = hasExtension ? first_.substr(dot + 1) : std::string();
  const bool upper = !extension.empty() && IsUpper(extension[0]);
  // A set opened at a later volume (".c03") goes on from that volume's number.
  size_t firstNumber = 0;
  bool firstIsVolume = false;
  if (extension.size() == 3 && IsDigit(extension[1]) && IsDigit(extension[2])) {
    // OR with 0x20 lowercases ASCII letters, so ".C03" and ".c03" both count; letters c to z give
    // numbers 0 to 2599.
    const char letter = static_cast<char>(extension[0] | 0x20);
    if (letter >= 'c' && letter <= 'z') {
      firstNumber = static_cast<size_t>(letter - 'c') * 100 + static_cast<size_t>(extension[1] - '0') * 10 +
                    static_cast<size_t>(extension[2] - '0');
      firstIsVolume = true;
    }
  }
  // Example: from "a.ace", index 1 gives number 0 and index 101 gives 100, that is ".c00" and
  // ".d00". From "a.c03", index 1 gives 4, that is ".c04".
  const size_t number = firstIsVolume ? firstNumber + index : index - 1;
  const char letter = static_cast<char>((upper ? 'C' : 'c') + number / 100);
  const size_t digits = number % 100;
  std::string name = stem + '.' + letter;
  name += static_cast<char>('0' + digits / 10);
  name += static_cast<char>('0' + digits % 10);
  return name;
}

bool FileVolumeProvider::Exists(size_t index) const {
  struct stat st {};
  // Only an existing regular file counts, so a directory with a volume's name is not taken for
  // one.
  return ::stat(NameOf(index).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<VolumeData> FileVolumeProvider::Open(size_t index) const { return FileVolume::Open(NameOf(index)); }

std::unique_ptr<VolumeData> MemoryVolumeProvider::Open(size_t index) const {
  if (index != 0) return nullptr;
  // The volume views the provider's span without copying, so the caller's buffer must outlive
  // every volume opened from it.
  return std::make_unique<MemoryVolume>(bytes_);
}

}  // namespace velmor::ace
