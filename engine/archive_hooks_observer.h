#pragma once
// The observer behind the archive object's own hooks (OnProgress, OnPassword, OnExtract,
// OnOutputLimit), for the callers that install those instead of passing an observer, and the
// host that runs an extraction's callbacks on the calling thread with one reader.
#include "engine/extract_host.h"
#include "engine/extract_request.h"

namespace velmor::engine {

class TJclCompressionArchive;

class ArchiveHooksObserver final : public ExtractObserver {
 public:
  explicit ArchiveHooksObserver(TJclCompressionArchive& archive) : archive_(archive) {}
  void Progress(uint64_t done, uint64_t total) override;
  bool AskPassword(std::string& password) override;
  void DecideTarget(uint32_t index, std::string& fileName, ComPtr<ISequentialOutStream>& stream) override;
  bool DecisionNeeded(const std::string& fileName, bool isFolder) const override;
  bool ContinuePastOutputLimit(uint64_t written, uint64_t archiveBytes) override;

 private:
  TJclCompressionArchive& archive_;
};

// The output guard's decision once written bytes are known: true goes on. Asks the observer
// at most once per extraction; a refusal stops the extraction (StoppedByOutputLimit).
bool OutputGuardAllows(TJclCompressionArchive& archive, uint64_t written, ExtractObserver& observer);

// The password to hand the library: the archive's, or one the observer gives (then kept).
bool PasswordFor(TJclCompressionArchive& archive, ExtractObserver& observer, std::string& password);

class CallingThreadHost final : public ExtractHost {
 public:
  CallingThreadHost(TJclCompressionArchive& archive, ExtractObserver& observer)
      : archive_(archive), observer_(observer) {}
  bool Cancelled() override;
  void SetTotal(uint64_t total) override;
  void SetCompleted(uint64_t done) override;
  bool Password(std::string& password) override { return PasswordFor(archive_, observer_, password); }
  void EntryBegun(uint32_t index) override;
  void DecideTarget(uint32_t index, std::string& fileName, ComPtr<ISequentialOutStream>& stream) override {
    observer_.DecideTarget(index, fileName, stream);
  }
  bool NoteBytesWritten(uint64_t bytes) override;
  void NoteEntryResult(int32_t opRes) override;
  CallFailure& Failure() override;

 private:
  TJclCompressionArchive& archive_;
  ExtractObserver& observer_;
  uint64_t total_ = 0;
};

}  // namespace velmor::engine
