#include "decoders/ace/extraction_target.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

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

common::PathVerdict ExtractionFolder::Resolve(std::string_view stored, bool flatten, std::filesystem::path* target) const {
  std::string relative;
  const common::PathVerdict verdict = common::SplitEntryPath(stored, &relative);
  if (verdict != common::PathVerdict::Ok) return verdict;
  if (flatten) {
    const size_t slash = relative.find_last_of('/');
    if (slash != std::string::npos) relative = relative.substr(slash + 1);
  }
  return common::ResolveEntryTarget(root_, relative, target);
}

bool ExtractionFolder::PrepareParents(const std::filesystem::path& target) {
  if (common::CheckNoSymlinkOnTheWay(root_, target) != common::PathVerdict::Ok) return false;
  return made_.Create(root_, target.parent_path());
}

bool ExtractionFolder::MakeFolder(const std::filesystem::path& target) {
  if (common::CheckNoSymlinkOnTheWay(root_, target / "x") != common::PathVerdict::Ok) return false;
  return made_.Create(root_, target);
}

std::unique_ptr<PartFile> PartFile::Create(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string suffix = ".acepart-" + std::to_string(random() % 1000000000ull);
    std::filesystem::path part = target.parent_path() / ("." + target.filename().string() + suffix);
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return std::unique_ptr<PartFile>(new PartFile(fd, std::move(part), target));
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

PartFile::~PartFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(part_.c_str());
}

void PartFile::Write(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (writeError_ == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      writeError_ = errno;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void PartFile::Restart() {
  writeError_ = 0;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    throw AceError(AceFailure::WriteError, std::string("cannot rewrite: ") + std::strerror(errno));
  }
}

bool PartFile::Commit(uint32_t dosTime, bool readOnly) {
  if (writeError_ != 0) return false;
  const timespec times[2] = {{0, UTIME_OMIT}, DosTimeToTimespec(dosTime)};
  ::futimens(fd_, times);
  struct stat st {};
  if (readOnly && ::fstat(fd_, &st) == 0) ::fchmod(fd_, st.st_mode & 07555);
  const bool closed = ::close(fd_) == 0;
  if (!closed) writeError_ = errno;
  fd_ = -1;
  if (!closed) return false;
  if (::rename(part_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace velmor::ace
