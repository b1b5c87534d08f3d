#pragma once
// Where the library writes a new archive: one file, or numbered volumes of a fixed size
// (N.001.ext, N.002.ext, ...). Every part is written under a temporary name beside its
// target; only Install puts the parts in place, so a failed or cancelled write never leaves
// a partial archive where a good one stood, nor a truncated file under the archive's name.
#include <string>
#include <vector>

#include "common/temp_registry.h"
#include "engine/com_object.h"

namespace velmor::engine {

class ArchiveOutStream final : public ComObject<ArchiveOutStream, IOutStream> {
 public:
  // target is a file name, or a pattern with "%.3d" when volumeSize > 0. mode gives the new
  // files' permission bits.
  ArchiveOutStream(std::string target, uint64_t volumeSize, unsigned mode);

  HRESULT Write(const void* data, uint32_t size, uint32_t* processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override;
  HRESULT SetSize(uint64_t newSize) override;

  // Flushes and closes every part; false (with a message) when anything failed.
  bool Finish(std::string* error);
  // Renames every finished part over its target; false (with a message) on failure.
  bool Install(std::string* error);
  // Makes Install refuse to replace any existing file: a part whose name is taken fails the
  // install, and the parts already put in place are removed again.
  void NeverReplace() { neverReplace_ = true; }
  // Removes every temporary part.
  void Discard();
  // Leaves the finished temporary parts for the caller to move.
  void KeepTemporary() { finished_ = true; }

  const std::vector<std::string>& TempNames() const { return temps_; }
  const std::vector<std::string>& FinalNames() const { return finals_; }
  // The errno of the first write failure (a full disk: ENOSPC), 0 when none.
  int WriteError() const { return error_; }
  // The first exception a call from the library ran into (memory ran out), if any.
  const CallFailure& Failure() const { return failure_; }

 private:
  friend class ComObject<ArchiveOutStream, IOutStream>;
  ~ArchiveOutStream() override;
  // The bodies of Write and SetSize, which guard them.
  HRESULT WritePart(const void* data, uint32_t size, uint32_t* processed);
  HRESULT Resize(uint64_t newSize);
  bool EnsurePart(size_t index);
  // Starts writing the part's dirty pages to disk every few MiB, so that the flush before
  // the archive is put in place finds little left to do.
  void StartWriteback(size_t part, uint64_t written);

  std::string target_;
  uint64_t volumeSize_;
  unsigned mode_;
  std::vector<int> fds_;
  std::vector<std::string> temps_;
  std::vector<std::string> finals_;
  // The parts' temporary files, removed on a signal while they exist under their names.
  std::vector<common::TTempRegistration> registrations_;
  uint64_t pos_ = 0;
  uint64_t length_ = 0;
  int error_ = 0;
  bool finished_ = false;
  bool neverReplace_ = false;
  uint64_t sinceWriteback_ = 0;
  CallFailure failure_;
};

}  // namespace velmor::engine
