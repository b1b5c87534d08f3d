#pragma once
// One extracted file on its way to disk: written under a temporary name in the target's
// folder and moved onto the target only when complete, so a failed entry leaves nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace velmor::lzx {

class PendingFile {
 public:
  // Creates the target's missing parent folders and the temporary file beside the target.
  // Null when that fails.
  static std::unique_ptr<PendingFile> Create(const std::filesystem::path& target);

  ~PendingFile();  // removes the temporary file unless Commit succeeded
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool Write(std::span<const uint8_t> bytes);

  // Sets the modification time (unixTime 0: left as is) and, for readOnly, drops the write
  // permissions; then renames the file onto the target, replacing a file there. Answers a
  // WCX code: E_SUCCESS, E_EWRITE (closing failed) or E_ECREATE (the rename failed).
  int Commit(int64_t unixTime, bool readOnly);

 private:
  PendingFile(int fd, std::filesystem::path temporary, std::filesystem::path target);

  int fd_;
  const std::filesystem::path temporary_;
  const std::filesystem::path target_;
  bool committed_ = false;
};

}  // namespace velmor::lzx
