/*
 * Implements the disk streams the format library reads and writes. InFileStream serves reads
 * through a 16 KiB read-ahead window over pread, MultiVolumeInStream maps one position over
 * several InFileStreams laid end to end, and OutFileStream writes with pwrite while remembering
 * its first system error for Commit. The COM methods run inside Guarded, report errno through
 * ErrnoToHresult, and seek through SeekTarget. Positions live in the objects, so the descriptors'
 * own file offsets are not used.
 */
#include "engine/file_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file_write.h"

namespace velmor::engine {
namespace {

// A full disk or quota becomes E_DISKFULL so it stands apart; any other errno goes into the low 16
// bits of 0x8007xxxx, e.g. EIO (5) gives 0x80070005.
HRESULT ErrnoToHresult(int e) {
  if (e == ENOSPC || e == EDQUOT) return E_DISKFULL;
  return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(e) & 0xFFFF));
}

}  // namespace

bool SeekTarget(int64_t offset, uint32_t origin, uint64_t pos, uint64_t size, uint64_t* out) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(pos); break;
    case 2: base = static_cast<int64_t>(size); break;
    default: return false;
  }
  const int64_t target = base + offset;
  // Positions past the size are allowed; only a result before 0 is refused. Example: offset -10
  // from the end of 100 bytes gives 90, offset -60 from current position 50 fails.
  if (target < 0) return false;
  *out = static_cast<uint64_t>(target);
  return true;
}

ComPtr<InFileStream> InFileStream::Open(const std::filesystem::path& path, int* err) {
  // Non-blocking, so that a pipe or device standing at the path cannot hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (err) *err = errno;
    return {};
  }
  struct stat st {};
  // A failed fstat leaves st zeroed, so it reports EINVAL; a directory reports EISDIR, any other
  // non-regular file EINVAL.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (err) *err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return {};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The size is taken once here; Read never goes past it, even if the file grows later.
  return ComPtr<InFileStream>(new InFileStream(fd, static_cast<uint64_t>(st.st_size)));
}

InFileStream::~InFileStream() { ::close(fd_); }

ssize_t InFileStream::ReadAt(void* data, uint32_t size) {
  for (;;) {
    const ssize_t n = ::pread(fd_, data, size, static_cast<off_t>(pos_));
    // Retries only on EINTR; a short count or end of file is returned as is.
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool InFileStream::FillWindow() {
  if (!window_) window_ = std::make_unique<uint8_t[]>(kWindowSize);
  windowLength_ = 0;
  const ssize_t n = ReadAt(window_.get(), kWindowSize);
  // On 0 or an error windowLength_ stays 0, so Read's window test fails and no stale bytes are
  // served.
  if (n <= 0) return false;
  windowStart_ = pos_;
  windowLength_ = static_cast<uint32_t>(n);
  return true;
}

HRESULT InFileStream::Read(void* data, uint32_t size, uint32_t* processed) {
  return Guarded([&]() -> HRESULT {
    if (processed) *processed = 0;
    // A zero-size read, or one at or past the end, reports 0 bytes with S_OK.
    if (size == 0 || pos_ >= size_) return S_OK;
    auto* out = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    const auto fromWindow = [&] {
      const uint64_t offset = pos_ - windowStart_;
      // fromWindow is called only with pos_ inside the window, so offset is below windowLength_
      // and the subtraction cannot wrap.
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(size - done, windowLength_ - offset));
      std::memcpy(out + done, window_.get() + offset, n);
      pos_ += n;
      done += n;
    };
    if (pos_ >= windowStart_ && pos_ < windowStart_ + windowLength_) fromWindow();
    // What the window did not hold: a small rest moves the window there, a large one is read
    // straight into place. A window that cannot be filled (a bad block further on) leaves it to
    // the direct read, which asks only for what is wanted.
    if (done < size && pos_ < size_) {
      // Example: with the window at [0, 16384), a 100-byte read at 16300 copies 84 bytes, then the
      // 16-byte rest refills the window at 16384 and is copied from it; a 64 KiB read there takes
      // its rest by one direct pread.
      if (size - done < kWindowSize && FillWindow()) {
        fromWindow();
      } else {
        const ssize_t n = ReadAt(out + done, size - done);
        // An error after some bytes were copied is dropped and the partial count returned with
        // S_OK; the error is reported only when nothing was read. A zero return also keeps what
        // was copied.
        if (n < 0 && done == 0) return ErrnoToHresult(errno);
        if (n > 0) {
          pos_ += static_cast<uint64_t>(n);
          done += static_cast<uint32_t>(n);
        }
      }
    }
    if (processed) *processed = done;
    return S_OK;
  });
}

HRESULT InFileStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  return Guarded([&]() -> HRESULT {
    uint64_t target;
    if (!SeekTarget(offset, origin, pos_, size_, &target)) return E_INVALIDARG;
    pos_ = target;
    if (newPosition) *newPosition = pos_;
    return S_OK;
  });
}

HRESULT InFileStream::GetSize(uint64_t* size) {
  return Guarded([&]() -> HRESULT {
    if (!size) return E_INVALIDARG;
    *size = size_;
    return S_OK;
  });
}

// Example: volumes of 100, 0 and 50 bytes get starts 0, 100 and 100 and a total of 150. An empty
// list or any volume that fails to open gives null.
ComPtr<MultiVolumeInStream> MultiVolumeInStream::Open(const std::vector<std::filesystem::path>& volumes) {
  if (volumes.empty()) return {};
  ComPtr<MultiVolumeInStream> s(new MultiVolumeInStream());
  for (const auto& v : volumes) {
    auto part = InFileStream::Open(v);
    if (!part) return {};
    uint64_t size = 0;
    part->GetSize(&size);
    s->parts_.push_back(Part{std::move(part), s->total_, size});
    s->total_ += size;
  }
  return s;
}

