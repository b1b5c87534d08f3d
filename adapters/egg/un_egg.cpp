/*
 * Adapts UnEGG32.so to the engine's archive-reader interface. Open validates and opens volume 0 by
 * file name and copies each readable header into the entry list, with listIndex_ mapping decoder
 * indices to list positions. Extract marks the chosen entries Selected and points run_ at a Run on
 * the stack while one blocking EGG_Extract or EGG_Test call lasts. The decoder's callbacks reach
 * OnEvent, which answers output paths and the password and reports progress through that Run.
 */
#include "adapters/egg/un_egg.h"

#include <algorithm>
#include <optional>
#include <string>

#include "adapters/entry_target.h"
#include "common/text_utf.h"
#include "engine/compression_archive.h"

namespace velmor::adapters {

using namespace velmor::engine;
using OS = TJclCompressionOperationSuccess;

namespace {

// The numItems value for which Extract only keeps the callback and resets progress, without
// touching the decoder.
constexpr uint32_t kEveryEntry = 0xFFFFFFFFu;

// Copies a text into the callback record's buffer; false when it does not fit.
bool PutText(EggCallbackData& data, const std::u16string& text) {
  // The smaller of the two capacities bounds the copy and must hold the text plus its terminator;
  // for example, a capacity of 8 takes at most 7 characters.
  const size_t capacity = std::min<size_t>(data.textCapacity, EGG_TEXT_CAPACITY);
  if (capacity == 0 || text.size() + 1 > capacity) return false;
  std::copy(text.begin(), text.end(), data.text);
  data.text[text.size()] = u'\0';
  return true;
}

// The characters are zeroed before the string is emptied, so the copied password does not stay
// readable in its buffer.
void Wipe(std::u16string& s) {
  std::fill(s.begin(), s.end(), u'\0');
  s.clear();
}

// The engine's per-entry result for a decoder result code.
int32_t OperationResultOf(int32_t result) {
  switch (result) {
    case EGG_RESULT_SUCCESS: return kOK;
    case EGG_RESULT_ALGORITHM:
    case EGG_RESULT_MEMORY_LIMIT: return kUnsupportedMethod;  // refused, not damaged
    case EGG_RESULT_WRONG_PASSWORD:
    case EGG_RESULT_SKIP: return kWrongPassword;  // skipped for want of a password
    default: return kDataError;
  }
}

// The kArcError* bits for the decoder's EGG_DAMAGE_* bits.
uint32_t ArchiveErrorFlagsOf(uint32_t damage) {
  uint32_t flags = 0;
  if (damage & EGG_DAMAGE_UNEXPECTED_END) flags |= kArcErrorUnexpectedEnd;
  if (damage & EGG_DAMAGE_HEADERS) flags |= kArcErrorHeaders;
  return flags;
}

}  // namespace

// Lives on Extract's stack and is reached from the callbacks through run_. targets exists only
// when extracting, and passwordAsked limits the OnPassword prompt to one per run.
struct TEGGInArchive::Run {
  Run(IArchiveExtractCallback* callback, bool test) : report(callback), testOnly(test) {}
  DecoderReport report;
  bool testOnly;
  std::optional<ExtractionTargets> targets;
  bool passwordAsked = false;
  bool cancelled = false;
};

TEGGInArchive::TEGGInArchive(TJclCompressionArchive* AArchive, EggDecoder& decoder)
    : TFileListInArchive(AArchive), decoder_(decoder) {}

TEGGInArchive::~TEGGInArchive() {
  Close();
  if (FEGG_Handle) decoder_.DestroyEgg(&FEGG_Handle);
}

std::wstring TEGGInArchive::ExtensionOf(const TFile&) const { return L"ALZ"; }

long TEGGInArchive::ListIndex(uint32_t decoderIndex) const {
  return decoderIndex < listIndex_.size() ? listIndex_[decoderIndex] : -1;
}

HRESULT TEGGInArchive::Open(IInStream*, const uint64_t*, IArchiveOpenCallback*) {
  return Guarded([&]() -> HRESULT {
    if (!FArchive || FArchive->VolumeCount() == 0) return E_NOTIMPL;
    const std::u16string path = common::Utf8ToUtf16(FArchive->Volumes(0).FileName);
    if (decoder_.IsValidArchive(path.c_str(), &FEggType) != EGG_RESULT_SUCCESS) return E_NOTIMPL;
    if (!FEGG_Handle && decoder_.CreateEgg(&FEGG_Handle, &TEGGInArchive::EventProc, this) != EGG_RESULT_SUCCESS) {
      return E_NOTIMPL;
    }
    if (decoder_.OpenArchive(FEGG_Handle, path.c_str()) != EGG_RESULT_SUCCESS) return E_NOTIMPL;
    FFileList.Clear();
    listIndex_.clear();
    FErrorFlags = 0;
    uint32_t damage = EGG_DAMAGE_NONE;
    if (decoder_.GetArchiveDamage && decoder_.GetArchiveDamage(FEGG_Handle, &damage) == EGG_RESULT_SUCCESS) {
      FErrorFlags = ArchiveErrorFlagsOf(damage);
    }
    uint32_t count = 0;
    if (decoder_.GetFileCount(FEGG_Handle, &count) != EGG_RESULT_SUCCESS) return E_NOTIMPL;
    // Every index starts unmapped and only headers read successfully get a list position, so
    // positions stay dense; for example, with header 1 of 3 unreadable the mapping is 0→0, 1→-1,
    // 2→1.
    listIndex_.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
      EggFileHeader header{};
      header.size = sizeof(header);
      if (decoder_.GetFileHeader(FEGG_Handle, i, &header) != EGG_RESULT_SUCCESS) {
        FErrorFlags |= kArcErrorHeaders;  // the entry is left out of the list
        continue;
      }
      auto file = std::make_unique<TFile>();
      file->Name = common::Utf16ToUtf8(header.fileName ? header.fileName : u"");
      std::replace(file->Name.begin(), file->Name.end(), '\\', '/');
      file->Comment = common::Utf16ToUtf8(header.comment ? header.comment : u"");
      file->PackedSize = static_cast<int64_t>(header.packedSize);
      file->UnpackedSize = static_cast<int64_t>(header.unpackedSize);
      file->Attribute = header.attribute;
      file->CRC = header.crc;
      file->LastModified = header.lastModified;
      file->Encrypted = header.encrypted > 0;
      listIndex_[i] = static_cast<long>(FFileList.Count());
      FFileList.Add(std::move(file));
    }
    return S_OK;
  }, Failure());
}

