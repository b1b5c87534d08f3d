#pragma once
// A file written through the common atomic output file (under a temporary name of this
// process in its target's folder) and renamed over the target only by Commit: a failed or
// abandoned entry leaves nothing behind.
#include <cstdint>
#include <filesystem>
#include <optional>

#include <sys/types.h>

#include "block_decoder.h"
#include "common/atomic_file_write.h"

namespace velmor::egg {

struct OutputFileMode {
  bool readOnly = false;
  mode_t permissions = 0600;  // what the file is made with (common::ExtractedFileMode)
};

class AtomicOutputFile final : public OutputSink {
 public:
  // Throws DecodeError(Io) when the temporary file cannot be created.
  AtomicOutputFile(std::filesystem::path target, const OutputFileMode& mode);
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  void Write(std::span<const uint8_t> data) override;
  // Sets the modification time and permissions, then renames over the target.
  void Commit(int64_t fileTime);

 private:
  std::filesystem::path target_;
  OutputFileMode mode_;
  common::AtomicFile file_;
};

}  // namespace velmor::egg
