/*
 * Chooses how many readers extract at once and splits their work. UsableProcessors reads the
 * affinity mask, ChooseWorkerCount caps the count by work, processors and record memory, a
 * process-wide forced count can replace the choice, and PlanBatches cuts the chosen entries into
 * largest-first batches.
 */
#include "engine/extract_workers.h"

#include <algorithm>
#include <atomic>

#include <sched.h>

namespace velmor::engine {
namespace {

constexpr uint64_t kBytesPerWorker = uint64_t{8} << 20;
constexpr size_t kEntriesPerWorker = 256;
constexpr uint64_t kRecordBytesPerEntry = 200;
constexpr uint64_t kExtraReaderBudget = uint64_t{32} << 20;
constexpr size_t kBatchEntries = 256;
constexpr uint64_t kBatchBytes = uint64_t{4} << 20;

// Atomic, so it can be set and read from different threads without a lock; 0 means no override.
std::atomic<unsigned> g_forcedWorkers{0};

}  // namespace

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 asks for the calling thread's mask; a failed call or a zero count gives 1.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

unsigned ChooseWorkerCount(unsigned processors, size_t archiveEntries, size_t entries, uint64_t bytes) {
  // Example: 100 MiB in 1000 entries gives byWork max(12, 3) = 12; with 1000 archive entries
  // byMemory is 1 + 33554432 / 200000 = 168, so 8 processors give 8. Tiny work gives byWork 0,
  // still raised to 1.
  const uint64_t byWork = std::max<uint64_t>(bytes / kBytesPerWorker, entries / kEntriesPerWorker);
  const uint64_t recordBytes = std::max<uint64_t>(1, archiveEntries) * kRecordBytesPerEntry;
  // Example: 1,000,000 archive entries need 200,000,000 record bytes, above the budget, so
  // byMemory is 1.
  const uint64_t byMemory = 1 + kExtraReaderBudget / recordBytes;
  const uint64_t n = std::min<uint64_t>({std::max<uint64_t>(1, processors), std::max<uint64_t>(1, byWork), byMemory});
  return static_cast<unsigned>(std::max<uint64_t>(1, n));
}

void SetForcedWorkerCount(unsigned workers) { g_forcedWorkers = workers; }
unsigned ForcedWorkerCount() { return g_forcedWorkers; }

std::vector<std::vector<uint32_t>> PlanBatches(const std::vector<TJclCompressionItem>& items,
                                               const std::vector<uint32_t>& indices, unsigned workers) {
  std::vector<uint32_t> order = indices;
  // Indices past the end of items count as size 0 instead of being refused.
  const auto size = [&items](uint32_t i) { return i < items.size() ? items[i].FileSize : 0; };
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return size(a) > size(b); });
  // About four batches per reader at least, so that the last ones even out the readers' ends.
  uint64_t total = 0;
  for (const uint32_t index : order) total += size(index);
  const uint64_t shares = uint64_t{4} * std::max(1u, workers);
  // Example: 100 entries of 80 MiB for 2 readers make 8 shares, so batches close at 12 entries or
  // at 4 MiB (10 MiB clamped), whichever comes first.
  const size_t batchEntries = static_cast<size_t>(std::clamp<uint64_t>(order.size() / shares, 1, kBatchEntries));
  const uint64_t batchBytes = std::clamp<uint64_t>(total / shares, 1, kBatchBytes);
  std::vector<std::vector<uint32_t>> batches;
  std::vector<uint32_t> batch;
  uint64_t bytes = 0;
  for (const uint32_t index : order) {
    batch.push_back(index);
    bytes += size(index);
    if (batch.size() >= batchEntries || bytes >= batchBytes) {
      std::sort(batch.begin(), batch.end());
      batches.push_back(std::move(batch));
      batch.clear();
      bytes = 0;
    }
  }
  if (!batch.empty()) {
    std::sort(batch.begin(), batch.end());
    batches.push_back(std::move(batch));
  }
  return batches;
}

}  // namespace velmor::engine
