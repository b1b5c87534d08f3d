/*
 * Drives the ACE decoder library through its callbacks to list, test and extract archive entries
 * for the engine. Each operation builds a Run, and CallDecoder installs it in run_, re-registers
 * the adapter's configuration block and calls one decoder entry point under the decoder's lock.
 * The static callbacks find the adapter through the block's Obj field and forward to OnError,
 * OnRequest and OnState, which read and update the current Run. Listing fills FFileList from
 * start-of-file reports. Extraction matches each reported entry to that list and applies the
 * extraction rules. Entries that must land under another name are deferred to ExtractStaged, which
 * extracts each into a temporary folder and links it into place.
 */
#include "adapters/ace/un_ace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

#include "adapters/ace/ace_password_offers.h"
#include "adapters/entry_target.h"
#include "adapters/local_time.h"
#include "common/platform_folders.h"
#include "engine/compression_archive.h"

namespace velmor::adapters {

using namespace velmor::engine;
namespace fs = std::filesystem;
using OS = TJclCompressionOperationSuccess;

namespace {

constexpr uint32_t kMaxArchiveTestBytes = 0x1FFFF;
constexpr uint32_t kMaxFileBufSize = 0x2FFFF;
constexpr int32_t kCommentBufSize = 8192;
// Extract treats this numItems as no list: unless the entry count equals it, neither branch runs
// and nothing is extracted.
constexpr uint32_t kEveryEntry = 0xFFFFFFFFu;
constexpr int32_t kMatchAll = -1;  // 0xFFFFFFFF in the list and extract blocks

constexpr int32_t kAnswerOk = ACE_CALLBACK_RETURN_OK;
constexpr int32_t kAnswerNo = ACE_CALLBACK_RETURN_NO;
constexpr int32_t kAnswerCancel = ACE_CALLBACK_RETURN_CANCEL;

// The process-wide fallback password. Each adapter copies it at construction, so a later change
// does not reach adapters that already exist.
struct RequestPasswordSetting {
  std::mutex lock;
  std::string value;
};

RequestPasswordSetting& RequestPassword() {
  static RequestPasswordSetting setting;
  return setting;
}

// Zeroes the characters in place before clearing, so password bytes do not stay in the string's
// buffer.
void Wipe(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

// The decoder's string fields may be null; these become empty strings.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// A purely lexical comparison with no filesystem lookup, so symlinked or differently cased
// spellings of one file count as different.
bool SamePath(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

// Moves a finished file to its final name without replacing anything that stands there.
bool MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
  // link() fails when the target name exists, which is what keeps anything from being replaced.
  // The temporary name is unlinked only once the final name exists.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Removes what the decoder wrote for an entry nobody asked for (a name list's wildcard or
// case-insensitive match): a file, or a folder it created that is still empty.
void RemoveUnasked(const std::string& path) {
  // An empty path means the decoder reported no destination.
  if (path.empty()) return;
  std::error_code ec;
  // symlink_status does not follow links, so a symlink is left alone. remove() only deletes a
  // folder that is empty.
  const auto status = fs::symlink_status(path, ec);
  if (fs::is_regular_file(status) || fs::is_directory(status)) fs::remove(path, ec);
}

// The answers of the error callback: 0 lets the decoder go on, 2 stops it.
int32_t ErrorAnswer(uint32_t type, uint32_t code) {
  // Go-on answers are given for memory errors and the listed global code, for archive read and
  // format errors, and for the listed per-file write, creation and method errors, so one failed
  // file does not end the run. The listed numbered structure types also go on. Every other code
  // and type stops the decoder.
  switch (type) {
    case ACE_CALLBACK_TYPE_GLOBAL:
      return (code == ACE_CALLBACK_ERROR_MEMORY || code == 518) ? kAnswerOk : kAnswerCancel;
    case ACE_CALLBACK_TYPE_ARCHIVE:
      switch (code) {
        case 546:
        case ACE_CALLBACK_ERROR_OPENARCHIVEREAD:
        case ACE_CALLBACK_ERROR_READARCHIVE:
        case ACE_CALLBACK_ERROR_ARCHIVEBROKEN:
        case ACE_CALLBACK_ERROR_NOFILES:
        case ACE_CALLBACK_ERROR_ISNOTANARCHIVE:
        case ACE_CALLBACK_ERROR_HIGHERVERSION: return kAnswerOk;
        default: return kAnswerCancel;
      }
    case ACE_CALLBACK_TYPE_ARCHIVEDFILE:
      switch (code) {
        case ACE_CALLBACK_ERROR_CREATIONNAMEINUSE:
        case ACE_CALLBACK_ERROR_WRITE:
        case ACE_CALLBACK_ERROR_DISKFULL:
        case ACE_CALLBACK_ERROR_OPENWRITE:
        case ACE_CALLBACK_ERROR_METHOD:
        case 587:
        case ACE_CALLBACK_ERROR_CREATION: return kAnswerOk;
        default: return kAnswerCancel;
      }
    case 3:
    case 4:
    case 5: return kAnswerOk;
    default: return kAnswerCancel;
  }
}

}  // namespace

// The state of one decoder call: what it is for, and the entry the decoder works on.
struct TACEInArchive::Run {
  // Staged is an extraction limited to one deferred entry, written into a staging folder.
  enum class Mode { List, Extract, Test, Staged };
  Run(Mode m, IArchiveExtractCallback* callback) : mode(m), report(callback) {}

  Mode mode;
  DecoderReport report;
  std::optional<ExtractionTargets> targets;
  std::optional<AcePasswordOffers> passwords;
  size_t cursor = 0;  // entries come in archive order: the next one is looked for from here

  long current = -1;           // the entry the decoder works on (engine order), -1 when none
  bool wanted = false;         // it is to be extracted (selected, not skipped)
  bool existedBefore = false;  // something stood at the decoder's target before it started
  std::string destination;     // where the decoder writes it
  fs::path renameTo;           // the name the extraction rules chose instead
  // The summed unpacked sizes of entries finished in this call. Progress adds the current file's
  // processed bytes to it.
  uint64_t completedBytes = 0;

  // Entries to extract again under another name, after the main call.
  std::vector<std::pair<uint32_t, fs::path>> deferred;
  // The entry and final path of the staged extraction under way.
  uint32_t stagedIndex = 0;
  fs::path stagedTarget;
  // Set when the user or a failing callback stops the run. Callbacks then answer Cancel, and
  // Extract returns E_ABORT.
  bool cancelled = false;

  // Clears only the per-entry state. A later report with current -1 is then treated as unwanted,
  // while cursor, deferred and completedBytes carry on.
  void Forget() {
    current = -1;
    wanted = false;
    existedBefore = false;
    destination.clear();
    renameTo.clear();
  }
};

// g.Obj lets the static callbacks find this adapter. The temp dir and comment buffer are members
// so their pointers live as long as the block does.
TACEInArchive::TACEInArchive(TJclCompressionArchive* AArchive, AceDecoder& decoder, std::string requestPassword)
    : TFileListInArchive(AArchive),
      decoder_(decoder),
      FTempDir(common::TempDir().string()),
      FCommentBuf(new char[kCommentBufSize]()),
      requestPassword_(std::move(requestPassword)) {
  tACEGlobalDataStruc& g = FDllData.GlobalData;
  g.Obj = this;
  g.MaxArchiveTestBytes = kMaxArchiveTestBytes;
  g.MaxFileBufSize = kMaxFileBufSize;
  g.Comment.Buf = FCommentBuf.get();
  // One byte less than the zero-filled allocation is announced, which leaves room for a
  // terminating NUL the decoder is not told about.
  g.Comment.BufSize = kCommentBufSize - 1;
  g.Comment.State = 0;
  g.TempDir = FTempDir.data();
  g.InfoCallbackProc = &TACEInArchive::InfoCallbackProc;
  g.ErrorCallbackProc = &TACEInArchive::ErrorCallbackProc;
  g.RequestCallbackProc = &TACEInArchive::RequestCallbackProc;
  g.StateCallbackProc = &TACEInArchive::StateCallbackProc;
  // The library keeps only the latest registered block, so registration happens under the shared
  // call lock. CallDecoder registers it again before every call.
  const std::lock_guard lock(decoder_.CallLock());
  decoder_.InitDll(&FDllData);
}

TACEInArchive::~TACEInArchive() {
  Close();
  Wipe(requestPassword_);
  Wipe(offeredPassword_);
}

std::string TACEInArchive::PathOf(const TFile& file) const {
  std::string path = file.Name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string TACEInArchive::VolumeZero() const { return FArchive->Volumes(0).FileName; }

int32_t TACEInArchive::CallDecoder(Run& run, const std::string& archive, const std::string& names,
                                   const std::string& destination, bool flatten) {
  // The decoder takes mutable char pointers, so each string handed to it is a local copy. empty
  // supplies the empty source dir and exclude list.
  std::string empty;
  std::string list = names;
  std::string dest = destination;
  // Listing needs no password. Other modes start from the archive's password, which also seeds the
  // offers as the one the decoder already holds.
  std::string password = run.mode == Run::Mode::List ? std::string() : FArchive->Password;
  if (run.mode != Run::Mode::List) {
    run.passwords.emplace(
        [this, asked = false]() mutable {
          if (FArchive->Password.empty() && !asked && FArchive->OnPassword) {
            asked = true;
            std::string typed;
            if (FArchive->OnPassword(typed) && !typed.empty()) FArchive->Password = typed;
          }
          return FArchive->Password;
        },
        requestPassword_, password);
  }

  // Held for the whole call, so no other adapter can register its own block while this decoder
  // call runs.
  const std::lock_guard lock(decoder_.CallLock());
  run_ = &run;
  // Cleared before registering so a pointer into an earlier call's offered password is not carried
  // in. Only a password request sets it again.
  FDllData.GlobalData.DecryptPassword = nullptr;
  decoder_.InitDll(&FDllData);
  int32_t rc = ACE_ERROR_PARAM;
  switch (run.mode) {
    case Run::Mode::List: {
      tACEListStruc block{};
      block.Files.SourceDir = empty.data();
      // FACEFileList stays empty, so every entry is listed. Only the listing recurses into
      // subfolders.
      block.Files.FileList = FACEFileList.data();
      block.Files.ExcludeList = empty.data();
      block.Files.FullMatch = kMatchAll;
      block.Files.RecurseSubDirs = kMatchAll;
      rc = decoder_.List(archive.c_str(), &block);
      break;
    }
    case Run::Mode::Test: {
      tACETestStruc block{};
      block.Files.SourceDir = empty.data();
      block.Files.FileList = list.data();
      block.Files.ExcludeList = empty.data();
      block.Files.FullMatch = kMatchAll;
      block.DecryptPassword = password.data();
      rc = decoder_.Test(archive.c_str(), &block);
      break;
    }
    case Run::Mode::Extract:
    case Run::Mode::Staged: {
      tACEExtractStruc block{};
      block.Files.SourceDir = empty.data();
      block.Files.FileList = list.data();
      block.Files.ExcludeList = empty.data();
      block.Files.FullMatch = kMatchAll;
      block.DestinationDir = dest.data();
      // Stored folders are dropped when the extraction rules keep no paths, or for a staged entry
      // written straight into its staging folder.
      block.ExcludePath = flatten ? 1 : 0;
      block.DecryptPassword = password.data();
      rc = decoder_.Extract(archive.c_str(), &block);
      break;
    }
  }
  // After the call, DecryptPassword, run_, the offers and both password copies are cleared or
  // wiped. A report arriving later finds no run and no offered bytes.
  FDllData.GlobalData.DecryptPassword = nullptr;
  run_ = nullptr;
  run.passwords.reset();
  Wipe(password);
  Wipe(offeredPassword_);
  return rc;
}

// The stream is not used; the decoder reads the file named by volume 0. FError is reset because
// OnError sets it, and any reported error fails the open even when the call itself returned no
// error.
HRESULT TACEInArchive::Open(IInStream*, const uint64_t*, IArchiveOpenCallback* openCallback) {
  return Guarded([&]() -> HRESULT {
    if (!FArchive || FArchive->VolumeCount() == 0) return E_NOTIMPL;
    Run run(Run::Mode::List, nullptr);
    FError = false;
    const int32_t rc = CallDecoder(run, VolumeZero(), {}, {}, false);
    if (rc != ACE_ERROR_NOERROR || FError) return E_NOTIMPL;
    if (openCallback) {
      // The counts are entries, reported once the listing is complete.
      const uint64_t entries = FFileList.Count();
      openCallback->SetTotal(nullptr, &entries);
      openCallback->SetCompleted(nullptr, nullptr);
    }
    return S_OK;
  }, Failure());
}

HRESULT TACEInArchive::Close() {
  FFileList.Clear();
  return S_OK;
}

HRESULT TACEInArchive::Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                               IArchiveExtractCallback* extractCallback) {
  return Guarded([&]() -> HRESULT {
    FExtractCallback = ComPtr<IArchiveExtractCallback>(extractCallback);
    const size_t count = FFileList.Count();
    // Selection is rebuilt on every call. Either every entry is selected, or all are cleared and
    // then only the listed indices are set.
    const bool everything = numItems == count;
    for (size_t i = 0; i < count; ++i) FFileList.Items(i).Selected = everything;

    std::string names;
    uint64_t total = 0;
    bool any = false;
    // Asking for every entry passes the wildcard instead of a name list, and the total then
    // includes every entry's size.
    if (everything) {
      for (size_t i = 0; i < count; ++i) total += static_cast<uint64_t>(FFileList.Items(i).UnpackedSize);
      names = "*";
      any = count > 0;
    } else if (indices && numItems != kEveryEntry) {
      // Out-of-range indices are skipped. Directories are selected but kept out of the names and
      // the total. Example: entries 0 "a.txt", 1 "docs" (folder), 2 "docs\b.txt" with indices
      // {1,2} give names "docs\b.txt\r" and the size of entry 2.
      for (uint32_t k = 0; k < numItems; ++k) {
        if (indices[k] >= count) continue;
        TFile& file = FFileList.Items(indices[k]);
        file.Selected = true;
        if (file.IsDirectory()) continue;
        total += static_cast<uint64_t>(file.UnpackedSize);
        names += file.Name + "\r";
        any = true;
      }
    }

    Run run(testMode ? Run::Mode::Test : Run::Mode::Extract, extractCallback);
    // The total is reported even when nothing is requested, and a refusal aborts before the
    // decoder runs.
    if (!run.report.Total(total)) return E_ABORT;
    FError = false;
    if (any) {
      std::string destination;
      bool flatten = false;
      // Only real extraction consults the extraction rules; testing writes nothing and needs no
      // destination.
      if (run.mode == Run::Mode::Extract) {
        run.targets.emplace(*FArchive);
        destination = run.targets->Root().string();
        flatten = !run.targets->KeepPaths();
      }
      const std::string archive = VolumeZero();
      const int32_t rc = CallDecoder(run, archive, names, destination, flatten);
      // A cancelled run returns E_ABORT, so the decoder failure it causes is not counted as an
      // error.
      if (rc != ACE_ERROR_NOERROR && !run.cancelled) FError = true;
      // Deferred entries are handled only after the main call has returned.
      if (run.mode == Run::Mode::Extract && !run.cancelled) ExtractStaged(run, archive);
    }
    if (run.cancelled || FArchive->CancelCurrentOperation) return E_ABORT;
    run.report.Completed(total);
    return FError ? E_FAIL : S_OK;
  }, Failure());
}

// Entries whose chosen name differs from where the decoder writes, while something stands
// there: the decoder left them out; each is extracted again into a private folder beside its
// target and moved to the chosen name.
void TACEInArchive::ExtractStaged(Run& run, const std::string& archive) {
  // Moved out so the run holds none of the entries handled below.
  const auto deferred = std::move(run.deferred);
  for (const auto& [index, target] : deferred) {
    if (run.cancelled) break;
    // The staging folder sits beside the target so the final link() stays on one filesystem.
    // mkdtemp fills in the X's in place.
    std::string pattern = (target.parent_path() / ".velmor-ace-XXXXXX").string();
    // Without a staging folder, the entry is marked as a write error and the remaining entries go
    // on.
    if (!::mkdtemp(pattern.data())) {
      FArchive->Items(index).OperationSuccess = OS::osWriteError;
      FError = true;
      continue;
    }
    const fs::path staging = pattern;
    run.mode = Run::Mode::Staged;
    run.stagedIndex = index;
    run.stagedTarget = target;
    // Each staged call walks the archive from its start, so the cursor and per-entry state start
    // over.
    run.cursor = 0;
    run.Forget();
    // Only this one name is passed, flattened into the staging folder. OnState links it to
    // stagedTarget once its CRC passes.
    const int32_t rc = CallDecoder(run, archive, FFileList.Items(index).Name + "\r", staging.string(), true);
    if (rc != ACE_ERROR_NOERROR && !run.cancelled) FError = true;
    std::error_code ec;
    // Anything still inside, such as a file that could not be moved, goes with the folder.
    fs::remove_all(staging, ec);
  }
  // Put back so the caller's Extract-mode checks after this call still hold.
  run.mode = Run::Mode::Extract;
}

// The constructor set Obj to this adapter, so the block tells which adapter a callback belongs to.
TACEInArchive* TACEInArchive::From(const tACEGlobalDataStruc* global) {
  return global ? static_cast<TACEInArchive*>(global->Obj) : nullptr;
}

int32_t TACEInArchive::InfoCallbackProc(tACEInfoCallbackProcStruc*) { return kAnswerOk; }

// Exceptions must not cross into the decoder, so each callback catches everything and answers
// through Stop. A missing error or request structure stops the decoder, while a missing state
// structure is ignored.
int32_t TACEInArchive::ErrorCallbackProc(tACEErrorCallbackProcStruc* error) {
  if (!error) return kAnswerCancel;
  TACEInArchive* self = From(error->Global.GlobalData);
  if (!self) return kAnswerCancel;
  try {
    return self->OnError(error->StructureType, error->Global.Code);
  } catch (...) {
    return self->Stop();
  }
}

int32_t TACEInArchive::RequestCallbackProc(tACERequestCallbackProcStruc* request) {
  if (!request) return kAnswerCancel;
  TACEInArchive* self = From(request->Global.GlobalData);
  if (!self) return kAnswerCancel;
  try {
    return self->OnRequest(request->StructureType, request->Global.Code);
  } catch (...) {
    return self->Stop();
  }
}

int32_t TACEInArchive::StateCallbackProc(tACEStateCallbackProcStruc* state) {
  if (!state) return kAnswerOk;
  TACEInArchive* self = From(state->Archive.GlobalData);
  if (!self) return kAnswerOk;
  try {
    return self->OnState(state);
  } catch (...) {
    return self->Stop();
  }
}

int32_t TACEInArchive::Stop() noexcept {
  // Keeps the current exception's reason for the operation; the returned HRESULT is not needed
  // here.
  HresultFromCurrentException(Failure());
  FError = true;
  if (run_) run_->cancelled = true;
  return kAnswerCancel;
}

// Any error marks the run as failed. For a wanted entry under way, an outcome already set is kept
// (osNoOperation means none yet). Per-file codes map to specific outcomes, and everything else
// becomes a data error. The entry is then finished and forgotten, so its later end report is
// treated as unwanted.
int32_t TACEInArchive::OnError(uint32_t type, uint32_t code) {
  FError = true;
  Run* run = run_;
  if (run && run->mode != Run::Mode::List && run->current >= 0 && run->wanted) {
    TJclCompressionItem& item = FArchive->Items(static_cast<size_t>(run->current));
    if (item.OperationSuccess == OS::osNoOperation) {
      OS outcome = OS::osDataError;
      if (type == ACE_CALLBACK_TYPE_ARCHIVEDFILE) {
        switch (code) {
          case ACE_CALLBACK_ERROR_CREATION:
            // An empty destination means the decoder reported no path to create, which is recorded
            // as an unsafe path.
            outcome = run->destination.empty() ? OS::osUnsafePath : OS::osWriteError;
            break;
          case ACE_CALLBACK_ERROR_CREATIONNAMEINUSE:
          case ACE_CALLBACK_ERROR_WRITE:
          case ACE_CALLBACK_ERROR_OPENWRITE:
          case 587: outcome = OS::osWriteError; break;
          case ACE_CALLBACK_ERROR_DISKFULL: outcome = OS::osDiskFull; break;
          case ACE_CALLBACK_ERROR_METHOD: outcome = OS::osUnsupportedMethod; break;
          default: break;
        }
      }
      item.OperationSuccess = outcome;
    }
    run->report.Finish(kDataError);  // the outcome above stays
    run->Forget();
  }
  return ErrorAnswer(type, code);
}

int32_t TACEInArchive::OnRequest(uint32_t type, uint32_t code) {
  // Volume changes are always accepted. Every other archive-level or global request cancels.
  if (type == ACE_CALLBACK_TYPE_ARCHIVE && code == ACE_CALLBACK_REQUEST_CHANGEVOLUME) return kAnswerOk;
  if (type != ACE_CALLBACK_TYPE_ARCHIVEDFILE) return kAnswerCancel;
  Run* run = run_;
  // The decoder found something at its target. For an entry nobody asked for, the answer is No, so
  // nothing is overwritten.
  if (code == ACE_CALLBACK_REQUEST_OVERWRITE) {
    if (!run || run->mode == Run::Mode::List) return kAnswerCancel;
    if (run->current < 0 || !run->wanted) {
      run->Forget();
      return kAnswerNo;
    }
    // Staged runs never set renameTo, so their staging target may be overwritten when the decoder
    // asks.
    if (!run->renameTo.empty() && run->mode == Run::Mode::Extract) {
      // The decoder would replace what stands at its own target; the entry goes elsewhere.
      run->deferred.emplace_back(static_cast<uint32_t>(run->current), run->renameTo);
      run->Forget();
      return kAnswerNo;
    }
    return kAnswerOk;  // the extraction rules chose to replace the existing file
  }
  // Each request takes the next untried candidate. The decoder reads it through DecryptPassword,
  // which points into offeredPassword_ until the next offer or the end of the call. With no
  // candidate left the answer is No, which ends the entry.
  if (code == ACE_CALLBACK_REQUEST_PASSWORD) {
    if (!run || !run->passwords) return kAnswerNo;
    auto offer = run->passwords->Next();
    if (!offer) return kAnswerNo;
    Wipe(offeredPassword_);
    offeredPassword_ = std::move(*offer);
    FDllData.GlobalData.DecryptPassword = offeredPassword_.data();
    return kAnswerOk;
  }
  return kAnswerCancel;
}

int32_t TACEInArchive::OnState(tACEStateCallbackProcStruc* state) {
  Run* run = run_;
  const uint32_t type = state->StructureType;
  if (!run) return kAnswerOk;

  // The progress reported is finished entries' bytes plus the current file's processed bytes.
  // Example: after a 1000-byte entry, 250 processed bytes report 1250.
  if (type == ACE_CALLBACK_TYPE_PROGRESS && state->Progress.Code == ACE_CALLBACK_STATE_PROGRESS) {
    const tACEProgressDataStruc* progress = state->Progress.ProgressData;
    if (!progress || run->mode == Run::Mode::List) return kAnswerOk;
    if (!run->report.Completed(run->completedBytes + progress->FileProcessedSize)) {
      run->cancelled = true;
      return kAnswerCancel;
    }
    return kAnswerOk;
  }

  if (type == ACE_CALLBACK_TYPE_CRCCHECK && state->CRCCheck.Code == ACE_CALLBACK_STATE_ENDCRCCHECK) {
    const bool ok = state->CRCCheck.CRCOk != 0;
    // A file the decoder wrote for an unwanted entry is removed only when its CRC passed and
    // nothing stood there before, so an existing file of that name is never deleted.
    if (run->current < 0 || !run->wanted) {
      if (ok && run->mode == Run::Mode::Extract && !run->existedBefore) RemoveUnasked(run->destination);
      run->Forget();
      return kAnswerOk;
    }
    const size_t index = static_cast<size_t>(run->current);
    TJclCompressionItem& item = FArchive->Items(index);
    // A passed check moves the decoder's file from its own target to the name the rules chose, or
    // to the staged target. A failed move becomes a write error.
    if (ok && run->mode == Run::Mode::Staged) {
      if (!MoveWithoutReplacing(run->destination, run->stagedTarget)) item.OperationSuccess = OS::osWriteError;
    } else if (ok && run->mode == Run::Mode::Extract && !run->renameTo.empty()) {
      if (!MoveWithoutReplacing(run->destination, run->renameTo)) item.OperationSuccess = OS::osWriteError;
    }
    // The entry's full size is counted whether it passed or failed.
    run->completedBytes += static_cast<uint64_t>(FFileList.Items(index).UnpackedSize);
    run->Forget();
    if (!run->report.Finish(ok ? kOK : kCRCError)) {
      run->cancelled = true;
      return kAnswerCancel;
    }
    return kAnswerOk;
  }

  if (type != ACE_CALLBACK_TYPE_ARCHIVEDFILE) return kAnswerOk;
  const tACECallbackArchivedFileStruc& file = state->ArchivedFile;
  if (!file.FileData) return kAnswerOk;

  // Each reported file becomes one TFile, in archive order. The comment buffer is read only when
  // its state says OK.
  if (file.Code == ACE_CALLBACK_STATE_STARTFILE && file.Operation == ACE_CALLBACK_OPERATION_LIST) {
    if (run->mode != Run::Mode::List) return kAnswerOk;
    const tACEFileDataStruc& data = *file.FileData;
    auto entry = std::make_unique<TFile>();
    entry->Name = Text(data.SourceFileName);
    entry->PackedSize = static_cast<int64_t>(data.CompressedSize);
    entry->UnpackedSize = static_cast<int64_t>(data.Size);
    entry->Attribute = data.Attributes;
    entry->CRC = ~data.CRC32;  // the decoder gives the stored value, the complement of CRC-32
    entry->LastModified = DosTimeToFileTime(data.Time);
    entry->Encrypted = (data.Flags & ACE_FILEFLAG_PASSWORD) != 0;
    const tACECommentStruc& comment = FDllData.GlobalData.Comment;
    if (comment.State == ACE_COMMENT_OK && comment.Buf) entry->Comment = Text(comment.Buf);
    FFileList.Add(std::move(entry));
    return kAnswerOk;
  }
  // Other listing reports need no action.
  if (run->mode == Run::Mode::List) return kAnswerOk;

  // Entries arrive in archive order, so the match is searched for from the cursor on, and with
  // duplicate names the n-th report pairs with the n-th listed entry. An unmatched name leaves
  // current at -1, so the entry is treated as unwanted.
  if (file.Code == ACE_CALLBACK_STATE_STARTFILE) {
    const std::string name = Text(file.FileData->SourceFileName);
    const std::string destination = Text(file.FileData->DestinationFileName);
    // A new entry clears the tried passwords but keeps the one the decoder holds.
    if (run->passwords) run->passwords->StartEntry();
    run->Forget();
    run->destination = destination;
    long index = -1;
    for (size_t i = run->cursor; i < FFileList.Count(); ++i) {
      if (FFileList.Items(i).Name == name) {
        index = static_cast<long>(i);
        run->cursor = i + 1;
        break;
      }
    }
    run->current = index;
    // This later decides whether an unwanted file may be removed. An empty destination counts as
    // occupied, so nothing is removed for it.
    run->existedBefore = destination.empty() || SomethingAt(destination);
    if (index < 0) return kAnswerOk;
    const TFile& entry = FFileList.Items(static_cast<size_t>(index));
    if (run->mode == Run::Mode::Staged) {
      // A staged call extracts only its one entry; any other entry the name matches is unwanted.
      run->wanted = static_cast<uint32_t>(index) == run->stagedIndex;
    } else {
      run->wanted = entry.Selected;
    }
    if (!run->wanted) return kAnswerOk;
    if (!run->report.Start(static_cast<uint32_t>(index))) {
      run->cancelled = true;
      return kAnswerCancel;
    }
    if (run->mode != Run::Mode::Extract) return kAnswerOk;

    // The extraction rules decide the entry's path and whether it is written, skipped or the whole
    // operation cancelled.
    const EntryTarget target = run->targets->Decide(static_cast<uint32_t>(index), entry.Name);
    switch (target.action) {
      case TargetAction::Cancel:
        run->cancelled = true;
        return kAnswerCancel;
      case TargetAction::Skip:
        run->wanted = false;  // the outcome is on the entry; whatever the decoder writes goes
        return kAnswerOk;
      case TargetAction::Write:
        // A file whose chosen path differs is written by the decoder to its own target and then
        // moved. Example: decoder target /out/a.txt, chosen /out/a (1).txt. If a.txt is absent it
        // is written there and linked to the new name; if it exists, the overwrite request defers
        // the entry to staging.
        if (!entry.IsDirectory() && !destination.empty() && !SamePath(target.path, destination)) {
          run->renameTo = target.path;
        }
        return kAnswerOk;
    }
    return kAnswerOk;
  }

  // An entry that ends without a CRC check finishes as OK when wanted. Otherwise its output is
  // removed under the same rule as at the CRC end.
  if (file.Code == ACE_CALLBACK_STATE_ENDNOCRCCHECK) {
    if (run->current >= 0 && run->wanted) {
      const bool goOn = run->report.Finish(kOK);
      run->Forget();
      if (!goOn) {
        run->cancelled = true;
        return kAnswerCancel;
      }
    } else {
      if (run->mode == Run::Mode::Extract && !run->existedBefore) RemoveUnasked(run->destination);
      run->Forget();
    }
  }
  return kAnswerOk;
}

// Null when no decoder was loaded. Each adapter copies the fallback password current at creation.
ComPtr<IInArchive> CreateAceInArchive(TJclCompressionArchive& archive) {
  AceDecoder* decoder = LoadedAceDecoder();
  if (!decoder) return {};
  auto adapter = MakeCom<TACEInArchive>(&archive, *decoder, AceRequestPassword());
  return ComPtr<IInArchive>(adapter.Get());
}

// The previous value is zeroed before it is replaced.
void SetAceRequestPassword(std::string password) {
  RequestPasswordSetting& setting = RequestPassword();
  const std::lock_guard lock(setting.lock);
  Wipe(setting.value);
  setting.value = std::move(password);
}

// Returns a copy taken under the lock.
std::string AceRequestPassword() {
  RequestPasswordSetting& setting = RequestPassword();
  const std::lock_guard lock(setting.lock);
  return setting.value;
}

}  // namespace velmor::adapters
