/*
 * Writes a new archive into one file or, when volumeSize is nonzero, into volume files of
 * volumeSize bytes each, all under temporary names beside their final names. One logical position
 * pos_ and length length_ span every part, and writes map pos_ to a part and an offset, creating
 * parts on demand. A successful run calls Finish (flush and close) and then Install (rename onto
 * the final names). Otherwise Discard or the destructor removes the temporaries.
 */
#include "engine/archive_out_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "common/atomic_file_write.h"
#include "common/own_temp_names.h"
#include "engine/file_streams.h"

namespace velmor::engine {
namespace {

// Disk full and quota errors become E_DISKFULL. Any other errno is wrapped as a Win32-facility
// HRESULT, so EACCES 13 becomes 0x8007000D.
HRESULT FromErrno(int e) {
  if (e == ENOSPC || e == EDQUOT) return E_DISKFULL;
  return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(e) & 0xFFFF));
}

// The temporary name of a part: hidden, beside it, carrying this process's id.
std::string TempNameFor(const std::string& final) { return common::TempNameBeside(final, ".tmp").string(); }

}  // namespace

ArchiveOutStream::ArchiveOutStream(std::string target, uint64_t volumeSize, unsigned mode)
    : target_(std::move(target)), volumeSize_(volumeSize), mode_(mode) {}

ArchiveOutStream::~ArchiveOutStream() {
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
  if (!finished_) Discard();
}

// Parts are created in order up to index, so asking for index 2 first creates volumes 1, 2 and 3.
// Stale temporaries are swept only when the first part is made.
bool ArchiveOutStream::EnsurePart(size_t index) {
  while (fds_.size() <= index) {
    std::string final =
        volumeSize_ > 0 ? ExpandVolumePattern(target_, static_cast<unsigned>(fds_.size() + 1)) : target_;
    // Leftovers of a killed write into the same folder go first (never a running one's).
    if (fds_.empty()) common::RemoveStaleTempFiles(std::filesystem::path(final).parent_path());
    std::string temp = TempNameFor(final);
    // Room first, so that a new part's file is never left untracked when memory runs out.
    fds_.reserve(fds_.size() + 1);
    temps_.reserve(temps_.size() + 1);
    finals_.reserve(finals_.size() + 1);
    registrations_.reserve(registrations_.size() + 1);
    // Registered by name before it is made, so that no signal falls between the two.
    registrations_.emplace_back(common::RegisterTempName(temp));
    const int fd = common::CreateNewFile(temp, static_cast<mode_t>(mode_), /*readWrite=*/true);
    // The registration is dropped again and errno is kept in error_ for the caller's HRESULT.
    if (fd < 0) {
      error_ = errno;
      registrations_.pop_back();
      return false;
    }
    fds_.push_back(fd);
    temps_.push_back(std::move(temp));
    finals_.push_back(std::move(final));
  }
  return true;
}

HRESULT ArchiveOutStream::Write(const void* data, uint32_t size, uint32_t* processed) {
  if (processed) *processed = 0;
  return Guarded([&] { return WritePart(data, size, processed); }, &failure_);
}

HRESULT ArchiveOutStream::WritePart(const void* data, uint32_t size, uint32_t* processed) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  while (done < size) {
    // With volumeSize 100 and pos_ 250, the target is part 2 at offset 50 with 50 bytes of room.
    // An 80-byte write puts 50 bytes there and loops to put 30 into part 3 at offset 0.
    const size_t part = volumeSize_ > 0 ? static_cast<size_t>(pos_ / volumeSize_) : 0;
    const uint64_t inPart = volumeSize_ > 0 ? pos_ % volumeSize_ : pos_;
    const uint64_t room = volumeSize_ > 0 ? volumeSize_ - inPart : UINT64_MAX;
    if (!EnsurePart(part)) return FromErrno(error_);
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size - done, room));
    // pwrite at the mapped offset leaves the descriptor's own position unused, so Seek needs only
    // to move pos_. A short write loops for the rest.
    const ssize_t n = ::pwrite(fds_[part], p + done, chunk, static_cast<off_t>(inPart));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      if (processed) *processed = done;
      return FromErrno(error_);
    }
    done += static_cast<uint32_t>(n);
    pos_ += static_cast<uint64_t>(n);
    // length_ holds the furthest byte written, which end-relative seeks and Resize depend on.
    length_ = std::max(length_, pos_);
    StartWriteback(part, static_cast<uint64_t>(n));
  }
  if (processed) *processed = done;
  return S_OK;
}

