#pragma once
// An extraction as values: what to extract (ExtractRequest), who answers its questions and sees
// its progress (ExtractObserver), and what became of each entry (ExtractReport).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/com_ptr.h"
#include "engine/compression_item.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

struct ExtractRequest {
  // The entries to extract, by engine index; every entry when all is set.
  std::vector<uint32_t> indices;
  bool all = false;
  // The destination folder (unused when testing).
  std::string destination;
  bool keepPaths = true;
  // Decode without writing anything.
  bool testOnly = false;
  // Readers working at once: 0 lets the engine choose (see ChooseWorkerCount); more than one is
  // used only for archives whose entries can be read independently.
  unsigned workers = 0;
};

// Every call comes on the thread that runs the extraction, one at a time, whatever number of
// readers work at once; none may throw into the engine (the engine catches and fails the entry).
class ExtractObserver {
 public:
  virtual ~ExtractObserver() = default;
  // Bytes decoded so far of total, summed over all readers.
  virtual void Progress(uint64_t /*done*/, uint64_t /*total*/) {}
  // The library needs a password and none is set: false declines (the extraction stops).
  virtual bool AskPassword(std::string& /*password*/) { return false; }
  // Before an entry's data is written to fileName (inside the destination): the name may be
  // changed, a stream put in place of the file, the entry's outcome set to osSkip, or the
  // archive's CancelCurrentOperation set.
  virtual void DecideTarget(uint32_t /*index*/, std::string& /*fileName*/,
                            ComPtr<ISequentialOutStream>& /*stream*/) {}
  // Whether DecideTarget could change anything for this entry: false lets the engine skip the
  // question, which with several readers is a trip to the extraction's thread and back for
  // every entry. Unlike every other call, this one comes on the readers' threads, possibly at
  // once, so it may look only at its arguments and the disk.
  virtual bool DecisionNeeded(const std::string& /*fileName*/, bool /*isFolder*/) const { return true; }
  // The bytes written passed the output guard: true goes on.
  virtual bool ContinuePastOutputLimit(uint64_t /*written*/, uint64_t /*archiveBytes*/) { return false; }
};

// What an extraction did, compact: one outcome byte per entry of the archive (engine order);
// entries not asked for stay osNoOperation. Paths are made from the entries when shown.
struct ExtractReport {
  std::vector<TJclCompressionOperationSuccess> outcomes;
  unsigned workers = 1;         // readers that worked at once
  bool cancelled = false;       // stopped (by the person, a declined password or the guard)
  bool stoppedByOutputLimit = false;
  size_t Count(TJclCompressionOperationSuccess outcome) const;
  size_t Failed() const;
};

}  // namespace velmor::engine
