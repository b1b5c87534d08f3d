#include "engine/extract_callback.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file_write.h"
#include "common/own_temp_names.h"
#include "common/safe_path.h"
#include "common/text_utf.h"
#include "engine/archive_hooks_observer.h"
#include "engine/compression_archive.h"
#include "engine/entry_out_stream.h"
#include "engine/extract_host.h"
#include "engine/extract_planner.h"
#include "engine/file_streams.h"
#include "engine/prop_variant.h"

namespace velmor::engine {
namespace {

using OS = TJclCompressionOperationSuccess;

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;  // 1970-01-01 in FILETIME units
constexpr size_t kMaxLinkTarget = 4096;

timespec FileTimeToTimespec(uint64_t ft) {
  timespec ts{};
  if (ft < kFileTimeUnixEpoch) return ts;
  const uint64_t since = ft - kFileTimeUnixEpoch;
  ts.tv_sec = static_cast<time_t>(since / 10000000ULL);
  ts.tv_nsec = static_cast<long>((since % 10000000ULL) * 100);
  return ts;
}

// The permission bits to give an extracted file: from the stored Unix mode when there is one,
// never set-user-id, set-group-id or sticky.
unsigned PermissionsFor(const TJclCompressionItem& item, bool* known) {
  uint32_t mode = item.PosixAttributes;
  if (mode == 0 && (item.Attributes & FILE_ATTRIBUTE_UNIX_EXTENSION)) mode = item.Attributes >> 16;
  *known = mode != 0;
  return mode & 0777;
}

uint32_t FileTypeOf(const TJclCompressionItem& item) {
  uint32_t mode = item.PosixAttributes;
  if (mode == 0 && (item.Attributes & FILE_ATTRIBUTE_UNIX_EXTENSION)) mode = item.Attributes >> 16;
  return mode & S_IFMT;
}

using common::TempNameBeside;

// Collects a symbolic link's target text (bounded).
class LinkBodyStream final : public ComObject<LinkBodyStream, ISequentialOutStream> {
 public:
  explicit LinkBodyStream(std::string& out) : out_(out) {}
  HRESULT Write(const void* data, uint32_t size, uint32_t* processed) override {
    return Guarded([&] {
      if (processed) *processed = 0;
      const size_t room = kMaxLinkTarget - std::min(out_.size(), kMaxLinkTarget);
      out_.append(static_cast<const char*>(data), std::min<size_t>(size, room));
      if (processed) *processed = size;
      return S_OK;
    });
  }

 private:
  friend class ComObject<LinkBodyStream, ISequentialOutStream>;
  ~LinkBodyStream() override = default;
  std::string& out_;
};

// The outcome of an entry whose file the disk refused.
OS OutcomeOfWriteError(int err) { return IsDiskFullError(err) ? OS::osDiskFull : OS::osWriteError; }

// A stored path in the form that names the same entry however it was spelt ("./a", "a");
// empty when the path is unsafe.
std::string NormalStoredPath(std::string_view stored) {
  std::string relative;
  if (common::SplitEntryPath(stored, &relative) != common::PathVerdict::Ok) return {};
  return relative;
}

// The duplicate question through the reader's host; the answer's outcome is on the entry.
class HostQuestion final : public TargetQuestion {
 public:
  HostQuestion(ExtractHost& host, uint32_t index, const TJclCompressionItem& item)
      : host_(host), index_(index), item_(item) {}
  void Ask(std::string& fileName, ComPtr<ISequentialOutStream>& stream) override {
    host_.DecideTarget(index_, fileName, stream);
  }
  OS Decided() const override { return item_.OperationSuccess; }
  bool Cancelled() const override { return host_.Cancelled(); }

