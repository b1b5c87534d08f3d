/*
 * Reads and replaces small user files without letting exceptions escape. ReadUserFile classifies
 * the path by its own status and its target's status, then streams the file in 64 KiB chunks up to
 * a byte limit. WriteUserFile resolves a symbolic link to its final regular-file target, refuses a
 * target that is not writable, and hands the bytes to WriteFileAtomically. Every failure becomes a
 * sentence built by Sentence that starts with the path as given. Reading and writing share no
 * state.
 */
#include "common/user_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "common/atomic_file_write.h"

namespace velmor::common {
namespace {

namespace fs = std::filesystem;

std::string Sentence(const fs::path& file, const std::string& what) { return file.string() + ": " + what; }

// The file that a write should replace: the link's final target for a symbolic link.
bool WriteTarget(const fs::path& file, fs::path* target, std::string* problem) {
  std::error_code ec;
  // symlink_status does not follow the link. On error it gives a status that is not a symlink, so
  // the path is then written as given.
  const fs::file_status linkStatus = fs::symlink_status(file, ec);
  if (!fs::is_symlink(linkStatus)) {
    *target = file;
    return true;
  }
  // canonical follows the whole link chain and fails when the final target does not exist, so a
  // dangling link is refused rather than replaced by a new regular file.
  const fs::path resolved = fs::canonical(file, ec);
  if (ec) {
    *problem = Sentence(file, "is a symbolic link to nothing; it was left as it is");
    return false;
  }
  if (!fs::is_regular_file(resolved, ec)) {
    *problem = Sentence(file, "is a symbolic link to something that is not a file; it was left as it is");
    return false;
  }
  *target = resolved;
  return true;
}

}  // namespace

UserFileRead ReadUserFile(const fs::path& file, std::uintmax_t maxBytes) noexcept {
  UserFileRead result;
  try {
    std::error_code ec;
    const fs::file_status linkStatus = fs::symlink_status(file, ec);
    // A path whose status cannot be learned is treated like a missing one: ok with no bytes and
    // existed false.
    if (ec || linkStatus.type() == fs::file_type::not_found) {
      result.ok = true;
      return result;
    }
    result.existed = true;
    const fs::file_status status = fs::status(file, ec);
    // status follows the link. A dangling link is a problem with existed true rather than a
    // missing file, so ok stays false and the caller does not replace it.
    if (fs::is_symlink(linkStatus) && (ec || status.type() == fs::file_type::not_found)) {
      result.problem = Sentence(file, "is a symbolic link to nothing");
      return result;
    }
    if (!fs::is_regular_file(status)) {
      result.problem = Sentence(file, "is not a regular file");
      return result;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      result.problem = Sentence(file, std::string("cannot be read (") + std::strerror(errno) + ")");
      return result;
    }
    // One byte beyond the limit tells a file that is longer from one that fits exactly.
    char chunk[64 * 1024];
    // With maxBytes 10, want is 11 on the first pass. An 11-byte file leaves 11 bytes and the loop
    // stops because 11 > 10, while a 10-byte file stops at end of file with exactly 10. With the
    // default limit, left stays above the chunk size, so whole chunks are read until end of file.
    while (in && result.bytes.size() <= maxBytes) {
      const std::uintmax_t left = maxBytes - result.bytes.size();
      const size_t want = left >= sizeof chunk ? sizeof chunk : static_cast<size_t>(left) + 1;
      in.read(chunk, static_cast<std::streamsize>(want));
      result.bytes.append(chunk, static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    }
    if (in.bad()) {
      result.bytes.clear();
      result.problem = Sentence(file, "cannot be read");
      return result;
    }
    // The extra byte proves the file is longer. bytes is cut back to the limit and ok stays false.
    if (result.bytes.size() > maxBytes) {
      result.bytes.resize(static_cast<size_t>(maxBytes));
      result.problem = Sentence(file, "is longer than " + std::to_string(maxBytes) + " bytes");
      return result;
    }
    result.ok = true;
  } catch (...) {
    result = UserFileRead{};
    result.problem = Sentence(file, "cannot be read");
  }
  return result;
}

bool WriteUserFile(const fs::path& file, std::string_view bytes, std::string* problem, bool makeFolders) noexcept {
  std::string ignored;
  if (!problem) problem = &ignored;
  try {
    fs::path target;
    if (!WriteTarget(file, &target, problem)) return false;
    std::error_code ec;
    // A target that does not exist, or whose existence cannot be checked, skips the permission
    // test and is created.
    if (fs::exists(target, ec) && ::access(target.c_str(), W_OK) != 0) {
      *problem = Sentence(file, "is not writable; it was left as it is");
      return false;
    }
    // Errors from create_directories are ignored here; a folder that is still missing then shows
    // up as a failed atomic write.
    if (makeFolders) fs::create_directories(target.parent_path(), ec);
    if (!WriteFileAtomically(target, bytes)) {
      *problem = Sentence(file, "could not be written (its folder is not writable or the disk is full)");
      return false;
    }
    return true;
  } catch (...) {
    *problem = Sentence(file, "could not be written");
    return false;
  }
}

}  // namespace velmor::common