void ArchiveOutStream::StartWriteback(size_t part, uint64_t written) {
  constexpr uint64_t kWritebackStep = 8ull << 20;
  sinceWriteback_ += written;
  // The counter spans all parts. After each 8 MiB it is reset and writeback of the part just
  // written is started.
  if (sinceWriteback_ < kWritebackStep) return;
  sinceWriteback_ = 0;
  // Only a hint: the flush in Finish is what makes the archive durable.
  ::sync_file_range(fds_[part], 0, 0, SYNC_FILE_RANGE_WRITE);
}

HRESULT ArchiveOutStream::Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) {
  return Guarded(
      [&] {
        if (!SeekTarget(offset, origin, pos_, length_, &pos_)) return E_INVALIDARG;
        if (newPosition) *newPosition = pos_;
        return S_OK;
      },
      &failure_);
}

HRESULT ArchiveOutStream::SetSize(uint64_t newSize) {
  return Guarded([&] { return Resize(newSize); }, &failure_);
}

HRESULT ArchiveOutStream::Resize(uint64_t newSize) {
  if (volumeSize_ > 0) {
    // Only trimming the last volume is needed by the handlers; growing happens by writing.
    const size_t last = newSize == 0 ? 0 : static_cast<size_t>((newSize - 1) / volumeSize_);
    if (!EnsurePart(last)) return FromErrno(error_);
    const uint64_t inLast = newSize - static_cast<uint64_t>(last) * volumeSize_;
    if (::ftruncate(fds_[last], static_cast<off_t>(inLast)) != 0) return FromErrno(errno);
  } else {
    if (!EnsurePart(0)) return FromErrno(error_);
    if (::ftruncate(fds_[0], static_cast<off_t>(newSize)) != 0) return FromErrno(errno);
  }
  length_ = newSize;
  return S_OK;
}

bool ArchiveOutStream::Finish(std::string* error) {
  // An archive with nothing written still gets its empty first part, so Install has a file to
  // place.
  if (fds_.empty() && !EnsurePart(0)) {
    if (error) *error = std::strerror(error_);
    return false;
  }
  // An earlier write error already fails the result. Each descriptor is set to -1 so that it is
  // not closed a second time.
  bool ok = error_ == 0;
  for (int& fd : fds_) {
    if (fd < 0) continue;
    if (::fsync(fd) != 0 && ok) {
      error_ = errno;
      ok = false;
    }
    if (::close(fd) != 0 && ok) {
      error_ = errno;
      ok = false;
    }
    fd = -1;
  }
  if (!ok && error) *error = std::strerror(error_);
  return ok;
}

bool ArchiveOutStream::Install(std::string* error) {
  for (size_t i = 0; i < temps_.size(); ++i) {
    // Parts are renamed in order. With neverReplace_, an existing final name makes the rename
    // fail.
    const bool placed = common::RenameInPlace(temps_[i], finals_[i], /*replace=*/!neverReplace_);
    if (!placed) {
      const int e = errno;
      if (neverReplace_) {
        // The parts placed so far are ours alone: no half set stays behind.
        for (size_t j = 0; j < i; ++j) ::unlink(finals_[j].c_str());
      }
      if (error) *error = finals_[i] + ": " + std::strerror(e);
      return false;
    }
  }
  // Syncing the folder makes the renames durable, and finished_ stops the destructor from removing
  // anything.
  if (!finals_.empty()) common::SyncFolder(std::filesystem::path(finals_[0]).parent_path());
  finished_ = true;
  return true;
}

void ArchiveOutStream::Discard() {
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  for (const auto& t : temps_) ::unlink(t.c_str());
  // Marked finished so that a later destructor does not discard a second time.
  finished_ = true;
}

}  // namespace velmor::engine
