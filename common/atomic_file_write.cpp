/*
 * Writes a file through a hidden temporary file beside its target, which is renamed over the
 * target only after a successful Commit. AtomicFile makes the temporary file with an exclusive
 * open and registers its name first, then Write appends, and Commit flushes, closes and renames
 * it. The first errno is kept in error_, and any failure before the rename removes the temporary
 * file. The helpers for naming, exclusive creation and renaming, and for reading the umask, are
 * also used on their own.
 */
#include "common/atomic_file_write.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "common/own_temp_names.h"

namespace velmor::common {
namespace {

// Keeps errno of the first failure.
void Note(int* error, int e) {
  // A failing call that left errno at 0 is recorded as EIO, so that a recorded failure is never 0.
  if (*error == 0) *error = e != 0 ? e : EIO;
}

}  // namespace

// For "/d/report.pdf" and ".part" this gives "/d/.report.pdf" followed by OwnTempTag() and
// ".part".
std::filesystem::path TempNameBeside(const std::filesystem::path& target, std::string_view ending) {
  return target.parent_path() /
         ("." + target.filename().string().substr(0, 64) + OwnTempTag() + std::string(ending));
}

int CreateNewFile(const std::filesystem::path& path, mode_t mode, bool readWrite) noexcept {
  int fd;
  do {
    // O_EXCL makes an existing name fail with EEXIST rather than be opened, and an interrupted
    // open is retried.
    fd = ::open(path.c_str(), (readWrite ? O_RDWR : O_WRONLY) | kTempFileOpenFlags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool RenameInPlace(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) noexcept {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS means the exclusive rename is not supported here, and only then do we fall
  // back to link, which also fails with EEXIST when to exists.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

mode_t CurrentUmask() noexcept {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  constexpr mode_t kUnknown = 077;
  if (fd < 0) return kUnknown;
  char text[4096];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return kUnknown;
  text[n] = '\0';
  // The leading newline anchors the match to the start of a line, and line + 7 skips "\nUmask:";
  // for "Umask:\t0022" strtoul skips the tab and reads octal 022.
  const char* line = std::strstr(text, "\nUmask:");
  if (!line) return kUnknown;
  char* end = nullptr;
  const unsigned long mask = std::strtoul(line + 7, &end, 8);
  if (end == line + 7 || mask > 0777) return kUnknown;
  return static_cast<mode_t>(mask);
}

void SyncFolder(const std::filesystem::path& folder) noexcept {
  // The parent_path of a bare file name is empty, so the current folder is synced in that case.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

AtomicFile::AtomicFile(std::filesystem::path target, const AtomicFileOptions& options) noexcept
    : target_(std::move(target)), options_(options) {
  try {
    // A name of our own is taken almost always at the first try; a few more cover the
    // improbable case of a clash with a name left by a process whose id was reused.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
      temporary_ = TempNameBeside(target_, options_.ending);
      // Registered by name before it is made, so that no signal falls between the two.
      registration_ = TTempRegistration(RegisterTempName(temporary_.string()));
      fd_ = CreateNewFile(temporary_, options_.mode, options_.readWrite);
      // Only EEXIST is worth another name; any other error ends the attempts.
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      Note(&error_, errno);
      // A failed attempt may have named a file that this object did not make, so both the name and
      // its registration are dropped, and Discard then never unlinks it.
      registration_ = TTempRegistration();
      temporary_.clear();
    }
  } catch (...) {
    // Any exception, such as one from building the path, is recorded as ENOMEM.
    Note(&error_, ENOMEM);
  }
}

AtomicFile::~AtomicFile() {
  if (!committed_) Discard();
}

bool AtomicFile::Write(std::span<const uint8_t> bytes) noexcept {
  if (fd_ < 0 || error_ != 0) {
    // Note keeps an earlier error, so EBADF appears only when the file was never opened.
    Note(&error_, EBADF);
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Note(&error_, errno);
      return false;
    }
    // A write that accepts no bytes would otherwise loop forever.
    if (n == 0) {
      Note(&error_, ENOSPC);
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

bool AtomicFile::Write(std::string_view bytes) noexcept {
  return Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool AtomicFile::Commit() noexcept {
  if (committed_) return true;
  if (fd_ < 0 || error_ != 0) {
    Note(&error_, EBADF);
    Discard();
    return false;
  }
  if (options_.sync != SyncPolicy::None && ::fsync(fd_) != 0) Note(&error_, errno);
  if (::close(fd_) != 0 && error_ == 0) Note(&error_, errno);
  fd_ = -1;
  // The rename runs only when the flush and the close both succeeded.
  if (error_ == 0 && !RenameInPlace(temporary_, target_, options_.replace)) Note(&error_, errno);
  if (error_ != 0) {
    Discard();
    return false;
  }
  committed_ = true;
  // The temporary name has become the target, so it must no longer be removed on a signal.
  registration_ = TTempRegistration();
  if (options_.sync == SyncPolicy::FileAndFolder) SyncFolder(target_.parent_path());
  return true;
}

void AtomicFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // The committed_ check keeps the unlink away from a name that now belongs to the target.
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
  registration_ = TTempRegistration();
}

bool AtomicFile::Restart() noexcept {
  if (fd_ < 0) return false;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    Note(&error_, errno);
    return false;
  }
  // The earlier error is cleared so that Write and Commit work again on the emptied file.
  error_ = 0;
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) noexcept {
  AtomicFile out(file, {.mode = 0600, .sync = SyncPolicy::FileAndFolder, .ending = ".tmp"});
  if (!out.Ok()) return false;
  // The replacement keeps the old file's permissions; a new file stays private (0600).
  struct stat old {};
  // The permission bits of the old file, including setuid, setgid and sticky, replace the 0600
  // when the target already exists.
  if (::stat(file.c_str(), &old) == 0) ::fchmod(out.Descriptor(), old.st_mode & 07777);
  return out.Write(bytes) && out.Commit();
}

}  // namespace velmor::common
