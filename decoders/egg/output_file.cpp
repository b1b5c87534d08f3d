#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "decode_error.h"
#include "file_time.h"

namespace velmor::egg {

namespace {

constexpr int kNameAttempts = 100;

[[noreturn]] void ThrowIo(const std::string& what) {
  throw DecodeError(Outcome::Io, what + ": " + std::strerror(errno));
}

std::string RandomSuffix(std::mt19937_64& random) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  for (int i = 0; i < 12; ++i) s += kDigits[random() % (sizeof(kDigits) - 1)];
  return s;
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target, const OutputFileMode& mode)
    : target_(std::move(target)), mode_(mode) {
  // Regular files get 0666 (0777 with recorded execute bits) less the umask, as any new file.
  const mode_t createMode = mode_.posixMode ? static_cast<mode_t>(*mode_.posixMode & 0777) : 0666;
  std::mt19937_64 random(std::random_device{}());
  const std::filesystem::path folder = target_.parent_path();
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    temporary_ = folder / (".egg-" + RandomSuffix(random) + ".part");
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
    if (fd_ < 0 && errno != EEXIST) ThrowIo("cannot create a file in " + folder.string());
  }
  if (fd_ < 0) ThrowIo("cannot create a temporary file in " + folder.string());
}

AtomicOutputFile::~AtomicOutputFile() {
  if (!committed_) Discard();
}

void AtomicOutputFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  ::unlink(temporary_.c_str());
}

void AtomicOutputFile::Write(std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo("cannot write " + target_.string());
    }
    done += static_cast<size_t>(n);
  }
}

void AtomicOutputFile::Commit(int64_t fileTime) {
  if (fileTime > 0) {
    const struct timespec modified = FileTimeToTimespec(fileTime);
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    ::futimens(fd_, times);  // a time that cannot be set does not fail the entry
  }
  if (mode_.readOnly) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) ::fchmod(fd_, st.st_mode & 0555);
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    ThrowIo("cannot finish " + target_.string());
  }
  fd_ = -1;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowIo("cannot rename over " + target_.string());
  committed_ = true;
}

}  // namespace velmor::egg
