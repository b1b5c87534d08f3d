/*
 * Implements AtomicOutputFile over common::AtomicFile. Writes go straight to the temporary file,
 * each failure becomes DecodeError(Io) with the system's error text, and Commit applies the time
 * and read-only state through the open descriptor before the final rename.
 */
#include "output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "decode_error.h"
#include "file_time.h"

namespace velmor::egg {

namespace {

[[noreturn]] void ThrowIo(const std::string& what, int error) {
  throw DecodeError(Outcome::Io, what + ": " + std::strerror(error));
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target, const OutputFileMode& mode)
    : target_(std::move(target)), mode_(mode), file_(target_, {.mode = mode_.permissions}) {
  if (!file_.Ok()) ThrowIo("cannot create a file in " + target_.parent_path().string(), file_.Error());
}

void AtomicOutputFile::Write(std::span<const uint8_t> data) {
  if (!file_.Write(data)) ThrowIo("cannot write " + target_.string(), file_.Error());
}

void AtomicOutputFile::Commit(int64_t fileTime) {
  const int fd = file_.Descriptor();
  // A fileTime of 0 or less leaves the time the file was written with.
  if (fileTime > 0) {
    const struct timespec modified = FileTimeToTimespec(fileTime);
    // UTIME_OMIT leaves the access time as it is, so only the modification time changes.
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    ::futimens(fd, times);  // a time that cannot be set does not fail the entry
  }
  if (mode_.readOnly) {
    struct stat st {};
    // Masking with 0555 clears every write bit and keeps the read and execute bits.
    if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & 0555);
  }
  if (!file_.Commit()) ThrowIo("cannot finish " + target_.string(), file_.Error());
}

}  // namespace velmor::egg