HRESULT TEGGInArchive::Close() {
  // The handle is ended only when CloseArchive succeeds; otherwise it stays for the destructor.
  // The list and the flags are cleared either way.
  if (FEGG_Handle && decoder_.CloseArchive(FEGG_Handle) == EGG_RESULT_SUCCESS) {
    decoder_.DestroyEgg(&FEGG_Handle);
    FEGG_Handle = nullptr;
  }
  FFileList.Clear();
  listIndex_.clear();
  FErrorFlags = 0;
  return S_OK;
}

HRESULT TEGGInArchive::Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                               IArchiveExtractCallback* extractCallback) {
  const HRESULT hr = Guarded([&]() -> HRESULT {
    FExtractCallback = ComPtr<IArchiveExtractCallback>(extractCallback);
    if (numItems == kEveryEntry) {
      FExtractProcess = 0;
      return S_OK;
    }
    if (!FEGG_Handle) return E_FAIL;
    FExtractProcess = 0;
    const size_t count = FFileList.Count();
    // A numItems equal to the entry count selects everything and ignores indices. Otherwise every
    // Selected flag is reset first, so an earlier selection does not carry over.
    const bool everything = numItems == count;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
      FFileList.Items(i).Selected = everything;
      if (everything) total += static_cast<uint64_t>(FFileList.Items(i).UnpackedSize);
    }
    if (!everything && indices) {
      for (uint32_t k = 0; k < numItems; ++k) {
        if (indices[k] >= count) continue;
        TFile& file = FFileList.Items(indices[k]);
        file.Selected = true;
        total += static_cast<uint64_t>(file.UnpackedSize);
      }
    }

    Run run(extractCallback, testMode != 0);
    if (!run.report.Total(total)) return E_ABORT;
    if (!run.testOnly) run.targets.emplace(*FArchive);
    run_ = &run;
    const uint32_t rc = run.testOnly ? decoder_.Test(FEGG_Handle) : decoder_.Extract(FEGG_Handle);
    run_ = nullptr;
    // A cancel from a callback, from the decoder's own result or from the archive object each ends
    // as E_ABORT, before the final progress report.
    if (run.cancelled || rc == EGG_RESULT_CANCEL || FArchive->CancelCurrentOperation) return E_ABORT;
    run.report.Completed(total);
    return rc == EGG_RESULT_SUCCESS ? S_OK : E_FAIL;
  }, Failure());
  // Cleared again here so that a throw out of the decoder call cannot leave run_ pointing at the
  // finished Run.
  run_ = nullptr;
  return hr;
}

// The decoder's C callback, with user set to this by CreateEgg. No exception may cross back into
// the decoder, so any throw becomes a cancel.
uint32_t TEGGInArchive::EventProc(void* user, uint32_t message, EggCallbackData* data) {
  auto* self = static_cast<TEGGInArchive*>(user);
  if (!self || !data) return EGG_RESULT_CANCEL;
  try {
    return self->OnEvent(message, *data);
  } catch (...) {
    // The reason goes to the running operation; the decoder is told to stop.
    HresultFromCurrentException(self->Failure());
    if (self->run_) self->run_->cancelled = true;
    return EGG_RESULT_CANCEL;
  }
}

