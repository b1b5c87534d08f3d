/*
 * Shared holds the queue of questions, the count of running workers, and the atomic flags and
 * counters that every worker reads. Each Worker owns a WorkerHost that routes its callback's
 * questions through Shared::Ask. ExtractInParallel starts one thread per reader, each running
 * RunWorker. It then loops on the mutex, answering queued questions and reporting summed progress,
 * until the running count reaches zero. After that it joins the threads, finishes folders, and
 * merges the failures and results.
 */
#include "engine/parallel_extraction.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "engine/archive_hooks_observer.h"
#include "engine/compression_archive.h"
#include "engine/extract_callback.h"
#include "engine/extract_host.h"

namespace velmor::engine {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// A question a worker hands to the extraction's own thread; the worker waits for it.
struct Question {
  std::function<void()> ask;
  bool answered = false;
  std::exception_ptr error;
};

// What the workers of one extraction share.
struct Shared {
  Shared(TJclCompressionArchive& a, ExtractObserver& o) : archive(a), observer(o) {}
  TJclCompressionArchive& archive;
  ExtractObserver& observer;

  std::mutex mutex;                  // questions, running, damage
  std::condition_variable wake;      // the extraction's thread: a question came or a worker ended
  std::condition_variable answered;  // the workers: a question was answered
  std::deque<Question*> questions;
  // Counts started workers that have not yet finished; the main loop ends when it reaches zero.
  unsigned running = 0;

  std::shared_mutex folderLock;
  std::atomic<uint64_t> folderGeneration{0};
  std::atomic<bool> abort{false};  // a declined password or a failure that ends every worker
  std::atomic<uint64_t> bytesWritten{0};
  std::atomic<bool> limitSettled{false};  // the output guard was accepted (no more questions)
  // Index of the next batch to hand out; each fetch-and-increment gives one batch to exactly one
  // worker.
  std::atomic<size_t> nextBatch{0};

  // Runs ask on the extraction's thread and waits for it; rethrows what it threw.
  void Ask(std::function<void()> ask) {
    // The question lives on the asking worker's stack; the pointer in the queue stays valid
    // because that worker blocks below until answered is set.
    Question q;
    q.ask = std::move(ask);
    std::unique_lock<std::mutex> lock(mutex);
    questions.push_back(&q);
    wake.notify_one();
    answered.wait(lock, [&q] { return q.answered; });
    if (q.error) std::rethrow_exception(q.error);
  }
};

class WorkerHost final : public ExtractHost {
 public:
  explicit WorkerHost(Shared& shared) : shared_(shared) {}

  // A shared abort stops every worker at its next check, not only the one that caused it.
  bool Cancelled() override { return shared_.archive.CancelCurrentOperation || shared_.abort; }
  void SetTotal(uint64_t) override {}
  void SetCompleted(uint64_t done) override { current_ = done; }
  bool Password(std::string& password) override {
    bool given = false;
    shared_.Ask([&] {
      if (shared_.abort) return;  // declined already: nobody is asked twice
      given = PasswordFor(shared_.archive, shared_.observer, password);
      // The decline is shared: other workers see Cancelled, and their later password questions
      // return false without asking.
      if (!given) shared_.abort = true;
    });
    return given;
  }
  void EntryBegun(uint32_t index) override { shared_.archive.CurrentItemIndex = static_cast<int>(index); }
  void DecideTarget(uint32_t index, std::string& fileName, ComPtr<ISequentialOutStream>& stream) override {
    const bool isFolder = index < shared_.archive.ItemCount() && shared_.archive.Items(index).Directory();
    // DecisionNeeded runs on the worker thread, so only entries that need a decision cost a round
    // trip to the main thread.
    if (!shared_.observer.DecisionNeeded(fileName, isFolder)) return;
    shared_.Ask([&] { shared_.observer.DecideTarget(index, fileName, stream); });
  }
  bool NoteBytesWritten(uint64_t bytes) override {
    // The atomic add returns the total across all workers, so the guard judges the output of the
    // whole extraction.
    const uint64_t written = shared_.bytesWritten += bytes;
    if (shared_.limitSettled) return true;
    TJclCompressionArchive& archive = shared_.archive;
    if (!archive.Limit.Passed(written, archive.ArchiveBytes())) return true;
    bool go = false;
    shared_.Ask([&] { go = OutputGuardAllows(archive, written, shared_.observer); });
    // A go without OutputLimitAccepted leaves the guard armed, so a later write past the limit
    // asks again.
    if (go && archive.OutputLimitAccepted) shared_.limitSettled = true;
    return go;
  }
  void NoteEntryResult(int32_t opRes) override {
    // The archive's per-entry tally is shared by all workers, so updates are serialized on the
    // mutex.
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.archive.NoteEntryResult(opRes);
  }
  CallFailure& Failure() override { return failure_; }
  std::shared_mutex* FolderLock() override { return &shared_.folderLock; }
  uint64_t FolderGeneration() override { return shared_.folderGeneration; }
  void NoteFoldersRemoved() override { ++shared_.folderGeneration; }

  // Progress of the batches finished and of the one running.
  uint64_t Done() const { return finished_ + current_; }
  // SetCompleted counts within the running batch, so its value moves into finished_: a batch
  // ending at 300 followed by one at 120 gives Done() 420.
  void BatchEnded() { finished_ += current_.exchange(0); }
  const CallFailure& Failures() const { return failure_; }