HRESULT MultiVolumeInStream::Read(void* data, uint32_t size, uint32_t* processed) {
  return Guarded([&]() -> HRESULT {
    if (processed) *processed = 0;
    if (size == 0 || pos_ >= total_) return S_OK;
    // The part holding pos_: the last part whose start is <= pos_.
    auto it = std::upper_bound(parts_.begin(), parts_.end(), pos_,
                               [](uint64_t p, const Part& part) { return p < part.start; });
    // upper_bound gives the first part starting after pos_; as pos_ is below total_ and the first
    // part starts at 0, stepping back lands on a part starting at or before it.
    --it;
    while (it != parts_.end() && it->size == 0) ++it;
    if (it == parts_.end()) return S_OK;
    const uint64_t inPart = pos_ - it->start;
    // A read never crosses into the next volume: at 120 in the example above it asks the last part
    // for at most 30 bytes and returns a short count; the next call continues from there.
    const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(size, it->size - inPart));
    uint64_t dummy;
    // The part's position is set before every read, since parts keep positions of their own.
    it->stream->Seek(static_cast<int64_t>(inPart), 0, &dummy);
    uint32_t got = 0;
    const HRESULT hr = it->stream->Read(data, want, &got);
    if (hr != S_OK) return hr;
    pos_ += got;
    if (processed) *processed = got;
    return S_OK;
  });
}

HRESULT MultiVolumeInStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  return Guarded([&]() -> HRESULT {
    uint64_t target;
    if (!SeekTarget(offset, origin, pos_, total_, &target)) return E_INVALIDARG;
    pos_ = target;
    if (newPosition) *newPosition = pos_;
    return S_OK;
  });
}

HRESULT MultiVolumeInStream::GetSize(uint64_t* size) {
  return Guarded([&]() -> HRESULT {
    if (!size) return E_INVALIDARG;
    *size = total_;
    return S_OK;
  });
}

ComPtr<OutFileStream> OutFileStream::Create(const std::filesystem::path& path, int* err, unsigned mode) {
  const int fd = common::CreateNewFile(path, static_cast<mode_t>(mode));
  if (fd < 0) {
    if (err) *err = errno;
    return {};
  }
  return ComPtr<OutFileStream>(new OutFileStream(fd));
}

OutFileStream::~OutFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

HRESULT OutFileStream::Write(const void* data, uint32_t size, uint32_t* processed) {
  return Guarded([&]() -> HRESULT {
    if (processed) *processed = 0;
    if (fd_ < 0) return E_FAIL;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(pos_));
      // A failed pwrite stores errno in error_, which Commit reports later, and returns how many
      // bytes got through before it.
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        if (processed) *processed = done;
        return ErrnoToHresult(errno);
      }
      done += static_cast<uint32_t>(n);
      pos_ += static_cast<uint64_t>(n);
    }
    // written_ is the highest position reached, so writes after a backward seek do not lower it;
    // seeks from the end measure from it.
    written_ = std::max(written_, pos_);
    if (processed) *processed = done;
    return S_OK;
  });
}

HRESULT OutFileStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  return Guarded([&]() -> HRESULT {
    uint64_t target;
    if (!SeekTarget(offset, origin, pos_, written_, &target)) return E_INVALIDARG;
    pos_ = target;
    if (newPosition) *newPosition = pos_;
    return S_OK;
  });
}

HRESULT OutFileStream::SetSize(uint64_t newSize) {
  return Guarded([&]() -> HRESULT {
    if (fd_ < 0) return E_FAIL;
    if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) {
      error_ = errno;
      return ErrnoToHresult(errno);
    }
    // written_ follows newSize even when the file shrinks, so seeks from the end use the new
    // length.
    written_ = newSize;
    return S_OK;
  });
}

bool OutFileStream::Commit(bool sync, int* err) {
  if (fd_ < 0) {
    if (err) *err = error_ ? error_ : EBADF;
    return false;
  }
  // fsync runs only when no error came before; EINVAL, reported by descriptors that cannot be
  // synced, is ignored.
  if (sync && error_ == 0 && ::fsync(fd_) != 0 && errno != EINVAL) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  // With fd_ at -1, later writes fail with E_FAIL, a second Commit returns false, and the
  // destructor does not close again.
  fd_ = -1;
  if (err) *err = error_;
  return error_ == 0;
}

std::string ExpandVolumePattern(const std::string& pattern, unsigned number) {
  const size_t at = pattern.find("%.3d");
  if (at == std::string::npos) return pattern;
  char digits[16];
  // Only the first "%.3d" is replaced. Numbers are zero-padded to three digits or written in full:
  // 7 gives 007, 1234 gives 1234.
  std::snprintf(digits, sizeof digits, "%03u", number);
  return pattern.substr(0, at) + digits + pattern.substr(at + 4);
}

std::vector<std::filesystem::path> ExistingVolumes(const std::string& pattern) {
  std::vector<std::filesystem::path> out;
  // Numbers run from 1 and stop at the first path that is not a regular file, or after 99999.
  for (unsigned n = 1; n < 100000; ++n) {
    const std::filesystem::path p = ExpandVolumePattern(pattern, n);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) break;
    out.push_back(p);
  }
  return out;
}

}  // namespace velmor::engine
