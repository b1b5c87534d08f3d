/*
 * Writes one extracted file through an atomic temporary file and gives it the entry's MS-DOS time
 * and read-only attribute when it is kept. Create opens the temporary file, Write feeds it while
 * remembering the first refused write, Restart empties it for another attempt, and Commit either
 * discards it after a failed write or stamps and renames it over the target.
 */
#include "decoders/ace/extraction_target.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <sys/stat.h>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

// Reads the MS-DOS bit fields as local time: years since 1980 in bits 25-31, month 21-24, day
// 16-20, hour 11-15, minute 5-10, and seconds halved in 0-4.
timespec DosTimeToTimespec(uint32_t dos) {
  std::tm tm{};
  tm.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
  tm.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((dos >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(dos & 0x1F) * 2;
  tm.tm_isdst = -1;
  timespec ts{};
  if (tm.tm_mon < 0 || tm.tm_mday == 0) {
    ts.tv_nsec = UTIME_OMIT;  // not a valid date: keep the time of writing
    return ts;
  }
  const time_t t = std::mktime(&tm);
  if (t == static_cast<time_t>(-1)) ts.tv_nsec = UTIME_OMIT;
  else ts.tv_sec = t;
  return ts;
}

}  // namespace

std::unique_ptr<PartFile> PartFile::Create(const std::filesystem::path& target, mode_t mode) {
  std::unique_ptr<PartFile> part(new PartFile(target, mode));
  if (!part->file_.Ok()) {
    errno = part->file_.Error();
    return nullptr;
  }
  return part;
}

void PartFile::Write(std::span<const uint8_t> bytes) {
  // Once a write has failed, later writes are skipped, so the errno kept is that of the first
  // refusal.
  if (writeError_ == 0 && !file_.Write(bytes)) writeError_ = file_.Error();
}

void PartFile::Restart() {
  writeError_ = 0;
  if (!file_.Restart()) {
    throw AceError(AceFailure::WriteError, std::string("cannot rewrite: ") + std::strerror(file_.Error()));
  }
}

bool PartFile::Commit(uint32_t dosTime, bool readOnly) {
  if (writeError_ != 0) {
    file_.Discard();
    return false;
  }
  const int fd = file_.Descriptor();
  const timespec times[2] = {{0, UTIME_OMIT}, DosTimeToTimespec(dosTime)};
  ::futimens(fd, times);
  struct stat st {};
  if (readOnly && ::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & 07555);
  if (file_.Commit()) return true;
  writeError_ = file_.Error();
  return false;
}

}  // namespace velmor::ace