uint32_t TEGGInArchive::OnEvent(uint32_t message, EggCallbackData& data) {
  Run* run = run_;
  // Outside Extract an output path is refused with SKIP, so nothing is written; other events
  // answer SUCCESS.
  if (!run) return message == EGG_EVENT_OUTPUT_PATH ? EGG_RESULT_SKIP : EGG_RESULT_SUCCESS;
  const long index = ListIndex(data.index);
  // False for unselected entries and for decoder indices whose header Open could not read.
  const bool chosen = index >= 0 && FFileList.Items(static_cast<size_t>(index)).Selected;

  switch (message) {
    case EGG_EVENT_OUTPUT_PATH: {
      if (run->cancelled) return EGG_RESULT_CANCEL;
      if (!chosen) return EGG_RESULT_SKIP;
      const std::string& storedName = FFileList.Items(static_cast<size_t>(index)).Name;
      // Decide applies the destination, the path checks and the OnExtract duplicate policy, and
      // may already set the item's OperationSuccess.
      const EntryTarget target = run->targets->Decide(static_cast<uint32_t>(index), storedName);
      if (target.action == TargetAction::Cancel) {
        run->cancelled = true;
        return EGG_RESULT_CANCEL;
      }
      if (target.action == TargetAction::Skip) return EGG_RESULT_SKIP;
      if (!PutText(data, common::Utf8ToUtf16(target.path.string()))) {
        FArchive->Items(static_cast<size_t>(index)).OperationSuccess = OS::osWriteError;  // path too long
        return EGG_RESULT_SKIP;
      }
      return EGG_RESULT_SUCCESS;
    }
    case EGG_EVENT_ENTRY_START:
      // A refused start only marks the run cancelled; the decoder hears of it at the next
      // output-path or password event.
      if (chosen && !run->report.Start(static_cast<uint32_t>(index))) run->cancelled = true;
      return EGG_RESULT_SUCCESS;
    case EGG_EVENT_ENTRY_FINISH: {
      if (!chosen) return EGG_RESULT_SUCCESS;
      const TFile& file = FFileList.Items(static_cast<size_t>(index));
      // Progress is the running sum of the finished chosen entries' unpacked sizes; for example,
      // entries of 100 and 50 bytes report 100, then 150.
      FExtractProcess += file.UnpackedSize;
      if (!run->report.Completed(static_cast<uint64_t>(FExtractProcess))) run->cancelled = true;
      const int32_t result = data.result;
      if (result == EGG_RESULT_CANCEL) return EGG_RESULT_SUCCESS;
      TJclCompressionItem& item = FArchive->Items(static_cast<size_t>(index));
      // An outcome already set, by Decide or by the output-path step, wins over the decoder's
      // code.
      if (item.OperationSuccess == OS::osNoOperation) {
        if (result == EGG_RESULT_IO) item.OperationSuccess = OS::osWriteError;
        if (result == EGG_RESULT_FILE) item.OperationSuccess = OS::osUnsafePath;
        if (result == EGG_RESULT_MEMORY_LIMIT) item.OperationSuccess = OS::osMemoryLimit;
      }
      if (!run->report.Finish(OperationResultOf(result))) run->cancelled = true;
      return EGG_RESULT_SUCCESS;
    }
    case EGG_EVENT_QUERY_PASSWORD: {
      if (run->cancelled) return EGG_RESULT_CANCEL;
      // The prompt runs once per run and only while the archive object has no password; what it
      // returns is kept there for later entries.
      if (FArchive->Password.empty() && FArchive->OnPassword && !run->passwordAsked) {
        run->passwordAsked = true;
        std::string typed;
        if (!FArchive->OnPassword(typed) || typed.empty()) {
          run->cancelled = true;  // declined: the extraction stops, as for 7z.so's formats
          return EGG_RESULT_CANCEL;
        }
        FArchive->Password = typed;
      }
      // Without a password the entry is skipped rather than the run stopped.
      if (FArchive->Password.empty()) return EGG_RESULT_SKIP;
      std::u16string password = common::Utf8ToUtf16(FArchive->Password);
      const bool fits = PutText(data, password);
      Wipe(password);
      return fits ? EGG_RESULT_SUCCESS : EGG_RESULT_SKIP;
    }
    default:
      return EGG_RESULT_SUCCESS;
  }
}

ComPtr<IInArchive> CreateEggInArchive(TJclCompressionArchive& archive) {
  EggDecoder* decoder = LoadedEggDecoder();
  if (!decoder) return {};
  auto adapter = MakeCom<TEGGInArchive>(&archive, *decoder);
  return ComPtr<IInArchive>(adapter.Get());
}

}  // namespace velmor::adapters
