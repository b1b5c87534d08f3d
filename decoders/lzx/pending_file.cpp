#include "pending_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unlzx_api.h"

namespace velmor::lzx {

PendingFile::PendingFile(int fd, std::filesystem::path temporary, std::filesystem::path target)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

std::unique_ptr<PendingFile> PendingFile::Create(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return nullptr;

  std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".unlzx-%08x.part", static_cast<unsigned>(entropy()));
    std::filesystem::path temporary = folder / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return std::unique_ptr<PendingFile>(new PendingFile(fd, std::move(temporary), target));
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool PendingFile::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

int PendingFile::Commit(int64_t unixTime, bool readOnly) {
  if (unixTime != 0) {
    const struct timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(unixTime), 0}};
    ::futimens(fd_, times);  // a file system without times keeps the file all the same
  }
  if (readOnly) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) ::fchmod(fd_, st.st_mode & ~static_cast<mode_t>(0222));
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return E_EWRITE;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return E_ECREATE;
  committed_ = true;
  return E_SUCCESS;
}

}  // namespace velmor::lzx