 private:
  ExtractHost& host_;
  uint32_t index_;
  const TJclCompressionItem& item_;
};

}  // namespace

TJclCompressionOperationSuccess OutcomeFromResult(int32_t opRes) {
  switch (opRes) {
    case kOK: return OS::osOK;
    case kUnsupportedMethod: return OS::osUnsupportedMethod;
    case kCRCError: return OS::osCRCError;
    case kWrongPassword: return OS::osWrongPassword;
    default: return OS::osDataError;
  }
}

// The host of a callback made without one: the archive's own hooks, on the calling thread.
struct ExtractCallback::OwnHost {
  explicit OwnHost(TJclCompressionArchive& archive) : observer(archive), host(archive, observer) {}
  ArchiveHooksObserver observer;
  CallingThreadHost host;
};

ExtractCallback::ExtractCallback(TJclCompressionArchive& archive, std::filesystem::path destDir, bool keepPaths,
                                 bool testOnly)
    : ExtractCallback(archive, std::make_unique<OwnHost>(archive), std::move(destDir), keepPaths, testOnly) {}

ExtractCallback::ExtractCallback(TJclCompressionArchive& archive, std::unique_ptr<OwnHost> own,
                                 std::filesystem::path destDir, bool keepPaths, bool testOnly)
    : ExtractCallback(archive, own->host, std::move(destDir), keepPaths, testOnly) {
  ownHost_ = std::move(own);
}

ExtractCallback::ExtractCallback(TJclCompressionArchive& archive, ExtractHost& host, std::filesystem::path destDir,
                                 bool keepPaths, bool testOnly)
    : archive_(archive),
      host_(&host),
      destDir_(std::move(destDir)),
      keepPaths_(keepPaths),
      testOnly_(testOnly),
      planner_(destDir_, keepPaths),
      root_(planner_.Destination()),
      umask_(common::CurrentUmask()) {
  destDir_ = planner_.Destination();
  // Only the entries that a hard link of this archive names need to be remembered once done:
  // remembering every entry would cost memory for each file of a large archive.
  for (const auto& item : archive_.items_) {
    if (item.HardLink().empty()) continue;
    const std::string key = NormalStoredPath(item.HardLink());
    if (!key.empty()) linkTargets_.insert(key);
  }
}

void ExtractCallback::RemoveEntryFolders() {
  if (!root_.RemoveFolders()) return;
  // Every reader must check (and make) the folders again.
  host_->NoteFoldersRemoved();
  folderGeneration_ = host_->FolderGeneration();
}

void ExtractCallback::HoldFolders(FolderHold& hold, bool exclusive) {
  std::shared_mutex* lock = host_->FolderLock();
  if (!lock) return;
  if (hold.shared.owns_lock()) hold.shared.unlock();
  if (hold.exclusive.owns_lock()) hold.exclusive.unlock();
  if (exclusive) {
    hold.exclusive = std::unique_lock<std::shared_mutex>(*lock);
  } else {
    hold.shared = std::shared_lock<std::shared_mutex>(*lock);
  }
  if (const uint64_t generation = host_->FolderGeneration(); generation != folderGeneration_) {
    root_.ForgetCheckedFolders();  // another reader removed folders since this one last looked
    folderGeneration_ = generation;
  }
}

ExtractCallback::~ExtractCallback() { DiscardTemp(); }

HRESULT ExtractCallback::SetTotal(uint64_t total) {
  return Guarded(
      [&] {
        total_ = total;
        host_->SetTotal(total);
        return host_->Cancelled() ? E_ABORT : S_OK;
      },
      &host_->Failure());
}

HRESULT ExtractCallback::SetCompleted(const uint64_t* completeValue) {
  return Guarded(
      [&] {
        if (completeValue) host_->SetCompleted(*completeValue);
        return host_->Cancelled() ? E_ABORT : S_OK;
      },
      &host_->Failure());
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
  return Guarded(
      [&] {
        if (!password) return E_INVALIDARG;
        *password = nullptr;
        std::string pw;
        if (!host_->Password(pw) || pw.empty()) return E_ABORT;
        *password = AllocBstr(common::Utf8ToWide(pw));
        passwordGiven_ = true;
        return S_OK;
      },
      &host_->Failure());
}

HRESULT ExtractCallback::GetStream(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode) {
  const HRESULT hr = Guarded([&] { return StartEntry(index, outStream, askExtractMode); }, &host_->Failure());
  if (hr != S_OK) {
    DiscardTemp();
    if (outStream && *outStream) {
      (*outStream)->Release();
      *outStream = nullptr;
    }
  }
  return hr;
}

HRESULT ExtractCallback::StartEntry(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode) {
  if (!outStream) return E_INVALIDARG;
  *outStream = nullptr;
  DiscardTemp();
  current_ = -1;
  skipWrite_ = true;
  isHardLink_ = false;
  target_.clear();
  root_.KeepFolders();
  replacement_.Reset();
  if (host_->Cancelled()) return E_ABORT;
  if (index >= archive_.items_.size() || archive_.items_[index].RootEntry) return S_OK;
  current_ = index;
  host_->EntryBegun(index);
  if (testOnly_) return S_OK;
  // The library may ask to test instead of extract an entry whose data it already knows to
  // be bad (a block that did not decode, as after a wrong password): nothing is written.
  if (askExtractMode != kExtract) return S_OK;
  return PrepareTarget(index, outStream);
}

std::string ExtractCallback::StoredNameOf(const TJclCompressionItem& item) const {
  // An unnamed single stream takes the archive's name.
  return item.PackedName.empty() ? archive_.GetNestedArchiveName(item) : item.PackedName.str();
}


HRESULT ExtractCallback::PrepareTarget(uint32_t index, ISequentialOutStream** outStream) {
  TJclCompressionItem& item = archive_.items_[index];
  skipWrite_ = false;
  isLink_ = false;
  linkData_.clear();

  HostQuestion question(*host_, index, item);
  const std::string stored = StoredNameOf(item);
  EntryPlan plan = planner_.Plan({.stored = stored, .isFolder = item.Directory()}, question);
  switch (plan.action) {
    case PlanAction::Cancel: return E_ABORT;
    case PlanAction::Replace:
      replacement_ = plan.stream;
      *outStream = plan.stream.Detach();
      skipWrite_ = true;
      return S_OK;
    case PlanAction::Skip:
      // Refused, or decided before the data was asked for (skip): nothing is written.
      if (plan.outcome != OS::osNoOperation) item.OperationSuccess = plan.outcome;
      skipWrite_ = true;
      return S_OK;
    case PlanAction::Write: break;
  }
  const std::filesystem::path& target = plan.target;
  target_ = target;

  // Between finding the entry's folders in place and creating its temporary file in them, no
  // other reader may take a folder away (only a failed entry's folders go, under the exclusive
  // hold). Folders this reader checked before need neither the disk nor the exclusive hold;
  // the others are checked and made under it, so that a folder made for one entry is never
  // counted as made for another's.
  FolderHold hold;
  HoldFolders(hold, false);
  if (item.Directory()) {
    if (keepPaths_ && root_.PrepareFolder(target, /*lookOnly=*/true) != common::FolderOutcome::Ok) {
      HoldFolders(hold, true);
      const common::FolderOutcome state = root_.PrepareFolder(target);
      if (state == common::FolderOutcome::Ok) {
        folders_.emplace_back(target, item.LastWriteTime);
      } else {
        item.OperationSuccess = state == common::FolderOutcome::Unsafe ? OS::osUnsafePath : OS::osWriteError;
        RemoveEntryFolders();
      }
    } else if (keepPaths_) {
      folders_.emplace_back(target, item.LastWriteTime);
    }
    skipWrite_ = true;
    return S_OK;
  }

  const uint32_t type = FileTypeOf(item);
  if (type != 0 && type != S_IFREG && type != S_IFLNK) {
    // Devices, pipes and sockets are never created.
    item.OperationSuccess = OS::osUnsafePath;
    skipWrite_ = true;
    return S_OK;
  }

  if (root_.PrepareFolder(target.parent_path(), /*lookOnly=*/true) != common::FolderOutcome::Ok) {
    HoldFolders(hold, true);
    if (const common::FolderOutcome state = root_.PrepareFolder(target.parent_path());
        state != common::FolderOutcome::Ok) {
      item.OperationSuccess = state == common::FolderOutcome::Unsafe ? OS::osUnsafePath : OS::osWriteError;
      RemoveEntryFolders();
      skipWrite_ = true;
      return S_OK;
    }
  }

  if (!item.HardLink().empty()) {
    // Made when the entry ends. The library reports an entry's end only when it was given a
    // stream, so its own data (normally none) goes to one that drops it.
    isHardLink_ = true;
    skipWrite_ = true;
    *outStream = MakeCom<DiscardStream>().Detach();
    return S_OK;
  }

  if (type == S_IFLNK || item.IsSymLink) {
    isLink_ = true;
    *outStream = MakeCom<LinkBodyStream>(linkData_).Detach();
    return S_OK;
  }

  // Leftovers of a killed extraction into the same folder go first (never a running one's).
  if (sweptFolders_.insert(target.parent_path().native()).second) common::RemoveStaleTempFiles(target.parent_path());
  // The data goes to a temporary file beside the target, renamed over it only when the
  // library reports the entry intact.
  // Made with its final permission bits: the stored ones less the umask (never set-user-id,
  // set-group-id or sticky), so that nothing is set again when the entry ends.
  bool known = false;
  const unsigned perms = PermissionsFor(item, &known);
  const mode_t mode = common::ExtractedFileMode(known ? std::optional<uint32_t>(perms) : std::nullopt, umask_);
  file_ = std::make_shared<common::AtomicFile>(target, common::AtomicFileOptions{.mode = mode});
  if (!file_->Ok()) {
    const int err = file_->Error();
    file_.reset();
    item.OperationSuccess = OutcomeOfWriteError(err);
    RemoveEntryFolders();
    skipWrite_ = true;
    return S_OK;
  }
  entry_ = MakeCom<EntryOutStream>(file_, item.SizeKnown ? std::optional<uint64_t>(item.FileSize) : std::nullopt,
                                   *host_);
  *outStream = ComPtr<ISequentialOutStream>(entry_.Get()).Detach();
  return S_OK;
}

HRESULT ExtractCallback::PrepareOperation(int32_t) {
  return Guarded([&] { return host_->Cancelled() ? E_ABORT : S_OK; }, &host_->Failure());
}

HRESULT ExtractCallback::SetOperationResult(int32_t opRes) {
  const HRESULT hr = Guarded([&] { return FinishEntry(opRes); }, &host_->Failure());
  if (hr != S_OK) DiscardTemp();
  return hr;
}

HRESULT ExtractCallback::FinishEntry(int32_t opRes) {
  if (current_ < 0 || static_cast<size_t>(current_) >= archive_.items_.size()) return S_OK;
  TJclCompressionItem& item = archive_.items_[static_cast<size_t>(current_)];
  host_->NoteEntryResult(opRes);
  if (item.OperationSuccess != OS::osNoOperation) {
    // Already decided (skipped, refused, or the disk failed): keep that outcome.
  } else if (replacement_) {
    // The handler took the data; a stop leaves the entry without an outcome.
    if (!host_->Cancelled()) item.OperationSuccess = OutcomeOf(item, opRes);
  } else if (testOnly_ && !item.HardLink().empty() && opRes == kOK) {
    item.OperationSuccess = TestHardLink(item);
  } else if (isHardLink_) {
    FinishHardLink(item, opRes);
  } else if (testOnly_ || skipWrite_ || item.Directory()) {
    item.OperationSuccess = OutcomeOf(item, opRes);
  } else {
    FinishFile(item, opRes);
  }
  if (item.OperationSuccess == OS::osOK && !item.Directory() && !replacement_) NoteDone(item);
  replacement_.Reset();
  DiscardTemp();
  if (IsFailure(item.OperationSuccess) && root_.MadeAny()) {
    FolderHold hold;
    HoldFolders(hold, true);
    RemoveEntryFolders();
  }
  root_.KeepFolders();
  current_ = -1;
  return host_->Cancelled() ? E_ABORT : S_OK;
}

TJclCompressionOperationSuccess ExtractCallback::OutcomeOf(const TJclCompressionItem& item, int32_t opRes) const {
  const OS outcome = OutcomeFromResult(opRes);
  // Decrypting with a wrong key yields what looks like damaged data; the library cannot tell
  // the two apart for every method (7z's AES, ZipCrypto past its check byte), so, as 7-Zip
  // itself does, a data or CRC error in an encrypted entry decoded with a password is taken
  // for a wrong password.
  if ((outcome == OS::osDataError || outcome == OS::osCRCError) && item.Encrypted && passwordGiven_) {
    return OS::osWrongPassword;
  }
  return outcome;
}

void ExtractCallback::NoteDone(const TJclCompressionItem& item) {
  if (linkTargets_.empty() || (!testOnly_ && target_.empty())) return;
  const std::string key = NormalStoredPath(item.PackedName);
  if (linkTargets_.count(key)) done_[key] = testOnly_ ? std::filesystem::path() : target_;
}

TJclCompressionOperationSuccess ExtractCallback::TestHardLink(const TJclCompressionItem& item) const {
  const std::string key = NormalStoredPath(item.HardLink());
  if (key.empty()) return OS::osUnsafePath;
  return done_.count(key) ? OS::osOK : OS::osLinkTargetMissing;
}

void ExtractCallback::FinishHardLink(TJclCompressionItem& item, int32_t opRes) {
  if (opRes != kOK) {
    item.OperationSuccess = OutcomeFromResult(opRes);
    return;
  }
  const std::string key = NormalStoredPath(item.HardLink());
  std::filesystem::path ignored;
  if (key.empty() || common::ResolveEntryTarget(destDir_, key, &ignored) != common::PathVerdict::Ok) {
    item.OperationSuccess = OS::osUnsafePath;
    return;
  }
  const auto found = done_.find(key);
  struct stat st {};
  if (found == done_.end() || ::lstat(found->second.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    item.OperationSuccess = OS::osLinkTargetMissing;
    return;
  }
  struct stat there {};
  if (::lstat(target_.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
    item.OperationSuccess = OS::osWriteError;  // a folder stands where the file should go
    return;
  }
  const std::filesystem::path temp = TempNameBeside(target_);
  if (::link(found->second.c_str(), temp.c_str()) != 0) {
    // No hard links here (or across this folder): a copy of the target's data instead.
    std::error_code ec;
    if (!std::filesystem::copy_file(found->second, temp, ec)) {
      ::unlink(temp.c_str());
      item.OperationSuccess = OutcomeOfWriteError(ec.value());
      return;
    }
  }
  if (::rename(temp.c_str(), target_.c_str()) != 0) {
    ::unlink(temp.c_str());
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  item.OperationSuccess = OS::osOK;
}

void ExtractCallback::FinishFile(TJclCompressionItem& item, int32_t opRes) {
  if (entry_ && entry_->WriteError() != 0) {
    item.OperationSuccess = OutcomeOfWriteError(entry_->WriteError());
    return;
  }
  if (entry_ && entry_->Overflowed()) {
    item.OperationSuccess = OS::osDataError;  // more data than the archive declares
    return;
  }
  if (opRes != kOK) {
    item.OperationSuccess = OutcomeOf(item, opRes);
    return;
  }
  if (isLink_) {
    const std::string linkTarget = !item.SymLink().empty() ? item.SymLink() : linkData_;
    std::error_code ec;
    if (!common::LinkTargetStaysInside(destDir_, target_, linkTarget)) {
      item.OperationSuccess = OS::osUnsafePath;
      return;
    }
    const auto temp = TempNameBeside(target_);
    if (::symlink(linkTarget.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), target_.c_str()) != 0) {
      ::unlink(temp.c_str());
      item.OperationSuccess = OS::osWriteError;
      return;
    }
    item.OperationSuccess = OS::osOK;
    return;
  }
  if (!file_) {
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  if (item.LastWriteTime != 0) {
    const timespec mtime = FileTimeToTimespec(item.LastWriteTime);
    const timespec times[2] = {item.LastAccessTime() ? FileTimeToTimespec(item.LastAccessTime()) : mtime, mtime};
    ::futimens(file_->Descriptor(), times);
  }
  // A folder where the file should go makes the rename fail (EISDIR): a write error.
  const bool committed = file_->Commit();
  const int err = file_->Error();
  file_.reset();
  item.OperationSuccess = committed ? OS::osOK : OutcomeOfWriteError(err);
}

void ExtractCallback::DiscardTemp() {
  entry_.Reset();
  // Now, even when the library still holds the entry's stream: its later writes then fail.
  if (file_) file_->Discard();
  file_.reset();
}

void ExtractCallback::FinishFolders() {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    if (it->second == 0) continue;
    const timespec mtime = FileTimeToTimespec(it->second);
    const timespec times[2] = {mtime, mtime};
    ::utimensat(AT_FDCWD, it->first.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
}

}  // namespace velmor::engine