 private:
  Shared& shared_;
  CallFailure failure_;
  std::atomic<uint64_t> finished_{0};
  std::atomic<uint64_t> current_{0};
};

struct Worker {
  Worker(Shared& shared, ComPtr<IInArchive> r) : host(shared), reader(std::move(r)) {}
  WorkerHost host;
  ComPtr<IInArchive> reader;
  ComPtr<ExtractCallback> callback;
  HRESULT result = S_OK;
  std::thread thread;
};

void RunWorker(Shared& shared, Worker& worker, const std::vector<std::vector<uint32_t>>& batches, bool testOnly) noexcept {
  try {
    for (;;) {
      const size_t next = shared.nextBatch++;
      if (next >= batches.size()) break;
      // Checked before each batch, so batches not yet started are skipped once a stop or abort is
      // set.
      if (worker.host.Cancelled()) {
        worker.result = E_ABORT;
        break;
      }
      const auto& batch = batches[next];
      const HRESULT hr = worker.reader->Extract(batch.data(), static_cast<uint32_t>(batch.size()), testOnly ? 1 : 0,
                                                worker.callback.Get());
      worker.host.BatchEnded();
      if (hr != S_OK) {
        // The first failure is kept, but E_ABORT always replaces it and ends this worker; other
        // failures let it go on to the next batch.
        if (worker.result == S_OK || hr == E_ABORT) worker.result = hr;
        if (hr == E_ABORT) break;
      }
    }
  } catch (...) {
    worker.result = HresultFromCurrentException(&worker.host.Failure());
    shared.abort = true;
  }
  // Decrementing under the mutex and then notifying lets the main loop see the last worker end.
  std::lock_guard<std::mutex> lock(shared.mutex);
  --shared.running;
  shared.wake.notify_one();
}

}  // namespace

ParallelResult ExtractInParallel(TJclCompressionArchive& archive, ExtractObserver& observer,
                                 std::vector<ComPtr<IInArchive>>& readers,
                                 const std::vector<std::vector<uint32_t>>& batches, const std::filesystem::path& dest,
                                 bool keepPaths, bool testOnly, uint64_t total) {
  Shared shared(archive, observer);
  // Workers are held through unique_ptr, so the address each thread captures stays fixed while the
  // vector grows.
  std::vector<std::unique_ptr<Worker>> workers;
  for (auto& reader : readers) {
    auto worker = std::make_unique<Worker>(shared, reader);
    worker->callback = MakeCom<ExtractCallback>(archive, worker->host, dest, keepPaths, testOnly);
    workers.push_back(std::move(worker));
  }
  ParallelResult outcome;
  {
    // Threads start with the mutex held, so no worker can decrement running before it has been
    // counted.
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (auto& worker : workers) {
      try {
        Worker& w = *worker;
        w.thread = std::thread([&shared, &w, &batches, testOnly] { RunWorker(shared, w, batches, testOnly); });
        ++shared.running;
      } catch (...) {
        break;  // fewer threads: the batches still all get taken by those that run
      }
    }
    // Zero when no thread started; the loop below then ends at once.
    outcome.workersRun = shared.running;
  }

  observer.Progress(0, total);
  std::unique_lock<std::mutex> lock(shared.mutex);
  auto lastProgress = std::chrono::steady_clock::now();
  for (;;) {
    while (!shared.questions.empty()) {
      Question* q = shared.questions.front();
      shared.questions.pop_front();
      // The question runs without the lock, so workers can still end or queue more questions while
      // the observer is busy.
      lock.unlock();
      try {
        q->ask();
      } catch (...) {
        q->error = std::current_exception();
      }
      lock.lock();
      q->answered = true;
      shared.answered.notify_all();
    }
    // Checked only after the queue is drained; a worker waiting in Ask still counts as running.
    if (shared.running == 0) break;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress >= kProgressInterval) {
      lastProgress = now;
      uint64_t done = 0;
      for (const auto& worker : workers) done += worker->host.Done();
      lock.unlock();
      try {
        // The end is raised to done when entries produce more than their declared sizes, so done
        // never exceeds the end.
        observer.Progress(done, std::max(done, total));
      } catch (...) {
        HresultFromCurrentException(&archive.LibraryCallFailure);
        // A throwing progress report is noted on the archive and stops every worker.
        shared.abort = true;
      }
      lock.lock();
      continue;
    }
    // Wakes for a question or for the last worker's end, or else after the interval so progress
    // can be reported.
    shared.wake.wait_for(lock, kProgressInterval, [&] { return !shared.questions.empty() || shared.running == 0; });
  }
  lock.unlock();

  uint64_t done = 0;
  for (auto& worker : workers) {
    if (worker->thread.joinable()) worker->thread.join();
    worker->callback->FinishFolders();
    done += worker->host.Done();
  }
  // The first failure a reader's callbacks caught, in the readers' order, stands for all.
  for (const auto& worker : workers) {
    const CallFailure& failure = worker->host.Failures();
    if (failure.Failed() && !archive.LibraryCallFailure.Failed()) {
      archive.LibraryCallFailure.Note(failure.Code(), failure.Message().c_str());
    }
  }
  for (const auto& worker : workers) {
    // E_ABORT from any worker wins over other failures; otherwise the result is the first failure
    // in worker order.
    if (worker->result == E_ABORT) {
      outcome.result = E_ABORT;
      break;
    }
    if (worker->result != S_OK && outcome.result == S_OK) outcome.result = worker->result;
  }
  // A set abort makes the result E_ABORT even when every worker returned S_OK.
  if (shared.abort && outcome.result == S_OK) outcome.result = E_ABORT;
  try {
    observer.Progress(done, std::max(done, total));
  } catch (...) {
  }
  return outcome;
}

}  // namespace velmor::engine
