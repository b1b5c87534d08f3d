#pragma once
// One extracted file on its way to disk, through the common atomic output file: written
// under a temporary name of this process in the target's folder and moved onto the target
// only when complete, so a failed entry leaves nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "common/atomic_file_write.h"

namespace velmor::lzx {

class PendingFile {
 public:
  // Creates the target's missing parent folders and the temporary file beside the target,
  // with the permission bits mode (common::ExtractedFileMode). Null when that fails.
  static std::unique_ptr<PendingFile> Create(const std::filesystem::path& target, mode_t mode);

  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Write(std::span<const uint8_t> bytes);

  // Sets the modification time (unixTime 0: left as is) and, for readOnly, drops the write
  // permissions; then renames the file onto the target, replacing a file there. Answers a
  // WCX code: E_SUCCESS, E_EWRITE (closing failed) or E_ECREATE (the rename failed).
  int Commit(int64_t unixTime, bool readOnly);

 private:
  PendingFile(const std::filesystem::path& target, mode_t mode) : file_(target, {.mode = mode}) {}

  common::AtomicFile file_;  // removes the temporary file unless Commit succeeded
};

}  // namespace velmor::lzx
