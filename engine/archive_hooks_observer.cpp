/*
 * Forwards extraction events to the archive object's optional hooks, where a missing hook means a
 * no-op or a "no". The calling-thread host keeps its state on the archive itself: the current
 * item, the running byte count and the cancel flag. NoteBytesWritten feeds OutputGuardAllows, and
 * Password feeds PasswordFor, so both helpers are shared with the observer.
 */
#include "engine/archive_hooks_observer.h"

#include "engine/compression_archive.h"

namespace velmor::engine {

void ArchiveHooksObserver::Progress(uint64_t done, uint64_t total) {
  if (archive_.OnProgress) archive_.OnProgress(static_cast<int64_t>(done), static_cast<int64_t>(total));
}

bool ArchiveHooksObserver::AskPassword(std::string& password) {
  return archive_.OnPassword && archive_.OnPassword(password);
}

void ArchiveHooksObserver::DecideTarget(uint32_t index, std::string& fileName, ComPtr<ISequentialOutStream>& stream) {
  if (archive_.OnExtract) archive_.OnExtract(index, fileName, stream);
}

// Without OnExtract nothing can choose a target, so no decision is needed. With OnExtract but no
// OnExtractNeeded, every entry is put to OnExtract.
bool ArchiveHooksObserver::DecisionNeeded(const std::string& fileName, bool isFolder) const {
  if (!archive_.OnExtract) return false;
  return !archive_.OnExtractNeeded || archive_.OnExtractNeeded(fileName, isFolder);
}

bool ArchiveHooksObserver::ContinuePastOutputLimit(uint64_t written, uint64_t archiveBytes) {
  return archive_.OnOutputLimit && archive_.OnOutputLimit(written, archiveBytes);
}

// Once the observer has answered, the answer is kept: yes in OutputLimitAccepted, so later calls
// pass at once; no in StoppedByOutputLimit, so later calls fail without asking. A refusal also
// sets CancelCurrentOperation, which Cancelled then reports.
bool OutputGuardAllows(TJclCompressionArchive& archive, uint64_t written, ExtractObserver& observer) {
  if (archive.OutputLimitAccepted || !archive.Limit.Passed(written, archive.ArchiveBytes())) return true;
  if (archive.StoppedByOutputLimit) return false;  // refused already
  if (observer.ContinuePastOutputLimit(written, archive.ArchiveBytes())) {
    archive.OutputLimitAccepted = true;
    return true;
  }
  archive.StoppedByOutputLimit = true;
  archive.CancelCurrentOperation = true;
  return false;
}

bool PasswordFor(TJclCompressionArchive& archive, ExtractObserver& observer, std::string& password) {
  // The observer is asked only while the archive holds no password. An empty answer counts as a
  // refusal, and a given one is stored so later entries reuse it.
  if (archive.Password.empty()) {
    std::string typed;
    if (!observer.AskPassword(typed) || typed.empty()) return false;
    archive.Password = typed;
  }
  password = archive.Password;
  return true;
}

bool CallingThreadHost::Cancelled() { return archive_.CancelCurrentOperation; }

// The total is kept so that each SetCompleted reports done against it.
void CallingThreadHost::SetTotal(uint64_t total) {
  total_ = total;
  observer_.Progress(0, total);
}

void CallingThreadHost::SetCompleted(uint64_t done) { observer_.Progress(done, total_); }

void CallingThreadHost::EntryBegun(uint32_t index) { archive_.CurrentItemIndex = static_cast<int>(index); }

// The count accumulates on the archive, so the limit is judged on everything written so far, not
// on this call's bytes.
bool CallingThreadHost::NoteBytesWritten(uint64_t bytes) {
  archive_.bytesWritten_ += bytes;
  return OutputGuardAllows(archive_, archive_.bytesWritten_, observer_);
}

void CallingThreadHost::NoteEntryResult(int32_t opRes) { archive_.NoteEntryResult(opRes); }

CallFailure& CallingThreadHost::Failure() { return archive_.LibraryCallFailure; }

}  // namespace velmor::engine
