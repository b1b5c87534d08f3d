/*
 * Serves WCX packer plug-ins through the archive-reader interface. Open opens volume 0 in list
 * mode, keeps that handle and copies the plug-in's linked entry nodes into the file list. Extract
 * marks the chosen entries, opens a second handle in extract mode and walks the headers in order,
 * calling ProcessFile to skip, test or extract each one. The walk's position is used as the index
 * into both the file list and the archive's items. Byte progress from the plug-in reaches the
 * active Run through a thread-local pointer that RunScope sets.
 */
#include "adapters/lzx/un_plugin.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "adapters/entry_target.h"
#include "adapters/local_time.h"
#include "engine/compression_archive.h"

namespace velmor::adapters {

using namespace velmor::engine;
using OS = TJclCompressionOperationSuccess;

namespace {

// This numItems value makes Extract clear every selection and return S_OK without walking the
// archive.
constexpr uint32_t kEveryEntry = 0xFFFFFFFFu;
constexpr size_t kMaxEntries = 262144;  // the plug-in lists no more than this
constexpr const char* kStartMarker = "*START*";

// FullPath wins when set. Otherwise the fixed Path array is read up to its first zero byte, or its
// full size when it has none.
std::string NodePath(const LzxEntryNode& node) {
  if (node.FullPath) return node.FullPath;
  return std::string(node.Path, strnlen(node.Path, sizeof node.Path));
}

}  // namespace

struct TPlugInArchive::Run {
  Run(IArchiveExtractCallback* callback, bool test) : report(callback), testOnly(test) {}
  DecoderReport report;
  bool testOnly;
  std::optional<ExtractionTargets> targets;
  uint64_t completed = 0;  // bytes of the entries done before the current one
  uint64_t current = 0;    // bytes of the current entry so far
  bool cancelled = false;
};

namespace {
// The walk that ProcessFile's progress callback reports to: the callback carries no pointer
// of its own, and a handle is used by one thread at a time.
thread_local TPlugInArchive::Run* t_run = nullptr;

struct RunScope {
  // The previous pointer is restored on destruction, so a walk that ends by exception leaves t_run
  // as it was.
  explicit RunScope(TPlugInArchive::Run* run) : previous(t_run) { t_run = run; }
  ~RunScope() { t_run = previous; }
  TPlugInArchive::Run* previous;
};
}  // namespace

TPlugInArchive::TPlugInArchive(TJclCompressionArchive* AArchive) : TFileListInArchive(AArchive) {}

TPlugInArchive::~TPlugInArchive() { Close(); }

HRESULT TPlugInArchive::Open(IInStream*, const uint64_t*, IArchiveOpenCallback*) {
  const HRESULT hr = Guarded([&]() -> HRESULT {
    if (!FArchive || FArchive->VolumeCount() == 0) return E_NOTIMPL;
    const TPluginSlot* slot = PluginSlots().Loaded(PluginIndex);
    if (!slot) return E_NOTIMPL;
    std::string name = FArchive->Volumes(0).FileName;
    tOpenArchiveData data{};
    data.ArcName = name.data();
    data.OpenMode = PK_OM_LIST;
    data.CmtBuf = Comment.data();
    data.CmtBufSize = static_cast<int>(Comment.size());
    // Releases any earlier handle and listing before opening again, so a second Open does not keep
    // two handles.
    Close();
    void* handle = slot->OpenArchive(&data);
    if (!handle) return E_NOTIMPL;
    FPlugin_Handle = handle;  // held at once, so that Close frees it whatever happens below
    FFileList.Clear();
    // The handle is read as an LzxArchiveHandle whose FirstEntry starts the linked list of nodes.
    const auto* archive = static_cast<const LzxArchiveHandle*>(handle);
    size_t seen = 0;
    // The counter includes skipped marker nodes and stops the walk after kMaxEntries + 1 nodes.
    for (const LzxEntryNode* node = archive->FirstEntry; node && seen <= kMaxEntries; node = node->Next, ++seen) {
      const std::string path = NodePath(*node);
      if (path == kStartMarker) continue;
      auto file = std::make_unique<TFile>();
      file->Name = path;
      file->Comment = node->Comment ? node->Comment : "";
      file->PackedSize = node->PackedSize;
      file->UnpackedSize = node->UnpackedSize;
      file->Attribute = node->Attributes;
      file->CRC = node->Crc;
      // Invalid calendar fields leave LastModified at 0.
      file->LastModified = LocalCalendarToFileTime(node->Year, node->Month, node->Day, node->Hour, node->Minute,
                                                   node->Second);
      FFileList.Add(std::move(file));
    }
    return S_OK;
  }, Failure());
  // On failure, Close releases a handle already stored and empties a partly filled list.
  if (hr != S_OK) Close();
  return hr;
}

HRESULT TPlugInArchive::Close() {
  if (FPlugin_Handle) {
    // CloseArchive is called only while the slot is still loaded.
    if (const TPluginSlot* slot = PluginSlots().Loaded(PluginIndex)) slot->CloseArchive(FPlugin_Handle);
    FPlugin_Handle = nullptr;
  }
  FFileList.Clear();
  return S_OK;
}

// The plug-in's data callback. A positive size adds to the current entry's bytes, and the sum with
// completed entries is reported. For example, completed 1000 plus a 500-byte chunk reports 1500.
// Returning 0 asks the plug-in to stop; with no active Run on this thread it returns 1.
int TPlugInArchive::ProcessDataProc(char*, int size) {
  Run* run = t_run;
  if (!run) return 1;
  const HRESULT hr = Guarded([&] {
    if (size > 0) run->current += static_cast<uint64_t>(size);
    if (!run->report.Completed(run->completed + run->current)) run->cancelled = true;
    return S_OK;
  });
  // An exception or failure inside the report counts as cancelling.
  if (hr != S_OK) run->cancelled = true;
  return run->cancelled ? 0 : 1;
}

HRESULT TPlugInArchive::Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                                IArchiveExtractCallback* extractCallback) {
  return Guarded([&]() -> HRESULT {
    if (!FPlugin_Handle) return E_FAIL;
    FExtractCallback = ComPtr<IArchiveExtractCallback>(extractCallback);
    const size_t count = FFileList.Count();
    // When numItems equals the count, every entry is taken and indices are ignored.
    const bool everything = numItems == count;
    // Resets every flag first so selections from an earlier Extract do not carry over.
    for (size_t i = 0; i < count; ++i) FFileList.Items(i).Selected = everything;
    if (numItems == kEveryEntry) return S_OK;
    uint64_t total = 0;
    if (everything) {
      for (size_t i = 0; i < count; ++i) total += static_cast<uint64_t>(FFileList.Items(i).UnpackedSize);
    } else if (indices) {
      for (uint32_t k = 0; k < numItems; ++k) {
        // Indices past the list are ignored. A repeated index is selected once, but its size is
        // added to the total each time.
        if (indices[k] >= count) continue;
        FFileList.Items(indices[k]).Selected = true;
        total += static_cast<uint64_t>(FFileList.Items(indices[k]).UnpackedSize);
      }
    }

    const TPluginSlot* slot = PluginSlots().Loaded(PluginIndex);
    if (!slot) return E_FAIL;
    Run run(extractCallback, testMode != 0);
    // The callback can refuse the total, and then nothing is opened.
    if (!run.report.Total(total)) return E_ABORT;
    // Extraction targets exist only when writing; test mode never calls Decide.
    if (!run.testOnly) run.targets.emplace(*FArchive);

    // A second handle of its own: ReadHeader walks an archive once, from its first entry.
    std::string name = FArchive->Volumes(0).FileName;
    tOpenArchiveData data{};
    data.ArcName = name.data();
    data.OpenMode = PK_OM_EXTRACT;
    void* handle = slot->OpenArchive(&data);
    if (!handle) return E_FAIL;
    // Closed however the walk ends, a handler's exception included.
    const std::unique_ptr<void, std::function<void(void*)>> closer(handle, [slot](void* h) { slot->CloseArchive(h); });
    // The data callback is set before RunScope installs t_run, and both happen before the first
    // ProcessFile.
    slot->SetProcessDataProc(handle, &TPlugInArchive::ProcessDataProc);
    const RunScope scope(&run);
    bool failed = false;
    tHeaderData header{};
    // Headers are matched to listed entries by position: the i-th header is FFileList item i and
    // FArchive item i.
    for (uint32_t i = 0;; ++i) {
      const int read = slot->ReadHeader(handle, &header);
      if (read == E_END_ARCHIVE) break;
      if (read != E_SUCCESS) {
        failed = true;
        break;
      }
      const bool chosen = i < count && FFileList.Items(i).Selected;
      // After cancelling, the remaining headers are still read and skipped. The loop ends only at
      // E_END_ARCHIVE or a read error.
      if (!chosen || run.cancelled) {
        slot->ProcessFile(handle, PK_SKIP, nullptr, nullptr);
        continue;
      }
      if (!run.report.Start(i)) {
        run.cancelled = true;
        slot->ProcessFile(handle, PK_SKIP, nullptr, nullptr);
        continue;
      }
      int result = E_SUCCESS;
      // Reset so ProcessDataProc counts this entry's bytes from zero.
      run.current = 0;
      if (run.testOnly) {
        result = slot->ProcessFile(handle, PK_TEST, nullptr, nullptr);
      } else {
        const EntryTarget target = run.targets->Decide(i, FFileList.Items(i).Name);
        if (target.action == TargetAction::Cancel) {
          run.cancelled = true;
          slot->ProcessFile(handle, PK_SKIP, nullptr, nullptr);
          continue;
        }
        if (target.action == TargetAction::Skip) {
          slot->ProcessFile(handle, PK_SKIP, nullptr, nullptr);
          continue;
        }
        // Given as the destination and a path below it, so that the plug-in checks the
        // joined path once more (no "..", no absolute path, no link on the way).
        std::string root = run.targets->Root().string();
        // Root /out and target /out/docs/a.txt give "docs/a.txt".
        std::string below = target.path.lexically_relative(run.targets->Root()).string();
        result = slot->ProcessFile(handle, PK_EXTRACT, root.data(), below.data());
      }
      // An aborted entry gets no Finish report, and its size is not added to completed.
      if (result == E_EABORTED) {
        run.cancelled = true;
        continue;
      }
      TJclCompressionItem& item = FArchive->Items(i);
      int32_t operationResult = kOK;
      switch (result) {
        case E_SUCCESS: break;
        case E_UNKNOWN_FORMAT: operationResult = kUnsupportedMethod; break;
        case E_ECREATE:
        case E_EWRITE:
          // Records a write error only when no outcome was stored for the item yet.
          if (item.OperationSuccess == OS::osNoOperation) item.OperationSuccess = OS::osWriteError;
          operationResult = kDataError;
          break;
        case E_BAD_DATA: operationResult = kCRCError; break;
        default: operationResult = kDataError; break;
      }
      // Advances by the listed size rather than the bytes reported, so progress reaches the total
      // even when the plug-in reports fewer bytes.
      run.completed += static_cast<uint64_t>(FFileList.Items(i).UnpackedSize);
      const bool finished = run.report.Finish(operationResult);
      const bool progressed = run.report.Completed(run.completed);
      if (!finished || !progressed) run.cancelled = true;
    }
    // Cancelling takes precedence over a read failure.
    if (run.cancelled || FArchive->CancelCurrentOperation) return E_ABORT;
    return failed ? E_FAIL : S_OK;
  }, Failure());
}

ComPtr<IInArchive> CreatePluginInArchive(TJclCompressionArchive& archive) {
  // Yields an empty pointer when slot 0 holds no loaded plug-in.
  if (!PluginSlots().Loaded(0)) return {};
  auto adapter = MakeCom<TPlugInArchive>(&archive);
  adapter->PluginIndex = 0;
  return ComPtr<IInArchive>(adapter.Get());
}

}  // namespace velmor::adapters
