#pragma once
// Extraction by several readers of the same archive at once. Each worker thread has its own
// reader and extract callback and takes batches of entries until none is left; the thread
// that started the extraction answers every question (password, duplicate, output guard) one
// at a time through the observer, and reports the summed progress. A stop, a declined password
// or a refused guard ends every worker at its next callback.
#include <filesystem>
#include <vector>

#include "engine/com_ptr.h"
#include "engine/extract_request.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

class TJclCompressionArchive;

struct ParallelResult {
  HRESULT result = S_OK;  // E_ABORT when stopped, else the first failure a reader returned
  unsigned workersRun = 0;  // 0: no worker thread could be started, nothing was extracted
};

// readers: one per worker, all opened on the archive's file(s); batches: as PlanBatches makes
// them; total: the declared bytes of all entries (the progress's end).
ParallelResult ExtractInParallel(TJclCompressionArchive& archive, ExtractObserver& observer,
                                 std::vector<ComPtr<IInArchive>>& readers,
                                 const std::vector<std::vector<uint32_t>>& batches, const std::filesystem::path& dest,
                                 bool keepPaths, bool testOnly, uint64_t total);

}  // namespace velmor::engine
