#pragma once
// Where extracted entries land. Stored paths and the folders on the way go through the common
// extraction root (common/extraction_root.h). A file is written through the common atomic
// output file: under a temporary name of this process in its own folder, renamed over its
// target only once it is complete and checked, so a failed entry leaves nothing behind.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "common/atomic_file_write.h"
#include "decoders/ace/member_decoder.h"

namespace velmor::ace {

// A file being extracted, under a temporary name beside its target.
class PartFile : public OutputSink {
 public:
  // nullptr when the temporary file cannot be created (errno tells why). mode: the file's
  // permission bits (common::ExtractedFileMode).
  static std::unique_ptr<PartFile> Create(const std::filesystem::path& target, mode_t mode);
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // A write the disk refuses is remembered (WriteError) and the rest of the file dropped, so
  // that decoding goes on and the entry can be reported on its own.
  void Write(std::span<const uint8_t> bytes) override;
  // errno of the first refused write, 0 when none.
  int WriteError() const { return writeError_; }
  // Starts the file again (a retry with another password).
  void Restart();
  // Sets the time (MS-DOS format, local time), renames the file over its target and
  // applies the read-only attribute. False when that fails or a write failed; the part file
  // is gone then.
  bool Commit(uint32_t dosTime, bool readOnly);

 private:
  PartFile(const std::filesystem::path& target, mode_t mode) : file_(target, {.mode = mode}) {}
  common::AtomicFile file_;
  int writeError_ = 0;
};

// Discards what it is given (decoding for a test, or to carry a solid archive's
// dictionary past an entry that is not extracted).
class NullSink : public OutputSink {
 public:
  void Write(std::span<const uint8_t>) override {}
};

}  // namespace velmor::ace
