/*
 * Provides the archive's logical byte stream over either a memory span or a list of volume file
 * segments laid end to end. VolumeSource precomputes the logical start of each segment, maps an
 * offset to its segment by binary search, and loops across segment boundaries within one read.
 * Only the most recently used file stays open. PreadFully serves both the volume reads and the
 * helper that reads a small file region.
 */
#include "byte_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "decode_error.h"

namespace velmor::egg {

namespace {

// pread until the buffer is full or the file ends.
size_t PreadFully(int fd, uint64_t offset, uint8_t* out, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      // A read interrupted by a signal is retried; any other error becomes DecodeError(Io).
      if (errno == EINTR) continue;
      throw DecodeError(Outcome::Io, std::string("read failed: ") + std::strerror(errno));
    }
    // End of file: the caller gets the short count.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

size_t MemorySource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (offset >= bytes_.size()) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), bytes_.size() - offset));
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

VolumeSource::VolumeSource(std::vector<VolumeSegment> segments) : segments_(std::move(segments)) {
  starts_.reserve(segments_.size());
  for (const auto& s : segments_) {
    // Prefix sums: lengths 100, 0 and 50 give starts 0, 100 and 100 and a total of 150.
    starts_.push_back(total_);
    total_ += s.length;
  }
}

VolumeSource::~VolumeSource() {
  if (openFd_ >= 0) ::close(openFd_);
}

int VolumeSource::OpenSegment(size_t index) {
  // Repeated reads of one segment reuse its descriptor; switching to another segment closes the
  // current one first, so at most one file is held open.
  if (openFd_ >= 0 && openIndex_ == index) return openFd_;
  if (openFd_ >= 0) {
    ::close(openFd_);
    openFd_ = -1;
  }
  const int fd = ::open(segments_[index].file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw DecodeError(Outcome::Io, "cannot open volume " + segments_[index].file.string());
  }
  openFd_ = fd;
  openIndex_ = index;
  return fd;
}

size_t VolumeSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size() && offset < total_) {
    // The segment holding offset: the last one starting at or before it.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    // upper_bound finds the first start greater than offset, so the segment before it holds
    // offset; starts_[0] is 0, so the result is never begin(). With starts 0, 100, 100, offset 100
    // lands on index 2, which skips the empty segment.
    const size_t index = static_cast<size_t>(it - starts_.begin()) - 1;
    const VolumeSegment& seg = segments_[index];
    const uint64_t within = offset - starts_[index];
    // A read stops at the segment's end, and the loop continues in the next segment. Example: with
    // starts 0 and 100, reading 20 bytes at offset 90 takes 10 bytes from segment 0, then 10 from
    // segment 1.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(out.size() - done, seg.length - within));
    const size_t got = PreadFully(OpenSegment(index), seg.fileOffset + within, out.data() + done, want);
    done += got;
    offset += got;
    // The segment list promised these bytes, so a file that ends early is an I/O error, not the
    // end of the stream.
    if (got < want) {
      throw DecodeError(Outcome::Io, "volume shorter than expected: " + seg.file.string());
    }
  }
  return done;
}

std::vector<uint8_t> ReadFileRegion(const std::filesystem::path& file, uint64_t offset, size_t length) {
  const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw DecodeError(Outcome::Io, "cannot open " + file.string());
  std::vector<uint8_t> bytes(length);
  // Shrinks the vector to the bytes actually read when the file ends inside the region.
  bytes.resize(PreadFully(fd.get(), offset, bytes.data(), length));
  return bytes;
}

uint64_t FileSizeOrZero(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Any error, including a missing file, reads as size 0.
  return ec ? 0 : static_cast<uint64_t>(size);
}

}  // namespace velmor::egg
