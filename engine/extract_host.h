#pragma once
// What one reader's extract callback needs from the extraction it is part of: the stop flag,
// progress, the password, the duplicate decision, the output guard and the place to keep a
// failure. With one reader the host answers on the same thread; with several, each reader's
// host hands questions to the thread that runs the extraction and waits for the answer.
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "engine/com_guard.h"
#include "engine/com_ptr.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

class ExtractHost {
 public:
  virtual ~ExtractHost() = default;
  virtual bool Cancelled() = 0;
  virtual void SetTotal(uint64_t total) = 0;
  virtual void SetCompleted(uint64_t done) = 0;
  // The password to hand the library (asked when none is set); false declines.
  virtual bool Password(std::string& password) = 0;
  virtual void EntryBegun(uint32_t index) = 0;
  virtual void DecideTarget(uint32_t index, std::string& fileName, ComPtr<ISequentialOutStream>& stream) = 0;
  // Counts bytes written; false when the extraction must stop (the output guard was refused).
  virtual bool NoteBytesWritten(uint64_t bytes) = 0;
  // A per-entry result that may speak of the archive as a whole.
  virtual void NoteEntryResult(int32_t opRes) = 0;
  // Where this reader's callbacks keep the first exception they caught.
  virtual CallFailure& Failure() = 0;
  // Taking a failed entry's folders away holds it exclusively, as does making folders; a
  // reader holds it shared from finding its folders checked until its temporary file exists in
  // them, so that no reader removes a folder another is about to write into, while readers
  // whose folders are known create their files at once. Null with one reader.
  virtual std::shared_mutex* FolderLock() { return nullptr; }
  // Changes whenever a reader removed folders: a reader's record of checked folders is stale then.
  virtual uint64_t FolderGeneration() { return 0; }
  virtual void NoteFoldersRemoved() {}
};

}  // namespace velmor::engine
