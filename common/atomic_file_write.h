#pragma once
// Writing a file so that a failure never leaves it half written: the bytes go to a temporary
// file beside the target (same folder, so the rename stays on one file system), and the
// temporary file is renamed over the target only once it is complete. Everything Velmor writes
// this way goes through here: extracted entries (the engine and the three decoder libraries),
// new archives and the settings file.
//
// The temporary name is hidden, carries this process's id (own_temp_names.h), and is
// registered for removal on SIGINT, SIGTERM and SIGHUP before the file is made
// (temp_registry.h). Leftovers of a killed process are therefore recognisable and removed by
// the next run, and never those of a process that still runs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/types.h>

#include "common/temp_registry.h"

namespace velmor::common {

// The flags every temporary output file is opened with: a new file only (never an existing
// one, and never through a symbolic link planted under the temporary name), not inherited by
// child processes.
inline constexpr int kTempFileOpenFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// What reaches the disk around the rename: None for extracted entries (a crash loses at most
// the files being written, and extracting can be repeated); File flushes the data before the
// rename; FileAndFolder also flushes the folder after it, so that the new name survives a
// crash (new archives, the settings file).
enum class SyncPolicy { None, File, FileAndFolder };

struct AtomicFileOptions {
  mode_t mode = 0666;                  // permission bits of the new file, less the umask
  SyncPolicy sync = SyncPolicy::None;
  bool replace = true;                 // false: Commit never replaces an existing target (EEXIST)
  bool readWrite = false;              // open for reading too (a writer that seeks back and reads)
  std::string_view ending = ".part";   // ".part" while extracting, ".tmp" for archives and settings
};

// The temporary name for target: "." + its file name (cut to 64 bytes) + OwnTempTag() +
// ending, in target's folder.
std::filesystem::path TempNameBeside(const std::filesystem::path& target, std::string_view ending = ".part");

// Creates a new file at path with kTempFileOpenFlags (O_RDWR or O_WRONLY) and mode. Returns
// the descriptor, or -1 with errno set.
int CreateNewFile(const std::filesystem::path& path, mode_t mode, bool readWrite = false) noexcept;

// Renames from over to; with replace false only when nothing exists at to (EEXIST otherwise).
// File systems without an exclusive rename get a hard link and the removal of the old name,
// which is just as exclusive. False with errno set on failure.
bool RenameInPlace(const std::filesystem::path& from, const std::filesystem::path& to, bool replace) noexcept;

// The process's file mode creation mask, read without changing it (umask(2) would, for every
// thread at once); 077 when it cannot be read, so that what is made with it stays this user's.
mode_t CurrentUmask() noexcept;

// The permission bits of a file extracted from an archive: the bits stored for it (0666 when
// the archive stores none) less the user's umask, as tar gives them to a user who is not root,
// and never the set-user-id, set-group-id or sticky bit. A world-writable entry therefore
// stays world-writable only where the umask allows it. The engine and every decoder make
// their files with this mode; the umask is read once, when an extraction begins.
constexpr mode_t ExtractedFileMode(std::optional<uint32_t> stored, mode_t umask) noexcept {
  return static_cast<mode_t>(stored.value_or(0666) & 0777) & ~umask & 0777;
}

// Makes a rename in folder durable. Errors are ignored: the rename itself has happened.
void SyncFolder(const std::filesystem::path& folder) noexcept;

// One file on its way to its target. Nothing in here throws.
class AtomicFile {
 public:
  // Makes the temporary file beside target. When that fails, Ok() is false and Error() tells
  // why (errno).
  AtomicFile(std::filesystem::path target, const AtomicFileOptions& options) noexcept;
  ~AtomicFile();  // discards the temporary file unless Commit succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Ok() const { return fd_ >= 0 || committed_; }
  // errno of the first failure (creating, writing, closing or renaming), 0 when none.
  int Error() const { return error_; }
  // The open descriptor (for timestamps, permissions, positioned writes), -1 once closed.
  int Descriptor() const { return fd_; }
  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& Temporary() const { return temporary_; }

  // Appends bytes; a short write is continued, EINTR retried. False (and Error()) when the
  // disk refuses them; the file is then no longer committed.
  bool Write(std::span<const uint8_t> bytes) noexcept;
  bool Write(std::string_view bytes) noexcept;

  // Flushes as the sync policy says, closes, and renames the file over the target. False
  // (and Error()) when any of that fails or a write failed before; the temporary file is gone
  // then and the target untouched.
  bool Commit() noexcept;
  // Closes and removes the temporary file now. Commit after Discard fails.
  void Discard() noexcept;
  // Starts the file again from empty (a retry of the same entry). False when that fails.
  bool Restart() noexcept;

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  AtomicFileOptions options_;
  TTempRegistration registration_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
};

// True when the file now holds exactly these bytes (written through AtomicFile, synced with
// its folder, keeping the old file's permissions). On failure the old file is untouched and no
// temporary file is left behind. Never throws.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) noexcept;

}  // namespace velmor::common
