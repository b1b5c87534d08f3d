#pragma once
// The stream one entry's data goes to during an extraction. It writes to the entry's
// temporary file (an AtomicFile), never more than the size the archive declares for the entry, and counts
// what it writes against the archive's output guard. A write the disk refuses, or data past
// the declared size, is remembered and the rest of the entry's data is accepted and dropped,
// so that the format library goes on with the following entries instead of giving up on the
// whole extraction.
#include <cstdint>
#include <optional>

#include <memory>

#include "common/atomic_file_write.h"
#include "engine/com_object.h"

namespace velmor::engine {

class ExtractHost;

class EntryOutStream final : public ComObject<EntryOutStream, ISequentialOutStream> {
 public:
  // declaredSize: the most that is written (none: no cap).
  EntryOutStream(std::shared_ptr<common::AtomicFile> file, std::optional<uint64_t> declaredSize, ExtractHost& host)
      : file_(std::move(file)), declaredSize_(declaredSize), host_(host) {}

  // Always takes the whole buffer, except when the output guard stops the extraction (E_ABORT).
  HRESULT Write(const void* data, uint32_t size, uint32_t* processed) override;

  // The errno of the first write the disk refused (0 when none).
  int WriteError() const { return writeError_; }
  // True when the entry's data went past its declared size.
  bool Overflowed() const { return overflowed_; }

 private:
  friend class ComObject<EntryOutStream, ISequentialOutStream>;
  ~EntryOutStream() override = default;

  std::shared_ptr<common::AtomicFile> file_;
  std::optional<uint64_t> declaredSize_;
  ExtractHost& host_;
  uint64_t written_ = 0;
  int writeError_ = 0;
  bool overflowed_ = false;
};

// True for the errors that mean the disk (or the quota) is full.
bool IsDiskFullError(int err);

}  // namespace velmor::engine
