#pragma once
// How many readers extract an archive at once, and how its entries are shared between them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/compression_item.h"

namespace velmor::engine {

// The processors this process may run on (its affinity mask), at least 1.
unsigned UsableProcessors();

// The readers to use for entries of these counts and sizes on this many processors:
//  - one per 8 MiB of declared data or per 256 entries (smaller work is not worth a reader),
//  - at most the processors,
//  - and, since every reader keeps its own record of every entry of the archive (about 200
//    bytes each), the readers beyond the first may together take at most 32 MiB of such
//    records: an archive of very many entries is read by one reader.
// archiveEntries counts every entry of the archive (the record size), entries and bytes only
// those to extract.
unsigned ChooseWorkerCount(unsigned processors, size_t archiveEntries, size_t entries, uint64_t bytes);

// A count that replaces the choice (0: choose). For tests and measurements; the check that an
// archive's entries can be read independently still applies.
void SetForcedWorkerCount(unsigned workers);
unsigned ForcedWorkerCount();

// The entries split into batches for the readers to take one at a time: the largest entries
// first, a batch closing at 256 entries or 4 MiB of declared data (less when that would give
// the readers fewer than about four batches each); within a batch the indices ascend (the
// order the library reads fastest).
std::vector<std::vector<uint32_t>> PlanBatches(const std::vector<TJclCompressionItem>& items,
                                               const std::vector<uint32_t>& indices, unsigned workers);

}  // namespace velmor::engine
